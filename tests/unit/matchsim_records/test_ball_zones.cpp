// The ball-position predicates, the shooting zones and offside, in both directions of play.
#include <gtest/gtest.h>

#include "Game/match/sim/ball_zones.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/referee.h"
#include "records_fixture.h"

class ZonesTest : public PitchTest {
protected:
    static void SecondHalf()
    {
        g_aiGoalTeam[1] = 1;
        g_aiGoalTeam[2] = 0;
    }
};

TEST_F(ZonesTest, HalvesAndGoalLines)
{
    struct Case { bool second; float bx; int side; bool ownHalf, nearLine, ownArea, oppArea; };
    const Case cases[] = {
        // First half: team A defends low x.
        {false, 59.46f, TEAM_A, true, false, false, false},
        {false, 59.47f, TEAM_A, false, false, false, false},
        {false, 59.47f, TEAM_B, true, false, false, false},
        {false, 20.94f, TEAM_A, true, false, true, false},
        {false, 20.95f, TEAM_A, true, false, false, false},
        {false, 20.94f, TEAM_B, false, false, false, true},
        {false, 10.93f, TEAM_B, false, true, false, true},
        {false, 10.94f, TEAM_B, false, false, false, true},
        {false, 98.07f, TEAM_A, false, false, false, true},
        {false, 108.08f, TEAM_A, false, true, false, true},
        {false, 108.07f, TEAM_A, false, false, false, true},
        {false, 98.07f, TEAM_B, true, false, true, false},
        // Second half: ends changed.
        {true, 30.0f, TEAM_A, false, false, false, false},
        {true, 30.0f, TEAM_B, true, false, false, false},
        {true, 10.0f, TEAM_A, false, true, false, true},
        {true, 100.0f, TEAM_A, true, false, true, false},
    };
    for (const Case& c : cases) {
        g_aiGoalTeam[1] = c.second ? 1 : 0;
        g_aiGoalTeam[2] = c.second ? 0 : 1;
        PlaceBall(c.bx, 5.0f);   // z is never looked at here
        EXPECT_EQ(IsBallInOwnHalf(c.side), c.ownHalf) << c.bx << " side " << c.side;
        EXPECT_EQ(IsBallNearGoalLine(c.side), c.nearLine) << c.bx << " side " << c.side;
        EXPECT_EQ(IsBallInOwnArea(c.side), c.ownArea) << c.bx << " side " << c.side;
        EXPECT_EQ(IsBallInOpponentArea(c.side), c.oppArea) << c.bx << " side " << c.side;
    }
}

TEST_F(ZonesTest, AheadOfPlayerAndSides)
{
    PlacePlayer(3, 50.0f, 42.08f);
    PlaceBall(50.0f, 42.08f);
    EXPECT_TRUE(IsBallAheadOfPlayer(TEAM_A, 3));    // equal x counts for the high-x attacker
    EXPECT_FALSE(IsBallAheadOfPlayer(TEAM_B, 3));
    PlaceBall(49.99f, 42.08f);
    EXPECT_TRUE(IsBallAheadOfPlayer(TEAM_B, 3));
    // A player exactly on the middle line never has the ball on his side.
    EXPECT_FALSE(IsBallOnPlayerSide(3));
    PlacePlayer(3, 50.0f, 42.09f);
    EXPECT_TRUE(IsBallOnPlayerSide(3));             // a ball on 42.08 is the high-z side
    PlacePlayer(3, 50.0f, 42.07f);
    EXPECT_FALSE(IsBallOnPlayerSide(3));
    PlaceBall(50.0f, 42.07f);
    EXPECT_TRUE(IsBallOnPlayerSide(3));

    struct Case { float bz, pz; bool wide; };
    const Case wide[] = {{21.93f, 30.0f, true}, {21.94f, 30.0f, false}, {62.15f, 50.0f, true},
                         {62.14f, 50.0f, false}, {10.0f, 50.0f, false}, {70.0f, 42.08f, false}};
    for (const Case& c : wide) {
        PlaceBall(50.0f, c.bz);
        PlacePlayer(3, 50.0f, c.pz);
        EXPECT_EQ(IsBallWideOnPlayerSide(3), c.wide) << c.bz << " / " << c.pz;
    }
}

TEST_F(ZonesTest, ShootingZones)
{
    struct Case { float x, z; int side; int rating; };
    const Case cases[] = {
        // Team B attacks low x in the first half.
        {15.05f, 42.0f, TEAM_B, 3}, {15.06f, 42.0f, TEAM_B, 2}, {25.05f, 42.0f, TEAM_B, 2},
        {25.06f, 42.0f, TEAM_B, 1}, {35.06f, 42.0f, TEAM_B, 0}, {5.0f, 27.63f, TEAM_B, 3},
        {5.0f, 55.18f, TEAM_B, 3},  {5.0f, 27.62f, TEAM_B, 0},  {5.0f, 55.19f, TEAM_B, 0},
        // Team A attacks high x: thresholds that are not a mirror of the others.
        {107.45f, 42.0f, TEAM_A, 3}, {107.44f, 42.0f, TEAM_A, 2}, {97.45f, 42.0f, TEAM_A, 2},
        {97.44f, 42.0f, TEAM_A, 1},  {87.44f, 42.0f, TEAM_A, 0},  {15.0f, 42.0f, TEAM_A, 0},
    };
    for (const Case& c : cases) {
        PlaceBall(c.x, c.z);
        PlacePlayer(6, c.x, c.z);
        EXPECT_EQ(ShootingZoneRating(CAMERA_TARGET_BALL, c.side), c.rating) << c.x << "," << c.z;
        EXPECT_EQ(ShootingZoneRating(6, c.side), c.rating) << c.x << "," << c.z;
    }
    // Subjects that are neither the ball nor a player rate 0 and read nothing.
    PlaceBall(5.0f, 42.0f);
    EXPECT_EQ(ShootingZoneRating(22, TEAM_B), 0);
    EXPECT_EQ(ShootingZoneRating(-1, TEAM_B), 0);
    EXPECT_EQ(ShootingZoneRating(26, TEAM_B), 0);
}

// Team B's defence in the first half: its second-highest x is the line team A is measured by.
TEST_F(ZonesTest, OffsideMarksBeyondTheSecondLastDefender)
{
    for (int p = 11; p < 22; ++p)
        PlacePlayer(p, 70.0f, 20.0f + p);
    PlacePlayer(11, 110.0f, 42.0f);   // keeper, last
    PlacePlayer(12, 90.0f, 42.0f);    // second last: the line
    for (int p = 0; p < 11; ++p)
        PlacePlayer(p, 30.0f, 10.0f + p);
    PlaceBall(80.0f, 42.0f);
    PlacePlayer(9, 90.01f, 40.0f);    // beyond line and ball: offside
    PlacePlayer(10, 90.0f, 44.0f);    // level with the line: onside
    PlacePlayer(8, 95.0f, 44.0f);     // beyond, but he touched it last
    g_iLastTouch = 8 + 1;
    PlacePlayer(7, 85.0f, 30.0f);     // beyond the ball only
    MarkOffsidePlayers();
    for (int p = 0; p < MATCH_PLAYERS; ++p)
        EXPECT_EQ(g_aPlayer[p].m_bOffside, p == 9 ? 1 : 0) << p;
    EXPECT_FLOAT_EQ(OffsideLine(TEAM_B), 90.0f);

    // A ball further forward than the line moves it up to the ball.
    PlaceBall(100.0f, 42.0f);
    MarkOffsidePlayers();
    EXPECT_EQ(g_aPlayer[9].m_bOffside, 0);
    EXPECT_FLOAT_EQ(OffsideLine(TEAM_B), 100.0f);
}

TEST_F(ZonesTest, NobodyIsOffsideInHisOwnHalf)
{
    // Team B's defence pushed deep into team A's half: the line stops at the halfway line.
    for (int p = 11; p < 22; ++p)
        PlacePlayer(p, 40.0f, 20.0f + p);
    PlaceBall(30.0f, 42.0f);
    for (int p = 0; p < 11; ++p)
        PlacePlayer(p, 59.46f, 10.0f + p);
    PlacePlayer(4, 59.48f, 40.0f);
    MarkOffsidePlayers();
    for (int p = 0; p < 11; ++p)
        EXPECT_EQ(g_aPlayer[p].m_bOffside, p == 4 ? 1 : 0) << p;
    EXPECT_FLOAT_EQ(OffsideLine(TEAM_B), PITCH_CENTRE_X);
}

TEST_F(ZonesTest, PossessionAndStateDecideWhoIsMarked)
{
    // Attackers of both sides standing far beyond everybody.
    for (int p = 0; p < 11; ++p)
        PlacePlayer(p, 60.0f, 10.0f + p);
    for (int p = 11; p < 22; ++p)
        PlacePlayer(p, 60.0f, 10.0f + p);
    PlacePlayer(9, 112.0f, 40.0f);    // team A forward beyond team B's line
    PlacePlayer(20, 6.0f, 40.0f);     // team B forward beyond team A's line
    PlaceBall(59.47f, 42.08f);
    struct Case { int state, possession; int flagA, flagB; };
    const Case cases[] = {
        {STATE_OPEN_PLAY, 0, 1, 1},
        {STATE_OPEN_PLAY, POSSESSION_A, 1, 0},   // team A has it: only team A is marked
        {STATE_OPEN_PLAY, POSSESSION_B, 0, 1},
        {STATE_THROW_IN, 0, 0, 0},
        {STATE_GOAL, 0, 0, 0},
    };
    for (const Case& c : cases) {
        g_iMatchState = c.state;
        g_iPossession = c.possession;
        g_aPlayer[3].m_bOffside = 1;   // stale flags are always cleared
        MarkOffsidePlayers();
        EXPECT_EQ(g_aPlayer[9].m_bOffside, c.flagA) << c.state << "/" << c.possession;
        EXPECT_EQ(g_aPlayer[20].m_bOffside, c.flagB) << c.state << "/" << c.possession;
        EXPECT_EQ(g_aPlayer[3].m_bOffside, 0);
    }
}

TEST_F(ZonesTest, OffsideFollowsTheEndsInTheSecondHalf)
{
    SecondHalf();   // team A attacks low x now
    for (int p = 11; p < 22; ++p)
        PlacePlayer(p, 45.0f, 20.0f + p);
    PlacePlayer(11, 8.0f, 42.0f);
    PlacePlayer(12, 25.0f, 42.0f);   // second lowest: the line
    for (int p = 0; p < 11; ++p)
        PlacePlayer(p, 80.0f, 10.0f + p);
    PlaceBall(35.0f, 42.0f);
    PlacePlayer(9, 24.99f, 40.0f);
    PlacePlayer(10, 25.0f, 44.0f);
    MarkOffsidePlayers();
    EXPECT_EQ(g_aPlayer[9].m_bOffside, 1);
    EXPECT_EQ(g_aPlayer[10].m_bOffside, 0);
    EXPECT_FLOAT_EQ(OffsideLine(TEAM_B), 25.0f);
}

// The free kick itself is the referee's; here only that it is given, to whom, with the whistle.
TEST_F(ZonesTest, WhistleOnlyInOpenPlayForAFlaggedPlayer)
{
    g_aPlayer[9].m_bOffside = 1;
    g_iMatchState = STATE_CORNER;
    EXPECT_FALSE(WhistleOffside(9));
    EXPECT_EQ(g_iMatchState, STATE_CORNER);
    g_iMatchState = STATE_OPEN_PLAY;
    EXPECT_FALSE(WhistleOffside(8));
    EXPECT_FALSE(WhistleOffside(22));
    EXPECT_FALSE(WhistleOffside(-1));
    EXPECT_TRUE(g_SinkLog.sounds.empty());
    EXPECT_EQ(g_iMatchState, STATE_OPEN_PLAY);

    PlacePlayer(9, 80.0f, 40.0f);
    EXPECT_TRUE(WhistleOffside(9));
    EXPECT_EQ(g_iMatchState, STATE_OFFSIDE);
    EXPECT_EQ(g_iRestartTeam, TEAM_B);
    ASSERT_FALSE(g_SinkLog.sounds.empty());
    EXPECT_EQ(g_SinkLog.sounds.back(), MATCH_SOUND_WHISTLEL);

    g_iMatchState = STATE_OPEN_PLAY;
    g_aPlayer[15].m_bOffside = 1;
    PlacePlayer(15, 30.0f, 40.0f);
    EXPECT_TRUE(WhistleOffside(15));
    EXPECT_EQ(g_iRestartTeam, TEAM_A);
}
