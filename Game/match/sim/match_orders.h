// Orders as the mouse handling gives them: one call per player and order, usable by the screen,
// the tests and the benchmarks to drive either side. Each applies exactly the record changes the
// clicks make (destination, jump, facing, a kick with its aim, lob and swerve, taking a kick
// back), and refuses what the clicks would refuse.
#pragma once

#include <cstdint>
#include "platform/d3dx/d3dx_math.h"

extern uint8_t g_bFacingDrag;
extern uint8_t g_bPowerDrag;

constexpr int EVENT_AREA_CROWDED = 17;

// A move order: the player runs to (x, z). Refused (false) for a stunned player, for the kicker
// and the receiver of a pending kick-off, and outside his side's planning phase. Takes back a
// kick the ball owner had ordered.
bool OrderMove(int player, float x, float z);
// A jump on the spot, facing the point (x, z); a second call takes the jump back.
bool OrderJump(int player, float faceX, float faceZ);
// A facing order: he stays and turns toward (x, z).
bool OrderFacing(int player, float x, float z);
// A kick by the ball owner at (aimX, aimZ) with the lob height and the sideways swerve the drag
// gave (swerve as the preview computes it: the curve's x and z). A point in a goal mouth makes it
// a shot. False when he does not own the ball, a kick-off is pending for someone else, or the
// penalty area is crowded (the kick is then taken back, as the click does).
bool OrderKick(int player, float aimX, float aimZ, float lob, float swerveX, float swerveZ);
// The same from the kick drag in mouse pixels, as the pass preview turns it into lob and swerve.
bool OrderKickDrag(int player, float aimX, float aimZ, int startX, int startY, int endX, int endY);
// The lob and swerve a drag gives for a kick from the ball to the aim (the preview's rule).
void KickCurveFromDrag(const D3DXVECTOR3& ball, const D3DXVECTOR3& aim, int aimGoal, int startX,
                       int startY, int endX, int endY, D3DXVECTOR3* pCurve);
void CancelKick();
// The kick once its aim, origin, track and curve are set (the release of the kick drag): the
// pending action, the set-piece taker, the accuracy roll, pass or shot, and the crowded-penalty
// check. False when the kick was taken back.
bool OrderPreparedKick(int player);
