// Match time and stamina. Time runs by turns, not by the real clock: five seconds a full turn,
// thirty for a goal or a substitution, and a long stoppage stops it. Stamina falls a point a
// match minute for everyone, more for runners, and comes back for those who stand or wait.
#pragma once

#include <cstdint>

#include "Game/match/sim/match_state.h"

extern int32_t g_iClockMinutes;
extern int32_t g_iClockSeconds;     // 0-55, a multiple of 5
extern int32_t g_iHalf;             // 1, 2; 3 after full time
extern int32_t g_iMinutesPerHalf;   // 3-45, default 45
extern int32_t g_iStoppageTurns;    // full turns spent in the current restart

constexpr int MINUTES_PER_HALF_MIN = 3;
constexpr int MINUTES_PER_HALF_MAX = 45;
constexpr int MINUTES_PER_HALF_DEFAULT = 45;
constexpr int CLOCK_ITEM = 31;      // interface item of the clock

// Language texts of the clock.
constexpr int TEXT_CLOCK_ZERO_MINUTES = 488;
constexpr int TEXT_CLOCK_MINUTE_PREFIX = 489;
constexpr int TEXT_CLOCK_SEPARATOR = 490;
constexpr int TEXT_CLOCK_ZERO_SECONDS = 491;
constexpr int TEXT_CLOCK_SECOND_PREFIX = 492;

// The last clock text built (what item 31 shows).
extern char g_szClockText[64];

void ResetMatchClock();             // 0:00, first half, no stoppage (scene set-up)
void AdvanceClockTurn();            // once per full turn, after team B's movement
void AdvanceClockSeconds(int seconds);
void UpdateClockText();
void BuildClockText(int minutes, int seconds, char* out, int cap);

void UpdateStamina(int first, int end);     // when a side's movement phase begins
void DrainStamina(int first, int end);      // -1 each, not below 0
void RestoreStamina(int first, int end);    // +50 each, not above 100 (nor above his cap)

// The rules' minute marks (70, 75, 77, 80) are written for 45-minute halves; a shorter match
// reaches the same marks at the same share of its length: round(mark x halves / 45).
int ScaledMatchMinute(int minuteOf90);
// g_iMinutesPerHalf brought into 3..45 (a bad value from a file never makes a limit negative).
int MinutesPerHalf();
// The limit that added seconds never pass: M - 2 in the first half, 2M - 2 in the second.
int ClockSecondsLimit();

// For the saved-game reader: minutes 0-200, seconds 0-55 in fives, half 1-3, 3-45 minutes a
// half, stoppage turns not negative.
bool IsValidClockState(int minutes, int seconds, int half, int minutesPerHalf, int stoppageTurns);
