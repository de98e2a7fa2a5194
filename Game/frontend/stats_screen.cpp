// The statistics (screen 30): one side's sixteen players with eleven counters, of the last match
// or of the season, reached from the three result screens and leading back to the one of the
// game mode.
#include "engine/app.h"
#include "engine/core/format.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "Game/frontend/competition_screens.h"
#include "Game/frontend/menu_screen.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/squads.h"

// Shows one side's counters as a table read from g_aSquad, without changing a player.
// ShowStatsScreen lays out the labels with placeholder texts, and RefreshStatsScreen then fills in
// the figures for the side in g_iEditTeam. Mouse moves drive the hover colours and the help line.
// A click either leaves or flips g_bStatsSeasonView and reopens this same screen, so headings and
// figures are rebuilt for the new view. A value's sprite number holds its column and slot, which
// ties layout, hover and help together.
uint8_t g_bStatsSeasonView = 0;

namespace {

enum StatsItem {
    ST_TITLE = 20,
    ST_TEAM_CAPTION = 25,
    ST_TEAM_NAME = 34,
    ST_BACK = 200,
    ST_PLAYER_CAPTION = 201,
    ST_HEADING = 202,       // 202-212
    ST_VIEW = 219,
    ST_ROW_NUMBER = 221,    // 221-236
    ST_NAME = 241,          // 241-256
    ST_POSITION = 261,      // 261-276
    ST_VALUE = 281,         // 281 + 20 column + slot
    ST_VALUE_LAST = 501,
    ST_HELP = 700,
};

// Layout, refresh and help share this count; a new column also needs a case in ColumnValue and
// texts in each consecutive run of ids.
constexpr int STATS_COLUMNS = 11;
constexpr float COLUMN_X = 203.0f;
constexpr float COLUMN_W = 30.0f;
// The sixteenth row lies at 110 + 20 x 15 = 410, just above the help line at 431.
constexpr float FIRST_ROW_Y = 110.0f;
constexpr float ROW_H = 20.0f;

bool IsValueSprite(int s) { return s >= ST_VALUE && s <= ST_VALUE_LAST; }
bool IsStatsItem(int s) { return s == ST_BACK || s == ST_VIEW || IsValueSprite(s); }

// The values are white and keep white through the hover; the two items are green.
void StatsItemColours(int s)
{
    if (IsValueSprite(s))
        SetTextColours(255, 255, 255, 0, 0, 0);
    else
        UseGreenText();
}

// Column 3 of slot 5 is 281 + 60 + 5 = 346. The step of 20 leaves room for the sixteen slots, so
// columns never overlap.
int ValueSprite(int column, int slot) { return ST_VALUE + 20 * column + slot; }

int Sum3(const int32_t v[3]) { return v[0] + v[1] + v[2]; }

// Column j of one player in the view shown (column 0, appearances, only in the season view).
int ColumnValue(const SquadPlayer& p, int column)
{
    // The view picks between two sets of the same counters. Appearances are read from the player
    // himself, as they belong to neither set.
    const PlayerStats& s = g_bStatsSeasonView ? p.m_Season : p.m_Match;
    switch (column) {
    case 0: return p.m_iAppearances;
    case 1: return s.m_iGoals;
    case 2: return s.m_iShots;
    case 3: return s.m_iTacklesWon;
    case 4: return s.m_iTacklesFailed;
    case 5: return s.m_iDispossessed;
    case 6: return s.m_iTacklesEvaded;
    case 7: return s.m_iFoulsCommitted;
    case 8: return s.m_iFoulsSuffered;
    case 9: return Sum3(s.m_aiPasses);
    default: return Sum3(s.m_aiGoodPasses);
    }
}

// The position: the role's letter, then the side's for a wide player.
void PositionText(const SquadPlayer& p, char* out, size_t cap)
{
    // Roles 1, 2 and 3 have their own letter; any other value, 0 included, gets text 305.
    const int roleText = p.m_iRole == 1 ? 303 : p.m_iRole == 2 ? 302 : p.m_iRole == 3 ? 304 : 305;
    // Goes by m_iSide alone, without reading m_iWide: 2 and 3 add a letter, other values add none.
    const char* side = p.m_iSide == 2 ? GetTextStable(306) : p.m_iSide == 3 ? GetTextStable(307) : "";
    FormatText(out, cap, "%s%s", GetTextStable(roleText), side);
}

// Also writes the corrected side back to g_iEditTeam, so the result can index the two-team arrays.
int StatsTeam()
{
    if (g_iEditTeam < 0 || g_iEditTeam > 1)
        g_iEditTeam = 0;
    return g_iEditTeam;
}

}  // namespace

int ShowStatsScreen()
{
    BeginMenuScreen(OnStatsEvent, "interface\\stats.jpg");
    SetTextColours(255, 255, 255, 0, 0, 0);
    SetLabel(ST_TITLE, 400, 30, 0, GetText(g_bStatsSeasonView ? 269 : 270), ALIGN_CENTRE);
    SetLabel(ST_TEAM_CAPTION, 10, 60, 0, GetText(271), ALIGN_LEFT);
    SetLabel(ST_PLAYER_CAPTION, 3, 90, 1, GetText(272), ALIGN_LEFT);
    for (int j = 0; j < STATS_COLUMNS; ++j)
        SetLabel(ST_HEADING + j, COLUMN_X + COLUMN_W * j, 90, 2, GetText(273 + j), ALIGN_LEFT);
    SetLabel(ST_TEAM_NAME, 93, 60, 0, GetText(284), ALIGN_LEFT);
    for (int p = 0; p < SQUAD_SIZE; ++p) {
        const float y = FIRST_ROW_Y + ROW_H * p;
        char number[8];
        FormatText(number, "%d", p + 1);
        SetLabel(ST_ROW_NUMBER + p, 3, y, 1, number, ALIGN_LEFT);
        SetLabel(ST_NAME + p, 29, y, 1, GetText(285), ALIGN_LEFT);
        SetLabel(ST_POSITION + p, 160, y, 1, GetText(286), ALIGN_LEFT);
        // A three-letter position's cells reach the first column: it ends where the column begins.
        LimitHitBoxWidth(ST_POSITION + p, COLUMN_X - 160 - 1.0f);
        for (int j = 0; j < STATS_COLUMNS; ++j) {
            SetLabel(ValueSprite(j, p), COLUMN_X + COLUMN_W * j, y, 2, GetText(287 + j), ALIGN_LEFT);
            // Each value answers only in its own column, so the help shown is its column's.
            LimitHitBoxWidth(ValueSprite(j, p), COLUMN_W - 1.0f);
        }
    }
    SetLabel(ST_HELP, 293, 431, 2, GetText(298), ALIGN_LEFT);
    // With one human side only team A's players are there to look at.
    if (g_iHumanPlayers < 2)
        g_iEditTeam = 0;
    RefreshStatsScreen();
    UseGreenText();
    SetLabel(ST_VIEW, 700, 537, 0, GetText(g_bStatsSeasonView ? 299 : 300), ALIGN_CENTRE);
    SetLabel(ST_BACK, 707, 567, 0, GetText(301), ALIGN_CENTRE);
    return 0;
}

// Replaces the placeholders in white, then returns the text colour to green for what is drawn
// next.
void RefreshStatsScreen()
{
    const int team = StatsTeam();
    SetTextColours(255, 255, 255, 0, 0, 0);
    SetNameText(ST_TEAM_NAME, g_aszTeamName[team], TEAM_NAME_LEN);
    for (int p = 0; p < SQUAD_SIZE; ++p) {
        const SquadPlayer& player = g_aSquad[team][p];
        SetNameText(ST_NAME + p, player.m_szName, SQUAD_NAME_LEN);
        char position[32];
        PositionText(player, position, sizeof position);
        SetLabelText(ST_POSITION + p, position);
        // The last match has no appearances column: its placeholder stays.
        for (int j = g_bStatsSeasonView ? 0 : 1; j < STATS_COLUMNS; ++j)
            SetNumberText(ValueSprite(j, p), ColumnValue(player, j));
    }
    UseGreenText();
}

void ShowStatsColumnHelp(int sprite)
{
    const char* text = " ";
    // Sprite 346 gives 65 / 20 = 3, so text 311. The upper bound is exclusive: 501 would otherwise
    // ask for a twelfth text. Anything outside shows a blank.
    if (sprite >= ST_VALUE && sprite < ST_VALUE + 20 * STATS_COLUMNS)
        text = GetText(308 + (sprite - ST_VALUE) / 20);
    SetTextColours(255, 255, 255, 0, 0, 0);
    SetLabelText(ST_HELP, text);
    UseGreenText();
}

void OnStatsEvent(int message)
{
    if (message == static_cast<int>(WM_MOUSEMOVE)) {
        const int hit = g_App.HitTestSprites();
        // Off the sprites the help is cleared on each move; over a sprite it is rewritten only
        // when TrackMenuHover returns true. Sprite 0 lies outside the value range, so it gives the
        // blank.
        if (hit == SPRITE_NONE) {
            TrackMenuHover(hit, IsStatsItem, StatsItemColours);
            ShowStatsColumnHelp(0);
        } else if (TrackMenuHover(hit, IsStatsItem, StatsItemColours)) {
            ShowStatsColumnHelp(hit);
        }
        return;
    }
    if (message != static_cast<int>(WM_LBUTTONDOWN))
        return;
    switch (g_App.HitTestSprites()) {
    case ST_VIEW:
        // The flag has to change before the switch, since the rebuilt screen chooses its texts and
        // counters by it.
        g_bStatsSeasonView = g_bStatsSeasonView ? 0 : 1;
        SwitchScreen(SCREEN_STATS);
        break;
    case ST_BACK:
        // Mode 1 returns to the cup result, mode 2 to the league round, and any other mode to the
        // friendly result.
        if (g_iGameMode == 1)
            SwitchScreen(SCREEN_CUPRESULT);
        else if (g_iGameMode == 2)
            SwitchScreen(SCREEN_LEAGUEROUND);
        else
            SwitchScreen(SCREEN_FRIENDLYRESULT);
        break;
    default:
        break;
    }
}
