// Start-up to the first presented frame (offscreen), with and without the game's title, and the
// peak memory at the title.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "engine/app.h"
#include "engine/screens.h"
#include "Game/frontend/title_screen.h"
#include "Game/game_screens.h"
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

// The program as a player starts it: the game's screens, the OpenGL device offscreen, up to the
// first finished frame of the title's logo (its models, textures and tune loaded).
void BM_StartUpToFirstTitleFrame(benchmark::State& state)
{
    InDataFolder();
    int drawn = 0;
    for (auto _ : state) {
        GameDriver d;
        DriverOptions o;
        o.nullDevice = false;
        o.registerScreens = RegisterGameScreens;
        if (!d.Start(o)) {
            state.SkipWithError("start-up failed");
            break;
        }
        d.RunFrame(0.02);
        // Counted once the frame has finished (the read-back waits for it).
        std::vector<uint8_t> rgba;
        unsigned w = 0, h = 0;
        d.ReadFrame(&rgba, &w, &h);
        state.PauseTiming();
        drawn = g_iScreen == SCREEN_TITLE ? g_App.m_iObjectsDrawn : -1;
        d.Stop();
        state.ResumeTiming();
    }
    state.counters["title_objects"] = drawn;
}
BENCHMARK(BM_StartUpToFirstTitleFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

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
