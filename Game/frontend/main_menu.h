// The main menu (screen 3), the hub every way out of a match, a competition, the options and the
// load screen returns to; beside it the text pages: the info page (19), the help page (29,
// reached from the options) and the empty screen (20).
#pragma once

enum MainMenuItem {
    MAINMENU_PLAY = 70,
    MAINMENU_OPTIONS = 72,
    MAINMENU_LOAD = 73,
    MAINMENU_QUIT = 74,
    MAINMENU_HEADING = 75,
    MAINMENU_SUBHEADING = 76,
};

// The way back of the info page and of the help page.
constexpr int INFOPAGE_BACK = 70;
constexpr int HELPPAGE_BACK = 220;

int ShowMainMenu();
void OnMainMenuEvent(int message);

int ShowInfoPageScreen();
void OnInfoPageEvent(int message);
int ShowHelpPageScreen();
void OnHelpPageEvent(int message);
int ShowEmptyScreen();
