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

namespace {

std::string g_sPicture;

std::string WritePicture()
{
    const int w = 32, h = 32;
    std::vector<uint8_t> t(18, 0);
    t[2] = 2;
    t[12] = w;
    t[14] = h;
    t[16] = 32;
    t[17] = 0x20;
    for (int i = 0; i < w * h; ++i) {
        t.push_back(static_cast<uint8_t>(i));
        t.push_back(static_cast<uint8_t>(i * 3));
        t.push_back(200);
        t.push_back(i % 7 ? 255 : 0);
    }
    std::string path = "/tmp/k2d_bench.tga";
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(t.data(), 1, t.size(), f);
    fclose(f);
    return path;
}

// 1,000 pictures and 500 labels, all visible.
int BuildBusyScreen()
{
    UseWhiteText();
    g_iSpriteTexWidth = g_iSpriteTexHeight = 32;
    for (int i = 1; i <= 1000; ++i)
        LoadSpriteImage(i, static_cast<float>((i * 37) % 770), static_cast<float>((i * 53) % 570), 32, 32,
                        g_sPicture.c_str(), *MakeRect(0, 0, 32, 32), 0);
    for (int i = 0; i < 500; ++i)
        SetLabel(1001 + i, static_cast<float>((i * 71) % 700), static_cast<float>((i * 29) % 580), i % 3,
                 "Label text 12", 0);
    return 0;
}

// What a menu screen holds: a full-screen picture, 10 pictures and 40 labels.
int BuildMenuScreen()
{
    UseGreenText();
    LoadBackground(0, "interface\\title.jpg");
    g_iSpriteTexWidth = g_iSpriteTexHeight = 32;
    for (int i = 1; i <= 10; ++i)
        LoadSpriteImage(i, static_cast<float>(i * 60), 40, 32, 32, g_sPicture.c_str(), *MakeRect(0, 0, 32, 32), 0);
    for (int i = 0; i < 40; ++i)
        SetLabel(100 + i, static_cast<float>(40 + (i % 2) * 400), static_cast<float>(100 + (i / 2) * 24), i % 3,
                 "Friendly match 2-1", 0);
    return 0;
}

bool g_bMenuScreen = false;

void Register()
{
    ClearScreenBuilders();
    RegisterScreenBuilder(SCREEN_TITLE, g_bMenuScreen ? BuildMenuScreen : BuildBusyScreen);
}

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
    for (auto _ : state)
        d.RunFrame(0.02);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["objects"] = g_App.m_iObjectsDrawn;
    d.Stop();
}
BENCHMARK(BM_FrameOf1500SpritesGl)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_FrameOfAMenuScreenGl(benchmark::State& state)
{
    GameDriver d;
    g_bMenuScreen = true;
    bool ok = StartGame(d, false);
    g_bMenuScreen = false;
    if (!ok) {
        state.SkipWithError("no GL device");
        return;
    }
    for (auto _ : state)
        d.RunFrame(0.02);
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
    for (int i = 0; i < 300; ++i)
        text.push_back(static_cast<char>('A' + i % 26));
    CSprite* s = g_App.m_apSprites[1900];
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
        cpu = 0;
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
BENCHMARK(BM_MemoryOf2002Sprites)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
