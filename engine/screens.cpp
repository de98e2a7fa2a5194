/*
 * Routes events, updates and drawing to the current screen through replaceable handler slots, and
 * changes what is shown. Builders must be registered before a switch, which clears the old
 * screen's sprites and models and then lets the builder fill the new one. A popup instead keeps
 * the screen beneath it, saving its sprite flags and two of its handlers until the popup closes.
 */
#include "engine/screens.h"

#include "engine/app.h"
#include "engine/core/model_instance.h"
#include "engine/cursors.h"
#include "engine/sprite.h"
#include "platform/win/sdl/window.h"

EventHandlerFn g_pfnEventHandler = nullptr;
UpdateHandlerFn g_pfnUpdateHandler = nullptr;
DrawHandlerFn g_pfnDrawHandler = nullptr;
// There is one level of saving: opening a second popup before closing the first overwrites these
// and the saved sprite flags.
EventHandlerFn g_pfnSavedEventHandler = nullptr;
UpdateHandlerFn g_pfnSavedUpdateHandler = nullptr;

int32_t g_iScreen = 0;
uint8_t g_bScreenReady = 0;
uint8_t g_bScene3D = 0;
uint8_t g_bPopupOpen = 0;
int32_t g_iPopup = 0;
// One entry per sprite slot: bit 1 means the popup took away clickability, bit 2 visibility, so 3
// means both.
int32_t g_aiPopupSavedFlags[2000] = {};
int32_t g_iEventParam = 0;
int32_t g_iEventMsg = 0;
uint8_t g_bLeftButtonDown = 0;
int32_t g_iMouseX = 0;
int32_t g_iMouseY = 0;
uint8_t g_bSpritesNeedRefresh = 0;

uint8_t g_bTextInputActive = 0;
void (*g_pfnTextInputKey)(UINT message, int vk) = nullptr;
void (*g_pfnTextInputClick)() = nullptr;

namespace {
ScreenBuilderFn g_apfnBuilders[MAX_SCREEN_NUMBER + 1] = {};
}

void NullEventHandler(int) {}
void NullUpdateHandler(float) {}
void NullDrawHandler() {}
void PopupUpdateHandler(float) {}

// Null is replaced by a handler that does nothing, so a slot set this way can always be called.
void SetEventHandler(EventHandlerFn fn) { g_pfnEventHandler = fn ? fn : NullEventHandler; }
void SetUpdateHandler(UpdateHandlerFn fn) { g_pfnUpdateHandler = fn ? fn : NullUpdateHandler; }
void SetDrawHandler(DrawHandlerFn fn) { g_pfnDrawHandler = fn ? fn : NullDrawHandler; }

// Leaves real nulls, unlike the setters, which is why RaiseEvent and CallDrawHandler test their
// slot first.
void ClearScreenHandlers()
{
    g_pfnEventHandler = nullptr;
    g_pfnUpdateHandler = nullptr;
    g_pfnDrawHandler = nullptr;
    g_pfnSavedEventHandler = nullptr;
    g_pfnSavedUpdateHandler = nullptr;
}

void RegisterScreenBuilder(int screen, ScreenBuilderFn builder)
{
    if (screen >= 0 && screen <= MAX_SCREEN_NUMBER)
        g_apfnBuilders[screen] = builder;
}

ScreenBuilderFn GetScreenBuilder(int screen)
{
    return (screen >= 0 && screen <= MAX_SCREEN_NUMBER) ? g_apfnBuilders[screen] : nullptr;
}

void ClearScreenBuilders()
{
    for (ScreenBuilderFn& b : g_apfnBuilders)
        b = nullptr;
}

int SwitchScreen(int screen)
{
    // Nothing is built on an application that is shutting down.
    if (g_App.IsShutDown())
        return 0;
    // The old handlers go before the sprites and models they may use; the builder installs new
    // ones later.
    SetEventHandler(nullptr);
    SetUpdateHandler(nullptr);
    SetDrawHandler(nullptr);
    g_iEventMsg = 0;
    g_bTextInputActive = 0;
    g_bLeftButtonDown = 0;
    g_bScreenReady = 0;
    g_bScene3D = 0;
    g_App.ReleaseAllSprites();
    FreeAllModelInstances();
    SpoilCullCache();
    g_App.SetGameViewport(0);
    // Set before the builder runs, so the builder already sees the new number.
    g_iScreen = screen;
    ShowArrowCursor();
    int result = 0;
    // Without a builder the screen stays empty with idle handlers, yet is still marked ready, and
    // the result is 0.
    if (ScreenBuilderFn b = GetScreenBuilder(screen))
        result = b();
    g_bPopupOpen = 0;
    g_bScreenReady = 1;
    return result;
}

void OpenPopup(int screen)
{
    g_iPopup = screen;
    // Just these two popups hide the sprites beneath and run a builder. The others only block
    // clicks on the existing sprites.
    bool hides = screen == SCREEN_PAUSE || screen == SCREEN_FULLOPTIONS;
    for (int i = 0; i < MAX_SPRITES; ++i) {
        CSprite* s = g_App.m_apSprites[i];
        // Cleared for empty slots too, so that ClosePopup finds no bits from an earlier popup.
        g_aiPopupSavedFlags[i] = 0;
        if (!s)
            continue;
        if (s->m_bClickable) {
            s->m_bClickable = 0;
            g_aiPopupSavedFlags[i] |= 1;
        }
        if (hides && s->m_bVisible) {
            s->m_bVisible = 0;
            g_aiPopupSavedFlags[i] |= 2;
        }
    }
    // Saved before the builder can install its own. The draw handler is not saved, and the event
    // handler stays active unless the builder replaces it.
    g_pfnSavedEventHandler = g_pfnEventHandler;
    g_pfnSavedUpdateHandler = g_pfnUpdateHandler;
    SetUpdateHandler(PopupUpdateHandler);
    g_App.SetGameViewport(0);
    if (hides) {
        if (ScreenBuilderFn b = GetScreenBuilder(screen))
            b();
    }
    g_bPopupOpen = 1;
}

void ClosePopup()
{
    for (int i = POPUP_SPRITE_FIRST; i <= POPUP_SPRITE_LAST; ++i)
        if (CSprite* s = g_App.m_apSprites[i])
            s->Release();
    for (int i = 0; i < MAX_SPRITES; ++i) {
        CSprite* s = g_App.m_apSprites[i];
        if (!s)
            continue;
        // Only what OpenPopup switched off comes back on; a sprite that was already hidden stays
        // hidden.
        if (g_aiPopupSavedFlags[i] & 1)
            s->m_bClickable = 1;
        if (g_aiPopupSavedFlags[i] & 2)
            s->m_bVisible = 1;
    }
    SetEventHandler(g_pfnSavedEventHandler);
    SetUpdateHandler(g_pfnSavedUpdateHandler);
    g_bPopupOpen = 0;
}

void RaiseEvent(int message)
{
    if (g_pfnEventHandler)
        g_pfnEventHandler(message);
}

void RaiseEventParam(int message, int param)
{
    // Handlers receive just the message, so the parameter travels in this global and must be set
    // before the call.
    g_iEventParam = param;
    if (g_pfnEventHandler)
        g_pfnEventHandler(message);
}

void CallDrawHandler()
{
    if (g_pfnDrawHandler)
        g_pfnDrawHandler();
}

bool IsKeyDown(int vk) { return WinIsKeyDown(vk & 0xFF); }
