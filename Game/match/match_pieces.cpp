#include "Game/match/match_pieces.h"

void InstallMatchPieces()
{
    InstallMatchInputSinks();
    InstallMatchHudSinks();
    InstallComputerOpponentSinks();
}
