// The match camera: easing toward its targets, focusing and following, the edges of the screen,
// the keypad and arrow keys, the view reset and the sky dome.
#include "tests/unit/matchinput/match_input_fixture.h"

namespace matchinput {
namespace {

// Drives the camera through its globals: a test sets the eye, the look-at point or their targets,
// triggers one step, key, pointer move or focus call, and reads the globals back. Two kinds of
// movement are told apart. A focus or an arrow key sets only the targets, and the camera step then
// eases the eye and look-at point toward them; scrolling and keypad keys move the camera itself
// and pull the targets along, so that no easing undoes the move. Options and the view are shared
// globals, so each test sets the ones it depends on.
TEST_F(MatchInput, TheCameraEasesToItsTargetsAtItsSpeedAndLandsOnThem)
{
    g_Options.m_bFollowBall = 0;
    g_vEye = D3DXVECTOR3(0.0f, 10.0f, 0.0f);
    g_vEyeTarget = D3DXVECTOR3(30.0f, 10.0f, 0.0f);
    g_vLookAt = g_vLookAtTarget = D3DXVECTOR3(50.0f, 0.0f, 0.0f);
    g_fCameraFrameTime = 0.05f;
    int frames = 0;
    // The loop ends on exact equality, so the last step has to land on the target and not pass it
    // or creep toward it. The cap of 100 ends the test if it never does.
    while (g_vEye.x != g_vEyeTarget.x && frames < 100) {
        const float before = g_vEye.x;
        CameraStep();
        ++frames;
        // The landing step is left out of the check, as it covers whatever distance is left and
        // need not be a full 0.5.
        if (g_vEye.x != g_vEyeTarget.x) {
            EXPECT_NEAR(g_vEye.x - before, 0.5f, 1e-4f);
        }
    }
    // A step of 0.5 m in 0.05 s is 10 m a second, so the 30 m from x 0 to x 30 take 60 frames.
    EXPECT_EQ(frames, 60);
    EXPECT_EQ(g_vEye.x, 30.0f);
    EXPECT_EQ(g_vLookAt.x, 50.0f);

    // Following the ball (overhead view off) it moves twice as fast.
    g_Options.m_bFollowBall = 1;
    g_Options.m_bOverheadView = 0;
    // The eye starts from 30: one doubled step of 1 m gives 31, then with the overhead view on a
    // plain step of 0.5 m gives 31.5. Both options count, not the ball option alone.
    g_vEyeTarget = D3DXVECTOR3(60.0f, 10.0f, 0.0f);
    CameraStep();
    EXPECT_NEAR(g_vEye.x, 31.0f, 1e-4f);
    g_Options.m_bOverheadView = 1;
    CameraStep();
    EXPECT_NEAR(g_vEye.x, 31.5f, 1e-4f);
}

TEST_F(MatchInput, FocusStandsBehindAPlayerWithoutTheBallAndKeepsTheOffsetOtherwise)
{
    g_Options.m_bOverheadView = 0;
    PutPlayer(7, 40.0f, 40.0f);
    GiveBall(7);
    PutPlayer(5, 30.0f, 40.0f);
    g_vLookAt = D3DXVECTOR3(50.0f, 0.0f, 50.0f);
    g_vEye = D3DXVECTOR3(50.0f, 6.0f, 44.0f);   // 6 m off, 6 m up

    // The eye is at (0, 6, -6) from the look-at point. Added to the player at (40, 40), that puts
    // the eye target at x 40, height 6 and z 40 - 6 = 34.
    CameraFocus(7);   // the owner: the offset stays
    EXPECT_FLOAT_EQ(g_vLookAtTarget.x, 40.0f);
    EXPECT_FLOAT_EQ(g_vEyeTarget.x, 40.0f);
    EXPECT_FLOAT_EQ(g_vEyeTarget.y, 6.0f);
    EXPECT_FLOAT_EQ(g_vEyeTarget.z, 34.0f);

    // The ball is with player 7 at (40, 40) and this man stands at (30, 40), so the line from the
    // ball through him runs toward low x. Going on 6 m past him gives 30 - 6 = 24 with z
    // unchanged.
    CameraFocus(5);   // behind him on the line from the ball, 6 m back, the eye's height
    EXPECT_FLOAT_EQ(g_vLookAtTarget.x, 30.0f);
    EXPECT_NEAR(g_vEyeTarget.x, 24.0f, 1e-4f);
    EXPECT_NEAR(g_vEyeTarget.z, 40.0f, 1e-4f);
    EXPECT_FLOAT_EQ(g_vEyeTarget.y, 6.0f);

    // The distance behind the player is taken from the camera's present horizontal offset. Without
    // a lower limit a camera almost straight overhead would end up on top of him.
    g_vEye = D3DXVECTOR3(50.0f, 6.0f, 49.0f);   // only 1 m off: at least 2.3
    CameraFocus(5);
    EXPECT_NEAR(g_vEyeTarget.x, 30.0f - CAMERA_MIN_BEHIND, 1e-4f);

    // An eye below its look-at point comes 25 m above it.
    g_vEye = D3DXVECTOR3(50.0f, -1.0f, 44.0f);
    CameraFocus(CAMERA_TARGET_BALL);
    EXPECT_FLOAT_EQ(g_vEyeTarget.y, BallPos().y + 25.0f);

    // Targets that are neither a player nor the ball change nothing.
    const D3DXVECTOR3 before = g_vLookAtTarget;
    // Players are numbered 0 to 21, so 22 is the first number past the end. Such a number has to
    // be refused before it is used as an index.
    CameraFocus(22);
    CameraFocus(-3);
    EXPECT_EQ(g_vLookAtTarget.x, before.x);
}

TEST_F(MatchInput, AGuestsCameraNeverShowsTheHostsPlanningSide)
{
    g_bNetworkGame = 1;
    g_bIsHost = 0;
    g_iPhase = PHASE_A_PLANS;
    // A marker value: if the focus is refused, the target still reads 1 afterwards.
    g_vLookAtTarget = D3DXVECTOR3(1.0f, 0.0f, 1.0f);
    CameraFocus(5);
    EXPECT_FLOAT_EQ(g_vLookAtTarget.x, 1.0f);
    // The ball is not hidden from the guest; only focusing on a man of the planning side is
    // refused.
    CameraFocus(CAMERA_TARGET_BALL);
    EXPECT_FLOAT_EQ(g_vLookAtTarget.x, BallPos().x);
    g_bIsHost = 1;
    g_iPhase = PHASE_B_PLANS;
    // The marker is set again because the ball focus above has overwritten it. The host is then
    // held to the same rule the other way round: 15 is refused while team B plans, 5 is allowed.
    g_vLookAtTarget = D3DXVECTOR3(1.0f, 0.0f, 1.0f);
    CameraFocus(15);
    EXPECT_FLOAT_EQ(g_vLookAtTarget.x, 1.0f);
    CameraFocus(5);
    EXPECT_FLOAT_EQ(g_vLookAtTarget.x, Pos(5).x);
}

TEST_F(MatchInput, InAMovementPhaseTheCameraFollowsTheBall)
{
    g_Options.m_bFollowBall = 1;
    EndTurn();
    ASSERT_EQ(g_iPhase, PHASE_A_MOVES);
    // The frame time is set in the application record as well as passed to the handler, so both
    // agree whichever of them the code reads.
    g_App.m_fFrameTime = 0.02f;
    g_pfnUpdateHandler(0.02f);
    EXPECT_FLOAT_EQ(g_vLookAtTarget.x, BallPos().x);
    EXPECT_FLOAT_EQ(g_vLookAtTarget.z, BallPos().z);
}

TEST_F(MatchInput, TheScreenEdgesScrollTheView)
{
    struct Case { int x, y, dir; };
    // Directions are numbered like the keypad: 8 up, 2 down, 4 left, 6 right. The border is three
    // pixels deep at the top and left (0 to 2) and two at the right and bottom (798 and 799, 598
    // and 599). In a corner the side wins over top and bottom, so (0, 0) gives 4 and not 8.
    const Case cases[] = {{0, 0, 4},     {400, 0, 8},   {400, 2, 8}, {400, 3, 0},  {400, 597, 0},
                          {400, 598, 2}, {2, 300, 4},   {797, 300, 0}, {798, 300, 6}, {799, 599, 6},
                          {400, 300, 0}, {0, 599, 4}};
    for (const Case& c : cases) {
        MovePixel(c.x, c.y);
        EXPECT_EQ(g_iEdgeScroll, c.dir) << c.x << ", " << c.y;
    }
    // The direction stays until the next move; every frame pans once and snaps the targets.
    MovePixel(400, 0);
    const D3DXVECTOR3 look = g_vLookAt;
    ApplyEdgeScroll();
    EXPECT_NE(g_vLookAt.z, look.z);
    // The targets must equal the camera after the pan, or the next easing step would pull the view
    // back to where it was.
    EXPECT_EQ(g_vLookAtTarget.z, g_vLookAt.z);
    EXPECT_EQ(g_vEyeTarget.z, g_vEye.z);
    // A move to the middle clears the direction, so the same call now leaves the view alone.
    MovePixel(400, 300);
    const D3DXVECTOR3 still = g_vLookAt;
    ApplyEdgeScroll();
    EXPECT_EQ(g_vLookAt.z, still.z);
}

// The pointer leaving the window sends no more moves: the scroll stops as it goes, also while
// the chat entry holds the keys.
TEST_F(MatchInput, ThePointerLeavingTheWindowStopsTheEdgeScroll)
{
    for (uint8_t entry : {0, 1}) {
        SCOPED_TRACE(entry);
        OverPitchCamera();
        MovePixel(799, 300);
        ASSERT_EQ(g_iEdgeScroll, 6);
        g_bTextInputActive = entry;
        Event(WM_MOUSELEAVE);
        // Cleared before the checks, so that the flag does not stay set for the next round.
        g_bTextInputActive = 0;
        EXPECT_EQ(g_iEdgeScroll, 0);
        const D3DXVECTOR3 eye = g_vEye, look = g_vLookAt;
        ApplyEdgeScroll();
        EXPECT_EQ(g_vEye, eye);
        EXPECT_EQ(g_vLookAt, look);
    }
}

// However long the view is scrolled or panned one way, the look-at point stays within reach of
// the pitch (the eye keeps its offset); each scroll still snaps the targets to the camera.
TEST_F(MatchInput, ScrollingAndPanningStopAtThePitchsReach)
{
    struct Case { bool bKey; int dir; };
    const Case cases[] = {{false, 8}, {false, 2}, {false, 4}, {false, 6}, {true, VK_NUMPAD8}, {true, VK_NUMPAD4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        OverPitchCamera();
        // Kept to show later that eye and look-at point stop together. If only the look-at point
        // were held at the limit, the eye would slide on and the viewing angle would change.
        const D3DXVECTOR3 offset = g_vEye - g_vLookAt;
        if (!c.bKey)
            g_iEdgeScroll = c.dir;
        // 400 repeats are meant to run well past the limit, so the bounds below test the stop and
        // not just a short pan.
        for (int frame = 0; frame < 400; ++frame) {
            if (c.bKey)
                Key(c.dir);
            else
                ApplyEdgeScroll();
        }
        EXPECT_GE(g_vLookAt.x, PITCH_GOAL_LINE_LOW_X - CAMERA_PITCH_MARGIN);
        EXPECT_LE(g_vLookAt.x, PITCH_GOAL_LINE_HIGH_X + CAMERA_PITCH_MARGIN);
        EXPECT_GE(g_vLookAt.z, PITCH_TOUCHLINE_LOW_Z - CAMERA_PITCH_MARGIN);
        EXPECT_LE(g_vLookAt.z, PITCH_TOUCHLINE_HIGH_Z + CAMERA_PITCH_MARGIN);
        const D3DXVECTOR3 now = g_vEye - g_vLookAt;
        EXPECT_NEAR(now.x, offset.x, 1e-3f);
        EXPECT_NEAR(now.y, offset.y, 1e-3f);
        EXPECT_NEAR(now.z, offset.z, 1e-3f);
        EXPECT_EQ(g_vLookAtTarget, g_vLookAt);
        EXPECT_EQ(g_vEyeTarget, g_vEye);
    }
    g_iEdgeScroll = 0;
}

TEST_F(MatchInput, KeypadKeysMoveTheCameraAndTheTargetsStayWithIt)
{
    struct Case { int vk; const char* what; };
    const Case cases[] = {{VK_NUMPAD0, "zoom in"},   {VK_DECIMAL, "zoom out"},  {VK_NUMPAD8, "forward"},
                          {VK_NUMPAD2, "back"},      {VK_NUMPAD4, "left"},      {VK_NUMPAD6, "right"},
                          {VK_NUMPAD7, "eye turns"}, {VK_NUMPAD9, "eye turns"}, {VK_MULTIPLY, "look turns"},
                          {VK_DIVIDE, "look turns"}, {VK_NUMPAD3, "up"},        {VK_ADD, "up"},
                          {VK_NUMPAD1, "down"},      {VK_SUBTRACT, "down"}};
    g_fCameraFrameTime = 0.05f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OverPitchCamera();
        // The targets are put far from the camera first, so they can match it afterwards only if
        // the key itself set them.
        g_vEyeTarget = g_vLookAtTarget = D3DXVECTOR3(0, 0, 0);
        const D3DXVECTOR3 eye = g_vEye, look = g_vLookAt;
        Key(c.vk);
        // The two distances are added because some keys move only one of the points: a turn of the
        // eye leaves the look-at point in place, and the reverse.
        const float moved = PointDistance(eye, g_vEye) + PointDistance(look, g_vLookAt);
        EXPECT_GT(moved, 0.01f) << c.vk;
        EXPECT_EQ(g_vEyeTarget.x, g_vEye.x);
        EXPECT_EQ(g_vEyeTarget.y, g_vEye.y);
        EXPECT_EQ(g_vLookAtTarget.z, g_vLookAt.z);
    }
    OverPitchCamera();
    Key(VK_ADD);
    EXPECT_FLOAT_EQ(g_vEye.y, 81.0f);
    // The eye goes down only while it is above 3 m.
    g_vEye.y = 3.5f;
    // The 3 m limit is tested before the step, not applied to the result: from 3.5 the eye may
    // still go down 1 m to 2.5, and from there the next key is refused.
    Key(VK_SUBTRACT);
    EXPECT_FLOAT_EQ(g_vEye.y, 2.5f);
    Key(VK_NUMPAD1);
    EXPECT_FLOAT_EQ(g_vEye.y, 2.5f);
    // Keypad 5 does nothing.
    const D3DXVECTOR3 eye = g_vEye;
    g_vEyeTarget = D3DXVECTOR3(0, 0, 0);
    Key(VK_NUMPAD5);
    EXPECT_EQ(g_vEye.x, eye.x);
    EXPECT_EQ(g_vEyeTarget.x, 0.0f);
}

TEST_F(MatchInput, ArrowKeysLookAtTheSelectedPlayerFromEachSide)
{
    PutPlayer(5, 40.0f, 30.0f);
    g_iSelectedPlayer = 5;
    struct Case { int vk; uint8_t overhead; D3DXVECTOR3 offset; };
    // Down looks from the high z side, up from low z, right from high x and left from low x.
    // Overhead the eye is 17 m off and 17 m up, otherwise 11 m off and 2.7 m up; right with the
    // overhead view on gives x 40 + 17 = 57.
    const Case cases[] = {
        {VK_DOWN, 1, {0.0f, 17.0f, 17.0f}},  {VK_UP, 1, {0.0f, 17.0f, -17.0f}},
        {VK_RIGHT, 1, {17.0f, 17.0f, 0.0f}}, {VK_LEFT, 1, {-17.0f, 17.0f, 0.0f}},
        {VK_DOWN, 0, {0.0f, 2.7f, 11.0f}},   {VK_LEFT, 0, {-11.0f, 2.7f, 0.0f}},
    };
    for (const Case& c : cases) {
        g_Options.m_bOverheadView = c.overhead;
        Key(c.vk);
        EXPECT_FLOAT_EQ(g_vLookAtTarget.x, 40.0f);
        EXPECT_NEAR(g_vEyeTarget.x, 40.0f + c.offset.x, 1e-4f) << c.vk;
        EXPECT_NEAR(g_vEyeTarget.y, c.offset.y, 1e-4f) << c.vk;
        EXPECT_NEAR(g_vEyeTarget.z, 30.0f + c.offset.z, 1e-4f) << c.vk;
    }
}

TEST_F(MatchInput, ANumberKeyPutsTheCameraBehindThePlayer)
{
    ModelInstance* m = Model(g_aPlayer[4].m_iModel);
    PutPlayer(4, 40.0f, 30.0f);
    m->m_vRot.y = 3.0f * K_PI / 2.0f;   // facing +x
    g_Options.m_bCameraBehindPlayer = 0;
    g_Options.m_bCameraToSelected = 0;   // else the selection's own focus follows
    // The digit is the shirt number, one more than the player's index, so 5 selects player 4. He
    // faces +x, so behind him is 40 - 10 = 30.
    Key('5');
    EXPECT_EQ(g_iSelectedPlayer, 4);
    EXPECT_NEAR(g_vEyeTarget.x, 30.0f, 1e-4f) << "10 m behind him";
    EXPECT_NEAR(g_vEyeTarget.y, 3.0f, 1e-4f);
    EXPECT_NEAR(g_vEyeTarget.z, 30.0f, 1e-4f);
}

TEST_F(MatchInput, TurningTheOverheadViewOffPutsTheEyeBehindAtOnce)
{
    g_Options.m_bOverheadView = 1;
    g_vLookAt = D3DXVECTOR3(50.0f, 0.0f, 40.0f);
    Key('S');
    EXPECT_EQ(g_Options.m_bOverheadView, 0);
    // The eye itself is read here, not its target: the view jumps without easing. It stands 21 m
    // back from the look-at point (40 - 21 = 19) and 11 m up.
    EXPECT_FLOAT_EQ(g_vEye.x, 50.0f);
    EXPECT_FLOAT_EQ(g_vEye.y, 11.0f);
    EXPECT_FLOAT_EQ(g_vEye.z, 19.0f);
    EXPECT_EQ(g_Options.m_bCameraToSelected, 1);
    EXPECT_EQ(g_Options.m_bFollowBall, 1);
    Key('S');
    EXPECT_EQ(g_Options.m_bCameraToSelected, 0);
}

TEST_F(MatchInput, TheSkyDomeTurnsSlowlyAndTheViewRefreshSpoilsTheCullCache)
{
    ASSERT_TRUE(IsModelIndex(g_iSkyDomeModel));
    ModelInstance* dome = Model(g_iSkyDomeModel);
    const float before = dome->m_vRot.y;
    g_fCameraFrameTime = 2.0f;
    SpinSkyDome();
    // 0.025 radians in 2 seconds, so the turn follows the frame time and not the number of frames.
    EXPECT_NEAR(dome->m_vRot.y - before, 0.025f, 1e-6f);
    EXPECT_EQ(dome->m_bMoved, 1);
    const int saved = g_iSkyDomeModel;
    g_iSkyDomeModel = MODEL_NONE;
    SpinSkyDome();   // a level without one: nothing turns
    g_iSkyDomeModel = saved;

    // The cache starts out equal to the view, so the 10 m difference can come only from the call.
    // It makes the cached look-at point differ from the real one although the camera has not
    // moved.
    g_vCachedLookAt = g_vLookAt;
    ForceViewRefresh();
    EXPECT_FLOAT_EQ(g_vCachedLookAt.z, g_vLookAt.z + 10.0f);
}

}  // namespace
}  // namespace matchinput
