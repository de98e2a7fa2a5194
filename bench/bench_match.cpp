// bench-libs: kmatchsim
// A whole 2 x 45-minute match headless on fixed 1/30 s steps, both sides scripted through the
// order entry points (the same driver as the whole-match test).
#include <benchmark/benchmark.h>

#include "tests/unit/matchsim/headless_match.h"

static void BM_WholeMatch(benchmark::State& state)
{
    int64_t frames = 0, phases = 0;
    const uint32_t seed = (uint32_t)state.range(0);
    for (auto _ : state) {
        headless::SetUpMatch(seed, 45);
        frames += headless::RunMatch(400000);
        phases += headless::g_Count.movementPhases;
        benchmark::DoNotOptimize(headless::HashMatch());
    }
    state.counters["steps/match"] = benchmark::Counter((double)frames / (double)state.iterations());
    state.counters["phases/match"] = benchmark::Counter((double)phases / (double)state.iterations());
    // Whole-match time shared out per step and per movement phase (set-up, planning, goal pauses
    // and walk backs included).
    state.counters["ns/step"] =
        benchmark::Counter((double)frames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["us/movement phase"] =
        benchmark::Counter((double)phases * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WholeMatch)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
