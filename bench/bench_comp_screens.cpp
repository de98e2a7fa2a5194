// A switch to each screen of the game modes and competitions (the game-mode menu, the friendly
// set-up, the cup's and the league's round and result screens, the friendly result, the
// statistics): the old screen released, the new one built with its picture and labels. CPU time
// per switch, on the recording device and on the OpenGL device offscreen.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "engine/screens.h"
#include "Game/game_screens.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/referee.h"
#include "tests/support/driver.h"

namespace {

bool StartGame(GameDriver& d, bool nullDevice)
{
    if (chdir(KESTRANE_DATA_DIR) != 0)
        return false;
    DriverOptions o;
    o.nullDevice = nullDevice;
    o.registerScreens = RegisterGameScreens;
    return d.Start(o);
}

void SwitchTo(benchmark::State& state, bool nullDevice)
{
    GameDriver d;
    if (!StartGame(d, nullDevice)) {
        state.SkipWithError("no game");
        return;
    }
    const int screen = static_cast<int>(state.range(0));
    g_iGameMode = screen == SCREEN_CUPRESULT ? 1 : screen == SCREEN_LEAGUERESULT ? 2 : 0;
    g_iCupRound = 1;
    g_iLeagueRound = 3;
    g_aiScore[0] = 2;
    g_aiScore[1] = 1;
    SwitchScreen(screen);
    d.RunFrame();
    for (auto _ : state) {
        // The league result adds a round to the table each time; the round stays in the season.
        g_iLeagueRound = 3;
        SwitchScreen(screen);
        benchmark::DoNotOptimize(g_iScreen);
    }
    d.Stop();
}

void BM_ScreenSwitchNullDevice(benchmark::State& state) { SwitchTo(state, true); }
void BM_ScreenSwitchGl(benchmark::State& state) { SwitchTo(state, false); }

void Screens(benchmark::internal::Benchmark* b)
{
    for (int s : {SCREEN_GAMEMODE, SCREEN_FRIENDLY, SCREEN_CUPROUND, SCREEN_CUPRESULT, SCREEN_LEAGUEROUND,
                  SCREEN_LEAGUERESULT, SCREEN_FRIENDLYRESULT, SCREEN_STATS})
        b->Arg(s);
}

}  // namespace

BENCHMARK(BM_ScreenSwitchNullDevice)->Apply(Screens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenSwitchGl)->Apply(Screens)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
