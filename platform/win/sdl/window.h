// The main window on SDL2: one window with an 800x600 client area, centred, minimisable, not
// resizable; window or desktop full screen; the mouse in layout pixels; cursors.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/win/wintypes.h"

// Starts SDL's video and events (once). False when no video driver can start.
bool WinInitVideo();

// Creates the main window; opengl makes it able to carry a GL context. Null on failure.
HWND WinCreateMainWindow(const char* title, int clientWidth, int clientHeight, bool opengl);
void WinDestroyWindow(HWND wnd);
HWND WinGetMainWindow();
void WinSetWindowTitle(HWND wnd, const char* title);

// Desktop full screen (the frame is scaled and letterboxed) or back to the window.
void WinSetFullscreen(HWND wnd, bool fullscreen);
bool WinIsFullscreen(HWND wnd);
bool WinIsMinimized(HWND wnd);

// Window rectangle in desktop coordinates, client rectangle (0, 0, w, h).
void WinGetWindowRect(HWND wnd, RECT* rc);
void WinGetClientRect(HWND wnd, RECT* rc);
// Moves (and, in a window, sizes) the window back to a rectangle taken by WinGetWindowRect.
void WinSetWindowRect(HWND wnd, const RECT& rc);
void WinShowWindow(HWND wnd);
// Centres the window on the desktop when it fits (integer halves).
void WinCentreWindow(HWND wnd);
// Puts the mouse at the centre of the window.
void WinCentreCursor(HWND wnd);

// The window's real size on the screen, which the frame is letterboxed into and the mouse mapped
// back through. Window events note it (a null window keeps the size for tests).
void WinGetFrameSize(HWND wnd, int* width, int* height);
void WinNoteFrameSize(HWND wnd, int width, int height);

// The mouse position in layout pixels (mapped back through the letterbox); outside the frame it
// can be negative or beyond 800x600.
void WinGetCursorPos(HWND wnd, POINT* pt);

// Cursors: the program's own hand ("resources\hand.tga" of the data folder when present, else a
// built-in 32x32 monochrome one; hotspot top-left) and the system arrow. The window takes its
// icon from "resources\kestrane.tga" when present.
HCURSOR WinLoadHandCursor();
// A cursor's bitmaps as the system gives them: rows bottom-up, 32 bits a pixel (0x00RRGGBB; a
// mask pixel is 0xFFFFFF where set). A monochrome cursor has no colour bitmap; its mask bitmap
// holds the AND mask above the XOR image, twice the cursor's height. Hot spot in pixels.
struct WinIconInfo {
    int hotX = 0, hotY = 0;
    int maskWidth = 0, maskHeight = 0;
    std::vector<uint32_t> mask;
    bool hasColour = false;
    int colourWidth = 0, colourHeight = 0;
    std::vector<uint32_t> colour;
};
// False for a cursor whose bitmaps cannot be read (the system's own arrow).
bool WinGetIconInfo(HCURSOR cursor, WinIconInfo* pInfo);
HCURSOR WinLoadArrowCursor();
void WinFreeCursor(HCURSOR cursor);
// Sets the pointer over the window; null shows no pointer of ours: the system's default arrow
// in a window, nothing in full screen (the game draws its own there).
// Leaving full screen shows the pointer again (the last one set, or the system's arrow).
void WinSetCursor(HCURSOR cursor);
bool WinIsCursorShown();

// The key state the game reads at handling time.
bool WinIsKeyDown(int vk);
bool WinIsKeyToggled(int vk);  // VK_CAPITAL, VK_NUMLOCK, VK_INSERT (Insert is tracked here)
void WinToggleInsert();
void WinResetKeyState();

// Keeps the screen saver off (full screen) or allows it.
void WinAllowScreenSaver(bool allow);
