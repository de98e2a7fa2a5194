/*
 * Turns an SDL key event into a virtual-key code by trying, in turn, arithmetic on runs of
 * neighbouring keycodes, two lookup tables and finally the key's position on the board. The code
 * it gives then feeds the two tests at the end, which pick out system keys and accelerator
 * commands. No state is kept here: the modifier bits come from the caller with each call.
 */
#include "platform/win/sdl/keymap.h"

#include <SDL2/SDL.h>

namespace {

// The keypad with NumLock on, and off (the navigation code each key doubles as).
struct KeypadKey {
    SDL_Keycode key;
    int numOn;
    int numOff;
};
const KeypadKey kKeypad[] = {
    {SDLK_KP_0, VK_NUMPAD0, VK_INSERT}, {SDLK_KP_1, VK_NUMPAD1, VK_END},
    {SDLK_KP_2, VK_NUMPAD2, VK_DOWN},   {SDLK_KP_3, VK_NUMPAD3, VK_NEXT},
    {SDLK_KP_4, VK_NUMPAD4, VK_LEFT},   {SDLK_KP_5, VK_NUMPAD5, VK_CLEAR},
    {SDLK_KP_6, VK_NUMPAD6, VK_RIGHT},  {SDLK_KP_7, VK_NUMPAD7, VK_HOME},
    {SDLK_KP_8, VK_NUMPAD8, VK_UP},     {SDLK_KP_9, VK_NUMPAD9, VK_PRIOR},
    {SDLK_KP_PERIOD, VK_DECIMAL, VK_DELETE},
};

// Several keys may share one code: left and right Shift both give VK_SHIFT, so callers cannot tell
// the sides apart.
struct PlainKey {
    SDL_Keycode key;
    int vk;
};
const PlainKey kPlain[] = {
    {SDLK_BACKSPACE, VK_BACK},     {SDLK_TAB, VK_TAB},
    {SDLK_RETURN, VK_RETURN},      {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_RETURN2, VK_RETURN},
    {SDLK_LSHIFT, VK_SHIFT},       {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},      {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},          {SDLK_RALT, VK_MENU},
    {SDLK_PAUSE, VK_PAUSE},        {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_ESCAPE, VK_ESCAPE},      {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR},       {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},            {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},          {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},        {SDLK_DOWN, VK_DOWN},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT}, {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},      {SDLK_CLEAR, VK_CLEAR},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY}, {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT},  {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK}, {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_SEMICOLON, VK_OEM_1},    {SDLK_EQUALS, VK_OEM_PLUS},
    {SDLK_COMMA, VK_OEM_COMMA},    {SDLK_MINUS, VK_OEM_MINUS},
    {SDLK_PERIOD, VK_OEM_PERIOD},  {SDLK_SLASH, VK_OEM_2},
    {SDLK_BACKQUOTE, VK_OEM_3},    {SDLK_LEFTBRACKET, VK_OEM_4},
    {SDLK_BACKSLASH, VK_OEM_5},    {SDLK_RIGHTBRACKET, VK_OEM_6},
    {SDLK_QUOTE, VK_OEM_7},
};

}  // namespace

int MapSdlKey(int32_t keycode, int32_t scancode, uint16_t mod)
{
    if (keycode >= SDLK_a && keycode <= SDLK_z)
        return 'A' + (keycode - SDLK_a);
    if (keycode >= SDLK_0 && keycode <= SDLK_9)
        return '0' + (keycode - SDLK_0);
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12)
        return VK_F1 + (keycode - SDLK_F1);
    for (const KeypadKey& k : kKeypad) {
        if (k.key == keycode) {
            // With NumLock on, keypad 7 gives VK_NUMPAD7, and with Shift held as well VK_HOME.
            // With NumLock off it gives VK_HOME, and Shift turns that back into VK_NUMPAD7.
            bool numbers = (mod & KMOD_NUM) != 0;
            if (mod & KMOD_SHIFT)
                numbers = !numbers;
            return numbers ? k.numOn : k.numOff;
        }
    }
    for (const PlainKey& k : kPlain)
        if (k.key == keycode)
            return k.vk;
    // Letters and digits of layouts whose keycodes are not Latin: by position, as Windows does.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + (scancode - SDL_SCANCODE_A);
    // On a French layout the unshifted 1 key has the keycode '&', which no table holds, so its
    // position gives '1'.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    // SDL numbers the 0 key after 9, outside the run above, so it needs its own test.
    if (scancode == SDL_SCANCODE_0)
        return '0';
    return 0;
}

bool IsSystemKey(int vk, uint16_t mod)
{
    // Alt's own release can arrive with the Alt bit already cleared, so the key itself is tested
    // too.
    return (mod & KMOD_ALT) != 0 || vk == VK_MENU || vk == VK_F10;
}

WPARAM MatchAccelerator(int vk, uint16_t mod)
{
    bool alt = (mod & KMOD_ALT) != 0;
    bool ctrl = (mod & KMOD_CTRL) != 0;
    // Ctrl+Alt+F2 gives no command, while the two Alt commands below ignore Ctrl.
    if (vk == VK_F2 && ctrl && !alt)
        return IDM_CHANGEDEVICE;
    if (vk == VK_RETURN && alt)
        return IDM_TOGGLEFULLSCREEN;
    if (vk == 'X' && alt)
        return IDM_EXIT;
    return 0;
}
