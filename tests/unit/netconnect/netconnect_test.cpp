/*
 * Walks the connection wizard through its pages without a window and checks its results, its
 * message box texts and the state of the peers behind it. A Wizard ties CNetConnect to a real peer
 * and to a ScriptView, which answers a request for a page by playing queued steps that call the
 * wizard's page methods. Peer events enter through OnPeerMessage and show up in the page when its
 * timers run, which Pump does by hand. Some tests skip the script, open a page directly and feed
 * in made-up events.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "common/netconnect/netconnect.h"
#include "platform/win/sdl/msgbox.h"
#include "tests/support/net_script.h"

using namespace std::chrono_literals;

namespace {

const knet::AppId kApp{{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6}};

// Plays each page with the next script step for it; a page with no step left is closed the way
// Esc closes it, so a test never hangs.
struct ScriptView : INetConnectView {
    std::map<NetConnectPage, std::vector<std::function<void(CNetConnect&)>>> steps;
    std::vector<NetConnectPage> shown;

    // A step may open another page, which calls RunPage again from inside step(w). So the step is
    // copied and erased before it runs, and m_bClosed must be false again once the inner page is
    // done, or this loop would end too. The reference to the list survives, because std::map does
    // not move its values when a key is added. The 5s limit is looked at between steps and does
    // not interrupt one.
    void RunPage(CNetConnect& w, NetConnectPage page) override
    {
        shown.push_back(page);
        auto& list = steps[page];
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!w.m_bClosed) {
            if (list.empty() || std::chrono::steady_clock::now() > deadline) {
                nettest::CloseWizardPage(w, page);
                break;
            }
            auto step = list.front();
            list.erase(list.begin());
            step(w);
        }
    }
};

// Waits on the page's timers until a predicate holds (bounded).
bool Pump(CNetConnect& w, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // The timers run only when called here, so without these calls the page would not move on.
        // The wizard gets its own clock while the limit uses steady_clock, so the loop still ends
        // if a test has stopped the wizard's clock.
        w.SessionsDlgTimer1(g_pfnNetConnectClock());
        w.SessionsDlgTimer2();
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The peer comes last so it goes first: its last events (players destroyed on close) still
// reach a living wizard.
struct Wizard {
    CNetConnect w{"Quendrix: MultiMachine Setup", kApp};
    ScriptView view;
    knet::Peer peer;
    Wizard() : peer(Config(), [this](const knet::Event& ev) { w.OnPeerMessage(ev); })
    {
        // w is handed the addresses of two members and the peer's handler captures this, so a
        // Wizard must stay where it was built.
        w.Init(&peer);
        w.SetView(&view);
        w.SetMaxPlayers(2);
        w.SetPlayerName("Player");
        w.SetSessionName("Kestrane");
        // The second number is the enumeration port, which a guest later points at its host's.
        // Zero lets a host take a free one, to be read back with EnumPort().
        w.SetPorts(0, 0);
    }
    static knet::PeerConfig Config()
    {
        knet::PeerConfig c;
        c.app = kApp;
        return c;
    }
};

struct Boxes : ::testing::Test {
    void SetUp() override
    {
        // The record belongs to the process, so it is cleared around each test to keep one test's
        // texts out of the next.
        WinRecordMessageBoxes(true);
        WinClearBoxRecord();
    }
    void TearDown() override { WinClearBoxRecord(); }
    static std::vector<std::string> Texts()
    {
        std::vector<std::string> out;
        for (auto& b : WinRecordedBoxes())
            out.push_back(b.text);
        return out;
    }
};

// Only queues the steps; DoConnectWizard plays them later. The name typed on the last page
// replaces the one set in the constructor.
void CreateGame(Wizard& host)
{
    host.view.steps[PAGE_CONNECTIONS] = {[](CNetConnect& w) { w.ConnectionsDlgOnOK(); }};
    host.view.steps[PAGE_SESSIONS] = {[](CNetConnect& w) { w.SessionsDlgCreateGame(); }};
    host.view.steps[PAGE_CREATE] = {[](CNetConnect& w) {
        w.m_strSessionEdit = "Friday Match";
        w.CreateSessionDlgOnOK();
    }};
}

}  // namespace

TEST_F(Boxes, AnEmptyPlayerNameKeepsTheFirstPageOpen)
{
    Wizard a;
    // The second step runs only if the refused name left the page open; it then cancels so that
    // the wizard returns.
    a.view.steps[PAGE_CONNECTIONS] = {
        [](CNetConnect& w) {
            w.m_strNameEdit = "";
            w.ConnectionsDlgOnOK();
        },
        [](CNetConnect& w) { EXPECT_FALSE(w.m_bClosed); w.ConnectionsDlgOnCancel(); },
    };
    EXPECT_EQ(a.w.DoConnectWizard(false), CONNECT_RESULT_QUIT);
    EXPECT_EQ(Texts(), std::vector<std::string>{"You must enter a valid player name."});
}

TEST_F(Boxes, AnUnknownPreferredProviderSelectsTheFirstEntry)
{
    Wizard a;
    a.w.SetPreferredProvider("IPX Service Provider");
    a.w.ConnectionsDlgOpen();
    EXPECT_EQ(a.w.m_iConnectionSel, 0);
    ASSERT_EQ(a.w.m_aConnections.size(), 2u);
    EXPECT_EQ(a.w.m_aConnections[1], NETCONNECT_LOBBY);
    a.w.SetPreferredProvider(NETCONNECT_LOBBY);
    a.w.ConnectionsDlgOpen();
    EXPECT_EQ(a.w.m_iConnectionSel, 1);
}

TEST_F(Boxes, CreatingAGameHostsItUnderItsName)
{
    Wizard host;
    CreateGame(host);
    EXPECT_EQ(host.w.DoConnectWizard(false), CONNECT_RESULT_FORWARD);
    EXPECT_TRUE(host.w.IsHost());
    EXPECT_STREQ(host.w.GetSessionName(), "Friday Match");
    knet::SessionDesc desc;
    ASSERT_TRUE(host.peer.GetSessionDesc(&desc));
    EXPECT_EQ(desc.name, "Friday Match");
    EXPECT_EQ(desc.maxPlayers, 2u);
}

TEST_F(Boxes, CancellingTheGameNameHostsNothing)
{
    Wizard a;
    // Both steps play in a single run of this page, since the name page opens and closes inside
    // the first one. That is why PAGE_SESSIONS appears only once in shown.
    a.view.steps[PAGE_SESSIONS] = {[](CNetConnect& w) { w.SessionsDlgCreateGame(); },
                                   [](CNetConnect& w) { EXPECT_FALSE(w.m_bClosed); w.SessionsDlgOnCancelButton(); }};
    a.view.steps[PAGE_CREATE] = {[](CNetConnect& w) { w.CreateSessionDlgOnCancel(); }};
    a.view.steps[PAGE_CONNECTIONS] = {[](CNetConnect& w) { w.ConnectionsDlgOnCancel(); }};
    // True starts the wizard at the sessions page, as the first entry of shown confirms.
    EXPECT_EQ(a.w.DoConnectWizard(true), CONNECT_RESULT_QUIT);
    EXPECT_FALSE(a.peer.IsHost());
    // The Cancel button went back to the first page.
    EXPECT_EQ(a.view.shown, (std::vector<NetConnectPage>{PAGE_SESSIONS, PAGE_CREATE, PAGE_CONNECTIONS}));
}

TEST_F(Boxes, JoiningOnTheHintLineSaysThereAreNoGames)
{
    Wizard a;
    a.w.SessionsDlgOpen();
    EXPECT_FALSE(a.w.m_bJoinEnabled);
    // One line does not mean one game: the hint takes up a row too, so the row count cannot decide
    // whether there is something to join.
    ASSERT_EQ(a.w.m_aGameLines.size(), 1u);
    EXPECT_EQ(a.w.m_aGameLines[0], "Click Start Search to see a list of games.  Click Create to start a new game.");
    a.w.SessionsDlgJoinGame();
    EXPECT_EQ(Texts(), std::vector<std::string>{"There are no games to join."});
    EXPECT_FALSE(a.w.IsConnecting());
}

TEST_F(Boxes, SearchFindsTheHostAndJoinsIt)
{
    Wizard host;
    CreateGame(host);
    ASSERT_EQ(host.w.DoConnectWizard(false), CONNECT_RESULT_FORWARD);

    Wizard guest;
    guest.w.SetPorts(0, host.peer.EnumPort());
    guest.w.SetPlayerName("Visitor");
    guest.view.steps[PAGE_CONNECTIONS] = {[](CNetConnect& w) { w.ConnectionsDlgOnOK(); }};
    guest.view.steps[PAGE_SESSIONS] = {
        [](CNetConnect& w) {
            w.m_strSearchAddress = "127.0.0.1";
            w.SessionsDlgToggleSearch(true);
            EXPECT_EQ(w.m_aGameLines[0], "Looking for games...");
            // A failed ASSERT leaves only this lambda. RunPage then finds no step left and closes
            // the page, so the test still ends.
            ASSERT_TRUE(Pump(w, [&] { return w.m_bJoinEnabled; }));
            ASSERT_EQ(w.m_aGameLines.size(), 1u);
            // Only the start is compared, up to the bracket before the round-trip time, which
            // differs from run to run. The 1/2 is players present and places.
            EXPECT_EQ(w.m_aGameLines[0].rfind("Friday Match (1/2) (", 0), 0u) << w.m_aGameLines[0];
            w.SessionsDlgJoinGame();
            // While the connect is under way both buttons are off, so the page offers no second
            // join and no new game.
            EXPECT_FALSE(w.m_bJoinEnabled);
            EXPECT_FALSE(w.m_bCreateEnabled);
            Pump(w, [&] { return w.m_bClosed; });
        },
    };
    EXPECT_EQ(guest.w.DoConnectWizard(false), CONNECT_RESULT_FORWARD);
    EXPECT_FALSE(guest.w.IsHost());
    knet::PlayerInfo info;
    EXPECT_TRUE(host.peer.GetPlayerInfo(guest.peer.LocalPlayer(), &info));
    EXPECT_EQ(info.name, "Visitor");
    EXPECT_TRUE(Texts().empty());
}

TEST_F(Boxes, ASilentHostLeavesTheListAndStoppingTheSearchShowsTheHint)
{
    static uint32_t s_now = 1000;
    g_pfnNetConnectClock = [] { return s_now; };
    Wizard a;
    a.w.SessionsDlgOpen();
    a.w.m_bSearching = true;   // as if a search ran; answers arrive through the session
    knet::Event ev;
    ev.type = knet::EventType::HostFound;
    ev.host.address = "192.0.2.7";
    ev.host.desc.name = "Far Away";
    ev.host.desc.port = 2302;
    ev.host.desc.maxPlayers = 2;
    ev.host.desc.curPlayers = 1;
    ev.host.roundTripMs = 12;
    a.w.OnPeerMessage(ev);
    a.w.SessionsDlgTimer1(s_now);
    ASSERT_EQ(a.w.m_aGameLines, std::vector<std::string>{"Far Away (1/2) (12ms)"});
    // The player count changes: the line is updated in place.
    ev.host.desc.curPlayers = 2;
    a.w.OnPeerMessage(ev);
    a.w.SessionsDlgTimer1(s_now);
    EXPECT_EQ(a.w.m_aGameLines, std::vector<std::string>{"Far Away (2/2) (12ms)"});
    EXPECT_TRUE(a.w.m_bJoinEnabled);
    // One millisecond past three retry intervals since the last answer, which came at 1000. The
    // clock is moved by hand, so the test need not wait.
    s_now += 3 * NETCONNECT_ENUM_RETRY_MS + 1;
    a.w.SessionsDlgTimer1(s_now);
    EXPECT_EQ(a.w.m_aGameLines, std::vector<std::string>{"Looking for games..."});
    EXPECT_FALSE(a.w.m_bJoinEnabled);
    a.w.SessionsDlgToggleSearch(false);
    EXPECT_EQ(a.w.m_aGameLines[0], "Click Start Search to see a list of games.  Click Create to start a new game.");
    // The wizard's clock stands at 0 for tests that run after this one in the same process; Pump's
    // limit does not depend on it.
    g_pfnNetConnectClock = [] { return static_cast<uint32_t>(0); };
}

TEST_F(Boxes, JoiningAGameThatIsGoneSaysSoAndStays)
{
    Wizard a;
    a.w.SessionsDlgOpen();
    a.w.m_bSearching = true;
    knet::Event ev;
    ev.type = knet::EventType::HostFound;
    ev.host.address = "127.0.0.1";
    ev.host.desc.name = "Ghost";
    {
        // A port nobody listens on.
        knet::Peer probe(Wizard::Config(), [](const knet::Event&) {});
        probe.Host("x", "x", 2, "127.0.0.1", 0, 0);
        // The probe hosts just long enough to yield a port number and is gone at the end of the
        // block.
        ev.host.desc.port = probe.SessionPort();
    }
    ev.host.desc.maxPlayers = 2;
    a.w.OnPeerMessage(ev);
    a.w.SessionsDlgTimer1(g_pfnNetConnectClock());
    a.w.SessionsDlgJoinGame();
    EXPECT_TRUE(a.w.IsConnecting());
    ASSERT_TRUE(Pump(a.w, [&] { return !a.w.IsConnecting(); }));
    EXPECT_FALSE(a.w.m_bClosed);
    EXPECT_TRUE(a.w.m_bCreateEnabled);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to join game."});
}

// A game found after the list was shown comes in at the front of the host list; until the next
// refresh the rows stay as they were, and Join goes to the game the selected row shows.
TEST_F(Boxes, JoinGoesToTheSelectedGameWhenAnotherComesInFirst)
{
    Wizard first, second;
    ASSERT_EQ(first.peer.Host("First", "Host", 2, "127.0.0.1", 0, 0), knet::NET_OK);
    ASSERT_EQ(second.peer.Host("Second", "Host", 2, "127.0.0.1", 0, 0), knet::NET_OK);
    Wizard a;
    a.w.SessionsDlgOpen();
    a.w.m_bSearching = true;   // as if a search ran; answers arrive through the session
    auto found = [&](Wizard& host, const char* name) {
        knet::Event ev;
        ev.type = knet::EventType::HostFound;
        ev.host.address = "127.0.0.1";
        ev.host.desc.name = name;
        ev.host.desc.port = host.peer.SessionPort();
        ev.host.desc.maxPlayers = 2;
        ev.host.desc.curPlayers = 1;
        a.w.OnPeerMessage(ev);
    };
    found(first, "First");
    a.w.SessionsDlgTimer1(g_pfnNetConnectClock());
    ASSERT_EQ(a.w.m_aGameLines.size(), 1u);
    ASSERT_EQ(a.w.m_iGameSel, 0);
    found(second, "Second");   // no refresh yet: row 0 still shows "First"
    EXPECT_EQ(a.w.m_aGameLines[0].rfind("First", 0), 0u);
    a.w.SessionsDlgJoinGame();
    ASSERT_TRUE(Pump(a.w, [&] { return a.w.m_bClosed; }));
    auto joined = [&](Wizard& host) {
        knet::PlayerInfo info;
        // The number alone could also exist in the other session, so the name must match as well;
        // both hosts' own players are called "Host".
        return host.peer.GetPlayerInfo(a.peer.LocalPlayer(), &info) && info.name == "Player";
    };
    EXPECT_TRUE(joined(first)) << "joined the game the row showed";
    EXPECT_FALSE(joined(second));
    EXPECT_TRUE(Texts().empty());
}

TEST_F(Boxes, WaitingForALobbyAndCancellingKeepsTheFirstPage)
{
    Wizard a;
    a.w.SetPreferredProvider(NETCONNECT_LOBBY);
    // The waiting page runs inside the first step, so cancelling it comes back to this page, still
    // open, and the second step plays.
    a.view.steps[PAGE_CONNECTIONS] = {[](CNetConnect& w) { w.ConnectionsDlgOnOK(); },
                                      [](CNetConnect& w) { EXPECT_FALSE(w.m_bClosed); w.ConnectionsDlgOnCancel(); }};
    a.view.steps[PAGE_LOBBY_WAIT] = {[](CNetConnect& w) { w.LobbyWaitDlgOnCancel(); }};
    EXPECT_EQ(a.w.DoConnectWizard(false), CONNECT_RESULT_QUIT);
    EXPECT_FALSE(a.w.IsLobbyLaunched());
    EXPECT_EQ(a.view.shown, (std::vector<NetConnectPage>{PAGE_CONNECTIONS, PAGE_LOBBY_WAIT}));
}

TEST(NetConnect, NoPeerIsAnInvalidArgument)
{
    // Init is never called, so the wizard has no peer. It has no view either and must give up
    // before it asks for a page.
    CNetConnect w("t", kApp);
    EXPECT_EQ(w.DoConnectWizard(false), E_INVALIDARG);
}
