// Window messages to the current screen: the order around a text entry, the key map end to
// end, the mouse, network notices and what never reaches a screen.
#include <SDL2/SDL.h>

#include <thread>

#include "platform/win/sdl/messages.h"
#include "tests/unit/shell_framework/test_app.h"

namespace {

// A text entry as the interface code will have it: Enter and Esc end it, and so does a click;
// each raises WM_TEXTINPUTDONE first.
void EntryKey(UINT msg, int vk)
{
    if (msg != WM_KEYDOWN)
        return;
    if (vk == VK_RETURN || vk == VK_ESCAPE) {
        g_bTextInputActive = 0;
        RaiseEvent(WM_TEXTINPUTDONE);
    }
}
void EntryClick()
{
    g_bTextInputActive = 0;
    RaiseEvent(WM_TEXTINPUTDONE);
}

class Routing : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(StartGame());
        g_pfnTextInputKey = EntryKey;
        g_pfnTextInputClick = EntryClick;
        driver.RunFrame();
        Rec().Clear();
    }
};

TEST_F(Routing, OrderOfEventsAroundATextEntry)
{
    // Enter ends the entry: first the end, then the key itself with the entry inactive.
    g_bTextInputActive = 1;
    driver.Key(SDLK_RETURN);
    driver.RunFrame();
    std::vector<SeenEvent> expect = {{(int)WM_TEXTINPUTDONE, VK_RETURN, 0, 0, 0},
                                     {(int)WM_KEYDOWN, VK_RETURN, 0, 0, 0},
                                     {(int)WM_KEYUP, VK_RETURN, 0, 0, 0}};
    EXPECT_EQ(Rec().events, expect);

    // A key that does not end the entry reaches the screen with the entry still active.
    Rec().Clear();
    g_bTextInputActive = 1;
    driver.KeyDown(SDLK_a);
    driver.RunFrame();
    expect = {{(int)WM_KEYDOWN, 'A', 1, 0, 0}};
    EXPECT_EQ(Rec().events, expect);

    // A click: the end carries the previous event's parameter, then the press.
    Rec().Clear();
    g_bTextInputActive = 1;
    g_App.HandleMessage(g_App.m_hWnd, WM_NETNOTIFY, 12, 0);
    driver.MouseButton(10, 10, SDL_BUTTON_LEFT, true);
    driver.RunFrame();
    expect = {{(int)WM_NETNOTIFY, 12, 1, 0, 0},
              {(int)WM_TEXTINPUTDONE, 12, 0, 0, 0},
              {(int)WM_LBUTTONDOWN, (int)MK_LBUTTON, 0, 0, 0}};
    EXPECT_EQ(Rec().events, expect);

    // Esc too is seen twice.
    Rec().Clear();
    g_bTextInputActive = 1;
    driver.KeyDown(SDLK_ESCAPE);
    driver.RunFrame();
    expect = {{(int)WM_TEXTINPUTDONE, VK_ESCAPE, 0, 0, 0}, {(int)WM_KEYDOWN, VK_ESCAPE, 0, 0, 0}};
    EXPECT_EQ(Rec().events, expect);
}

TEST_F(Routing, KeysReachTheScreenAsVirtualKeys)
{
    struct Case {
        SDL_Keycode key;
        uint16_t mod;
        bool repeat;
        std::vector<int> seen;  // key-down codes the screen sees (key-ups follow the same rule)
    };
    const Case cases[] = {
        {SDLK_g, 0, false, {'G'}},
        {SDLK_g, KMOD_LSHIFT, false, {'G'}},
        {SDLK_LEFT, 0, true, {VK_LEFT}},
        {SDLK_KP_8, KMOD_NUM, false, {VK_NUMPAD8}},
        {SDLK_KP_8, 0, false, {VK_UP}},
        {SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT, false, {VK_UP}},
        {SDLK_KP_PERIOD, KMOD_NUM, false, {VK_DECIMAL}},
        {SDLK_F7, 0, false, {VK_F7}},
        {SDLK_LEFTBRACKET, 0, false, {219}},
        {SDLK_a, KMOD_LALT, false, {}},  // Alt combinations are system keys
        {SDLK_F10, 0, false, {}},
        {SDLK_F2, KMOD_LCTRL, false, {}},  // the device dialog's key
    };
    g_pfnDeviceDialogView = [](CDeviceDialog&) { return IDCANCEL; };
    for (const Case& c : cases) {
        Rec().Clear();
        driver.KeyDown(c.key, c.mod, c.repeat);
        driver.RunFrame();
        std::vector<int> downs;
        for (const SeenEvent& e : Rec().events)
            if (e.msg == WM_KEYDOWN)
                downs.push_back(e.param);
        EXPECT_EQ(downs, c.seen) << SDL_GetKeyName(c.key) << " mod " << c.mod;
        driver.KeyUp(c.key, c.mod);
        driver.RunFrame();
    }
    // Auto-repeat gives one key-down per repeat.
    Rec().Clear();
    driver.KeyDown(SDLK_RIGHT);
    driver.KeyDown(SDLK_RIGHT, 0, true);
    driver.KeyDown(SDLK_RIGHT, 0, true);
    driver.KeyUp(SDLK_RIGHT);
    driver.RunFrame();
    EXPECT_EQ(SeenMessages(), (std::vector<int>{WM_KEYDOWN, WM_KEYDOWN, WM_KEYDOWN, WM_KEYUP}));
}

TEST_F(Routing, MouseEventsUpdateThePositionFirst)
{
    driver.Click(123, 456);
    driver.RightClick(700, 20);
    driver.RunFrame();
    ASSERT_EQ(SeenMessages(), (std::vector<int>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE,
                                                WM_RBUTTONDOWN, WM_RBUTTONUP}));
    EXPECT_EQ(Rec().events[1].mouseX, 123);
    EXPECT_EQ(Rec().events[1].mouseY, 456);
    EXPECT_EQ(Rec().events[1].param, (int)MK_LBUTTON);
    EXPECT_EQ(Rec().events[2].param, 0);
    EXPECT_EQ(Rec().events[4].mouseX, 700);
    EXPECT_EQ(Rec().events[4].param, (int)MK_RBUTTON);
    EXPECT_EQ(g_bLeftButtonDown, 0);
    driver.MouseButton(5, 5, SDL_BUTTON_LEFT, true);
    driver.RunFrame();
    EXPECT_EQ(g_bLeftButtonDown, 1);
    // A burst of moves is drained before the next frame.
    Rec().Clear();
    for (int i = 0; i < 30; ++i)
        driver.MouseMove(i, i);
    driver.RunFrame();
    EXPECT_EQ(Rec().events.size(), 30u);
    EXPECT_EQ(Rec().updates.size(), 1u);
    EXPECT_EQ(g_iMouseX, 29);
}

TEST_F(Routing, NetworkNoticesFromAnotherThreadArriveInOrder)
{
    std::thread t([] {
        WinPostMessage(WM_NETNOTIFY, 6, 0);
        WinPostMessage(WM_NETNOTIFY, 29003, 0);
    });
    t.join();
    driver.RunFrame();
    std::vector<SeenEvent> expect = {{(int)WM_NETNOTIFY, 6, 0, 0, 0}, {(int)WM_NETNOTIFY, 29003, 0, 0, 0}};
    EXPECT_EQ(Rec().events, expect);
}

TEST_F(Routing, SoundNoticesCarryTheirKind)
{
    RaiseEventParam(WM_SOUNDNOTIFY, 4);
    ASSERT_EQ(Rec().events.size(), 1u);
    EXPECT_EQ(Rec().events[0].msg, (int)WM_SOUNDNOTIFY);
    EXPECT_EQ(Rec().events[0].param, 4);
    g_iEventParam = 77;
    RaiseEvent(WM_TEXTINPUTDONE);
    EXPECT_EQ(Rec().events[1].param, 77) << "the entry's end carries no parameter of its own";
}

}  // namespace
