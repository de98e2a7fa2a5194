// Screen 15: the network match's set-up.
#pragma once

int ShowNetSetupScreen();
void OnNetSetupEvent(int message);
// Writes the current settings into the screen's values (also when the peer's arrive).
void RefreshNetSetupScreen();
