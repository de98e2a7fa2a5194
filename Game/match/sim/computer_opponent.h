// The computer opponent's turn: who runs where, as order codes that turn one code and one
// parameter into a destination, the clamps to the pitch, keeping onside, facing along the pitch,
// side steps round a body and jumps in the areas. Also two steps of the turn cycle: putting the
// airborne players down and the queued kick-off pass.
//
// The game lets the computer plan team B only; every planner takes the side it plans for, so the
// tests and the benchmark can let it plan team A too. Team B's plan is the game's.
#pragma once

#include <cstdint>

// Order codes of ApplyOrder (g_fOrderParam is the parameter of those that name one).
enum MatchOrder {
    ORDER_HOME = 0,
    ORDER_BALL = 1,
    ORDER_HOME_TOWARD_BALL = 2,
    ORDER_BALL_X_CLAMPED = 3,
    ORDER_BALL_X = 4,
    ORDER_NARROW = 5,
    ORDER_WIDEN = 6,
    ORDER_WIDEN_FOLLOW = 7,
    ORDER_BALL_Z = 8,
    ORDER_DROP_BACK = 9,
    ORDER_PUSH_UP = 10,
    ORDER_BEHIND_BALL = 11,
    ORDER_GOAL_KICK_SPOT = 12,
    ORDER_GOAL_KICK_Z = 13,
    ORDER_FORWARD = 14,
    ORDER_DRIBBLE = 15,
    ORDER_SIDESTEP = 16,
    ORDER_ATTACK_RUN = 17,
    ORDER_SUPPORT = 18,
    ORDER_WALL = 19,
    ORDER_STAY = 20,
    ORDER_MARK = 21
};

// The side being planned: its first player, the opponents' first player, and the side (0 A,
// 1 B). Its attack direction follows g_aiGoalTeam[2] as every side's does.
struct AiSide {
    int own0;
    int opp0;
    int side;
};
AiSide AiSideOf(int side);
// Player index of the side's n-th player as team B counts them (11 the goalkeeper, 20 the
// nominal receiver): own0 + (n - 11).
inline int AiPlayer(const AiSide& s, int n) { return s.own0 + (n - 11); }

// Rebuilt at the start of every computer turn (the distances are not kept).
extern int32_t g_iAiNearest;        // 0-21, nearest the ball of all 22
extern int32_t g_iAiNearestOwn;     // nearest of the planning side
extern int32_t g_iAiNearestBehind;  // nearest of the side on its own goal's side of the ball; 22 none
extern float g_fOrderParam;

// The working values above and the pass candidates as a fresh process has them (match set-up).
void ResetComputerOpponent();

// Team B's turn, as the turn cycle calls it against one human.
void PlanComputerTurn();
void PlanComputerTurnFor(const AiSide& s);
// Attack (the side has the ball, restarts, or the loose ball is nearer one of its outfield
// players beyond the first) or defend; reads the planning state above.
bool ChooseAttack(const AiSide& s);
void PlanDefence(const AiSide& s);
void PlanAttack(const AiSide& s);

void ApplyOrder(int player, int code);
void ClampDestination(int player);
void ClampTeamBDestinations(const AiSide& s);
void KeepTeamBOnside(const AiSide& s);
void FaceAlongPitch(const AiSide& s);
void PlanSideSteps(const AiSide& s);
float TurnByCode(float heading, int code);
void PrepareJumps(const AiSide& s);

// A restart taker sent to the ball walks round a body standing in his way instead of stopping
// against it turn after turn (every contact stops a runner). With a clear path nothing changes.
void SteerRestartTaker(const AiSide& s);
// The way round: the destination (tx, tz) for player p, moved beside the first body within
// touching distance of the straight path (or a step aside when that body is already close). The
// other side's ball carrier is no obstacle. `turn` alternates the side when a body stands square.
void SteerRoundBodies(int p, float* pTx, float* pTz, int turn);

void LandAllPlayers();
void ExecuteQueuedPass();
