// The four-phase turn: team A plans, team A moves for a second, team B plans (or the computer,
// for a quarter of a second), team B moves. Ending a planning phase (at once, or after the
// network handshake), the set-up every change of phase performs, the movement phases' timing
// with overtime for a kicked ball, the animation switch of the 22 players, and the end of each
// half.
#pragma once

#include "Game/match/sim/match_items.h"

#include <cstdint>

extern float g_afPhaseTime[4];          // {0.25, 1.0, 0.25, 1.0}
extern uint8_t g_bMoveOvertime;
extern int32_t g_aiLastSelected[2];     // {9, 20}

constexpr int EVENT_KICK_OFF = 16;
constexpr int EVENT_PEER_BUSY = 11;   // the other machine refused to end the turn
constexpr int TURNSYNC_ASK = 1;

// Ends this planning phase; false (nothing changes) when the turn cannot end now.
bool EndTurn();
// Whether EndTurn would end the phase now (a planning phase, no aim left open, not full time).
bool MayEndTurn();
void SendEndTurn();
void OnEndTurnReceived();
void AdvancePhase(bool bSetUpOnly);
void SetPlayersAnimating(bool bAll);
void UpdatePhaseTimer();
void SetPhaseLengths();
// A new match: the kick state noted at the start of a planning phase belongs to the old one.
void ForgetPlanningKickState();

// A planning phase (0 or 2) is running.
bool IsPlanningPhase();
// This machine plans the current phase (network: host in phase 0, guest in phase 2; against
// the computer only phase 0; two humans here both planning phases).
bool PlansNow();

// The end of a half, asked after each full turn's clock step: the change of ends and the
// second-half kick-off, or full time. Returns true when either happened.
bool CheckEndOfHalf();
void StartSecondHalf();
void EnterFullTime();
