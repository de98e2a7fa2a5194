// The match level's 3-D frame: 22 animated players with shadows in the stadium, on the OpenGL
// device offscreen (frames per second) and on the null device (the frame's CPU cost); the time
// to load the level lists; the peak resident memory with the level loaded.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>

#include "tests/support/level.h"
#include "engine/app.h"
#include "engine/core/camera.h"
#include "engine/scene3d.h"
#include "engine/screens.h"
#include "tests/support/driver.h"

namespace {

void InDataFolder()
{
    std::error_code ec;
    std::filesystem::current_path(KESTRANE_DATA_DIR, ec);
}

// The test scene with a fixed animation step, so every frame does the same work.
void BuildMatchScene()
{
    BuildTestMatchScene();
    g_fSceneFrameTimeForTests = 0.02f;
}

void TearDownScene(GameDriver& driver)
{
    FreeTestMatchScene();
    driver.Stop();
}

double PeakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Whole frames of the loop (animation step, culling, drawing, shadows, present).
void RunSceneFrames(benchmark::State& state, bool nullDevice)
{
    InDataFolder();
    GameDriver driver;
    DriverOptions opts;
    opts.nullDevice = nullDevice;
    if (!driver.Start(opts)) {
        state.SkipWithError("no device");
        return;
    }
    BuildMatchScene();
    driver.RunFrame(0.02);
    int frames = 0;
    for (auto _ : state) {
        StepTestMatchScene();
        driver.RunFrame(0.02);
        // Finished before the next counts, as a shown window waits for it.
        g_App.m_pDevice->FinishFrames();
        ++frames;
    }
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["objects"] = g_App.m_iObjectsDrawn;
    state.counters["peak_rss_mb"] = PeakRssMb();
    TearDownScene(driver);
}

void BM_MatchSceneFrameGl(benchmark::State& state) { RunSceneFrames(state, false); }
void BM_MatchSceneFrameNull(benchmark::State& state) { RunSceneFrames(state, true); }

// The level lists (every model and picture) into the mesh table, on the null device.
void BM_LevelListLoad(benchmark::State& state)
{
    InDataFolder();
    GameDriver driver;
    if (!driver.Start()) {
        state.SkipWithError("no device");
        return;
    }
    SetSceneDevice(nullptr);
    for (auto _ : state) LoadMatchLevelLists();
    state.counters["slots"] = g_nMeshCount;
    state.counters["peak_rss_mb"] = PeakRssMb();
    FreeAllMeshes();
    driver.Stop();
}

}  // namespace

BENCHMARK(BM_MatchSceneFrameGl)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_MatchSceneFrameNull)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_LevelListLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
