// Every screen builder the game has, by screen number. A screen without a builder here is
// switched to with nothing on it.
#include "Game/game_screens.h"

#include "engine/screens.h"
#include "Game/frontend/main_menu.h"
#include "Game/frontend/options_screens.h"
#include "Game/frontend/pause_menu.h"
#include "Game/frontend/title_screen.h"
#include "Game/match/match_pieces.h"
#include "Game/match/match_screen.h"

void RegisterGameScreens()
{
    g_MatchScreenHooks.pfnInstallSinks = InstallMatchPieces;
    RegisterScreenBuilder(SCREEN_MATCH, ShowMatchScreen);

    RegisterScreenBuilder(SCREEN_TITLE, ShowTitleScreen);
    RegisterScreenBuilder(SCREEN_MAINMENU, ShowMainMenu);
    RegisterScreenBuilder(SCREEN_INFOPAGE, ShowInfoPageScreen);
    RegisterScreenBuilder(SCREEN_EMPTY, ShowEmptyScreen);
    RegisterScreenBuilder(SCREEN_OPTIONS, ShowOptionsScreen);
    RegisterScreenBuilder(SCREEN_HELPPAGE, ShowHelpPageScreen);
    // The overlays over the match.
    RegisterScreenBuilder(SCREEN_PAUSE, ShowPauseMenu);
    RegisterScreenBuilder(SCREEN_FULLOPTIONS, ShowFullOptionsScreen);
}
