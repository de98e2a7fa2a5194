// The game-mode menu (screen 21): a friendly, a cup, a league season or a network match. Each
// entry sets the competition state the next screens start from.
#include "engine/app.h"
#include "engine/core/texts.h"
#include "engine/core/utils.h"
#include "engine/interface_items.h"
#include "engine/core/random.h"
#include "Game/frontend/competition_screens.h"
#include "Game/frontend/menu_screen.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_state.h"

namespace {

enum GameModeItem {
    GM_TITLE = 20,
    GM_FRIENDLY = 130,
    GM_CUP = 131,
    GM_LEAGUE = 132,
    GM_NETWORK = 134,
    GM_BACK = 200,
};

bool IsGameModeItem(int s)
{
    return s == GM_FRIENDLY || s == GM_CUP || s == GM_LEAGUE || s == GM_NETWORK || s == GM_BACK;
}

// Every entry starts afresh: no replay pending, and a network game only from its own entry.
void ChooseMode(int mode, int network, int screen)
{
    g_iGameMode = mode;
    g_bCupReplay = 0;
    g_bNetworkGame = network;
    SwitchScreen(screen);
}

}  // namespace

int ShowGameModeScreen()
{
    BeginMenuScreen(OnGameModeEvent, "interface\\plain.jpg");
    SetTextColours(255, 255, 255, 0, 0, 0);
    SetLabel(GM_TITLE, 400, 30, 0, GetText(246), ALIGN_CENTRE);
    MakeUnclickable(GM_TITLE);
    UseGreenText();
    SetLabel(GM_FRIENDLY, 400, 100, 0, GetText(247), ALIGN_CENTRE);
    SetLabel(GM_CUP, 400, 130, 0, GetText(248), ALIGN_CENTRE);
    SetLabel(GM_LEAGUE, 400, 160, 0, GetText(249), ALIGN_CENTRE);
    SetLabel(GM_NETWORK, 400, 190, 0, GetText(250), ALIGN_CENTRE);
    SetLabel(GM_BACK, 707, 567, 0, GetText(251), ALIGN_CENTRE);
    // The network match is offered only on machines with the flag file.
    if (!FileExists("dat\\multi.dat"))
        HideSprite(GM_NETWORK);
    g_bInMatch = 0;
    return 0;
}

void OnGameModeEvent(int message)
{
    if (message == static_cast<int>(WM_MOUSEMOVE)) {
        TrackMenuHover(g_App.HitTestSprites(), IsGameModeItem);
        return;
    }
    if (message != static_cast<int>(WM_LBUTTONDOWN))
        return;
    switch (g_App.HitTestSprites()) {
    case GM_FRIENDLY:
        ChooseMode(0, 0, SCREEN_FRIENDLY);
        break;
    case GM_CUP:
        g_iCupRound = 0;
        ChooseMode(1, 0, SCREEN_CUPROUND);
        break;
    case GM_LEAGUE:
        g_iLeagueRound = 0;
        ChooseMode(2, 0, SCREEN_LEAGUEROUND);
        break;
    case GM_NETWORK:
        ChooseMode(0, 1, SCREEN_NETSETUP);
        break;
    case GM_BACK:
        SwitchScreen(SCREEN_MAINMENU);
        break;
    default:
        break;
    }
}
