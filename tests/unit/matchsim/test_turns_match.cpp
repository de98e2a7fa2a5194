// The turn cycle, the kick-off set-up and a whole match headless.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/matchsim/sim_fixture.h"

using headless::g_Count;

namespace {

TEST_F(SimTest, SceneIndicesRepeatAndKickOffIsTeamA)
{
    int first[22], ball = g_Ball.m_iModel, aim = g_iAimMarkerModel, dot = g_aiPathDotModel[10][19];
    for (int p = 0; p < 22; ++p) first[p] = g_aPlayer[p].m_iModel;
    headless::SetUpMatch(99, 45);
    for (int p = 0; p < 22; ++p) EXPECT_EQ(g_aPlayer[p].m_iModel, first[p]);
    EXPECT_EQ(g_Ball.m_iModel, ball);
    EXPECT_EQ(g_iAimMarkerModel, aim);
    EXPECT_EQ(g_aiPathDotModel[10][19], dot);
    EXPECT_EQ(g_iPhase, PHASE_A_PLANS);
    EXPECT_EQ(g_iBallOwner, 10);
    EXPECT_EQ(g_iKickOffReceiver, 11);
    EXPECT_EQ(g_bKickOffPending, 1);
    EXPECT_EQ(g_iCoinToss, 0);
    EXPECT_FLOAT_EQ(PlayerPos(9).x, PITCH_CENTRE_X);
    EXPECT_FLOAT_EQ(PlayerPos(10).z, 40.08f);
    EXPECT_EQ(g_aModelInstances[g_aPlayer[0].m_iNumberModel].m_bVisible, 0);
    EXPECT_EQ(g_aModelInstances[g_aPlayer[11].m_iNumberModel].m_bVisible, 0);
    EXPECT_EQ(g_aModelInstances[g_aPlayer[5].m_iNumberModel].m_bVisible, 1);
    EXPECT_FLOAT_EQ(g_aPlayer[3].m_fReach, 0.81f);
    EXPECT_NEAR(g_Ball.m_fPickupRadius, 0.1323f, 1e-6f);
}

TEST_F(SimTest, KickOffAfterAGoalByA)
{
    PrepareKickOff(0);
    EXPECT_EQ(g_iPhase, PHASE_B_PLANS);
    EXPECT_FLOAT_EQ(g_aPlayer[20].m_vDestination.x, PITCH_CENTRE_X);
    EXPECT_FLOAT_EQ(g_aPlayer[21].m_vDestination.z, 40.08f);
    LineUpForKickOff();
    EXPECT_EQ(g_iBallOwner, 21);
    EXPECT_EQ(g_iSelectedPlayer, 20);
    EXPECT_EQ(g_iKickOffReceiver, 22);
    EXPECT_EQ(g_iPossession, 2);
}

TEST_F(SimTest, EndTurnRefusals)
{
    g_iPhase = PHASE_A_MOVES;
    EndTurn();
    EXPECT_EQ(g_iPhase, PHASE_A_MOVES);
    g_iPhase = PHASE_A_PLANS;
    g_bAimMode = 1;
    EndTurn();
    EXPECT_EQ(g_iPhase, PHASE_A_PLANS);
    g_bAimMode = 0;
    g_iMatchState = STATE_FULL_TIME;
    EndTurn();
    EXPECT_EQ(g_iPhase, PHASE_A_PLANS);
    g_iMatchState = STATE_OPEN_PLAY;
    EndTurn();
    EXPECT_EQ(g_iPhase, PHASE_A_MOVES);
}

TEST_F(SimTest, MovementPhaseLengthOvertimeAndClock)
{
    g_bKickOffPending = 0;
    EndTurn();
    ASSERT_EQ(g_iPhase, PHASE_A_MOVES);
    // No kick: the phase ends in the first frame past 1.0 s (31 steps of 1/30).
    int frames = 0;
    while (g_iPhase == PHASE_A_MOVES && frames < 100) {
        OnMatchFrame(NET_STEP);
        ++frames;
    }
    EXPECT_EQ(frames, 31);
    EXPECT_EQ(g_iPhase, PHASE_B_PLANS);
    // A ball still flying keeps the phase in overtime.
    EndTurn();
    g_Ball.m_vOrigin = g_Ball.m_vTrack = BallPos();
    g_Ball.m_vDestination = D3DXVECTOR3(BallPos().x + 40.0f, BALL_REST_HEIGHT, BallPos().z + 30.0f);
    g_bKickOrdered = 1;
    g_iLastTouch = 10;
    frames = 0;
    while (g_iPhase == PHASE_B_MOVES && frames < 400) {
        OnMatchFrame(headless::STEP);
        ++frames;
        if (frames == 35) {
            EXPECT_EQ(g_bMoveOvertime, 1);
        }
    }
    EXPECT_GT(frames, 31);
    EXPECT_EQ(g_iPhase, PHASE_A_PLANS);
    EXPECT_EQ(g_iClockSeconds, 5);
}

TEST_F(SimTest, WalkBackRunsThePhaseSetUpEveryFrameAfterOneSecond)
{
    // A goal: pause, walk back, kick-off by the conceding side.
    g_iLastKicker = 15;
    GetModelInstance(g_Ball.m_iModel)->m_vPos = D3DXVECTOR3(4.4f, 1.0f, 40.0f);
    g_iBallOwner = 0;
    ClassifyBallPosition();
    ASSERT_EQ(g_iMatchState, STATE_GOAL);
    int frames = 0;
    while (g_iMatchState == STATE_GOAL && frames < 200) { OnMatchFrame(headless::STEP); ++frames; }
    EXPECT_EQ(frames, 94);   // first frame past 3.1 s
    EXPECT_EQ(g_iMatchState, STATE_WALK_BACK);
    EXPECT_EQ(g_iClockSeconds, 30);
    // A team-A player stunned at the start of the walk back is free within a few frames (team A's
    // planning set-up repeats every frame once the walk back is older than 1 s), team B's is not.
    g_aPlayer[3].m_iStunTurns = 2;
    g_aPlayer[14].m_iStunTurns = 2;
    for (int i = 0; i < 40; ++i) OnMatchFrame(headless::STEP);
    EXPECT_EQ(g_aPlayer[3].m_iStunTurns, 0);
    EXPECT_EQ(g_aPlayer[14].m_iStunTurns, 2);
    while (g_iMatchState == STATE_WALK_BACK && frames < 2000) { OnMatchFrame(headless::STEP); ++frames; }
    EXPECT_EQ(g_iMatchState, STATE_OPEN_PLAY);
    // Team B scored: team A kicks off. The clock did not move during the walk back; the frame
    // that ends it also ends phase 3, with its five seconds.
    EXPECT_EQ(g_iBallOwner, 10);
    EXPECT_EQ(g_iClockSeconds, 35);
}

TEST_F(SimTest, PossessionIsCreditedOncePerTurnAlsoAcrossAWalkBack)
{
    // A goal, and the ball owned through the walk back (the kick-off taker is placed with it).
    GetModelInstance(g_Ball.m_iModel)->m_vPos = D3DXVECTOR3(4.4f, 1.0f, 40.0f);
    g_iBallOwner = 0;
    ClassifyBallPosition();
    ASSERT_EQ(g_iMatchState, STATE_GOAL);
    float before[22];
    for (int p = 0; p < 22; ++p) before[p] = GetMatchStats(p)->m_fPossession;
    int frames = 0;
    while (g_iMatchState != STATE_OPEN_PLAY && frames < 3000) { OnMatchFrame(headless::STEP); ++frames; }
    ASSERT_EQ(g_iMatchState, STATE_OPEN_PLAY);
    float gained = 0.0f;
    for (int p = 0; p < 22; ++p) gained += GetMatchStats(p)->m_fPossession - before[p];
    // The one turn that ends with the walk back; not five seconds for each of its frames.
    EXPECT_LE(gained, 5.0f);
    // An ordinary turn credits the owner five seconds.
    g_iBallOwner = 4;
    const float p3 = GetMatchStats(3)->m_fPossession;
    g_iPhase = PHASE_B_MOVES;
    AdvancePhase(false);
    EXPECT_FLOAT_EQ(GetMatchStats(3)->m_fPossession, p3 + 5.0f);
}

TEST_F(SimTest, HalfTimeChangesEndsAndKickOff)
{
    g_iMinutesPerHalf = 3;
    g_iClockMinutes = 2;
    g_iClockSeconds = 55;
    g_bKickOffPending = 0;
    g_aPlayer[4].m_fStamina = 30.0f;
    g_iPhase = PHASE_B_MOVES;
    AdvancePhase(false);   // the full turn's clock step reaches 3:00
    EXPECT_EQ(g_iHalf, 2);
    EXPECT_EQ(g_aiGoalTeam[1], 1);
    EXPECT_EQ(g_aiGoalTeam[2], 0);
    EXPECT_EQ(g_iPhase, PHASE_B_PLANS);     // team A took the first kick-off
    EXPECT_EQ(g_iBallOwner, 21);
    EXPECT_GE(g_aPlayer[4].m_fStamina, 79.0f);
    EXPECT_FLOAT_EQ(PlayerPos(0).x, 118.94f - 6.0f);
    EXPECT_FLOAT_EQ(PlayerHeading(0), K_HALF_PI);
    // Full time at twice the half.
    g_iClockMinutes = 5;
    g_iClockSeconds = 55;
    g_iPhase = PHASE_B_MOVES;
    AdvancePhase(false);
    EXPECT_EQ(g_iMatchState, STATE_FULL_TIME);
    EXPECT_EQ(g_iHalf, 3);
    g_iGameMode = 2;
    for (int i = 0; i < 200 && g_bMatchRunning; ++i) OnMatchFrame(headless::STEP);
    EXPECT_EQ(g_Count.screen, SCREEN_LEAGUE_RESULT);
    EXPECT_EQ(g_aSquad[0][0].m_iAppearances, 1);
}

TEST_F(SimTest, FullTimeScreenByMode)
{
    g_iGameMode = 0; EXPECT_EQ(FullTimeScreen(), 25);
    g_iGameMode = 1; EXPECT_EQ(FullTimeScreen(), 26);
    g_iGameMode = 2; EXPECT_EQ(FullTimeScreen(), 27);
}

TEST_F(SimTest, NetworkFixedStepCarry)
{
    g_bNetworkGame = 1;
    g_bKickOffPending = 0;
    EndTurn();
    ASSERT_EQ(g_iPhase, PHASE_A_MOVES);
    float t0 = g_fPhaseTimer;
    OnMatchFrame(0.01f); OnMatchFrame(0.01f); OnMatchFrame(0.01f);
    EXPECT_FLOAT_EQ(g_fPhaseTimer, t0);
    OnMatchFrame(0.01f);
    EXPECT_FLOAT_EQ(g_fPhaseTimer, t0 + NET_STEP);
    OnMatchFrame(0.1f);   // one step, no carry
    EXPECT_FLOAT_EQ(g_fNetStepCarry, 0.0f);
    EXPECT_FLOAT_EQ(g_fPhaseTimer, t0 + 2 * NET_STEP);
}

// Every frame that moves the match by itself takes the fixed step in a network match, also the
// walk back once its turns have wrapped to a planning phase, and full time.
TEST_F(SimTest, NetworkTimedFramesAllTakeTheFixedStep)
{
    g_bNetworkGame = 1;
    GetModelInstance(g_Ball.m_iModel)->m_vPos = D3DXVECTOR3(4.4f, 1.0f, 40.0f);
    g_iBallOwner = 0;
    ClassifyBallPosition();
    ASSERT_EQ(g_iMatchState, STATE_GOAL);
    int frames = 0;
    while (g_iMatchState != STATE_WALK_BACK && frames < 400) { OnMatchFrame(0.5f); ++frames; }
    EXPECT_EQ(frames, 94);   // one step a frame however long the frame was
    // The walk back, older than a second, sits in planning phase 0 between its frames.
    while (g_iPhase != PHASE_A_PLANS && frames < 600) { OnMatchFrame(0.5f); ++frames; }
    ASSERT_EQ(g_iMatchState, STATE_WALK_BACK);
    EXPECT_TRUE(MatchFrameIsTimed());
    const float t0 = g_fPhaseTimer;
    OnMatchFrame(0.01f);
    EXPECT_FLOAT_EQ(g_fPhaseTimer, t0);   // carried, nothing moved
    EXPECT_FLOAT_EQ(g_fNetStepCarry, 0.01f);
    g_fNetStepCarry = 0.0f;
    // The walk back lasts the same number of frames at any frame time.
    int walk = 0;
    while (g_iMatchState == STATE_WALK_BACK && walk < 2000) { OnMatchFrame(walk % 2 ? 0.2f : 0.04f); ++walk; }
    EXPECT_EQ(g_iMatchState, STATE_OPEN_PLAY);
    while (!IsPlanningPhase() && walk < 2100) { OnMatchFrame(0.05f); ++walk; }
    EXPECT_FALSE(MatchFrameIsTimed());   // planning the kick-off waits for orders only
    EnterFullTime();
    EXPECT_TRUE(MatchFrameIsTimed());
    OnMatchFrame(0.01f);
    EXPECT_FLOAT_EQ(g_fPhaseTimer, 0.0f);
}

TEST_F(SimTest, NetworkWalkBackFrameCountDoesNotDependOnTheFrameTime)
{
    auto walkBackFrames = [](float dtA, float dtB) {
        headless::SetUpMatch(1234, 45, headless::Planner::Scripted);
        g_bNetworkGame = 1;
        GetModelInstance(g_Ball.m_iModel)->m_vPos = D3DXVECTOR3(4.4f, 1.0f, 40.0f);
        g_iBallOwner = 0;
        ClassifyBallPosition();
        int steps = 0;
        for (int i = 0; i < 4000 && (g_iMatchState == STATE_GOAL || g_iMatchState == STATE_WALK_BACK); ++i) {
            const float carry = g_fNetStepCarry;
            OnMatchFrame(i % 2 ? dtA : dtB);
            if (carry + (i % 2 ? dtA : dtB) >= NET_STEP)
                ++steps;
        }
        return std::make_pair(steps, g_iClockSeconds);
    };
    const auto fast = walkBackFrames(0.004f, 0.009f);
    const auto slow = walkBackFrames(0.05f, 0.25f);
    EXPECT_EQ(fast, slow);
}

namespace {
int s_iBallStatesSent = 0;
int s_iEndTurnsSent = 0;
}

// The end of a turn the other machine accepted goes out only when it ends here too.
TEST_F(SimTest, EndTurnIsSentOnlyWhenTheTurnEndsHere)
{
    g_bNetworkGame = 1;
    g_bIsHost = 1;
    g_bKickOffPending = 0;
    s_iBallStatesSent = s_iEndTurnsSent = 0;
    g_MatchSinks.pfnSendBallState = [] { ++s_iBallStatesSent; };
    g_MatchSinks.pfnSendEndTurn = [] { ++s_iEndTurnsSent; };
    g_bAimMode = 1;
    OnEndTurnReceived();
    EXPECT_EQ(g_iPhase, PHASE_A_PLANS);
    EXPECT_EQ(s_iBallStatesSent + s_iEndTurnsSent, 0);
    g_bAimMode = 0;
    OnEndTurnReceived();
    EXPECT_EQ(g_iPhase, PHASE_A_MOVES);
    EXPECT_EQ(s_iBallStatesSent, 1);
    EXPECT_EQ(s_iEndTurnsSent, 1);
    g_bIsHost = 0;
}

// What a kick order sets on the planning machine alone comes out the same on the other machine,
// which has only the ball state: ordered, taken back, and at a restart.
TEST_F(SimTest, AnOrderedKicksStateIsTheSameOnBothMachines)
{
    struct KickState {
        int taker, possession, kind, kicker, accurate;
        bool operator==(const KickState&) const = default;
    };
    auto now = [] { return KickState{g_iSetPieceTaker, g_iPossession, g_iKickKind, g_iLastKicker, g_bKickAccurate}; };
    auto set = [](const KickState& k) {
        g_iSetPieceTaker = k.taker; g_iPossession = k.possession; g_iKickKind = k.kind;
        g_iLastKicker = k.kicker; g_bKickAccurate = (uint8_t)k.accurate;
    };
    for (int state : {STATE_OPEN_PLAY, STATE_FOUL}) {
        for (bool bTakeBack : {false, true}) {
            SCOPED_TRACE(testing::Message() << "state " << state << " take back " << bTakeBack);
            headless::SetUpMatch(1234, 45, headless::Planner::Scripted);
            g_bNetworkGame = 1;
            g_bIsHost = 1;
            g_bKickOffPending = 0;
            g_iMatchState = state;
            g_iPenaltySpot = 0;
            g_iSetPieceTaker = 0;
            g_iPossession = POSSESSION_B;   // whatever the last turn left
            g_iPhase = PHASE_B_MOVES;
            AdvancePhase(false);             // both machines start planning phase 0 here
            ASSERT_EQ(g_iPhase, PHASE_A_PLANS);
            const KickState atStart = now();
            ASSERT_TRUE(OrderKick(9, 70.0f, 30.0f, 0.5f, 0.0f, 0.0f));
            if (bTakeBack)
                CancelKick();
            const MatchBall ball = g_Ball;
            const int aimGoal = g_iAimGoal;
            const uint8_t kicked = g_bKickOrdered;
            ASSERT_TRUE(EndTurn());
            const KickState planner = now();
            // The other machine: the same start, then the ball state.
            g_iPhase = PHASE_A_PLANS;
            set(atStart);
            g_Ball = ball;
            g_iAimGoal = aimGoal;
            g_bKickOrdered = kicked;
            ASSERT_TRUE(EndTurn());
            EXPECT_TRUE(now() == planner);
            if (bTakeBack) {
                EXPECT_TRUE(planner == atStart);
            } else {
                EXPECT_EQ(planner.kicker, 9);
                EXPECT_EQ(planner.possession, POSSESSION_A);
                EXPECT_EQ(planner.taker, state == STATE_FOUL ? 10 : 0);
                EXPECT_EQ(planner.kind, 1);   // 10 to 30 long
            }
        }
    }
    g_bIsHost = 0;
}

TEST_F(SimTest, OrdersAsTheMouseGivesThem)
{
    // During the pending kick-off the kicker and the receiver stay.
    EXPECT_FALSE(OrderMove(9, 70, 40));
    EXPECT_FALSE(OrderMove(10, 70, 40));
    EXPECT_TRUE(OrderMove(7, 50, 30));
    EXPECT_FLOAT_EQ(g_aPlayer[7].m_vDestination.x, 50.0f);
    EXPECT_FALSE(OrderMove(15, 50, 30));   // not his side's planning phase
    EXPECT_TRUE(OrderJump(6, 60, 42));
    EXPECT_GT(g_aPlayer[6].m_vDestination.y, 0.0f);
    EXPECT_EQ(g_aPlayer[6].m_iOrderKind, ORDER_JUMP);
    EXPECT_TRUE(OrderJump(6, 60, 42));    // taken back
    EXPECT_EQ(g_aPlayer[6].m_iOrderKind, ORDER_NONE);
    EXPECT_TRUE(OrderFacing(5, 80, 42));
    EXPECT_EQ(g_aPlayer[5].m_iOrderKind, ORDER_FACING);
    g_bKickOffPending = 0;
    EXPECT_TRUE(OrderKick(9, 115.5f, 42.0f, 1.0f, 0.0f, 0.5f));
    EXPECT_EQ(g_iAimGoal, 1);
    EXPECT_EQ(g_aPlayer[9].m_iPendingAction, ANIM_SHOOT);
    EXPECT_EQ(g_bKickOrdered, 1);
    EXPECT_EQ(g_bAimMode, 0);
    EXPECT_TRUE(OrderMove(9, 65, 40));    // a move takes the kick back
    EXPECT_EQ(g_bKickOrdered, 0);
    D3DXVECTOR3 curve(0, 0, 0);
    KickCurveFromDrag(D3DXVECTOR3(50, 0, 40), D3DXVECTOR3(70, 0, 40), 0, 400, 300, 400, 260, &curve);
    EXPECT_FLOAT_EQ(curve.y, 10.0f);
}

// ---- A whole match ----

struct MatchResult {
    uint64_t hash;
    int frames;
    headless::Counters counters;
    int score[2];
};

static MatchResult PlayWholeMatch(uint32_t seed, int minutes)
{
    headless::SetUpMatch(seed, minutes);
    MatchResult r{};
    r.frames = headless::RunMatch(400000);
    r.hash = headless::HashMatch();
    r.counters = headless::g_Count;
    r.score[0] = g_aiScore[0];
    r.score[1] = g_aiScore[1];
    return r;
}

// The computer plans both sides (seed 2 is a match with goals).
TEST(WholeMatch, RunsToFullTimeDeterministically)
{
    MatchResult a = PlayWholeMatch(2, 45);
    EXPECT_EQ(a.counters.screen, SCREEN_FRIENDLY_RESULT);
    EXPECT_EQ(g_iHalf, 3);
    EXPECT_GT(a.counters.goals, 0);
    EXPECT_GT(a.counters.throwIns + a.counters.corners + a.counters.goalKicks, 0);
    EXPECT_GT(a.counters.events[EVENT_TACKLE] + a.counters.fouls, 0);
    MatchResult b = PlayWholeMatch(2, 45);
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.score[0], b.score[0]);
    EXPECT_EQ(a.score[1], b.score[1]);
    MatchResult c = PlayWholeMatch(7, 10);
    EXPECT_NE(a.hash, c.hash);
    EXPECT_EQ(c.counters.screen, SCREEN_FRIENDLY_RESULT);
    std::printf("match: %d frames, %d-%d, goals %d throw-ins %d corners %d goal kicks %d offsides %d fouls %d\n",
                a.frames, a.score[0], a.score[1], a.counters.goals, a.counters.throwIns, a.counters.corners,
                a.counters.goalKicks, a.counters.offsides, a.counters.fouls);
}

// Every seed reaches full time with restarts and tackles on the way, and plays the same twice.
// Seeds 3 and 15 once stalled in a restart whose taker walked into a standing opponent turn
// after turn (the stopped clock of a long stoppage then never reached full time).
class WholeMatchSeed : public ::testing::TestWithParam<uint32_t> {};

TEST_P(WholeMatchSeed, ReachesFullTimeTheSameTwice)
{
    const uint32_t seed = GetParam();
    MatchResult a = PlayWholeMatch(seed, 45);
    EXPECT_EQ(a.counters.screen, SCREEN_FRIENDLY_RESULT);
    EXPECT_EQ(g_iHalf, 3);
    EXPECT_EQ(g_iClockMinutes, 90);
    EXPECT_GT(a.counters.throwIns + a.counters.corners + a.counters.goalKicks, 0);
    EXPECT_GT(a.counters.events[EVENT_TACKLE] + a.counters.fouls, 0);
    MatchResult b = PlayWholeMatch(seed, 45);
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.frames, b.frames);
    std::printf("seed %u: hash %016llx, %d frames\n", seed, (unsigned long long)a.hash, a.frames);
}

// The ball only ever moves as play moves it: whatever the players order, take back and order
// again, from one frame to the next it never lands more than a flying step away, unless the
// state changes (a goal, a restart placing it, a half). Scripted sides whose ball carrier often
// takes his kick back, by a run or outright, and sometimes kicks again.
TEST(WholeMatch, TheBallNeverJumpsWhenKicksAreTakenBack)
{
    for (uint32_t seed = 0; seed < 6; ++seed) {
        headless::SetUpMatch(seed, 10, headless::Planner::Scripted);
        int turn = 0, takenBack = 0;
        // The frames are run here, not by the harness's step, so that the plan can be changed
        // before the turn ends.
        for (int n = 0; n < 400000 && g_bMatchRunning; ++n) {
            if ((g_iPhase == PHASE_A_PLANS || g_iPhase == PHASE_B_PLANS) && g_iMatchState != STATE_WALK_BACK &&
                g_iMatchState != STATE_FULL_TIME && !g_bGoalPause) {
                const int side = g_iPhase == PHASE_A_PLANS ? 0 : 1;
                const int t = g_Count.turns[side]++;
                ++turn;
                headless::PlanSide(side, t);
                const int owner = g_iBallOwner - 1;
                if (g_bKickOrdered && t % 3 == 0 && owner >= 0) {
                    g_iSelectedPlayer = owner;
                    if (t % 2)
                        CancelKick();
                    else
                        OrderMove(owner, PlayerPos(owner).x + 3.0f, PlayerPos(owner).z + 1.0f);
                    EXPECT_EQ(g_bKickOrdered, 0);
                    ++takenBack;
                    if (t % 4 == 0)
                        OrderKick(owner, PlayerPos(owner).x + 10.0f, PlayerPos(owner).z, 0.0f, 0.0f, 0.0f);
                }
                EndTurn();
            }
            const D3DXVECTOR3 before = BallPos();
            const int state = g_iMatchState, half = g_iHalf;
            OnMatchFrame(headless::STEP);
            if (state == g_iMatchState && half == g_iHalf && state != STATE_WALK_BACK) {
                ASSERT_LT(PointDistanceXZ(before, BallPos()), 3.0f)
                    << "seed " << seed << ", turn " << turn << ", phase " << g_iPhase << ", owner " << g_iBallOwner;
            }
        }
        EXPECT_EQ(g_Count.screen, SCREEN_FRIENDLY_RESULT) << "seed " << seed;
        EXPECT_GT(takenBack, 5) << "seed " << seed;
    }
}

// Passing over the players with nothing to do changes nothing: matches played with every
// player's full step give the same state after every frame, planned by the computer and
// scripted (kicks taken back, facing orders, restarts), with and without goals.
TEST(WholeMatch, PassingOverSettledPlayersChangesNoFrame)
{
    struct Case {
        uint32_t seed;
        headless::Planner planner;
    };
    const Case cases[] = {{4, headless::Planner::Computer}, {0, headless::Planner::Computer},
                          {7, headless::Planner::Computer}, {0, headless::Planner::Scripted},
                          {3, headless::Planner::Scripted}};
    for (const Case& c : cases) {
        std::vector<uint64_t> frames[2];
        for (int skip = 0; skip < 2; ++skip) {
            g_bSkipSettled = skip;
            headless::SetUpMatch(c.seed, 10, c.planner);
            int turn = 0;
            for (int n = 0; n < 400000 && g_bMatchRunning; ++n) {
                headless::Step(&turn);
                frames[skip].push_back(headless::HashFrameState());
            }
            frames[skip].push_back(headless::HashMatch());
        }
        g_bSkipSettled = 1;
        const int planned = c.planner == headless::Planner::Computer ? 0 : 1;
        for (size_t f = 0; f < std::min(frames[0].size(), frames[1].size()); ++f)
            ASSERT_EQ(frames[0][f], frames[1][f]) << "seed " << c.seed << ", planner " << planned << ", frame " << f;
        ASSERT_EQ(frames[0].size(), frames[1].size()) << "seed " << c.seed << ", planner " << planned;
    }
}

// The state of a match frame by frame (after its set-up, then after every frame) as the harness
// program plays it after the matches before it in a process of its own.
static std::vector<std::string> ReplayedFrames(const std::string& matches)
{
    std::vector<std::string> lines;
    const std::string cmd = std::string(KESTRANE_MATCH_REPLAY) + " " + matches;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f)
        return lines;
    char line[64];
    while (std::fgets(line, sizeof(line), f))
        lines.emplace_back(line, std::strcspn(line, "\n"));
    pclose(f);
    return lines;
}

// A match played after others plays as it does in a fresh process: the same state after its
// set-up and after every frame, whatever the match before it left (a second match in one
// session, or the two machines of a network match that played different matches before). The
// match before is played here, in this process, and the fresh one by a process of its own.
TEST(MatchAfterMatch, PlaysAsInAFreshProcess)
{
    struct Case {
        std::vector<std::string> before;   // c<seed>: the computer plans both sides; s<seed>: the script
        std::string match;
    };
    const Case cases[] = {{{"c10"}, "c11"}, {{"s3"}, "c5"}, {{"c4"}, "s0"}, {{"s2", "c7"}, "s3"}};
    auto play = [](const std::string& m) {
        headless::SetUpMatch((uint32_t)std::stoul(m.substr(1)), 10,
                             m[0] == 'c' ? headless::Planner::Computer : headless::Planner::Scripted);
    };
    for (const Case& c : cases) {
        const std::vector<std::string> fresh = ReplayedFrames(c.match);
        ASSERT_GT(fresh.size(), 1000u) << c.match;
        for (const std::string& m : c.before) {
            play(m);
            headless::RunMatch(400000);
        }
        play(c.match);
        std::vector<std::string> here;
        char h[32];
        std::snprintf(h, sizeof(h), "%016llx", (unsigned long long)headless::HashFrameState());
        here.emplace_back(h);
        int turn = 0, frames = 0;
        for (; frames < 400000 && g_bMatchRunning; ++frames) {
            headless::Step(&turn);
            std::snprintf(h, sizeof(h), "%016llx", (unsigned long long)headless::HashFrameState());
            here.emplace_back(h);
        }
        here.push_back("frames " + std::to_string(frames));
        for (size_t f = 0; f < std::min(fresh.size(), here.size()); ++f)
            ASSERT_EQ(here[f], fresh[f]) << c.match << " after " << c.before.back() << ", frame " << f;
        ASSERT_EQ(here.size(), fresh.size()) << c.match << " after " << c.before.back();
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, WholeMatchSeed, ::testing::Range(0u, 16u),
                         [](const ::testing::TestParamInfo<uint32_t>& i) {
                             return "Seed" + std::to_string(i.param);
                         });

}  // namespace
