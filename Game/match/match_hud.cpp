// Ticker, panels, kits and number textures of the match screen (to come).
#include "Game/match/match_pieces.h"

void InstallMatchHudSinks() {}
