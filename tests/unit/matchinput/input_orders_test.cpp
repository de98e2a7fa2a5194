// Orders with the mouse: selection, move, jump and facing drags, aim with lob and swerve, taking
// a kick back, and the guards that keep every order to this machine's own planning phase.
#include "tests/unit/matchinput/match_input_fixture.h"

#include <string>

namespace matchinput {
namespace {

// Plays orders through mouse and key events and reads the result from the players, the ball and
// the drag flags. A press picks a point on the pitch and decides the order from what lies there:
// empty grass is a run, another man a selection, the selected man a jump, or aim mode if he has
// the ball. Moves then adjust a running drag, and the release ends it, orders the kick or readies
// the next player. The overhead view option decides whether the selection moves on after an order,
// so most tests set it first. Picked points pass through the camera, hence the tolerance.
constexpr float kPickTolerance = 0.3f;   // within a pixel on the pitch from this camera

TEST_F(MatchInput, AClickOnThePitchSendsTheSelectedPlayerThereAndReadiesTheNext)
{
    g_Options.m_bOverheadView = 0;
    // The owner is stored as the player's index plus one, and 0 means nobody has the ball. With no
    // owner, the click cannot start an aim.
    g_iBallOwner = 0;
    SortByBallDistance();
    g_iPickCursor = 0;
    // Cursor and selection have to agree before the click, since the next player is found by
    // moving the cursor on, not by looking up the selected man.
    g_iSelectedPlayer = g_aiPickOrder[0];
    const int first = g_iSelectedPlayer;
    ASSERT_NE(first + 1, g_iBallOwner);
    ClickAt(52.0f, 35.0f);
    const D3DXVECTOR3& dest = g_aPlayer[first].m_vDestination;
    EXPECT_NEAR(dest.x, 52.0f, kPickTolerance);
    EXPECT_NEAR(dest.z, 35.0f, kPickTolerance);
    // His destination marker stands where the click was, and his path shows.
    const ModelInstance* mk = Model(g_aiDestMarkerModel[first % TEAM_SIZE]);
    // Markers and path dots exist for one team's worth of players and are indexed by the player
    // modulo TEAM_SIZE, so players 4 and 15 use the same ones.
    EXPECT_TRUE(mk->m_bVisible);
    EXPECT_FLOAT_EQ(mk->m_vPos.x, dest.x);
    EXPECT_FLOAT_EQ(mk->m_vPos.z, dest.z);
    EXPECT_TRUE(Shown(g_aiPathDotModel[first % TEAM_SIZE][0]));
    // With the overhead view off the next player of the pick order is selected.
    EXPECT_EQ(g_iPickCursor, 1);
    EXPECT_EQ(g_iSelectedPlayer, g_aiPickOrder[1]);
    const ModelInstance* sel = Model(g_iSelectionMarkerModel);
    EXPECT_FLOAT_EQ(sel->m_vPos.x, Pos(g_iSelectedPlayer).x);
    EXPECT_FLOAT_EQ(sel->m_vPos.z, Pos(g_iSelectedPlayer).z);

    // With it on, the selection stays.
    g_Options.m_bOverheadView = 1;
    g_iSelectedPlayer = 3;
    ClickAt(40.0f, 30.0f);
    EXPECT_EQ(g_iSelectedPlayer, 3);
    EXPECT_NEAR(g_aPlayer[3].m_vDestination.x, 40.0f, kPickTolerance);
}

TEST_F(MatchInput, ClickingAnotherPlayerSelectsHimAndAStunnedPlayerKeepsHisOrders)
{
    g_iSelectedPlayer = 3;
    const D3DXVECTOR3 p5 = Pos(5);
    // The pick needs no exact hit: 0.2 m beside him still counts as a click on the man and not on
    // the grass.
    ClickAt(p5.x + 0.2f, p5.z);
    EXPECT_EQ(g_iSelectedPlayer, 5);
    EXPECT_FLOAT_EQ(g_aPlayer[5].m_vDestination.x, p5.x) << "selecting gives no order";

    g_aPlayer[5].m_iStunTurns = 2;
    // He stays selected, but the run is refused: his destination is still the spot where he
    // stands.
    ClickAt(45.0f, 30.0f);
    EXPECT_FLOAT_EQ(g_aPlayer[5].m_vDestination.x, p5.x);
    EXPECT_FLOAT_EQ(g_aPlayer[5].m_vDestination.z, p5.z);
}

TEST_F(MatchInput, ClickingTheSelectedPlayerPlansAJumpAndDragsHisFacing)
{
    g_iSelectedPlayer = 4;
    const D3DXVECTOR3 at = Pos(4);
    LeftDownAt(at.x, at.z + 0.1f);
    // A planned jump is held in the height of the destination: above 0 he jumps, 0 is a plain
    // order on the ground. That is why taking the jump back is checked as exactly 0.
    EXPECT_GT(g_aPlayer[4].m_vDestination.y, 0.0f) << "a jump on the spot";
    EXPECT_EQ(g_aPlayer[4].m_iOrderKind, ORDER_JUMP);
    EXPECT_EQ(g_bFacingDrag, 1);
    // The facing is stored as a point on the pitch to look at, not as an angle, so it can be
    // compared directly with the place under the pointer.
    MoveTo(at.x + 5.0f, at.z + 3.0f);
    EXPECT_NEAR(g_aPlayer[4].m_vFacing.x, at.x + 5.0f, kPickTolerance);
    EXPECT_NEAR(g_aPlayer[4].m_vFacing.z, at.z + 3.0f, kPickTolerance);
    LeftUp();
    EXPECT_EQ(g_bFacingDrag, 0);
    EXPECT_FLOAT_EQ(g_aPlayer[4].m_vFacing.x, g_vPickPoint.x);
    // A second click takes the jump back.
    ClickAt(at.x, at.z + 0.1f);
    EXPECT_EQ(g_aPlayer[4].m_vDestination.y, 0.0f);
    EXPECT_EQ(g_bFacingDrag, 0);
}

TEST_F(MatchInput, TheRightButtonOnTheSelectedPlayerDragsAFacingOrder)
{
    g_Options.m_bOverheadView = 0;
    SortByBallDistance();
    // The cursor is put on the third entry, so that the release at the end can be seen moving it
    // on to entry 3.
    g_iPickCursor = 2;
    g_iSelectedPlayer = g_aiPickOrder[2];
    const int p = g_iSelectedPlayer;
    const D3DXVECTOR3 at = Pos(p);
    // Without an earlier run the check that he stops would prove nothing, as his destination would
    // already be his own position.
    g_aPlayer[p].m_vDestination = D3DXVECTOR3(at.x + 10.0f, 0.0f, at.z);   // a run he had
    MouseAt(at.x, at.z);
    Event(WM_RBUTTONDOWN);
    EXPECT_EQ(g_aPlayer[p].m_iOrderKind, ORDER_FACING);
    EXPECT_FLOAT_EQ(g_aPlayer[p].m_vDestination.x, at.x) << "he stops";
    EXPECT_EQ(g_bFacingDrag, 1);
    EXPECT_EQ(g_bRightFacingDrag, 1);
    // The facing follows the pointer while the button is down. Only the release moves the
    // selection on, otherwise the rest of the drag would turn the next player.
    MoveTo(at.x - 4.0f, at.z + 4.0f);
    EXPECT_NEAR(g_aPlayer[p].m_vFacing.x, at.x - 4.0f, kPickTolerance);
    Event(WM_RBUTTONUP);
    EXPECT_EQ(g_bFacingDrag, 0);
    EXPECT_EQ(g_bRightFacingDrag, 0);
    EXPECT_NEAR(g_aPlayer[p].m_vFacing.x, at.x - 4.0f, kPickTolerance) << "the facing stays";
    EXPECT_EQ(g_iSelectedPlayer, g_aiPickOrder[3]) << "the release readies the next player";
}

// The ball owner: a click on him enters aim mode, the button-down sets the aim, the drag lob and
// swerve, the release orders the kick.
class AimTest : public MatchInput {
protected:
    // Leaves player 7 on the ball, selected and in aim mode. The base set-up has to come first, as
    // it builds the match this changes. The overhead view is on so that the selection stays on
    // him, and a failed assertion here keeps the test body from running.
    void SetUp() override
    {
        MatchInput::SetUp();
        g_Options.m_bOverheadView = 1;
        GiveBall(7);
        g_iSelectedPlayer = 7;
        g_aPlayer[7].m_afAttribute[ATTR_CURVE] = 10.0f;   // he can bend it
        m_At = Pos(7);
        ClickAt(m_At.x, m_At.z);
        ASSERT_EQ(g_bAimMode, 1);
    }
    D3DXVECTOR3 m_At;
};

TEST_F(AimTest, ADragUpAndSidewaysOrdersAPassWithLobAndSwerve)
{
    EXPECT_FALSE(ItemClickableForTest(ITEM_END_TURN_CAPTION)) << "no end of turn while aiming";
    g_iDebugAccuracy = 2;   // an inaccurate kick would change the lob

    const float aimX = m_At.x + 20.0f, aimZ = m_At.z;
    LeftDownAt(aimX, aimZ);
    EXPECT_EQ(g_bPowerDrag, 1);
    EXPECT_NEAR(g_Ball.m_vAim.x, aimX, kPickTolerance);
    EXPECT_TRUE(Shown(g_iAimMarkerModel));
    // The pixel of the press is where the drag starts; lob and swerve are measured from it in
    // pixels, not in metres on the pitch.
    const int sx = g_iMouseX, sy = g_iMouseY;
    MovePixel(sx - 60, sy - 40);   // up for the lob, left for the swerve (limited by his skill)
    EXPECT_EQ(g_Ball.m_iDragEndY, sy - 40);
    // Only the direction is checked sideways: the end of the drag is held back by the kicker's
    // curve skill, so it need not reach the full 60 pixels. The upward part is taken as it is.
    EXPECT_LT(g_Ball.m_iDragEndX, sx);
    EXPECT_NEAR(g_Ball.m_vAim.x, aimX, kPickTolerance) << "the aim stays while dragging";
    LeftUp();
    EXPECT_EQ(g_bKickOrdered, 1);
    EXPECT_EQ(g_bAimMode, 0);
    EXPECT_EQ(g_bPowerDrag, 0);
    EXPECT_EQ(g_aPlayer[7].m_iPendingAction, ANIM_PASS);
    EXPECT_EQ(g_iPossession, POSSESSION_A);
    // Four pixels make one unit of lob, so 40 / 4 = 10. The value is exact only because the debug
    // setting above keeps inaccuracy out of it.
    EXPECT_FLOAT_EQ(g_Ball.m_vCurve.y, 10.0f) << "40 pixels up lob by 10";
    EXPECT_GT(std::fabs(g_Ball.m_vCurve.x) + std::fabs(g_Ball.m_vCurve.z), 0.0f) << "and it swerves";
    EXPECT_EQ(g_iSelectedPlayer, 7) << "overhead view on: the selection stays";
    // The setting is global and would otherwise carry over into later kicks.
    g_iDebugAccuracy = 0;
}

TEST_F(AimTest, AnAimInTheGoalMouthIsAShot)
{
    // The camera is moved near the goal so that the aim point can be picked. Aim mode from the
    // set-up stays on.
    g_vLookAt = D3DXVECTOR3(100.0f, 0.0f, 42.08f);
    g_vEye = D3DXVECTOR3(100.0f, 60.0f, -10.0f);
    LeftDownAt(116.0f, 42.0f);
    LeftUp();
    EXPECT_EQ(g_iAimGoal, 1);
    // The press and release are the same as for a pass; where the aim lies decides between
    // ANIM_PASS and ANIM_SHOOT.
    EXPECT_EQ(g_aPlayer[7].m_iPendingAction, ANIM_SHOOT);
}

TEST_F(AimTest, ReleasingOnTheKickerOrdersNothing)
{
    LeftDownAt(m_At.x + 10.0f, m_At.z);
    const D3DXVECTOR3 aim = g_Ball.m_vAim;
    // Going back to the kicker before letting go is the way to call off a kick without leaving aim
    // mode, so the player can press again for a new aim.
    MouseAt(m_At.x, m_At.z);
    LeftUp();
    EXPECT_EQ(g_bKickOrdered, 0);
    EXPECT_EQ(g_bPowerDrag, 0);
    EXPECT_EQ(g_bAimMode, 1);
    // The drag is folded back to no length, so no lob or swerve is left over for the next try.
    EXPECT_EQ(g_Ball.m_iDragStartX, g_Ball.m_iDragEndX);
    EXPECT_FLOAT_EQ(g_Ball.m_vAim.x, aim.x) << "the aim point stays";
}

TEST_F(AimTest, AnOrderedKickIsTakenBackByTheRightButtonOrAClickOnThePitch)
{
    LeftDownAt(m_At.x + 15.0f, m_At.z + 5.0f);
    LeftUp();
    ASSERT_EQ(g_bKickOrdered, 1);
    Event(WM_RBUTTONDOWN);
    Event(WM_RBUTTONUP);
    EXPECT_EQ(g_bKickOrdered, 0);
    // Everything the order set has to go together: the flag, the pending action, the aim marker
    // and the preview dots. A pending action left behind would outlive the order it belongs to.
    EXPECT_EQ(g_aPlayer[7].m_iPendingAction, 0);
    EXPECT_FALSE(Shown(g_iAimMarkerModel));
    EXPECT_FALSE(Shown(g_aiPreviewDotModel[0]));
    // With no kick ordered the aim rests on the ball itself.
    EXPECT_FLOAT_EQ(g_Ball.m_vAim.x, BallPos().x);

    // Ordered again, then a click on the pitch: he runs there and the kick is off.
    ClickAt(m_At.x, m_At.z);
    LeftDownAt(m_At.x + 15.0f, m_At.z + 5.0f);
    LeftUp();
    ASSERT_EQ(g_bKickOrdered, 1);
    // The release has already ended aim mode, so this press counts as a run order and not as a new
    // aim. It both cancels the kick and sends him off.
    ClickAt(m_At.x - 6.0f, m_At.z);
    EXPECT_EQ(g_bKickOrdered, 0);
    EXPECT_NEAR(g_aPlayer[7].m_vDestination.x, m_At.x - 6.0f, kPickTolerance);
    EXPECT_EQ(g_iSelectedPlayer, 7);
}

// While he aims, the right button on the kicker still turns him: a facing order toward the
// picked point, the facing drag running until the button comes up. The aim is kept.
TEST_F(AimTest, TheRightButtonOnTheKickerGivesAFacingOrder)
{
    // The picked point lies 0.2 m beside him so that the facing has a direction; a point exactly
    // under him would give none.
    MouseAt(m_At.x + 0.2f, m_At.z);
    Event(WM_RBUTTONDOWN);
    EXPECT_EQ(g_aPlayer[7].m_iOrderKind, ORDER_FACING);
    EXPECT_NEAR(g_aPlayer[7].m_vFacing.x, m_At.x + 0.2f, kPickTolerance);
    EXPECT_NEAR(g_aPlayer[7].m_vFacing.z, m_At.z, kPickTolerance);
    EXPECT_FLOAT_EQ(g_aPlayer[7].m_vDestination.x, m_At.x) << "he stays";
    EXPECT_EQ(g_bFacingDrag, 1);
    EXPECT_EQ(g_bRightFacingDrag, 1);
    // The right button here turns him and does not end the aim, unlike after the release, when it
    // takes back the ordered kick.
    EXPECT_EQ(g_bAimMode, 1);
    Event(WM_RBUTTONUP);
    EXPECT_EQ(g_bFacingDrag, 0);
    EXPECT_EQ(g_bRightFacingDrag, 0);
    EXPECT_EQ(g_aPlayer[7].m_iOrderKind, ORDER_FACING);
    EXPECT_EQ(g_bKickOrdered, 0);
}

TEST_F(AimTest, TheAccuracyRollOfAnOrderedKickLeavesTheSharedTableAlone)
{
    LeftDownAt(m_At.x + 12.0f, m_At.z);
    // The network flags are set only after the press, so that the release, which rolls the
    // accuracy, is the one step that runs with the shared table switched on.
    g_bNetworkGame = 1;
    g_bIsHost = 1;
    g_bSharedRandom = 1;
    g_iSharedRandomPos = 7;
    LeftUp();
    EXPECT_EQ(g_bKickOrdered, 1);
    // Still 7: the roll must not draw from the shared table, because only this machine makes it
    // and its place in the table would run ahead of the other's.
    EXPECT_EQ(g_iSharedRandomPos, 7);
    // The flag has to be on again afterwards too, or later draws that should be shared would come
    // from elsewhere.
    EXPECT_EQ(g_bSharedRandom, 1);
}

TEST_F(MatchInput, DuringAKickOffTheKickerAndHisMateStayAndNoAimIsTaken)
{
    SwitchScreen(SCREEN_MATCH);   // a fresh first kick-off
    // The camera is placed again because changing the screen starts the match view afresh, and the
    // clicks below need a known view.
    OverPitchCamera();
    ASSERT_EQ(g_bKickOffPending, 1);
    const int kicker = g_iBallOwner - 1;
    g_iSelectedPlayer = kicker;
    const D3DXVECTOR3 at = Pos(kicker);
    ClickAt(at.x, at.z);
    EXPECT_EQ(g_bAimMode, 0) << "clicking the kicker does not aim";
    ClickAt(at.x - 8.0f, at.z);
    EXPECT_FLOAT_EQ(g_aPlayer[kicker].m_vDestination.x, at.x);
    // The receiver is stored as index plus one, just like the ball owner, so both need the 1 taken
    // off.
    g_iSelectedPlayer = g_iKickOffReceiver - 1;
    const D3DXVECTOR3 mate = Pos(g_iSelectedPlayer);
    ClickAt(mate.x - 8.0f, mate.z);
    EXPECT_FLOAT_EQ(g_aPlayer[g_iSelectedPlayer].m_vDestination.x, mate.x);
    Key('P');
    EXPECT_EQ(g_bAimMode, 0);
}

TEST_F(MatchInput, APenaltyWithTheAreaCrowdedIsTakenBack)
{
    g_Options.m_bOverheadView = 1;
    g_iMatchState = STATE_FOUL;
    g_iPenaltySpot = 214;
    PutPlayer(7, PENALTY_SPOT_HIGH_X, PENALTY_SPOT_Z);
    // This team-mate is what gets the kick refused; the penalty spot and the taker alone would be
    // in order.
    PutPlayer(8, 105.0f, 30.0f);   // a team-mate in the area with the taker
    GiveBall(7);
    g_iSelectedPlayer = 7;
    g_vLookAt = D3DXVECTOR3(108.0f, 0.0f, 42.08f);
    g_vEye = D3DXVECTOR3(108.0f, 25.0f, 20.0f);
    ClickAt(PENALTY_SPOT_HIGH_X, PENALTY_SPOT_Z);
    // Aiming is still allowed. The crowded area is noticed only on the release, which then gives
    // no kick and raises a message instead.
    ASSERT_EQ(g_bAimMode, 1);
    LeftDownAt(115.5f, 40.0f);
    LeftUp();
    EXPECT_EQ(g_bKickOrdered, 0);
    // Asserted, not just expected: calling back() on an empty container is undefined.
    ASSERT_FALSE(g_Ticker.empty());
    EXPECT_EQ(g_Ticker.back(), EVENT_AREA_CROWDED);
}

// Who may give orders with which button in which phase, and what goes to the other machine.
enum Mode { VS_COMPUTER, HOT_SEAT, NET_HOST, NET_GUEST };

// One combination to try, with accepted holding what should happen. It is the same for both
// buttons, as the rule looks only at the mode and the phase.
struct GuardCase {
    Mode mode;
    int phase;
    bool right;
    bool accepted;
};

TEST_F(MatchInput, OrdersAreTakenOnlyInThisMachinesOwnPlanningPhase)
{
    // Four modes, four phases and two buttons give 32 cases. Five pairs of mode and phase are
    // accepted (hot-seat has two of them), so 10 cases give an order and 22 must do nothing.
    std::vector<GuardCase> cases;
    for (Mode m : {VS_COMPUTER, HOT_SEAT, NET_HOST, NET_GUEST})
        for (int phase = 0; phase < 4; ++phase)
            for (bool right : {false, true}) {
                bool ok = false;
                // Phases 0 and 2 are the planning phases of teams A and B, 1 and 3 their movement.
                // Against the computer and as host only team A is ours, as guest only team B, and
                // in hot-seat both are.
                switch (m) {
                case VS_COMPUTER: ok = phase == 0; break;
                case HOT_SEAT: ok = phase == 0 || phase == 2; break;
                case NET_HOST: ok = phase == 0; break;
                case NET_GUEST: ok = phase == 2; break;
                }
                cases.push_back({m, phase, right, ok});
            }
    const char* names[] = {"computer", "hot-seat", "host", "guest"};
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(std::string(names[c.mode]) + " phase " + std::to_string(c.phase) +
                     (c.right ? " right" : " left"));
        g_iHumanPlayers = c.mode == VS_COMPUTER ? 1 : 2;
        g_bNetworkGame = (c.mode == NET_HOST || c.mode == NET_GUEST) ? 1 : 0;
        g_bIsHost = c.mode == NET_HOST ? 1 : 0;
        g_iPhase = c.phase;
        g_Options.m_bOverheadView = 1;
        // The man always belongs to the side whose phase it is, so a refusal comes from the phase
        // or the machine and not from picking an opponent.
        const int p = c.phase < 2 ? 5 : 16;
        PutPlayer(p, c.phase < 2 ? 40.0f : 80.0f, 30.0f);
        // Cleared for each case, since an accepted right click in an earlier round leaves
        // ORDER_FACING on the same player.
        g_aPlayer[p].m_iOrderKind = ORDER_NONE;
        g_iSelectedPlayer = p;
        g_Net = NetRecord{};
        const D3DXVECTOR3 at = Pos(p);
        if (c.right) {
            MouseAt(at.x, at.z);
            Event(WM_RBUTTONDOWN);
            EXPECT_EQ(g_aPlayer[p].m_iOrderKind == ORDER_FACING, c.accepted);
            Event(WM_RBUTTONUP);
        } else {
            LeftDownAt(at.x + 5.0f, at.z + 2.0f);
            // The click is 5 m away, so a limit of 1 m separates a new run from no order well
            // clear of the picking error.
            EXPECT_EQ(std::fabs(g_aPlayer[p].m_vDestination.x - at.x) > 1.0f, c.accepted);
            LeftUp();
        }
        EXPECT_EQ(g_bFacingDrag, 0);
        // Nothing goes out in a local game or for a refused order. In a network game both the
        // press and the release send the player's order, so the other machine also gets the facing
        // as the drag left it.
        const size_t expected = (g_bNetworkGame && c.accepted) ? 2u : 0u;   // the down and the up
        EXPECT_EQ(g_Net.orders.size(), expected);
        for (int who : g_Net.orders)
            EXPECT_EQ(who, p);
    }
}

TEST_F(MatchInput, AimModeNeedsThePlanningPhaseOfThisMachine)
{
    GiveBall(7);
    g_iSelectedPlayer = 7;
    for (int phase : {1, 2, 3}) {
        g_iPhase = phase;
        // The pass button is shown or hidden by this refresh, not by the change of phase, so it
        // has to run after g_iPhase is set.
        RefreshSelectedMarkers();
        EXPECT_FALSE(Sprite(ITEM_PASS_BUTTON_CAPTION)->m_bVisible) << phase;
        Key('P');
        EXPECT_EQ(g_bAimMode, 0) << phase;
        EXPECT_FALSE(MayAim());
    }
    g_iPhase = PHASE_A_PLANS;
    RefreshSelectedMarkers();
    EXPECT_TRUE(Sprite(ITEM_PASS_BUTTON_CAPTION)->m_bVisible);
    // The key is a switch: the first press starts aiming, the second ends it without a kick.
    Key('P');
    EXPECT_EQ(g_bAimMode, 1);
    Key('P');
    EXPECT_EQ(g_bAimMode, 0);
}

TEST_F(MatchInput, SelectionStepsWrapWithinTheTeamOrThePickOrder)
{
    g_Options.m_bOverheadView = 1;
    g_iSelectedPlayer = 10;
    // Team A is 0 to 10 and team B 11 to 21. Each wraps within itself, so 10 goes on to 0 and not
    // to 11, and 11 goes back to 21.
    SelectPlayer(+1);
    EXPECT_EQ(g_iSelectedPlayer, 0);
    SelectPlayer(-1);
    EXPECT_EQ(g_iSelectedPlayer, 10);
    g_iSelectedPlayer = 11;
    SelectPlayer(-1);
    EXPECT_EQ(g_iSelectedPlayer, 21);
    SelectPlayer(+1);
    EXPECT_EQ(g_iSelectedPlayer, 11);

    g_Options.m_bOverheadView = 0;
    // With the overhead view off the steps go through the pick order by distance from the ball,
    // and the cursor wraps at its 11 entries while the player numbers follow no order.
    SortByBallDistance();
    g_iPickCursor = 10;
    SelectPlayer(+1);
    EXPECT_EQ(g_iPickCursor, 0);
    EXPECT_EQ(g_iSelectedPlayer, g_aiPickOrder[0]);
    SelectPlayer(-1);
    EXPECT_EQ(g_iPickCursor, 10);
    g_iPickCursor = 57;   // from a damaged save
    // A step of 0 still brings the cursor into range before reading the table: 57 is past the last
    // entry, so it becomes 10.
    SelectPlayer(0);
    EXPECT_EQ(g_iSelectedPlayer, g_aiPickOrder[10]) << "step 0 keeps the selection";
}

}  // namespace
}  // namespace matchinput
