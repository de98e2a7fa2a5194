// Start-up to the first presented frame (offscreen) and the peak memory at the title.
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

// The whole start-up on the OpenGL device, offscreen, up to the first presented frame.
void BM_StartUpToFirstFrame(benchmark::State& state)
{
    InDataFolder();
    for (auto _ : state) {
        GameDriver d;
        DriverOptions o;
        o.nullDevice = state.range(0) == 0 ? false : true;
        if (!d.Start(o)) {
            state.SkipWithError("start-up failed");
            break;
        }
        d.RunFrame(0.02);
        state.PauseTiming();
        d.Stop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToFirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// Peak resident memory of a process that reaches the title on the OpenGL device.
void BM_PeakMemoryAtTitle(benchmark::State& state)
{
    InDataFolder();
    for (auto _ : state) {
        GameDriver d;
        DriverOptions o;
        o.nullDevice = false;
        if (!d.Start(o)) {
            state.SkipWithError("start-up failed");
            break;
        }
        d.RunFrames(3, 0.02);
        struct rusage ru;
        getrusage(RUSAGE_SELF, &ru);
        state.counters["peak_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
        d.Stop();
    }
}
BENCHMARK(BM_PeakMemoryAtTitle)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
