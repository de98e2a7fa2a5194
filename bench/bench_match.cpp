// bench-libs: kmatchsim
// A whole 2 x 45-minute match headless on fixed 1/30 s steps, both sides scripted through the
// order entry points (the same driver as the whole-match test).
#include <benchmark/benchmark.h>

#include "tests/unit/matchsim/headless_match.h"

static void BM_WholeMatch(benchmark::State& state)
{
    int64_t frames = 0, moveFrames = 0, phases = 0;
    uint32_t seed = 6;
    for (auto _ : state) {
        headless::SetUpMatch(seed, 45);
        int n = headless::RunMatch(400000);
        frames += n;
        moveFrames += headless::g_Count.movementFrames;
        phases += headless::g_Count.movementFrames / 31;
        benchmark::DoNotOptimize(headless::HashMatch());
    }
    state.counters["steps/match"] = benchmark::Counter((double)frames / state.iterations());
    state.counters["ns/step"] = benchmark::Counter((double)frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert) ;
    state.counters["us/movement phase"] =
        benchmark::Counter((double)phases * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    (void)moveFrames;
}
BENCHMARK(BM_WholeMatch)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One movement-phase frame of open play (the inner cost).
static void BM_MovementFrame(benchmark::State& state)
{
    headless::SetUpMatch(6, 45);
    int turn = 0;
    for (int i = 0; i < 3000; ++i)
        headless::Step(&turn);
    for (auto _ : state) {
        g_iPhase = PHASE_A_MOVES;
        g_fPhaseTimer = 0.0f;
        g_fMatchFrameTime = headless::STEP;
        MovePlayers(true);
        UpdateBallFlight();
    }
}
BENCHMARK(BM_MovementFrame);

BENCHMARK_MAIN();
