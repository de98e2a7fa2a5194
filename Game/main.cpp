// The program's entry point lives in the engine; this file registers the game's screens with it
// and links the game's libraries into one program.
#include "engine/app.h"
#include "Game/game_screens.h"

int main()
{
    RegisterGameScreens();
    return KestraneMain();
}
