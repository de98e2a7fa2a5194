// A frame of the front end's menu screens on the OpenGL device offscreen (frames a second), next
// to a frame of the empty screen in the same run as the reference: the main menu, the options and
// the confirmation box over the main menu; and the CPU cost of switching between menu screens.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "engine/app.h"
#include "engine/screens.h"
#include "Game/frontend/confirm_box.h"
#include "Game/game_screens.h"
#include "tests/support/driver.h"

namespace {

enum Shown { EMPTY, MAIN_MENU, OPTIONS, CONFIRM };

void ShowScreen(int shown)
{
    switch (shown) {
    case EMPTY: SwitchScreen(SCREEN_EMPTY); break;
    case MAIN_MENU: SwitchScreen(SCREEN_MAINMENU); break;
    case OPTIONS: SwitchScreen(SCREEN_OPTIONS); break;
    default:
        SwitchScreen(SCREEN_MAINMENU);
        ShowConfirmBox(CONFIRM_QUIT);
        break;
    }
}

// Frames a second of one screen, each frame finished before the next is counted.
double MeasureFps(GameDriver& d, int shown, benchmark::State* pState)
{
    ShowScreen(shown);
    // The title's fade and the first uploads are over before the clock starts.
    d.RunFrames(10, 0.02);
    std::vector<uint8_t> rgba;
    unsigned w = 0, h = 0;
    if (pState) {
        for (auto _ : *pState) {
            d.RunFrame(0.016);
            g_App.m_pDevice->ReadBackBuffer(&rgba, &w, &h);
        }
        return 0;
    }
    // The reference: as many frames of the empty screen, timed by hand.
    const int frames = 200;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        d.RunFrame(0.016);
        g_App.m_pDevice->ReadBackBuffer(&rgba, &w, &h);
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return frames / s;
}

void BM_MenuFrameGl(benchmark::State& state)
{
    if (chdir(KESTRANE_DATA_DIR) != 0) {
        state.SkipWithError("no data folder");
        return;
    }
    GameDriver d;
    DriverOptions o;
    o.nullDevice = false;
    o.registerScreens = RegisterGameScreens;
    if (!d.Start(o)) {
        state.SkipWithError("no GL device");
        return;
    }
    const double reference = MeasureFps(d, EMPTY, nullptr);
    MeasureFps(d, static_cast<int>(state.range(0)), &state);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["reference_fps"] = reference;
    state.counters["objects"] = g_App.m_iObjectsDrawn;
    d.Stop();
}
BENCHMARK(BM_MenuFrameGl)->Arg(MAIN_MENU)->Name("BM_MenuFrameGl/main_menu")->MinTime(2.0)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuFrameGl)->Arg(OPTIONS)->Name("BM_MenuFrameGl/options")->MinTime(2.0)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuFrameGl)->Arg(CONFIRM)->Name("BM_MenuFrameGl/confirm_box")->MinTime(2.0)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One screen switch of the front end on the recording device (CPU): the screen below released,
// the next one built with its background picture, labels and sounds.
void BM_MenuScreenSwitch(benchmark::State& state)
{
    if (chdir(KESTRANE_DATA_DIR) != 0) {
        state.SkipWithError("no data folder");
        return;
    }
    GameDriver d;
    DriverOptions o;
    o.registerScreens = RegisterGameScreens;
    if (!d.Start(o)) {
        state.SkipWithError("start-up failed");
        return;
    }
    const int screens[] = {SCREEN_MAINMENU, SCREEN_OPTIONS, SCREEN_MAINMENU, SCREEN_HELPPAGE};
    size_t i = 0;
    for (auto _ : state)
        SwitchScreen(screens[i++ % 4]);
    d.Stop();
}
BENCHMARK(BM_MenuScreenSwitch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
