// SDL keys to the game's virtual-key codes, and the accelerator keys. Pure functions over the
// SDL key event's keycode, scancode and modifier state, so they are table-tested.
#pragma once
#include <cstdint>

#include "platform/win/wintypes.h"

// The virtual-key code of a key, or 0 when the game has none for it. Letters map by keycode
// (following the keyboard layout, as virtual keys do), falling back to the key's position for
// layouts whose letters are not Latin. The keypad follows NumLock; Shift inverts it for the
// digit keys, as it does on Windows.
int MapSdlKey(int32_t keycode, int32_t scancode, uint16_t mod);

// A key with Alt held, Alt itself and F10 are system keys: they never reach a screen.
bool IsSystemKey(int vk, uint16_t mod);

// The accelerator command of a key-down (Ctrl+F2 IDM_CHANGEDEVICE, Alt+Enter
// IDM_TOGGLEFULLSCREEN, Alt+X IDM_EXIT), or 0.
WPARAM MatchAccelerator(int vk, uint16_t mod);
