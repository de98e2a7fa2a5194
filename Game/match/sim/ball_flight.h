// The ball: a kick's accuracy decided when it is ordered, its flight frame by frame with lob and
// swerve, rebounds off the goal frame, and what happens when it reaches a player (control,
// miscontrol, a header or save). Also the aim-mode switch, the swerve drag limit and putting the
// ball to rest before a restart.
#pragma once

#include <cstdint>
#include "platform/d3dx/d3dx_math.h"

extern uint8_t g_bKickOrdered;
extern int32_t g_iKickKind;            // -1 none; 0-2 pass up to 10 / 30 / beyond; 3-5 shots
extern uint8_t g_bKickAccurate;
extern int32_t g_iAimGoal;             // 0 pass, 1 shot at the high-x goal, 2 at the low-x goal
extern uint8_t g_bAimMode;
extern uint8_t g_bThrowIn;
extern float g_fNearestOpponentDist;
extern int32_t g_iNearestOpponent;
extern int32_t g_iDebugAccuracy;       // 0 off, 1 always inaccurate, 2 always accurate

// Ticker events of the ball.
constexpr int EVENT_LOW_BALL = 18;
constexpr int EVENT_CONTROL = 19;
constexpr int EVENT_HIGH_BALL = 20;
constexpr int EVENT_SHOT = 22;
constexpr int EVENT_PASS = 23;

constexpr float BALL_PASS_SPEED = 20.0f;
constexpr float BALL_SHOT_SPEED = 25.0f;
// A flight the frame loop could never finish (a destination far off the pitch, or NaN, from a
// file or the peer) is ended once it has been in overtime this long.
constexpr float BALL_OVERTIME_LIMIT = 30.0f;

// A kick's kind by its length: 0 up to 10, 1 up to 30, 2 beyond (a shot adds 3).
int KickDistanceKind(float distance);
bool RollKickAccuracy(int kicker);
void UpdateBallFlight();
void ClampCurveDrag();
void ToggleAimMode();
bool ShotCrossesGoalMouth();
void MiscontrolBall();
void ReboundBall();
void RedirectBall(int player);
void PutBallDown();
// The flight ends with the ball at rest at the player's feet, no curve left (he has it).
void SettleBallWith(int player);

// The segment from `from` to `to` meets the unbounded plane through the three points.
bool SegmentCrossesPlane(const D3DXVECTOR3& from, const D3DXVECTOR3& to, const D3DXVECTOR3* tri);
