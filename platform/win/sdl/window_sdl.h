// The SDL window behind a handle, for the GL device only.
#pragma once
#include <SDL2/SDL.h>

#include "platform/win/wintypes.h"

SDL_Window* WinSdlWindow(HWND wnd);
