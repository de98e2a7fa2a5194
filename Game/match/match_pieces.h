// The match screen's pieces, each installing its own sinks over the engine's (the screen calls
// InstallMatchPieces through its install hook, right after InstallMatchEngineSinks).
#pragma once

// Orders, picking and markers, the match camera: mouse and keys on the match screen.
void InstallMatchInputSinks();
// Ticker, panels, kits and number textures.
void InstallMatchHudSinks();
// The computer opponent's steps of the turn cycle (team B against one human).
void InstallComputerOpponentSinks();

// All of the above, in that order, then the network game's sends.
void InstallMatchPieces();
