// Every screen builder the game has, by screen number. A screen without a builder here is
// switched to with nothing on it.
#include "Game/game_screens.h"

#include "engine/app.h"
#include "engine/framework.h"
#include "engine/screens.h"
#include "Game/frontend/competition_screens.h"
#include "Game/frontend/confirm_box.h"
#include "Game/match/loading_screen.h"
#include "Game/frontend/main_menu.h"
#include "Game/frontend/options_screens.h"
#include "Game/frontend/pause_menu.h"
#include "Game/frontend/title_screen.h"
#include "Game/match/match_camera.h"
#include "Game/match/match_hud.h"
#include "Game/match/match_markers.h"
#include "Game/match/match_pieces.h"
#include "Game/match/match_save_links.h"
#include "Game/frontend/save_slots.h"
#include "Game/match/match_screen.h"
#include "Game/multi/net_dialogs.h"
#include "Game/multi/net_game.h"
#include "Game/multi/net_match.h"
#include "Game/multi/net_session.h"
#include "platform/ui/ui.h"
#include "Game/frontend/net_setup_screen.h"
#include "Game/frontend/saved_games.h"
#include "Game/frontend/saved_teams.h"
#include "Game/frontend/squad_editor.h"

namespace {

// LinkMatchPieces hands over g_abTickerEventShown as a bare address with no length, so the two
// counts, kept under separate names, have to agree at compile time.
static_assert(TICKER_EVENTS == TICKER_EVENT_FLAGS, "the saved game carries every ticker flag");

// Adapts SaveGame's result to the bool the pause menu's hook returns: zero becomes false, any
// other value true.
bool SaveFromPauseMenu(int slot) { return SaveGame(slot) != 0; }
// Slots run from 0 to SAVE_SLOTS - 1; -1 or SAVE_SLOTS itself gives an empty string instead of
// reading outside the table.
const char* SlotText(int slot) { return (slot >= 0 && slot < SAVE_SLOTS) ? g_aszSlotText[slot] : ""; }

// The saved game's share of the match screen's pieces.
void LinkMatchPieces()
{
    // The links hold addresses, not copies, so they follow the live values. For the three vectors
    // only the address of x is passed: reaching y and z through it relies on them following x in
    // memory.
    g_MatchSaveLinks.pfLookAtTarget = &g_vLookAtTarget.x;
    g_MatchSaveLinks.pfEyeTarget = &g_vEyeTarget.x;
    g_MatchSaveLinks.pfPickPoint = &g_vPickPoint.x;
    g_MatchSaveLinks.pbBallMarkerShown = &g_bBallMarkerShown;
    g_MatchSaveLinks.pabTickerEventShown = g_abTickerEventShown;
    g_MatchSaveLinks.pbInfoPanelShown = &g_bInfoPanelShown;
    g_MatchSaveLinks.pfInfoPanelX = &g_fInfoPanelX;
    g_MatchSaveLinks.pfInfoPanelY = &g_fInfoPanelY;
    // From here on the links are functions, which let the pause menu save, list slots and reset
    // the view through its hook table.
    g_PauseMenuHooks.pfnSaveGame = SaveFromPauseMenu;
    g_PauseMenuHooks.pfnScanSaveSlots = ScanSaveSlots;
    g_PauseMenuHooks.pfnSlotText = SlotText;
    g_PauseMenuHooks.pfnCameraResetView = CameraResetView;
    g_PauseMenuHooks.pfnHideInfoPanel = HideInfoPanel;
}

}  // namespace

void RegisterGameScreens()
{
    g_bGameDataRequired = 1;
    g_pfnCloseBoxHook = AskBeforeClosingWindow;
    LinkMatchPieces();
    // Only the function's address is stored here, so the pieces are installed when the match
    // screen calls the hook, whereas LinkMatchPieces above has already run.
    g_MatchScreenHooks.pfnInstallSinks = InstallMatchPieces;
    g_pfnLoopPassHook = PumpNetInbox;
    UiSetModalPassHook(PumpNetInbox);   // the dialogs' loops take the peer's messages too
    g_pfnRefreshNetSetup = RefreshNetSetupScreen;
    g_pfnNetHoldMessage = HoldNetMessageForMatch;
    InstallNetRandomTableSend();
    // The final shut-down closes an open session: the other machine hears a goodbye and the
    // session's thread is joined before the program's objects go.
    g_pfnStopMultiplayer = StopMultiplayer;
    // Unlike the hooks above, these two functions are called right now, and the pointers they
    // return are what is kept.
    g_pNetConnectView = NetConnectDialogs();
    g_pNetStageView = NetStageDialog();
    // Each line ties a screen number to the function SwitchScreen reaches through it. For example,
    // Back on the statistics with g_iGameMode 1 asks for SCREEN_CUPRESULT and so gets
    // ShowCupResultScreen.
    RegisterScreenBuilder(SCREEN_NETSETUP, ShowNetSetupScreen);
    RegisterScreenBuilder(SCREEN_MATCH, ShowMatchScreen);
    RegisterScreenBuilder(SCREEN_GAMEMODE, ShowGameModeScreen);
    RegisterScreenBuilder(SCREEN_FRIENDLY, ShowFriendlySetupScreen);
    RegisterScreenBuilder(SCREEN_CUPROUND, ShowCupRoundScreen);
    RegisterScreenBuilder(SCREEN_CUPRESULT, ShowCupResultScreen);
    RegisterScreenBuilder(SCREEN_LEAGUEROUND, ShowLeagueRoundScreen);
    RegisterScreenBuilder(SCREEN_LEAGUERESULT, ShowLeagueResultScreen);
    RegisterScreenBuilder(SCREEN_FRIENDLYRESULT, ShowFriendlyResultScreen);
    RegisterScreenBuilder(SCREEN_STATS, ShowStatsScreen);
    // This screen leaves by number too: to SCREEN_MATCH once loaded, or to SCREEN_MAINMENU after a
    // failed level list.
    RegisterScreenBuilder(SCREEN_LOADING, ShowLoadingScreen);

    RegisterScreenBuilder(SCREEN_TITLE, ShowTitleScreen);
    RegisterScreenBuilder(SCREEN_MAINMENU, ShowMainMenu);
    RegisterScreenBuilder(SCREEN_INFOPAGE, ShowInfoPageScreen);
    // This builder just returns 0, placing no labels and setting no event handler.
    RegisterScreenBuilder(SCREEN_EMPTY, ShowEmptyScreen);
    RegisterScreenBuilder(SCREEN_OPTIONS, ShowOptionsScreen);
    RegisterScreenBuilder(SCREEN_HELPPAGE, ShowHelpPageScreen);
    // The overlays over the match.
    RegisterScreenBuilder(SCREEN_PAUSE, ShowPauseMenu);
    RegisterScreenBuilder(SCREEN_FULLOPTIONS, ShowFullOptionsScreen);
    // A hook among the builders: loading a saved game goes through the match screen's table, not
    // through a screen number.
    g_MatchScreenHooks.pfnLoadGame = LoadGameHook;
    RegisterScreenBuilder(SCREEN_SQUAD, ShowSquadScreen);
    RegisterScreenBuilder(SCREEN_LOADGAME, ShowLoadGameScreen);
    RegisterScreenBuilder(SCREEN_SAVETEAM, ShowSaveTeamScreen);
    RegisterScreenBuilder(SCREEN_LOADTEAM, ShowLoadTeamScreen);
}
