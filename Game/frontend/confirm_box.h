// The confirmation box: a small modal box of sprites over whatever screen is showing. It takes
// the screen's input and frame update while it is open, leaving the screen below drawn but
// frozen, and gives both back, with every item's clickable flag, when it closes.
#pragma once

#include <cstdint>

#include "engine/screens.h"

enum ConfirmKind {
    CONFIRM_QUIT = 4,         // quit the program
    CONFIRM_LEAVE = 5,        // leave the match or the competition for the main menu
    CONFIRM_NOTICE = 6,       // a notice with one button that closes it
    CONFIRM_NOTICE_MENU = 7,  // a notice whose button leads to the main menu
};

// The box's own sprites.
enum ConfirmItem {
    CONFIRM_PICTURE = 1960,
    CONFIRM_QUESTION = 1961,  // also the notice's title
    CONFIRM_YES = 1962,       // also the notice's first line (1962-1965)
    CONFIRM_NOTICE_LINE_LAST = 1965,
    CONFIRM_NO = 1967,        // also the notice's button
};
constexpr int CONFIRM_SPRITE_FIRST = 1960;
constexpr int CONFIRM_SPRITE_LAST = 1967;

constexpr int CONFIRM_NOTICE_LINES = 5;   // the title and four lines
constexpr int CONFIRM_NOTICE_LINE_SIZE = 100;

extern int32_t g_iConfirmKind;
extern uint8_t g_abConfirmSavedClickable[2000];
extern EventHandlerFn g_pfnConfirmSavedEvent;
extern UpdateHandlerFn g_pfnConfirmSavedUpdate;
// The texts of the notice kinds 6 and 7 (empty unless a caller fills them).
extern char g_aszConfirmNotice[CONFIRM_NOTICE_LINES][CONFIRM_NOTICE_LINE_SIZE];

// Opens the box of that kind over the current screen. Ignored while a box is open (a second
// opening would lose the saved flags) and for a kind the box does not have.
void ShowConfirmBox(int kind);
bool IsConfirmBoxOpen();
void BuildConfirmBox();
void OnConfirmBoxEvent(int message);
// The box's update handler: nothing runs while it is open.
void ConfirmBoxFrame(float dt);
// Removes the box and gives the screen below its clickable flags and handlers back.
void CloseConfirmBox();
// The window's close box: on the screens whose Quit asks first (the main menu, and the match,
// whose pause menu quits), it puts the same question (true); elsewhere the window just closes.
bool AskBeforeClosingWindow();
