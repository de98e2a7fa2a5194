// Picking the pitch under the mouse and the scene's order markers: the selection, destination
// and aim markers, the path dots of the planning side, the pass preview (which also turns the
// kick drag into the ball's lob and swerve), the ball marker and the shirt-number markers.
#pragma once

#include <cstdint>

#include "platform/d3dx/d3dx_math.h"

extern D3DXVECTOR3 g_vPickPoint;     // the ground point of the last successful pick (saved)
extern uint8_t g_bBallMarkerShown;   // the player wants the ball marker (initial 1; saved)

constexpr int PATH_DOTS = 20;
constexpr float MARK_SPACING = 0.75f;        // one mark every 0.75 m on a short segment
constexpr float MARK_FULL_LENGTH = 15.0f;    // from here on 20 marks spread over the segment
constexpr float BALL_MARKER_HEIGHT = 2.5f;
constexpr float NUMBER_MARKER_LIFT = 1.27f;

// The marks along a segment of length d: how many are drawn and how far apart.
void MarkCount(float d, int* pCount, float* pSpacing);

// The ground point under the mouse (g_iMouseX, g_iMouseY in the 800 x 600 layout) seen through
// the camera globals; false, and g_vPickPoint unchanged, when the ray misses the ground.
bool PickPitchPoint();

void ShowSelectionMarker(int player);
void ShowDestinationMarker(int player);
void ShowAimMarker();
void HideAimMarker();
void PlaceBallMarkerShown();
void ShowBallMarker(uint8_t bShow);
void UpdatePathMarkers(uint8_t bHideAll);
void UpdatePassPreview(uint8_t bHide);
void PlaceNumberMarker(int player, uint8_t bForce);
void PlaceAllNumberMarkers(uint8_t bForce);
