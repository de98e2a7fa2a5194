// bench-libs: kmulti kmatchsim kengine knet
// A turn hand-over at the game's level on loopback: the host's game asks to end its turn, the
// guest answers, and the host's game takes the answer through its inbox, sends the ball state,
// a fresh random table and the end of the turn, and enters its movement phase; the time runs
// until the guest has decoded the end of the turn. The guest is a bare peer that reads every
// message with the game's own decoder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "engine/core/random.h"
#include "engine/screens.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/turn_cycle.h"
#include "Game/multi/game_messages.h"
#include "Game/multi/net_game.h"
#include "Game/multi/net_match.h"
#include "Game/multi/net_session.h"

namespace {

struct GuestSide {
    std::mutex mu;
    std::condition_variable cv;
    uint64_t endTurns = 0;
    int ballStates = 0, tables = 0;
    knet::Peer* pPeer = nullptr;

    void OnEvent(const knet::Event& ev)
    {
        if (ev.type != knet::EventType::Receive || !pPeer)
            return;
        GameMessage m;
        if (!DecodeGameMessage(ev.data, ev.size, &m, nullptr))
            return;
        if (m.type == GAME_MSGID_TURNSYNC && m.value == TURNSYNC_REQUEST) {
            uint8_t answer[12] = {};
            answer[0] = GAME_MSGID_TURNSYNC;
            answer[4] = TURNSYNC_ACCEPTED;
            pPeer->SendTo(knet::PLAYER_ALL, answer, sizeof answer, true);
            return;
        }
        std::lock_guard<std::mutex> lock(mu);
        if (m.type == GAME_MSGID_BALLSTATE)
            ++ballStates;
        else if (m.type == GAME_MSGID_RANDOMTABLE)
            ++tables;
        else if (m.type == GAME_MSGID_ENDTURN) {
            ++endTurns;
            cv.notify_all();
        }
    }
};

int s_iNotice = 0;

void PrepareMatch()
{
    for (int p = 0; p < MATCH_PLAYERS; ++p)
        g_aPlayer[p].m_iModel = p;
    g_Ball.m_iModel = 60;
    g_iScreen = SCREEN_MATCH;
    g_bNetworkGame = 1;
    g_bIsHost = 1;
    g_bSharedRandom = 1;
    g_iMatchState = STATE_OPEN_PLAY;
    g_bKickOffPending = 0;
    InstallNetMatchSinks();
    InstallNetRandomTableSend();
    g_pfnPostNetNotice = [](int code) { s_iNotice = code; };
}

}  // namespace

static void BM_GameTurnHandOver(benchmark::State& state)
{
    PrepareMatch();
    InitDirectPlay();
    g_pPeer->Host("bench", "host", 2, "127.0.0.1", 0, 0);
    GuestSide side;
    knet::PeerConfig cfg;
    cfg.app = g_guidApplication;
    knet::Peer guest(cfg, [&](const knet::Event& ev) { side.OnEvent(ev); });
    side.pPeer = &guest;
    guest.Connect("127.0.0.1", g_pPeer->SessionPort(), "guest");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (g_lNumPlayers.load() < 2 && std::chrono::steady_clock::now() < deadline)
        PumpNetInbox();
    if (g_lNumPlayers.load() < 2) {
        state.SkipWithError("the guest did not join");
        return;
    }
    uint64_t n = 0;
    for (auto _ : state) {
        g_iPhase = PHASE_A_PLANS;
        s_iNotice = 0;
        SendEndTurn();   // the request
        while (s_iNotice != NETNOTE_TURNSYNC && std::chrono::steady_clock::now() < deadline + std::chrono::seconds(60))
            PumpNetInbox();
        OnEndTurnReceived();   // ball state, random table, end of turn, then the movement phase
        std::unique_lock<std::mutex> lock(side.mu);
        side.cv.wait(lock, [&] { return side.endTurns > n; });
        ++n;
    }
    state.counters["ball_states"] = side.ballStates;
    state.counters["random_tables"] = side.tables;
    side.pPeer = nullptr;
    guest.Close();
    ReleaseDirectPlay();
    ResetMatchSinks();
    g_pfnSendSharedRandomTable = nullptr;
}
BENCHMARK(BM_GameTurnHandOver)->UseRealTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
