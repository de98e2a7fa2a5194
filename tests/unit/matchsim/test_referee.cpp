// The referee as a table: each decision, the situation that causes it and the restart it sets up.
#include "tests/unit/matchsim/sim_fixture.h"

using headless::g_Count;

namespace {

struct OutCase {
    const char* name;
    float x, y, z;         // where the ball is
    int possession;        // who touched last
    int state;             // the restart set up
    int restartTeam;
    int keepFirst;
    float radius;
    bool pending;
    float bx, bz;          // where the ball is placed
};
// The case prints as its name, so the test list and ctest show no byte dump.
void PrintTo(const OutCase& c, std::ostream* os) { *os << c.name; }

class BallOut : public SimTest, public ::testing::WithParamInterface<OutCase> {};

TEST_P(BallOut, SetsUpTheRestart)
{
    const OutCase& c = GetParam();
    ClearPitch();
    g_iPossession = c.possession;
    PutBall(c.x, c.y, c.z);
    g_Count = headless::Counters{};
    CheckBallOut();
    EXPECT_EQ(g_iMatchState, c.state);
    EXPECT_EQ(g_iRestartTeam, c.restartTeam);
    EXPECT_EQ(g_iKeepAwayFirst, c.keepFirst);
    EXPECT_EQ(g_iKeepAwayEnd, c.keepFirst + 11);
    EXPECT_FLOAT_EQ(g_fKeepAwayRadius, c.radius);
    EXPECT_EQ(g_bRestartKickPending != 0, c.pending);
    EXPECT_EQ(g_bKeepAway, 1);
    EXPECT_EQ(g_iBallOwner, 0);
    EXPECT_NEAR(BallPos().x, c.bx, 1e-4f);
    EXPECT_NEAR(BallPos().z, c.bz, 1e-4f);
    EXPECT_FLOAT_EQ(BallPos().y, BALL_REST_HEIGHT);
    EXPECT_EQ(g_Count.sounds[MATCH_SOUND_WHISTLE], 1);
    EXPECT_EQ(g_bThrowIn != 0, c.state == STATE_THROW_IN);
}

INSTANTIATE_TEST_SUITE_P(
    Referee, BallOut,
    ::testing::Values(
        // Over a touchline: to the side that did not touch last, where it went out.
        OutCase{"ThrowInForB", 30.0f, 0.12f, 4.5f, 1, STATE_THROW_IN, 1, 0, 3.0f, false, 30.0f, 4.5f},
        OutCase{"ThrowInForA", 70.0f, 0.12f, 79.6f, 2, STATE_THROW_IN, 0, 11, 3.0f, false, 70.0f, 79.6f},
        // Over the low-x line outside the mouth, team A (defending it) last: corner for B.
        OutCase{"CornerLowX", 4.3f, 0.12f, 20.0f, 1, STATE_CORNER, 1, 0, 5.0f, true, 4.6f, 4.88f},
        OutCase{"CornerLowXHighZ", 4.3f, 0.12f, 60.0f, 1, STATE_CORNER, 1, 0, 5.0f, true, 4.6f, 79.24f},
        // Team B attacked and touched last: goal kick for A.
        OutCase{"GoalKickLowX", 4.3f, 0.12f, 20.0f, 2, STATE_GOAL_KICK, 0, 11, 15.0f, true, 9.63f, 33.47f},
        // Above the bar in the mouth is not a goal.
        OutCase{"OverTheBar", 4.4f, 2.8f, 40.0f, 2, STATE_GOAL_KICK, 0, 11, 15.0f, true, 9.63f, 33.47f},
        OutCase{"CornerHighX", 114.7f, 0.12f, 50.0f, 2, STATE_CORNER, 0, 11, 5.0f, true, 114.4f, 79.24f},
        OutCase{"GoalKickHighX", 114.7f, 0.12f, 50.0f, 1, STATE_GOAL_KICK, 1, 0, 15.0f, true, 109.36f, 50.73f}),
    [](const ::testing::TestParamInfo<OutCase>& i) { return std::string(i.param.name); });

TEST_F(SimTest, GoalOverTheLineInTheMouth)
{
    ClearPitch();
    g_iLastKicker = 15;
    PutBall(4.4f, 1.0f, 40.0f);
    g_Count = headless::Counters{};
    EXPECT_EQ(ClassifyBallPosition(), PITCH_GOAL);
    EXPECT_EQ(g_iMatchState, STATE_GOAL);
    EXPECT_EQ(g_bGoalPause, 1);
    EXPECT_EQ(g_aiScore[1], 1);   // the low-x goal credits team B in the first half
    EXPECT_EQ(g_iLastScoringTeam, 1);
    EXPECT_EQ(g_aSquad[1][4].m_Match.m_iGoals, 1);
    EXPECT_EQ(g_aSquad[1][4].m_Match.m_iShots, 1);
    EXPECT_EQ(g_Count.sounds[MATCH_SOUND_WHISTLEL], 1);
    EXPECT_EQ(g_Count.sounds[MATCH_SOUND_CHEER], 1);
    // A second goal during the pause is ignored, and the classification goes on.
    PutBall(114.7f, 1.0f, 40.0f);
    EXPECT_NE(ClassifyBallPosition(), PITCH_GOAL);
    EXPECT_EQ(g_aiScore[0], 0);
}

TEST_F(SimTest, ClassificationEdges)
{
    ClearPitch();
    const D3DXVECTOR3 pts[] = {{4.6f, 0.12f, 20.0f}, {60.0f, 0.12f, 4.6f}, {15.0f, 0.12f, 40.0f},
                               {100.0f, 0.12f, 40.0f}, {15.0f, 0.12f, 10.0f}};
    const int want[] = {PITCH_LOW_GOAL_LINE, PITCH_TOUCHLINE, PITCH_IN_PLAY, PITCH_IN_PLAY, PITCH_IN_PLAY};
    const int zone[] = {0, 0, ZONE_LOW_AREA, ZONE_HIGH_AREA, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ClassifyPitchPosition(pts[i], false), want[i]) << i;
        EXPECT_EQ(g_iLastZone, zone[i]) << i;
    }
    // The mouth runs between the posts (38.31-45.65) at both ends, the ball's radius inside.
    struct MouthCase { float x, z; int want; };
    const MouthCase mouth[] = {
        {4.4f, 46.9f, PITCH_LOW_GOAL_LINE},   // wide of the far post: no goal (once one)
        {4.4f, 45.55f, PITCH_LOW_GOAL_LINE},  // the ball overlaps the post
        {4.4f, 45.5f - 0.1323f, PITCH_GOAL},
        {4.4f, 38.31f + 0.14f, PITCH_GOAL},
        {4.4f, 38.4f, PITCH_LOW_GOAL_LINE},
        {114.65f, 45.4f, PITCH_GOAL},
        {114.65f, 46.0f, PITCH_HIGH_GOAL_LINE},
        {114.65f, 38.45f, PITCH_GOAL},
        {114.65f, 38.35f, PITCH_HIGH_GOAL_LINE},
    };
    for (const MouthCase& c : mouth)
        EXPECT_EQ(ClassifyPitchPosition(D3DXVECTOR3(c.x, 1.0f, c.z), false), c.want) << c.x << " " << c.z;
    EXPECT_EQ(g_iMatchState, STATE_OPEN_PLAY);   // a point that is not the ball never scores
}

TEST_F(SimTest, GoalInTheNetAndOwnGoalCredit)
{
    ClearPitch();
    g_iLastKicker = 3;   // team A's player into team A's own net
    g_aSquad[0][3].m_Match.m_iShots = 2;
    PutBall(3.2f, 0.5f, 42.0f);
    EXPECT_EQ(FindGoalHoldingBall(), 2);
    ScoreGoal(0);
    EXPECT_EQ(g_aiScore[1], 1);
    EXPECT_EQ(g_aSquad[0][3].m_Match.m_iGoals, 0);
    EXPECT_EQ(g_aSquad[0][3].m_Match.m_iShots, 1);
}

TEST_F(SimTest, OffsideWhistleSetsTheFreeKick)
{
    ClearPitch();
    PutPlayer(20, 30.0f, 40.0f);
    g_aPlayer[20].m_bOffside = 1;
    g_Count = headless::Counters{};
    EXPECT_TRUE(WhistleOffside(20));
    EXPECT_EQ(g_iMatchState, STATE_OFFSIDE);
    EXPECT_EQ(g_iRestartTeam, 0);
    EXPECT_EQ(g_iKeepAwayFirst, 11);
    EXPECT_FLOAT_EQ(g_fKeepAwayRadius, 10.0f);
    EXPECT_EQ(g_bRestartKickPending, 1);
    EXPECT_FLOAT_EQ(BallPos().x, 30.0f);
    EXPECT_EQ(g_Count.sounds[MATCH_SOUND_WHISTLEL], 1);
    EXPECT_EQ(g_Count.events[EVENT_OFFSIDE], 1);
    EXPECT_FALSE(WhistleOffside(20));   // only in open play
}

TEST_F(SimTest, OffsideInTheNetIsPlacedOnThePitch)
{
    // An attacker standing behind the goal line in the mouth: the free kick must not become a
    // goal on the next classification.
    ClearPitch();
    PutPlayer(20, 3.5f, 42.0f);
    g_aPlayer[20].m_bOffside = 1;
    ASSERT_TRUE(WhistleOffside(20));
    EXPECT_GT(BallPos().x - g_Ball.m_fPickupRadius, PITCH_GOAL_LINE_LOW_X);
    EXPECT_EQ(ClassifyBallPosition(), PITCH_IN_PLAY);
    EXPECT_EQ(g_aiScore[0] + g_aiScore[1], 0);
}

struct FoulCase {
    const char* name;
    std::vector<std::pair<int, int>> draws;
    int victim;
    int injuriesBefore;
    int drawsUsed;
    float fitness, stamina, cap;
    int knock, injury;
};
// The case prints as its name, so the test list and ctest show no byte dump.
void PrintTo(const FoulCase& c, std::ostream* os) { *os << c.name; }

class Fouls : public SimTest, public ::testing::WithParamInterface<FoulCase> {};

TEST_P(Fouls, KnocksAndInjuries)
{
    const FoulCase& c = GetParam();
    ClearPitch();
    PutPlayer(c.victim, 60.0f, 40.0f);
    g_aiInjuries[c.victim < 11 ? 0 : 1] = c.injuriesBefore;
    g_aPlayer[c.victim].m_afAttribute[ATTR_FITNESS] = 80.0f;
    g_aPlayer[c.victim].m_fStamina = 50.0f;
    int32_t table[SHARED_RANDOM_COUNT] = {};
    int i = 0;
    for (auto [v, n] : c.draws) table[i++] = (v * 32768 + n - 1) / n;
    SetSharedRandomTable(table);
    g_bNetworkGame = 1;
    g_bSharedRandom = 1;
    g_Count = headless::Counters{};
    int tackler = c.victim < 11 ? 15 : 5;
    StartFoulRestart(tackler, c.victim);
    EXPECT_EQ(g_iMatchState, STATE_FOUL);
    EXPECT_EQ(g_iPenaltySpot, 0);
    EXPECT_EQ(g_iRestartTeam, c.victim < 11 ? 0 : 1);
    EXPECT_EQ(Draws(), c.drawsUsed);
    EXPECT_FLOAT_EQ(g_aPlayer[c.victim].m_afAttribute[ATTR_FITNESS], c.fitness);
    EXPECT_FLOAT_EQ(g_aPlayer[c.victim].m_fStamina, c.stamina);
    EXPECT_FLOAT_EQ(g_aPlayer[c.victim].m_fStaminaCap, c.cap);
    EXPECT_EQ(g_Count.events[EVENT_KNOCK], c.knock);
    EXPECT_EQ(g_Count.events[EVENT_INJURY], c.injury);
    EXPECT_EQ(g_Count.sounds[MATCH_SOUND_FOUL], 1);
    EXPECT_EQ(g_Count.sounds[MATCH_SOUND_BOO], 1);
    EXPECT_EQ(g_Count.sounds[MATCH_SOUND_WHISTLEL], 1);
    EXPECT_FLOAT_EQ(BallPos().x, 60.0f);
    EXPECT_FLOAT_EQ(g_fKeepAwayRadius, 10.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Referee, Fouls,
    ::testing::Values(
        FoulCase{"Plain", {{3, 10}, {5, 20}}, 4, 0, 2, 80.0f, 40.0f, 100.0f, 0, 0},
        FoulCase{"Knock", {{0, 10}}, 4, 0, 1, 75.0f, 40.0f, 100.0f, 1, 0},
        FoulCase{"SeriousInjury", {{7, 10}, {0, 20}}, 15, 0, 2, 10.0f, 1.0f, 10.0f, 0, 1},
        // With three injuries the second roll is never drawn.
        FoulCase{"NoInjuryAfterThree", {{7, 10}, {0, 20}}, 15, 3, 1, 80.0f, 40.0f, 100.0f, 0, 0},
        // A goalkeeper is never rolled.
        FoulCase{"Keeper", {{0, 10}, {0, 20}}, 0, 0, 0, 80.0f, 40.0f, 100.0f, 0, 0}),
    [](const ::testing::TestParamInfo<FoulCase>& i) { return std::string(i.param.name); });

TEST_F(SimTest, PenaltyWithTheAreaCleared)
{
    ClearPitch();
    ScriptRandom({{5, 10}, {5, 20}});
    // Team A fouls team B's player 20 in team A's area (team B attacks low x in the first half).
    PutPlayer(20, 12.0f, 40.0f);
    PutPlayer(3, 13.0f, 41.0f);
    PutPlayer(4, 18.0f, 50.0f);
    PutPlayer(0, 6.0f, 42.0f);
    StartFoulRestart(3, 20);
    EXPECT_EQ(g_iPenaltySpot, PENALTY_SPOT_LOW);
    EXPECT_FLOAT_EQ(BallPos().x, PENALTY_SPOT_LOW_X);
    EXPECT_FLOAT_EQ(BallPos().z, PENALTY_SPOT_Z);
    EXPECT_EQ(g_iRestartTeam, 1);
    EXPECT_TRUE(IsTooCloseToRestart(4));
    ClearRestartArea();
    EXPECT_FLOAT_EQ(g_aPlayer[0].m_vDestination.x, PITCH_GOAL_LINE_LOW_X);
    EXPECT_FLOAT_EQ(g_aPlayer[0].m_vDestination.z, PITCH_CENTRE_Z);
    EXPECT_FLOAT_EQ(g_aPlayer[3].m_vDestination.x, PENALTY_KEEP_OUT_LOW_X);
    EXPECT_FLOAT_EQ(g_aPlayer[4].m_vDestination.x, PENALTY_KEEP_OUT_LOW_X);
    EXPECT_FLOAT_EQ(g_aPlayer[4].m_vDestination.z, 50.0f);
    // One attacker in the area is the taker; a second one crowds it.
    EXPECT_FALSE(HasExtraPlayersInArea());
    PutPlayer(19, 14.0f, 30.0f);
    EXPECT_TRUE(HasExtraPlayersInArea());
}

TEST_F(SimTest, FoulInOwnAreaOfTheFouledSideIsAFreeKick)
{
    ClearPitch();
    ScriptRandom({{5, 10}, {5, 20}});
    PutPlayer(2, 12.0f, 40.0f);    // team A's player fouled in team A's own area
    PutPlayer(16, 13.0f, 41.0f);
    StartFoulRestart(16, 2);
    EXPECT_EQ(g_iPenaltySpot, 0);
    EXPECT_FLOAT_EQ(BallPos().x, 12.0f);
}

TEST_F(SimTest, KeepAwayPushesPlayersOutAndStopsThem)
{
    ClearPitch();
    g_iPossession = 1;
    PutBall(30.0f, 0.12f, 4.0f);
    CheckBallOut();                       // throw-in for team B, team A keeps 3 m away
    ASSERT_EQ(g_iMatchState, STATE_THROW_IN);
    PutPlayer(5, 30.0f, 4.0f);            // on the restart point
    PutPlayer(6, 31.0f, 5.0f);
    ClearRestartArea();
    EXPECT_GT(g_aPlayer[5].m_vDestination.x, 30.0f);   // toward halfway and the middle
    EXPECT_GT(g_aPlayer[5].m_vDestination.z, 4.0f);
    EXPECT_GT(PointDistance(g_aPlayer[6].m_vDestination, g_vRestartPoint), 3.0f);
    // A team-A player walking into the circle stops where he was.
    PutPlayer(7, 35.0f, 4.0f);
    g_aPlayer[7].m_vDestination = D3DXVECTOR3(30.0f, 0.0f, 4.0f);
    g_iPhase = PHASE_A_MOVES;
    g_fMatchFrameTime = 0.5f;
    for (int i = 0; i < 4; ++i)
        MovePlayers(true);
    EXPECT_GT(PointDistance(PlayerPos(7), g_vRestartPoint), 3.0f);
    EXPECT_FALSE(TakeLooseBall(7));
}

TEST_F(SimTest, RestartResumesWhenTheBallIsBackInPlay)
{
    ClearPitch();
    g_iPossession = 1;
    PutBall(30.0f, 0.12f, 4.0f);
    CheckBallOut();
    ASSERT_EQ(g_iMatchState, STATE_THROW_IN);
    g_iPhase = PHASE_B_PLANS;
    g_fMatchFrameTime = headless::STEP;
    UpdateMatch(0);
    EXPECT_EQ(g_iMatchState, STATE_THROW_IN);   // still out
    PutBall(30.0f, 0.12f, 10.0f);
    UpdateMatch(0);
    EXPECT_EQ(g_iMatchState, STATE_OPEN_PLAY);
    EXPECT_EQ(g_bKeepAway, 0);
}

TEST_F(SimTest, FormationMirrorsInTheSecondHalf)
{
    g_aPlayer[3].m_fFormationX = 23.0f;
    g_aPlayer[3].m_fFormationZ = 34.0f;
    g_iHalf = 1;
    EXPECT_FLOAT_EQ(GetFormationX(3), 23.0f);
    g_iHalf = 2;
    EXPECT_FLOAT_EQ(GetFormationX(3), 95.94f);
    EXPECT_FLOAT_EQ(GetFormationZ(3), 50.16f);
    g_aPlayer[14].m_fFormationX = 23.0f;
    g_iHalf = 1;
    EXPECT_FLOAT_EQ(GetFormationX(14), 95.0f);
}

TEST_F(SimTest, MissingGoalModelsTurnTheBoxesOff)
{
    for (int i = 0; i < GOAL_MODELS; ++i)
        g_aiGoalModel[i] = MODEL_NONE;
    ComputeGoalBoxes();
    PutBall(3.2f, 0.5f, 42.0f);
    EXPECT_EQ(FindGoalHoldingBall(), 0);
    EXPECT_FALSE(IsBallHittingGoalFrame());
}

TEST_F(SimTest, GoalBoxesComeFromTheModels)
{
    EXPECT_NEAR(g_avGoalBoxMin[0].x, 2.43f, 1e-4f);
    EXPECT_NEAR(g_avGoalBoxMax[0].x, 4.47f, 1e-4f);
    EXPECT_NEAR(g_avGoalBoxMax[1].x, 116.58f, 1e-4f);
    EXPECT_NEAR(g_avGoalBoxMax[4].y, 2.56f, 1e-4f);
    for (int i = 0; i < GOAL_MODELS; ++i) {
        EXPECT_EQ(g_abGoalBoxValid[i], 1) << i;
        EXPECT_EQ(g_aModelInstances[g_aiGoalModel[i]].m_bVisible, 0) << i;
    }
}

}  // namespace
