// The set-up screens' values: how each wraps on a left and a right click, the ability points
// shared by difficulty, and the next kit of a computer side.
#include <gtest/gtest.h>

#include "Game/frontend/match_options.h"
#include "Game/match/sim/competition.h"

namespace {

// Runs tables of cases through small functions that turn a click or a setting into the next value.
// The steppers and NextKit send a value that leaves its range to an end of it, while
// SplitAbilityPoints limits the difficulty to 0 to 10. NextKit also depends on the global
// g_iKitCount, which its test changes and puts back.
TEST(MatchOptions, EachValueWrapsRoundItsRange)
{
    struct Case { int (*fn)(int, int); int value, step, expected; const char* what; };
    // Wrapping is not a modulo: a result above the range becomes its lowest value and one below it
    // the highest, whatever the direction of the step. Minutes 90 stepped down are 89, still above
    // 45, so they become 3.
    const Case cases[] = {
        {StepHumanPlayers, 1, +1, 2, "humans up"},       {StepHumanPlayers, 2, +1, 1, "humans 3 wraps to 1"},
        {StepHumanPlayers, 2, -1, 1, "humans down"},     {StepHumanPlayers, 1, -1, 2, "humans 0 wraps to 2"},
        {StepDifficulty, 5, +1, 6, "difficulty up"},     {StepDifficulty, 10, +1, 0, "difficulty 11 wraps to 0"},
        {StepDifficulty, 0, -1, 10, "difficulty -1 wraps to 10"}, {StepDifficulty, 1, -1, 0, "difficulty to 0"},
        {StepMinutesPerHalf, 45, +1, 3, "minutes 46 wraps to 3"}, {StepMinutesPerHalf, 3, -1, 45, "minutes 2 wraps to 45"},
        {StepMinutesPerHalf, 44, +1, 45, "minutes to 45"},        {StepMinutesPerHalf, 4, -1, 3, "minutes to 3"},
        // A value from elsewhere that is already out of range comes back into it.
        {StepHumanPlayers, 7, +1, 1, "humans from 7"},    {StepDifficulty, -4, -1, 10, "difficulty from -4"},
        {StepMinutesPerHalf, 90, -1, 3, "minutes from 90"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fn(c.value, c.step), c.expected) << c.what;
}

TEST(MatchOptions, DifficultySharesAThousandPoints)
{
    struct Case { int difficulty, a, b; };
    const Case cases[] = {{0, 1000, 0}, {1, 900, 100}, {5, 500, 500}, {9, 100, 900}, {10, 0, 1000},
                          {-3, 1000, 0}, {14, 0, 1000}};
    for (const Case& c : cases) {
        // Team B gets 100 points per step of difficulty and team A the rest of the 1000. Starting
        // from -1 shows that both entries are written.
        int32_t points[2] = {-1, -1};
        SplitAbilityPoints(c.difficulty, points);
        EXPECT_EQ(points[0], c.a) << c.difficulty;
        EXPECT_EQ(points[1], c.b) << c.difficulty;
    }
}

TEST(MatchOptions, NextKitWrapsAtTheListsEndAndSurvivesAnEmptyList)
{
    struct Case { int count, kit, expected; };
    // The next kit is kit + 1 if that is in the list, otherwise 0. With no kits the answer is 0 as
    // well.
    const Case cases[] = {{12, 1, 2}, {12, 10, 11}, {12, 11, 0}, {12, 40, 0}, {12, -5, 0},
                          {1, 0, 0},  {0, 0, 0},    {0, 1, 0}};
    const int saved = g_iKitCount;
    for (const Case& c : cases) {
        g_iKitCount = c.count;
        EXPECT_EQ(NextKit(c.kit), c.expected) << c.count << " kits, kit " << c.kit;
    }
    g_iKitCount = saved;
}

}  // namespace
