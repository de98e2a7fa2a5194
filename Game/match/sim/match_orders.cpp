// Orders as the mouse gives them, one player and one order at a time. The match screen's click
// handling and the computer-free drivers of tests and benchmarks both come through here, so a
// scripted side gets exactly the record changes a human's clicks would make.
#include "Game/match/sim/match_orders.h"

#include "engine/core/camera.h"
#include "engine/core/random.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/movement.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/sim_internal.h"

uint8_t g_bFacingDrag = 0;
uint8_t g_bPowerDrag = 0;

static bool MayOrder(int player)
{
    return IsPlayer(player) && IsControllable(player) && g_iMatchState != STATE_WALK_BACK &&
           g_iMatchState != STATE_FULL_TIME && g_bSceneComplete;
}

static void Select(int player)
{
    g_iSelectedPlayer = player;
    MATCH_SINK(pfnShowSelectionMarker, player);
}

void CancelKick()
{
    g_Ball.m_vAim = BallPos();
    g_Ball.m_vDestination = g_Ball.m_vAim;
    MATCH_SINK(pfnHideAimMarker);
    SinkUpdatePassPreview(1);
    SinkForceViewRefresh();
    g_bKickOrdered = 0;
    if (IsPlayer(g_iSelectedPlayer) && g_aPlayer[g_iSelectedPlayer].m_iPendingAction == ANIM_PASS)
        g_aPlayer[g_iSelectedPlayer].m_iPendingAction = 0;
}

bool OrderMove(int player, float x, float z)
{
    if (!MayOrder(player) || g_bAimMode)
        return false;
    if (g_bKickOffPending && (player + 1 == g_iBallOwner || player + 1 == g_iKickOffReceiver))
        return false;   // the kick-off pair stays on the spot
    Select(player);
    MatchPlayer& pl = g_aPlayer[player];
    const bool bStunned = pl.m_iStunTurns > 0;
    if (!bStunned) {
        ClearOrders(player);
        pl.m_vDestination.x = x;
        pl.m_vDestination.z = z;
        MATCH_SINK(pfnShowDestinationMarker, player);
    }
    if (g_bKickOrdered && g_iBallOwner == player + 1)
        CancelKick();
    return !bStunned;
}

bool OrderJump(int player, float faceX, float faceZ)
{
    if (!MayOrder(player) || g_bAimMode || g_iBallOwner == player + 1)
        return false;
    Select(player);
    MatchPlayer& pl = g_aPlayer[player];
    if (pl.m_vDestination.y > 0.0f) {
        ClearOrders(player);   // a second click takes the jump back
        return true;
    }
    pl.m_vDestination = PlayerPos(player);
    MATCH_SINK(pfnShowDestinationMarker, player);
    ShowJumpOrder(player);
    pl.m_vFacing.x = faceX;
    pl.m_vFacing.z = faceZ;
    ShowFacingOrder(player);
    return true;
}

bool OrderFacing(int player, float x, float z)
{
    // Also in aim mode: the right button on the kicker turns him while he aims.
    if (!MayOrder(player))
        return false;
    Select(player);
    MatchPlayer& pl = g_aPlayer[player];
    ClearOrders(player);
    pl.m_vDestination = PlayerPos(player);
    MATCH_SINK(pfnShowDestinationMarker, player);
    pl.m_vFacing.x = x;
    pl.m_vFacing.z = z;
    ShowFacingOrder(player);
    pl.m_iOrderKind = ORDER_FACING;
    return true;
}

// The accuracy of an ordered kick is rolled on the ordering machine's own generator: its
// outcome travels with the ball state, so the shared table stays in step on both machines.
static void RollOrderedKickAccuracy(int player)
{
    const uint8_t bShared = g_bSharedRandom;
    g_bSharedRandom = 0;
    RollKickAccuracy(player);
    g_bSharedRandom = bShared;
}

bool OrderPreparedKick(int player)
{
    MatchPlayer& pl = g_aPlayer[player];
    ClearOrders(player);
    pl.m_iPendingAction = ANIM_PASS;
    if (g_iMatchState == STATE_THROW_IN) {
        pl.m_iPendingAction = ANIM_THROW_IN;
        g_iSetPieceTaker = player + 1;
    } else if (IsRestartState(g_iMatchState)) {
        g_iSetPieceTaker = player + 1;
    }
    RollOrderedKickAccuracy(player);
    g_bKickOrdered = 1;
    g_bPowerDrag = 0;
    if (g_bAimMode)
        ToggleAimMode();
    g_iPossession = PossessionOf(player);
    g_iAimGoal = GetGoalAtPoint(g_Ball.m_vAim);
    if (g_iAimGoal > 0) {
        pl.m_iPendingAction = ANIM_SHOOT;
        SinkShowPhaseText();
    }
    if (g_iMatchState == STATE_FOUL && g_iPenaltySpot > 0 && HasExtraPlayersInArea()) {
        CancelKick();
        SinkShowMatchMessage(EVENT_AREA_CROWDED, 0, 0);
        return false;
    }
    return true;
}

// Aim mode on (as the click on the owner does) and the aim point set (the button-down).
static bool StartAim(int player, float aimX, float aimZ)
{
    if (!MayOrder(player) || g_bKickOffPending || g_iBallOwner != player + 1)
        return false;
    Select(player);
    if (!g_bAimMode)
        ToggleAimMode();
    if (!g_bAimMode)
        return false;   // refused (the other machine's ball)
    g_Ball.m_vAim.x = aimX;
    g_Ball.m_vAim.z = aimZ;
    // The mouse move that brought the aim here already told pass from shot.
    g_iAimGoal = GetGoalAtPoint(g_Ball.m_vAim);
    g_Ball.m_vCurve = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    g_Ball.m_vOrigin = BallPos();
    g_Ball.m_vTrack = BallPos();
    g_bPowerDrag = 1;
    return true;
}

bool OrderKick(int player, float aimX, float aimZ, float lob, float swerveX, float swerveZ)
{
    if (!StartAim(player, aimX, aimZ))
        return false;
    g_Ball.m_iDragStartX = g_Ball.m_iDragEndX = 0;
    g_Ball.m_iDragStartY = g_Ball.m_iDragEndY = 0;
    g_Ball.m_vCurve = D3DXVECTOR3(swerveX, lob > 0.0f ? lob : 0.0f, swerveZ);
    MATCH_SINK(pfnShowAimMarker);
    return OrderPreparedKick(player);
}

void KickCurveFromDrag(const D3DXVECTOR3& ball, const D3DXVECTOR3& aim, int aimGoal, int startX,
                       int startY, int endX, int endY, D3DXVECTOR3* pCurve)
{
    (void)aimGoal;   // pass or shot only changes how the preview draws the arc
    if (endY < startY)
        pCurve->y = (float)(startY - endY) * 0.25f;
    if (startX != endX) {
        float s = (float)(startX - endX) * 0.5f;
        if (aim.z > ball.z)
            s = -s;
        // The unit normal of (ball, aim, ball + up): horizontal, across the flight.
        D3DXVECTOR3 e1 = aim - ball;
        D3DXVECTOR3 e2(0.0f, 10.0f, 0.0f);
        D3DXVECTOR3 n(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
        n = VecNormalize(n);
        pCurve->x = n.x * s;
        pCurve->z = n.z * s;
    }
}

bool OrderKickDrag(int player, float aimX, float aimZ, int startX, int startY, int endX, int endY)
{
    if (!StartAim(player, aimX, aimZ))
        return false;
    g_Ball.m_iDragStartX = startX;
    g_Ball.m_iDragStartY = startY;
    g_Ball.m_iDragEndX = endX;
    ClampCurveDrag();
    g_Ball.m_iDragEndY = endY;
    KickCurveFromDrag(BallPos(), g_Ball.m_vAim, g_iAimGoal, g_Ball.m_iDragStartX, g_Ball.m_iDragStartY,
                      g_Ball.m_iDragEndX, g_Ball.m_iDragEndY, &g_Ball.m_vCurve);
    MATCH_SINK(pfnShowAimMarker);
    return OrderPreparedKick(player);
}
