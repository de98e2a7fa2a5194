// Every screen builder the game has, by screen number. A screen without a builder here is
// switched to with nothing on it.
#include "Game/game_screens.h"

#include "engine/screens.h"
#include "Game/match/loading_screen.h"
#include "Game/match/match_pieces.h"
#include "Game/match/match_screen.h"

void RegisterGameScreens()
{
    g_MatchScreenHooks.pfnInstallSinks = InstallMatchPieces;
    RegisterScreenBuilder(SCREEN_MATCH, ShowMatchScreen);
    RegisterScreenBuilder(SCREEN_LOADING, ShowLoadingScreen);
}
