// The SDL window behind a handle, for the GL device and for what feeds the window events.
#pragma once
#include <SDL2/SDL.h>

#include "platform/win/wintypes.h"

SDL_Window* WinSdlWindow(HWND wnd);

// The main window's SDL id (0 without one), as events aimed at it carry it.
Uint32 WinMainWindowId();
// A point of the 800x600 layout in the main window's pixels (letterboxed as the frame is shown).
void WinLayoutToMainWindow(int x, int y, int* wx, int* wy);
