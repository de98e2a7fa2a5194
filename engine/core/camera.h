// The 3D camera of every 3D screen: eye, look-at point, up vector, field of view, aspect and far
// plane (screens write them directly, the frame rendering builds the view and projection from
// them every frame), the live camera moves of the match, the small vector functions used all
// over the match, the inverse of an affine matrix, and picking a point on the ground under the
// mouse.
//
// Coordinates are left-handed with y up. The view and projection matrices are not kept here:
// the renderer builds them each frame into the application object (m_matView / m_matProj).
// Picking functions therefore take the matrices and the viewport width as arguments; the
// helpers BuildCameraView / BuildCameraProjection make the very matrices the renderer makes from
// the globals below, so a caller without the application object gets the same answer.
#pragma once
#include "platform/d3dx/d3dx_math.h"
#include "platform/win/wintypes.h"
#include "engine/core/device_hooks.h"

extern D3DXVECTOR3 g_vEye;          // (100, 100, 0)
extern D3DXVECTOR3 g_vLookAt;       // (100, 100, 100)
extern D3DXVECTOR3 g_vUp;           // (0, 1, 0), never changed
extern float g_fFieldOfView;        // 0.75 rad, vertical
extern float g_fAspect;             // 0.75, set to width / height by the viewport set-up
extern float g_fFarPlane;           // 5000
extern float g_fCameraZoomStep;     // 10
constexpr float CAMERA_NEAR_PLANE = 1.0f;

// Frame time read by the rotation moves (seconds). The application keeps it equal to its
// m_fFrameTime every frame; tests set it directly.
extern float g_fCameraFrameTime;

// Puts every camera global back to its start value (the values are also the static initialisers).
void ResetCameraGlobals();

// The live moves (match keys and edge scrolling).
void CameraZoom(bool bIn);
void CameraPan(int iDirection);            // 8 forward, 2 back, 6 right, 4 left
void CameraRotateEye(bool bPositive);      // eye about the look-at point, pi * frame time
void CameraRotateLookAt(bool bPositive);   // look-at point about the eye
// The same with the frame time given (the forms above pass g_fCameraFrameTime).
void CameraRotateEye(bool bPositive, float fFrameTime);
void CameraRotateLookAt(bool bPositive, float fFrameTime);

// Vector functions. VecNormalize of a zero vector gives the zero vector (never NaN); every
// other input gives v / |v|.
D3DXVECTOR3 VecNormalize(D3DXVECTOR3 v);
float VecLength(D3DXVECTOR3 v);
float VecLengthSq(D3DXVECTOR3 v);
float PointDistance(D3DXVECTOR3 a, D3DXVECTOR3 b);
float PointDistanceXZ(D3DXVECTOR3 a, D3DXVECTOR3 b);

// Inverse of an affine transform (row-vector convention: fourth column (0, 0, 0, 1)).
// E_INVALIDARG and pOut untouched when |m44 - 1|, |m14|, |m24| or |m34| exceeds 0.001, and also
// when the 3x3 part is singular (determinant 0 or not finite); else 0.
HRESULT InvertAffineMatrix(D3DXMATRIX* pOut, const D3DXMATRIX* pM);

// The renderer's matrices from the camera globals: look-at LH of eye, look-at, up; perspective
// FOV LH of g_fFieldOfView, g_fAspect, near 1, g_fFarPlane.
void BuildCameraView(D3DXMATRIX* pOut);
void BuildCameraProjection(D3DXMATRIX* pOut);

// The ray under the mouse. The mouse position (layout pixels, height always 600) goes into view
// space as ((2x / viewportWidth - 1) / P11, -(2y / 600 - 1) / P22, 1), then into world space by
// the inverse of the view. pOrigin gets the eye, pDir the (unnormalised) direction. Fails with
// E_INVALIDARG, outputs untouched, when the view cannot be inverted.
HRESULT ComputePickRay(float fMouseX, float fMouseY, float fViewportWidth, const D3DXMATRIX& view,
                       const D3DXMATRIX& proj, D3DXVECTOR3* pOrigin, D3DXVECTOR3* pDir);
// The point where that ray meets the ground plane y = 0, within 10000 ray lengths of the eye;
// false (pHit untouched) for a ray at or above the horizon.
bool PickGroundPlane(float fMouseX, float fMouseY, float fViewportWidth, const D3DXMATRIX& view,
                     const D3DXMATRIX& proj, D3DXVECTOR3* pHit);

// ---- The engine's strategy-view camera (the game does not use it) ----
// A view over a world 3200 x 1600 (x by z) from one of four directions.
constexpr float STRATEGY_WORLD_X = 3200.0f;
constexpr float STRATEGY_WORLD_Z = 1600.0f;

struct StrategyCamera {
    int iViewDirection;       // 1 toward +z, 3 toward +x, 5 toward -z, 7 toward -x; start 5
    float fPitchDegrees;      // start -180
    float fEyeDistance;       // eye distance over the ground, 420
    float fTargetDistance;    // 420
    float fScrollSpeedX;
    float fScrollSpeedZ;
    float fZoomStep;
    float fNearZLimit;        // 0
    D3DXVECTOR3 vPrevLookAt;
};
extern StrategyCamera g_StrategyCamera;

void ResetStrategyCamera();
void SetViewDirection(int iDirection);
void PlaceEyeForViewDirection();
bool SetViewPitch(float fDegrees);
void CycleViewDirection();
bool CameraZoomLimited(bool bIn);
void ApproachViewDistance();
void UpdateScrollSpeeds();
void UpdateZoomStepFromDistance();
void MoveLookAt(int iKind, float fAmount);   // 0 up, 1 down, 2-5 over the ground
// Home/End and the arrow keys; fSpeedScale is the frame's speed scale (g_fSpeedScale).
void CameraScrollKey(int iVirtualKey, float fSpeedScale);
// Marches the ray under pixel (x, y) from the eye in steps of 10 ray lengths until it is at or
// below height 0, stopping at the world's edge for the current direction; at most 100000 steps,
// so a ray that never descends ends too. Builds the look-at view from the globals and takes the
// projection and viewport width as given. False (outputs untouched) when the view cannot be
// inverted. Sets the look-at view as the device's view transform (g_pfnSetDeviceTransform).
bool PickGroundPoint(float fMouseX, float fMouseY, float fViewportWidth, const D3DXMATRIX& proj,
                     float* pOutX, float* pOutZ);
// The ground seen from the eye: the picks of pixels (0, 0) and (608, 0) and the eye, the far
// side at most 2000 from the eye. Writes min and max x and z.
bool GetVisibleGroundRect(const D3DXMATRIX& proj, float* pMinX, float* pMinZ, float* pMaxX, float* pMaxZ);
