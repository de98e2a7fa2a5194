// SDL events through the message layer: what reaches the game as which message.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/win/sdl/messages.h"
#include "platform/win/sdl/window.h"

namespace {

// Feeds hand-built SDL events to the message layer one at a time and checks the message,
// parameters and tracked state that come out. WinTranslateEvent is called directly, so the SDL
// queue takes no part, and the accelerator check then works on the message it filled in. Posted
// messages take the other path, through a queue read with WinPeekMessage or WinWaitMessage. The
// layer's state is shared across the process: queue, key state, cursor position and frame size.
// The fixture therefore flushes around each of its tests and resets the keys before it.
class Messages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
        WinInitMessages();
        WinFlushMessages();
        WinResetKeyState();
    }
    void TearDown() override { WinFlushMessages(); }

    // The modifiers travel inside the event, so no real keyboard state is needed. The scancode is
    // looked up from the keycode in SDL's current layout. key.state stays 0 for presses too; only
    // the event type tells down from up.
    static SDL_Event KeyEvent(bool down, SDL_Keycode key, uint16_t mod, bool repeat = false)
    {
        SDL_Event ev;
        SDL_zero(ev);
        ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.repeat = repeat;
        ev.key.keysym.sym = key;
        ev.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        ev.key.keysym.mod = mod;
        return ev;
    }
};

TEST_F(Messages, KeyEventsBecomeKeyMessages)
{
    struct Case {
        bool down;
        SDL_Keycode key;
        uint16_t mod;
        bool repeat;
        UINT msg;  // 0: nothing reaches the game
        int vk;
    };
    const Case cases[] = {
        {true, SDLK_a, 0, false, WM_KEYDOWN, 'A'},
        {true, SDLK_a, 0, true, WM_KEYDOWN, 'A'},  // auto-repeat is another key-down
        {false, SDLK_a, 0, false, WM_KEYUP, 'A'},
        {true, SDLK_KP_4, KMOD_NUM, false, WM_KEYDOWN, VK_NUMPAD4},
        {true, SDLK_KP_4, 0, false, WM_KEYDOWN, VK_LEFT},
        {true, SDLK_x, KMOD_LALT, false, WM_SYSKEYDOWN, 'X'},
        {false, SDLK_x, KMOD_LALT, false, WM_SYSKEYUP, 'X'},
        {true, SDLK_F10, 0, false, WM_SYSKEYDOWN, VK_F10},
        {true, SDLK_LALT, KMOD_LALT, false, WM_SYSKEYDOWN, VK_MENU},
        {true, SDLK_LSHIFT, KMOD_LSHIFT, false, WM_KEYDOWN, VK_SHIFT},
        {true, SDLK_MENU, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        MSG m;
        bool got = WinTranslateEvent(KeyEvent(c.down, c.key, c.mod, c.repeat), &m);
        // When no message is due only the return value counts, so m, which starts uninitialised,
        // must not be read.
        if (c.msg == 0) {
            EXPECT_FALSE(got) << SDL_GetKeyName(c.key);
            continue;
        }
        ASSERT_TRUE(got) << SDL_GetKeyName(c.key);
        EXPECT_EQ(m.message, c.msg) << SDL_GetKeyName(c.key);
        EXPECT_EQ(m.wParam, c.vk) << SDL_GetKeyName(c.key);
        EXPECT_EQ(m.repeat, c.repeat);
    }
}

TEST_F(Messages, MouseEventsCarryLayoutPositionsAndKeyFlags)
{
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = SDL_MOUSEMOTION;
    ev.motion.x = 123;
    ev.motion.y = 456;
    // The held buttons come with the motion event itself and end up as the MK_ flags in wParam.
    ev.motion.state = SDL_BUTTON_LMASK;
    MSG m;
    ASSERT_TRUE(WinTranslateEvent(ev, &m));
    EXPECT_EQ(m.message, WM_MOUSEMOVE);
    EXPECT_EQ(m.wParam, MK_LBUTTON);
    EXPECT_EQ(MouseLParamX(m.lParam), 123);
    EXPECT_EQ(MouseLParamY(m.lParam), 456);
    POINT pt;
    // Translating the motion also stored the position, which can be asked for later without a
    // message.
    WinGetCursorPos(nullptr, &pt);
    EXPECT_EQ(pt.x, 123);
    EXPECT_EQ(pt.y, 456);

    SDL_zero(ev);
    ev.type = SDL_MOUSEBUTTONDOWN;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.clicks = 2;  // a double click is an ordinary press
    ASSERT_TRUE(WinTranslateEvent(ev, &m));
    EXPECT_EQ(m.message, WM_LBUTTONDOWN);
    EXPECT_TRUE(m.wParam & MK_LBUTTON);
    ev.button.button = SDL_BUTTON_RIGHT;
    ev.type = SDL_MOUSEBUTTONUP;
    ASSERT_TRUE(WinTranslateEvent(ev, &m));
    EXPECT_EQ(m.message, WM_RBUTTONUP);
    // The type is still a button-up here; the middle button gives no message at all.
    ev.button.button = SDL_BUTTON_MIDDLE;
    EXPECT_FALSE(WinTranslateEvent(ev, &m));

    SDL_zero(ev);
    ev.type = SDL_MOUSEWHEEL;
    EXPECT_FALSE(WinTranslateEvent(ev, &m));
    SDL_zero(ev);
    ev.type = SDL_TEXTINPUT;
    EXPECT_FALSE(WinTranslateEvent(ev, &m));
}

// The mapping follows the size the window reports having, not the one SDL asked for: a desktop
// that never grew the window keeps the pointer over the game's own arrow.
TEST_F(Messages, TheMouseMapsThroughTheWindowsRealSize)
{
    // A size change yields no message but sets the mapping for later mouse events. At 1600x1000
    // the 4:3 frame is 1000 * 800 / 600 = 1333 wide, leaving (1600 - 1333) / 2 = 133 on each side.
    // Window x 533 is 400 into the frame, and 400 * 800 / 1333 gives 240; y is 500 * 600 / 1000 =
    // 300.
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    ev.window.data1 = 1600;
    ev.window.data2 = 1000;  // bars of 133 pixels left and right
    MSG m;
    EXPECT_FALSE(WinTranslateEvent(ev, &m));
    SDL_zero(ev);
    ev.type = SDL_MOUSEMOTION;
    ev.motion.x = 133 + 400;
    ev.motion.y = 500;
    ASSERT_TRUE(WinTranslateEvent(ev, &m));
    EXPECT_EQ(MouseLParamX(m.lParam), 240);
    EXPECT_EQ(MouseLParamY(m.lParam), 300);
    // A size of 0 by 0 drops the scaling, so the same event now gives 533 unchanged. The mouse
    // test above, which expects 123 to stay 123, needs this one-to-one state as well.
    WinNoteFrameSize(nullptr, 0, 0);
    ASSERT_TRUE(WinTranslateEvent(ev, &m));
    EXPECT_EQ(MouseLParamX(m.lParam), 533);
}

// Positions beyond 16 bits stay on their side of the frame instead of wrapping into it.
TEST(MouseLParam, FarPositionsSaturate)
{
    struct Case {
        int x, y, wantX, wantY;
    };
    // Each coordinate has a signed 16-bit half, from -32768 to 32767. Reading a half back must
    // extend the sign, or -5 would come out as 65531.
    const Case cases[] = {
        {123, 456, 123, 456},
        {-5, -7, -5, -7},
        {-398800, 300, -32768, 300},
        {65536 + 100, 70000, 32767, 32767},  // wrapped, these would be (100, 4464): inside the frame
    };
    for (const Case& c : cases) {
        LPARAM l = MakeMouseLParam(c.x, c.y);
        EXPECT_EQ(MouseLParamX(l), c.wantX) << c.x;
        EXPECT_EQ(MouseLParamY(l), c.wantY) << c.y;
    }
}

TEST_F(Messages, WindowEvents)
{
    struct Case {
        uint8_t ev;
        UINT msg;
        WPARAM w;
    };
    const Case cases[] = {
        {SDL_WINDOWEVENT_MINIMIZED, WM_SIZE, SIZE_MINIMIZED},
        {SDL_WINDOWEVENT_RESTORED, WM_SIZE, SIZE_RESTORED},
        {SDL_WINDOWEVENT_FOCUS_GAINED, WM_ACTIVATE, WA_ACTIVE},
        {SDL_WINDOWEVENT_FOCUS_LOST, WM_ACTIVATE, WA_INACTIVE},
        {SDL_WINDOWEVENT_EXPOSED, WM_PAINT, 0},
        {SDL_WINDOWEVENT_CLOSE, WM_CLOSE, 0},
        {SDL_WINDOWEVENT_LEAVE, WM_MOUSELEAVE, 0},
    };
    for (const Case& c : cases) {
        SDL_Event ev;
        SDL_zero(ev);
        ev.type = SDL_WINDOWEVENT;
        ev.window.event = c.ev;
        MSG m;
        ASSERT_TRUE(WinTranslateEvent(ev, &m));
        EXPECT_EQ(m.message, c.msg);
        EXPECT_EQ(m.wParam, c.w);
    }
    // SDL's quit request arrives as WM_CLOSE, like the window's close button. WM_QUIT comes from
    // WinPostQuitMessage instead.
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    MSG m;
    ASSERT_TRUE(WinTranslateEvent(quit, &m));
    EXPECT_EQ(m.message, WM_CLOSE);
}

TEST_F(Messages, AcceleratorsAreCommandsAndTheirKeyUpIsSwallowed)
{
    MSG m, cmd;
    // The press is translated first and then matched as an accelerator. Its release below carries
    // no Ctrl, so swallowing it cannot depend on the modifiers still being held.
    ASSERT_TRUE(WinTranslateEvent(KeyEvent(true, SDLK_F2, KMOD_LCTRL), &m));
    ASSERT_TRUE(WinTranslateAccelerator(m, &cmd));
    EXPECT_EQ(cmd.message, WM_COMMAND);
    EXPECT_EQ(cmd.wParam, IDM_CHANGEDEVICE);
    // The F2 release after the dialog does not reach the title's "any key-up".
    EXPECT_FALSE(WinTranslateEvent(KeyEvent(false, SDLK_F2, 0), &m));
    // ...but the next one does.
    ASSERT_TRUE(WinTranslateEvent(KeyEvent(false, SDLK_F2, 0), &m));
    EXPECT_EQ(m.message, WM_KEYUP);

    ASSERT_TRUE(WinTranslateEvent(KeyEvent(true, SDLK_x, KMOD_LALT), &m));
    ASSERT_TRUE(WinTranslateAccelerator(m, &cmd));
    EXPECT_EQ(cmd.wParam, IDM_EXIT);
    // The repeat still counts as an accelerator, so the call returns true, but the command is 0
    // and there is nothing to carry out.
    ASSERT_TRUE(WinTranslateEvent(KeyEvent(true, SDLK_RETURN, KMOD_RALT, true), &m));
    ASSERT_TRUE(WinTranslateAccelerator(m, &cmd));
    EXPECT_EQ(cmd.message, 0u) << "holding Alt+Enter toggles once";

    ASSERT_TRUE(WinTranslateEvent(KeyEvent(true, SDLK_F2, 0), &m));
    EXPECT_FALSE(WinTranslateAccelerator(m, &cmd));
}

TEST_F(Messages, InsertToggleIsTrackedByTheLayer)
{
    // Key state changes as a side effect of translation, so the results are ignored here. Insert
    // goes on with the first press, stays on through the repeat, and goes off with the keypad
    // press.
    MSG m;
    EXPECT_FALSE(WinIsKeyToggled(VK_INSERT));
    WinTranslateEvent(KeyEvent(true, SDLK_INSERT, 0), &m);
    EXPECT_TRUE(WinIsKeyToggled(VK_INSERT));
    WinTranslateEvent(KeyEvent(true, SDLK_INSERT, 0, true), &m);  // repeats do not toggle
    EXPECT_TRUE(WinIsKeyToggled(VK_INSERT));
    WinTranslateEvent(KeyEvent(false, SDLK_INSERT, 0), &m);
    WinTranslateEvent(KeyEvent(true, SDLK_KP_0, 0), &m);  // keypad 0 without NumLock is Insert
    EXPECT_FALSE(WinIsKeyToggled(VK_INSERT));
    // Caps Lock's state is taken from the event's modifiers; no Caps Lock key event is sent.
    WinTranslateEvent(KeyEvent(true, SDLK_LSHIFT, KMOD_LSHIFT | KMOD_CAPS), &m);
    EXPECT_TRUE(WinIsKeyDown(VK_SHIFT));
    EXPECT_TRUE(WinIsKeyToggled(VK_CAPITAL));
    WinTranslateEvent(KeyEvent(false, SDLK_LSHIFT, 0), &m);
    EXPECT_FALSE(WinIsKeyDown(VK_SHIFT));
}

TEST_F(Messages, PostedMessagesArriveFromOtherThreadsInOrder)
{
    std::thread t([] {
        for (int i = 0; i < 50; ++i)
            WinPostMessage(WM_NETNOTIFY, 29000 + i, 0);
    });
    // WinPeekMessage does not wait, so without the join the first peek could find the queue still
    // empty.
    t.join();
    for (int i = 0; i < 50; ++i) {
        MSG m;
        ASSERT_TRUE(WinPeekMessage(&m));
        EXPECT_EQ(m.message, WM_NETNOTIFY);
        EXPECT_EQ(m.wParam, 29000 + i);
    }
    MSG m;
    // An empty queue gives false, which also shows that no message was delivered twice.
    EXPECT_FALSE(WinPeekMessage(&m));
}

TEST_F(Messages, QuitComesBeforeAnythingQueued)
{
    WinPostMessage(WM_NETNOTIFY, 6, 0);
    WinPostQuitMessage(0);
    MSG m;
    ASSERT_TRUE(WinPeekMessage(&m));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 0);
    // The quit stays pending after being read: the wait returns it again, not the notice posted
    // before it.
    ASSERT_TRUE(WinWaitMessage(&m));
    EXPECT_EQ(m.message, WM_QUIT);
}

}  // namespace
