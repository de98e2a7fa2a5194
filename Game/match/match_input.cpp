// Mouse and keys on the match screen (to come).
#include "Game/match/match_pieces.h"

void InstallMatchInputSinks() {}
