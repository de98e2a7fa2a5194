// Every screen builder the game has, by screen number. A screen without a builder here is
// switched to with nothing on it.
#include "Game/game_screens.h"

#include "engine/screens.h"
#include "Game/match/match_pieces.h"
#include "Game/match/match_screen.h"
#include "Game/frontend/saved_games.h"
#include "Game/frontend/saved_teams.h"
#include "Game/frontend/squad_editor.h"

void RegisterGameScreens()
{
    g_MatchScreenHooks.pfnInstallSinks = InstallMatchPieces;
    RegisterScreenBuilder(SCREEN_MATCH, ShowMatchScreen);
    g_MatchScreenHooks.pfnLoadGame = LoadGameHook;
    RegisterScreenBuilder(SCREEN_SQUAD, ShowSquadScreen);
    RegisterScreenBuilder(SCREEN_LOADGAME, ShowLoadGameScreen);
    RegisterScreenBuilder(SCREEN_SAVETEAM, ShowSaveTeamScreen);
    RegisterScreenBuilder(SCREEN_LOADTEAM, ShowLoadTeamScreen);
}
