// Camera globals, the match's live camera moves, the vector functions and ground picking.
#include "engine/core/camera.h"

#include <cmath>

// Keeps one camera as plain globals for eye, look-at point and up vector, which the moves change
// in place and from which the view and projection matrices are derived on request. Picking runs
// the other way: a mouse pixel becomes a view-space direction, the inverted view turns it into a
// world ray, and that ray is either intersected with the ground or marched down to it. The
// strategy functions work on the same eye and look-at point, with direction, distance, pitch and
// speeds held in g_StrategyCamera. There the eye is placed on the ground offset first and raised
// by the pitch second, and each accepted zoom refreshes the stored distance and speeds.
D3DXVECTOR3 g_vEye(100.0f, 100.0f, 0.0f);
D3DXVECTOR3 g_vLookAt(100.0f, 100.0f, 100.0f);
D3DXVECTOR3 g_vUp(0.0f, 1.0f, 0.0f);
float g_fFieldOfView = 0.75f;
float g_fAspect = 0.75f;
float g_fFarPlane = 5000.0f;
float g_fCameraZoomStep = 10.0f;
float g_fCameraFrameTime = 0.0f;

static const float kLayoutHeight = 600.0f;   // the viewport is always 600 high

// These literals repeat the initialisers above, so change both together. The strategy camera is
// not touched, and ResetStrategyCamera copies g_vLookAt, so call this one first when both are to
// start afresh.
void ResetCameraGlobals() {
    g_vEye = D3DXVECTOR3(100.0f, 100.0f, 0.0f);
    g_vLookAt = D3DXVECTOR3(100.0f, 100.0f, 100.0f);
    g_vUp = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    g_fFieldOfView = 0.75f;
    g_fAspect = 0.75f;
    g_fFarPlane = 5000.0f;
    g_fCameraZoomStep = 10.0f;
    g_fCameraFrameTime = 0.0f;
}

// ---- Vector functions ----

float VecLengthSq(D3DXVECTOR3 v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

float VecLength(D3DXVECTOR3 v) { return std::sqrt(VecLengthSq(v)); }

D3DXVECTOR3 VecNormalize(D3DXVECTOR3 v) {
    // A component beyond roughly 1.8e19 makes the squared length infinite, and a very tiny one
    // makes it zero. Both cases fail the test below although the vector still has a direction.
    float len = VecLength(v);
    if (len > 0.0f && std::isfinite(len)) return D3DXVECTOR3(v.x / len, v.y / len, v.z / len);
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && (v.x != 0.0f || v.y != 0.0f || v.z != 0.0f)) {
        // The squares overflowed or underflowed: bring the vector into range first.
        float m = std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
        // Dividing by the largest component leaves one at 1 or -1, so the squared length lies
        // between 1 and 3 and the recursion goes one level deep.
        return VecNormalize(D3DXVECTOR3(v.x / m, v.y / m, v.z / m));
    }
    // Zero (or not a number): no direction. Callers that step along it then stay put.
    return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

float PointDistance(D3DXVECTOR3 a, D3DXVECTOR3 b) { return VecLength(b - a); }

// Dropping y measures distance over the ground alone: an offset of (3, 50, 4) gives 5.
float PointDistanceXZ(D3DXVECTOR3 a, D3DXVECTOR3 b) {
    D3DXVECTOR3 d = b - a;
    d.y = 0.0f;
    return VecLength(d);
}

// ---- Moves ----

void CameraZoom(bool bIn) {
    const D3DXVECTOR3 eye0 = g_vEye, at0 = g_vLookAt;
    // The step points from the look-at point to the eye. It is zero when the two coincide, and the
    // zoom then moves nothing.
    D3DXVECTOR3 s = VecNormalize(g_vEye - g_vLookAt) * g_fCameraZoomStep;
    if (bIn)
        g_vEye -= s;
    else
        g_vEye += s;
    // The test sees the eye after its step. Giving both points the same step keeps their distance
    // and direction.
    if (g_vLookAt.y >= g_vEye.y) {   // looking level or up: slide instead of closing in
        if (bIn)
            g_vLookAt -= s;
        else
            g_vLookAt += s;
    }
    // The eye must not end below height 5. Both points go back, since the slide may have moved the
    // look-at point too; from height 12, a step of 10 straight down would reach 2 and is undone
    // whole.
    if (g_vEye.y < 5.0f) {
        g_vEye = eye0;
        g_vLookAt = at0;
    }
}

void CameraPan(int iDirection) {
    // Each call moves about one unit, independent of frame time. At 60 degrees down the flattened
    // vector is 0.5 long, so forward and back move half a unit.
    D3DXVECTOR3 f = VecNormalize(g_vLookAt - g_vEye);
    f.y = 0.0f;   // deliberately not renormalised: steep views pan slower
    switch (iDirection) {
        case 8: g_vEye += f; g_vLookAt += f; break;
        case 2: g_vEye -= f; g_vLookAt -= f; break;
        case 6:
        case 4: {
            // The cross product works out to (f.z, 0, -f.x), the right-hand side on the ground:
            // facing +z gives +x. Because it is normalised afterwards, side steps stay one unit
            // long at any other pitch.
            D3DXVECTOR3 lifted(f.x, 1.0f, f.z), side;
            D3DXVec3Cross(&side, &lifted, &f);
            side = VecNormalize(side);   // zero when looking straight down: no move
            if (iDirection == 6) {
                g_vEye += side;
                g_vLookAt += side;
            } else {
                g_vEye -= side;
                g_vLookAt -= side;
            }
            break;
        }
        default: break;
    }
}

// Turns `centre + offset` about the vertical through centre; height untouched.
static void TurnAbout(const D3DXVECTOR3& centre, D3DXVECTOR3* pPoint, float angle) {
    // The offset is taken without height, so the turn keeps the ground radius and the point's own
    // y.
    D3DXVECTOR3 o(pPoint->x - centre.x, 0.0f, pPoint->z - centre.z);
    D3DXMATRIX r;
    D3DXMatrixRotationY(&r, angle);
    D3DXVec3TransformCoord(&o, &o, &r);
    pPoint->x = centre.x + o.x;
    pPoint->z = centre.z + o.z;
}

void CameraRotateEye(bool bPositive, float fFrameTime) {
    // This is half a turn per second: a frame time of 0.5 turns the eye by 90 degrees.
    float a = D3DX_PI * fFrameTime;
    TurnAbout(g_vLookAt, &g_vEye, bPositive ? a : -a);
}

void CameraRotateLookAt(bool bPositive, float fFrameTime) {
    float a = D3DX_PI * fFrameTime;
    TurnAbout(g_vEye, &g_vLookAt, bPositive ? a : -a);
}

// The stored frame time starts at 0, so this form turns nothing until it has been set.
void CameraRotateEye(bool bPositive) { CameraRotateEye(bPositive, g_fCameraFrameTime); }
void CameraRotateLookAt(bool bPositive) { CameraRotateLookAt(bPositive, g_fCameraFrameTime); }

// ---- Matrices ----

HRESULT InvertAffineMatrix(D3DXMATRIX* pOut, const D3DXMATRIX* pM) {
    const D3DXMATRIX& m = *pM;
    if (std::fabs(m._44 - 1.0f) > 0.001f || std::fabs(m._14) > 0.001f || std::fabs(m._24) > 0.001f ||
        std::fabs(m._34) > 0.001f)
        return E_INVALIDARG;
    // NaN in the fourth column fails the comparisons above; catch it too.
    if (std::isnan(m._44) || std::isnan(m._14) || std::isnan(m._24) || std::isnan(m._34)) return E_INVALIDARG;

    // Determinant of the 3x3 part, expanded along its first row.
    float det = m._11 * (m._22 * m._33 - m._23 * m._32) - m._12 * (m._21 * m._33 - m._23 * m._31) +
                m._13 * (m._21 * m._32 - m._22 * m._31);
    // A flattened transform has no inverse; refusing beats handing out infinities.
    if (det == 0.0f || !std::isfinite(det)) return E_INVALIDARG;
    float k = 1.0f / det;

    // The result is built in a local because m refers to the input itself; this lets pOut and pM
    // be the same matrix.
    D3DXMATRIX o;
    o._11 = (m._22 * m._33 - m._23 * m._32) * k;
    o._12 = (m._13 * m._32 - m._12 * m._33) * k;
    o._13 = (m._12 * m._23 - m._13 * m._22) * k;
    o._21 = (m._23 * m._31 - m._21 * m._33) * k;
    o._22 = (m._11 * m._33 - m._13 * m._31) * k;
    o._23 = (m._13 * m._21 - m._11 * m._23) * k;
    o._31 = (m._21 * m._32 - m._22 * m._31) * k;
    o._32 = (m._12 * m._31 - m._11 * m._32) * k;
    o._33 = (m._11 * m._22 - m._12 * m._21) * k;
    o._14 = o._24 = o._34 = 0.0f;
    // The translation row needs the finished 3x3 inverse above. With a scale of 2 and a
    // translation of 10 in x, _11 is 0.5 and _41 becomes -5, so 12 maps back to 1.
    o._41 = -(m._41 * o._11 + m._42 * o._21 + m._43 * o._31);
    o._42 = -(m._41 * o._12 + m._42 * o._22 + m._43 * o._32);
    o._43 = -(m._41 * o._13 + m._42 * o._23 + m._43 * o._33);
    o._44 = 1.0f;
    *pOut = o;
    return S_OK;
}

void BuildCameraView(D3DXMATRIX* pOut) { D3DXMatrixLookAtLH(pOut, &g_vEye, &g_vLookAt, &g_vUp); }

// g_fAspect must already match the viewport, which is why RenderFrame calls SetGameViewport before
// this.
void BuildCameraProjection(D3DXMATRIX* pOut) {
    D3DXMatrixPerspectiveFovLH(pOut, g_fFieldOfView, g_fAspect, CAMERA_NEAR_PLANE, g_fFarPlane);
}

// ---- Picking ----

// The view-space direction under the mouse.
static D3DXVECTOR3 ViewSpaceDirection(float x, float y, float width, const D3DXMATRIX& proj) {
    // Pixels map to -1..1 and are divided by the projection's scale; the middle of the width gives
    // 0. The width must be the one the projection's aspect was made for. Below, y is negated
    // because pixels count downwards.
    float vx = (2.0f * x / width - 1.0f) / proj._11;
    float vy = -(2.0f * y / kLayoutHeight - 1.0f) / proj._22;
    return D3DXVECTOR3(vx, vy, 1.0f);
}

HRESULT ComputePickRay(float fMouseX, float fMouseY, float fViewportWidth, const D3DXMATRIX& view,
                       const D3DXMATRIX& proj, D3DXVECTOR3* pOrigin, D3DXVECTOR3* pDir) {
    D3DXMATRIX inv;
    if (InvertAffineMatrix(&inv, &view) != S_OK) return E_INVALIDARG;
    D3DXVECTOR3 v = ViewSpaceDirection(fMouseX, fMouseY, fViewportWidth, proj), d;
    // Transforming as a normal leaves out the translation, which a direction must not pick up. The
    // eye itself is the inverse's fourth row, since the view maps the eye to the origin.
    D3DXVec3TransformNormal(&d, &v, &inv);
    *pDir = d;
    *pOrigin = D3DXVECTOR3(inv._41, inv._42, inv._43);
    return S_OK;
}

bool PickGroundPlane(float fMouseX, float fMouseY, float fViewportWidth, const D3DXMATRIX& view,
                     const D3DXMATRIX& proj, D3DXVECTOR3* pHit) {
    D3DXVECTOR3 p0, dir;
    if (ComputePickRay(fMouseX, fMouseY, fViewportWidth, view, proj, &p0, &dir) != S_OK) return false;
    // The segment eye .. eye + 10000 dir against the plane y = 0 (normal up).
    D3DXVECTOR3 e = dir * 10000.0f;
    float f = e.y;
    // A ray almost parallel to the ground would make the division below blow up.
    if (std::fabs(f) < 0.00001f) return false;
    // From height 100 with dir.y = -0.5, f is -5000 and t is 0.02, so the hit lies 200 ray lengths
    // out.
    float t = (0.0f - p0.y) / f;
    // Written as a negated range so that NaN is refused as well.
    if (!(t >= 0.0f && t <= 1.0f)) return false;
    *pHit = p0 + e * t;
    pHit->y = 0.0f;   // on the plane, whatever the rounding said
    return true;
}

// ---- Strategy-view camera ----

StrategyCamera g_StrategyCamera = {5, -180.0f, 420.0f, 420.0f, 4.2f, 2.1f, 8.4f, 0.0f, {100.0f, 100.0f, 100.0f}};

void ResetStrategyCamera() {
    g_StrategyCamera = StrategyCamera{5, -180.0f, 420.0f, 420.0f, 4.2f, 2.1f, 8.4f, 0.0f, g_vLookAt};
}

// Unit ground offset from the look-at point to the eye for a view direction.
static D3DXVECTOR3 EyeOffsetForDirection(int dir) {
    // Direction 5 puts the eye on the -z side, facing +z; 1 is its opposite, and 3 and 7 do the
    // same along x. Unknown values act as 5.
    switch (dir) {
        case 1: return D3DXVECTOR3(0.0f, 0.0f, 1.0f);
        case 3: return D3DXVECTOR3(1.0f, 0.0f, 0.0f);
        case 7: return D3DXVECTOR3(-1.0f, 0.0f, 0.0f);
        default: return D3DXVECTOR3(0.0f, 0.0f, -1.0f);   // 5
    }
}

void PlaceEyeForViewDirection() {
    D3DXVECTOR3 o = EyeOffsetForDirection(g_StrategyCamera.iViewDirection);
    // The eye lands level with the look-at point; its height comes only from a following
    // SetViewPitch.
    g_vEye = D3DXVECTOR3(g_vLookAt.x + o.x * g_StrategyCamera.fEyeDistance, g_vLookAt.y,
                         g_vLookAt.z + o.z * g_StrategyCamera.fEyeDistance);
}

bool SetViewPitch(float fDegrees) {
    // At distance 420, 45 degrees lifts the eye by 420. At the starting pitch of -180 the tangent
    // is almost 0, so the call is refused.
    float h = std::tan(fDegrees * 0.017453292f) * g_StrategyCamera.fEyeDistance;
    if (!(h >= 1.0f)) return false;   // too flat (or looking up): keep the height
    g_vEye.y = g_vLookAt.y + h;
    g_StrategyCamera.fPitchDegrees = fDegrees;
    return true;
}

void SetViewDirection(int iDirection) {
    g_StrategyCamera.iViewDirection = iDirection;
    PlaceEyeForViewDirection();
    // Must follow the placement, which has just reset the eye's height. If the pitch is refused,
    // the eye stays level with the look-at point.
    SetViewPitch(g_StrategyCamera.fPitchDegrees);
}

void CycleViewDirection() {
    // Steps through 5, 7, 1, 3 and back to 5; 7 + 2 = 9 wraps to 1.
    int d = g_StrategyCamera.iViewDirection + 2;
    if (d > 7) d = 1;
    SetViewDirection(d);
}

void UpdateScrollSpeeds() {
    // Speeds follow the distance so scrolling looks alike at any zoom: 420 gives 4.2 in x and,
    // with the world half as deep as wide, 2.1 in z.
    float d = PointDistance(g_vEye, g_vLookAt);
    g_StrategyCamera.fScrollSpeedX = 0.01f * d;
    g_StrategyCamera.fScrollSpeedZ = 0.01f * d * (STRATEGY_WORLD_Z / STRATEGY_WORLD_X);
}

void UpdateZoomStepFromDistance() { g_StrategyCamera.fZoomStep = 0.02f * PointDistance(g_vEye, g_vLookAt); }

bool CameraZoomLimited(bool bIn) {
    const D3DXVECTOR3 eye0 = g_vEye, at0 = g_vLookAt;
    D3DXVECTOR3 s = VecNormalize(g_vEye - g_vLookAt) * g_StrategyCamera.fZoomStep;
    if (bIn)
        g_vEye -= s;
    else
        g_vEye += s;
    if (g_vLookAt.y >= g_vEye.y) {
        if (bIn)
            g_vLookAt -= s;
        else
            g_vLookAt += s;
    }
    float h = g_vEye.y - g_vLookAt.y;
    // The eye must stay 10 to 2000 above the look-at point, otherwise the whole move is undone. A
    // level camera has height 0 and is refused, so a pitch must be set first.
    if (!(h >= 10.0f && h <= 2000.0f)) {
        g_vEye = eye0;
        g_vLookAt = at0;
        return false;
    }
    // The ground distance is stored for later placement and pitch calls, and the next zoom step
    // becomes 2 percent of the new full distance.
    g_StrategyCamera.fEyeDistance = PointDistanceXZ(g_vEye, g_vLookAt);
    UpdateScrollSpeeds();
    UpdateZoomStepFromDistance();
    return true;
}

void ApproachViewDistance() {
    // Each zoom changes the distance; a refused zoom or the cap ends the approach.
    for (int i = 0; i < 10000 && g_StrategyCamera.fEyeDistance < g_StrategyCamera.fTargetDistance; ++i)
        if (!CameraZoomLimited(false)) return;
    // The first loop may step past the target; this one then comes back, so an unrefused approach
    // ends at or slightly under it.
    for (int i = 0; i < 10000 && g_StrategyCamera.fEyeDistance > g_StrategyCamera.fTargetDistance; ++i)
        if (!CameraZoomLimited(true)) return;
}

void MoveLookAt(int iKind, float fAmount) {
    // Forward is from the eye toward the look-at point for the view direction.
    D3DXVECTOR3 f = -EyeOffsetForDirection(g_StrategyCamera.iViewDirection);
    // Forward turned a quarter on the ground: facing +z gives +x.
    D3DXVECTOR3 right(f.z, 0.0f, -f.x);
    switch (iKind) {
        case 0: g_vLookAt.y += fAmount; break;
        case 1: g_vLookAt.y -= fAmount; break;
        case 2: g_vLookAt += f * fAmount; break;
        case 3: g_vLookAt -= f * fAmount; break;
        case 4: g_vLookAt -= right * fAmount; break;
        case 5: g_vLookAt += right * fAmount; break;
        default: break;
    }
    if (g_vLookAt.y < 0.0f) g_vLookAt.y = 0.0f;
    if (g_vLookAt.x > STRATEGY_WORLD_X) g_vLookAt.x = STRATEGY_WORLD_X;
    // Limits are applied after the move, whatever its kind, so the point may travel less than
    // fAmount.
    if (g_vLookAt.z < g_StrategyCamera.fNearZLimit) g_vLookAt.z = g_StrategyCamera.fNearZLimit;
    if (g_vLookAt.z > STRATEGY_WORLD_Z - 1.0f) g_vLookAt.z = STRATEGY_WORLD_Z - 1.0f;
}

void CameraScrollKey(int iVirtualKey, float fSpeedScale) {
    const D3DXVECTOR3 before = g_vLookAt;
    g_StrategyCamera.vPrevLookAt = before;
    float sx = g_StrategyCamera.fScrollSpeedX * fSpeedScale;
    float sz = g_StrategyCamera.fScrollSpeedZ * fSpeedScale;
    switch (iVirtualKey) {
        case VK_HOME: MoveLookAt(0, sx); break;
        case VK_END: MoveLookAt(1, sx); break;
        case VK_UP: MoveLookAt(2, sz); break;
        case VK_DOWN: MoveLookAt(3, sz); break;
        case VK_LEFT: MoveLookAt(4, sx); break;
        case VK_RIGHT: MoveLookAt(5, sx); break;
        default: return;
    }
    // The eye follows the distance actually travelled, which keeps the view's angle at the limits.
    // Facing +z from z 1598, a step of 2.1 stops at 1599 and the eye moves by 1.
    g_vEye += g_vLookAt - before;
}

bool PickGroundPoint(float fMouseX, float fMouseY, float fViewportWidth, const D3DXMATRIX& proj, float* pOutX,
                     float* pOutZ) {
    D3DXMATRIX view, inv;
    BuildCameraView(&view);
    if (g_pfnSetDeviceTransform) g_pfnSetDeviceTransform(KTS_VIEW, view);
    if (InvertAffineMatrix(&inv, &view) != S_OK) return false;
    D3DXVECTOR3 v = ViewSpaceDirection(fMouseX, fMouseY, fViewportWidth, proj), step;
    D3DXVec3TransformNormal(&step, &v, &inv);
    step *= 10.0f;

    D3DXVECTOR3 p = g_vEye;
    const int dir = g_StrategyCamera.iViewDirection;
    // An eye already at or below the ground skips the march and its own x and z are returned.
    for (int i = 0; i < 100000 && p.y > 0.0f; ++i) {
        // The end point is not interpolated back to height 0: from 102 with a drop of 5 per step,
        // it stops at -3 after 21 steps.
        p += step;
        // The world's edge ahead of the view ends the march there.
        if (dir == 5 && p.z > STRATEGY_WORLD_Z) { p.z = STRATEGY_WORLD_Z; break; }
        // Only the edge ahead is tested for each direction, so the other axis may run outside the
        // world.
        if (dir == 1 && p.z < 0.0f) { p.z = 0.0f; break; }
        if (dir == 7 && p.x > STRATEGY_WORLD_X) { p.x = STRATEGY_WORLD_X; break; }
        if (dir == 3 && p.x < 0.0f) { p.x = 0.0f; break; }
    }
    *pOutX = p.x;
    *pOutZ = p.z;
    return true;
}

bool GetVisibleGroundRect(const D3DXMATRIX& proj, float* pMinX, float* pMinZ, float* pMaxX, float* pMaxZ) {
    float x0, z0, x1, z1;
    // The strategy view used the 608-wide viewport beside its side panel.
    if (!PickGroundPoint(0.0f, 0.0f, 608.0f, proj, &x0, &z0)) return false;
    if (!PickGroundPoint(608.0f, 0.0f, 608.0f, proj, &x1, &z1)) return false;
    // Including the eye makes the rectangle reach from the viewer to the far corners. The
    // projection must be the one for the 608-wide viewport.
    float minX = std::fmin(g_vEye.x, std::fmin(x0, x1)), maxX = std::fmax(g_vEye.x, std::fmax(x0, x1));
    float minZ = std::fmin(g_vEye.z, std::fmin(z0, z1)), maxZ = std::fmax(g_vEye.z, std::fmax(z0, z1));
    const float reach = 2000.0f;
    minX = std::fmax(minX, g_vEye.x - reach);
    // With the eye at x 100 and a pick at 3200, the maximum becomes 2100.
    maxX = std::fmin(maxX, g_vEye.x + reach);
    minZ = std::fmax(minZ, g_vEye.z - reach);
    maxZ = std::fmin(maxZ, g_vEye.z + reach);
    *pMinX = minX;
    *pMinZ = minZ;
    *pMaxX = maxX;
    *pMaxZ = maxZ;
    return true;
}
