// SDL key events to virtual keys: the table the screens are written against.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/win/sdl/keymap.h"

namespace {

struct KeyCase {
    SDL_Keycode key;
    uint16_t mod;
    int vk;
};

TEST(KeyMap, TableOfKeys)
{
    const KeyCase cases[] = {
        {SDLK_a, 0, 'A'}, {SDLK_z, KMOD_LSHIFT, 'Z'}, {SDLK_m, KMOD_CAPS, 'M'},
        {SDLK_0, 0, '0'}, {SDLK_9, KMOD_SHIFT, '9'},
        {SDLK_F1, 0, VK_F1}, {SDLK_F7, 0, 118}, {SDLK_F12, 0, 123},
        {SDLK_BACKSPACE, 0, 8}, {SDLK_TAB, 0, 9}, {SDLK_RETURN, 0, 13}, {SDLK_KP_ENTER, KMOD_NUM, 13},
        {SDLK_LSHIFT, 0, 16}, {SDLK_RCTRL, 0, 17}, {SDLK_LALT, 0, 18}, {SDLK_PAUSE, 0, 19},
        {SDLK_CAPSLOCK, 0, 20}, {SDLK_ESCAPE, 0, 27}, {SDLK_SPACE, 0, 32},
        {SDLK_PAGEUP, 0, 33}, {SDLK_PAGEDOWN, 0, 34}, {SDLK_END, 0, 35}, {SDLK_HOME, 0, 36},
        {SDLK_LEFT, 0, 37}, {SDLK_UP, 0, 38}, {SDLK_RIGHT, 0, 39}, {SDLK_DOWN, 0, 40},
        {SDLK_PRINTSCREEN, 0, 44}, {SDLK_INSERT, 0, 45}, {SDLK_DELETE, 0, 46},
        {SDLK_LEFTBRACKET, 0, 219}, {SDLK_RIGHTBRACKET, 0, 221},
        {SDLK_KP_MULTIPLY, 0, 106}, {SDLK_KP_PLUS, 0, 107}, {SDLK_KP_MINUS, 0, 109}, {SDLK_KP_DIVIDE, 0, 111},
        // The keypad with NumLock on gives the numbers...
        {SDLK_KP_0, KMOD_NUM, 96}, {SDLK_KP_1, KMOD_NUM, 97}, {SDLK_KP_5, KMOD_NUM, 101},
        {SDLK_KP_9, KMOD_NUM, 105}, {SDLK_KP_PERIOD, KMOD_NUM, 110},
        // ...with it off the navigation codes...
        {SDLK_KP_0, 0, VK_INSERT}, {SDLK_KP_1, 0, VK_END}, {SDLK_KP_2, 0, VK_DOWN}, {SDLK_KP_3, 0, VK_NEXT},
        {SDLK_KP_4, 0, VK_LEFT}, {SDLK_KP_5, 0, VK_CLEAR}, {SDLK_KP_6, 0, VK_RIGHT}, {SDLK_KP_7, 0, VK_HOME},
        {SDLK_KP_8, 0, VK_UP}, {SDLK_KP_9, 0, VK_PRIOR}, {SDLK_KP_PERIOD, 0, VK_DELETE},
        // ...and Shift turns NumLock round for the digit keys, not for the operators.
        {SDLK_KP_7, KMOD_NUM | KMOD_LSHIFT, VK_HOME}, {SDLK_KP_7, KMOD_LSHIFT, VK_NUMPAD7},
        {SDLK_KP_PLUS, KMOD_NUM | KMOD_SHIFT, 107},
        // Keys the game has no code for.
        {SDLK_MENU, 0, 0}, {SDLK_AUDIONEXT, 0, 0},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(MapSdlKey(c.key, SDL_GetScancodeFromKey(c.key), c.mod), c.vk)
            << "key " << SDL_GetKeyName(c.key) << " mod " << c.mod;
}

TEST(KeyMap, LettersOfOtherLayoutsGoByPosition)
{
    // A Cyrillic keycode on the Q key still gives 'Q', as a virtual key would.
    EXPECT_EQ(MapSdlKey(0x0439, SDL_SCANCODE_Q, 0), 'Q');
    EXPECT_EQ(MapSdlKey(0x0439, SDL_SCANCODE_0, 0), '0');
}

TEST(KeyMap, AltCombinationsAndF10AreSystemKeys)
{
    EXPECT_TRUE(IsSystemKey('X', KMOD_LALT));
    EXPECT_TRUE(IsSystemKey(VK_RETURN, KMOD_RALT));
    EXPECT_TRUE(IsSystemKey(VK_F10, 0));
    EXPECT_TRUE(IsSystemKey(VK_MENU, 0));
    EXPECT_FALSE(IsSystemKey('X', KMOD_LCTRL));
    EXPECT_FALSE(IsSystemKey(VK_F9, KMOD_SHIFT));
}

TEST(KeyMap, Accelerators)
{
    EXPECT_EQ(MatchAccelerator(VK_F2, KMOD_LCTRL), IDM_CHANGEDEVICE);
    EXPECT_EQ(MatchAccelerator(VK_F2, 0), 0);
    EXPECT_EQ(MatchAccelerator(VK_F2, KMOD_LCTRL | KMOD_LALT), 0);
    EXPECT_EQ(MatchAccelerator(VK_RETURN, KMOD_LALT), IDM_TOGGLEFULLSCREEN);
    EXPECT_EQ(MatchAccelerator(VK_RETURN, 0), 0);
    EXPECT_EQ(MatchAccelerator('X', KMOD_RALT), IDM_EXIT);
    EXPECT_EQ(MatchAccelerator('X', KMOD_LCTRL), 0);
}

}  // namespace
