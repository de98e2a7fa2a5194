// The pointer: Windows-style cursors in a window, the game's own cursor sprites in full screen.
#pragma once
#include "platform/win/wintypes.h"

// The hand and arrow cursors of a window (only with dat\wincurs.dat).
void LoadWindowsCursors();
void FreeWindowsCursors();
// Loads the two cursor sprites (once, before the loop).
void LoadCursorSprites();
void ShowArrowCursor();
void ShowHandCursor();
void ShowCursorHandle(HCURSOR cursor);
