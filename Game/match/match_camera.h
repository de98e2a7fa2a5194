// The match camera: the eye and look-at targets the match sets when it wants to look at
// something, the easing of the real camera toward them every frame, the player's own camera
// moves (which snap the targets to where they put the camera), scrolling at the screen edges,
// the turning sky dome and the refresh that makes the cull pass look again at moved markers.
#pragma once

#include <cstdint>

#include "platform/d3dx/d3dx_math.h"

extern D3DXVECTOR3 g_vEyeTarget;      // saved with the game
extern D3DXVECTOR3 g_vLookAtTarget;   // saved with the game
extern int32_t g_iEdgeScroll;         // 0 none, 8 top, 2 bottom, 4 left, 6 right

constexpr float CAMERA_SPEED = 10.0f;          // metres a second toward the targets
constexpr float CAMERA_FOLLOW_SPEED = 20.0f;   // following the ball, overhead view off
constexpr float CAMERA_MIN_BEHIND = 2.3f;
constexpr float SKY_DOME_SPIN = 0.0125f;       // radians a second
constexpr float CAMERA_PITCH_MARGIN = 10.0f;   // the look-at point's reach beyond the lines

// Targets on a player 0-21 or the ball (27); anything else is ignored.
void CameraFocus(int target);
void CameraStep();
void CameraSnapTargets();
// After the player's own camera move (keys, edge scroll): the look-at point brought back within
// reach of the pitch, the eye with it, and the targets snapped to the camera.
void CameraKeepPlayerMove();
void CameraNearPlayer(int player);
void CameraAroundPlayer(int player, int key);
void CameraResetView();
void CameraKickOffTargets();
void ForceViewRefresh();
void SpinSkyDome();
void DetectEdgeScroll();
void ApplyEdgeScroll();
