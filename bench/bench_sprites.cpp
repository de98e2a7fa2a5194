// The interface's cost: a frame of 1,500 visible sprites (pictures and labels in the three fonts)
// on the recording device (CPU per frame) and on the OpenGL device offscreen (frames a second);
// laying out a 300-character label in each font; the memory the 2,002 sprites hold.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/interface_items.h"
#include "engine/screens.h"
#include "engine/sprite_device.h"
#include "tests/support/driver.h"
#include "bench/screens_2d.h"

namespace {

// Picks the screen that StartGame brings up. Register reads it when it is called through
// DriverOptions, so it has to be set before StartGame; changing it afterwards does not alter a
// screen builder already registered.
bool g_bMenuScreen = false;

void Register()
{
    ClearScreenBuilders();
    RegisterScreenBuilder(SCREEN_TITLE, g_bMenuScreen ? BuildMenuScreen : BuildBusyScreen);
}

// Brings the driver up on the chosen device with one of the two test screens registered under
// SCREEN_TITLE. False means that either the data folder could not be entered or the driver did not
// start; callers then skip the benchmark and return without calling Stop.
bool StartGame(GameDriver& d, bool nullDevice)
{
    if (chdir(KESTRANE_DATA_DIR) != 0)
        return false;
    g_sPicture = WritePicture();
    DriverOptions o;
    o.nullDevice = nullDevice;
    o.registerScreens = Register;
    return d.Start(o);
}

void BM_FrameOf1500SpritesNullDevice(benchmark::State& state)
{
    GameDriver d;
    if (!StartGame(d, true)) {
        state.SkipWithError("no game");
        return;
    }
    for (auto _ : state) {
        // Renders directly instead of through the driver's RunFrame, so the loop times the render
        // call alone.
        g_App.RenderFrame();
        benchmark::DoNotOptimize(g_App.m_iPolysDrawn);
    }
    state.counters["objects"] = g_App.m_iObjectsDrawn;
    d.Stop();
}
BENCHMARK(BM_FrameOf1500SpritesNullDevice)->Unit(benchmark::kMicrosecond);

void BM_FrameOf1500SpritesGl(benchmark::State& state)
{
    GameDriver d;
    if (!StartGame(d, false)) {
        state.SkipWithError("no GL device");
        return;
    }
    // Each frame finished before the next counts, as a shown window waits for it.
    for (auto _ : state) {
        d.RunFrame(0.02);
        g_App.m_pDevice->FinishFrames();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["objects"] = g_App.m_iObjectsDrawn;
    d.Stop();
}
// Wall time is used because waiting for the GPU costs little CPU time; the fps rate is divided by
// that same time, so 120 frames in 2 s give 60.
BENCHMARK(BM_FrameOf1500SpritesGl)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_FrameOfAMenuScreenGl(benchmark::State& state)
{
    GameDriver d;
    g_bMenuScreen = true;
    bool ok = StartGame(d, false);
    // Put back before the result is checked, so that a failed start cannot leave the menu screen
    // selected for benchmarks run later in this process.
    g_bMenuScreen = false;
    if (!ok) {
        state.SkipWithError("no GL device");
        return;
    }
    // Each frame finished before the next counts, as a shown window waits for it.
    for (auto _ : state) {
        d.RunFrame(0.02);
        g_App.m_pDevice->FinishFrames();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["objects"] = g_App.m_iObjectsDrawn;
    d.Stop();
}
BENCHMARK(BM_FrameOfAMenuScreenGl)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_Layout300Characters(benchmark::State& state)
{
    GameDriver d;
    if (!StartGame(d, true)) {
        state.SkipWithError("no game");
        return;
    }
    int font = static_cast<int>(state.range(0));
    bool shadow = state.range(1) != 0;
    std::string text;
    // The letters cycle through A to Z: 300 is 11 whole alphabets and 14 more letters, so the text
    // ends in N and has no spaces or line breaks.
    for (int i = 0; i < 300; ++i)
        text.push_back(static_cast<char>('A' + i % 26));
    CSprite* s = g_App.m_apSprites[1900];
    // The sprite is set up for its font once, outside the loop, so only laying out the text is
    // timed.
    s->InitText(g_App.m_pDevice, &g_App.m_Caps, g_App.m_apFonts[font], 0, 1);
    for (auto _ : state) {
        if (shadow)
            s->SetShadowText(10, 10, text.c_str());
        else
            s->SetText(10, 10, 0xFFFFFFFF, text.c_str());
        benchmark::DoNotOptimize(s->m_nTriangles);
    }
    d.Stop();
}
// Three fonts, each without and with shadow, give six runs.
BENCHMARK(BM_Layout300Characters)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_MemoryOf2002Sprites(benchmark::State& state)
{
    GameDriver d;
    if (!StartGame(d, true)) {
        state.SkipWithError("no game");
        return;
    }
    size_t cpu = 0;
    for (auto _ : state) {
        // Starts again on each pass, so the total does not grow with the iteration count.
        cpu = 0;
        // Capacity is counted rather than size, because reserved but unused vertices hold memory
        // too.
        for (CSprite* s : g_App.m_apSprites)
            cpu += sizeof(CSprite) + s->m_aVertices.capacity() * sizeof(ScreenVertex) +
                   s->m_a3DVertices.capacity() * sizeof(TextVertex3D);
        for (CSprite* s : g_App.m_apCursorSprites)
            cpu += sizeof(CSprite) + s->m_aVertices.capacity() * sizeof(ScreenVertex);
        benchmark::DoNotOptimize(cpu);
    }
    size_t vb = 0;
    for (CSprite* s : g_App.m_apSprites)
        if (s->m_pVB)
            vb += SprVertexBufferBytes(s->m_pVB)->size();
    state.counters["cpu_bytes"] = static_cast<double>(cpu);
    state.counters["sprite_vb_bytes"] = static_cast<double>(vb);
    state.counters["device_bytes"] = static_cast<double>(SprDeviceBytesHeld());
    state.counters["sizeof_CSprite"] = sizeof(CSprite);
    d.Stop();
}
// The counters are the result here, not the time, so one pass is enough.
BENCHMARK(BM_MemoryOf2002Sprites)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
