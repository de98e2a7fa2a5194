// Goal mouths, the player searches and the team predicates.
#include <gtest/gtest.h>

#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_state.h"
#include "records_fixture.h"

class RecordsTest : public PitchTest {
protected:
    // Everybody on one spot far behind team B's goal, out of every search's way.
    static void ParkFar()
    {
        for (int p = 0; p < MATCH_PLAYERS; ++p)
            PlacePlayer(p, 300.0f, 300.0f + p);
    }
};

TEST(GoalMouth, BoxEdgesAreInside)
{
    struct Case { float x, z; int goal; };
    const Case cases[] = {
        {114.51f, 45.65f, 1}, {116.58f, 38.31f, 1}, {115.0f, 42.0f, 1},
        {114.50f, 42.0f, 0},  {116.59f, 42.0f, 0},  {115.0f, 45.66f, 0}, {115.0f, 38.30f, 0},
        {2.43f, 38.31f, 2},   {4.47f, 45.65f, 2},   {3.0f, 42.0f, 2},
        {4.48f, 42.0f, 0},    {2.42f, 42.0f, 0},    {59.47f, 42.08f, 0},
    };
    for (const Case& c : cases) {
        D3DXVECTOR3 pt(c.x, 0.0f, c.z);
        EXPECT_EQ(GetGoalAtPoint(pt), c.goal) << c.x << "," << c.z;
        EXPECT_EQ(IsInHighGoal(pt), c.goal == 1) << c.x << "," << c.z;
        EXPECT_EQ(IsInLowGoal(pt), c.goal == 2) << c.x << "," << c.z;
    }
}

TEST_F(RecordsTest, NearestTiesKeepTheLowerIndex)
{
    ParkFar();
    D3DXVECTOR3 pt(50.0f, 0.0f, 50.0f);
    PlacePlayer(5, 45.0f, 50.0f);   // 5 away
    PlacePlayer(3, 55.0f, 50.0f);   // 5 away
    PlacePlayer(14, 50.0f, 53.0f);  // 3 away, team B
    float d;
    int i;
    struct Case { int first, end, excluded; int want; float dist; };
    const Case cases[] = {
        {0, 11, -1, 3, 5.0f},     // tie: lower index
        {4, 11, -1, 5, 5.0f},
        {0, 22, -1, 14, 3.0f},
        {0, 11, 3, 5, 5.0f},      // excluded
        {11, 22, 14, 11, 0.0f},   // falls back to the parked ones (distance not checked)
    };
    for (const Case& c : cases) {
        if (c.excluded < 0)
            FindNearestPlayerIn(pt, &d, &i, c.first, c.end);
        else
            FindNearestPlayerExcept(pt, &d, &i, c.first, c.end, c.excluded);
        EXPECT_EQ(i, c.want) << c.first << ".." << c.end << " except " << c.excluded;
        if (c.dist > 0.0f) {
            EXPECT_FLOAT_EQ(d, c.dist);
        }
    }
    FindNearestPlayer(pt, &d, &i);
    EXPECT_EQ(i, 14);
    // An empty range answers none.
    FindNearestPlayerIn(pt, &d, &i, 5, 5);
    EXPECT_EQ(i, PLAYER_NONE);
    EXPECT_EQ(d, SEARCH_NO_DISTANCE);
}

// Team A attacks high x in the first half (g_aiGoalTeam[2] is team B).
TEST_F(RecordsTest, BehindAndAheadFollowTheAttackingDirection)
{
    ParkFar();
    D3DXVECTOR3 pt(60.0f, 0.0f, 40.0f);
    PlacePlayer(2, 55.0f, 40.0f);   // behind the point for team A
    PlacePlayer(4, 66.0f, 40.0f);   // ahead by 6
    PlacePlayer(6, 62.0f, 40.0f);   // ahead by 2
    float d;
    int i;
    // Behind: x - margin < point x. Park x 300 never qualifies.
    FindNearestPlayerBehind(pt, &d, &i, 0, 11, TEAM_A, 0.0f);
    EXPECT_EQ(i, 2);
    FindNearestPlayerBehind(pt, &d, &i, 0, 11, TEAM_A, 3.0f);   // 62 - 3 < 60: 6 is nearer
    EXPECT_EQ(i, 6);
    // Ahead: x - margin > point x.
    FindNearestActivePlayerAhead(pt, &d, &i, 0, 11, TEAM_A, 0.0f, false);
    EXPECT_EQ(i, 6);
    FindNearestActivePlayerAhead(pt, &d, &i, 0, 11, TEAM_A, 3.0f, false);
    EXPECT_EQ(i, 4);
    g_aPlayer[6].m_iStunTurns = 1;
    FindNearestActivePlayerAhead(pt, &d, &i, 0, 11, TEAM_A, 0.0f, true);
    EXPECT_EQ(i, 4);
    FindNearestActivePlayerAhead(pt, &d, &i, 0, 11, TEAM_A, 0.0f, false);
    EXPECT_EQ(i, 6);

    // With the ends changed team A attacks low x: the same players swap roles.
    g_aiGoalTeam[1] = 1;
    g_aiGoalTeam[2] = 0;
    FindNearestActivePlayerAhead(pt, &d, &i, 0, 11, TEAM_A, 0.0f, false);
    EXPECT_EQ(i, 2);
    FindNearestPlayerBehind(pt, &d, &i, 0, 11, TEAM_A, 0.0f);
    EXPECT_EQ(i, 6);   // the parked ones (x 300) count as behind now, but are further away
}

TEST_F(RecordsTest, BehindAndAheadWithNoQualifierAnswerNone)
{
    ParkFar();   // x 300: ahead of every point for team A, behind for nobody
    D3DXVECTOR3 pt(60.0f, 0.0f, 40.0f);
    float d = 0.0f;
    int i = 0;
    FindNearestPlayerBehind(pt, &d, &i, 0, 11, TEAM_A, 0.0f);
    EXPECT_EQ(i, PLAYER_NONE);
    EXPECT_EQ(d, SEARCH_NO_DISTANCE);
    // Team B attacks low x: "ahead" means smaller x.
    FindNearestActivePlayerAhead(pt, &d, &i, 11, 22, TEAM_B, 0.0f, false);
    EXPECT_EQ(i, PLAYER_NONE);
    EXPECT_EQ(d, SEARCH_NO_DISTANCE);
}

TEST_F(RecordsTest, ExtremeSearchMayReturnTheExcludedFirstPlayer)
{
    for (int p = 0; p < MATCH_PLAYERS; ++p)
        PlacePlayer(p, 30.0f + p, 40.0f);
    D3DXVECTOR3 pt(0.0f, 0.0f, 40.0f);
    float d;
    int i;
    // Team A attacks high x: player 10 (x 40) is furthest forward.
    FindExtremePlayer(pt, &d, &i, 0, 11, TEAM_A);
    EXPECT_EQ(i, 10);
    EXPECT_FLOAT_EQ(d, 40.0f);
    FindExtremePlayerExcept(pt, &d, &i, 0, 11, TEAM_A, 10);
    EXPECT_EQ(i, 9);
    // The first of the range is taken before the exclusion is looked at.
    PlacePlayer(1, 90.0f, 40.0f);
    FindExtremePlayerExcept(pt, &d, &i, 1, 11, TEAM_A, 1);
    EXPECT_EQ(i, 1);
    EXPECT_FLOAT_EQ(d, 90.0f);
    // Team B attacks low x: smallest x wins; equal x keeps the lower index.
    PlacePlayer(15, 20.0f, 40.0f);
    PlacePlayer(18, 20.0f, 41.0f);
    FindExtremePlayer(pt, &d, &i, 11, 22, TEAM_B);
    EXPECT_EQ(i, 15);
}

TEST(Predicates, ControllableOnlyForThePlanningSide)
{
    struct Case { int phase; int player; bool want; };
    const Case cases[] = {
        {PHASE_A_PLANS, 0, true},  {PHASE_A_PLANS, 10, true}, {PHASE_A_PLANS, 11, false},
        {PHASE_A_PLANS, 21, false}, {PHASE_B_PLANS, 10, false}, {PHASE_B_PLANS, 11, true},
        {PHASE_B_PLANS, 21, true}, {PHASE_A_MOVES, 0, false}, {PHASE_A_MOVES, 11, false},
        {PHASE_B_MOVES, 5, false}, {PHASE_B_MOVES, 21, false}, {PHASE_A_PLANS, 22, false},
        {PHASE_A_PLANS, -1, false},
    };
    for (const Case& c : cases) {
        g_iPhase = c.phase;
        EXPECT_EQ(IsControllable(c.player), c.want) << "phase " << c.phase << " player " << c.player;
    }
}

TEST(Predicates, TeamsAndCamera)
{
    EXPECT_TRUE(IsSameTeam(0, 10));
    EXPECT_TRUE(IsSameTeam(11, 21));
    EXPECT_FALSE(IsSameTeam(10, 11));
    EXPECT_TRUE(IsPlayerOnTeam(0, 10));
    EXPECT_FALSE(IsPlayerOnTeam(0, 11));
    EXPECT_TRUE(IsPlayerOnTeam(7, 11));   // any non-zero flag is team B
    EXPECT_EQ(GetPlayerTeam(10), 0);
    EXPECT_EQ(GetPlayerTeam(11), 1);
    EXPECT_TRUE(IsPlayerIndex(21));
    EXPECT_FALSE(IsPlayerIndex(22));

    struct Case { int humans, phase; bool want; };
    const Case cases[] = {{1, 0, true}, {1, 1, true}, {1, 2, false}, {1, 3, false},
                          {2, 2, true}, {2, 3, true}};
    for (const Case& c : cases) {
        g_iHumanPlayers = c.humans;
        g_iPhase = c.phase;
        EXPECT_EQ(CanCameraFollow(), c.want) << c.humans << " humans, phase " << c.phase;
    }
    g_iHumanPlayers = 1;
}

TEST_F(RecordsTest, BadModelIndexReadsAsTheOrigin)
{
    g_aPlayer[4].m_iModel = 2500;
    EXPECT_EQ(PlayerPos(4), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    g_aPlayer[4].m_iModel = -3;
    EXPECT_EQ(PlayerHeading(4), 0.0f);
    EXPECT_EQ(PlayerPos(22), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(GetSquadSlot(-1), 0);
}
