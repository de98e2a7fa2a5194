// The game's screen builders, registered with the engine's screen table before start-up (the
// engine never calls into the game directly).
#pragma once

void RegisterGameScreens();
