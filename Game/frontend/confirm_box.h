// The confirmation box over the current screen: kind 4 asks before quitting the program, kind 5
// before leaving a match or a competition for the main menu.
#pragma once

void OpenConfirmBox(int kind);
