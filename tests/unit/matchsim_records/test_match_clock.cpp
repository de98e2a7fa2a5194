// The clock by turns, goals and substitutions, its text, the halves, and stamina.
#include <gtest/gtest.h>

#include <string>

#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_records.h"
#include "records_fixture.h"

// Moves the match clock by turns and by added seconds, then checks the shared globals that result:
// minutes, seconds, half, stoppage count and stamina. A turn adds five seconds in open play, while
// added seconds take a separate path with an upper limit that leaves stamina alone. The half and
// its length decide when a break is due, and starting the second half or ending the match moves
// the half on so that the same minute is not due twice.
class ClockTest : public PitchTest {
protected:
    // Writes the two globals directly, so a case can start at any minute while stoppage count,
    // stamina and clock text stay as they were.
    static void SetClock(int m, int s)
    {
        g_iClockMinutes = m;
        g_iClockSeconds = s;
    }
    static std::string Clock() { return std::to_string(g_iClockMinutes) + ":" + std::to_string(g_iClockSeconds); }
};

TEST_F(ClockTest, TwelveTurnsOfOpenPlayMakeAMinuteAndDrainEveryone)
{
    // Eleven turns of five seconds stop one turn short of the minute. Stamina has not moved yet,
    // because the loss comes with the turn that completes the minute.
    for (int k = 0; k < 11; ++k)
        AdvanceClockTurn();
    EXPECT_EQ(Clock(), "0:55");
    EXPECT_EQ(g_aPlayer[0].m_fStamina, 100.0f);
    // Less than the one point that a minute costs, so the result has to stop at 0 instead of -0.5.
    g_aPlayer[5].m_fStamina = 0.5f;
    AdvanceClockTurn();
    EXPECT_EQ(Clock(), "1:0");
    for (int p = 0; p < MATCH_PLAYERS; ++p)
        EXPECT_EQ(g_aPlayer[p].m_fStamina, p == 5 ? 0.0f : 99.0f) << p;
}

TEST_F(ClockTest, OnlyTheFirstFiveTurnsOfAStoppageCount)
{
    SetClock(10, 0);
    g_iMatchState = STATE_THROW_IN;
    for (int k = 0; k < 5; ++k)
        AdvanceClockTurn();
    EXPECT_EQ(Clock(), "10:25");
    EXPECT_EQ(g_iStoppageTurns, 5);
    // Turns six and seven still raise the stoppage count but add no time, so the clock keeps the 5
    // * 5 = 25 seconds it has.
    AdvanceClockTurn();
    AdvanceClockTurn();
    EXPECT_EQ(Clock(), "10:25");
    EXPECT_EQ(g_iStoppageTurns, 7);
    // Back in open play the count starts again.
    g_iMatchState = STATE_OPEN_PLAY;
    AdvanceClockTurn();
    EXPECT_EQ(g_iStoppageTurns, 0);
    EXPECT_EQ(Clock(), "10:30");
    // The walk back stops the clock altogether.
    g_iMatchState = STATE_WALK_BACK;
    AdvanceClockTurn();
    EXPECT_EQ(Clock(), "10:30");
    EXPECT_EQ(g_iStoppageTurns, 0);
}

TEST_F(ClockTest, AddedSecondsStopTwoMinutesShortOfTheHalf)
{
    // The limit is half * perHalf - 2 minutes: 43 and 88 for 45-minute halves, 2 * 3 - 2 = 4 for
    // the second of two three-minute halves. 42:40 plus 30 seconds would be 43:10 and is cut to
    // 43:0. Zero and negative amounts change nothing.
    struct Case { int half, perHalf, m, s, add; const char* want; };
    const Case cases[] = {
        {1, 45, 20, 0, 30, "20:30"},
        {1, 45, 42, 40, 30, "43:0"},   // stops at the limit
        {1, 45, 43, 0, 30, "43:0"},    // at the limit: nothing
        {1, 45, 42, 55, 5, "43:0"},
        {2, 45, 43, 0, 30, "43:30"},   // second half: limit 88
        {2, 45, 87, 50, 30, "88:0"},
        {1, 10, 7, 45, 30, "8:0"},
        {2, 3, 3, 30, 30, "4:0"},
        {1, 45, 20, 0, 0, "20:0"},
        {1, 45, 20, 0, -30, "20:0"},
    };
    for (const Case& c : cases) {
        g_iHalf = c.half;
        g_iMinutesPerHalf = c.perHalf;
        SetClock(c.m, c.s);
        AdvanceClockSeconds(c.add);
        EXPECT_EQ(Clock(), c.want) << c.half << " " << c.m << ":" << c.s << " + " << c.add;
    }
    // Added seconds drain nobody, and at the limit not even the text is rebuilt.
    EXPECT_EQ(g_aPlayer[3].m_fStamina, 100.0f);
    g_iHalf = 1;
    g_iMinutesPerHalf = 45;
    SetClock(43, 0);
    g_SinkLog.labels.clear();
    AdvanceClockSeconds(30);
    EXPECT_TRUE(g_SinkLog.labels.empty());
}

TEST_F(ClockTest, ClockText)
{
    struct Case { int m, s; const char* want; };
    // The pieces depend on the digits: a one-digit minute has T489 before it and a one-digit
    // second T492, two digits have neither, and zero is replaced by a piece of its own.
    const Case cases[] = {
        {0, 0, "T488T490T491"},   {5, 5, "T4895T490T4925"},   {12, 30, "12T49030"},
        {9, 55, "T4899T49055"},  {10, 10, "10T49010"},       {90, 0, "90T490T491"},
    };
    for (const Case& c : cases) {
        SetClock(c.m, c.s);
        UpdateClockText();
        EXPECT_STREQ(g_szClockText, c.want);
        EXPECT_EQ(g_SinkLog.labels.back(), std::string("31:") + c.want);
    }
}

TEST_F(ClockTest, StaminaByStateAndMinute)
{
    struct Case { int state, stoppage, minute; bool runs; float start, want; };
    // Running in open play costs 1. Standing gives 0.75 up to minute 70, 0.5 up to 77 and 0.25
    // after that. In the first five stoppage turns the gain doubles and running costs nothing, so
    // minute 71 gives 1.0. Results stay within 0 and 100.
    const Case cases[] = {
        {STATE_OPEN_PLAY, 0, 10, true, 50.0f, 49.0f},
        {STATE_OPEN_PLAY, 0, 10, true, 0.5f, 0.0f},
        {STATE_OPEN_PLAY, 0, 70, false, 50.0f, 50.75f},
        {STATE_OPEN_PLAY, 0, 71, false, 50.0f, 50.5f},
        {STATE_OPEN_PLAY, 0, 77, false, 50.0f, 50.5f},
        {STATE_OPEN_PLAY, 0, 78, false, 50.0f, 50.25f},
        {STATE_OPEN_PLAY, 0, 10, false, 99.9f, 100.0f},
        {STATE_THROW_IN, 0, 70, true, 50.0f, 51.5f},    // everybody recovers at a restart
        {STATE_THROW_IN, 4, 71, false, 50.0f, 51.0f},
        {STATE_CORNER, 1, 80, false, 50.0f, 50.5f},
        {STATE_GOAL, 5, 10, true, 50.0f, 50.0f},        // from the fifth stoppage turn on: nothing
        {STATE_FOUL, 0, 10, false, 99.5f, 100.0f},
    };
    for (const Case& c : cases) {
        g_iMatchState = c.state;
        g_iStoppageTurns = c.stoppage;
        SetClock(c.minute, 0);
        g_aPlayer[4].m_fStamina = c.start;
        D3DXVECTOR3 pos = PlayerPos(4);
        // A destination equal to the position means standing. Setting it afresh removes the shift
        // of an earlier case; the 0.0011 added below is just enough to count as running.
        g_aPlayer[4].m_vDestination = pos;
        if (c.runs)
            g_aPlayer[4].m_vDestination.z += 0.0011f;
        UpdateStamina(0, 11);
        EXPECT_FLOAT_EQ(g_aPlayer[4].m_fStamina, c.want)
            << "state " << c.state << " stoppage " << c.stoppage << " minute " << c.minute;
    }
    // A move of a millimetre or less, or only in height (a jump), is standing still.
    g_iMatchState = STATE_OPEN_PLAY;
    SetClock(10, 0);
    g_aPlayer[4].m_fStamina = 50.0f;
    g_aPlayer[4].m_vDestination = PlayerPos(4);
    g_aPlayer[4].m_vDestination.x += 0.001f;
    g_aPlayer[4].m_vDestination.y = 1.0f;
    UpdateStamina(4, 5);
    EXPECT_FLOAT_EQ(g_aPlayer[4].m_fStamina, 50.75f);
    // Only the range given.
    g_aPlayer[15].m_fStamina = 50.0f;
    UpdateStamina(0, 11);
    EXPECT_EQ(g_aPlayer[15].m_fStamina, 50.0f);
}

TEST_F(ClockTest, InjuredPlayerNeverShowsMoreThanHisCap)
{
    // The cap bounds both ways of gaining: recovery from 9.5 ends at 10, and RestoreStamina lifts
    // 4 to 10 here but 60 to 100 for player 8. A drain still takes 10 down to 9.
    g_aPlayer[7].m_fStaminaCap = 10.0f;
    g_aPlayer[7].m_fStamina = 9.5f;
    g_iMatchState = STATE_THROW_IN;
    UpdateStamina(0, 11);
    EXPECT_EQ(g_aPlayer[7].m_fStamina, 10.0f);
    g_aPlayer[7].m_fStamina = 4.0f;
    RestoreStamina(0, MATCH_PLAYERS);
    EXPECT_EQ(g_aPlayer[7].m_fStamina, 10.0f);
    g_aPlayer[8].m_fStamina = 60.0f;
    RestoreStamina(0, MATCH_PLAYERS);
    EXPECT_EQ(g_aPlayer[8].m_fStamina, 100.0f);
    DrainStamina(7, 8);
    EXPECT_EQ(g_aPlayer[7].m_fStamina, 9.0f);
}

// Shorter halves reach the rules' minute marks at the same share of the match.
TEST_F(ClockTest, MinuteMarksScaleWithTheHalf)
{
    struct Case { int perHalf, mark, want; };
    // The mark is multiplied by perHalf / 45 and rounded to the nearest minute: 70 * 10 / 45 =
    // 15.6 gives 16, 80 * 3 / 45 = 5.3 gives 5. A half length of 0 counts as 3, and 99 counts as
    // 45.
    const Case cases[] = {{45, 70, 70}, {45, 77, 77}, {45, 80, 80}, {30, 70, 47}, {30, 75, 50},
                          {10, 70, 16}, {10, 77, 17}, {3, 70, 5},   {3, 80, 5},   {0, 70, 5},
                          {99, 70, 70}};
    for (const Case& c : cases) {
        g_iMinutesPerHalf = c.perHalf;
        EXPECT_EQ(ScaledMatchMinute(c.mark), c.want) << c.perHalf << " / " << c.mark;
    }
    // With ten-minute halves, recovery slows after minute 16.
    g_iMinutesPerHalf = 10;
    g_iMatchState = STATE_OPEN_PLAY;
    SetClock(17, 0);
    g_aPlayer[2].m_fStamina = 50.0f;
    // Minute 17 is past the first mark but not past the second, since 77 scales to 17, so the gain
    // is 0.5 and not 0.25.
    UpdateStamina(2, 3);
    EXPECT_FLOAT_EQ(g_aPlayer[2].m_fStamina, 50.5f);
}

TEST_F(ClockTest, HalfTimeAndFullTime)
{
    struct Case { int perHalf, half, m; bool halfDue, fullDue; };
    const Case cases[] = {
        {45, 1, 44, false, false}, {45, 1, 45, true, false}, {45, 2, 45, false, false},
        {45, 2, 89, false, false}, {45, 2, 90, false, true}, {45, 3, 95, false, false},
        {3, 1, 3, true, false},    {3, 2, 6, false, true},   {0, 1, 3, true, false},
    };
    for (const Case& c : cases) {
        g_iMinutesPerHalf = c.perHalf;
        g_iHalf = c.half;
        SetClock(c.m, 0);
        EXPECT_EQ(IsHalfTimeDue(), c.halfDue) << c.perHalf << " half " << c.half << " min " << c.m;
        EXPECT_EQ(IsFullTimeDue(), c.fullDue) << c.perHalf << " half " << c.half << " min " << c.m;
    }

    // A whole 3-minute match by turns: half-time at 3:00, full time at 6:00.
    g_iMinutesPerHalf = 3;
    ResetMatchClock();
    g_iMatchState = STATE_OPEN_PLAY;
    int turns = 0;
    // The bound of 1000 turns ends the loop if the clock never gets there. Three minutes at 12
    // turns each make the 36 expected.
    while (!IsHalfTimeDue() && turns < 1000) {
        AdvanceClockTurn();
        ++turns;
    }
    EXPECT_EQ(turns, 36);
    EXPECT_EQ(Clock(), "3:0");
    for (int p = 0; p < MATCH_PLAYERS; ++p)
        g_aPlayer[p].m_fStamina = 40.0f;
    g_iStoppageTurns = 3;
    StartSecondHalfClock();
    EXPECT_EQ(g_iHalf, 2);
    EXPECT_EQ(g_iStoppageTurns, 0);
    EXPECT_EQ(g_aPlayer[0].m_fStamina, 90.0f);   // half-time recovery
    EXPECT_FALSE(IsHalfTimeDue());
    // A goal just before full time cannot push the clock there.
    SetClock(3, 55);
    // The limit is now 2 * 3 - 2 = 4 minutes, so 4:25 is cut to 4:0 and the last two minutes have
    // to be played in turns.
    AdvanceClockSeconds(30);
    EXPECT_EQ(Clock(), "4:0");
    while (!IsFullTimeDue() && turns < 1000) {
        AdvanceClockTurn();
        ++turns;
    }
    EXPECT_EQ(Clock(), "6:0");
    EndMatchClock();
    EXPECT_EQ(g_iHalf, 3);
    EXPECT_FALSE(IsFullTimeDue());
}

TEST(ClockState, SavedValuesAreChecked)
{
    // The arguments are minutes, seconds, half, half length and stoppage count. Seconds have to
    // lie on a five-second step, so 55 passes and 57 does not. Half lengths 2 and 46 fall just
    // outside the range of 3 to 45.
    EXPECT_TRUE(IsValidClockState(45, 55, 2, 45, 0));
    EXPECT_FALSE(IsValidClockState(45, 57, 2, 45, 0));
    EXPECT_FALSE(IsValidClockState(45, 60, 2, 45, 0));
    EXPECT_FALSE(IsValidClockState(-1, 0, 1, 45, 0));
    EXPECT_FALSE(IsValidClockState(10, 0, 4, 45, 0));
    EXPECT_FALSE(IsValidClockState(10, 0, 1, 2, 0));
    EXPECT_FALSE(IsValidClockState(10, 0, 1, 46, 0));
    EXPECT_FALSE(IsValidClockState(10, 0, 1, 45, -1));
}
