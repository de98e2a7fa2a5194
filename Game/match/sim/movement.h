// One frame of the players' movement in a movement phase: running, turning, jumping, facing
// orders, contacts, picking up the ball, tackles and fouls, the goalkeeper's reaction, and the
// animation each player shows; plus the helpers around it (reach, pick order, stuns, order
// display).
#pragma once

#include <cstdint>
#include "platform/d3dx/d3dx_math.h"

// Looping animations start at staggered frames so that players do not run in step.
constexpr int ANIM_START_FRAMES = 24;
extern const int32_t g_aiAnimStartFrame[ANIM_START_FRAMES];
extern int32_t g_iAnimStartCursor;

// The planning side ordered by ground distance to the ball (nearest first).
extern int32_t g_aiPickOrder[11];
extern float g_afBallDistance[11];
extern int32_t g_iPickCursor;

// Order markers of each player (model indices; 2500 when the scene has none).
extern int32_t g_aiJumpArrowModel[22];
extern int32_t g_aiFacingArrowModel[22];
extern int32_t g_aiDestMarkerModel[11];     // by player index modulo 11

// Debug override of the tackle and control rolls: 0 off, 1 always fail, 2 always succeed.
extern int32_t g_iDebugTackle;

// Debug switch: players with nothing to do this frame are passed over without their step (on by
// default; off runs every player's full step, which must give the same match to the bit).
extern int32_t g_bSkipSettled;

// Ticker event of a won tackle.
constexpr int EVENT_TACKLE = 21;

// Contact and jump distances (metres).
constexpr float JUMP_TRIGGER_DISTANCE = 1.7f;
constexpr float KEEPER_REACTION_DISTANCE = 17.1f;
constexpr float KEEPER_DIVE_DISTANCE = 1.7f;
constexpr float KEEPER_REACH_MIN_Z = 38.0f;
constexpr float KEEPER_REACH_MAX_Z = 46.0f;
constexpr float JUMP_RISE_SPEED = 10.0f;
constexpr float JUMP_HEIGHT_FACTOR = 0.87f;   // planned jump height = ATTR_HIGH_BALL x 0.87

void MovePlayers(bool bCheck);
bool TakeLooseBall(int player);
void CountContacts();
int FindContact(int who);                // 27 for the ball
bool IsFromBehind(int tackler, int victim);
float WrapAngle(float angle);            // [0, 2pi); non-finite gives 0
void SetPlayerAnimation(int player, int anim);
void CountDownStuns(int first, int end);
float ComputeReach(int player);
void SortByBallDistance();
void ShowJumpOrder(int player);
void ShowFacingOrder(int player);
void ClearOrders(int player);
void ReapplyJumps();

// The heading that makes a player at `from` face `to` (a player with heading h faces
// (-sin h, 0, -cos h)).
float HeadingToward(const D3DXVECTOR3& from, const D3DXVECTOR3& to);
// The arrow heading of a ground direction (an arrow with heading h points along (sin h, 0, cos h)).
float ArrowHeading(const D3DXVECTOR3& dir);
// The angle between two vectors, 0..pi (zero vectors give pi/2's neighbour: the acos of 0).
float AngleBetween(const D3DXVECTOR3& a, const D3DXVECTOR3& b);

// The morph start values of a player model (the animation slots' frames, blends and scales).
void ResetPlayerMorphState(int model);

// Two helpers the game holds but never calls: takes back the orders of everyone airborne or
// with a planned jump; tells in the debug output on which side of the vertical surface through a
// player, a quarter turn from his heading, a point lies (-1, 0 or +1).
void ClearAirborneOrders();
int TracePointSide(int player, const D3DXVECTOR3& pt);
