// The program's entry point lives in the engine; this file registers the game's screens with it
// and links the game's libraries into one program.
#include "engine/app.h"
#include "Game/game_screens.h"
#include "Game/test_control.h"

int main()
{
    RegisterGameScreens();
    // Only a test's environment opens the control line; a player's start opens nothing.
    if (!StartTestControlFromEnvironment())
        return 1;
    return KestraneMain();
}
