/*
 * Chooses the pointer on screen. While g_App.m_bWindowed is set, a cursor handle goes to
 * WinSetCursor; otherwise g_App.SelectCursor gets an index, 0 for the arrow and 1 for the hand.
 * The two handles live in g_App from LoadWindowsCursors until FreeWindowsCursors.
 */
#include "engine/cursors.h"

#include "engine/app.h"
#include "engine/screens.h"
#include "engine/sprite.h"
#include "platform/win/sdl/window.h"

void LoadWindowsCursors()
{
    // The old pair is freed first, so loading again does not overwrite handles still held.
    FreeWindowsCursors();
    g_App.m_hHandCursor = WinLoadHandCursor();
    g_App.m_hArrowCursor = WinLoadArrowCursor();
}

void FreeWindowsCursors()
{
    WinFreeCursor(g_App.m_hHandCursor);
    WinFreeCursor(g_App.m_hArrowCursor);
    g_App.m_hHandCursor = nullptr;
    g_App.m_hArrowCursor = nullptr;
}

void LoadCursorSprites() { g_App.LoadCursors(); }

void ShowArrowCursor()
{
    if (g_App.m_bWindowed)
        WinSetCursor(g_App.m_hArrowCursor);
    else
        g_App.SelectCursor(0);
}

void ShowHandCursor()
{
    if (g_App.m_bWindowed)
        WinSetCursor(g_App.m_hHandCursor);
    else
        g_App.SelectCursor(1);
}

void ShowCursorHandle(HCURSOR cursor)
{
    // In full screen the handle is ignored and sprite 1 is chosen, whichever cursor was passed.
    if (g_App.m_bWindowed)
        WinSetCursor(cursor);
    else
        g_App.SelectCursor(1);
}
