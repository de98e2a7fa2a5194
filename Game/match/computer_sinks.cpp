// The computer opponent joined to the turn cycle's sinks: its turn for team B, the kick-off pass
// the turn cycle queues, and putting the airborne players down before each planning phase.
#include "Game/match/match_pieces.h"

#include "Game/match/sim/computer_opponent.h"
#include "Game/match/sim/match_sinks.h"

void InstallComputerOpponentSinks()
{
    g_MatchSinks.pfnPlanComputerTurn = PlanComputerTurn;
    g_MatchSinks.pfnExecuteQueuedPass = ExecuteQueuedPass;
    g_MatchSinks.pfnLandAllPlayers = LandAllPlayers;
}
