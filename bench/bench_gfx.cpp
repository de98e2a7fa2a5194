// bench-libs: kgfx_gl kgfx kwin
// The device's cost for a frame of interface quads: 1,500 textured, alpha-tested, blended quads
// written into one dynamic vertex buffer (locked with DISCARD) and drawn, either as one draw or
// as one draw per quad (what the sprite batch does), on the recording device (CPU per frame) and
// on the OpenGL device offscreen (frames a second, presented).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/gfx/frame_pacer.h"
#include "platform/gfx/gl/gl_device.h"
#include "platform/gfx/null_device.h"
#include "platform/win/sdl/window.h"

namespace {

constexpr int kQuads = 1500;
constexpr float kSize = 32;   // pixels a side: 1.5 million pixels a frame

// Field order and sizes have to agree with FVF_SCREENVERTEX, and sizeof is passed as the stream's
// stride: 16 + 4 + 8 = 28 bytes. Having rhw, a vertex is already in pixels and skips the
// transform.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

D3DPRESENT_PARAMETERS Params(HWND wnd)
{
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 800;
    pp.BackBufferHeight = 600;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = TRUE;
    pp.hDeviceWindow = wnd;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    return pp;
}

// Holds one reference to each of the two resources. There is no destructor, so Free has to run
// while the device still exists.
struct Scene {
    GfxTexture* tex = nullptr;
    GfxVertexBuffer* vb = nullptr;
    bool Make(GfxDevice* d)
    {
        if (FAILED(d->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex)))
            return false;
        D3DLOCKED_RECT lr{};
        tex->LockRect(0, &lr, nullptr, 0);
        // Diagonal stripes four texels wide: x + y = 3 gives half-transparent orange, x + y = 4
        // opaque white. Rows are stepped by Pitch, which may exceed 32 * 4 bytes.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] = ((x + y) & 4) ? 0xFFFFFFFF : 0x80FF8000;
        tex->UnlockRect(0);
        // Six vertices a quad, as no index buffer is used: 1500 * 6 * 28 = 252,000 bytes.
        return SUCCEEDED(d->CreateVertexBuffer(kQuads * 6 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0,
                                               D3DPOOL_DEFAULT, &vb));
    }
    void Free()
    {
        if (tex) tex->Release();
        if (vb) vb->Release();
    }
};

void Frame(GfxDevice* d, Scene& s, bool oneDraw, int frame)
{
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204060, 1.0f, 0);
    d->BeginScene();
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // The lowest alpha in the texture is 0x80 and the vertices' alpha is 255, so every texel
    // passes this test: its cost is measured, but no pixel is saved by it.
    d->SetRenderState(D3DRS_ALPHAREF, 8);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    // With depth off, overlapping quads are all shaded and blend in the order they are submitted.
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetTexture(0, s.tex);
    BYTE* p = nullptr;
    // DISCARD gives up the old contents, so the lock need not wait for draws still reading them;
    // in return the loop must rewrite every vertex.
    s.vb->Lock(0, 0, &p, D3DLOCK_DISCARD);
    ScreenVertex* v = reinterpret_cast<ScreenVertex*>(p);
    for (int i = 0; i < kQuads; ++i) {
        // The moduli are 800 - 32 and 600 - 32, which keeps each quad on the target. Quad 21 in
        // frame 0: 777 % 768 = 9 and 1113 % 568 = 545, so its corner is (8.5, 544.5). The half
        // pixel lines texels up with Direct3D's pixel centres.
        float x = static_cast<float>((i * 37 + frame) % 768) - 0.5f, y = static_cast<float>((i * 53) % 568) - 0.5f;
        float r = x + kSize, b = y + kSize;
        D3DCOLOR c = 0xFFFFFFFF;
        // Both triangles wind clockwise on screen, the side Direct3D's default culling keeps.
        ScreenVertex q[6] = {{x, b, 0.9f, 1, c, 0, 1}, {x, y, 0.9f, 1, c, 0, 0}, {r, b, 0.9f, 1, c, 1, 1},
                             {r, y, 0.9f, 1, c, 1, 0}, {r, b, 0.9f, 1, c, 1, 1}, {x, y, 0.9f, 1, c, 0, 0}};
        memcpy(v + i * 6, q, sizeof q);
    }
    s.vb->Unlock();
    d->SetVertexShader(FVF_SCREENVERTEX);
    d->SetStreamSource(0, s.vb, sizeof(ScreenVertex));
    // The same 3,000 triangles either way; quad i starts at vertex i * 6, so the difference in
    // time is the cost of the extra calls.
    if (oneDraw)
        d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, kQuads * 2);
    else
        for (int i = 0; i < kQuads; ++i)
            d->DrawPrimitive(D3DPT_TRIANGLELIST, static_cast<UINT>(i * 6), 2);
    d->EndScene();
    d->Present();
}

void BM_NullQuads(benchmark::State& state)
{
    NullSystem sys;
    D3DPRESENT_PARAMETERS pp = Params(nullptr);
    GfxDevice* d = nullptr;
    sys.CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &d);
    Scene s;
    if (!d || !s.Make(d)) {
        state.SkipWithError("no null device");
        return;
    }
    int frame = 0;
    for (auto _ : state)
        Frame(d, s, state.range(0) != 0, frame++);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Unbound first, so the device no longer refers to the texture and buffer when Free drops
    // them.
    d->SetTexture(0, nullptr);
    d->SetStreamSource(0, nullptr, 0);
    s.Free();
    d->Release();
}
BENCHMARK(BM_NullQuads)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_GlQuads(benchmark::State& state)
{
    // The library calls this function several times while it settles the iteration count, and
    // again for each Arg; the static window is made once and shared by those calls.
    static HWND wnd = nullptr;
    if (!wnd && WinInitVideo())
        wnd = WinCreateMainWindow("bench", 800, 600, true);
    GfxSetFramePacing(false);
    GfxSystem* sys = CreateGlSystem();
    D3DPRESENT_PARAMETERS pp = Params(wnd);
    GfxDevice* d = nullptr;
    Scene s;
    if (!wnd || FAILED(sys->CreateDevice(0, D3DDEVTYPE_HAL, wnd, 0, &pp, &d)) || !s.Make(d)) {
        state.SkipWithError("no OpenGL device");
        sys->Release();
        return;
    }
    int frame = 0;
    // Each frame finished before the next counts, as a shown window waits for it.
    for (auto _ : state) {
        Frame(d, s, state.range(0) != 0, frame++);
        d->FinishFrames();
    }
    std::vector<uint8_t> rgba;
    d->ReadBackBuffer(&rgba, nullptr, nullptr);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    d->SetTexture(0, nullptr);
    d->SetStreamSource(0, nullptr, 0);
    s.Free();
    d->Release();
    sys->Release();
}
// Real time, because time spent waiting in FinishFrames may not show as this thread's CPU time;
// the fps rate is then per elapsed second too.
BENCHMARK(BM_GlQuads)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
