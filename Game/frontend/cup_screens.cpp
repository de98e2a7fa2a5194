// The cup's two screens: the round screen (14) names the round and the opponent, offers the
// match options and starts the match through the squad editor; the result screen (26) shows
// the score and what follows, the next round, a replay, the way out or the cup won.
#include "engine/app.h"
#include "engine/core/texts.h"
#include "engine/core/utils.h"
#include "engine/interface_items.h"
#include "engine/sound.h"
#include "Game/frontend/competition_screens.h"
#include "Game/frontend/confirm_box.h"
#include "Game/frontend/cup.h"
#include "Game/frontend/squad_rules.h"
#include "Game/frontend/match_options.h"
#include "Game/frontend/menu_screen.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/squads.h"

namespace {

// Leads each cup match in and judges it afterwards. ShowCupRoundScreen readies both squads and
// lays out the options; OnCupRoundEvent changes them and, on start, settles the points and goes on
// to the squad editor. After the match ShowCupResultScreen turns the score into a verdict and
// OnCupResultEvent moves the cup on. The two halves share globals: g_iCupRound and g_bCupReplay
// say which match is due, g_aiScore how the last one ended. The result screen leaves the round
// alone until the continue item is clicked, so drawing and clicking judge the same match.
enum CupItem {
    CUP_TITLE = 20,
    CUP_ROUND_LINE = 21,
    CUP_SWAP_CAPTION = 22,
    CUP_DIFFICULTY_CAPTION = 23,
    CUP_NAME_A_CAPTION = 25,
    CUP_NAME_B_CAPTION = 26,
    CUP_MINUTES_CAPTION = 27,
    CUP_MINUTES = 30,
    CUP_SWAP = 31,
    CUP_DIFFICULTY = 32,
    CUP_NAME_A = 34,
    CUP_NAME_B = 35,
    CUP_START = 199,
    CUP_LEAVE = 200,
};

// Numbers 20, 21 and 199 also appear in CupItem, so each event handler must compare hits with its
// own screen's names.
enum CupResultItem {
    CR_TITLE = 20,
    CR_ROUND_LINE = 21,
    CR_SCORE_LINE = 40,   // 40-43
    CR_VERDICT = 44,
    CR_CUP_VERDICT = 45,
    CR_STATS = 197,
    CR_CONTINUE = 199,
};

// Captions end at 400 and values begin at 420, which keeps a 20 pixel gap however long the texts
// are.
constexpr float CAPTION_X = 400.0f;
constexpr float VALUE_X = 420.0f;

// The range takes in 30 to 34 and so stops short of CUP_NAME_B (35), the opponent's name, which
// must not react to the mouse.
bool IsCupRoundItem(int s) { return (s >= CUP_MINUTES && s <= CUP_NAME_A) || s == CUP_START || s == CUP_LEAVE; }
bool IsCupResultItem(int s) { return s == CR_STATS || s == CR_CONTINUE; }

void Caption(int sprite, float y, int text) { SetLabel(sprite, CAPTION_X, y, 0, GetText(text), ALIGN_RIGHT); }
void Value(int sprite, float y, const char* text) { SetLabel(sprite, VALUE_X, y, 0, text, ALIGN_LEFT); }

}  // namespace

// Changes the game state as well as drawing: it may rebuild or rename squads, sets team B's name
// and rescans the kits. The squads have to be settled here because the start item leads straight
// to the editor.
int ShowCupRoundScreen()
{
    // The raw value is logged before it is overwritten. Storing the corrected round, not just
    // using it locally, matters because the start click and the result screen read g_iCupRound
    // again.
    if (g_iCupRound != CupRoundIndex(g_iCupRound)) {
        DebugInt("Cup round out of range, brought into 0-4", g_iCupRound);
        g_iCupRound = CupRoundIndex(g_iCupRound);
    }
    const int round = g_iCupRound;
    const CupRound& info = GetCupRound(round);
    // A replay of round 0 does not count as first: it keeps the squads already edited and hides
    // the difficulty, just as a later round does.
    const bool first = round == 0 && !g_bCupReplay;
    // Only the first match starts from the default squads; after it the opponent keeps the
    // squad the computer built for the last match and only takes the next club's names.
    if (first)
        CreateDefaultTeams();
    else
        SetClubPlayerNames(1, info.iClub);

    BeginMenuScreen(OnCupRoundEvent, "interface\\plain.jpg");
    SetTextColours(255, 255, 255, 0, 0, 0);
    SetLabel(CUP_TITLE, 400, 30, 0, GetText(116), ALIGN_CENTRE);
    // The round line 20 pixels under the title in the small font, clear of the title's descenders.
    SetLabel(CUP_ROUND_LINE, 400, 50, 1, GetText(info.iTitleText), ALIGN_CENTRE);
    // Kept in the global and not just drawn, since the result screen's score line takes the
    // opponent's name from there.
    CopyName(g_aszTeamName[1], TEAM_NAME_LEN, GetText(info.iOpponentText));

    Caption(CUP_NAME_A_CAPTION, 80, 127);
    Caption(CUP_NAME_B_CAPTION, 110, 128);
    Caption(CUP_DIFFICULTY_CAPTION, 140, 129);
    Caption(CUP_MINUTES_CAPTION, 170, 130);
    Caption(CUP_SWAP_CAPTION, 200, 131);
    // The opponent's name is shown, not changed.
    Value(CUP_NAME_B, 110, g_aszTeamName[1]);

    UseGreenText();
    Value(CUP_DIFFICULTY, 140, GetText(132));
    Value(CUP_NAME_A, 80, GetText(133));
    Value(CUP_MINUTES, 170, GetText(134));
    Value(CUP_SWAP, 200, GetText(135));
    SetLabel(CUP_START, 400, 240, 0, GetText(137), ALIGN_CENTRE);
    SetLabel(CUP_LEAVE, 657, 567, 0, GetText(138), ALIGN_CENTRE);

    // The difficulty is chosen once, before the first match.
    if (!first) {
        HideSprite(CUP_DIFFICULTY_CAPTION);
        HideSprite(CUP_DIFFICULTY);
    }
    // Rebuilds the kit list before the start item can be clicked, because CupStartPoints may move
    // team B on to another kit.
    ScanKitFiles();
    RefreshCupRound();
    g_bInMatch = 0;
    return 0;
}

// Rewrites the texts that clicks can change and leaves positions as ShowCupRoundScreen set them,
// so that function must have run first.
void RefreshCupRound()
{
    UseGreenText();
    SetNumberText(CUP_DIFFICULTY, g_iDifficulty);
    SetNameText(CUP_NAME_A, g_aszTeamName[0], TEAM_NAME_LEN);
    SetNumberText(CUP_MINUTES, g_iMinutesPerHalf);
    // The flag is a negative one: non-zero picks text 139, zero picks 140.
    SetLabelText(CUP_SWAP, GetText(g_bNoAbilitySwap ? 139 : 140));
}

void OnCupRoundEvent(int message)
{
    if (message == static_cast<int>(WM_MOUSEMOVE)) {
        TrackMenuHover(g_App.HitTestSprites(), IsCupRoundItem);
        return;
    }
    // The right button steps minutes and difficulty down where the left steps them up; the other
    // items ignore it.
    if (message == static_cast<int>(WM_RBUTTONDOWN)) {
        const int hit = g_App.HitTestSprites();
        if (hit == CUP_MINUTES)
            g_iMinutesPerHalf = StepMinutesPerHalf(g_iMinutesPerHalf, -1);
        else if (hit == CUP_DIFFICULTY)
            g_iDifficulty = StepDifficulty(g_iDifficulty, -1);
        RefreshAfterClick(hit, SCREEN_CUPROUND, RefreshCupRound);
        return;
    }
    if (message != static_cast<int>(WM_LBUTTONDOWN))
        return;
    const int hit = g_App.HitTestSprites();
    switch (hit) {
    case CUP_MINUTES:
        g_iMinutesPerHalf = StepMinutesPerHalf(g_iMinutesPerHalf, +1);
        break;
    case CUP_SWAP:
        g_bNoAbilitySwap = g_bNoAbilitySwap ? 0 : 1;
        break;
    case CUP_DIFFICULTY:
        g_iDifficulty = StepDifficulty(g_iDifficulty, +1);
        break;
    case CUP_NAME_A:
        BeginTeamNameEntry(CUP_NAME_A, 0);
        break;
    case CUP_LEAVE:
        ShowConfirmBox(CONFIRM_LEAVE);
        break;
    case CUP_START:
        // Every cup match is the player against the computer.
        g_iHumanPlayers = 1;
        g_iEditTeam = 0;
        // Reads the difficulty as it stands at this click, so it must come after any change to the
        // options. The replay flag was left by the last result screen and keeps a drawn round from
        // handing out points twice.
        CupStartPoints(g_iCupRound, g_bCupReplay != 0, g_iDifficulty, g_aiAbilityPoints, &g_aiTeamKit[1]);
        SwitchScreen(SCREEN_SQUAD);
        break;
    default:
        break;
    }
    RefreshAfterClick(hit, SCREEN_CUPROUND, RefreshCupRound);
}

// Can be shown again for the same match without harm: the outcome is worked out afresh from the
// unchanged round and score.
int ShowCupResultScreen()
{
    PlayMusic(SND_MUSIC3, true);
    BeginMenuScreen(OnCupResultEvent, "interface\\plain.jpg");
    const CupRound& info = GetCupRound(g_iCupRound);
    SetTextColours(255, 255, 255, 0, 0, 0);
    SetLabel(CR_TITLE, 400, 30, 0, GetText(329), ALIGN_CENTRE);
    SetLabel(CR_ROUND_LINE, 400, 50, 1, GetText(info.iRoundLineText), ALIGN_CENTRE);
    ShowScoreLine(CR_SCORE_LINE, 90, g_aszTeamName[0], g_aiScore[0], g_aiScore[1], g_aszTeamName[1], 335, 336);
    ShowMatchVerdict(CR_VERDICT, 110, 337, 338, 339);

    const CupOutcome outcome = CupAfterResult(g_iCupRound, g_aiScore[0], g_aiScore[1]);
    // 345 stands for going out, the one verdict the tests below do not name. A 2-2 draw gives
    // CUP_REPLAY and so 346, while a win takes the round's own line from the table.
    int cupText = 345;
    if (outcome.verdict == CUP_WON_ROUND || outcome.verdict == CUP_WON_CUP)
        cupText = info.iWinLineText;
    else if (outcome.verdict == CUP_REPLAY)
        cupText = 346;
    SetLabel(CR_CUP_VERDICT, 400, 130, 0, GetText(cupText), ALIGN_CENTRE);
    // Stored already here, whichever item is clicked next, while the new round waits for the
    // continue item.
    g_bCupReplay = outcome.bReplay;

    UseGreenText();
    SetLabel(CR_STATS, 707, 537, 0, GetText(347), ALIGN_CENTRE);
    SetLabel(CR_CONTINUE, 400, 567, 0, GetText(348), ALIGN_CENTRE);
    return 0;
}

void OnCupResultEvent(int message)
{
    if (message == static_cast<int>(WM_MOUSEMOVE)) {
        TrackMenuHover(g_App.HitTestSprites(), IsCupResultItem);
        return;
    }
    if (message != static_cast<int>(WM_LBUTTONDOWN))
        return;
    switch (g_App.HitTestSprites()) {
    case CR_STATS:
        SwitchScreen(SCREEN_STATS);
        break;
    case CR_CONTINUE: {
        // Worked out again instead of being kept from the drawing; the same round and score give
        // the same outcome. It must be computed before g_iCupRound is overwritten, since the round
        // is one of its inputs.
        const CupOutcome outcome = CupAfterResult(g_iCupRound, g_aiScore[0], g_aiScore[1]);
        g_iCupRound = outcome.iRound;
        g_bCupReplay = outcome.bReplay;
        SwitchScreen(outcome.screen);
        break;
    }
    default:
        break;
    }
}
