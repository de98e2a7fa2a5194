// The computer opponent joined to the turn cycle's sinks (to come).
#include "Game/match/match_pieces.h"

void InstallComputerOpponentSinks() {}
