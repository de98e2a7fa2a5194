/*
 * Steps the match options within their limits and works out the values that depend on them. The
 * step functions all go through WrapStep and only return the new value, which the caller must
 * store; name entry instead works directly on the team's name.
 */
#include "Game/frontend/match_options.h"

#include "engine/interface_items.h"
#include "engine/text_entry.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/squads.h"

static_assert(TEAM_NAME_MAX_CHARS == TEAM_NAME_LEN - 1, "a team name keeps its terminator");

// An overshoot lands on the far end and is not carried over: in 0-10, both 10 + 1 and 9 + 5 give
// 0.
int WrapStep(int value, int step, int lo, int hi)
{
    int v = value + step;
    if (v > hi)
        return lo;
    if (v < lo)
        return hi;
    return v;
}

int StepHumanPlayers(int value, int step) { return WrapStep(value, step, HUMANS_MIN, HUMANS_MAX); }
int StepDifficulty(int value, int step) { return WrapStep(value, step, DIFFICULTY_MIN, DIFFICULTY_MAX); }
int StepMinutesPerHalf(int value, int step)
{
    return WrapStep(value, step, MINUTES_PER_HALF_MIN, MINUTES_PER_HALF_MAX);
}

void SplitAbilityPoints(int difficulty, int32_t aiPoints[2])
{
    int d = difficulty < DIFFICULTY_MIN ? DIFFICULTY_MIN : difficulty > DIFFICULTY_MAX ? DIFFICULTY_MAX : difficulty;
    aiPoints[0] = ABILITY_POINTS_TOTAL - ABILITY_POINTS_PER_LEVEL * d;
    aiPoints[1] = ABILITY_POINTS_PER_LEVEL * d;
}

int NextKit(int kit)
{
    // A compare, not a remainder: an empty kit list must not divide by zero.
    int next = kit + 1;
    if (next >= g_iKitCount || next < 0)
        return 0;
    return next;
}

void BeginTeamNameEntry(int sprite, int team)
{
    if (team < 0 || team > 1)
        return;
    float x = 0.0f, y = 0.0f;
    GetSpritePos(sprite, &x, &y);
    g_iTextInputSprite = sprite;
    // The name's own buffer is both the starting text and the destination.
    BeginTextInput(x, y, 0, g_aszTeamName[team], TEAM_NAME_MAX_CHARS, g_aszTeamName[team]);
}
