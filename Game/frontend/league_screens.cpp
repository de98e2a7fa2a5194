// The league's two screens: the round screen (18) shows the table, the next opponent and, before
// the first round, the match options, and starts the match through the squad editor; the result
// screen (27) pairs the round, decides the computer's matches, updates the table and shows the
// round's results.
#include "engine/app.h"
#include "engine/core/format.h"
#include "engine/core/texts.h"
#include "engine/core/utils.h"
#include "engine/interface_items.h"
#include "engine/sound.h"
#include "Game/frontend/competition_screens.h"
#include "Game/frontend/confirm_box.h"
#include "Game/frontend/squad_rules.h"
#include "Game/frontend/league.h"
#include "Game/frontend/match_options.h"
#include "Game/frontend/menu_screen.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/squads.h"

namespace {

// Carries a league season from round to round. ShowLeagueRoundScreen readies the opponent, sorts
// and draws the table, and OnLeagueRoundEvent starts the match with points that depend on the
// opponent's place. After the match ShowLeagueResultScreen books the whole round into
// g_aLeagueTable, and OnLeagueResultEvent advances g_iLeagueRound on the way out. That order
// matters: booking happens while the screen is being built, so it has to be built once per match,
// and the round may move on only after that. Team B's name in g_aszTeamName[1] also serves as the
// place where club names are looked up.
enum LeagueItem {
    LG_TITLE = 20,
    LG_ROUND_LINE = 21,
    LG_SWAP_CAPTION = 22,
    LG_DIFFICULTY_CAPTION = 23,
    LG_NAME_A_CAPTION = 25,
    LG_NAME_B_CAPTION = 26,
    LG_MINUTES_CAPTION = 27,
    LG_MINUTES = 30,
    LG_SWAP = 31,
    LG_DIFFICULTY = 32,
    LG_NAME_A = 34,
    LG_NAME_B = 35,
    LG_START = 199,
    LG_LEAVE = 200,
    // The table: headings 300, 320, ... 440; per place q the name 301 + q, the counts
    // 321 + q ... 441 + q in steps of 20 and the place 461 + q.
    LG_HEADING = 300,
    LG_ROW_NAME = 301,
    LG_ROW_COUNTS = 321,
    LG_ROW_PLACE = 461,
};

enum LeagueResultItem {
    LR_TITLE = 20,
    LR_ROUND_LINE = 21,
    LR_SCORE_LINE = 40,     // 40-43
    LR_VERDICT = 44,
    LR_OTHERS = 45,
    // Seven fixtures of four sprites take 50 to 77, well clear of LR_STATS at 197.
    LR_FIXTURES = 50,       // four sprites a fixture
    LR_STATS = 197,
    LR_NEXT = 199,
};

constexpr int TABLE_FONT = 1;
constexpr float TABLE_HEADING_Y = 223.0f;
constexpr float TABLE_FIRST_Y = 243.0f;
// Sixteen rows from 243 in steps of 20 put the last at 543, just above the leave item at 567.
constexpr float TABLE_ROW_H = 20.0f;
constexpr float TABLE_PLACE_X = 157.0f;
constexpr float TABLE_NAME_X = 182.0f;
constexpr float TABLE_COUNT_X = 367.0f;   // then every 40
// This order must match the heading texts from 158 on and the counts array in ShowTable; a new
// column needs all three changed.
constexpr int TABLE_COUNTS = 7;           // played, won, drawn, lost, for, against, points

// LG_NAME_B (35) lies just past the range, so the opponent's name does not light up; the table's
// sprites from 300 on are outside it too.
bool IsLeagueRoundItem(int s) { return (s >= LG_MINUTES && s <= LG_NAME_A) || s == LG_START || s == LG_LEAVE; }
bool IsLeagueResultItem(int s) { return s == LR_STATS || s == LR_NEXT; }

// Rounds count from 0, so 29 is the last one played and 30 means the season is over.
bool SeasonOver() { return g_iLeagueRound >= LEAGUE_ROUNDS; }

// The row shown at a place: the team whose position it is (row 0 when none is).
int RowAtPlace(int place)
{
    // Places count from 0 at the top. The answer relies on m_iPosition being current, so
    // SortLeagueTable has to run before the table is drawn.
    for (int r = 0; r < LEAGUE_TEAMS; ++r)
        if (g_aLeagueTable[r].m_iPosition == place)
            return r;
    return 0;
}

// Walks the places from the top and looks up the team for each, so the rows of g_aLeagueTable
// themselves never move and a team keeps its index all season.
void ShowTable()
{
    SetTextColours(255, 255, 255, 0, 0, 0);
    SetLabel(LG_HEADING, TABLE_PLACE_X, TABLE_HEADING_Y, TABLE_FONT, GetText(157), ALIGN_LEFT);
    MakeUnclickable(LG_HEADING);
    for (int c = 0; c < TABLE_COUNTS; ++c) {
        // Headings fall on 320, 340 and so on up to 440. The sixteen rows below each use the next
        // numbers, 321 to 336 for the first column, and so never reach the next heading.
        const int s = LG_HEADING + 20 * (c + 1);
        SetLabel(s, TABLE_COUNT_X + 40.0f * c, TABLE_HEADING_Y, TABLE_FONT, GetText(158 + c), ALIGN_LEFT);
        MakeUnclickable(s);
    }
    for (int q = 0; q < LEAGUE_TEAMS; ++q) {
        const int r = RowAtPlace(q);
        const LeagueTableRow& row = g_aLeagueTable[r];
        const float y = TABLE_FIRST_Y + TABLE_ROW_H * q;
        // The player's own team stands out in yellow.
        if (r == 0)
            SetTextColours(255, 255, 0, 0, 0, 0);
        else
            SetTextColours(255, 255, 255, 0, 0, 0);
        // Sixteen characters hold any 32-bit number, which needs at most eleven and the closing
        // zero.
        char text[16];
        FormatText(text, "%d", q + 1);
        SetLabel(LG_ROW_PLACE + q, TABLE_PLACE_X, y, TABLE_FONT, text, ALIGN_LEFT);
        char name[LEAGUE_TEAM_NAME_SIZE];
        CopyName(name, sizeof name, row.m_szTeamName);
        SetLabel(LG_ROW_NAME + q, TABLE_NAME_X, y, TABLE_FONT, name, ALIGN_LEFT);
        const int32_t counts[TABLE_COUNTS] = {row.m_iPlayed, row.m_iWon,          row.m_iDrawn, row.m_iLost,
                                              row.m_iGoalsFor, row.m_iGoalsAgainst, row.m_iPoints};
        for (int c = 0; c < TABLE_COUNTS; ++c) {
            FormatText(text, "%d", counts[c]);
            // For example the points (column 6) of the team in last place (q = 15) are sprite 321
            // + 120 + 15 = 456, still below the place numbers from 461.
            SetLabel(LG_ROW_COUNTS + 20 * c + q, TABLE_COUNT_X + 40.0f * c, y, TABLE_FONT, text, ALIGN_LEFT);
            MakeUnclickable(LG_ROW_COUNTS + 20 * c + q);
        }
        MakeUnclickable(LG_ROW_PLACE + q);
        MakeUnclickable(LG_ROW_NAME + q);
    }
}

// Team B for the round: the opponent's players and name; from the second round on its squad
// starts from the defaults again (team A keeps its edited squad).
void PrepareOpponent(int round)
{
    // The order counts: ResetLeagueTable looks club names up through team B's name and leaves the
    // last one there, so the first opponent's name is set after it. Club 0 is right because round
    // 0 is played against row 1, whose name is that of club 0.
    if (round == 0) {
        CreateDefaultTeams();
        ResetLeagueTable();
        SetClubTeamName(1, 0);
        return;
    }
    // Zero means there is no opponent, as at the season's end; team B is then left as it was.
    const int opponent = LeagueOpponentOf(round);
    if (opponent <= 0)
        return;
    // The two club numbers differ by one for the same row: against row 5 the players come from
    // club 5 and the name from club 4.
    SetClubPlayerNames(1, LeagueRowClubPlayers(opponent));
    SetClubTeamName(1, LeagueRowClubName(opponent));
    ResetTeamToDefaults(1);
}

// With no valid opponent this answers last place, 15, which earns team B no extra points for its
// position.
int OpponentPosition()
{
    if (g_iLeagueOpponent < 1 || g_iLeagueOpponent >= LEAGUE_TEAMS)
        return LEAGUE_TEAMS - 1;
    return g_aLeagueTable[g_iLeagueOpponent].m_iPosition;
}

}  // namespace

// Prepares the round before drawing it, as the labels and the table read the opponent's name and
// the places set up here.
int ShowLeagueRoundScreen()
{
    // LEAGUE_ROUNDS itself is allowed, since it marks the finished season. A round of -3 becomes
    // 0, which starts a new season, and 42 becomes 30.
    if (g_iLeagueRound < 0 || g_iLeagueRound > LEAGUE_ROUNDS) {
        DebugInt("League round out of range, taken as the season's end", g_iLeagueRound);
        g_iLeagueRound = g_iLeagueRound < 0 ? 0 : LEAGUE_ROUNDS;
    }
    const int round = g_iLeagueRound;
    // Kept in a global because the start click needs it later to find the opponent's place.
    g_iLeagueOpponent = LeagueOpponentOf(round);
    PrepareOpponent(round);
    // Has to follow PrepareOpponent, which may just have reset the table, and come before
    // ShowTable and any start click, which both use the places.
    SortLeagueTable();

    BeginMenuScreen(OnLeagueRoundEvent, "interface\\ldet.jpg");
    SetTextColours(255, 255, 255, 0, 0, 0);
    if (SeasonOver()) {
        SetLabel(LG_TITLE, 400, 93, 0, GetText(155), ALIGN_CENTRE);
        SetLabel(LG_ROUND_LINE, 400, 113, 0, GetText(156), ALIGN_CENTRE);
    } else {
        SetLabel(LG_TITLE, 400, 30, 0, GetText(141), ALIGN_CENTRE);
        // The round line 20 pixels under the title in the small font, clear of the title's descenders.
        SetFormattedLabel(LG_ROUND_LINE, 400, 50, 1, 142, round + 1, ALIGN_CENTRE);
        SetLabel(LG_NAME_A_CAPTION, 400, 90, 0, GetText(143), ALIGN_RIGHT);
        SetLabel(LG_NAME_B_CAPTION, 400, 120, 0, GetText(IsHomeRound(round) ? 144 : 145), ALIGN_RIGHT);
        SetLabel(LG_NAME_B, 420, 120, 0, g_aszTeamName[1], ALIGN_LEFT);
        SetLabel(LG_DIFFICULTY_CAPTION, 300, 150, 0, GetText(146), ALIGN_RIGHT);
        SetLabel(LG_MINUTES_CAPTION, 650, 150, 0, GetText(147), ALIGN_RIGHT);
        SetLabel(LG_SWAP_CAPTION, 400, 173, 0, GetText(148), ALIGN_RIGHT);
        UseGreenText();
        // The blanks fix position and font for now; RefreshLeagueRound below fills in the real
        // texts.
        SetLabel(LG_NAME_A, 420, 90, 0, " ", ALIGN_LEFT);
        SetLabel(LG_DIFFICULTY, 320, 150, 0, " ", ALIGN_LEFT);
        SetLabel(LG_MINUTES, 670, 150, 0, " ", ALIGN_LEFT);
        SetLabel(LG_SWAP, 420, 173, 0, " ", ALIGN_LEFT);
        SetLabel(LG_START, 400, 196, 0, GetText(154), ALIGN_CENTRE);
        // The options are chosen once, before the first round.
        if (round > 0)
            for (int s : {LG_SWAP_CAPTION, LG_DIFFICULTY_CAPTION, LG_MINUTES_CAPTION, LG_MINUTES, LG_SWAP,
                          LG_DIFFICULTY})
                HideSprite(s);
    }
    ScanKitFiles();
    RefreshLeagueRound();
    ShowTable();
    // Needed again because ShowTable leaves the text colour of its last row behind.
    UseGreenText();
    SetLabel(LG_LEAVE, 707, 567, 0, GetText(165), ALIGN_CENTRE);
    g_bInMatch = 0;
    return 0;
}

// Sets texts without positions, so it can run after each click without laying the screen out
// again. The table is not redrawn here.
void RefreshLeagueRound()
{
    UseGreenText();
    SetNumberText(LG_DIFFICULTY, g_iDifficulty);
    SetNameText(LG_NAME_A, g_aszTeamName[0], TEAM_NAME_LEN);
    SetNumberText(LG_MINUTES, g_iMinutesPerHalf);
    SetLabelText(LG_SWAP, GetText(g_bNoAbilitySwap ? 166 : 167));
}

void OnLeagueRoundEvent(int message)
{
    if (message == static_cast<int>(WM_MOUSEMOVE)) {
        TrackMenuHover(g_App.HitTestSprites(), IsLeagueRoundItem);
        return;
    }
    if (message == static_cast<int>(WM_RBUTTONDOWN)) {
        const int hit = g_App.HitTestSprites();
        if (hit == LG_MINUTES)
            g_iMinutesPerHalf = StepMinutesPerHalf(g_iMinutesPerHalf, -1);
        else if (hit == LG_DIFFICULTY)
            g_iDifficulty = StepDifficulty(g_iDifficulty, -1);
        RefreshAfterClick(hit, SCREEN_LEAGUEROUND, RefreshLeagueRound);
        return;
    }
    if (message != static_cast<int>(WM_LBUTTONDOWN))
        return;
    const int hit = g_App.HitTestSprites();
    switch (hit) {
    case LG_MINUTES:
        g_iMinutesPerHalf = StepMinutesPerHalf(g_iMinutesPerHalf, +1);
        break;
    case LG_SWAP:
        g_bNoAbilitySwap = g_bNoAbilitySwap ? 0 : 1;
        break;
    case LG_DIFFICULTY:
        g_iDifficulty = StepDifficulty(g_iDifficulty, +1);
        break;
    case LG_NAME_A:
        BeginTeamNameEntry(LG_NAME_A, 0);
        break;
    case LG_LEAVE:
        ShowConfirmBox(CONFIRM_LEAVE);
        break;
    case LG_START:
        // Keeps a click from starting a match in round 30, for which there is no opponent.
        if (SeasonOver())
            break;
        // Every league match is the player against the computer.
        g_iHumanPlayers = 1;
        g_iEditTeam = 0;
        // Uses the place from the table sorted when the screen opened and the difficulty as it
        // stands now.
        LeagueStartPoints(g_iLeagueRound, g_iDifficulty, OpponentPosition(), g_aiAbilityPoints, &g_aiTeamKit[1]);
        SwitchScreen(SCREEN_SQUAD);
        break;
    default:
        break;
    }
    RefreshAfterClick(hit, SCREEN_LEAGUEROUND, RefreshLeagueRound);
}

// Books the round as well as showing it. Building this screen twice for one match would add its
// eight results to the table twice.
int ShowLeagueResultScreen()
{
    PlayMusic(SND_MUSIC3, true);
    const int round = g_iLeagueRound;
    // Pairing comes first because the simulation reads the fixtures it leaves in
    // g_aiRoundFixtures. Both must see the round before OnLeagueResultEvent raises it.
    PairLeagueRound(round);
    SimulateOtherResults();

    BeginMenuScreen(OnLeagueResultEvent, "interface\\lres.jpg");
    SetTextColours(255, 255, 255, 0, 0, 0);
    SetLabel(LR_TITLE, 400, 30, 0, GetText(349), ALIGN_CENTRE);
    SetFormattedLabel(LR_ROUND_LINE, 400, 50, 1, 350, round + 1, ALIGN_CENTRE);

    // Home side first: the player's team in a home round, the opponent in an away round.
    const bool home = IsHomeRound(round);
    // g_aiScore keeps team A's goals first wherever the match is played, so an away round swaps
    // names and goals together. A 1-3 away defeat is shown as the opponent 3, the player's team 1.
    // This line must be drawn before the loop below overwrites team B's name.
    if (home)
        ShowScoreLine(LR_SCORE_LINE, 90, g_aszTeamName[0], g_aiScore[0], g_aiScore[1], g_aszTeamName[1], 335, 336);
    else
        ShowScoreLine(LR_SCORE_LINE, 90, g_aszTeamName[1], g_aiScore[1], g_aiScore[0], g_aszTeamName[0], 335, 336);
    ShowMatchVerdict(LR_VERDICT, 110, 353, 354, 355);
    SetLabel(LR_OTHERS, 100, 150, 0, GetText(356), ALIGN_LEFT);

    // The other fixtures turn round with the player's: the second meeting reverses each pairing.
    char homeName[TEAM_NAME_LEN];
    // Fixture 0 is the player's own match, already shown above.
    for (int f = 1; f < LEAGUE_FIXTURES; ++f) {
        // Two meetings lie fifteen rounds apart, so one falls in an even round and the other in an
        // odd one. A pair met in round 2 shows its lower index at home; in round 17 the side is 1
        // and the higher index is at home.
        const int side = home ? 0 : 1;
        const int h = g_aiRoundFixtures[f][side], a = g_aiRoundFixtures[f][1 - side];
        // Team 0 is refused too: it is the player's, and its club number would come out as -1.
        if (h <= 0 || a <= 0 || h >= LEAGUE_TEAMS || a >= LEAGUE_TEAMS)
            continue;
        // Both names pass through the single slot g_aszTeamName[1], so the home name is copied out
        // before the away name replaces it. After the loop the slot holds the last club looked up;
        // PrepareOpponent sets it again for the next round.
        SetClubTeamName(1, LeagueRowClubName(h));
        CopyName(homeName, sizeof homeName, g_aszTeamName[1]);
        SetClubTeamName(1, LeagueRowClubName(a));
        // Goals are picked with the same side index as the teams, which keeps each score with its
        // club.
        ShowScoreLine(LR_FIXTURES + 4 * (f - 1), 170.0f + 23.0f * (f - 1), homeName, g_aiRoundResults[f][side],
                      g_aiRoundResults[f][1 - side], g_aszTeamName[1], 335, 336);
    }

    UseGreenText();
    SetLabel(LR_STATS, 707, 537, 0, GetText(357), ALIGN_CENTRE);
    SetLabel(LR_NEXT, 400, 567, 0, GetText(358), ALIGN_CENTRE);
    return 0;
}

void OnLeagueResultEvent(int message)
{
    if (message == static_cast<int>(WM_MOUSEMOVE)) {
        TrackMenuHover(g_App.HitTestSprites(), IsLeagueResultItem);
        return;
    }
    if (message != static_cast<int>(WM_LBUTTONDOWN))
        return;
    const int hit = g_App.HitTestSprites();
    // Clicks elsewhere end here; otherwise a stray click would advance the season.
    if (hit != LR_STATS && hit != LR_NEXT)
        return;
    // Both ways out advance the round, as its results are already in the table. After round 29 it
    // becomes 30 and the round screen shows the season's end; the test stops it going further.
    if (g_iLeagueRound < LEAGUE_ROUNDS)
        ++g_iLeagueRound;
    SwitchScreen(hit == LR_STATS ? SCREEN_STATS : SCREEN_LEAGUEROUND);
}
