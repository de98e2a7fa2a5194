/*
 * Runs a host stage and a guest stage against each other over the loopback address in one process,
 * with no real windows. Each stage has a LoopView whose onPass hook is called while RunStage
 * loops; the hooks stand in for the user, reading the stage's visible state and pressing its
 * buttons. A test therefore ends only when a hook or a message from the other side makes RunStage
 * return. The host's network events reach its stage through the global hook of the session code,
 * the guest's straight through its peer's callback. The last tests leave the pair out and check a
 * failing operation and the byte layout of the slot table.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "common/netconnect/connect_results.h"
#include "common/netconnect/net_trace.h"
#include "engine/core/bytes.h"
#include "Game/NetStage/netstage.h"
#include "Game/multi/net_session.h"
#include "platform/win/sdl/msgbox.h"
#include "tests/support/net_script.h"

using namespace std::chrono_literals;

namespace {

using nettest::LoopView;
using nettest::WaitUntil;

// The host goes through the game's own session (contexts and all); the guest is a second peer
// whose events reach its own stage. Both see the same player ids, so the one context table of
// this process names both alike.
struct Staging : ::testing::Test {
    CNetStage hostStage{"Quendrix: MultiMachine Setup"};
    CNetStage guestStage{"Quendrix: MultiMachine Setup"};
    knet::Peer* pGuest = nullptr;
    LoopView hostView, guestView;
    // Carries the guest's RunStage, since the host's one blocks the test's own thread. The guest's
    // hook runs here too.
    std::thread guestThread;
    // Written on guestThread, so it may be read only after that thread is joined.
    HRESULT guestResult = 0;

    void SetUp() override
    {
        WinRecordMessageBoxes(true);
        WinClearBoxRecord();
        // Set before the session starts, because the event hook below dereferences this pointer
        // for each event it gets.
        g_pNetStage = &hostStage;
        g_pfnStageNetEvent = [](const knet::Event& ev) { g_pNetStage->OnNetMessage(ev); };
        ASSERT_EQ(InitDirectPlay(), 0);
        hostStage.AttachPeer(g_pPeer);
        hostStage.SetView(&hostView);
        ASSERT_EQ(g_pPeer->Host("Kestrane", "Host", 2, "127.0.0.1", 0, 0), knet::NET_OK);
        knet::PeerConfig cfg;
        cfg.app = g_guidApplication;
        pGuest = new knet::Peer(cfg, [this](const knet::Event& ev) { guestStage.OnNetMessage(ev); });
        guestStage.AttachPeer(pGuest);
        guestStage.SetView(&guestView);
    }

    // Kept out of SetUp so that a test can also run the host alone, and can choose whether the
    // guest connects before his stage runs.
    void Join()
    {
        ASSERT_EQ(pGuest->Connect("127.0.0.1", g_pPeer->SessionPort(), "Guest"), knet::NET_OK);
    }

    void RunGuest()
    {
        guestThread = std::thread([this] { guestResult = guestStage.RunStage("Guest", false); });
    }

    void TearDown() override
    {
        // The guest's loop uses pGuest, so it has to finish before the peer is deleted; a
        // std::thread destroyed while joinable would also end the process.
        if (guestThread.joinable())
            guestThread.join();
        delete pGuest;
        // The session goes before the two globals are cleared, as its events are passed on through
        // g_pNetStage for as long as it lives.
        ReleaseDirectPlay();
        g_pfnStageNetEvent = nullptr;
        g_pNetStage = nullptr;
        WinClearBoxRecord();
    }
};

}  // namespace

TEST_F(Staging, AHostAloneCannotStart)
{
    hostView.onPass = [](CNetStage& s) {
        if (s.m_bVisible && !s.LocalReady())
            s.OnReadyBox();
        // The status text, not the ready flag alone, shows that the stage has worked out its state
        // after the click, so the start button is judged only then.
        if (s.LocalReady() && s.m_strStatus == "Waiting for more players to join.") {
            EXPECT_FALSE(s.m_bStartEnabled);
            s.OnClose();
        }
    };
    EXPECT_EQ(hostStage.RunStage("Host", true), CONNECT_RESULT_QUIT);
    EXPECT_EQ(hostStage.m_aRows[0].label, "Host");
    EXPECT_EQ(hostStage.m_aRows[1].button, "Open");
}

TEST_F(Staging, BothReadyAndTheHostStarts)
{
    Join();   // before the host's dialog exists: the guest still gets his slot
    // Set on the guest's thread and checked after the join; without it the expectations in the
    // hook could be skipped unnoticed.
    bool guestSawItself = false;
    guestView.onPass = [&](CNetStage& s) {
        if (s.m_bVisible && !s.LocalReady()) {
            EXPECT_EQ(s.LocalSlot(), 1);
            EXPECT_EQ(s.m_aRows[1].label, "Guest");
            EXPECT_TRUE(s.m_aRows[1].bReadyEnabled);
            guestSawItself = true;
            s.OnReadyBox();
        }
    };
    RunGuest();
    hostView.onPass = [](CNetStage& s) {
        if (s.m_bVisible && !s.LocalReady())
            s.OnReadyBox();
        if (s.m_bStartEnabled) {
            EXPECT_EQ(s.m_strStatus, "All are ready! Waiting for you to start the game.");
            EXPECT_EQ(s.m_aRows[1].button, "Guest");
            s.OnStartGame();
        }
    };
    EXPECT_EQ(hostStage.RunStage("Host", true), CONNECT_RESULT_FORWARD);
    guestThread.join();
    EXPECT_EQ(guestResult, CONNECT_RESULT_FORWARD);
    EXPECT_TRUE(guestSawItself);
    knet::SessionDesc desc;
    ASSERT_TRUE(g_pPeer->GetSessionDesc(&desc));
    EXPECT_EQ(desc.maxPlayers, 2u);   // nobody else may join now
}

TEST_F(Staging, ARejectedGuestIsDroppedAndHisSlotOpens)
{
    Join();
    RunGuest();
    // Queued before the stage runs, because the question comes up inside OnSlotButton and the loop
    // would have nobody to answer it.
    WinQueueBoxAnswer(0);   // "Yes"
    hostView.onPass = [](CNetStage& s) {
        // Static, so it outlives a single pass: the question is asked once, and an open slot
        // counts as the result only after that.
        static bool asked = false;
        if (!asked && s.m_aRows[1].button == "Guest") {
            asked = true;
            s.OnSlotButton(1);
        }
        if (asked && s.m_aRows[1].button == "Open")
            s.OnClose();
    };
    hostStage.RunStage("Host", true);
    guestThread.join();
    EXPECT_EQ(guestResult, CONNECT_RESULT_BACK);
    bool question = false, dropped = false;
    for (auto& b : WinRecordedBoxes()) {
        question = question || b.text == "Do you want to reject Guest?";
        dropped = dropped || b.text == "You were dropped from the game.";
    }
    EXPECT_TRUE(question);
    EXPECT_TRUE(dropped);
}

TEST_F(Staging, ClosingAndOpeningSlotOneChangesTheSessionsSize)
{
    knet::SessionDesc desc;
    hostView.onPass = [&](CNetStage& s) {
        static int step = 0;
        if (!s.m_bVisible)
            return;
        // One press per step, and the next step waits for the button's new text. The size goes
        // from 2 to 1 when slot 1 closes, leaving room for the host alone, and back to 2 when it
        // opens.
        if (step == 0) {
            s.OnSlotButton(1);
            step = 1;
        } else if (step == 1 && s.m_aRows[1].button == "Closed") {
            g_pPeer->GetSessionDesc(&desc);
            EXPECT_EQ(desc.maxPlayers, 1u);
            s.OnSlotButton(1);
            step = 2;
        } else if (step == 2 && s.m_aRows[1].button == "Open") {
            g_pPeer->GetSessionDesc(&desc);
            EXPECT_EQ(desc.maxPlayers, 2u);
            s.OnCancelButton();
        }
    };
    EXPECT_EQ(hostStage.RunStage("Host", true), CONNECT_RESULT_BACK);
}

TEST_F(Staging, TheHostCancellingSendsTheGuestBack)
{
    Join();
    RunGuest();
    hostView.onPass = [](CNetStage& s) {
        if (s.m_aRows[1].button == "Guest")
            s.OnCancelButton();
    };
    EXPECT_EQ(hostStage.RunStage("Host", true), CONNECT_RESULT_BACK);
    guestThread.join();
    EXPECT_EQ(guestResult, CONNECT_RESULT_BACK);
    bool cancelled = false;
    for (auto& b : WinRecordedBoxes())
        cancelled = cancelled || b.text == "The game was canceled.";
    EXPECT_TRUE(cancelled);
}

TEST_F(Staging, ChatArrivesWholeAndTheListKeepsFiftyOneLines)
{
    Join();
    const std::string longText(507, 'k');
    hostView.onPass = [&](CNetStage& s) {
        static int sent = 0;
        if (!s.m_bVisible)
            return;
        if (sent < 60) {
            s.m_strChatEdit = sent == 0 ? longText : "line " + std::to_string(sent);
            s.OnSend();
            ++sent;
        }
        if (sent == 60 && !s.m_aChat.empty() && s.m_aChat.back() == "<Host> line 59")
            s.OnClose();
    };
    hostStage.RunStage("Host", true);
    EXPECT_EQ(hostStage.m_aChat.size(), 51u);
    EXPECT_EQ(hostStage.m_aChat.front(), "<Host> line 9");
}

// What only the host may say is refused from the guest; a ready flag only for one's own slot.
TEST_F(Staging, AGuestCannotSpeakForTheHost)
{
    Join();
    // The messages below are handed straight to the host's stage under the guest's id, so that id
    // must hold slot 1 first.
    ASSERT_TRUE(WaitUntil([&] { return hostStage.SlotAt(1).m_dpnid == pGuest->LocalPlayer(); }));
    const uint32_t guestId = pGuest->LocalPlayer();
    auto msg = [](int32_t type, int32_t value, size_t size) {
        std::vector<uint8_t> m(size, 0);
        PutI32(m.data(), type);
        // The value is written only where it fits; the seven-byte message holds the type and
        // zeros.
        if (size >= 8)
            PutI32(m.data() + 4, value);
        return m;
    };
    std::vector<uint8_t> data(StageMessageSize(STAGE_MSGID_SETSTAGEDATA));
    StageSlot none[STAGE_SLOTS];
    WriteStageData(none, data.data());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"stage data", data},
        {"start", msg(STAGE_MSGID_STARTGAME, 0, 4)},
        {"cancel", msg(STAGE_MSGID_CANCELGAME, 0, 4)},
        {"reject", msg(STAGE_MSGID_REJECTPLAYER, 0, 4)},
        {"slot id", msg(STAGE_MSGID_SETSLOTID, 3, 8)},
        {"ready for the host's slot", msg(STAGE_MSGID_READY, 0, 8)},
        {"ready for an empty slot", msg(STAGE_MSGID_READY, 5, 8)},
        {"ready one byte short", msg(STAGE_MSGID_READY, 1, 7)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hostStage.OnStageMessage(guestId, c.bytes.data(), c.bytes.size()), E_FAIL) << c.what;
    EXPECT_FALSE(hostStage.Quitting());
    // Exact comparison: none of the refused ready messages may have left SLOT_READY behind in
    // either slot.
    EXPECT_EQ(hostStage.SlotAt(0).m_dwSlotFlags, SLOT_PLAYER);
    EXPECT_EQ(hostStage.SlotAt(1).m_dwSlotFlags, SLOT_PLAYER);
    // His own ready flag is taken.
    auto ready = msg(STAGE_MSGID_READY, 1, 8);
    EXPECT_EQ(hostStage.OnStageMessage(guestId, ready.data(), ready.size()), S_OK);
    EXPECT_EQ(hostStage.SlotAt(1).m_dwSlotFlags, SLOT_PLAYER | SLOT_READY);
}

// A stage operation that fails ends the stage, and once its dialog is gone the box names the call.
TEST(StageFailures, AFailedOperationIsShownByName)
{
    WinRecordMessageBoxes(true);
    WinClearBoxRecord();
    knet::PeerConfig cfg;
    cfg.app = g_guidApplication;
    knet::Peer peer(cfg, [](const knet::Event&) {});   // hosts nothing: the session's size cannot change
    CNetStage stage("Quendrix: MultiMachine Setup");
    LoopView view;
    // Read right after the failing press, while RunStage is still looping; zero here and one
    // afterwards shows that the box waits for the dialog to go.
    size_t boxesWhileOpen = 0;
    view.onPass = [&](CNetStage& s) {
        s.OnSlotButton(1);
        boxesWhileOpen = WinRecordedBoxes().size();
    };
    stage.SetView(&view);
    ASSERT_EQ(stage.AttachPeer(&peer), S_OK);
    EXPECT_TRUE(FAILED(stage.RunStage("Host", true)));
    EXPECT_EQ(boxesWhileOpen, 0u);
    ASSERT_EQ(WinRecordedBoxes().size(), 1u);
    EXPECT_EQ(WinRecordedBoxes()[0].caption, NET_TRACE_CAPTION);
    EXPECT_NE(WinRecordedBoxes()[0].text.find("Calling: ChangePlayerSlotStatus"), std::string::npos)
        << WinRecordedBoxes()[0].text;
    WinClearBoxRecord();
}

TEST(StageData, LayoutAndDamagedTables)
{
    StageSlot slots[STAGE_SLOTS];
    slots[0].m_dwSlotFlags = SLOT_PLAYER | SLOT_READY;
    std::strcpy(slots[0].m_szPlayerName, "Thirteenchars");
    slots[0].m_dpnid = 0;
    slots[1].m_dwSlotFlags = SLOT_CLOSED;
    std::vector<uint8_t> m(StageMessageSize(STAGE_MSGID_SETSTAGEDATA));
    ASSERT_EQ(m.size(), 248u);
    WriteStageData(slots, m.data());
    EXPECT_EQ(GetI32(&m[0]), STAGE_MSGID_SETSTAGEDATA);
    EXPECT_EQ(GetI32(&m[4]), 0);
    // The table starts with eight bytes, then come records of 24: flags at 0, a name of 16 at 4,
    // the player id at 20. Record 0 thus has its flags at 8, name at 12 and id at 28.
    EXPECT_EQ(GetI32(&m[8]), 0x12);
    EXPECT_STREQ(reinterpret_cast<char*>(&m[12]), "Thirteenchars");
    EXPECT_EQ(GetI32(&m[28]), 0);
    // Flags of record 1, at 8 + 24, holding SLOT_CLOSED; its id follows at 32 + 20 = 52 and was
    // never set, so it reads as no player.
    EXPECT_EQ(GetI32(&m[32]), 1);
    EXPECT_EQ(static_cast<uint32_t>(GetI32(&m[52])), STAGE_NO_PLAYER);
    StageSlot back[STAGE_SLOTS];
    ASSERT_TRUE(ReadStageData(m.data(), m.size(), back));
    EXPECT_STREQ(back[0].m_szPlayerName, "Thirteenchars");

    // Changes one byte in a fresh copy, so each damage is tested by itself and m stays good for
    // the checks after it.
    auto spoiled = [&](size_t at, uint8_t v) {
        auto c = m;
        c[at] = v;
        return ReadStageData(c.data(), c.size(), back);
    };
    EXPECT_FALSE(spoiled(8, 3));      // no slot state 3
    EXPECT_FALSE(spoiled(9, 1));      // a stray flag bit
    auto unterminated = m;
    // Fills all 16 bytes of the first name, up to the id at 28, leaving no terminator within the
    // field.
    std::memset(&unterminated[12], 'x', 16);
    EXPECT_FALSE(ReadStageData(unterminated.data(), unterminated.size(), back));
    EXPECT_FALSE(ReadStageData(m.data(), m.size() - 1, back));
    // Entry i is the size for type 0x12000 + i; entry 0 only pads the array, as the loop starts at
    // 1. A type past the last one gives 0.
    const size_t sizes[] = {0, 8, 248, 4, 8, 8, 4, 4, 516};
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(StageMessageSize(0x12000 + i), sizes[i]);
    EXPECT_EQ(StageMessageSize(0x12009), 0u);
}
