// Screens: the handler slots of the current screen, the screen numbers and their builders, the
// screen switch, the overlays and the program's own event messages.
#pragma once
#include <cstdint>

#include "platform/win/wintypes.h"

enum ScreenNumber {
    SCREEN_TITLE = 2,
    SCREEN_MAINMENU = 3,
    SCREEN_LOADGAME = 8,
    SCREEN_LOADING = 9,
    SCREEN_OPTIONS = 10,
    SCREEN_MATCH = 12,
    SCREEN_FRIENDLY = 13,
    SCREEN_CUPROUND = 14,
    SCREEN_NETSETUP = 15,
    SCREEN_SQUAD = 16,
    SCREEN_PAUSE = 17,
    SCREEN_LEAGUEROUND = 18,
    SCREEN_INFOPAGE = 19,
    SCREEN_EMPTY = 20,
    SCREEN_GAMEMODE = 21,
    SCREEN_SAVETEAM = 23,
    SCREEN_LOADTEAM = 24,
    SCREEN_FRIENDLYRESULT = 25,
    SCREEN_CUPRESULT = 26,
    SCREEN_LEAGUERESULT = 27,
    SCREEN_FULLOPTIONS = 28,
    SCREEN_HELPPAGE = 29,
    SCREEN_STATS = 30,
};
constexpr int MAX_SCREEN_NUMBER = 30;

// Sprites of the overlays.
constexpr int POPUP_SPRITE_FIRST = 1500;
constexpr int POPUP_SPRITE_LAST = 1949;

typedef void (*EventHandlerFn)(int message);
typedef void (*UpdateHandlerFn)(float dt);
typedef void (*DrawHandlerFn)();
// A screen's builder: creates its sprites and models and installs its handlers.
typedef int (*ScreenBuilderFn)();

extern EventHandlerFn g_pfnEventHandler;
extern UpdateHandlerFn g_pfnUpdateHandler;
extern DrawHandlerFn g_pfnDrawHandler;
extern EventHandlerFn g_pfnSavedEventHandler;
extern UpdateHandlerFn g_pfnSavedUpdateHandler;

extern int32_t g_iScreen;
extern uint8_t g_bScreenReady;
extern uint8_t g_bScene3D;
extern uint8_t g_bPopupOpen;
extern int32_t g_iPopup;
extern int32_t g_aiPopupSavedFlags[2000];
extern int32_t g_iEventParam;
extern int32_t g_iEventMsg;
extern uint8_t g_bLeftButtonDown;
extern int32_t g_iMouseX;
extern int32_t g_iMouseY;
extern uint8_t g_bSpritesNeedRefresh;

// The one-line text entry's state and its hooks (the entry itself lives with the interface
// code): the key handler sees WM_KEYDOWN/WM_KEYUP first while an entry is active, a left click
// commits it. Each raises WM_TEXTINPUTDONE itself when it ends the entry.
extern uint8_t g_bTextInputActive;
extern void (*g_pfnTextInputKey)(UINT message, int vk);
extern void (*g_pfnTextInputClick)();

void SetEventHandler(EventHandlerFn fn);
void SetUpdateHandler(UpdateHandlerFn fn);
void SetDrawHandler(DrawHandlerFn fn);
void NullEventHandler(int message);
void NullUpdateHandler(float dt);
void NullDrawHandler();
void PopupUpdateHandler(float dt);
// Empties all three slots (start-up state; the shut-down does it so nothing runs afterwards).
void ClearScreenHandlers();

// The game registers its builders here (the engine never calls into the game directly).
// Overlay builders are registered under SCREEN_PAUSE and SCREEN_FULLOPTIONS.
void RegisterScreenBuilder(int screen, ScreenBuilderFn builder);
ScreenBuilderFn GetScreenBuilder(int screen);
void ClearScreenBuilders();

int SwitchScreen(int screen);
void OpenPopup(int screen);
void ClosePopup();

void RaiseEvent(int message);
void RaiseEventParam(int message, int param);
void CallDrawHandler();
bool IsKeyDown(int vk);
