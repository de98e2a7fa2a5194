// The session's start as the set-up screen runs it: the wizard's pages and the staging dialog
// played by scripts, the other machine a bare peer on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/netconnect/net_trace.h"
#include "engine/core/bytes.h"
#include "common/netconnect/netconnect.h"
#include "Game/NetStage/netstage.h"
#include "Game/match/sim/match_state.h"
#include "Game/multi/net_game.h"
#include "Game/multi/net_session.h"
#include "platform/win/sdl/msgbox.h"
#include "tests/support/net_script.h"

using namespace std::chrono_literals;

namespace {

using nettest::WaitUntil;

// Each page runs its one step, then is closed as Esc closes it.
struct WizardScript : INetConnectView {
    std::map<NetConnectPage, std::function<void(CNetConnect&)>> steps;
    void RunPage(CNetConnect& w, NetConnectPage page) override
    {
        auto it = steps.find(page);
        if (it != steps.end()) {
            auto step = it->second;
            steps.erase(it);
            step(w);
        }
        if (!w.m_bClosed)
            nettest::CloseWizardPage(w, page);
    }
};

// On the game list: searches loopback, joins the game it finds and waits until joined.
void JoinTheOnlyGame(CNetConnect& w)
{
    auto tick = [&] {
        w.SessionsDlgTimer1(g_pfnNetConnectClock());
        w.SessionsDlgTimer2();
    };
    w.m_strSearchAddress = "127.0.0.1";
    w.SessionsDlgToggleSearch(true);
    ASSERT_TRUE(WaitUntil([&] {
        tick();
        return w.m_bJoinEnabled;
    }));
    w.SessionsDlgJoinGame();
    ASSERT_TRUE(WaitUntil([&] {
        tick();
        return w.m_bClosed;
    }));
}

struct SessionStart : ::testing::Test {
    WizardScript wizard;
    nettest::LoopView stage;
    knet::Peer* pOther = nullptr;

    void SetUp() override
    {
        WinRecordMessageBoxes(true);
        WinClearBoxRecord();
        g_wNetSessionPort = 0;
        g_wNetEnumPort = 0;
        g_pNetConnectView = &wizard;
        g_pNetStageView = &stage;
        g_pfnPostNetNotice = nullptr;
        knet::PeerConfig cfg;
        cfg.app = g_guidApplication;
        pOther = new knet::Peer(cfg, [](const knet::Event&) {});
    }

    void TearDown() override
    {
        StopMultiplayer();
        delete pOther;
        g_pNetConnectView = nullptr;
        g_pNetStageView = nullptr;
        g_wNetSessionPort = knet::DEFAULT_SESSION_PORT;
        g_wNetEnumPort = knet::DEFAULT_ENUM_PORT;
        WinClearBoxRecord();
    }

    static std::vector<RecordedBox> ErrorBoxes()
    {
        std::vector<RecordedBox> out;
        for (const auto& b : WinRecordedBoxes())
            if (b.caption == NET_TRACE_CAPTION)
                out.push_back(b);
        return out;
    }
};

}  // namespace

// The guest joins while the host's wizard is still closing: the host's stage shows him in slot 1,
// and once the stage is left it holds no reference to him.
TEST_F(SessionStart, AGuestWhoJoinsBeforeTheStageRunsKeepsHisSlot)
{
    uint32_t guestId = 0;
    wizard.steps[PAGE_CONNECTIONS] = [](CNetConnect& w) { w.ConnectionsDlgOnOK(); };
    wizard.steps[PAGE_CREATE] = [](CNetConnect& w) {
        w.m_strSessionEdit = "Early Bird";
        w.CreateSessionDlgOnOK();
    };
    wizard.steps[PAGE_SESSIONS] = [&](CNetConnect& w) {
        w.SessionsDlgCreateGame();   // hosts
        ASSERT_TRUE(g_pPeer->IsHost());
        ASSERT_EQ(pOther->Connect("127.0.0.1", g_pPeer->SessionPort(), "Guest"), knet::NET_OK);
        guestId = pOther->LocalPlayer();
        ASSERT_TRUE(WaitUntil([] { return (g_pNetStage->SlotAt(1).m_dwSlotFlags & SLOT_STATE_MASK) == SLOT_PLAYER; }));
    };
    StageSlot slotOne;
    bool host = false;
    stage.onPass = [&](CNetStage& s) {
        slotOne = s.SlotAt(1);   // the table the stage's run starts from
        host = s.IsHost();
        s.OnClose();
    };
    EXPECT_FALSE(StartMultiplayer());   // the stage was closed: the attempt ends
    EXPECT_EQ(slotOne.m_dwSlotFlags & SLOT_STATE_MASK, SLOT_PLAYER);
    EXPECT_STREQ(slotOne.m_szPlayerName, "Guest");
    EXPECT_EQ(slotOne.m_dpnid, guestId);
    EXPECT_TRUE(host);
    NetPlayerInfo* guest = AcquirePlayerContext(guestId);
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(guest->m_lRefCount, 2);   // the session's and ours; the stage's is gone
    ReleasePlayerContext(guest);
    EXPECT_TRUE(ErrorBoxes().empty());
}

// The guest keeps saying he is ready while the host's stage opens, runs and closes: the host's
// network thread reads the stage's role and peer all the while (a race checker's case), and the
// guest's flag lands in his own slot.
TEST_F(SessionStart, AGuestTalkingWhileTheStageOpensAndClosesIsSafe)
{
    std::atomic<bool> talk{true};
    std::thread talker;
    wizard.steps[PAGE_CONNECTIONS] = [](CNetConnect& w) { w.ConnectionsDlgOnOK(); };
    wizard.steps[PAGE_CREATE] = [](CNetConnect& w) { w.CreateSessionDlgOnOK(); };
    wizard.steps[PAGE_SESSIONS] = [&](CNetConnect& w) {
        w.SessionsDlgCreateGame();
        ASSERT_EQ(pOther->Connect("127.0.0.1", g_pPeer->SessionPort(), "Guest"), knet::NET_OK);
        talker = std::thread([&] {
            uint8_t ready[8];
            PutI32(ready, STAGE_MSGID_READY);
            PutI32(ready + 4, 1);
            while (talk) {
                pOther->SendTo(pOther->HostPlayer(), ready, sizeof ready, true);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    };
    bool sawReady = false;
    stage.onPass = [&](CNetStage& s) {
        if (s.m_bVisible && s.m_aRows[1].bReady) {
            sawReady = true;
            s.OnCancelButton();
        }
    };
    EXPECT_FALSE(StartMultiplayer());   // back to the game list, then closed there
    talk = false;
    if (talker.joinable())
        talker.join();
    EXPECT_TRUE(sawReady);
}

// The host starts the game as the guest joins, before the guest's stage dialog runs: the guest's
// start holds and the session opens.
TEST_F(SessionStart, AStartThatCameBeforeTheStageRunsIsKept)
{
    delete pOther;
    knet::PeerConfig cfg;
    cfg.app = g_guidApplication;
    pOther = new knet::Peer(cfg, [this](const knet::Event& ev) {
        if (ev.type == knet::EventType::CreatePlayer && ev.player != pOther->LocalPlayer()) {
            uint8_t start[4];
            PutI32(start, STAGE_MSGID_STARTGAME);
            pOther->SendTo(knet::PLAYER_ALL, start, sizeof start, true);
        }
    });
    ASSERT_EQ(pOther->Host("Kestrane", "Host", 2, "127.0.0.1", 0, 0), knet::NET_OK);
    g_wNetEnumPort = pOther->EnumPort();
    wizard.steps[PAGE_CONNECTIONS] = [](CNetConnect& w) { w.ConnectionsDlgOnOK(); };
    wizard.steps[PAGE_SESSIONS] = [](CNetConnect& w) {
        JoinTheOnlyGame(w);
        ASSERT_TRUE(WaitUntil([] { return g_pNetStage->Quitting(); }));
    };
    int passes = 0;
    stage.onPass = [&](CNetStage&) { ++passes; };
    EXPECT_TRUE(StartMultiplayer());
    EXPECT_EQ(passes, 0);   // the dialog had nothing left to wait for
    EXPECT_EQ(g_bIsHost, 0);
    EXPECT_TRUE(ErrorBoxes().empty());
}

// The host goes while the guest waits in the stage: the guest is told, naming the call that failed.
TEST_F(SessionStart, ALostConnectionInTheStageSaysSo)
{
    ASSERT_EQ(pOther->Host("Kestrane", "Host", 2, "127.0.0.1", 0, 0), knet::NET_OK);
    g_wNetEnumPort = pOther->EnumPort();
    wizard.steps[PAGE_CONNECTIONS] = [](CNetConnect& w) { w.ConnectionsDlgOnOK(); };
    wizard.steps[PAGE_SESSIONS] = [](CNetConnect& w) { JoinTheOnlyGame(w); };
    bool closed = false;
    stage.onPass = [&](CNetStage&) {
        if (!closed)
            pOther->Close();
        closed = true;
    };
    EXPECT_FALSE(StartMultiplayer());
    const auto boxes = ErrorBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Calling: DoConnectWizard"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("Error Code: 0x801580C0"), std::string::npos) << "the connection is lost";
}
