// The match clock, its text, the halves, and stamina.
#include "Game/match/sim/match_clock.h"

#include <cstdio>
#include <cstring>

#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_sinks.h"
#include "engine/core/texts.h"

// Keeps the match time in minutes and seconds, decides when each half is over, and raises or
// lowers the players' stamina. AdvanceClockTurn adds five seconds for a counted turn and drains
// stamina at each full minute, while AdvanceClockSeconds skips ahead without that drain. Both
// rebuild the text and pass it to the clock label. The stoppage counter is shared: it stops the
// clock in a long stoppage and also ends the stamina recovery in UpdateStamina.
int32_t g_iClockMinutes = 0;
int32_t g_iClockSeconds = 0;
int32_t g_iHalf = 1;
// Read through MinutesPerHalf, which brings an out-of-range setting within the limits without
// changing the stored value.
int32_t g_iMinutesPerHalf = MINUTES_PER_HALF_DEFAULT;
int32_t g_iStoppageTurns = 0;
char g_szClockText[64];

static constexpr int STOPPAGE_TURNS_COUNTED = 5;

int MinutesPerHalf()
{
    if (g_iMinutesPerHalf < MINUTES_PER_HALF_MIN)
        return MINUTES_PER_HALF_MIN;
    if (g_iMinutesPerHalf > MINUTES_PER_HALF_MAX)
        return MINUTES_PER_HALF_MAX;
    return g_iMinutesPerHalf;
}

// Turns a minute of a 90-minute match into this match's scale: with 10-minute halves, minute 70
// becomes (700 + 22) / 45 = 16.
int ScaledMatchMinute(int minuteOf90)
{
    // Rounded to the nearest minute; exact for 45-minute halves.
    return (minuteOf90 * MinutesPerHalf() + MINUTES_PER_HALF_MAX / 2) / MINUTES_PER_HALF_MAX;
}

// Two minutes before the current half ends: 43 and 88 with 45-minute halves. AdvanceClockSeconds
// stops there, so a skip cannot bring on half time or full time by itself.
int ClockSecondsLimit()
{
    int m = MinutesPerHalf();
    return g_iHalf >= 2 ? 2 * m - 2 : m - 2;
}

void ResetMatchClock()
{
    g_iClockMinutes = 0;
    g_iClockSeconds = 0;
    g_iHalf = 1;
    g_iStoppageTurns = 0;
    std::memset(g_szClockText, 0, sizeof(g_szClockText));
}

void AdvanceClockTurn()
{
    if (g_iMatchState == STATE_WALK_BACK)
        return;
    if (g_iMatchState == STATE_OPEN_PLAY) {
        g_iStoppageTurns = 0;
    } else {
        g_iStoppageTurns += 1;
        if (g_iStoppageTurns > STOPPAGE_TURNS_COUNTED)
            return;   // only the first five turns of a stoppage count
    }
    // Twelve counted turns make a minute. Steps of five keep the seconds a multiple of 5, which
    // IsValidClockState requires.
    g_iClockSeconds += 5;
    // One pass per minute rolled over; a damaged seconds value cannot keep it going for long,
    // since stamina is floored at 0 after a hundred drains anyway.
    if (g_iClockSeconds > 59) {
        int rolled = g_iClockSeconds / 60;
        g_iClockSeconds -= rolled * 60;
        g_iClockMinutes += rolled;
        for (int k = 0; k < rolled && k < 100; ++k)
            DrainStamina(0, MATCH_PLAYERS);
    }
    UpdateClockText();
}

void AdvanceClockSeconds(int seconds)
{
    int limit = ClockSecondsLimit();
    if (g_iClockMinutes >= limit)
        return;
    // Works in whole steps of five, so 12 seconds advance the clock by 15. On reaching the limit
    // it stops at second 0 of that minute and drops the rest.
    for (int added = 0; added < seconds; added += 5) {
        g_iClockSeconds += 5;
        if (g_iClockSeconds >= 60) {
            g_iClockSeconds -= 60;
            g_iClockMinutes += 1;
            if (g_iClockMinutes >= limit)
                break;
        }
    }
    UpdateClockText();
}

// Cuts the text to the room left and keeps the terminator; null text adds nothing. The buffer must
// already hold a terminated string.
static void Append(char* out, int cap, const char* text)
{
    size_t len = strlen(out);
    if (!text || len + 1 >= (size_t)cap)
        return;
    size_t room = (size_t)cap - 1 - len;
    size_t n = strlen(text);
    if (n > room)
        n = room;
    memcpy(out + len, text, n);
    out[len + n] = '\0';
}

static void AppendNumber(char* out, int cap, int value)
{
    char num[16];
    snprintf(num, sizeof(num), "%d", value);
    Append(out, cap, num);
}

void BuildClockText(int minutes, int seconds, char* out, int cap)
{
    if (cap <= 0)
        return;
    out[0] = '\0';
    // Zero and single digits have texts of their own; any other value, including a negative one,
    // is printed as a plain number.
    if (minutes == 0) {
        Append(out, cap, GetText(TEXT_CLOCK_ZERO_MINUTES));
    } else if (minutes >= 1 && minutes <= 9) {
        Append(out, cap, GetText(TEXT_CLOCK_MINUTE_PREFIX));
        AppendNumber(out, cap, minutes);
    } else {
        AppendNumber(out, cap, minutes);
    }
    Append(out, cap, GetText(TEXT_CLOCK_SEPARATOR));
    if (seconds == 0) {
        Append(out, cap, GetText(TEXT_CLOCK_ZERO_SECONDS));
    } else if (seconds >= 1 && seconds <= 9) {
        Append(out, cap, GetText(TEXT_CLOCK_SECOND_PREFIX));
        AppendNumber(out, cap, seconds);
    } else {
        AppendNumber(out, cap, seconds);
    }
}

void UpdateClockText()
{
    BuildClockText(g_iClockMinutes, g_iClockSeconds, g_szClockText, sizeof(g_szClockText));
    SinkSetLabelText(CLOCK_ITEM, g_szClockText);
}

// ---- Halves -------------------------------------------------------------------------------------

bool IsHalfTimeDue()
{
    // Tests the half as well as the time, so once EndMatchClock has set it to 3 neither this nor
    // IsFullTimeDue can be true.
    return g_iHalf == 1 && g_iClockMinutes >= MinutesPerHalf();
}

bool IsFullTimeDue()
{
    return g_iHalf == 2 && g_iClockMinutes >= 2 * MinutesPerHalf();
}

void StartSecondHalfClock()
{
    // Minutes and seconds run on from the first half, which is why full time is measured against
    // twice the half length.
    g_iHalf = 2;
    g_iStoppageTurns = 0;
    RestoreStamina(0, MATCH_PLAYERS);
    UpdateClockText();
}

void EndMatchClock()
{
    g_iHalf = 3;
}

// ---- Stamina ------------------------------------------------------------------------------------

static void ClipRange(int* pFirst, int* pEnd)
{
    // A range that ends up empty or reversed simply gives the callers' loops nothing to do.
    if (*pFirst < 0)
        *pFirst = 0;
    if (*pEnd > MATCH_PLAYERS)
        *pEnd = MATCH_PLAYERS;
}

static float Recovery(float early, float middle, float late)
{
    // Recovery slows late in the match. At 45 minutes a half the early rate holds through minute
    // 70, the middle one through 77, and the late one after that.
    if (g_iClockMinutes <= ScaledMatchMinute(70))
        return early;
    if (g_iClockMinutes <= ScaledMatchMinute(77))
        return middle;
    return late;
}

void UpdateStamina(int first, int end)
{
    ClipRange(&first, &end);
    for (int i = first; i < end; ++i) {
        MatchPlayer& p = g_aPlayer[i];
        if (g_iMatchState == STATE_OPEN_PLAY) {
            const D3DXVECTOR3& pos = PlayerPos(i);
            float dx = p.m_vDestination.x - pos.x;
            float dz = p.m_vDestination.z - pos.z;
            // A player counts as running when his destination differs from his position in x or z;
            // height is ignored, so a standing jump costs no stamina here.
            bool bRuns = dx > 0.001f || dx < -0.001f || dz > 0.001f || dz < -0.001f;
            if (bRuns) {
                p.m_fStamina -= 1.0f;
                if (p.m_fStamina < 0.0f)
                    p.m_fStamina = 0.0f;
            } else {
                p.m_fStamina += Recovery(0.75f, 0.5f, 0.25f);
                if (p.m_fStamina > 100.0f)
                    p.m_fStamina = 100.0f;
            }
        } else if (g_iStoppageTurns < STOPPAGE_TURNS_COUNTED) {
            p.m_fStamina += Recovery(1.5f, 1.0f, 0.5f);
            if (p.m_fStamina > 100.0f)
                p.m_fStamina = 100.0f;
        }
        // Applied last, after the 0 to 100 limits, so recovery cannot lift a player above his own
        // cap.
        if (p.m_fStamina > p.m_fStaminaCap)
            p.m_fStamina = p.m_fStaminaCap;
    }
}

void DrainStamina(int first, int end)
{
    ClipRange(&first, &end);
    for (int i = first; i < end; ++i) {
        g_aPlayer[i].m_fStamina -= 1.0f;
        if (g_aPlayer[i].m_fStamina < 0.0f)
            g_aPlayer[i].m_fStamina = 0.0f;
    }
}

void RestoreStamina(int first, int end)
{
    ClipRange(&first, &end);
    for (int i = first; i < end; ++i) {
        MatchPlayer& p = g_aPlayer[i];
        p.m_fStamina += 50.0f;
        if (p.m_fStamina > 100.0f)
            p.m_fStamina = 100.0f;
        // A seriously injured player stays at his cap through the break as well.
        if (p.m_fStamina > p.m_fStaminaCap)
            p.m_fStamina = p.m_fStaminaCap;
    }
}

bool IsValidClockState(int minutes, int seconds, int half, int minutesPerHalf, int stoppageTurns)
{
    // Half 3 is the finished match. Seconds end at 55 because the clock moves in steps of five.
    return minutes >= 0 && minutes <= 200 && seconds >= 0 && seconds <= 55 && seconds % 5 == 0 &&
           half >= 1 && half <= 3 && minutesPerHalf >= MINUTES_PER_HALF_MIN &&
           minutesPerHalf <= MINUTES_PER_HALF_MAX && stoppageTurns >= 0;
}
