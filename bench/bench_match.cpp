// bench-libs: kmatchsim
// A whole 2 x 45-minute match headless on fixed 1/30 s steps: the computer planning both sides
// (the game's own planning, kick-off pass and morph timing), and both sides scripted through the
// order entry points (the same drivers as the whole-match tests). For an instruction count run
// one match under callgrind:
//   valgrind --tool=callgrind --toggle-collect='BM_OneComputerMatch*'
//       build/bench/bench_match --benchmark_filter=BM_OneComputerMatch
// (one command line; the count is of the match alone, its set-up included).
#include <benchmark/benchmark.h>

#include <chrono>

#include "tests/unit/matchsim/headless_match.h"

static void WholeMatch(benchmark::State& state, headless::Planner planner)
{
    int64_t frames = 0, phases = 0, planNs = 0, planTurns = 0, matchNs = 0;
    const uint32_t seed = (uint32_t)state.range(0);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        headless::SetUpMatch(seed, 45, planner);
        frames += headless::RunMatch(400000);
        phases += headless::g_Count.movementPhases;
        planNs += headless::g_Count.planNs;
        planTurns += headless::g_Count.planTurns;
        benchmark::DoNotOptimize(headless::HashMatch());
        matchNs += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
    }
    const double n = (double)state.iterations();
    state.counters["steps/match"] = benchmark::Counter((double)frames / n);
    state.counters["phases/match"] = benchmark::Counter((double)phases / n);
    // Whole-match time shared out per step and per movement phase (set-up, planning, goal pauses
    // and walk backs included); plain numbers in the units their names give.
    state.counters["ns/step"] = benchmark::Counter((double)matchNs / (double)frames);
    state.counters["us/movement phase"] = benchmark::Counter((double)matchNs * 1e-3 / (double)phases);
    if (planTurns > 0) {
        state.counters["computer turns/match"] = benchmark::Counter((double)planTurns / n);
        state.counters["us/computer turn"] = benchmark::Counter((double)planNs * 1e-3 / (double)planTurns);
    }
}

static void BM_WholeMatchComputer(benchmark::State& state) { WholeMatch(state, headless::Planner::Computer); }
BENCHMARK(BM_WholeMatchComputer)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

static void BM_WholeMatchScripted(benchmark::State& state) { WholeMatch(state, headless::Planner::Scripted); }
BENCHMARK(BM_WholeMatchScripted)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Exactly one match (for callgrind).
static void BM_OneComputerMatch(benchmark::State& state) { WholeMatch(state, headless::Planner::Computer); }
BENCHMARK(BM_OneComputerMatch)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
static void BM_OneScriptedMatch(benchmark::State& state) { WholeMatch(state, headless::Planner::Scripted); }
BENCHMARK(BM_OneScriptedMatch)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

// One computer turn in open play, planned again and again on a position from a match (the
// destinations it writes are put back each time; a carrier's kick is taken back).
static void BM_ComputerTurn(benchmark::State& state)
{
    headless::SetUpMatch(6, 45);
    int turn = 0;
    for (int i = 0; i < 3000; ++i)
        headless::Step(&turn);
    // On to the next planning phase of the side (the frames alone: nobody plans on the way).
    for (int i = 0; i < 2000 && g_bMatchRunning && g_iPhase != (state.range(0) == 0 ? PHASE_A_PLANS : PHASE_B_PLANS); ++i)
        OnMatchFrame(headless::STEP);
    MatchPlayer saved[MATCH_PLAYERS];
    for (int p = 0; p < MATCH_PLAYERS; ++p) saved[p] = g_aPlayer[p];
    const MatchBall ball = g_Ball;
    const int side = (int)state.range(0);
    for (auto _ : state) {
        PlanComputerTurnFor(AiSideOf(side));
        state.PauseTiming();
        for (int p = 0; p < MATCH_PLAYERS; ++p) g_aPlayer[p] = saved[p];
        g_Ball = ball;
        g_bKickOrdered = 0;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ComputerTurn)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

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
