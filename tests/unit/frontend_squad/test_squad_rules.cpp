// The squad rules as tables of cases: steps and costs, limits, the rating, map clicks, the
// computer's formation and spending, sorting and swapping, and the kit list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "frontend_fixture.h"
#include "Game/frontend/squad_rules.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/squads.h"
#include "engine/core/random.h"

namespace {

// Runs the squad editor's rules against tables of inputs and expected results: buying and selling
// attribute steps, the rating, placing players on the map, the computer's choices, and the kit
// list. The rules work on shared globals, mainly g_aSquad, g_aiAbilityPoints, g_iEditTeam and the
// kit arrays, so a test first sets the values it depends on, then calls a rule and reads the same
// globals back. Table loops put those values back for each case where an earlier case could affect
// the next. The kit scans also read a real kit folder, which those tests empty and refill.
class SquadRulesTest : public FrontendTest {};

// Goes through g_aSquadColumns because a column's place on screen need not equal its attribute
// index. It returns a reference, so tests both set and read the stored value with it.
float& Value(int column, int slot, int team = 0)
{
    return g_aSquad[team][slot].m_afAttribute[g_aSquadColumns[column].m_iAttribute];
}

// Each column owns a run of 20 sprite numbers, and StepAttribute accepts only the first of each
// run.
int Base(int column) { return SQUAD_VALUE_FIRST + 20 * column; }

// These are positions in g_aSquadColumns, so they must change with the order of that table.
enum Column { RUN = 0, TURN = 1, CONTROL = 2, FITNESS = 3, HIGH_BALL = 5, LOW_BALL = 6, BALL_SPEED = 8, BALL_TURN = 12 };

// The first values are the starting state and the call; changed, end and pointsAfter are what must
// hold afterwards. A refused step must leave both the value and the points alone.
struct StepCase {
    const char* what;
    int column;
    float start;
    bool raise;
    int points;
    bool changed;
    float end;
    int pointsAfter;
};

// A step costs or returns 5 points, and a raise needs only a balance above zero, so 1 point buys a
// raise and leaves -4. A raise cut short by the maximum still costs the full 5: control goes from
// 98 to 100 and points from 10 to 5. Control at 52 lowers to 45, not 47, because the result must
// be a whole step.
TEST_F(SquadRulesTest, OneStepTable)
{
    const StepCase cases[] = {
        {"run speed 9.5 up", RUN, 9.5f, true, 100, true, 10.0f, 95},
        {"run speed at 10 refused", RUN, 10.0f, true, 100, false, 10.0f, 100},
        {"run speed 5 down refused", RUN, 5.0f, false, 100, false, 5.0f, 100},
        {"run speed 7 down", RUN, 7.0f, false, 100, true, 6.5f, 105},
        {"ball speed 3.0 up", BALL_SPEED, 3.0f, true, 100, true, 3.5f, 95},
        {"ball speed 3.0 down refused", BALL_SPEED, 3.0f, false, 100, false, 3.0f, 100},
        {"ball turn 0.4 up", BALL_TURN, 0.4f, true, 100, true, 0.45f, 95},
        {"ball turn 0.4 down refused", BALL_TURN, 0.4f, false, 100, false, 0.4f, 100},
        {"no points, no raise", CONTROL, 50.0f, true, 0, false, 50.0f, 0},
        {"no points, lowering still pays", CONTROL, 50.0f, false, 0, true, 45.0f, 5},
        {"one point is enough to raise", CONTROL, 50.0f, true, 1, true, 55.0f, -4},
        {"fitness floor 50", FITNESS, 50.0f, false, 10, false, 50.0f, 10},
        {"overshoot clamps at the top", CONTROL, 98.0f, true, 10, true, 100.0f, 5},
        {"off the steps, a lower lands on one", CONTROL, 52.0f, false, 10, true, 45.0f, 15},
        {"high ball from the minimum up", HIGH_BALL, 0.1f, true, 10, true, 0.15f, 5},
        {"high ball 0.3 down lands on a step", HIGH_BALL, 0.3f, false, 10, true, 0.25f, 15},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        Value(c.column, 4) = c.start;
        g_aiAbilityPoints[0] = c.points;
        EXPECT_EQ(StepAttribute(Base(c.column), 4, c.raise, false), c.changed);
        EXPECT_NEAR(Value(c.column, 4), c.end, 1e-6);
        EXPECT_EQ(g_aiAbilityPoints[0], c.pointsAfter);
    }
}

TEST_F(SquadRulesTest, RaisingThenLoweringNeverGainsPoints)
{
    // From each column's minimum: one raise, then lowers until refused; the points come back to
    // where they started and the value to its minimum (the float rule would give 5 more).
    for (int j = 0; j < SQUAD_COLUMNS; ++j) {
        SCOPED_TRACE(j);
        const SquadColumn& c = g_aSquadColumns[j];
        Value(j, 3) = c.m_fMin;
        g_aiAbilityPoints[0] = 100;
        ASSERT_TRUE(StepAttribute(Base(j), 3, true, false));
        int lowers = 0;
        // The limit on lowers ends the loop even if a step at the minimum were never refused, so
        // that failure shows up as a wrong count and not as a hang.
        while (StepAttribute(Base(j), 3, false, false) && lowers < 10)
            ++lowers;
        EXPECT_EQ(lowers, 1);
        EXPECT_EQ(g_aiAbilityPoints[0], 100);
        // The comparison is exact, so the value must return to the very same float, without
        // rounding left over from the raise.
        EXPECT_EQ(Value(j, 3), c.m_fMin);
    }
}

TEST_F(SquadRulesTest, EveryColumnTakesItsWholeRangeInSteps)
{
    for (int j = 0; j < SQUAD_COLUMNS; ++j) {
        SCOPED_TRACE(j);
        const SquadColumn& c = g_aSquadColumns[j];
        // Rounded because the float division can land just below a whole number. Run speed, from 5
        // to 10 in steps of 0.5, gives 10 steps.
        const int steps = (int)std::lround((c.m_fMax - c.m_fMin) / c.m_fStep);
        Value(j, 2) = c.m_fMin;
        // Enough points that only the maximum can stop the raises; a balance that ran out would
        // give a false count.
        g_aiAbilityPoints[0] = 10000;
        int raises = 0;
        while (StepAttribute(Base(j), 2, true, false))
            ++raises;
        EXPECT_EQ(raises, steps);
        // An exact match at the top rules out drift from adding the step again and again.
        EXPECT_EQ(Value(j, 2), c.m_fMax);
        int lowers = 0;
        while (StepAttribute(Base(j), 2, false, false))
            ++lowers;
        EXPECT_EQ(lowers, steps);
        EXPECT_EQ(g_aiAbilityPoints[0], 10000);
    }
}

TEST_F(SquadRulesTest, TurnRateTakesTenRaisesToItsTop)
{
    // From 0.5, ten steps of 0.05 reach 1.0 exactly. Plain repeated addition of 0.05 in floats
    // could stop just short and allow an eleventh raise. Ten raises at 5 points take 100 down to
    // 50.
    Value(TURN, 1) = 0.5f;
    g_aiAbilityPoints[0] = 100;
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(StepAttribute(Base(TURN), 1, true, false)) << i;
    EXPECT_EQ(Value(TURN, 1), 1.0f);
    EXPECT_FALSE(StepAttribute(Base(TURN), 1, true, false));
    EXPECT_EQ(g_aiAbilityPoints[0], 50);
}

TEST_F(SquadRulesTest, OnlyColumnBasesAndRealSlotsStep)
{
    g_aiAbilityPoints[0] = 100;
    EXPECT_FALSE(StepAttribute(282, 0, true, false));   // a value sprite, not a base
    // The value sprites end at 600, so this is the first number past the last column.
    EXPECT_FALSE(StepAttribute(601, 0, true, false));
    EXPECT_FALSE(StepAttribute(281, 16, true, false));
    EXPECT_FALSE(StepAttribute(281, -1, true, false));
    // A team number outside the squads must be refused before it is used as an index. It comes
    // last because it stays set for the rest of the test.
    g_iEditTeam = 5;
    EXPECT_FALSE(StepAttribute(281, 0, true, false));
    EXPECT_EQ(g_aiAbilityPoints[0], 100);
}

TEST_F(SquadRulesTest, RatingTable)
{
    // Divides by the shown scale so that every attribute reads as the same number on screen,
    // whatever units it is stored in.
    auto setAll = [](float shown) {
        for (int s = 0; s < SQUAD_SIZE; ++s)
            for (int j = 0; j < SQUAD_COLUMNS; ++j)
                Value(j, s) = shown / g_aSquadColumns[j].m_fShownScale;
    };
    setAll(100.0f);
    EXPECT_EQ(ComputeTeamRating(), 100);
    setAll(95.0f);   // 0.95 x 100 is 94.99999 in floats; the player reads 95
    EXPECT_EQ(ComputeTeamRating(), 95);
    setAll(50.0f);
    // The rating averages 11 players over 16 columns, which is 176 values. An excess of 175 adds
    // less than one whole point and is dropped; 176 adds exactly one. The value is far above the
    // column's top, so this also shows that the rating does not clamp.
    Value(CONTROL, 0) = 50.0f + 175.0f;   // 175 over: still 50, truncated
    EXPECT_EQ(ComputeTeamRating(), 50);
    Value(CONTROL, 0) = 50.0f + 176.0f;
    EXPECT_EQ(ComputeTeamRating(), 51);
    Value(CONTROL, 12) = 1000.0f;         // the bench does not count
    EXPECT_EQ(ComputeTeamRating(), 51);
    ResetTeamToDefaults(0);
    int defaults = ComputeTeamRating();
    // Only a loose range is required, so the default attributes can be tuned without changing this
    // test.
    EXPECT_GT(defaults, 20);
    EXPECT_LT(defaults, 80);
}

// The rows come in pairs on either side of a boundary. Downwards, 496 is the last defender row and
// 563 the first forward row; across, 72 is the last column of the left wing and 174 the first of
// the right.
TEST_F(SquadRulesTest, MapClickBoundaries)
{
    struct Case {
        int mx, my, role, wide, side;
    } cases[] = {
        {100, 496, ROLE_DEFENDER, 0, SIDE_CENTRE},   {100, 497, ROLE_MIDFIELDER, 0, SIDE_CENTRE},
        {100, 562, ROLE_MIDFIELDER, 0, SIDE_CENTRE}, {100, 563, ROLE_FORWARD, 0, SIDE_CENTRE},
        {72, 520, ROLE_MIDFIELDER, 1, SIDE_LEFT},    {73, 520, ROLE_MIDFIELDER, 0, SIDE_CENTRE},
        {173, 520, ROLE_MIDFIELDER, 0, SIDE_CENTRE}, {174, 520, ROLE_MIDFIELDER, 1, SIDE_RIGHT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mx) + "," + std::to_string(c.my));
        SetFormationFromPitch(5, c.mx, c.my);
        EXPECT_EQ(g_aSquad[0][5].m_iRole, c.role);
        EXPECT_EQ(g_aSquad[0][5].m_iWide, c.wide);
        EXPECT_EQ(g_aSquad[0][5].m_iSide, c.side);
    }
}

// The axes are crossed: the screen's vertical position gives formation X and its horizontal
// position gives formation Z. Down the map, 437 to 597 covers 4.5 to 59.525, about 0.344 a pixel.
TEST_F(SquadRulesTest, MapCoordinatesAndMarkersAreInverse)
{
    EXPECT_TRUE(IsInPitchMap(5, 437));
    EXPECT_TRUE(IsInPitchMap(245, 597));
    EXPECT_FALSE(IsInPitchMap(4, 500));
    EXPECT_FALSE(IsInPitchMap(100, 598));
    EXPECT_NEAR(PitchMapToFormationX(437), 4.5f, 1e-5);
    EXPECT_NEAR(PitchMapToFormationZ(5), 4.58f, 1e-5);
    EXPECT_NEAR(PitchMapToFormationX(597), 59.525f, 1e-4);
    EXPECT_NEAR(PitchMapToFormationZ(245), 79.54f, 1e-4);
    for (int mx : {5, 60, 133, 245})
        for (int my : {437, 470, 597}) {
            // The marker's corner lies 8 pixels left of the clicked point and 4 above it, so the
            // way back returns the click less those offsets.
            EXPECT_NEAR(FormationToMarkerLeft(PitchMapToFormationZ(mx)), mx - 8.0f, 1e-3);
            EXPECT_NEAR(FormationToMarkerTop(PitchMapToFormationX(my)), my - 4.0f, 1e-3);
        }
}

TEST_F(SquadRulesTest, ComputerFormationGivesEachVariantOnThePitch)
{
    // The expected changes of each variant, written out independently of the code.
    struct Expect {
        // Offsets are added to the default formation of the same slot. Slot 0 has an entry but is
        // not compared, as the loops start at 1.
        float dx[11], dz[11];
        int role7;
        int role1;
        int wide5;
    };
    const Expect variants[6] = {
        {{}, {}, ROLE_MIDFIELDER, ROLE_DEFENDER, 1},
        {{0, 7.7f, 7.7f, 1.7f, 1.7f, 3.7f, 3.7f, 3.7f, 3.7f, 0, 0}, {0, 0, 0, 0, 0, 3.1f, -3.1f, 3.1f, -3.1f, 0, 0},
         ROLE_MIDFIELDER, ROLE_DEFENDER, 1},
        {{0, 1.7f, 1.7f, 0, 0, 0, 0, -10.7f, 0, 0, -3.1f}, {0, 0, 0, 0, 0, 13.1f, -13.1f, 7.1f, -7.1f, 0, 0},
         ROLE_MIDFIELDER, ROLE_DEFENDER, 1},
        {{0, 11.7f, 11.7f, 0, 0, 0, 0, -18.7f, 0, 0, 0}, {0, 0, 0, 0, 0, 13.1f, -13.1f, 7.1f, -7.1f, 0, 0},
         ROLE_DEFENDER, ROLE_DEFENDER, 1},
        {{0, 17.7f, 17.7f, 0, 0, 0, 0, -18.7f, 0, 0, 0}, {0, 0, 0, 0, 0, 13.1f, -13.1f, 7.1f, -7.1f, 0, 0},
         ROLE_DEFENDER, ROLE_MIDFIELDER, 0},
        {{0, 7.7f, 7.7f, 1.7f, 1.7f, 0, 0, 17.7f, 0, 0, 0}, {0, 0, 0, 0, 0, 13.1f, -13.1f, -7.1f, -7.1f, 0, 0},
         ROLE_FORWARD, ROLE_DEFENDER, 1},
    };
    std::set<int> seen;
    // Stops once all six variants have turned up. The seeds are fixed, so a run that misses one
    // misses it every time.
    for (uint32_t seed = 1; seed < 400 && seen.size() < 6; ++seed) {
        // The product wraps at 32 bits, which is well defined for unsigned numbers: seed 2 becomes
        // 1013904226.
        SeedRandom(seed * 2654435761u);   // small seeds all start with a small first number
        // Set to the other team so that the check after the call proves it switched the edited
        // team to 1.
        g_iEditTeam = 0;
        ApplyComputerFormation(1, 1);
        EXPECT_EQ(g_iEditTeam, 1);
        const SquadPlayer* s = g_aSquad[1];
        int found = -1;
        for (int v = 0; v < 6 && found < 0; ++v) {
            // The role and wide values have to match as well as the positions. The squad is not
            // reset between seeds, so the offsets must be applied to the defaults each time; if
            // they built up, a later seed would match no variant.
            bool match = s[7].m_iRole == variants[v].role7 && s[1].m_iRole == variants[v].role1 &&
                         s[5].m_iWide == variants[v].wide5;
            for (int i = 1; i < 11 && match; ++i)
                match = std::fabs(s[i].m_fFormationX - (g_afDefaultFormationX[i] + variants[v].dx[i])) < 1e-4f &&
                        std::fabs(s[i].m_fFormationZ - (g_afDefaultFormationZ[i] + variants[v].dz[i])) < 1e-4f;
            if (match)
                found = v;
        }
        ASSERT_GE(found, 0) << "seed " << seed << " gave no known variant";
        seen.insert(found);
        for (int i = 1; i < 11; ++i) {
            // The limits are strict, so a player standing exactly on a line also fails.
            EXPECT_GT(s[i].m_fFormationX, PITCH_GOAL_LINE_LOW_X);
            EXPECT_LT(s[i].m_fFormationX, PITCH_GOAL_LINE_HIGH_X);
            EXPECT_GT(s[i].m_fFormationZ, PITCH_TOUCHLINE_LOW_Z);
            EXPECT_LT(s[i].m_fFormationZ, PITCH_TOUCHLINE_HIGH_Z);
        }
    }
    EXPECT_EQ(seen.size(), 6u);
}

TEST_F(SquadRulesTest, ComputerSpendingTable)
{
    struct Case {
        const char* what;
        int points;
        bool allMax;
        int expectMax;   // points left at most
    } cases[] = {
        {"all at their top keeps its points", 500, true, 500},
        {"defaults spend down to the last step", 500, false, 4},
        {"four points buy nothing", 4, false, 4},
        {"nothing to spend", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed for each case because the first one leaves every attribute at its top, where no
        // points could be spent.
        ResetTeamToDefaults(1);
        if (c.allMax) {
            for (int s = 0; s < SQUAD_SIZE; ++s)
                for (int j = 0; j < SQUAD_COLUMNS; ++j)
                    Value(j, s, 1) = g_aSquadColumns[j].m_fMax;
        }
        g_aiAbilityPoints[1] = c.points;
        // A marker for the other team: spending for team 1 must not touch it.
        g_aiAbilityPoints[0] = 77;
        SpendComputerPoints(1, 1);
        EXPECT_EQ(g_iEditTeam, 1);
        EXPECT_LE(g_aiAbilityPoints[1], c.expectMax);
        // The balance may end as low as -4, since a last step can be bought with a single point.
        // With everything at its top, nothing may be spent at all.
        EXPECT_GE(g_aiAbilityPoints[1], c.allMax ? c.points : -4);
        EXPECT_EQ(g_aiAbilityPoints[0], 77);
        if (c.allMax) {
            EXPECT_EQ(g_aiAbilityPoints[1], c.points);
        }
    }
}

TEST_F(SquadRulesTest, ComputerSpendingStartsWithTheKeepersRunSpeed)
{
    ResetTeamToDefaults(1);
    float before = Value(RUN, 0, 1);
    // Exactly one step's price, so the first purchase is the only one and shows where the spending
    // order begins: slot 0, column 0.
    g_aiAbilityPoints[1] = 5;
    SpendComputerPoints(1, 1);
    EXPECT_EQ(g_aiAbilityPoints[1], 0);
    EXPECT_EQ(Value(RUN, 0, 1), before + 0.5f);
}

// Roles sort upwards, and within a role the sides sort downwards. The role 1 players N3, N5, N7
// and N10 have sides 0, 3, 2 and 0, giving N5, N7, N3, N10; the tie between N3 and N10 keeps their
// earlier order.
TEST_F(SquadRulesTest, SortByRoleThenSideKeepsEachPlayersFormation)
{
    const int roles[11] = {0, 3, 2, 1, 3, 1, 2, 1, 2, 2, 1};
    const int sides[11] = {0, 0, 2, 0, 3, 3, 0, 2, 3, 0, 0};
    for (int s = 0; s < 11; ++s) {
        g_aSquad[0][s].m_iRole = roles[s];
        g_aSquad[0][s].m_iSide = sides[s];
        g_aSquad[0][s].m_fFormationX = 100.0f + s;
        std::snprintf(g_aSquad[0][s].m_szName, SQUAD_NAME_LEN, "N%d", s);
    }
    SortSquadByRole();
    const char* order[11] = {"N0", "N5", "N7", "N3", "N10", "N8", "N2", "N6", "N9", "N4", "N1"};
    for (int s = 0; s < 11; ++s) {
        EXPECT_STREQ(g_aSquad[0][s].m_szName, order[s]) << s;
        // Formation X was set to 100 plus the original slot, so slot 1, now holding N5, must read
        // 105. Sorting moves the formation with the player, unlike SwapSquadSlots.
        EXPECT_EQ(g_aSquad[0][s].m_fFormationX, 100.0f + std::atoi(order[s] + 1)) << s;
    }
}

TEST_F(SquadRulesTest, SwapKeepsTheFormationWithTheSlot)
{
    // Copies taken before the swap. Name and attributes must change places, while position, role
    // and side stay with the slot, so a substitute takes over the place of the player he replaces.
    SquadPlayer a = g_aSquad[0][4], b = g_aSquad[0][13];
    SwapSquadSlots(4, 13);
    EXPECT_STREQ(g_aSquad[0][4].m_szName, b.m_szName);
    EXPECT_STREQ(g_aSquad[0][13].m_szName, a.m_szName);
    EXPECT_EQ(g_aSquad[0][4].m_afAttribute[ATTR_CONTROL], b.m_afAttribute[ATTR_CONTROL]);
    EXPECT_EQ(g_aSquad[0][4].m_fFormationX, a.m_fFormationX);
    EXPECT_EQ(g_aSquad[0][4].m_iRole, a.m_iRole);
    EXPECT_EQ(g_aSquad[0][13].m_fFormationZ, b.m_fFormationZ);
    EXPECT_EQ(g_aSquad[0][13].m_iSide, b.m_iSide);
}

// The text number is 253 plus the column, with 20 sprites to a column: for 600, (600 - 281) / 20
// is 15, giving 268. Anything outside 281 to 600 has no text and gives 0.
TEST_F(SquadRulesTest, ColumnHelpTexts)
{
    EXPECT_EQ(SquadColumnHelpText(281), 253);
    EXPECT_EQ(SquadColumnHelpText(300), 253);
    EXPECT_EQ(SquadColumnHelpText(301), 254);
    EXPECT_EQ(SquadColumnHelpText(600), 268);
    EXPECT_EQ(SquadColumnHelpText(280), 0);
    EXPECT_EQ(SquadColumnHelpText(601), 0);
    EXPECT_EQ(SquadColumnHelpText(0), 0);
}

// ---- Kit list ----

std::vector<std::string> Kits()
{
    std::vector<std::string> v;
    for (int i = 0; i < g_iKitCount; ++i)
        v.push_back(g_aszKitFile[i]);
    return v;
}

// The first case ends with kitbbpb.tga at 0 and kitwwpw.tga at 1, though they start at 2 and 0.
// With neither present, the order is left as it was.
TEST_F(SquadRulesTest, DefaultKitsComeFirst)
{
    struct Case {
        std::vector<const char*> in;
        std::vector<std::string> out;
    } cases[] = {
        {{"kitwwpw.tga", "kitx.tga", "kitbbpb.tga"}, {"kitbbpb.tga", "kitwwpw.tga", "kitx.tga"}},
        {{"kita.tga", "kitb.tga", "kitc.tga"}, {"kita.tga", "kitb.tga", "kitc.tga"}},
        // Alone, team B's default stays where it is: nothing is swapped past the list's end.
        {{"kitwwpw.tga"}, {"kitwwpw.tga"}},
        {{"kitbbpb.tga"}, {"kitbbpb.tga"}},
        {{"kitwwpw.tga", "kitbbpb.tga"}, {"kitbbpb.tga", "kitwwpw.tga"}},
        {{"kitKITBBPB.tga", "kitwwpw.tga"}, {"kitKITBBPB.tga", "kitwwpw.tga"}},   // exact names only
    };
    for (const Case& c : cases) {
        SetKitList(c.in.data(), (int)c.in.size());
        OrderDefaultKits();
        EXPECT_EQ(Kits(), c.out);
    }
}

TEST_F(SquadRulesTest, StaleNamesNeverComeBack)
{
    ListFixtureKits();
    const char* one[] = {"kitwwpw.tga"};
    // The shorter list replaces a longer one, so entries 1 and 2 must be cleared as well as the
    // count reduced.
    SetKitList(one, 1);
    OrderDefaultKits();
    EXPECT_EQ(g_iKitCount, 1);
    EXPECT_STREQ(g_aszKitFile[0], "kitwwpw.tga");
    EXPECT_STREQ(g_aszKitFile[1], "");
    EXPECT_STREQ(g_aszKitFile[2], "");
}

TEST_F(SquadRulesTest, ScanFindsKitPicturesSortedWithoutCase)
{
    // Starts from an empty folder so that only the files written here can be found.
    std::filesystem::remove_all("kit");
    for (const char* f : {"kit/kitZeta.tga", "kit/KITalpha.TGA", "kit/kitwwpw.tga", "kit/kitbbpb.tga",
                          "kit/notakit.tga", "kit/kitmid.jpg", "kit/kit.tga"})
        TempCwd::Write(f, "x");
    // A folder whose name fits the pattern must be left out, just like the file with the wrong
    // start and the one with the wrong extension.
    std::filesystem::create_directories("kit/kitdir.tga");
    ScanKitFiles();
    // Sorted without case: kit.tga, KITalpha, kitbbpb, kitwwpw, kitZeta; then the defaults to 0, 1.
    std::vector<std::string> want;
    want = {"kitbbpb.tga", "kitwwpw.tga", "kit.tga", "KITalpha.TGA", "kitZeta.tga"};
    EXPECT_EQ(Kits(), want);
}

TEST_F(SquadRulesTest, ScanKeepsAtMostFiftyKits)
{
    std::filesystem::remove_all("kit");
    // None of these is a default kit, so the list stays in plain name order and entry 49 is
    // kit49.tga; kit50 to kit59 are dropped.
    for (int i = 0; i < 60; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "kit/kit%02d.tga", i);
        TempCwd::Write(name, "x");
    }
    ScanKitFiles();
    EXPECT_EQ(g_iKitCount, MAX_KITS);
    EXPECT_STREQ(g_aszKitFile[49], "kit49.tga");
    // A missing folder must give an empty list, without keeping the names from the scan before.
    std::filesystem::remove_all("kit");
    ScanKitFiles();
    EXPECT_EQ(g_iKitCount, 0);
    EXPECT_STREQ(g_aszKitFile[0], "");
}

// A folder of many more pictures than the list holds gives the same first fifty as a whole sort,
// though the scan keeps only a bounded number of names while it reads.
TEST_F(SquadRulesTest, ScanOfAFullFolderKeepsTheFirstFiftyByName)
{
    std::filesystem::remove_all("kit");
    for (int i = 249; i >= 0; --i) {
        char name[32];
        // As 7 and 250 share no factor, the names cover 000 to 249 once each, but are created out
        // of order.
        std::snprintf(name, sizeof name, "kit/kitq%03d.tga", (i * 7) % 250);
        TempCwd::Write(name, "x");
    }
    TempCwd::Write("kit/kitwwpw.tga", "x");
    TempCwd::Write("kit/kitbbpb.tga", "x");
    ScanKitFiles();
    ASSERT_EQ(g_iKitCount, MAX_KITS);
    EXPECT_STREQ(g_aszKitFile[0], "kitbbpb.tga");
    // Sorting comes before the cut to fifty. kitbbpb.tga and kitq000 to kitq048 fill the list,
    // while kitwwpw.tga sorts after every kitq name, falls outside and so is not moved to entry 1.
    for (int k = 1; k < MAX_KITS; ++k) {
        char want[32];
        std::snprintf(want, sizeof want, "kitq%03d.tga", k - 1);
        EXPECT_STREQ(g_aszKitFile[k], want) << k;
    }
    std::filesystem::remove_all("kit");
    ScanKitFiles();
}

TEST_F(SquadRulesTest, KitPathsOnlyForListedKits)
{
    char path[300];
    // The result uses a backslash between folder and file. An index outside the list gives an
    // empty string, including MAX_KITS, which is past the whole array.
    EXPECT_STREQ(KitPicturePath(1, path, sizeof path), "kit\\kitwwpw.tga");
    EXPECT_STREQ(KitPicturePath(-1, path, sizeof path), "");
    EXPECT_STREQ(KitPicturePath(3, path, sizeof path), "");
    EXPECT_STREQ(KitPicturePath(MAX_KITS, path, sizeof path), "");
}

TEST_F(SquadRulesTest, ValuesInRangeForFilesAndThePeer)
{
    SquadPlayer p = g_aSquad[0][3];
    EXPECT_TRUE(AreSquadValuesInRange(p));
    p.m_afAttribute[ATTR_BALL_SPEED] = 3.0f;   // the low default is fine
    EXPECT_TRUE(AreSquadValuesInRange(p));
    p.m_afAttribute[ATTR_CONTROL] = 150.0f;    // lowering it would print points
    EXPECT_FALSE(AreSquadValuesInRange(p));
    // NaN compares false with everything, so a check that only looked for values below the minimum
    // or above the maximum would accept it.
    p.m_afAttribute[ATTR_CONTROL] = NAN;
    EXPECT_FALSE(AreSquadValuesInRange(p));
    p.m_afAttribute[ATTR_CONTROL] = -1.0f;
    EXPECT_FALSE(AreSquadValuesInRange(p));
}

}  // namespace
