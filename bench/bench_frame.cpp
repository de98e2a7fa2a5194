// An idle frame of the loop on an empty screen: the null device (CPU) and the OpenGL device.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "engine/app.h"
#include "engine/screens.h"
#include "platform/gfx/null_device.h"
#include "tests/support/driver.h"

namespace {

void InDataFolder()
{
    static bool done = false;
    if (!done) {
        std::error_code ec;
        std::filesystem::current_path(KESTRANE_DATA_DIR, ec);
        done = true;
    }
}

// One pass of the loop that runs an idle frame on an empty screen (CPU time).
void BM_IdleFrame(benchmark::State& state)
{
    InDataFolder();
    GameDriver d;
    DriverOptions o;
    o.nullDevice = state.range(0) != 0;
    if (!d.Start(o)) {
        state.SkipWithError("start-up failed");
        return;
    }
    SwitchScreen(SCREEN_EMPTY);
    d.RunFrame(0.02);
    int before = d.Null() ? d.Null()->Count(NullOp::Present) : 0;
    for (auto _ : state)
        d.RunFrame(0.016);
    if (d.Null())
        state.counters["presents_per_frame"] =
            static_cast<double>(d.Null()->Count(NullOp::Present) - before) / static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    state.counters["peak_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
    d.Stop();
}
BENCHMARK(BM_IdleFrame)->Arg(1)->Name("BM_IdleFrame/null");
BENCHMARK(BM_IdleFrame)->Arg(0)->Name("BM_IdleFrame/gl")->MinTime(1.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
