// The match options the set-up screens change with a click (human sides, difficulty, minutes a
// half, ability swapping), the way each value wraps, the share of ability points by difficulty,
// the next kit of a computer side, and the team-name entry with its one bound.
#pragma once

#include <cstdint>

constexpr int HUMANS_MIN = 1;
constexpr int HUMANS_MAX = 2;
constexpr int DIFFICULTY_MIN = 0;
constexpr int DIFFICULTY_MAX = 10;
constexpr int ABILITY_POINTS_TOTAL = 1000;
constexpr int ABILITY_POINTS_PER_LEVEL = 100;
// A team name holds 11 characters and its terminator; every entry of one is cut here.
constexpr int TEAM_NAME_MAX_CHARS = 11;

// value + step; above hi it wraps to lo, below lo to hi.
int WrapStep(int value, int step, int lo, int hi);
// A left click raises a value by one, a right click lowers it.
int StepHumanPlayers(int value, int step);
int StepDifficulty(int value, int step);
int StepMinutesPerHalf(int value, int step);

// 1000 points shared by difficulty d: team A 1000 - 100 d, team B 100 d (d brought into 0-10).
void SplitAbilityPoints(int difficulty, int32_t aiPoints[2]);

// The kit after `kit` in the list, back to 0 past the last one (and 0 with no kits listed).
int NextKit(int kit);

// Text entry of a team's name over its value sprite: font 0, the name as it stands, at most
// TEAM_NAME_MAX_CHARS characters written back into g_aszTeamName[team].
void BeginTeamNameEntry(int sprite, int team);
