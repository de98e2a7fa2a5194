// Picking and the order markers. Every marker is a model instance whose place, heading, texture
// and visibility are written here directly; the cull pass is told to look again whenever a
// shown marker moves.
#include "Game/match/match_markers.h"

#include <cmath>

#include "engine/app.h"
#include "engine/core/camera.h"
#include "engine/core/mathfn.h"
#include "engine/core/model_instance.h"
#include "engine/screens.h"
#include "Game/match/match_camera.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_orders.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/movement.h"

// Turns the mouse position and the match state into where the order markers stand on the pitch.
// PickPitchPoint stores the ground point; destinations and the ball's aim are read from the player
// and ball records, so they must be set before the Show functions are called.
// ShowDestinationMarker and ShowAimMarker place their marker, then redraw the dots or arrows that
// lead to it and ask for a view refresh. Both rows share MarkCount for their spacing. The dot and
// destination models are kept per team slot, not per player, so the two sides take turns with
// them.
D3DXVECTOR3 g_vPickPoint(0.0f, 0.0f, 0.0f);
uint8_t g_bBallMarkerShown = 1;

namespace {

constexpr float MARKER_NEAR_PASS = 10.0f;
constexpr float MARKER_LONG_PASS = 30.0f;

// A marker to (x, z), its height kept; a shown one is put back before the cull pass.
void PlaceMarkerXZ(int model, float x, float z, bool bShow)
{
    // With bShow false the marker moves but its visibility stays as it was.
    if (!IsModelIndex(model))
        return;
    ModelInstance* m = GetModelInstance(model);
    m->m_vPos.x = x;
    m->m_vPos.z = z;
    MarkModelMoved(m);
    if (bShow) {
        m->m_bVisible = 1;
        m->m_bInView = 0;
    }
}

void Hide(int model)
{
    if (IsModelIndex(model))
        SetModelVisible(model, 0);
}

void HidePathDots(int k)
{
    for (int j = 0; j < PATH_DOTS; ++j)
        Hide(g_aiPathDotModel[k][j]);
}

void SetTexture(ModelInstance* m, int slot) { m->m_iTexture = slot; }

// The side whose path dots this machine shows now: 0 team A, 1 team B, -1 none.
int ShownPathSide()
{
    // In a network match the host sees only team A's paths and the other machine only team B's, so
    // neither side's orders show on the opponent's screen. Against the computer, team B's paths
    // stay hidden.
    if (g_iPhase == PHASE_A_PLANS)
        return (IsNetworkMatch() && !g_bIsHost) ? -1 : TEAM_A;
    if (g_iPhase == PHASE_B_PLANS)
        return (g_iHumanPlayers == 1 || (IsNetworkMatch() && g_bIsHost)) ? -1 : TEAM_B;
    return -1;
}

// An exact comparison of x and z; height is ignored, so a destination that differs only in y does
// not count as a move.
bool DestinationDiffers(int p)
{
    const D3DXVECTOR3& pos = PlayerPos(p);
    const D3DXVECTOR3& dest = g_aPlayer[p].m_vDestination;
    return dest.x != pos.x || dest.z != pos.z;
}

}  // namespace

void MarkCount(float d, int* pCount, float* pSpacing)
{
    float n = d >= MARK_FULL_LENGTH ? (float)PATH_DOTS : d / MARK_SPACING;
    if (!(n >= 1.0f))
        n = 1.0f;   // also a NaN length
    int count = (int)n;
    if (count > PATH_DOTS)
        count = PATH_DOTS;
    *pCount = count;
    *pSpacing = d / n;
}

bool PickPitchPoint()
{
    D3DXMATRIX view, proj;
    BuildCameraView(&view);
    BuildCameraProjection(&proj);
    const float width = g_Viewport.Width ? (float)g_Viewport.Width : 800.0f;
    D3DXVECTOR3 hit;
    if (!PickGroundPlane((float)g_iMouseX, (float)g_iMouseY, width, view, proj, &hit))
        return false;
    if (!std::isfinite(hit.x) || !std::isfinite(hit.z))
        return false;
    // Written only once the hit has passed each test, so a failed pick keeps the previous point.
    g_vPickPoint = hit;
    return true;
}

void ShowSelectionMarker(int player)
{
    if (player < 0 || player >= MATCH_PLAYERS)
        return;
    const D3DXVECTOR3& pos = PlayerPos(player);
    PlaceMarkerXZ(g_iSelectionMarkerModel, pos.x, pos.z, false);
}

void ShowDestinationMarker(int player)
{
    if (player < 0 || player >= MATCH_PLAYERS)
        return;
    const D3DXVECTOR3& dest = g_aPlayer[player].m_vDestination;
    PlaceMarkerXZ(g_aiDestMarkerModel[player % TEAM_SIZE], dest.x, dest.z, true);
    // Runs after the placing because it has the last word: it hides the marker again if the player
    // is not moving or his side's paths are not shown here.
    UpdatePathMarkers(0);
    ForceViewRefresh();
}

void ShowAimMarker()
{
    PlaceMarkerXZ(g_iAimMarkerModel, g_Ball.m_vAim.x, g_Ball.m_vAim.z, true);
    UpdatePassPreview(0);
    ForceViewRefresh();
}

void HideAimMarker() { Hide(g_iAimMarkerModel); }

// The simulation has placed the marker; a shown one is tested by the cull pass again.
void PlaceBallMarkerShown()
{
    if (!IsModelIndex(g_Ball.m_iMarkerModel))
        return;
    ModelInstance* m = GetModelInstance(g_Ball.m_iMarkerModel);
    if (m->m_bVisible)
        m->m_bInView = 0;
}

void ShowBallMarker(uint8_t bShow)
{
    if (!IsModelIndex(g_Ball.m_iMarkerModel))
        return;
    // The player's own setting wins: a request to show does nothing while g_bBallMarkerShown is 0.
    const uint8_t bOn = (bShow && g_bBallMarkerShown) ? 1 : 0;
    SetModelVisible(g_Ball.m_iMarkerModel, bOn);
    if (bOn)
        PlaceBallMarker();
}

void UpdatePathMarkers(uint8_t bHideAll)
{
    if (g_iSelectedPlayer >= 0 && g_iSelectedPlayer < MATCH_PLAYERS && !DestinationDiffers(g_iSelectedPlayer)) {
        const int k = g_iSelectedPlayer % TEAM_SIZE;
        HidePathDots(k);
        Hide(g_aiDestMarkerModel[k]);
    }
    const int side = ShownPathSide();
    if (bHideAll || side < 0) {
        for (int k = 0; k < TEAM_SIZE; ++k) {
            HidePathDots(k);
            Hide(g_aiDestMarkerModel[k]);
        }
        return;
    }
    for (int k = 0; k < TEAM_SIZE; ++k) {
        const int p = side * TEAM_SIZE + k;
        const D3DXVECTOR3 pos = PlayerPos(p);
        const D3DXVECTOR3 dest = g_aPlayer[p].m_vDestination;
        const bool bMoves = DestinationDiffers(p);
        float reach = 0.0f;
        if (bMoves) {
            reach = ComputeReach(p);
            PlaceMarkerXZ(g_aiDestMarkerModel[k], dest.x, dest.z, true);
        } else {
            Hide(g_aiDestMarkerModel[k]);
        }
        // A player staying where he is (a planned jump included) has no path to show.
        int count = 0;
        float spacing = 0.0f;
        D3DXVECTOR3 u(0.0f, 0.0f, 0.0f);
        if (bMoves) {
            const float d = PointDistance(pos, dest);
            u = VecNormalize(dest - pos);
            MarkCount(d, &count, &spacing);
        }
        for (int j = 0; j < PATH_DOTS; ++j) {
            const int dot = g_aiPathDotModel[k][j];
            if (!IsModelIndex(dot))
                continue;
            // Dots beyond the count are hidden, or the tail of an earlier, longer path would stay
            // on the pitch.
            if (j >= count) {
                SetModelVisible(dot, 0);
                continue;
            }
            ModelInstance* m = GetModelInstance(dot);
            const float along = (float)j * spacing;
            m->m_vPos = pos + u * along;
            // Texture 1 marks dots within this turn's computed reach, 0 those beyond. With a 6 m
            // path and a reach of 3 m, dots 0 to 4 (0 to 3 m) get texture 1 and dots 5 to 7 get
            // texture 0.
            SetTexture(m, g_aiPathDotTexture[along <= reach ? 1 : 0]);
            MarkModelMoved(m);
            m->m_bVisible = 1;
            m->m_bInView = 0;
        }
    }
}

void UpdatePassPreview(uint8_t bHide)
{
    const D3DXVECTOR3 ball = BallPos();
    const D3DXVECTOR3 aim = g_Ball.m_vAim;
    const float d = PointDistance(ball, aim);
    // Written as a negation so that a NaN length is caught along with zero; d is a divisor further
    // down.
    if (bHide || !(d > 0.0f)) {
        for (int j = 0; j < PATH_DOTS; ++j)
            Hide(g_aiPreviewDotModel[j]);
        return;
    }
    const D3DXVECTOR3 u = VecNormalize(aim - ball);
    int count = 0;
    float spacing = 0.0f;
    MarkCount(d, &count, &spacing);
    // Arrows point along the flight.
    const float a = AngleBetween(u, D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    // The angle to +z does not tell left from right, so the sign of the x difference does. With
    // the half turn added below, the heading comes to a for an aim towards +x and -a otherwise,
    // give or take full turns.
    float h = aim.x > ball.x ? a + K_PI : K_PI - a;
    h = WrapAngle(h + K_PI);

    // The drag's lob and swerve, as the flight will use them.
    const MatchBall& b = g_Ball;
    const bool bLob = b.m_iDragEndY < b.m_iDragStartY;
    const bool bSwerve = b.m_iDragStartX != b.m_iDragEndX;
    // This writes the live ball's curve, not a copy, so drawing the preview changes the kick. The
    // early return above leaves the curve as it was.
    KickCurveFromDrag(ball, aim, g_iAimGoal, b.m_iDragStartX, b.m_iDragStartY, b.m_iDragEndX, b.m_iDragEndY,
                      &g_Ball.m_vCurve);
    const float peakAt = g_iAimGoal > 0 ? 1.0f : 0.5f;   // a shot rises all the way to the goal

    for (int j = 0; j < PATH_DOTS; ++j) {
        const int arrow = g_aiPreviewDotModel[j];
        if (!IsModelIndex(arrow))
            continue;
        if (j >= count) {
            SetModelVisible(arrow, 0);
            continue;
        }
        ModelInstance* m = GetModelInstance(arrow);
        const float along = (float)j * spacing;
        D3DXVECTOR3 p = ball + u * along;
        const float ground = PointDistanceXZ(p, ball);
        // Measured on the straight line, before lob and swerve shift the arrow: up to 10 m texture
        // 0, up to 30 m texture 1, beyond that 2.
        SetTexture(m, g_aiPreviewTexture[ground > MARKER_LONG_PASS ? 2 : (ground > MARKER_NEAR_PASS ? 1 : 0)]);
        if (bLob) {
            float t = along / d;
            if (along > d * peakAt)
                t = 1.0f - t;
            // Replaces the height rather than adding to it. On a 15 m pass, arrow 10 has t = 0.5
            // and stands at about 0.71 of the curve's height, arrow 15 falls back to t = 0.25 and
            // 0.38. For a shot arrow 15 keeps t = 0.75 and 0.92.
            p.y = g_Ball.m_vCurve.y * KSin(t * K_PI / 2.0f);
            // A throw starts above the ground: with 20 arrows the extra height runs from 2.0 at
            // the first to 0.1 at the last.
            if (g_iMatchState == STATE_THROW_IN)
                p.y += 2.0f * (float)(count - j) * spacing / d;
        }
        if (bSwerve) {
            float v = along / d;
            // Unlike the lob, the sideways bend peaks halfway for shots too and shrinks again
            // towards the aim.
            if (along > d * 0.5f)
                v = 1.0f - v;
            const float bend = KSin(v * K_PI / 2.0f);
            p.x -= g_Ball.m_vCurve.x * bend;
            p.z -= g_Ball.m_vCurve.z * bend;
        }
        m->m_vPos = p;
        m->m_vRot.y = h;
        m->m_vRot.x = K_PI / 2.0f;
        MarkModelMoved(m);
        m->m_bVisible = 1;
        m->m_bInView = 0;
    }
}

// Unforced calls must come after the body has moved and before its world matrix is rebuilt, or the
// number stays behind. bForce places it regardless.
void PlaceNumberMarker(int player, uint8_t bForce)
{
    if (player < 0 || player >= MATCH_PLAYERS || player == GOALKEEPER_A || player == GOALKEEPER_B)
        return;
    const MatchPlayer& pl = g_aPlayer[player];
    if (!IsModelIndex(pl.m_iModel) || !IsModelIndex(pl.m_iNumberModel))
        return;
    const ModelInstance* body = GetModelInstance(pl.m_iModel);
    if (body->m_bWorldValid && !bForce)
        return;   // not moved since its world matrix was built
    ModelInstance* n = GetModelInstance(pl.m_iNumberModel);
    n->m_vPos = D3DXVECTOR3(body->m_vPos.x, body->m_vPos.y + NUMBER_MARKER_LIFT, body->m_vPos.z);
    n->m_vRot.y = body->m_vRot.y + K_PI;
    MarkModelMoved(n);
}

void PlaceAllNumberMarkers(uint8_t bForce)
{
    for (int p = 0; p < MATCH_PLAYERS; ++p)
        PlaceNumberMarker(p, bForce);
}
