// The friendly result (screen 25): the final score of a friendly or a network match, the way to
// each side's statistics and back to the main menu.
#include "engine/app.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "engine/sound.h"
#include "Game/frontend/competition_screens.h"
#include "Game/frontend/menu_screen.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/squads.h"

namespace {

enum FriendlyResultItem {
    FR_TITLE = 20,
    FR_SCORE_LINE = 40,   // 40-43
    FR_VERDICT = 44,
    FR_STATS_A = 197,
    FR_STATS_B = 198,
    FR_MENU = 199,
};

// One range test for the three buttons, which works only while their numbers stay consecutive.
bool IsFriendlyResultItem(int s) { return s >= FR_STATS_A && s <= FR_MENU; }

}  // namespace

int ShowFriendlyResultScreen()
{
    PlayMusic(SND_MUSIC3, true);
    BeginMenuScreen(OnFriendlyResultEvent, "interface\\plain.jpg");
    SetTextColours(255, 255, 255, 0, 0, 0);
    SetLabel(FR_TITLE, 400, 30, 0, GetText(319), ALIGN_CENTRE);
    // The scores are passed between the two names, so each stands beside its own team.
    ShowScoreLine(FR_SCORE_LINE, 70, g_aszTeamName[0], g_aiScore[0], g_aiScore[1], g_aszTeamName[1], 320, 321);
    ShowMatchVerdict(FR_VERDICT, 110, 322, 323, 324);

    UseGreenText();
    // With two human players each side gets its own statistics button. Otherwise only FR_STATS_A
    // is made, lower down in the place the second would take, and the press on FR_STATS_B cannot
    // come up.
    if (g_iHumanPlayers >= 2) {
        SetLabel(FR_STATS_A, 677, 507, 0, GetText(326), ALIGN_CENTRE);
        SetLabel(FR_STATS_B, 677, 537, 0, GetText(327), ALIGN_CENTRE);
    } else {
        SetLabel(FR_STATS_A, 707, 537, 0, GetText(325), ALIGN_CENTRE);
    }
    SetLabel(FR_MENU, 707, 567, 0, GetText(328), ALIGN_CENTRE);
    return 0;
}

void OnFriendlyResultEvent(int message)
{
    if (message == static_cast<int>(WM_MOUSEMOVE)) {
        // The test is handed over as a function, so the shared hover code knows which items of
        // this screen may light up.
        TrackMenuHover(g_App.HitTestSprites(), IsFriendlyResultItem);
        return;
    }
    if (message != static_cast<int>(WM_LBUTTONDOWN))
        return;
    switch (g_App.HitTestSprites()) {
    case FR_STATS_A:
        // Chosen before the switch, because SwitchScreen is told only the screen and not the team:
        // 0 for the first side, 1 for the second.
        g_iEditTeam = 0;
        SwitchScreen(SCREEN_STATS);
        break;
    case FR_STATS_B:
        g_iEditTeam = 1;
        SwitchScreen(SCREEN_STATS);
        break;
    case FR_MENU:
        SwitchScreen(SCREEN_MAINMENU);
        break;
    default:
        break;
    }
}
