// Leaving the program with a network session open says goodbye to the other machine and ends the
// session's thread before the program's own objects go, by every way out.
#include <atomic>
#include <functional>
#include <memory>

#include "engine/core/random.h"
#include "Game/frontend/confirm_box.h"
#include "Game/multi/net_game.h"
#include "Game/multi/net_session.h"
#include "tests/support/net_script.h"
#include "tests/unit/frontend_menus/menus_fixture.h"

namespace {

class QuitWithSession : public MenusTest {
protected:
    // Hosts on loopback as the set-up screen leaves it once the session is open; a bare peer
    // joins as the guest and notes how the session ended for it.
    void OpenSession()
    {
        ASSERT_EQ(InitDirectPlay(), 0);
        ASSERT_EQ(g_pPeer->Host("Kestrane", "Host", 2, "127.0.0.1", 0, 0), knet::NET_OK);
        g_bNetSessionOpen = 1;
        g_bNetworkGame = 1;
        m_bEnded = false;
        m_iReason = -1;
        knet::PeerConfig cfg;
        cfg.app = g_guidApplication;
        m_pGuest = std::make_unique<knet::Peer>(cfg, [this](const knet::Event& ev) {
            if (ev.type == knet::EventType::TerminateSession) {
                m_iReason = ev.reason;
                m_bEnded = true;
            }
        });
        ASSERT_EQ(m_pGuest->Connect("127.0.0.1", g_pPeer->SessionPort(), "Guest"), knet::NET_OK);
        ASSERT_TRUE(nettest::WaitUntil([] { return g_lNumPlayers.load() == 2; }));
    }
    void TearDown() override
    {
        MenusTest::TearDown();
        m_pGuest.reset();
        StopMultiplayer();
    }

    std::unique_ptr<knet::Peer> m_pGuest;
    std::atomic<bool> m_bEnded{false};
    std::atomic<int> m_iReason{-1};
};

TEST_F(QuitWithSession, EveryWayOutClosesTheSession)
{
    struct Case {
        const char* what;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"Quit, answered yes",
         [this] {
             // A screen of the session's (the main menu itself would close it first).
             RegisterScreenBuilder(SCREEN_EMPTY, [] { return 0; });
             SwitchScreen(SCREEN_EMPTY);
             ShowConfirmBox(CONFIRM_QUIT);
             Press(CONFIRM_YES);
         }},
        {"Alt+X", [this] { m_Driver.Key(SDLK_x, KMOD_LALT); }},
        {"the close box", [this] { m_Driver.PushWindowEvent(SDL_WINDOWEVENT_CLOSE); }},
    };
    bool first = true;
    for (const Case& c : cases) {
        if (!first) {
            DriverOptions o;
            o.registerScreens = RegisterGameScreens;
            ASSERT_TRUE(m_Driver.Start(o)) << c.what;
        }
        first = false;
        OpenSession();
        c.leave();
        m_Driver.RunFrames(3);
        EXPECT_TRUE(m_Driver.Quit()) << c.what;
        // Closed and its thread joined while the program still stood.
        EXPECT_EQ(g_pPeer, nullptr) << c.what;
        EXPECT_EQ(g_bNetSessionOpen, 0) << c.what;
        EXPECT_TRUE(nettest::WaitUntil([this] { return m_bEnded.load(); })) << c.what;
        EXPECT_EQ(m_iReason.load(), knet::LEAVE_NORMAL) << c.what << ": a goodbye, not a lost line";
        m_Driver.Stop();
        m_pGuest.reset();
        StopMultiplayer();
    }
}

}  // namespace
