// The match camera. The real camera (g_vEye, g_vLookAt) never jumps when the match looks at
// something: it eases toward the targets at a limited speed, along straight lines.
#include "Game/match/match_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/camera.h"
#include "engine/core/mathfn.h"
#include "engine/core/model_instance.h"
#include "engine/core/options.h"
#include "engine/screens.h"
#include "Game/match/match_input.h"
#include "Game/match/match_markers.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/match_state.h"
#include "platform/win/wintypes.h"

D3DXVECTOR3 g_vEyeTarget(0.0f, 0.0f, 0.0f);
D3DXVECTOR3 g_vLookAtTarget(0.0f, 0.0f, 0.0f);
int32_t g_iEdgeScroll = 0;

namespace {

bool IsPlayerTarget(int target) { return target >= 0 && target < MATCH_PLAYERS; }

const D3DXVECTOR3& TargetPos(int target)
{
    return IsPlayerTarget(target) ? PlayerPos(target) : BallPos();
}

// One point eased toward its target by at most `step`; exactly onto it when it is close.
void EaseToward(D3DXVECTOR3* p, const D3DXVECTOR3& target, float step)
{
    const D3DXVECTOR3 d = target - *p;
    if (std::fabs(d.x) <= 0.001f && std::fabs(d.y) <= 0.001f && std::fabs(d.z) <= 0.001f) {
        *p = target;
        return;
    }
    const float len = VecLength(d);
    if (len > step)
        *p += d * (step / len);
    else
        *p = target;
}

}  // namespace

void CameraFocus(int target)
{
    if (!IsPlayerTarget(target) && target != CAMERA_TARGET_BALL)
        return;
    // Over the network the camera never shows the other machine's planning side.
    if (IsNetworkMatch() && IsPlayerTarget(target)) {
        if (!g_bIsHost && g_iPhase == PHASE_A_PLANS && target < TEAM_SIZE)
            return;
        if (g_bIsHost && g_iPhase == PHASE_B_PLANS && target >= TEAM_SIZE)
            return;
    }
    g_vLookAtTarget = TargetPos(target);
    g_vEyeTarget = g_vLookAtTarget + (g_vEye - g_vLookAt);
    if (g_vEyeTarget.y < g_vLookAtTarget.y)
        g_vEyeTarget.y = g_vLookAtTarget.y + 25.0f;
    if (g_Options.m_bOverheadView || g_iMatchState == STATE_WALK_BACK || !IsPlayerTarget(target) ||
        g_iBallOwner == target + 1)
        return;
    // Behind the player, looking past him toward the ball.
    const D3DXVECTOR3& pos = PlayerPos(target);
    D3DXVECTOR3 d = BallPos() - pos;
    d.y = 0.0f;
    if (std::fabs(d.x) <= 0.001f && std::fabs(d.z) <= 0.001f)
        return;
    const D3DXVECTOR3 u = VecNormalize(d);
    float r = PointDistanceXZ(g_vEye, g_vLookAt);
    if (r < CAMERA_MIN_BEHIND)
        r = CAMERA_MIN_BEHIND;
    g_vEyeTarget = D3DXVECTOR3(pos.x - u.x * r, g_vEye.y, pos.z - u.z * r);
}

void CameraStep()
{
    const float v = (g_Options.m_bFollowBall && !g_Options.m_bOverheadView) ? CAMERA_FOLLOW_SPEED : CAMERA_SPEED;
    const float step = v * g_fCameraFrameTime;
    EaseToward(&g_vEye, g_vEyeTarget, step);
    EaseToward(&g_vLookAt, g_vLookAtTarget, step);
}

void CameraSnapTargets()
{
    g_vLookAtTarget = g_vLookAt;
    g_vEyeTarget = g_vEye;
}

void CameraKeepPlayerMove()
{
    // However long the player pans, the look-at point stays within this much of the pitch: the
    // whole view is shifted back, so the match is never scrolled out of sight.
    constexpr float margin = CAMERA_PITCH_MARGIN;
    D3DXVECTOR3 at = g_vLookAt;
    at.x = std::clamp(at.x, PITCH_GOAL_LINE_LOW_X - margin, PITCH_GOAL_LINE_HIGH_X + margin);
    at.z = std::clamp(at.z, PITCH_TOUCHLINE_LOW_Z - margin, PITCH_TOUCHLINE_HIGH_Z + margin);
    g_vEye += at - g_vLookAt;
    g_vLookAt = at;
    CameraSnapTargets();
}

void CameraNearPlayer(int player)
{
    if (!IsPlayerTarget(player))
        return;
    // A player with heading h faces (-sin h, 0, -cos h): (sin h, 0, cos h) is behind him.
    const D3DXVECTOR3& pos = PlayerPos(player);
    const float h = PlayerHeading(player);
    g_vLookAtTarget = pos;
    g_vEyeTarget = pos + D3DXVECTOR3(10.0f * KSin(h), 3.0f, 10.0f * KCos(h));
    g_iSelectedPlayer = player;
    ShowSelectionMarker(player);
    RefreshSelectedMarkers();
}

void CameraAroundPlayer(int player, int key)
{
    if (!IsPlayerTarget(player))
        return;
    float a;
    switch (key) {
    case VK_UP: a = K_PI; break;
    case VK_RIGHT: a = K_PI / 2.0f; break;
    case VK_DOWN: a = 0.0f; break;
    default: a = 3.0f * K_PI / 2.0f; break;
    }
    const float k = g_Options.m_bOverheadView ? 17.0f : 11.0f;
    const float h = g_Options.m_bOverheadView ? 17.0f : 2.7f;
    const D3DXVECTOR3& pos = PlayerPos(player);
    g_vLookAtTarget = pos;
    g_vEyeTarget = pos + D3DXVECTOR3(k * KSin(a), h, k * KCos(a));
}

void CameraResetView()
{
    if (!g_Options.m_bOverheadView) {
        g_vEye = g_vLookAt + D3DXVECTOR3(0.0f, 11.0f, -21.0f);
        g_Options.m_bCameraToSelected = 1;
    } else {
        g_Options.m_bCameraToSelected = 0;
    }
    g_Options.m_bFollowBall = 1;
}

void CameraKickOffTargets()
{
    g_vLookAtTarget = D3DXVECTOR3(PITCH_CENTRE_X, 0.0f, PITCH_CENTRE_Z);
    g_vEyeTarget = g_vLookAtTarget + (g_Options.m_bOverheadView ? D3DXVECTOR3(0.0f, 31.0f, -31.0f)
                                                                : D3DXVECTOR3(-13.0f, 2.7f, 0.0f));
}

void ForceViewRefresh()
{
    // A cached look-at point no camera has makes the next cull pass a full one.
    g_vCachedLookAt.z = g_vLookAt.z + 10.0f;
}

void SpinSkyDome()
{
    if (!IsModelIndex(g_iSkyDomeModel))
        return;
    ModelInstance* m = GetModelInstance(g_iSkyDomeModel);
    if (!m->m_bInUse)
        return;
    m->m_vRot.y += SKY_DOME_SPIN * g_fCameraFrameTime;
    MarkModelMoved(m);
}

void DetectEdgeScroll()
{
    // Later tests win: in a corner the left or right direction counts.
    g_iEdgeScroll = 0;
    if (g_iMouseY <= 2) g_iEdgeScroll = 8;
    if (g_iMouseY > 597) g_iEdgeScroll = 2;
    if (g_iMouseX <= 2) g_iEdgeScroll = 4;
    if (g_iMouseX > 797) g_iEdgeScroll = 6;
}

void ApplyEdgeScroll()
{
    if (g_iEdgeScroll == 0)
        return;
    CameraPan(g_iEdgeScroll);
    CameraKeepPlayerMove();
}
