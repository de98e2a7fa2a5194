// The referee: goals in the net and over the line, the ball leaving the pitch, the restarts
// (throw-in, corner, goal kick, offside free kick, foul free kick or penalty, with knocks and
// serious injuries of the fouled player), keeping the other side away from a restart, and every
// player's formation home for the current half.
#pragma once

#include <cstdint>
#include "platform/d3dx/d3dx_math.h"

// g_aiGoalModel: [0] the low-x net, [1] the high-x net, [2..4] posts and bar of the low-x goal,
// [5..7] those of the high-x goal. 2500 where the level has no such model.
constexpr int GOAL_MODELS = 8;
extern int32_t g_aiGoalModel[GOAL_MODELS];
extern D3DXVECTOR3 g_avGoalBoxMin[GOAL_MODELS];
extern D3DXVECTOR3 g_avGoalBoxMax[GOAL_MODELS];
extern uint8_t g_abGoalBoxValid[GOAL_MODELS];    // the box came from a model (else never touched)

// Restart state.
extern int32_t g_iRestartTeam;          // side awarded the restart (0 A, 1 B)
extern D3DXVECTOR3 g_vRestartPoint;     // y 0
extern float g_fKeepAwayRadius;
extern int32_t g_iKeepAwayFirst;        // [first, end) of the side that keeps away
extern int32_t g_iKeepAwayEnd;
extern uint8_t g_bKeepAway;
extern uint8_t g_bRestartReady;
extern uint8_t g_bRestartKickPending;
extern int32_t g_iPenaltySpot;          // 0, 213 (low x) or 214 (high x)
extern int32_t g_iLastZone;             // 0, 4 low-x area, 5 high-x area
extern int32_t g_iLastScoringTeam;
extern int32_t g_aiScore[2];
extern int32_t g_aiInjuries[2];

constexpr int PENALTY_SPOT_LOW = 213;
constexpr int PENALTY_SPOT_HIGH = 214;
constexpr int ZONE_LOW_AREA = 4;
constexpr int ZONE_HIGH_AREA = 5;

// ClassifyPitchPosition results.
constexpr int PITCH_IN_PLAY = 0;
constexpr int PITCH_TOUCHLINE = 1;
constexpr int PITCH_LOW_GOAL_LINE = 2;
constexpr int PITCH_HIGH_GOAL_LINE = 3;
constexpr int PITCH_GOAL = 6;

// Ticker events raised here.
constexpr int EVENT_OFFSIDE = 8;
constexpr int EVENT_FOUL = 9;
constexpr int EVENT_KNOCK = 12;
constexpr int EVENT_INJURY = 13;

// Goal boxes from the eight goal models' meshes through their world matrices. A model the level
// lacks (or whose mesh has no vertices) is reported in the debug output and its box is left out
// of every test.
void ComputeGoalBoxes();
// Installs a box by hand (tests and a level without goal models).
void SetGoalBox(int i, const D3DXVECTOR3& vMin, const D3DXVECTOR3& vMax);

bool IsBallInsideBox(int i);            // no test against the bottom
bool IsBallTouchingBox(int i);
bool IsBallHittingGoalFrame();
int FindGoalHoldingBall();              // 2 inside box 0, 1 inside box 1, else 0
void ScoreGoal(int goal);               // 1 high x, 2 low x, 0 find the net holding the ball

// 0 in play, 1 touchline, 2 / 3 over the low / high goal line without a goal, 6 a goal; sets
// g_iLastZone. With bBall the point is the ball and a goal over the line is scored on the spot.
int ClassifyPitchPosition(const D3DXVECTOR3& pt, bool bBall);
int ClassifyBallPosition();             // ClassifyPitchPosition(ball, true)
void CheckBallOut();

void StartThrowIn();
void StartCorner();
void StartGoalKick();
void StartOffsideFreeKick(int team, int player);
void StartFoulRestart(int tackler, int victim);

bool IsTooCloseToRestart(int player);
void ClearRestartArea();
bool HasExtraPlayersInArea();

float GetFormationX(int player);
float GetFormationZ(int player);

// The restart point a foul or offside may be given at: pulled back inside the pitch so that the
// next frame cannot score it over a goal line.
D3DXVECTOR3 ClampRestartPoint(const D3DXVECTOR3& pt);
