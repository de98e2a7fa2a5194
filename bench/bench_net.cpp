// bench-libs: knet
// The session layer on loopback: the round trip of a turn hand-over sized message (a 12-byte
// turn-sync there and its answer back), one-way throughput of order-sized messages, and the
// time from a search for games to the host's answer.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/net/peer.h"

using namespace knet;

namespace {

constexpr AppId kApp{{0x4B, 0x42, 0x45, 0x4E, 0x43, 0x48, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};

struct Counter {
    std::mutex mu;
    std::condition_variable cv;
    uint64_t received = 0;
    void Add()
    {
        std::lock_guard<std::mutex> lock(mu);
        ++received;
        cv.notify_all();
    }
    void WaitFor(uint64_t n)
    {
        std::unique_lock<std::mutex> lock(mu);
        cv.wait(lock, [&] { return received >= n; });
    }
};

PeerConfig Config()
{
    PeerConfig c;
    c.app = kApp;
    return c;
}

}  // namespace

static void BM_TurnHandOverRoundTrip(benchmark::State& state)
{
    Counter atHost;
    Peer host(Config(), [&](const Event& ev) {
        if (ev.type == EventType::Receive)
            atHost.Add();
    });
    host.Host("bench", "host", 2, "127.0.0.1", 0, 0);
    // The guest answers every message at once, from its network thread.
    Peer* pGuest = nullptr;
    Peer guest(Config(), [&](const Event& ev) {
        if (ev.type == EventType::Receive && pGuest)
            pGuest->SendTo(PLAYER_ALL, ev.data, ev.size, true);
    });
    pGuest = &guest;
    guest.Connect("127.0.0.1", host.SessionPort(), "guest");
    const uint8_t sync[12] = {14, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    uint64_t n = 0;
    for (auto _ : state) {
        host.SendTo(PLAYER_ALL, sync, sizeof sync, true);
        atHost.WaitFor(++n);
    }
    pGuest = nullptr;
    guest.Close();
    host.Close();
}
BENCHMARK(BM_TurnHandOverRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

static void BM_OrdersThroughput(benchmark::State& state)
{
    Counter atHost;
    Peer host(Config(), [&](const Event& ev) {
        if (ev.type == EventType::Receive)
            atHost.Add();
    });
    host.Host("bench", "host", 2, "127.0.0.1", 0, 0);
    Peer guest(Config(), [](const Event&) {});
    guest.Connect("127.0.0.1", host.SessionPort(), "guest");
    uint8_t orders[76] = {3};
    constexpr int BATCH = 1000;
    uint64_t sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < BATCH; ++i)
            guest.SendTo(PLAYER_ALL, orders, sizeof orders, true);
        sent += BATCH;
        atHost.WaitFor(sent);
    }
    state.counters["messages_per_s"] = benchmark::Counter(static_cast<double>(sent), benchmark::Counter::kIsRate);
    guest.Close();
    host.Close();
}
BENCHMARK(BM_OrdersThroughput)->UseRealTime()->Unit(benchmark::kMillisecond);

// From asking the loopback address for games to the host's answer arriving.
static void BM_HostSearchToFound(benchmark::State& state)
{
    Peer host(Config(), [](const Event&) {});
    host.Host("bench", "host", 2, "127.0.0.1", 0, 0);
    Counter found;
    Peer seeker(Config(), [&](const Event& ev) {
        if (ev.type == EventType::HostFound)
            found.Add();
    });
    uint64_t n = 0;
    for (auto _ : state) {
        seeker.EnumHosts("127.0.0.1", host.EnumPort(), std::chrono::milliseconds(5000));
        found.WaitFor(++n);
        state.PauseTiming();
        seeker.CancelEnum();
        {
            // Late answers of this search are not counted for the next.
            std::lock_guard<std::mutex> lock(found.mu);
            found.received = n;
        }
        state.ResumeTiming();
    }
    seeker.Close();
    host.Close();
}
BENCHMARK(BM_HostSearchToFound)->UseRealTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
