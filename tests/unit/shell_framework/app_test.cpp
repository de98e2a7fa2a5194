// Start-up, shut-down and the window-level messages of the application object.
#include <SDL2/SDL.h>

#include "engine/core/options.h"
#include "engine/core/timer.h"
#include "platform/win/sdl/messages.h"
#include "platform/win/sdl/window.h"
#include "tests/unit/shell_framework/test_app.h"

namespace {

// Pins the state the other tests in this file take for granted: title screen ready, full screen,
// device created once and reset once, timer running. The test sends no input and runs no frame, so
// start-up alone has to bring all of it about.
TEST_F(AppTest, StartUpReachesTheTitleWithItsHandlersInstalled)
{
    ASSERT_TRUE(StartGame());
    EXPECT_EQ(g_iScreen, SCREEN_TITLE);
    EXPECT_EQ(g_bScreenReady, 1);
    EXPECT_EQ(g_pfnEventHandler, &RecordEvent);
    EXPECT_EQ(g_pfnUpdateHandler, &RecordUpdate);
    // The whole list is compared, so building the title twice, or any other screen on the way,
    // fails too.
    EXPECT_EQ(Rec().builtScreens, std::vector<int>{SCREEN_TITLE});
    // The device: created for a window on the HAL, then full screen (no dat\window.dat here).
    ASSERT_NE(driver.Null(), nullptr);
    EXPECT_EQ(g_App.m_Caps.DeviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(g_App.m_bWindowed, 0);
    // The single reset is the step from the window to full screen. Tests that count resets later
    // take their baseline after StartGame for this reason.
    EXPECT_EQ(driver.Null()->Count(NullOp::Reset), 1);
    EXPECT_EQ(g_App.m_bDeviceReady, 1);
    EXPECT_EQ(g_App.m_bAppActive, 1);
    EXPECT_FALSE(IsAppTimerStopped());
    // The depth format recorded is the created device's, and the options saw it.
    EXPECT_EQ(g_App.m_iDepthFormat, D3DFMT_D32);
    EXPECT_EQ(g_iOptionsDepthFormat, D3DFMT_D32);
    EXPECT_EQ(g_App.m_bMultiTexture, 1);
    EXPECT_EQ(g_App.m_bUseDepthBuffer, 1);
    // The pools exist.
    EXPECT_NE(g_App.m_apSprites[1999], nullptr);
    EXPECT_NE(g_App.m_apCursorSprites[1], nullptr);
    EXPECT_NE(g_App.m_apFonts[2], nullptr);
    EXPECT_NE(g_App.m_apMeshes[999], nullptr);
    EXPECT_EQ(g_App.m_nMeshCount, 0);
}

// The application object is created by hand instead of through StartGame, so no SwitchScreen has
// run. Registering screens must not install a handler by itself, and both ways in, HandleMessage
// and the RaiseEvent pair, have to cope with the null pointer.
TEST_F(AppTest, EventsBeforeTheFirstScreenSwitchReachNoHandler)
{
    CreateGameApp();
    ClearScreenHandlers();
    RegisterRecordingScreens();
    // What the window may deliver while starting up is dropped.
    for (UINT msg : {WM_MOUSEMOVE, WM_KEYDOWN, WM_LBUTTONDOWN, WM_NETNOTIFY})
        g_App.HandleMessage(nullptr, msg, 0, 0);
    RaiseEvent(WM_TEXTINPUTDONE);
    RaiseEventParam(WM_SOUNDNOTIFY, 1);
    EXPECT_TRUE(Rec().events.empty());
    EXPECT_EQ(g_pfnEventHandler, nullptr);
    // Created by hand above, so it is destroyed by hand as well.
    DestroyGameApp();
}

TEST_F(AppTest, AltXClosesFromAnyScreen)
{
    // The casts give the braced list one element type; the constants beside the plain 4 would
    // otherwise not deduce as int.
    for (int screen : {(int)SCREEN_TITLE, (int)SCREEN_MAINMENU, (int)SCREEN_MATCH, (int)SCREEN_GAMEMODE, 4, (int)SCREEN_STATS}) {
        Rec().Clear();
        ASSERT_TRUE(StartGame());
        SwitchScreen(screen);
        // Cleared again after the switch, so that the key count below covers only Alt+X itself.
        Rec().Clear();
        driver.KeyDown(SDLK_x, KMOD_LALT);
        // The release is sent in the same frame as the press, so the count of 0 below covers both
        // halves of the shortcut.
        driver.KeyUp(SDLK_x, KMOD_LALT);
        driver.RunFrame();
        EXPECT_TRUE(driver.Quit()) << screen;
        EXPECT_TRUE(g_App.IsShutDown());
        EXPECT_EQ(g_bScreenReady, 0);
        EXPECT_EQ(KeyEventsSeen(), 0) << "Alt+X never reaches a screen";
        // FinalShutdown ran: the pools are gone, the device released.
        EXPECT_EQ(g_App.m_apSprites[0], nullptr);
        EXPECT_EQ(g_App.m_apMeshes[0], nullptr);
        EXPECT_EQ(g_App.m_pDevice, nullptr);
        EXPECT_EQ(g_App.m_hWnd, nullptr);
        // Ends this run so that the next screen in the list gets a fresh StartGame.
        driver.Stop();
    }
}

TEST_F(AppTest, ShutDownRunsWithoutADeviceAndShowsTheExitBox)
{
    // Device creation fails: a warning for the HAL, no REF to fall to, the exit box.
    std::vector<GfxAdapterDesc> machine = {NullDefaultAdapter()};
    DriverOptions o;
    o.adapters = machine;
    o.registerScreens = RegisterRecordingScreens;
    struct Fail {
        static GfxSystem* Make()
        {
            NullSystem* s = new NullSystem();
            // Set well above one, so that a second attempt at creation would meet the same
            // failure.
            s->m_nFailCreates = 10;
            s->m_hrFailCreate = E_OUTOFMEMORY;
            return s;
        }
    };
    // Start through the real start-up with a failing system.
    WinRecordMessageBoxes(true);
    // Boxes recorded by an earlier test would upset the count and the indexes checked below.
    WinClearBoxRecord();
    SetGfxSystemFactory(Fail::Make);
    EXPECT_FALSE(KestraneStartUp());
    // The factory is global. It is put back before the first ASSERT, which would return from the
    // test and leave it set for the tests that follow.
    SetGfxSystemFactory(nullptr);
    // A failed start-up shuts the application down but leaves the object in place, which is why
    // its members can still be read here.
    ASSERT_TRUE(GameAppExists());
    EXPECT_TRUE(g_App.IsShutDown());
    EXPECT_EQ(g_App.m_pDevice, nullptr);
    EXPECT_EQ(g_App.m_apSprites[0], nullptr) << "FinalShutdown ran";
    std::vector<RecordedBox>& boxes = WinRecordedBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, ErrorBoxText(E_OUTOFMEMORY, MSGWARN_SWITCHEDTOREF));
    // The mask 0xF0 keeps only the icon bits of the box type, so the button flags do not matter to
    // the comparison.
    EXPECT_EQ(boxes[0].type & 0xF0, MB_ICONWARNING);
    EXPECT_EQ(boxes[1].text, "Not enough memory.\n\nThis sample will now exit.");
    EXPECT_EQ(boxes[1].type & 0xF0, MB_ICONERROR);
    EXPECT_EQ(boxes[1].caption, g_App.m_pszTitle);
    DestroyGameApp();
}

TEST_F(AppTest, TheExitBoxPostsTheCloseAndMessagesAfterItAreDropped)
{
    ASSERT_TRUE(StartGame());
    // Called directly, as code deep in a call chain would do. The box only posts the close, so
    // nothing is torn down until the next frame handles messages; freeing the pools here would
    // pull them from under the caller.
    g_App.ShowErrorBox(D3DAPPERR_RESIZEFAILED, MSGERR_APPMUSTEXIT);
    // The caller's chain goes on with everything intact.
    EXPECT_FALSE(g_App.IsShutDown());
    EXPECT_NE(g_App.m_apSprites[0], nullptr);
    SwitchScreen(SCREEN_MAINMENU);
    Rec().Clear();
    driver.RunFrame();
    EXPECT_TRUE(g_App.IsShutDown());
    // A late network notice finds nobody.
    WinPostMessage(WM_NETNOTIFY, 29001, 0);
    driver.Pump();
    EXPECT_TRUE(Rec().events.empty());
    EXPECT_TRUE(driver.Quit());
}

TEST_F(AppTest, TheWindowManagersCloseBoxCloses)
{
    ASSERT_TRUE(StartGame());
    driver.PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    driver.RunFrame();
    EXPECT_TRUE(driver.Quit());
    EXPECT_TRUE(g_App.IsShutDown());
}

TEST_F(AppTest, MinimisingStopsFramesAndTheClock)
{
    ASSERT_TRUE(StartGame());
    driver.RunFrame(0.02);
    driver.PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    // False means that no frame was run, because the minimise event is handled first.
    EXPECT_FALSE(driver.RunFrame(0.02));
    EXPECT_EQ(g_App.m_bAppActive, 0);
    EXPECT_TRUE(IsAppTimerStopped());
    driver.AdvanceClock(100.0);  // away for a long time
    driver.PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    // Pump handles the restore without running a frame, so the record can be cleared before the
    // one frame that is measured. Had the timer kept running, that frame's step would be over 100
    // seconds instead of 0.03.
    driver.Pump();
    Rec().Clear();
    ASSERT_TRUE(driver.RunFrame(0.03));
    ASSERT_EQ(Rec().updates.size(), 1u);
    EXPECT_NEAR(Rec().updates[0], 0.03f, 1e-4f) << "the absence is not a frame step";
}

TEST_F(AppTest, AltEnterTogglesAndTwiceComesBack)
{
    ASSERT_TRUE(StartGame());
    ASSERT_EQ(g_App.m_bWindowed, 0);
    // Start-up has already reset the device once, so the toggles are counted from here.
    int resets = driver.Null()->Count(NullOp::Reset);
    EXPECT_FALSE(WinIsCursorShown()) << "full screen draws the game's own pointer";
    driver.Key(SDLK_RETURN, KMOD_LALT);
    driver.RunFrame();
    EXPECT_EQ(g_App.m_bWindowed, 1);
    EXPECT_EQ(driver.Null()->m_Params.Windowed, 1);
    EXPECT_TRUE(WinIsCursorShown()) << "the window shows the system pointer again";
    // Taken in the first windowed spell and compared with the second, to show that going through
    // full screen loses neither the left edge nor the width.
    RECT first = g_App.m_rcWindow;
    driver.Key(SDLK_RETURN, KMOD_LALT);
    driver.RunFrame();
    EXPECT_EQ(g_App.m_bWindowed, 0);
    driver.Key(SDLK_RETURN, KMOD_LALT);
    driver.RunFrame();
    EXPECT_EQ(g_App.m_bWindowed, 1);
    EXPECT_EQ(g_App.m_rcWindow.left, first.left);
    EXPECT_EQ(g_App.m_rcWindow.right - g_App.m_rcWindow.left, first.right - first.left);
    // Three toggles, window, full screen, window, cost one reset each.
    EXPECT_EQ(driver.Null()->Count(NullOp::Reset), resets + 3);
    EXPECT_EQ(driver.Null()->Count(NullOp::CreateDevice), 1) << "a toggle never recreates the device";
    EXPECT_EQ(KeyEventsSeen(), 0) << "no screen sees Alt+Enter";
    EXPECT_FALSE(driver.Quit());
}

// The dialog is drawn in the game's window: full screen stays, and Cancel changes nothing.
TEST_F(AppTest, CtrlF2PausesShowsTheDialogOverFullScreenAndCancelChangesNothing)
{
    ASSERT_TRUE(StartGame());
    ASSERT_EQ(g_App.m_bWindowed, 0);
    // Statics, because a lambda without captures can still reach them. They are zeroed by hand
    // since they outlive a single run of the test.
    static int s_iShown;
    static int s_iPauseSeen;
    s_iShown = 0;
    int resets = driver.Null()->Count(NullOp::Reset);
    g_pfnDeviceDialogView = [](CDeviceDialog& d) {
        ++s_iShown;
        s_iPauseSeen = g_iPauseCount;
        EXPECT_EQ(d.m_Old.windowed, 0) << "full screen is never left for the dialog";
        return IDCANCEL;
    };
    driver.KeyDown(SDLK_F2, KMOD_LCTRL);
    // The release carries no modifier, as when Ctrl is let go first. It must still be kept from
    // the screen, although it no longer looks like Ctrl+F2.
    driver.KeyUp(SDLK_F2, 0);
    driver.RunFrame();
    EXPECT_EQ(s_iShown, 1);
    // One pause is held while the dialog is up and given back after it, so the count is 1 inside
    // the view and 0 afterwards.
    EXPECT_EQ(s_iPauseSeen, 1);
    EXPECT_EQ(g_iPauseCount, 0);
    EXPECT_EQ(g_App.m_bDeviceReady, 1);
    EXPECT_EQ(g_App.m_bWindowed, 0);
    EXPECT_EQ(driver.Null()->Count(NullOp::Reset), resets);
    EXPECT_FALSE(WinIsCursorShown());
    EXPECT_EQ(KeyEventsSeen(), 0) << "neither the key-down nor the key-up of Ctrl+F2";
}

// Choosing the window in the dialog leaves full screen, and the system pointer shows again.
TEST_F(AppTest, TheDialogsWindowChoiceLeavesFullScreenWithThePointer)
{
    ASSERT_TRUE(StartGame());
    g_pfnDeviceDialogView = [](CDeviceDialog& d) {
        d.ChooseRadio(IDC_WINDOW);
        return d.Ok();
    };
    driver.KeyDown(SDLK_F2, KMOD_LCTRL);
    driver.RunFrame();
    EXPECT_EQ(g_App.m_bWindowed, 1);
    EXPECT_EQ(driver.Null()->m_Params.Windowed, 1);
    EXPECT_EQ(driver.Null()->Count(NullOp::CreateDevice), 1);
    EXPECT_TRUE(WinIsCursorShown());
}

TEST_F(AppTest, TheDialogsFullScreenChoiceKeepsTheDevice)
{
    ASSERT_TRUE(StartGame());
    g_pfnDeviceDialogView = [](CDeviceDialog& d) {
        // The game is already in full screen, so the mode is the real change. Mode 1 is the 32-bit
        // one, which the back buffer format below confirms.
        d.ChooseRadio(IDC_FULLSCREEN);
        d.ChooseMode(1);
        return d.Ok();
    };
    driver.KeyDown(SDLK_F2, KMOD_LCTRL);
    driver.RunFrame();
    EXPECT_EQ(g_App.m_bWindowed, 0);
    EXPECT_EQ(driver.Null()->Count(NullOp::CreateDevice), 1);
    EXPECT_EQ(driver.Null()->m_Params.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(g_App.m_bDeviceReady, 1);
}

TEST_F(AppTest, ActivationInFullScreenRefreshesTheSprites)
{
    ASSERT_TRUE(StartGame());
    // The flag is cleared before each message that could set it. The three cases are activation in
    // full screen, activation in a window and deactivation in full screen; only the first asks for
    // a refresh.
    g_bSpritesNeedRefresh = 0;
    g_App.HandleMessage(g_App.m_hWnd, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(g_bSpritesNeedRefresh, 1);
    // Written straight into the member, so that the window case is tested without a toggle or a
    // reset.
    g_App.m_bWindowed = 1;
    g_bSpritesNeedRefresh = 0;
    g_App.HandleMessage(g_App.m_hWnd, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(g_bSpritesNeedRefresh, 0);
    g_App.m_bWindowed = 0;
    g_App.HandleMessage(g_App.m_hWnd, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(g_bSpritesNeedRefresh, 0);
}

TEST_F(AppTest, NoSessionMeansNoNetworkCallAtShutDown)
{
    static int s_iStops;
    s_iStops = 0;
    g_pfnStopMultiplayer = [] { ++s_iStops; };
    ASSERT_TRUE(StartGame());
    // Set after StartGame and just before Stop, so the flag's value at shut-down decides whether
    // the hook is called.
    g_bNetSessionOpen = 0;
    driver.Stop();
    EXPECT_EQ(s_iStops, 0);
    ASSERT_TRUE(StartGame());
    g_bNetSessionOpen = 1;
    driver.Stop();
    EXPECT_EQ(s_iStops, 1);
    // Both are globals, put back so that later shut-downs do not call into this test's counter.
    g_bNetSessionOpen = 0;
    g_pfnStopMultiplayer = nullptr;
}

TEST(InstallDir, Normalised)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // One trailing separator of either kind is dropped, so "C:\" becomes "C:". A lone "/" stays,
    // since removing it would leave an empty path, and an empty input stays empty.
    const Case cases[] = {{"/home/u/kestrane/", "/home/u/kestrane"}, {"/home/u/k", "/home/u/k"},
                          {"C:\\", "C:"}, {"/", "/"}, {"", ""}, {"C:\\Games\\Kestrane\\", "C:\\Games\\Kestrane"}};
    for (const Case& c : cases) {
        char buf[260];
        NormaliseInstallDir(buf, sizeof buf, c.in);
        EXPECT_STREQ(buf, c.out) << c.in;
    }
    ReadInstallDir();
    EXPECT_GT(strlen(g_szInstallDir), 0u);
    EXPECT_NE(g_szInstallDir[strlen(g_szInstallDir) - 1], '/');
}

}  // namespace
