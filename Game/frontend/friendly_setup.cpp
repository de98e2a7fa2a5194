// The friendly set-up (screen 13): human sides, the two names, difficulty, minutes a half and
// ability swapping, then on to the squad editor with the ability points shared by difficulty.
#include "engine/app.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "Game/frontend/competition_screens.h"
#include "Game/frontend/squad_rules.h"
#include "Game/frontend/match_options.h"
#include "Game/frontend/menu_screen.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/squads.h"

namespace {

// The six changeable values run from 30 to 35 without a gap, which the hover test relies on.
enum FriendlyItem {
    FS_TITLE = 20,
    FS_SWAP_CAPTION = 22,
    FS_DIFFICULTY_CAPTION = 23,
    FS_HUMANS_CAPTION = 24,
    FS_NAME_A_CAPTION = 25,
    FS_NAME_B_CAPTION = 26,
    FS_MINUTES_CAPTION = 27,
    FS_MINUTES = 30,
    FS_SWAP = 31,
    FS_DIFFICULTY = 32,
    FS_HUMANS = 33,
    FS_NAME_A = 34,
    FS_NAME_B = 35,
    FS_CONTINUE = 199,
    FS_BACK = 200,
};

constexpr float CAPTION_X = 400.0f;
constexpr float VALUE_X = 420.0f;

// Titles and captions stay out, so only sprites that answer a click light up.
bool IsFriendlyItem(int s) { return (s >= FS_MINUTES && s <= FS_NAME_B) || s == FS_CONTINUE || s == FS_BACK; }

// Left click: +1, right click: -1, each value wrapping round its range.
void StepValue(int sprite, int step)
{
    // Sprites without a stepped value change nothing here, so the right-click path can pass on
    // whatever was hit without checking it first.
    switch (sprite) {
    case FS_HUMANS:
        g_iHumanPlayers = StepHumanPlayers(g_iHumanPlayers, step);
        break;
    case FS_DIFFICULTY:
        g_iDifficulty = StepDifficulty(g_iDifficulty, step);
        break;
    case FS_MINUTES:
        g_iMinutesPerHalf = StepMinutesPerHalf(g_iMinutesPerHalf, step);
        break;
    default:
        break;
    }
}

}  // namespace

int ShowFriendlySetupScreen()
{
    // This runs at every opening, so coming back to the screen starts again from the default teams
    // and minutes. The number of humans, the difficulty and the swap flag are not assigned here.
    CreateDefaultTeams();
    g_iMinutesPerHalf = MINUTES_PER_HALF_DEFAULT;
    BeginMenuScreen(OnFriendlySetupEvent, "interface\\plain.jpg");

    SetTextColours(255, 255, 255, 0, 0, 0);
    SetLabel(FS_TITLE, 400, 30, 0, GetText(99), ALIGN_CENTRE);
    SetLabel(FS_HUMANS_CAPTION, CAPTION_X, 70, 0, GetText(100), ALIGN_RIGHT);
    SetLabel(FS_NAME_A_CAPTION, CAPTION_X, 100, 0, GetText(101), ALIGN_RIGHT);
    SetLabel(FS_NAME_B_CAPTION, CAPTION_X, 130, 0, GetText(102), ALIGN_RIGHT);
    SetLabel(FS_DIFFICULTY_CAPTION, CAPTION_X, 160, 0, GetText(103), ALIGN_RIGHT);
    SetLabel(FS_MINUTES_CAPTION, CAPTION_X, 190, 0, GetText(104), ALIGN_RIGHT);
    SetLabel(FS_SWAP_CAPTION, CAPTION_X, 220, 0, GetText(105), ALIGN_RIGHT);

    // These texts only fill the value labels until RefreshFriendlySetup, called below, writes the
    // current settings over them.
    UseGreenText();
    SetLabel(FS_HUMANS, VALUE_X, 70, 0, GetText(106), ALIGN_LEFT);
    SetLabel(FS_NAME_A, VALUE_X, 100, 0, GetText(107), ALIGN_LEFT);
    SetLabel(FS_NAME_B, VALUE_X, 130, 0, GetText(108), ALIGN_LEFT);
    SetLabel(FS_DIFFICULTY, VALUE_X, 160, 0, GetText(109), ALIGN_LEFT);
    SetLabel(FS_MINUTES, VALUE_X, 190, 0, GetText(110), ALIGN_LEFT);
    SetLabel(FS_SWAP, VALUE_X, 220, 0, GetText(111), ALIGN_LEFT);
    SetLabel(FS_CONTINUE, 400, 260, 0, GetText(112), ALIGN_CENTRE);
    SetLabel(FS_BACK, 707, 567, 0, GetText(113), ALIGN_CENTRE);

    ScanKitFiles();
    // ScanKitFiles has already done this ordering at its end. Repeating it is harmless: kits found
    // at entries 0 and 1 are not swapped again.
    OrderDefaultKits();
    RefreshFriendlySetup();
    g_bInMatch = 0;
    return 0;
}

// Reads the globals and changes none of them, so it can run after any click. The captions are left
// out because they stay the same while the screen is open.
void RefreshFriendlySetup()
{
    UseGreenText();
    SetNumberText(FS_HUMANS, g_iHumanPlayers);
    SetNameText(FS_NAME_A, g_aszTeamName[0], TEAM_NAME_LEN);
    SetNameText(FS_NAME_B, g_aszTeamName[1], TEAM_NAME_LEN);
    SetNumberText(FS_DIFFICULTY, g_iDifficulty);
    SetNumberText(FS_MINUTES, g_iMinutesPerHalf);
    // A set flag means no swapping, so 114 is the text for off and 115 the one for on.
    SetLabelText(FS_SWAP, GetText(g_bNoAbilitySwap ? 114 : 115));
}

void OnFriendlySetupEvent(int message)
{
    if (message == static_cast<int>(WM_MOUSEMOVE)) {
        TrackMenuHover(g_App.HitTestSprites(), IsFriendlyItem);
        return;
    }
    if (message == static_cast<int>(WM_RBUTTONDOWN)) {
        const int hit = g_App.HitTestSprites();
        // Only the three stepped values react to the right button. The swap item, the names and
        // the two exits need the left one.
        StepValue(hit, -1);
        RefreshAfterClick(hit, SCREEN_FRIENDLY, RefreshFriendlySetup);
        return;
    }
    if (message != static_cast<int>(WM_LBUTTONDOWN))
        return;
    const int hit = g_App.HitTestSprites();
    switch (hit) {
    case FS_HUMANS:
    case FS_DIFFICULTY:
    case FS_MINUTES:
        StepValue(hit, +1);
        break;
    case FS_SWAP:
        // Any non-zero value turns into 0, so the flag cannot drift away from 0 and 1.
        g_bNoAbilitySwap = g_bNoAbilitySwap ? 0 : 1;
        break;
    case FS_NAME_A:
        // The second argument is the team's index in g_aszTeamName: 0 here, 1 for the other name.
        BeginTeamNameEntry(FS_NAME_A, 0);
        break;
    case FS_NAME_B:
        BeginTeamNameEntry(FS_NAME_B, 1);
        break;
    case FS_CONTINUE:
        g_iEditTeam = 0;
        // The points are shared out only on leaving for the squad editor, so the difficulty
        // showing at that moment counts, however often it was stepped before.
        SplitAbilityPoints(g_iDifficulty, g_aiAbilityPoints);
        SwitchScreen(SCREEN_SQUAD);
        break;
    case FS_BACK:
        // Nothing is undone on the way back: difficulty, humans and the swap flag keep the values
        // chosen here.
        SwitchScreen(SCREEN_MAINMENU);
        break;
    default:
        break;
    }
    RefreshAfterClick(hit, SCREEN_FRIENDLY, RefreshFriendlySetup);
}
