// The match's shared flow globals (see match_state.h for who drives each).
#include "Game/match/sim/match_state.h"

#include "engine/core/random.h"

// Holds the match flow state as plain globals that the movement code reads and changes directly.
int32_t g_iMatchState = STATE_OPEN_PLAY;
// In a planning phase MovingRange is empty, so MovePlayers moves nobody.
int32_t g_iPhase = PHASE_B_PLANS;
float g_fPhaseTimer = 0.0f;
uint8_t g_bGoalPause = 0;
int32_t g_iKickOffPhase = PHASE_A_PLANS;
int32_t g_iCoinToss = 0;

int32_t g_iBallOwner = 0;
int32_t g_iLastTouch = 0;
int32_t g_iSetPieceTaker = 0;
int32_t g_iKickOffReceiver = 0;
int32_t g_iPossession = 0;
// Plain index, not index plus one: 10 is team A's last player.
int32_t g_iLastKicker = 10;

int32_t g_iSelectedPlayer = 9;

int32_t g_iHumanPlayers = 1;
int32_t g_iGameMode = 0;
int32_t g_iDifficulty = 5;
uint8_t g_bIsHost = 0;

bool IsNetworkMatch()
{
    return g_bNetworkGame != 0;
}
