// The match's shared flow state: the state machine's and the turn cycle's globals that every rule
// reads, the ball-control references, the configuration set by the front end, and the meeting
// point between the clock (which says when a half is over) and the scene and referee (which
// change ends and kick off again).
//
// The globals below are defined once, in match_state.cpp. The logic that drives them lives with
// the state machine, the turn cycle, the movement, the ball and the referee.
#pragma once

#include <cstdint>

// ---- g_iMatchState ------------------------------------------------------------------------------
enum MatchStateId {
    STATE_OPEN_PLAY = 0,
    STATE_GOAL = 1,
    STATE_THROW_IN = 2,
    STATE_GOAL_KICK = 3,
    STATE_CORNER = 4,
    STATE_WALK_BACK = 6,     // 5 is never entered
    STATE_FULL_TIME = 7,
    STATE_OFFSIDE = 8,
    STATE_FOUL = 9
};

// ---- g_iPhase -----------------------------------------------------------------------------------
enum MatchPhase {
    PHASE_A_PLANS = 0,
    PHASE_A_MOVES = 1,
    PHASE_B_PLANS = 2,
    PHASE_B_MOVES = 3
};

// ---- The players' animation slots ---------------------------------------------------------------
enum PlayerAnim {
    ANIM_STAND = 0,
    ANIM_RUN = 1,
    ANIM_PASS = 2,
    ANIM_JUMP = 3,
    ANIM_TACKLE = 4,
    ANIM_SHOOT = 5,
    ANIM_VOLLEY = 6,
    ANIM_CELEBRATE = 7,
    ANIM_THROW_IN = 8,
    ANIM_DIVE_RIGHT = 9,
    ANIM_DIVE_LEFT = 10,
    ANIM_TURN = 11,
    ANIM_COUNT = 12
};

// An ordered kick's pending action is one of these; anything else from a file or the peer is bad.
inline bool IsValidPendingAction(int a)
{
    return a == 0 || a == ANIM_PASS || a == ANIM_SHOOT || a == ANIM_THROW_IN;
}

// ---- Sound numbers the simulation plays (indices of the engine's sound table) ------------------
enum MatchSound {
    MATCH_SOUND_GASP = 0,
    MATCH_SOUND_WHISTLE = 1,
    MATCH_SOUND_SHOOT = 2,
    MATCH_SOUND_KICK = 3,
    MATCH_SOUND_HEAD = 4,
    MATCH_SOUND_BOO = 6,
    MATCH_SOUND_CHEER = 7,
    MATCH_SOUND_WHISTLEL = 8,   // the long whistle
    MATCH_SOUND_POST = 9,
    MATCH_SOUND_FOUL = 10
};

// ---- Flow globals (defined in match_state.cpp) --------------------------------------------------
extern int32_t g_iMatchState;     // MatchStateId (saved)
extern int32_t g_iPhase;          // MatchPhase (saved; 2 before the first kick-off)
extern float g_fPhaseTimer;       // seconds of the current timed stretch (saved)
extern uint8_t g_bGoalPause;      // the goal pause runs
extern int32_t g_iKickOffPhase;   // 0: team A takes the coming kick-off, 2: team B
extern int32_t g_iCoinToss;       // 1 when team B kicked off the first half

// Ball control. Players as index + 1, 0 none; possession 1 team A, 2 team B.
extern int32_t g_iBallOwner;
extern int32_t g_iLastTouch;
extern int32_t g_iSetPieceTaker;
extern int32_t g_iKickOffReceiver;
extern int32_t g_iPossession;
extern int32_t g_iLastKicker;     // player index credited with the last kick (initial 10)

// Input.
extern int32_t g_iSelectedPlayer; // 0-21, the player being given orders (initial 9)

// Configuration the front end sets before a match (kept here so the simulation stands alone).
extern int32_t g_iHumanPlayers;   // 1: team B is the computer's; 2: two humans
extern int32_t g_iGameMode;       // 0 friendly (also a network match), 1 cup, 2 league
extern int32_t g_iDifficulty;     // 0-10
extern uint8_t g_bIsHost;         // this machine hosts a network match (plays team A)

// True in a network match. The random numbers read the same flag, so it lives with them.
bool IsNetworkMatch();

// ---- Provided by the referee --------------------------------------------------------------------
void StartOffsideFreeKick(int offendingTeam, int offendingPlayer);

// ---- Halves: the clock decides, the scene and the referee act -----------------------------------
// After each AdvanceClockTurn the turn cycle asks the clock:
//   IsHalfTimeDue(): first half and the minutes have reached g_iMinutesPerHalf. The caller then
//     calls StartSecondHalfClock() (g_iHalf 2, the second-half limit for added seconds, stoppage
//     count cleared, half-time stamina recovery, clock text) and itself changes ends
//     (g_aiGoalTeam {0, 1, 0}), mirrors the formations and lines up for the second-half kick-off
//     by the side that did not take the first (g_iCoinToss).
//   IsFullTimeDue(): second half and the minutes have reached twice g_iMinutesPerHalf. The caller
//     then enters full time as the debug key does; EndMatchClock() sets g_iHalf 3.
bool IsHalfTimeDue();
bool IsFullTimeDue();
void StartSecondHalfClock();
void EndMatchClock();
