/*
 * Runs the piece installers in sequence, so a later one can replace earlier sinks.
 */
#include "Game/match/match_pieces.h"

#include "Game/multi/net_match.h"

void InstallMatchPieces()
{
    InstallMatchInputSinks();
    InstallMatchHudSinks();
    InstallComputerOpponentSinks();
    InstallNetMatchSinks();
}
