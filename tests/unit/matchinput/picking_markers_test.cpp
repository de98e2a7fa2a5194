// Picking the ground under the mouse and the order markers: path dots, the pass preview with its
// lob and swerve, the ball marker and the shirt-number markers.
#include "tests/unit/matchinput/match_input_fixture.h"

namespace matchinput {
namespace {

TEST_F(MatchInput, TheRayUnderTheMouseMeetsTheGround)
{
    // The centre of the screen is the look-at point.
    g_vEye = D3DXVECTOR3(59.47f, 31.0f, 11.08f);
    g_iMouseX = 400;
    g_iMouseY = 300;
    ASSERT_TRUE(PickPitchPoint());
    EXPECT_NEAR(g_vPickPoint.x, 59.47f, 1e-3f);
    EXPECT_NEAR(g_vPickPoint.y, 0.0f, 1e-3f);
    EXPECT_NEAR(g_vPickPoint.z, 42.08f, 1e-3f);
    // A world point and its pixel agree both ways (what the end-to-end clicks rely on).
    MouseAt(30.0f, 60.0f);
    ASSERT_TRUE(PickPitchPoint());
    EXPECT_NEAR(g_vPickPoint.x, 30.0f, 0.1f);
    EXPECT_NEAR(g_vPickPoint.z, 60.0f, 0.1f);

    // A camera looking level: the top of the screen is sky, and the last pick stays.
    const D3DXVECTOR3 before = g_vPickPoint;
    g_vEye = D3DXVECTOR3(59.47f, 2.0f, 0.0f);
    g_vLookAt = D3DXVECTOR3(59.47f, 2.0f, 42.08f);
    g_iMouseY = 10;
    EXPECT_FALSE(PickPitchPoint());
    EXPECT_EQ(g_vPickPoint.x, before.x);
    EXPECT_EQ(g_vPickPoint.z, before.z);
    // Nothing changes with a click there.
    g_iSelectedPlayer = 4;
    const D3DXVECTOR3 dest = g_aPlayer[4].m_vDestination;
    Event(WM_LBUTTONDOWN);
    EXPECT_FLOAT_EQ(g_aPlayer[4].m_vDestination.x, dest.x);
    EXPECT_FALSE(HandleMouseOrder(WM_LBUTTONDOWN));
}

TEST_F(MatchInput, APlayerIsUnderTheMouseWithinHalfAMetre)
{
    PutPlayer(6, 50.0f, 40.0f);
    PutPlayer(17, 50.3f, 40.0f);   // an opponent just beside him is never picked instead
    struct Case { float dx; int expected; };
    for (const Case& c : {Case{0.0f, 6}, Case{0.3f, 6}, Case{0.49f, 6}, Case{0.5f, -1}, Case{0.6f, -1}}) {
        g_vPickPoint = D3DXVECTOR3(50.0f - c.dx, 0.0f, 40.0f);
        EXPECT_EQ(PlayerAtPickPoint(), c.expected) << c.dx;
    }
    g_iPhase = PHASE_A_MOVES;
    g_vPickPoint = D3DXVECTOR3(50.0f, 0.0f, 40.0f);
    EXPECT_EQ(PlayerAtPickPoint(), -1) << "nobody may be ordered in a movement phase";
    // The hand cursor shows over a player who may be ordered.
    g_iPhase = PHASE_A_PLANS;
    MouseAt(50.0f, 40.0f);
    EXPECT_TRUE(HandleMouseMove());
    MouseAt(55.0f, 40.0f);
    EXPECT_FALSE(HandleMouseMove());
}

TEST_F(MatchInput, MarksAlongASegment)
{
    struct Case { float d; int count; float spacing; };
    for (const Case& c : {Case{3.0f, 4, 0.75f}, Case{30.0f, 20, 1.5f}, Case{15.0f, 20, 0.75f},
                          Case{0.5f, 1, 0.5f}, Case{14.9f, 19, 14.9f / (14.9f / 0.75f)}}) {
        int n = 0;
        float s = 0.0f;
        MarkCount(c.d, &n, &s);
        EXPECT_EQ(n, c.count) << c.d;
        EXPECT_NEAR(s, c.spacing, 1e-5f) << c.d;
    }
}

TEST_F(MatchInput, PathDotsRunFromThePlayerToHisDestinationColouredByReach)
{
    PutPlayer(5, 40.0f, 40.0f);
    g_aPlayer[5].m_vDestination = D3DXVECTOR3(43.0f, 0.0f, 40.0f);
    g_iSelectedPlayer = 5;
    UpdatePathMarkers(0);
    for (int j = 0; j < PATH_DOTS; ++j) {
        const int dot = g_aiPathDotModel[5][j];
        if (j < 4) {
            ASSERT_TRUE(Shown(dot)) << j;
            EXPECT_NEAR(Model(dot)->m_vPos.x, 40.0f + 0.75f * j, 1e-4f) << j;
            EXPECT_EQ(Model(dot)->m_iTexture, g_aiPathDotTexture[1]) << "within reach";
        } else {
            EXPECT_FALSE(Shown(dot)) << j;
        }
    }
    EXPECT_TRUE(Shown(g_aiDestMarkerModel[5]));

    // 30 m: twenty dots 1.5 m apart, the far ones beyond his reach.
    g_aPlayer[5].m_vDestination = D3DXVECTOR3(70.0f, 0.0f, 40.0f);
    UpdatePathMarkers(0);
    const float reach = ComputeReach(5);
    ASSERT_GT(reach, 1.0f);
    ASSERT_LT(reach, 28.0f);
    for (int j = 0; j < PATH_DOTS; ++j) {
        const ModelInstance* m = Model(g_aiPathDotModel[5][j]);
        EXPECT_TRUE(m->m_bVisible);
        EXPECT_NEAR(m->m_vPos.x, 40.0f + 1.5f * j, 1e-3f);
        EXPECT_EQ(m->m_iTexture, g_aiPathDotTexture[1.5f * j <= reach ? 1 : 0]) << j;
    }

    // No order: no dots and no marker (and never a NaN dot).
    g_aPlayer[5].m_vDestination = Pos(5);
    UpdatePathMarkers(0);
    EXPECT_FALSE(Shown(g_aiPathDotModel[5][0]));
    EXPECT_FALSE(Shown(g_aiDestMarkerModel[5]));
}

TEST_F(MatchInput, PathDotsShowOnlyForTheSideThisMachinePlans)
{
    g_aPlayer[5].m_vDestination = Pos(5) + D3DXVECTOR3(5.0f, 0.0f, 0.0f);
    g_aPlayer[16].m_vDestination = Pos(16) + D3DXVECTOR3(5.0f, 0.0f, 0.0f);
    struct Case { int humans; int net; int host; int phase; int dotsOf; };   // -1 none
    const Case cases[] = {
        {1, 0, 0, 0, 5}, {1, 0, 0, 2, -1}, {2, 0, 0, 2, 16}, {1, 0, 0, 1, -1}, {2, 0, 0, 3, -1},
        {2, 1, 1, 0, 5}, {2, 1, 0, 0, -1}, {2, 1, 1, 2, -1}, {2, 1, 0, 2, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("humans " + std::to_string(c.humans) + " net " + std::to_string(c.net) + " host " +
                     std::to_string(c.host) + " phase " + std::to_string(c.phase));
        g_iHumanPlayers = c.humans;
        g_bNetworkGame = c.net;
        g_bIsHost = c.host;
        g_iPhase = c.phase;
        UpdatePathMarkers(0);
        EXPECT_EQ(Shown(g_aiPathDotModel[5][0]) && c.dotsOf == 5, c.dotsOf == 5);
        const bool bShown = Shown(g_aiPathDotModel[5][0]);   // team positions are shared
        EXPECT_EQ(bShown, c.dotsOf >= 0);
        if (c.dotsOf >= 0) {
            EXPECT_NEAR(Model(g_aiPathDotModel[5][0])->m_vPos.x, Pos(c.dotsOf).x, 1e-4f);
        }
    }
    UpdatePathMarkers(1);
    for (int k = 0; k < TEAM_SIZE; ++k)
        EXPECT_FALSE(Shown(g_aiDestMarkerModel[k]));
}

TEST_F(MatchInput, ThePassPreviewRisesWithTheLobAndBendsWithTheSwerve)
{
    PutPlayer(7, 40.0f, 40.0f);
    GiveBall(7);
    const D3DXVECTOR3 ball = BallPos();
    g_Ball.m_vAim = D3DXVECTOR3(ball.x + 20.0f, ball.y, ball.z);
    g_iAimGoal = 0;
    g_Ball.m_vCurve = D3DXVECTOR3(0, 0, 0);
    g_Ball.m_iDragStartX = g_Ball.m_iDragEndX = 300;
    g_Ball.m_iDragStartY = 300;
    g_Ball.m_iDragEndY = 260;   // 40 pixels up
    UpdatePassPreview(0);
    EXPECT_FLOAT_EQ(g_Ball.m_vCurve.y, 10.0f);
    float peak = 0.0f;
    int peakAt = -1;
    for (int j = 0; j < PATH_DOTS; ++j) {
        const ModelInstance* m = Model(g_aiPreviewDotModel[j]);
        ASSERT_TRUE(m->m_bVisible);
        if (m->m_vPos.y > peak) {
            peak = m->m_vPos.y;
            peakAt = j;
        }
        EXPECT_FLOAT_EQ(m->m_vRot.x, K_PI / 2.0f);
        const int tex = j * 1.0f > 10.0f ? g_aiPreviewTexture[1] : g_aiPreviewTexture[0];
        EXPECT_EQ(m->m_iTexture, tex) << j;
    }
    EXPECT_NEAR(peak, 10.0f * std::sin(K_PI / 4.0f), 0.01f);
    EXPECT_EQ(peakAt, 10) << "a pass peaks at the middle";

    // A shot rises all the way to the goal.
    g_iAimGoal = 1;
    UpdatePassPreview(0);
    EXPECT_GT(Model(g_aiPreviewDotModel[19])->m_vPos.y, Model(g_aiPreviewDotModel[10])->m_vPos.y);

    // A sideways drag bends the arrows one way, the other way with the aim on the other side.
    g_iAimGoal = 0;
    g_Ball.m_iDragEndY = 300;
    g_Ball.m_vCurve = D3DXVECTOR3(0, 0, 0);
    g_Ball.m_iDragEndX = 290;   // 10 pixels left
    auto sideways = [&](float aimDz) {
        g_Ball.m_vAim = D3DXVECTOR3(ball.x + 20.0f, ball.y, ball.z + aimDz);
        UpdatePassPreview(0);
        const D3DXVECTOR3 mid = Model(g_aiPreviewDotModel[10])->m_vPos;
        const float along = mid.x - ball.x;   // the straight flight's z there
        return mid.z - (ball.z + aimDz * along / 20.0f);
    };
    const float low = sideways(-0.5f), high = sideways(0.5f);
    EXPECT_GT(std::fabs(low), 1.0f);
    EXPECT_GT(std::fabs(high), 1.0f);
    EXPECT_LT(low * high, 0.0f) << "the bend flips with the aim's side of the ball";

    // The aim on the ball: no arrows, nothing NaN.
    g_Ball.m_vAim = ball;
    UpdatePassPreview(0);
    for (int j = 0; j < PATH_DOTS; ++j)
        EXPECT_FALSE(Shown(g_aiPreviewDotModel[j]));
    EXPECT_TRUE(std::isfinite(g_Ball.m_vCurve.x) && std::isfinite(g_Ball.m_vCurve.z));
}

TEST_F(MatchInput, NumberMarkersFollowMovedPlayersAndNeverTheGoalkeepers)
{
    PlaceAllNumberMarkers(1);
    ModelInstance* keeper = Model(g_aPlayer[0].m_iNumberModel);
    const D3DXVECTOR3 keeperMark = keeper->m_vPos;
    PutPlayer(0, 10.0f, 40.0f);
    PutPlayer(4, 30.0f, 20.0f);
    Model(g_aPlayer[4].m_iModel)->m_vRot.y = 1.0f;
    PlaceAllNumberMarkers(0);
    EXPECT_EQ(keeper->m_vPos.x, keeperMark.x);
    const ModelInstance* n4 = Model(g_aPlayer[4].m_iNumberModel);
    EXPECT_FLOAT_EQ(n4->m_vPos.x, 30.0f);
    EXPECT_FLOAT_EQ(n4->m_vPos.y, NUMBER_MARKER_LIFT);
    EXPECT_FLOAT_EQ(n4->m_vRot.y, 1.0f + K_PI);

    // A player whose world matrix is up to date keeps his marker unless it is forced.
    ModelInstance* body = Model(g_aPlayer[4].m_iModel);
    body->m_vPos.x = 31.0f;
    body->m_bWorldValid = 1;
    PlaceNumberMarker(4, 0);
    EXPECT_FLOAT_EQ(n4->m_vPos.x, 30.0f);
    PlaceNumberMarker(4, 1);
    EXPECT_FLOAT_EQ(n4->m_vPos.x, 31.0f);
    PlaceNumberMarker(-1, 1);   // nothing happens for no player
    PlaceNumberMarker(22, 1);
}

TEST_F(MatchInput, TheBallMarkerFollowsTheKeyAndThePhase)
{
    const int marker = g_Ball.m_iMarkerModel;
    g_bBallMarkerShown = 1;
    ShowBallMarker(1);
    EXPECT_TRUE(Shown(marker));
    EXPECT_FLOAT_EQ(Model(marker)->m_vPos.y, BallPos().y + BALL_MARKER_HEIGHT);
    Key('B');
    EXPECT_EQ(g_bBallMarkerShown, 0);
    EXPECT_FALSE(Shown(marker));
    ShowBallMarker(1);   // a planning phase does not bring back a marker the player turned off
    EXPECT_FALSE(Shown(marker));
    Key('B');
    EXPECT_TRUE(Shown(marker));
    ShowBallMarker(0);
    EXPECT_FALSE(Shown(marker));
}

}  // namespace
}  // namespace matchinput
