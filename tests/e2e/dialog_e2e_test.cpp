// The dialog layer drawn by the OpenGL device offscreen, driven as a player does with the mouse
// and keys: Ctrl+F2's device dialog over the game's frame, saved as dialog_e2e_device.png (and
// with its device list open, dialog_e2e_device_list.png) in the data folder for a person to look
// at; the test checks the backdrop, the dialog's frame, its caption, its lists and its buttons.
#include <gtest/gtest.h>

#include <thread>

#include "engine/app.h"
#include "engine/framework.h"
#include "engine/screens.h"
#include "platform/ui/ui.h"
#include "platform/win/sdl/messages.h"
#include "platform/win/sdl/msgbox.h"
#include "tests/support/dialog_user.h"
#include "tests/support/driver.h"

namespace {
struct Px {
    int r, g, b;
};
Px At(const std::vector<uint8_t>& f, int x, int y)
{
    const uint8_t* p = f.data() + (static_cast<size_t>(y) * 800 + x) * 4;
    return {p[0], p[1], p[2]};
}
int CountBright(const std::vector<uint8_t>& f, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Px p = At(f, x, y);
            n += p.r > 190 && p.g > 190 && p.b > 190;
        }
    return n;
}
}  // namespace

TEST(DialogE2E, CtrlF2ShowsTheDeviceDialogOverTheDimmedFrame)
{
    GameDriver d;
    DriverOptions o;
    o.nullDevice = false;
    ASSERT_TRUE(d.Start(o));
    g_dwClearColour = 0xFF3366CC;
    ASSERT_TRUE(d.RunFrame(0.02));
    // What the dialog offers: the machine's adapters, devices and modes.
    CDeviceDialog expected(g_App.m_aAdapters, g_App.m_iAdapterCount, g_App.m_iAdapter, g_App.m_bWindowed);
    ASSERT_FALSE(expected.DeviceStrings().empty());
    std::vector<uint8_t> f, list;
    unsigned w = 0, h = 0;
    bool deviceRowsDrawn = false;
    {
        DialogUser user(d);
        user.WaitFor("Select Device")
            .Then([&] {
                ASSERT_TRUE(d.ReadFrame(&f, &w, &h));
                EXPECT_TRUE(d.SaveFramePng("dialog_e2e_device.png"));
            })
            .Click("##device")
            .WaitFor(expected.DeviceStrings()[0])
            .Then([&] {
                deviceRowsDrawn = true;
                for (const std::string& row : expected.DeviceStrings())
                    EXPECT_TRUE(UiFindWidget(row.c_str(), nullptr, nullptr, nullptr, nullptr)) << row;
                ASSERT_TRUE(d.ReadFrame(&list, &w, &h));
                EXPECT_TRUE(d.SaveFramePng("dialog_e2e_device_list.png"));
            })
            .Key(SDLK_ESCAPE)   // closes the list
            .Click("Cancel");
        d.Key(SDLK_F2, KMOD_LCTRL);
        d.RunFrame(0.02);
        EXPECT_TRUE(user.Done()) << "waiting at: " << user.Waiting();
    }
    EXPECT_TRUE(WinRecordedBoxes().empty()) << "the dialog, not the system's box";
    ASSERT_TRUE(deviceRowsDrawn) << "the device list opened";
    ASSERT_EQ(w, 800u);
    ASSERT_EQ(h, 600u);

    // Around the dialog: the game's frame, dimmed.
    for (int y : {10, 590}) {
        Px p = At(f, 20, y);
        EXPECT_NEAR(p.r, 0x33 * 0x60 / 255, 3) << y;
        EXPECT_NEAR(p.g, 0x66 * 0x60 / 255, 3) << y;
        EXPECT_NEAR(p.b, 0xCC * 0x60 / 255, 3) << y;
    }
    // The dialog, 380 x 250 in the middle: a dark body, a blue caption bar with its text.
    Px body = At(f, 300, 410);
    EXPECT_LT(body.r + body.g + body.b, 60);
    Px bar = At(f, 580, 183);
    EXPECT_GT(bar.b, bar.r + 40) << "the caption bar";
    EXPECT_GT(CountBright(f, 212, 176, 400, 193), 30) << "\"Select Device\" in the caption";
    // The rows of the two groups and the buttons carry text.
    EXPECT_GT(CountBright(f, 212, 195, 590, 380), 200);
    EXPECT_GT(CountBright(f, 380, 390, 590, 424), 20) << "OK and Cancel";
    // Outside the dialog nothing of it.
    EXPECT_EQ(CountBright(f, 0, 0, 800, 170), 0);
    EXPECT_EQ(CountBright(f, 0, 430, 800, 600), 0);
    // The open device list shows its rows' text below its box.
    float x = 0, y = 0, rw = 0, rh = 0;
    ASSERT_TRUE(UiFindWidget("##device", &x, &y, &rw, &rh));
    EXPECT_GT(CountBright(list, static_cast<int>(x), static_cast<int>(y + rh), static_cast<int>(x + rw),
                          static_cast<int>(y + rh) + 20 * static_cast<int>(expected.DeviceStrings().size())),
              20);
    // Cancel closed it and the game runs on.
    EXPECT_TRUE(d.RunFrame(0.02));
    d.Stop();
}

// A modal dialog's loop gives the game its pass every frame (the network's messages are taken
// while a box is open), and stops giving it once the box is closed.
namespace {
int s_iModalPasses = 0;
}

TEST(DialogE2E, AModalLoopRunsTheGamesPassEveryFrame)
{
    // Headless, a modal dialog draws one frame and answers what its view answered; the game's
    // pass (the network inbox) runs for that frame as for every frame of a shown dialog.
    GameDriver d;
    ASSERT_TRUE(d.Start());
    ASSERT_TRUE(d.RunFrame(0.02));
    s_iModalPasses = 0;
    UiSetModalPassHook([] { ++s_iModalPasses; });
    int frames = 0;
    EXPECT_EQ(UiRunModal([&frames] { ++frames; return 7; }), 7);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(s_iModalPasses, 1);
    UiSetModalPassHook(nullptr);
    EXPECT_EQ(UiRunModal([] { return 1; }), 1);
    EXPECT_EQ(s_iModalPasses, 1);
    d.Stop();
}

#include "common/netconnect/netconnect.h"
#include "Game/NetStage/netstage.h"
#include "Game/multi/net_dialogs.h"

// The connect wizard's game list and the staging dialog as a player sees them, saved as
// dialog_e2e_games.png and dialog_e2e_stage.png: each drawn (bright text inside its frame) over the
// dimmed game.
TEST(DialogE2E, TheWizardsGameListAndTheStagingDialogAreDrawn)
{
    GameDriver d;
    DriverOptions o;
    o.nullDevice = false;
    ASSERT_TRUE(d.Start(o));
    ASSERT_TRUE(d.RunFrame(0.02));
    std::vector<uint8_t> f;
    unsigned w = 0, h = 0;

    knet::AppId app{};
    CNetConnect wizard("Quendrix: MultiMachine Setup", app);
    wizard.SessionsDlgOpen();
    NetConnectDialogs()->RunPage(wizard, PAGE_SESSIONS);   // headless: one frame, then closed
    ASSERT_TRUE(d.ReadFrame(&f, &w, &h));
    EXPECT_TRUE(d.SaveFramePng("dialog_e2e_games.png"));
    EXPECT_GT(CountBright(f, 100, 150, 700, 450), 400) << "the game list's texts and buttons";
    EXPECT_EQ(wizard.m_hrDialog, CONNECT_RESULT_QUIT) << "a closed page ends the attempt";

    ASSERT_TRUE(d.RunFrame(0.02));   // the game's frame again behind the next dialog
    CNetStage stage("Quendrix: MultiMachine Setup");
    stage.m_bVisible = true;
    stage.m_aRows[0].label = "Player";
    stage.m_aRows[1].label = "Open";
    stage.m_aChat = {"<Player> hello"};
    stage.m_strStatus = "Ready?  Flag the checkbox next to your name.";
    NetStageDialog()->RunStageDialog(stage);
    ASSERT_TRUE(d.ReadFrame(&f, &w, &h));
    EXPECT_TRUE(d.SaveFramePng("dialog_e2e_stage.png"));
    EXPECT_GT(CountBright(f, 120, 120, 680, 480), 400) << "the stage's slots, chat and status";
    d.Stop();
}

// A notice the network posts while a modal dialog is open waits for the game: once the dialog is
// closed, the screen's handler gets it, as it gets those that come while an overlay is up.
namespace {
std::vector<int> s_aNotices;
void KeepNotices(int message)
{
    if (message == static_cast<int>(WM_NETNOTIFY))
        s_aNotices.push_back(g_iEventParam);
}
void RegisterNoticeScreen()
{
    RegisterScreenBuilder(SCREEN_TITLE, [] {
        SetEventHandler(KeepNotices);
        return 0;
    });
}
}  // namespace

TEST(DialogE2E, NoticesThatComeWhileTheDeviceDialogIsOpenReachTheScreenAfterIt)
{
    GameDriver d;
    DriverOptions o;
    o.registerScreens = RegisterNoticeScreen;
    ASSERT_TRUE(d.Start(o));
    ASSERT_TRUE(d.RunFrame(0.02));
    s_aNotices.clear();
    {
        DialogUser user(d);
        user.WaitFor("Select Device")
            .Then([] {
                // From the network's thread, as the session posts them.
                std::thread([] {
                    WinPostMessage(WM_NETNOTIFY, 29001, 0);
                    WinPostMessage(WM_NETNOTIFY, 29002, 0);
                }).join();
            })
            .Click("Cancel");
        d.Key(SDLK_F2, KMOD_LCTRL);
        d.RunFrame(0.02);
        EXPECT_TRUE(user.Done()) << "waiting at: " << user.Waiting();
    }
    d.RunFrame(0.02);
    EXPECT_EQ(s_aNotices, (std::vector<int>{29001, 29002})) << "in their order, after the dialog";
    d.Stop();
}
