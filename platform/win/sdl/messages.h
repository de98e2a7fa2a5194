// The game's message queue on SDL's event queue: SDL events become window messages with the
// game's numbers (virtual-key codes, 800x600 mouse positions), the accelerators become commands,
// and other threads post the program's own messages as SDL user events.
#pragma once
#include <cstdint>

#include "platform/win/wintypes.h"

union SDL_Event;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    uint16_t keyMod;  // modifier state of a key message (SDL bits), for the accelerators
    bool repeat;      // a key-down from auto-repeat
};

// Registers the user event type (called by WinInitVideo; safe to call again).
void WinInitMessages();
void WinSetMessageWindow(HWND wnd);

// Takes the next message, translating SDL events; events the game has no message for are
// skipped. False when nothing waits. After WinPostQuitMessage the next message is WM_QUIT.
bool WinPeekMessage(MSG* msg);
// The same, waiting until a message arrives.
bool WinWaitMessage(MSG* msg);
// Accelerator table: turns Ctrl+F2, Alt+Enter and Alt+X key-downs into WM_COMMAND. The key-up
// of a translated key is swallowed later too, so no screen sees half of an accelerator.
bool WinTranslateAccelerator(const MSG& msg, MSG* command);

// Posts a message from any thread (an SDL user event carrying the message and its parameters).
bool WinPostMessage(UINT message, WPARAM wParam, LPARAM lParam);
void WinPostQuitMessage(int exitCode);
// Drops everything queued and forgets a posted quit (between runs in one process).
void WinFlushMessages();

// One SDL event to a message (false when the game has none for it). Exposed for tests.
bool WinTranslateEvent(const SDL_Event& ev, MSG* msg);

// The mouse as the last mouse event left it, in window coordinates.
void WinLastMousePosition(int* x, int* y);
void WinNoteMousePosition(int x, int y);
// Key state as the translated events left it.
uint16_t WinCurrentKeyMod();
bool WinIsVkHeld(int vk);
void WinClearHeldKeys();

// Layout coordinates packed as a mouse message's lParam.
inline LPARAM MakeMouseLParam(int x, int y)
{
    // Far outside the frame (a sliver of a window) saturates rather than wrapping into it.
    x = x < -32768 ? -32768 : x > 32767 ? 32767 : x;
    y = y < -32768 ? -32768 : y > 32767 ? 32767 : y;
    return static_cast<LPARAM>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}
inline int MouseLParamX(LPARAM l) { return static_cast<int16_t>(l & 0xFFFF); }
inline int MouseLParamY(LPARAM l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }
