// Default teams, bench draws, club names, the copy onto the pitch, derived ratings, season sums.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Game/match/sim/squads.h"
#include "engine/core/random.h"
#include "engine/core/texts.h"
#include "records_fixture.h"

namespace {

// The shared table answers Random(9) with exactly the wanted values, in order.
void ScriptNines(const int* values, int count)
{
    // Entries past count stay zero, so a draw beyond the scripted ones yields 0. There is no
    // bounds check, so count must not exceed SHARED_RANDOM_COUNT.
    int32_t table[SHARED_RANDOM_COUNT] = {};
    // The added 8 makes the division round up. For 8 it gives 262152 / 9 = 29128, and 29128 * 9 /
    // 32768 is 8, while 29127 would still give 7.
    for (int k = 0; k < count; ++k)
        table[k] = (values[k] * 32768 + 8) / 9;   // smallest r with r * 9 / 32768 == value
    SetSharedRandomTable(table);
    g_bSharedRandom = 1;
    g_bNetworkGame = 1;
}

}  // namespace

// Adds nothing to PitchTest; the separate class only gives these tests their own suite name.
class SquadsTest : public PitchTest {};

TEST_F(SquadsTest, BenchDrawsFiveNumbersPerTeamInSlotOrder)
{
    // Team A's five draws, then team B's.
    const int draws[10] = {8, 0, 4, 2, 7, 3, 5, 1, 6, 0};
    // The script has to be in place before the teams are created, because the bench is drawn
    // inside CreateDefaultTeams.
    ScriptNines(draws, 10);
    CreateDefaultTeams();
    // Ten draws are used although the first and last of each team's five do not affect the result.
    // Dropping those two as useless would shift every later draw, and team B would get a different
    // bench.
    EXPECT_EQ(g_iSharedRandomPos, 10);
    for (int team = 0; team < 2; ++team) {
        // Team A has d[1..3] = 0, 4, 2 and so copies slots 1, 5 and 3; team B has 5, 1, 6 and
        // copies 6, 2 and 7.
        const int* d = draws + 5 * team;
        // Slot 11 is always the keeper and slot 15 the forward of slot 9, whatever was drawn.
        const int expectedFrom[5] = {0, 1 + d[1], 1 + d[2], 1 + d[3], 9};
        for (int k = 0; k < 5; ++k) {
            const SquadPlayer& sp = g_aSquad[team][11 + k];
            int from = expectedFrom[k];
            EXPECT_EQ(sp.m_iRole, g_aiDefaultRole[from]) << team << "/" << 11 + k;
            EXPECT_EQ(sp.m_iWide, g_aiDefaultWide[from]) << team << "/" << 11 + k;
            EXPECT_EQ(sp.m_iSide, g_aiDefaultSide[from]) << team << "/" << 11 + k;
            EXPECT_EQ(sp.m_fFormationX, g_afDefaultFormationX[from]) << team << "/" << 11 + k;
            EXPECT_EQ(sp.m_fFormationZ, g_afDefaultFormationZ[from]) << team << "/" << 11 + k;
        }
    }
    // Literal values here, because the loop above compares with the default tables themselves and
    // would not notice a wrong entry in them.
    EXPECT_EQ(g_aSquad[0][11].m_fFormationX, 6.0f);
    EXPECT_EQ(g_aSquad[0][11].m_fFormationZ, 42.0f);
}

TEST_F(SquadsTest, DefaultsByRole)
{
    CreateDefaultTeams();
    // The role sets most columns; the wide slots differ from the centre ones only in the two
    // speeds. A wide defender has 6 and 3.5 against 5 and 3, a wide midfielder 7 and 4 against 5
    // and 3.
    struct Case { int slot; float run, ballSpeed, shot[3], control, high, low, tackle, throwIn, setPiece, fitness; };
    const Case cases[] = {
        // keeper
        {0, 5, 3, {10, 10, 10}, 50, 0.1f, 0.1f, 80, 50, 10, 50},
        // wide defender, centre defender
        {1, 6, 3.5f, {20, 15, 10}, 30, 0.7f, 0.3f, 80, 70, 10, 70},
        {3, 5, 3, {20, 15, 10}, 30, 0.7f, 0.3f, 80, 70, 10, 70},
        // wide midfielder, centre midfielder
        {5, 7, 4, {40, 20, 10}, 50, 0.2f, 0.3f, 70, 50, 50, 90},
        {7, 5, 3, {40, 20, 10}, 50, 0.2f, 0.3f, 70, 50, 50, 90},
        // forward
        {9, 5, 3, {80, 50, 25}, 70, 0.6f, 0.5f, 25, 50, 30, 70},
    };
    for (const Case& c : cases) {
        const float* a = g_aSquad[1][c.slot].m_afAttribute;
        EXPECT_EQ(a[ATTR_RUN_SPEED], c.run) << c.slot;
        EXPECT_EQ(a[ATTR_BALL_SPEED], c.ballSpeed) << c.slot;
        EXPECT_EQ(a[ATTR_SHOT_SHORT], c.shot[0]) << c.slot;
        EXPECT_EQ(a[ATTR_SHOT_MEDIUM], c.shot[1]) << c.slot;
        EXPECT_EQ(a[ATTR_SHOT_LONG], c.shot[2]) << c.slot;
        EXPECT_EQ(a[ATTR_CONTROL], c.control) << c.slot;
        EXPECT_EQ(a[ATTR_HIGH_BALL], c.high) << c.slot;
        EXPECT_EQ(a[ATTR_LOW_BALL], c.low) << c.slot;
        EXPECT_EQ(a[ATTR_TACKLING], c.tackle) << c.slot;
        EXPECT_EQ(a[ATTR_THROW_IN], c.throwIn) << c.slot;
        EXPECT_EQ(a[ATTR_SET_PIECE], c.setPiece) << c.slot;
        EXPECT_EQ(a[ATTR_FITNESS], c.fitness) << c.slot;
        EXPECT_EQ(a[ATTR_TURN_RATE], 0.5f) << c.slot;
        // This 1.0 is only the starting value. Copying the squad to the pitch replaces it with a
        // derived one.
        EXPECT_EQ(a[ATTR_CURVE], 1.0f) << c.slot;
    }
    // Midfielders' passing.
    EXPECT_EQ(g_aSquad[0][8].m_afAttribute[ATTR_PASS_SHORT], 80.0f);
    EXPECT_EQ(g_aSquad[0][8].m_afAttribute[ATTR_PASS_LONG], 60.0f);
    EXPECT_EQ(g_aSquad[0][9].m_afAttribute[ATTR_PASS_SHORT], 60.0f);
    // An unknown role takes the forward column.
    SquadPlayer sp;
    memset(&sp, 0, sizeof(sp));
    // Base values go in first and the role then adjusts them, so the two calls must keep this
    // order.
    SetBaseAttributes(&sp);
    sp.m_iRole = 9;
    ApplyRoleAdjustments(&sp);
    EXPECT_EQ(sp.m_afAttribute[ATTR_SHOT_SHORT], 80.0f);
}

TEST_F(SquadsTest, NamesComeFromTheClubTexts)
{
    CreateDefaultTeams();
    EXPECT_STREQ(g_aszTeamName[0], "T558");
    EXPECT_STREQ(g_aszTeamName[1], "T559");
    EXPECT_STREQ(g_aSquad[0][0].m_szName, "T560");
    EXPECT_STREQ(g_aSquad[0][15].m_szName, "T575");
    EXPECT_STREQ(g_aSquad[1][0].m_szName, "T832");   // club 1 uses the last set

    // Sets of 16 player names start at text 560, and the team names follow at 848 + club. Club 0
    // has the first set and clubs 2 to 17 have 560 + 16 * (club - 1), so club 16 starts at 800.
    // Club 1 has the set at 832. A club outside 0 to 17 gets that set too, but with team name 865
    // instead of 849.
    struct Case { int club; int firstName; int teamName; };
    const Case cases[] = {{0, 560, 848}, {1, 832, 849}, {2, 576, 850}, {16, 800, 864},
                          {17, 816, 865}, {18, 832, 865}, {-1, 832, 865}};
    for (const Case& c : cases) {
        SetClubPlayerNames(1, c.club);
        SetClubTeamName(1, c.club);
        // The right-hand side is a std::string, so EXPECT_EQ compares the characters and not the
        // addresses.
        EXPECT_EQ(g_aSquad[1][0].m_szName, "T" + std::to_string(c.firstName)) << c.club;
        EXPECT_EQ(g_aSquad[1][15].m_szName, "T" + std::to_string(c.firstName + 15)) << c.club;
        EXPECT_EQ(g_aszTeamName[1], "T" + std::to_string(c.teamName)) << c.club;
    }
}

TEST_F(SquadsTest, LongNamesAreCutAndTerminated)
{
    std::string file;
    for (int i = 0; i < 900; ++i) {
        // Text 558 is the first one used as a name. From there on each text has 40 characters,
        // longer than any of the name fields checked below.
        std::string text = i >= 558 ? std::string(40, 'a' + i % 26) : "x";
        file += "t \"" + text + "\"\n";
    }
    InitTextResources();
    LoadTextResourceFromMemory(file.data(), file.size());
    CreateDefaultTeams();
    EXPECT_EQ(strlen(g_aszTeamName[0]), 11u);
    EXPECT_EQ(strlen(g_aSquad[0][3].m_szName), 27u);
    CopySquadToPitch(0, 0);
    // The copy to the pitch cuts a second time: the 27 characters kept in the squad become 14,
    // plus the terminator.
    EXPECT_EQ(strlen(g_aPlayer[3].m_szName), 14u);
    EXPECT_EQ(g_aPlayer[3].m_szName[14], '\0');
}

TEST_F(SquadsTest, ResetKeepsNamesAppearancesAndStatistics)
{
    CreateDefaultTeams();
    // A reference into the squad, so the checks after the reset read the live entry and not an
    // earlier copy.
    SquadPlayer& sp = g_aSquad[0][4];
    strcpy(sp.m_szName, "Edited");
    sp.m_iAppearances = 7;
    sp.m_Season.m_iGoals = 3;
    sp.m_Match.m_iShots = 2;
    sp.m_iRole = ROLE_FORWARD;
    sp.m_afAttribute[ATTR_TACKLING] = 99.0f;
    sp.m_fFormationX = 70.0f;
    ResetTeamToDefaults(0);
    EXPECT_STREQ(sp.m_szName, "Edited");
    EXPECT_EQ(sp.m_iAppearances, 7);
    EXPECT_EQ(sp.m_Season.m_iGoals, 3);
    EXPECT_EQ(sp.m_Match.m_iShots, 2);
    // Role, attributes and formation are what the reset restores; slot 4 is a defender by default.
    EXPECT_EQ(sp.m_iRole, ROLE_DEFENDER);
    EXPECT_EQ(sp.m_afAttribute[ATTR_TACKLING], 80.0f);
    EXPECT_EQ(sp.m_fFormationX, 23.0f);
}

TEST_F(SquadsTest, CopyToPitchFillsTheStartersAndDerives)
{
    CreateDefaultTeams();
    strcpy(g_aSquad[1][7].m_szName, "Seven");
    // Pitch index 18 is team B's slot 7, as 11 + 7. The stamina starts away from 100 so that the
    // refill shows.
    g_aPlayer[18].m_fStamina = 12.0f;
    g_aPlayer[18].m_iModel = 18;
    CopySquadToPitch(1, 1);
    const MatchPlayer& mp = g_aPlayer[18];
    EXPECT_STREQ(mp.m_szName, "Seven");
    EXPECT_EQ(mp.m_iRole, ROLE_MIDFIELDER);
    EXPECT_EQ(mp.m_fFormationX, 40.0f);   // team A's view; mirroring is the referee's
    EXPECT_EQ(mp.m_fFormationZ, 34.0f);
    EXPECT_EQ(mp.m_fStamina, 100.0f);
    EXPECT_EQ(mp.m_iModel, 18);            // left to the scene set-up
    // No longer the base 1.0, which shows that the copy also computes the derived ratings.
    EXPECT_NEAR(mp.m_afAttribute[ATTR_CURVE], 0.4444f, 1e-3f);
    // Out-of-range sides and teams change nothing.
    g_aPlayer[0].m_fStamina = 5.0f;
    CopySquadToPitch(2, 0);
    CopySquadToPitch(0, -1);
    EXPECT_EQ(g_aPlayer[0].m_fStamina, 5.0f);
}

TEST_F(SquadsTest, DerivedRatings)
{
    struct Case { const char* what; float pass[3], shot[3], lowBall, tackling, control, ballTurn;
                  float setPiece, resistance, curve; };
    // Set piece is (three passes + three shots + 100 * low ball) / 7, and resistance is (tackling
    // + control + 100 * ball turn) / 3. With all at 50 that is (300 + 30) / 7 = 47.14 and (100 +
    // 40) / 3 = 46.67. Only the curve is clamped, to 0.1 up to 10; a set piece of 1200 / 7 stands
    // as it is.
    const Case cases[] = {
        {"all 50", {50, 50, 50}, {50, 50, 50}, 0.3f, 50, 50, 0.4f, (300 + 30) / 7.0f, (100 + 40) / 3.0f, 0.1f},
        {"all 100", {100, 100, 100}, {100, 100, 100}, 1.0f, 100, 100, 1.0f, 700 / 7.0f, 300 / 3.0f, 10.0f},
        {"below 50", {10, 10, 10}, {10, 10, 10}, 0.1f, 10, 10, 0.1f, 70 / 7.0f, 30 / 3.0f, 0.1f},
        {"past 100 clamps", {200, 200, 200}, {200, 200, 200}, 0.0f, 0, 0, 0.0f, 1200 / 7.0f, 0.0f, 10.0f},
        {"default keeper", {60, 50, 40}, {10, 10, 10}, 0.1f, 80, 50, 0.4f, 190 / 7.0f, 170 / 3.0f, 0.1f},
    };
    for (const Case& c : cases) {
        // One player serves all the cases, so each case must write all ten inputs or values from
        // the previous one would carry over.
        float* a = g_aPlayer[2].m_afAttribute;
        for (int k = 0; k < 3; ++k) {
            // Relies on the short, medium and long attributes being consecutive, in that order.
            a[ATTR_PASS_SHORT + k] = c.pass[k];
            a[ATTR_SHOT_SHORT + k] = c.shot[k];
        }
        a[ATTR_LOW_BALL] = c.lowBall;
        a[ATTR_TACKLING] = c.tackling;
        a[ATTR_CONTROL] = c.control;
        a[ATTR_BALL_TURN_RATE] = c.ballTurn;
        ComputeDerivedRatings(2);
        EXPECT_NEAR(a[ATTR_SET_PIECE], c.setPiece, 1e-3f) << c.what;
        EXPECT_NEAR(a[ATTR_RESISTANCE], c.resistance, 1e-3f) << c.what;
        EXPECT_NEAR(a[ATTR_CURVE], c.curve, 1e-5f) << c.what;
    }
}

TEST_F(SquadsTest, SeasonTotals)
{
    CreateDefaultTeams();
    g_aSquad[0][2].m_Match.m_iGoals = 2;
    g_aSquad[0][2].m_Match.m_aiPasses[2] = 5;
    g_aSquad[0][2].m_Match.m_fPossession = 15.0f;
    g_aSquad[0][2].m_Season.m_iGoals = 1;
    g_aSquad[0][2].m_Season.m_fPossession = 2.5f;
    // The substitution itself already counts this appearance, so the season sum must not add
    // another.
    g_aSquad[1][13].m_iAppearances = 1;   // came on as a substitute
    g_aSquad[1][13].m_Match.m_iTacklesWon = 4;
    AccumulateSeasonStats();
    EXPECT_EQ(g_aSquad[0][2].m_Season.m_iGoals, 3);
    EXPECT_EQ(g_aSquad[0][2].m_Season.m_aiPasses[2], 5);
    // 2.5 + 15 is exact in a float, so no tolerance is needed.
    EXPECT_EQ(g_aSquad[0][2].m_Season.m_fPossession, 17.5f);
    // Since the match figures remain, a second call would add them to the season again.
    EXPECT_EQ(g_aSquad[0][2].m_Match.m_iGoals, 2);   // not cleared here
    EXPECT_EQ(g_aSquad[1][13].m_Season.m_iTacklesWon, 4);
    for (int t = 0; t < 2; ++t) {
        for (int s = 0; s < 11; ++s)
            EXPECT_EQ(g_aSquad[t][s].m_iAppearances, 1) << t << "/" << s;
        // Only slots 0 to 10 gain an appearance here; an unused bench player stays at 0.
        EXPECT_EQ(g_aSquad[t][11].m_iAppearances, 0);
        EXPECT_EQ(g_aSquad[t][15].m_iAppearances, 0);
    }
    EXPECT_EQ(g_aSquad[1][13].m_iAppearances, 1);
}

TEST_F(SquadsTest, MatchStatsOfADamagedSlotAreNone)
{
    // Pitch index 12 belongs to team B, and the squad slot, not the pitch position, selects the
    // statistics.
    g_aPlayer[12].m_iSquadSlot = 4;
    EXPECT_EQ(GetMatchStats(12), &g_aSquad[1][4].m_Match);
    // Slot 16 and player 22 are each one past the last valid index, 15 and 21.
    g_aPlayer[12].m_iSquadSlot = 16;
    EXPECT_EQ(GetMatchStats(12), nullptr);
    EXPECT_EQ(GetMatchStats(22), nullptr);
}
