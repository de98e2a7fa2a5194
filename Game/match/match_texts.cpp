// The match's texts: the phase line and the selected player's line, the score line, the state
// banner's wording, and the ticker along the bottom edge (one message per kind of event and
// phase, queued behind the messages still scrolling, moved left at 60 pixels a second), with the
// player labels they share and the away rule of a league match. Language texts are the formats;
// the checked formatter fills them.
#include <cstring>

#include "engine/core/format.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "Game/match/match_hud.h"
#include "Game/match/match_screen.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/substitutions.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_orders.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/movement.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/squads.h"
#include "Game/match/sim/turn_cycle.h"

uint8_t g_abTickerEventShown[TICKER_EVENTS] = {};

namespace {

constexpr int TICKER_BUF = 256;
constexpr int BANNER_BUF = 256;
constexpr int LINE_BUF = 100;

const char* TeamName(int team, char (&buf)[TEAM_NAME_LEN + 1])
{
    std::memcpy(buf, g_aszTeamName[team & 1], TEAM_NAME_LEN);
    buf[TEAM_NAME_LEN] = 0;
    return buf;
}

// A language text with a team name as its argument.
void FormatWithTeam(char* out, size_t cap, int textId, int team)
{
    char name[TEAM_NAME_LEN + 1];
    FormatText(out, cap, GetText(textId), TeamName(team, name));
}


struct TickerText {
    int event;
    int textId;
    int labels;   // player labels the text takes: 0, 1 (a) or 2 (a and b)
};

const TickerText kTickerTexts[] = {
    {EVENT_OFFSIDE, 470, 1},   {EVENT_FOUL, 471, 2},       {EVENT_PEER_BUSY, 476, 0},
    {EVENT_KNOCK, 472, 1},     {EVENT_INJURY, 473, 1},     {EVENT_NO_SUBS_LEFT, 477, 0},
    {EVENT_SUBSTITUTION, 478, 1},   {EVENT_KICK_OFF, 475, 0},   {EVENT_AREA_CROWDED, 474, 0},
    {EVENT_LOW_BALL, 482, 1},  {EVENT_CONTROL, 480, 1},    {EVENT_HIGH_BALL, 481, 1},
    {EVENT_TACKLE, 479, 2},    {EVENT_SHOT, 483, 1},       {EVENT_PASS, 484, 1},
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

int MatchPlayerNumber(int player) { return player < TEAM_SIZE ? player + 1 : player - 10; }

const char* MatchPlayerName(int player, char (&buf)[16])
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
    FormatText(out, cap, GetText(textId), MatchPlayerNumber(player), MatchPlayerName(player, name));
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

// The banner text of the current state (the state side, open play and the kick-off, is the
// simulation's own).
void ShowStateBannerText()
{
    char text[BANNER_BUF];
    const int awarded = g_iRestartTeam == TEAM_B ? TEAM_B : TEAM_A;
    const int other = awarded == TEAM_A ? TEAM_B : TEAM_A;
    switch (g_iMatchState) {
    case STATE_OPEN_PLAY:
        FormatText(text, sizeof(text), GetText(445));
        break;
    case STATE_GOAL:
        FormatText(text, sizeof(text), GetText(446));
        break;
    case STATE_THROW_IN:
        FormatWithTeam(text, sizeof(text), awarded == TEAM_A ? 447 : 448, awarded);
        break;
    case STATE_GOAL_KICK:
        FormatWithTeam(text, sizeof(text), awarded == TEAM_A ? 449 : 450, awarded);
        break;
    case STATE_WALK_BACK:
        FormatText(text, sizeof(text), GetText(457));
        break;
    case STATE_FULL_TIME:
        FormatText(text, sizeof(text), GetText(459));
        break;
    case STATE_OFFSIDE:
        // Named after the side caught offside.
        FormatWithTeam(text, sizeof(text), awarded == TEAM_A ? 451 : 452, other);
        break;
    case STATE_FOUL:
        if (g_iPenaltySpot > 0)
            FormatWithTeam(text, sizeof(text), awarded == TEAM_A ? 453 : 454, awarded);
        else
            FormatWithTeam(text, sizeof(text), awarded == TEAM_A ? 455 : 456, other);
        break;
    default:   // corner, and any state not listed
        FormatWithTeam(text, sizeof(text), awarded == TEAM_A ? 460 : 461, awarded);
        break;
    }
    SetLabelText(ITEM_BANNER, text);
    CentreLabelAt(ITEM_BANNER, 400.0f);
    ShowStatic(ITEM_BANNER);
}

// The score line: goals and names (the left name with its right edge at 330). Away in the league
// the player's side is on the right.
void ShowScore()
{
    const int left = IsLeagueAwayMatch() ? TEAM_B : TEAM_A;
    const int right = left == TEAM_A ? TEAM_B : TEAM_A;
    char text[16];
    char name[TEAM_NAME_LEN + 1];
    FormatText(text, sizeof(text), "%d", g_aiScore[left]);
    SetLabelText(ITEM_TEAM_A_SCORE, text);
    FormatText(text, sizeof(text), "%d", g_aiScore[right]);
    SetLabelText(ITEM_TEAM_B_SCORE, text);
    SetLabelText(ITEM_TEAM_A_NAME, TeamName(left, name));
    RightAlignLabelAt(ITEM_TEAM_A_NAME, 330.0f);
    SetLabelText(ITEM_TEAM_B_NAME, TeamName(right, name));
}

// The phase line, the selected player's line and the end-turn caption.
void ShowPhaseText()
{
    char text[LINE_BUF];
    switch (g_iPhase) {
    case PHASE_A_PLANS: FormatWithTeam(text, sizeof(text), 436, TEAM_A); break;
    case PHASE_A_MOVES: FormatWithTeam(text, sizeof(text), 437, TEAM_A); break;
    case PHASE_B_PLANS: FormatWithTeam(text, sizeof(text), g_iHumanPlayers == 1 ? 433 : 434, TEAM_B); break;
    default: FormatWithTeam(text, sizeof(text), 435, TEAM_B); break;
    }
    SetLabelText(ITEM_PHASE_LINE, text);
    CentreLabelAt(ITEM_PHASE_LINE, 400.0f);

    const int p = (g_iSelectedPlayer >= 0 && g_iSelectedPlayer < MATCH_PLAYERS) ? g_iSelectedPlayer : 0;
    char playerName[16];
    char line[LINE_BUF];
    FormatText(line, sizeof(line), GetText(p < TEAM_SIZE ? 438 : 439), MatchPlayerNumber(p),
               MatchPlayerName(p, playerName));
    int tail;
    if (g_bAimMode)
        tail = g_iAimGoal > 0 ? 440 : 441;
    else
        tail = g_iBallOwner == p + 1 ? 442 : 443;
    const size_t used = std::strlen(line);
    std::strncat(line, GetText(tail), sizeof(line) - 1 - used);
    SetLabelText(ITEM_PLAYER_LINE, line);
    CentreLabelAt(ITEM_PLAYER_LINE, 400.0f);

    SetLabelText(ITEM_END_TURN_CAPTION, GetText(444));
    RightAlignLabelAt(ITEM_END_TURN_CAPTION, 799.0f);
}
