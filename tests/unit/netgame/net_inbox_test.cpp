#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "engine/core/bytes.h"
#include "engine/core/model_instance.h"
#include "engine/core/random.h"
#include "engine/screens.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/match_io.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/movement.h"
#include "Game/match/sim/squads.h"
#include "Game/match/sim/substitutions.h"
#include "Game/multi/game_messages.h"
#include "Game/multi/net_game.h"
#include "Game/multi/net_match.h"
#include "Game/multi/net_session.h"
#include "platform/win/sdl/messages.h"
#include "tests/support/net_script.h"

using namespace std::chrono_literals;

namespace {

std::vector<int> s_Notices;
float s_fBallXAtEndTurn = 0.0f;

// The ball position is noted at the moment of the notice. Reading it after the pump could not tell
// whether the ball state was applied before or after the notice.
void RecordNotice(int code)
{
    if (code == NETNOTE_ENDTURN)
        s_fBallXAtEndTurn = GetModelInstance(g_Ball.m_iModel)->m_vPos.x;
    s_Notices.push_back(code);
}

// This process hosts through the game's own session code; a bare peer plays the guest.
struct HostedGame : ::testing::Test {
    // Owned by the fixture. It stays null if an assertion stops SetUp early; TearDown still runs
    // then, and deleting null does nothing.
    knet::Peer* pGuest = nullptr;

    void SetUp() override
    {
        s_Notices.clear();
        g_pfnPostNetNotice = RecordNotice;
        for (int p = 0; p < MATCH_PLAYERS; ++p) {
            g_aPlayer[p] = MatchPlayer{};
            g_aPlayer[p].m_iModel = p;
            g_aiFacingArrowModel[p] = 30 + p;
        }
        g_Ball = MatchBall{};
        g_Ball.m_iModel = 60;
        ResetModelInstance(GetModelInstance(60));
        g_bIsHost = 1;
        g_iScreen = SCREEN_MATCH;
        // In this phase the guest's side plans, so a host takes the guest's ball state and end of
        // turn.
        g_iPhase = PHASE_B_PLANS;
        ASSERT_EQ(InitDirectPlay(), 0);
        ASSERT_EQ(g_pPeer->Host("Kestrane", "Host", 2, "127.0.0.1", 0, 0), knet::NET_OK);
        knet::PeerConfig cfg;
        cfg.app = g_guidApplication;
        pGuest = new knet::Peer(cfg, [](const knet::Event&) {});
        ASSERT_EQ(pGuest->Connect("127.0.0.1", g_pPeer->SessionPort(), "Guest"), knet::NET_OK);
        // The join is counted on another thread, so Connect returning does not mean the host has
        // both players yet.
        WaitUntil([] { return g_lNumPlayers.load() == 2; });
    }

    void TearDown() override
    {
        // The guest goes before the host's session, and g_pfnPostNetNotice is cleared only after
        // both are gone.
        delete pGuest;
        StopMultiplayer();
        g_pfnPostNetNotice = nullptr;
        g_iScreen = 0;
    }

    template <class Pred>
    static bool WaitUntil(Pred pred, std::chrono::milliseconds limit = 5000ms)
    {
        return nettest::WaitUntil(pred, limit);
    }

    void GuestSends(const std::vector<uint8_t>& msg) { pGuest->SendTo(knet::PLAYER_ALL, msg.data(), msg.size(), true); }

    // Reads the current globals, so whatever the message should carry must be set before the call.
    static std::vector<uint8_t> Message(int type)
    {
        std::vector<uint8_t> buf(MAX_GAME_MESSAGE);
        buf.resize(BuildGameMessage(type, buf.data()));
        return buf;
    }
};

}  // namespace

TEST_F(HostedGame, TheEndOfTurnNoticeComesAfterTheBallStateIsApplied)
{
    GetModelInstance(60)->m_vPos.x = 42.5f;
    auto ball = Message(GAME_MSGID_BALLSTATE);
    auto end = Message(GAME_MSGID_ENDTURN);
    // Back to 0 after building, so 42.5 can only return through the message.
    GetModelInstance(60)->m_vPos.x = 0.0f;
    GuestSends(ball);
    GuestSends(end);
    ASSERT_TRUE(WaitUntil([] { return NetInboxSize() == 2; }));
    EXPECT_EQ(GetModelInstance(60)->m_vPos.x, 0.0f);   // nothing applied off the main thread
    PumpNetInbox();
    ASSERT_EQ(s_Notices, std::vector<int>{NETNOTE_ENDTURN});
    EXPECT_EQ(s_fBallXAtEndTurn, 42.5f);
}

TEST_F(HostedGame, HeldMessagesWaitInOrder)
{
    // The end of turn itself is not held by this test, yet it may not overtake the ready in front
    // of it.
    g_pfnNetHoldMessage = [](int type) { return type == GAME_MSGID_READY; };
    GuestSends(Message(GAME_MSGID_READY));
    GuestSends(Message(GAME_MSGID_ENDTURN));
    ASSERT_TRUE(WaitUntil([] { return NetInboxSize() == 2; }));
    PumpNetInbox();
    EXPECT_TRUE(s_Notices.empty());   // the ready holds the end of turn behind it
    g_pfnNetHoldMessage = nullptr;
    PumpNetInbox();
    EXPECT_EQ(s_Notices, (std::vector<int>{NETNOTE_READY, NETNOTE_ENDTURN}));
}

TEST_F(HostedGame, APlayerLeavingComesAfterWhatHeSent)
{
    GuestSends(Message(GAME_MSGID_READY));
    pGuest->Close();
    // Two entries are expected: the ready message and the departure, which goes through the same
    // queue and so keeps its place behind it.
    ASSERT_TRUE(WaitUntil([] { return g_lNumPlayers.load() == 1 && NetInboxSize() == 2; }));
    PumpNetInbox();
    EXPECT_EQ(s_Notices, (std::vector<int>{NETNOTE_READY, NETNOTE_PLAYERGONE}));
    // Alone again: sends go nowhere and report success.
    EXPECT_TRUE(SendGameMessage(GAME_MSGID_READY));
}

// A hostile guest: malformed, truncated, oversized, mutated and out-of-turn messages by the
// hundred thousand. The host neither crashes nor hangs, and what the guest does not own stays.
TEST_F(HostedGame, AHostilePeerChangesNothingItDoesNotOwn)
{
    // Each player gets his own coordinates, so values copied from one player to another would
    // show.
    for (int p = 0; p < TEAM_SIZE; ++p) {
        g_aPlayer[p].m_vDestination = D3DXVECTOR3(10.0f + p, 0.0f, 20.0f);
        GetModelInstance(p)->m_vPos = D3DXVECTOR3(11.0f + p, 0.0f, 21.0f);
    }
    for (int i = 0; i < SHARED_RANDOM_COUNT; ++i)
        g_aiSharedRandom[i] = 1000 + i;
    std::vector<uint8_t> owned(TEAM_SIZE * MATCH_PLAYER_BYTES);
    auto snapshotTeamA = [&] {
        std::vector<uint8_t> all(MATCH_PLAYERS * MATCH_PLAYER_BYTES);
        WriteAllMatchPlayers(all.data());
        // The records are in player order, so cutting the buffer here keeps team A, the host's
        // side. Team B is left out because the guest may change it.
        all.resize(TEAM_SIZE * MATCH_PLAYER_BYTES);
        for (int p = 0; p < TEAM_SIZE; ++p) {
            const auto& v = GetModelInstance(p)->m_vPos;
            const auto* b = reinterpret_cast<const uint8_t*>(&v);
            all.insert(all.end(), b, b + sizeof v);
        }
        const auto* r = reinterpret_cast<const uint8_t*>(g_aiSharedRandom);
        all.insert(all.end(), r, r + sizeof g_aiSharedRandom);
        all.insert(all.end(), reinterpret_cast<const uint8_t*>(g_aszTeamName),
                   reinterpret_cast<const uint8_t*>(g_aszTeamName) + sizeof g_aszTeamName);
        return all;
    };
    const auto before = snapshotTeamA();

    // The fixed seed makes the generator give the same numbers on each run, so a failure can be
    // looked at again.
    std::mt19937 rng(12345);
    std::vector<std::vector<uint8_t>> templates;
    for (int t = 1; t <= 16; ++t) {
        // Odd types are built for player 3 of team A and even types for player 15 of team B, so
        // the templates cover both sides.
        g_iMsgPlayer = t % 2 ? 3 : 15;
        auto m = Message(t);
        // Type 4 builds nothing. Leaving empty messages out also keeps the modulo by m.size()
        // below from dividing by zero.
        if (!m.empty())
            templates.push_back(m);
    }
    constexpr int N = 100000;
    const auto start = std::chrono::steady_clock::now();
    size_t pumped = 0;
    // The time limit lets a slow machine stop early instead of failing on the number of messages.
    for (int i = 0; i < N && std::chrono::steady_clock::now() - start < 60s; ++i) {
        std::vector<uint8_t> m = templates[rng() % templates.size()];
        // Of the six values, 5 falls to the default, so about one message in six goes out
        // unchanged.
        switch (rng() % 6) {
        case 0:   // truncated
            m.resize(rng() % m.size());
            break;
        case 1:   // oversized
            m.resize(m.size() + 1 + rng() % 64, static_cast<uint8_t>(rng()));
            break;
        case 2:   // mutated bytes
            for (int k = 0; k < 4; ++k)
                m[rng() % m.size()] = static_cast<uint8_t>(rng());
            break;
        case 3:   // a player index of team A, out of turn
            if (m.size() >= 8)
                PutI32(&m[4], static_cast<int32_t>(rng() % TEAM_SIZE));
            break;
        case 4:   // garbage of any length
            m.assign(1 + rng() % 200, 0);
            for (auto& b : m)
                b = static_cast<uint8_t>(rng());
            break;
        default:   // as built
            break;
        }
        // Truncating can leave no bytes at all; such a message becomes a single zero byte, still
        // too short to hold a type.
        if (m.empty())
            m.push_back(0);
        GuestSends(m);
        // Pumping after each thousand, at i = 999, 1999 and so on, mixes many messages into one
        // phase before the next phase begins.
        if (i % 1000 == 999) {
            WaitUntil([] { return NetInboxSize() > 0; }, 100ms);
            PumpNetInbox();
            ++pumped;
            g_iPhase = (g_iPhase + 1) % 4;   // every phase sees its share
        }
    }
    // Gives the last messages time to arrive, so the final pump can apply them before the
    // comparison.
    std::this_thread::sleep_for(50ms);
    PumpNetInbox();
    // Makes sure the time limit did not end the loop after only a few rounds; more than 10 pumps
    // means at least 11000 messages were sent.
    EXPECT_GT(pumped, 10u);
    EXPECT_EQ(snapshotTeamA(), before);
    EXPECT_EQ(g_lNumPlayers.load(), 2);   // the game never fell over; the session is still there
}

// What the peer sent waits while the match moves by itself (the walk back too, though its
// frames pass through the planning phases) and while an overlay covers it; full time and the
// planning phases take it at once.
TEST(MatchHold, MessagesWaitWhileTheMatchMovesByItself)
{
    struct Case {
        const char* what;
        int screen, phase, state;
        uint8_t goalPause, popup;
        bool held;
    };
    // The walk back has the same phase as planning and differs only in its state, so the phase
    // alone cannot decide. The last row has both a movement phase and an open popup, yet nothing
    // is held, because outside the match neither counts.
    const Case cases[] = {
        {"planning", SCREEN_MATCH, PHASE_A_PLANS, STATE_OPEN_PLAY, 0, 0, false},
        {"a restart's planning", SCREEN_MATCH, PHASE_B_PLANS, STATE_CORNER, 0, 0, false},
        {"movement", SCREEN_MATCH, PHASE_B_MOVES, STATE_OPEN_PLAY, 0, 0, true},
        {"the goal pause", SCREEN_MATCH, PHASE_A_MOVES, STATE_GOAL, 1, 0, true},
        {"the walk back in phase 0", SCREEN_MATCH, PHASE_A_PLANS, STATE_WALK_BACK, 0, 0, true},
        {"full time", SCREEN_MATCH, PHASE_A_PLANS, STATE_FULL_TIME, 0, 0, false},
        {"the pause menu", SCREEN_MATCH, PHASE_A_PLANS, STATE_OPEN_PLAY, 0, 1, true},
        {"off the match", SCREEN_SQUAD, PHASE_A_MOVES, STATE_OPEN_PLAY, 0, 1, false},
    };
    for (const Case& c : cases) {
        g_iScreen = c.screen;
        g_iPhase = c.phase;
        g_iMatchState = c.state;
        g_bGoalPause = c.goalPause;
        g_bPopupOpen = c.popup;
        EXPECT_EQ(HoldNetMessageForMatch(GAME_MSGID_PLAYERORDERS), c.held) << c.what;
    }
    // These globals outlive the test, so they are put back for whatever runs next in the process.
    g_iScreen = 0;
    g_iPhase = PHASE_A_PLANS;
    g_iMatchState = STATE_OPEN_PLAY;
    g_bGoalPause = 0;
    g_bPopupOpen = 0;
}

// A substitution the guest sends is made only when the checks of the bench allow it: three made
// already, or a bench man who has been on, leave the host's copy of the guest's side unchanged.
TEST_F(HostedGame, AReceivedSubstitutionIsMadeOnlyWhenTheBenchAllowsIt)
{
    struct Case {
        const char* what;
        int32_t made;       // substitutions the guest's side has made
        int32_t slotUsed;   // bench slot 12 has been on already
        bool taken;
    };
    const Case cases[] = {
        {"a free bench slot, two made", 2, 0, true},
        {"three made already", 3, 0, false},
        {"the bench man has been on", 0, 1, false},
    };
    for (const Case& c : cases) {
        ResetSubstitutions();
        g_aiSubstitutions[TEAM_B] = c.made;
        g_aiBenchUsed[TEAM_B][12] = c.slotUsed;
        g_aPlayer[15].m_iSquadSlot = 4;
        g_iSelectedPlayer = 15;
        g_iBenchSlot = 12;
        auto msg = Message(GAME_MSGID_SUBSTITUTION);
        g_iSelectedPlayer = 3;
        g_iBenchSlot = 11;
        GuestSends(msg);
        ASSERT_TRUE(WaitUntil([] { return NetInboxSize() == 1; })) << c.what;
        PumpNetInbox();
        EXPECT_EQ(g_aPlayer[15].m_iSquadSlot, c.taken ? 12 : 4) << c.what;
        EXPECT_EQ(g_aiSubstitutions[TEAM_B], c.made + (c.taken ? 1 : 0)) << c.what;
        EXPECT_EQ(g_iSelectedPlayer, 3) << c.what;
        EXPECT_EQ(g_iBenchSlot, 11) << c.what;
    }
    ResetSubstitutions();
}

// A loop that waits for window messages (the window minimised) is woken by what the peer sends,
// so its requests are answered without the window coming back.
TEST_F(HostedGame, AReceivedMessageWakesALoopThatWaits)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    WinInitMessages();
    WinFlushMessages();
    GuestSends(Message(GAME_MSGID_READY));
    ASSERT_TRUE(WaitUntil([] { return NetInboxSize() == 1; }));
    SDL_PumpEvents();
    const int queued = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_LASTEVENT);
    EXPECT_GE(queued, 1) << "nothing would wake a waiting loop";
    if (queued >= 1) {
        MSG msg;
        ASSERT_TRUE(WinWaitMessage(&msg));
        PumpNetInbox();   // the pass the wake-up gives
        EXPECT_EQ(s_Notices, std::vector<int>{NETNOTE_READY});
    }
    WinFlushMessages();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// A name from the other machine is made fit to show: control codes and broken UTF-8 dropped,
// cut to the thirteen bytes of its field without splitting a character.
TEST(PlayerNames, NamesAreCleanedAndCutToTheirField)
{
    struct Case {
        const char* what;
        std::string in;
        const char* out;
    };
    const Case cases[] = {
        {"plain", "Guest", "Guest"},
        {"control codes", "Bad\x01\x1b" "Name\x7f", "BadName"},
        {"stray bytes", "\xff" "Spy\x80\xc3(", "Spy("},
        {"too long", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLM"},
        {"a character that would be cut", "ABCDEFGHIJKL\xc3\xa9", "ABCDEFGHIJKL"},
        {"a character that fits", "ABCDEFGHIJK\xc3\xa9", "ABCDEFGHIJK\xc3\xa9"},
        {"a C1 control", "\xc2\x85X", "X"},
        {"a surrogate", "\xed\xa0\x80Y", "Y"},
        {"an overlong slash", "\xc0\xafZ", "Z"},
        {"four bytes", "\xf0\x9f\x98\x80!", "\xf0\x9f\x98\x80!"},
        {"nothing left", "\x80\x81", ""},
    };
    for (const Case& c : cases) {
        char out[16];
        std::memset(out, 'q', sizeof out);
        CleanPlayerName(c.in, out, 13);
        EXPECT_STREQ(out, c.out) << c.what;
    }
}

TEST(PlayerNames, AJoiningPlayersNameIsCleanedBeforeAnyoneShowsIt)
{
    ASSERT_EQ(InitDirectPlay(), 0);
    ASSERT_EQ(g_pPeer->Host("Kestrane", "Host", 2, "127.0.0.1", 0, 0), knet::NET_OK);
    knet::PeerConfig cfg;
    cfg.app = g_guidApplication;
    auto guest = std::make_unique<knet::Peer>(cfg, [](const knet::Event&) {});
    ASSERT_EQ(guest->Connect("127.0.0.1", g_pPeer->SessionPort(), "\xff\xfeSpy\xc3xxxxxxxxxxxxxxxx"), knet::NET_OK);
    ASSERT_TRUE(nettest::WaitUntil([] { return g_lNumPlayers.load() == 2; }));
    NetPlayerInfo* info = AcquirePlayerContext(guest->LocalPlayer());
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->m_szPlayerName, "Spyxxxxxxxxxx");
    ReleasePlayerContext(info);
    guest.reset();
    StopMultiplayer();
}
