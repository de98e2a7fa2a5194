// The ticker along the bottom edge: one message per kind of event and phase, queued behind the
// messages still scrolling, moved left at 60 pixels a second. Also the player labels the ticker
// and the match texts share, and the away rule of a league match.
#include <cstring>

#include "engine/core/format.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "Game/match/match_hud.h"
#include "Game/match/match_screen.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_orders.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/movement.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/turn_cycle.h"

uint8_t g_abTickerEventShown[TICKER_EVENTS] = {};

namespace {

constexpr int TICKER_BUF = 256;

// Whether the player's side plays at home in league round n. The fixtures of the second half
// of the season repeat the first with home and away swapped, so for rounds 0-29 this is n even.
bool IsHomeRound(int n)
{
    const int b = n < 15 ? n : n - 15;
    return n < 15 ? (b % 2 == 0) : (b % 2 != 0);
}

// The substitutions' events (substitutions.h names them; its item numbers clash with the
// screen's, so the two headers are not taken together).
constexpr int kNoSubsLeft = 14;
constexpr int kSubstitution = 15;

struct TickerText {
    int event;
    int textId;
    int labels;   // player labels the text takes: 0, 1 (a) or 2 (a and b)
};

const TickerText kTickerTexts[] = {
    {EVENT_OFFSIDE, 470, 1},      {EVENT_FOUL, 471, 2},         {EVENT_PEER_BUSY, 476, 0},
    {EVENT_KNOCK, 472, 1},        {EVENT_INJURY, 473, 1},       {kNoSubsLeft, 477, 0},
    {kSubstitution, 478, 1}, {EVENT_KICK_OFF, 475, 0},     {EVENT_AREA_CROWDED, 474, 0},
    {EVENT_LOW_BALL, 482, 1},     {EVENT_CONTROL, 480, 1},      {EVENT_HIGH_BALL, 481, 1},
    {EVENT_TACKLE, 479, 2},       {EVENT_SHOT, 483, 1},         {EVENT_PASS, 484, 1},
};

const TickerText* FindTickerText(int event)
{
    for (const TickerText& t : kTickerTexts)
        if (t.event == event)
            return &t;
    return nullptr;
}

int TickerSprite(int slot) { return ITEM_TICKER_FIRST + slot; }

}  // namespace

bool IsLeagueAwayMatch() { return g_iGameMode == 2 && !IsHomeRound(g_iLeagueRound); }

int ShirtNumber(int player) { return player < TEAM_SIZE ? player + 1 : player - 10; }

const char* PlayerName(int player, char (&buf)[16])
{
    static_assert(sizeof(buf) > MATCH_NAME_LEN);
    buf[0] = 0;
    if (player < 0 || player >= MATCH_PLAYERS)
        return buf;
    std::memcpy(buf, g_aPlayer[player].m_szName, MATCH_NAME_LEN);
    buf[MATCH_NAME_LEN] = 0;
    return buf;
}

void FormatPlayerLabel(char* out, size_t cap, int player, bool bSecond)
{
    if (cap == 0)
        return;
    out[0] = 0;
    if (player < 0 || player >= MATCH_PLAYERS)
        return;
    int textId = player < TEAM_SIZE ? 463 : 465;
    if (bSecond)
        textId += 4;
    if (IsLeagueAwayMatch())
        textId -= 1;
    char name[16];
    FormatText(out, cap, GetText(textId), ShirtNumber(player), PlayerName(player, name));
}

int TickerTextId(int event)
{
    const TickerText* t = FindTickerText(event);
    return t ? t->textId : 0;
}

void ClearMessageFlags() { std::memset(g_abTickerEventShown, 0, sizeof(g_abTickerEventShown)); }

void ShowMatchMessage(int event, int a, int b)
{
    if (event < 0 || event >= TICKER_EVENTS)
        return;   // no such event: no flag to set, nothing to show
    if (g_abTickerEventShown[event])
        return;
    g_abTickerEventShown[event] = 1;
    const TickerText* t = FindTickerText(event);
    if (!t)
        return;

    char labelA[TICKER_BUF], labelB[TICKER_BUF], text[TICKER_BUF];
    FormatPlayerLabel(labelA, sizeof(labelA), a, false);
    FormatPlayerLabel(labelB, sizeof(labelB), b, true);
    if (t->labels == 2)
        FormatText(text, sizeof(text), GetText(t->textId), labelA, labelB);
    else if (t->labels == 1)
        FormatText(text, sizeof(text), GetText(t->textId), labelA);
    else
        FormatText(text, sizeof(text), GetText(t->textId));

    // The first free slot; with all ten scrolling, slot 0 is taken over.
    int slot = 0;
    for (int i = 0; i < TICKER_SLOTS; ++i) {
        if (!g_abTickerBusy[i]) {
            slot = i;
            break;
        }
    }
    // Queued behind the messages still on their way.
    float x = TICKER_START_X;
    for (int i = 0; i < TICKER_SLOTS; ++i) {
        if (i == slot || !g_abTickerBusy[i])
            continue;
        const float end = g_afTickerX[i] + (float)GetSpriteWidth(TickerSprite(i)) + TICKER_GAP;
        if (end > x)
            x = end;
    }
    g_afTickerX[slot] = x;
    const int sprite = TickerSprite(slot);
    SetLabelText(sprite, text);
    // Straight to its place on the ticker line, so it never shows where the sprite last stood.
    MoveSprite(sprite, x, TICKER_Y);
    ShowStatic(sprite);
    g_abTickerBusy[slot] = 1;
}

void ScrollMessages()
{
    const float dx = TICKER_SPEED * g_fMatchFrameTime;
    for (int i = 0; i < TICKER_SLOTS; ++i) {
        if (!g_abTickerBusy[i])
            continue;
        const int sprite = TickerSprite(i);
        const float right = g_afTickerX[i] + (float)GetSpriteWidth(sprite);
        if (right > 0.0f || g_afTickerX[i] >= 0.0f) {
            g_afTickerX[i] -= dx;
            MoveSprite(sprite, g_afTickerX[i], TICKER_Y);
        } else {
            g_abTickerBusy[i] = 0;   // it has left the screen on the left
        }
    }
}
