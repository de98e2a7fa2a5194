// The match screen's frame while the players move: a friendly against the computer on the shipped
// level, team A sent on runs every turn and the computer planning team B, frames counted only in
// the movement phases. On the null device the figure is the CPU time of a frame; on the OpenGL
// device (offscreen) each frame is read back before the next, so that it is finished on the GPU
// before it counts, and the rate is frames a second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/app.h"
#include "engine/core/options.h"
#include "engine/core/random.h"
#include "engine/screens.h"
#include "Game/game_screens.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_orders.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/turn_cycle.h"
#include "tests/support/driver.h"
#include "tests/support/match_test.h"
#include "tests/support/level.h"
#include "engine/core/mesh.h"
#include "engine/core/model_instance.h"
#include "engine/scene3d.h"
#include "Game/match/match_screen.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/squads.h"

namespace {

constexpr double FRAME_DT = 1.0 / 60.0;

void InDataFolder()
{
    static bool done = false;
    if (!done) {
        std::error_code ec;
        std::filesystem::current_path(KESTRANE_DATA_DIR, ec);
        done = true;
    }
}

// A friendly against the computer between the default teams, the overhead view.
void PrepareFriendly()
{
    PrepareTestFriendly();
    g_iHumanPlayers = 1;
    g_Options.m_bOverheadView = 1;
}

void FreeMatch() { FreeMatchScene(); }

bool InMovement() { return g_iPhase == PHASE_A_MOVES || g_iPhase == PHASE_B_MOVES; }

// Team A's planning: every outfield player runs 8 m on, alternately up and across, and the turn
// ends. Frames of the computer's planning and of restarts run until a movement phase begins.
void UntilMovement(GameDriver& d, int turn)
{
    for (int guard = 0; guard < 2000 && !InMovement(); ++guard) {
        if (g_iMatchState == STATE_FULL_TIME)
            return;
        if (g_iPhase == PHASE_A_PLANS && PlansNow() && g_iMatchState != STATE_WALK_BACK) {
            for (int p = 1; p < TEAM_SIZE; ++p) {
                const D3DXVECTOR3& pos = PlayerPos(p);
                const float dx = ((p + turn) % 2 ? 8.0f : -8.0f), dz = ((p + turn) % 3 ? 5.0f : -5.0f);
                OrderMove(p, pos.x + dx, pos.z + dz);
            }
            EndTurn();
        }
        d.RunFrame(FRAME_DT);
    }
}

void BM_MatchScreenMovementFrame(benchmark::State& state)
{
    InDataFolder();
    GameDriver d;
    DriverOptions o;
    o.nullDevice = state.range(0) != 0;
    o.registerScreens = RegisterGameScreens;
    if (!d.Start(o)) {
        state.SkipWithError("start-up failed");
        return;
    }
    SeedRandom(5);
    PrepareFriendly();
    LoadMatchLevelLists();
    SwitchScreen(SCREEN_MATCH);
    if (g_iScreen != SCREEN_MATCH) {
        state.SkipWithError("no match screen");
        FreeMatch();
        d.Stop();
        return;
    }
    d.RunFrames(5, FRAME_DT);
    std::vector<uint8_t> rgba;
    unsigned w = 0, h = 0;
    int phases = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        if (!InMovement()) {
            state.PauseTiming();
            if (g_iMatchState == STATE_FULL_TIME) {
                // A fresh match when this one is over.
                PrepareFriendly();
                SwitchScreen(SCREEN_MATCH);
            }
            UntilMovement(d, ++phases);
            state.ResumeTiming();
        }
        d.RunFrame(FRAME_DT);
        if (!d.Null())
            d.ReadFrame(&rgba, &w, &h);   // the frame finished before the next one starts
        ++frames;
    }
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["movement_phases"] = phases;
    FreeMatch();
    d.Stop();
}
BENCHMARK(BM_MatchScreenMovementFrame)->Arg(1)->Name("BM_MatchScreenMovementFrame/null")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatchScreenMovementFrame)
    ->Arg(0)
    ->Name("BM_MatchScreenMovementFrame/gl")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
