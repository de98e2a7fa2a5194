// Pixel tests of the OpenGL device, offscreen: Direct3D's pixel centres, the alpha test, the
// blend modes, depth, culling, fixed-function lighting, texture formats, state blocks, resets and
// vertex shaders, each read back from the 800x600 target.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3dx/d3dx_math.h"
#include "platform/d3dx/vshader.h"
#include "platform/gfx/frame_pacer.h"
#include "platform/gfx/gl/gl_device.h"
#include "platform/gfx/vertex_program.h"
#include "platform/win/sdl/window.h"

namespace {

// A vertex already in target pixels, which Direct3D passes on without transforming or lighting it.
// The field order is the one a flexible vertex format demands: position with rhw, then diffuse
// colour, then texture coordinates. The tests give rhw as 1, so texture coordinates run evenly
// across a quad.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
// Four floats, a 32-bit colour and two floats make 16 + 4 + 8 = 28 bytes. DrawScreen passes that
// stride as a plain number, so padding or a new field would make the device read vertices from the
// wrong places.
static_assert(sizeof(ScreenVertex) == 28);

// Position, normal and texture coordinates for draws that go through the matrices. Eight floats
// make 32 bytes, the stride the mesh and vertex shader tests pass as a literal, so a change of
// layout has to be carried to those calls.
struct MeshVertex {
    float x, y, z, nx, ny, nz, u, v;
};

// One pixel with its channels as int, so that sums and differences in the checks cannot wrap as
// bytes would. The alpha is filled by At but ExpectNear does not compare it, which is why expected
// colours carry 0 or 255 there without effect.
struct Rgba {
    int r, g, b, a;
};

// Shares one hidden window and one OpenGL device among the tests of the suite, and gives each test
// a reset device with an open scene and a black target. A test builds textures and buffers with
// the helpers, draws, calls Read to copy the back buffer and then looks at single pixels through
// At. What a test creates it also releases, after unbinding it. Where no window or device can be
// made, the tests are skipped with the reason kept in s_why.
class GlDeviceTest : public ::testing::Test {
protected:
    static HWND s_wnd;
    static GfxSystem* s_sys;
    static GfxDevice* s_dev;
    // Set by the first step of SetUpTestSuite that fails and printed by SetUp when it skips a
    // test.
    static std::string s_why;

    // Runs once before the first test. An early return leaves s_dev null, which SetUp takes as the
    // sign to skip, so a machine without a display reports skipped tests and not failed ones.
    static void SetUpTestSuite()
    {
        if (!WinInitVideo()) {
            s_why = "no video driver";
            return;
        }
        s_wnd = WinCreateMainWindow("gfx test", 800, 600, true);
        if (!s_wnd) {
            s_why = "no GL window";
            return;
        }
        // With pacing on, presented frames could be held back to the refresh rate, which would
        // slow the test that presents ten frames and add nothing to its checks.
        GfxSetFramePacing(false);
        s_sys = CreateGlSystem();
        D3DPRESENT_PARAMETERS pp = Params();
        if (FAILED(s_sys->CreateDevice(0, D3DDEVTYPE_HAL, s_wnd, D3DCREATE_MULTITHREADED, &pp, &s_dev))) {
            s_dev = nullptr;
            s_why = "no OpenGL device";
        }
    }
    // Each pointer is tested on its own because the setup may have stopped at any step. The device
    // goes first, then the system that made it, and the window it draws to last.
    static void TearDownTestSuite()
    {
        if (s_dev)
            s_dev->Release();
        if (s_sys)
            s_sys->Release();
        if (s_wnd)
            WinDestroyWindow(s_wnd);
        s_dev = nullptr;
        s_sys = nullptr;
        s_wnd = nullptr;
    }
    // Builds a new structure for each call, because CreateDevice and Reset take a pointer they may
    // write through. The D24S8 depth format also supplies the stencil that SetUp clears, and the
    // 800 by 600 size is what At assumes when it indexes the pixels.
    static D3DPRESENT_PARAMETERS Params()
    {
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 800;
        pp.BackBufferHeight = 600;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.Windowed = TRUE;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = s_wnd;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        return pp;
    }

    // Stays null when SetUp skips the test, and TearDown relies on that to leave the device alone.
    GfxDevice* d = nullptr;
    std::vector<uint8_t> m_aPixels;

    // Resets the shared device so that render states, transforms and lights left by one test do
    // not reach the next. It leaves a scene open; a test that has to close it, for a reset or a
    // present, must open another before it ends.
    void SetUp() override
    {
        if (!s_dev)
            GTEST_SKIP() << s_why;
        d = s_dev;
        // Every test starts from a fresh device state.
        D3DPRESENT_PARAMETERS pp = Params();
        ASSERT_EQ(d->Reset(&pp), S_OK);
        D3DVIEWPORT8 vp{0, 0, 800, 600, 0, 1};
        d->SetViewport(&vp);
        // Depth 1.0 is the far end of the range, so the first draw at any nearer depth passes the
        // default depth test. The opaque black lets the tests read zero as "nothing was drawn
        // here".
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
        ASSERT_EQ(d->BeginScene(), S_OK);
    }
    // googletest calls this for a skipped test too, hence the check of the pointer. The bindings
    // are cleared here as well as in the tests, because a failed ASSERT leaves a test before its
    // own cleanup and would otherwise leave its resources bound.
    void TearDown() override
    {
        if (d) {
            d->SetTexture(0, nullptr);
            d->SetTexture(1, nullptr);
            d->SetStreamSource(0, nullptr, 0);
            d->SetStreamSource(1, nullptr, 0);
            d->SetIndices(nullptr, 0);
            d->EndScene();
        }
    }

    // Takes a snapshot: At goes on returning these pixels until the next Read, whatever is drawn
    // in between. A failed ASSERT in here leaves only this helper, and the test goes on.
    void Read() { ASSERT_EQ(d->ReadBackBuffer(&m_aPixels, nullptr, nullptr), S_OK); }
    // Indexes rows from the top with four bytes a pixel: (13, 13) is byte (13 * 800 + 13) * 4 =
    // 41652. There is no range check, so x must stay within 0 to 799 and y within 0 to 599, and
    // Read must have run before.
    Rgba At(int x, int y) const
    {
        const uint8_t* p = &m_aPixels[(static_cast<size_t>(y) * 800 + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // Compares the three colour channels separately, with the same tolerance for each. A tolerance
    // of 0 is used where the result is exact, and 1 or 2 where blending or lighting has to round.
    static void ExpectNear(Rgba got, Rgba want, int tol, const char* what)
    {
        EXPECT_NEAR(got.r, want.r, tol) << what;
        EXPECT_NEAR(got.g, want.g, tol) << what;
        EXPECT_NEAR(got.b, want.b, tol) << what;
    }

    // Makes a texture of one level and fills it from raw texel values, one 32-bit element for each
    // texel whatever the format. The caller owns the result and has to release it.
    GfxTexture* Texture(UINT w, UINT h, int32_t fmt, const std::vector<uint32_t>& texels)
    {
        GfxTexture* t = nullptr;
        EXPECT_EQ(d->CreateTexture(w, h, 1, 0, fmt, D3DPOOL_MANAGED, &t), S_OK);
        D3DLOCKED_RECT lr{};
        EXPECT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_NOSYSLOCK), S_OK);
        UINT bpp = GfxFormatBytes(fmt);
        // Rows are placed by the pitch the lock returns, since it may be wider than the texels.
        // Copying the first bpp bytes of each element takes its low bytes on a little-endian
        // machine, so the 16-bit value 0xF800 arrives as 00 F8.
        for (UINT y = 0; y < h; ++y)
            for (UINT x = 0; x < w; ++x)
                memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * bpp, &texels[y * w + x], bpp);
        t->UnlockRect(0);
        return t;
    }

    // A quad as the sprites build it: corners shifted by -0.5, clockwise triangles.
    GfxVertexBuffer* SpriteQuad(float x, float y, float w, float h, D3DCOLOR c = 0xFFFFFFFF, float z = 0.9f)
    {
        // Direct3D 8 puts pixel centres on whole coordinates. Without the shift an edge would run
        // through the centres; with it, x = 10 and w = 8 give edges at 9.5 and 17.5, which enclose
        // the centres 10 to 17 and put each texel on one pixel.
        float l = x - 0.5f, t = y - 0.5f, r = x + w - 0.5f, b = y + h - 0.5f;
        const ScreenVertex v[6] = {{l, b, z, 1, c, 0, 1}, {l, t, z, 1, c, 0, 0}, {r, b, z, 1, c, 1, 1},
                                   {r, t, z, 1, c, 1, 0}, {r, b, z, 1, c, 1, 1}, {l, t, z, 1, c, 0, 0}};
        GfxVertexBuffer* vb = nullptr;
        EXPECT_EQ(d->CreateVertexBuffer(sizeof v, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &vb), S_OK);
        BYTE* p = nullptr;
        vb->Lock(0, 0, &p, D3DLOCK_DISCARD);
        memcpy(p, v, sizeof v);
        vb->Unlock();
        return vb;
    }
    // A vertex format passed to SetVertexShader selects the fixed-function path in Direct3D 8. The
    // buffer stays bound to stream 0 afterwards, so callers unbind it before they release it.
    HRESULT DrawScreen(GfxVertexBuffer* vb, UINT tris = 2)
    {
        d->SetVertexShader(FVF_SCREENVERTEX);
        d->SetStreamSource(0, vb, 28);
        return d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, tris);
    }
    // The sprite state of the game's sprites.
    void SpriteStates()
    {
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // With reference 8 and GREATEREQUAL, a texel of alpha 7 is dropped and one of alpha 8 is
        // drawn. The test runs on the alpha after the stage has multiplied texture and vertex
        // alpha.
        d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        d->SetRenderState(D3DRS_ALPHAREF, 8);
        d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        // Point sampling returns one texel unmixed, which is what allows the tests to compare
        // colours with no tolerance.
        d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
        d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
        d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    }
};

HWND GlDeviceTest::s_wnd = nullptr;
GfxSystem* GlDeviceTest::s_sys = nullptr;
GfxDevice* GlDeviceTest::s_dev = nullptr;
std::string GlDeviceTest::s_why;

// Distinct texels: every one of the 64x64 can be told from its neighbours.
std::vector<uint32_t> Checker64()
{
    // Red and green hold the column and row times four, at most 63 * 4 = 252, and blue alternates
    // between neighbours. Texel (3, 2) is red 12, green 8, blue 255, so an error of a single texel
    // in either direction changes the colour.
    std::vector<uint32_t> t(64 * 64);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            t[y * 64 + x] = 0xFF000000u | (x * 4) << 16 | (y * 4) << 8 | (((x ^ y) & 1) ? 0xFFu : 0x00u);
    return t;
}

TEST_F(GlDeviceTest, SpriteQuadLandsTexelExact)
{
    std::vector<uint32_t> tex = Checker64();
    GfxTexture* t = Texture(64, 64, D3DFMT_A8R8G8B8, tex);
    SpriteStates();
    d->SetTexture(0, t);
    struct Pos { float x, y; };
    // The positions include both extremes of the target: the quad at (0, 0) starts half a pixel
    // outside it, and the one at (736, 536) ends exactly at 800 by 600. The last has odd
    // coordinates that are no multiple of the texture size.
    for (Pos p : {Pos{100, 50}, Pos{0, 0}, Pos{736, 536}, Pos{333, 217}}) {
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        GfxVertexBuffer* vb = SpriteQuad(p.x, p.y, 64, 64);
        ASSERT_EQ(DrawScreen(vb), S_OK);
        Read();
        // Mismatches are counted and reported once, as a misplaced quad would otherwise print
        // thousands of failures for its 4096 texels.
        int bad = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                Rgba c = At(static_cast<int>(p.x) + x, static_cast<int>(p.y) + y);
                uint32_t w = tex[y * 64 + x];
                if (c.r != int((w >> 16) & 0xFF) || c.g != int((w >> 8) & 0xFF) || c.b != int(w & 0xFF))
                    ++bad;
            }
        EXPECT_EQ(bad, 0) << "texels off their pixel at " << p.x << "," << p.y;
        // Nothing spills outside the quad.
        if (p.x > 0) {
            // These two checks look one pixel beyond the quad and are made only where that pixel
            // is inside the target. A quad stretched or shifted by half a pixel would show up
            // here.
            Rgba left = At(static_cast<int>(p.x) - 1, static_cast<int>(p.y) + 10);
            EXPECT_EQ(left.r + left.g + left.b, 0);
        }
        if (p.y + 64 < 600) {
            Rgba below = At(static_cast<int>(p.x) + 10, static_cast<int>(p.y) + 64);
            EXPECT_EQ(below.r + below.g + below.b, 0);
        }
        // The device is made to let go of the buffer before the test gives up its own reference,
        // so nothing drawn in the next round can refer to the old one.
        d->SetStreamSource(0, nullptr, 0);
        vb->Release();
    }
    t->Release();
}

// Each case draws a one-texel white sprite whose alpha is the value under test, so a pixel reads
// 255 if the test kept it and 0 if it was dropped. The values 7, 8 and 9 around reference 8 show
// on which side of the comparison equality falls.
TEST_F(GlDeviceTest, AlphaTestKeepsAlphaAtOrAboveTheReference)
{
    struct Case { DWORD func; DWORD ref; uint32_t alpha; bool kept; };
    const Case cases[] = {
        {D3DCMP_GREATEREQUAL, 8, 7, false}, {D3DCMP_GREATEREQUAL, 8, 8, true}, {D3DCMP_GREATEREQUAL, 8, 9, true},
        {D3DCMP_GREATER, 8, 8, false}, {D3DCMP_LESS, 8, 7, true}, {D3DCMP_EQUAL, 8, 8, true}, {D3DCMP_NEVER, 0, 255, false},
        {D3DCMP_ALWAYS, 255, 0, true},
    };
    for (const Case& c : cases) {
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        GfxTexture* t = Texture(1, 1, D3DFMT_A8R8G8B8, {c.alpha << 24 | 0x00FFFFFFu});
        SpriteStates();
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);   // opaque, so a kept texel is white
        // These have to follow SpriteStates, which sets the function and the reference itself on
        // each pass.
        d->SetRenderState(D3DRS_ALPHAFUNC, c.func);
        d->SetRenderState(D3DRS_ALPHAREF, c.ref);
        d->SetTexture(0, t);
        GfxVertexBuffer* vb = SpriteQuad(10, 10, 8, 8);
        DrawScreen(vb);
        Read();
        EXPECT_EQ(At(13, 13).r, c.kept ? 255 : 0) << "func " << c.func << " ref " << c.ref << " alpha " << c.alpha;
        d->SetTexture(0, nullptr);
        d->SetStreamSource(0, nullptr, 0);
        vb->Release();
        t->Release();
    }
}

// Small textures of one size share array textures on the GL device: each must still show its own
// texels after the array grows past its size (300 textures: more than one array holds), after
// textures are released and their layers reused, and after one is rewritten once drawn.
TEST_F(GlDeviceTest, ManySmallTexturesEachShowTheirOwnTexels)
{
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    SpriteStates();
    const int kCount = 300;
    // Gives each texture and generation a colour of its own. The index is split over red and green
    // because it exceeds 255: texture 299 has red 43 and green 1. Blue is 40, 140 or 240 for
    // generation 0, 1 or 2, so a stale layer can be told from a wrong one.
    auto colour = [](int i, int gen) { return 0xFF000000u | static_cast<uint32_t>(i & 0xFF) << 16 | static_cast<uint32_t>(i >> 8) << 8 | static_cast<uint32_t>(40 + gen * 100); };
    std::vector<GfxTexture*> tex(kCount, nullptr);
    auto make = [&](int i, int gen) {
        uint32_t c = colour(i, gen);
        tex[i] = Texture(2, 2, D3DFMT_A8R8G8B8, {c, c, c, c});
    };
    for (int i = 0; i < kCount; ++i)
        make(i, 0);
    // One buffer of quads, one draw per quad, as the interface draws labels.
    GfxVertexBuffer* vb = nullptr;
    ASSERT_EQ(d->CreateVertexBuffer(kCount * 6 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb), S_OK);
    BYTE* p = nullptr;
    vb->Lock(0, 0, &p, 0);
    for (int i = 0; i < kCount; ++i) {
        // Lays the quads out fifty to a row, four pixels apart and two pixels wide. Texture 137 is
        // in column 37 of row 2, so its quad starts at pixel (148, 8), and check reads (149, 9),
        // inside it.
        float l = static_cast<float>((i % 50) * 4) - 0.5f, t = static_cast<float>((i / 50) * 4) - 0.5f, r = l + 2, b = t + 2;
        const ScreenVertex v[6] = {{l, b, 0.9f, 1, 0xFFFFFFFF, 0, 1}, {l, t, 0.9f, 1, 0xFFFFFFFF, 0, 0}, {r, b, 0.9f, 1, 0xFFFFFFFF, 1, 1},
                                   {r, t, 0.9f, 1, 0xFFFFFFFF, 1, 0}, {r, b, 0.9f, 1, 0xFFFFFFFF, 1, 1}, {l, t, 0.9f, 1, 0xFFFFFFFF, 0, 0}};
        memcpy(p + i * sizeof v, v, sizeof v);
    }
    vb->Unlock();
    // The texture changes between draws while the buffer and the format stay bound, and each draw
    // starts six vertices further on. Drawing everything before the one Read means that a later
    // draw which disturbed an earlier one would be seen.
    auto drawAll = [&] {
        d->SetVertexShader(FVF_SCREENVERTEX);
        d->SetStreamSource(0, vb, sizeof(ScreenVertex));
        for (int i = 0; i < kCount; ++i) {
            d->SetTexture(0, tex[i]);
            ASSERT_EQ(d->DrawPrimitive(D3DPT_TRIANGLELIST, static_cast<UINT>(i * 6), 2), S_OK);
        }
        Read();
    };
    auto check = [&](int i, int gen, const char* what) {
        uint32_t c = colour(i, gen);
        Rgba got = At((i % 50) * 4 + 1, (i / 50) * 4 + 1);
        EXPECT_EQ(got.r, (c >> 16) & 0xFF) << what << " texture " << i;
        EXPECT_EQ(got.g, (c >> 8) & 0xFF) << what << " texture " << i;
        EXPECT_EQ(got.b, c & 0xFF) << what << " texture " << i;
    };
    drawAll();
    for (int i = 0; i < kCount; ++i)
        check(i, 0, "first draw");
    // Every third released and made again (new colours), one rewritten after it was drawn.
    d->SetTexture(0, nullptr);
    // Each texture is released before its successor is made, so a freed layer is available for
    // reuse at once. The two textures after each of them stay alive and must keep their contents.
    for (int i = 0; i < kCount; i += 3) {
        tex[i]->Release();
        make(i, 1);
    }
    D3DLOCKED_RECT lr{};
    // Texture 1 is not among those replaced, since 1 % 3 is not 0, so this changes the texels of
    // an object that has already been drawn.
    ASSERT_EQ(tex[1]->LockRect(0, &lr, nullptr, 0), S_OK);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] = colour(1, 2);
    tex[1]->UnlockRect(0);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    drawAll();
    // The expected generation follows what was done above: 1 for multiples of three, 2 for texture
    // 1, and 0 for those left untouched.
    for (int i = 0; i < kCount; ++i)
        check(i, i % 3 == 0 ? 1 : i == 1 ? 2 : 0, "after release and rewrite");
    d->SetTexture(0, nullptr);
    d->SetStreamSource(0, nullptr, 0);
    vb->Release();
    for (GfxTexture* t : tex)
        t->Release();
}

// An opaque texture under the sprite states: with opaque vertices the draw is a plain copy, with
// a translucent vertex colour it still blends, and a texture that gains a transparent texel
// after it was drawn is alpha tested again.
TEST_F(GlDeviceTest, OpaqueSpritesCopyAndTranslucentOnesStillBlend)
{
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);   // blue
    SpriteStates();
    GfxTexture* t = Texture(2, 2, D3DFMT_A8R8G8B8, {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000});   // opaque red
    d->SetTexture(0, t);
    GfxVertexBuffer* solid = SpriteQuad(10, 10, 8, 8);
    // Vertex alpha 0x80 is 128 of 255. The opaque red then gives red 128, and the blue behind it
    // keeps 255 * 127 / 255 = 127.
    GfxVertexBuffer* half = SpriteQuad(30, 10, 8, 8, 0x80FFFFFF);
    ASSERT_EQ(DrawScreen(solid), S_OK);
    ASSERT_EQ(DrawScreen(half), S_OK);
    // The texture gains a transparent texel (alpha 0, under the reference 8) after being drawn.
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), S_OK);
    // Changes texel 0 alone. In the quad drawn next from x = 50 each texel covers four by four
    // pixels, so (51, 11) falls on the transparent texel and (56, 16) on an opaque one.
    reinterpret_cast<uint32_t*>(lr.pBits)[0] = 0x00FF0000u;
    t->UnlockRect(0);
    GfxVertexBuffer* later = SpriteQuad(50, 10, 8, 8);
    ASSERT_EQ(DrawScreen(later), S_OK);
    Read();
    // Pixel (13, 13) was drawn from texel 0, the one rewritten later. Red here shows that a draw
    // keeps the texels it was issued with, even if the texture changes before the target is read.
    ExpectNear(At(13, 13), {255, 0, 0, 255}, 0, "opaque copy");
    ExpectNear(At(33, 13), {128, 0, 127, 255}, 2, "translucent vertex colour blends");
    ExpectNear(At(51, 11), {0, 0, 255, 255}, 0, "transparent texel is tested out");
    ExpectNear(At(56, 16), {255, 0, 0, 255}, 0, "opaque texel of the rewritten texture");
    d->SetTexture(0, nullptr);
    d->SetStreamSource(0, nullptr, 0);
    solid->Release();
    half->Release();
    later->Release();
    t->Release();
}

TEST_F(GlDeviceTest, AlphaAndAdditiveBlending)
{
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);   // blue
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Colour straight from the vertex (the default MODULATE with CURRENT would square it).
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Mode 1: SRCALPHA / INVSRCALPHA.
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    GfxVertexBuffer* a = SpriteQuad(0, 0, 10, 10, 0x80FF0000);
    DrawScreen(a);
    // Mode 2: ONE / ONE over a known colour.
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // Lays down a known grey of 50 in each channel with blending off. Adding (100, 50, 0) to it
    // has to give (150, 100, 50).
    GfxVertexBuffer* base = SpriteQuad(20, 0, 10, 10, 0xFF323232);
    DrawScreen(base);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // The source alpha is 0 on purpose. With the factors ONE and ONE it must not matter, whereas a
    // device that still multiplied by alpha would leave the grey unchanged.
    GfxVertexBuffer* add = SpriteQuad(20, 0, 10, 10, 0x00643200);
    DrawScreen(add);
    // Saturation: additive white over white stays white.
    GfxVertexBuffer* sat = SpriteQuad(40, 0, 10, 10, 0xFFFFFFFF);
    // The first draw brings the black target to white and the second adds white again. A sum that
    // wrapped round would no longer read 255.
    DrawScreen(sat);
    DrawScreen(sat);
    Read();
    ExpectNear(At(5, 5), {128, 0, 127, 0}, 1, "half red over blue");
    ExpectNear(At(25, 5), {150, 100, 50, 0}, 0, "additive");
    ExpectNear(At(45, 5), {255, 255, 255, 0}, 0, "additive saturates");
    d->SetStreamSource(0, nullptr, 0);
    for (GfxVertexBuffer* vb : {a, base, add, sat})
        vb->Release();
}

TEST_F(GlDeviceTest, DepthTestAndDepthWrite)
{
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    // Default ZENABLE TRUE, ZFUNC LESSEQUAL, ZWRITEENABLE TRUE.
    GfxVertexBuffer* nearRed = SpriteQuad(0, 0, 20, 20, 0xFFFF0000, 0.2f);
    GfxVertexBuffer* farGreen = SpriteQuad(0, 0, 20, 20, 0xFF00FF00, 0.8f);
    GfxVertexBuffer* equalBlue = SpriteQuad(0, 0, 20, 20, 0xFF0000FF, 0.2f);
    // The near quad goes first. Drawn the other way round it would cover the far one even without
    // a depth test, and the check would prove nothing.
    DrawScreen(nearRed);
    DrawScreen(farGreen);
    Read();
    ExpectNear(At(10, 10), {255, 0, 0, 0}, 0, "the far quad is hidden");
    DrawScreen(equalBlue);
    Read();
    ExpectNear(At(10, 10), {0, 0, 255, 0}, 0, "LESSEQUAL passes an equal depth");

    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // Red still draws, but the depth stays at the cleared 1.0, so green at 0.8 passes the test and
    // covers it.
    d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    DrawScreen(nearRed);
    DrawScreen(farGreen);
    Read();
    ExpectNear(At(10, 10), {0, 255, 0, 0}, 0, "no depth written, so the far quad draws");

    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // Writing is turned on again so that red leaves 0.2 in the depth buffer. Green at 0.8 would
    // fail against that, so its appearance shows that the test itself is off.
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    DrawScreen(nearRed);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    DrawScreen(farGreen);
    Read();
    ExpectNear(At(10, 10), {0, 255, 0, 0}, 0, "no depth test");
    d->SetStreamSource(0, nullptr, 0);
    for (GfxVertexBuffer* vb : {nearRed, farGreen, equalBlue})
        vb->Release();
}

TEST_F(GlDeviceTest, CullModesDropTheRightWinding)
{
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    // Clockwise on screen (y grows downwards) and the same triangle counter-clockwise.
    const ScreenVertex cw[3] = {{10, 10, 0.5f, 1, 0xFFFFFFFF, 0, 0}, {60, 10, 0.5f, 1, 0xFFFFFFFF, 0, 0}, {10, 60, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
    // Swapping the last two corners reverses the winding and leaves the covered area the same, so
    // one pixel, (20, 20), serves for both triangles.
    const ScreenVertex ccw[3] = {cw[0], cw[2], cw[1]};
    struct Case { DWORD cull; bool cwDrawn, ccwDrawn; };
    // The state names the winding that is dropped, not the one that is kept: D3DCULL_CCW leaves
    // the clockwise triangle. The target is cleared between the two draws so that the first cannot
    // stand in for the second.
    for (Case c : {Case{D3DCULL_CCW, true, false}, Case{D3DCULL_CW, false, true}, Case{D3DCULL_NONE, true, true}}) {
        d->SetRenderState(D3DRS_CULLMODE, c.cull);
        d->SetVertexShader(FVF_SCREENVERTEX);
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cw, sizeof(ScreenVertex));
        Read();
        EXPECT_EQ(At(20, 20).r, c.cwDrawn ? 255 : 0) << "clockwise, cull " << c.cull;
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof(ScreenVertex));
        Read();
        EXPECT_EQ(At(20, 20).r, c.ccwDrawn ? 255 : 0) << "counter-clockwise, cull " << c.cull;
    }
}

// A 2x2 quad facing -z at the origin, seen from (0, 0, -5): clockwise as the viewer sees it.
GfxVertexBuffer* MeshQuad(GfxDevice* d)
{
    // The corners run bottom left, top left, top right, bottom right. The order matters to
    // QuadIndices, which joins them into two triangles of the same winding.
    const MeshVertex v[4] = {{-1, -1, 0, 0, 0, -1, 0, 1}, {-1, 1, 0, 0, 0, -1, 0, 0}, {1, 1, 0, 0, 0, -1, 1, 0}, {1, -1, 0, 0, 0, -1, 1, 1}};
    GfxVertexBuffer* vb = nullptr;
    d->CreateVertexBuffer(sizeof v, D3DUSAGE_WRITEONLY, FVF_MESHVERTEX, D3DPOOL_MANAGED, &vb);
    BYTE* p = nullptr;
    vb->Lock(0, 0, &p, 0);
    memcpy(p, v, sizeof v);
    vb->Unlock();
    return vb;
}

GfxIndexBuffer* QuadIndices(GfxDevice* d)
{
    // The triangles 0-1-2 and 0-2-3 share the diagonal from bottom left to top right. This fits
    // any four corners listed around the quad, and the tests use it for screen vertices as well as
    // for meshes.
    const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    GfxIndexBuffer* ib = nullptr;
    d->CreateIndexBuffer(sizeof idx, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib);
    BYTE* p = nullptr;
    ib->Lock(0, 0, &p, 0);
    memcpy(p, idx, sizeof idx);
    ib->Unlock();
    return ib;
}

// Sets a left-handed view from z = -5 towards the origin, a perspective projection and an identity
// world matrix. The lighting and projection checks calculate with these numbers: the distance 5,
// the angle 0.75 and the aspect 4 / 3.
void Camera(GfxDevice* d)
{
    D3DXMATRIX view, proj, world;
    D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&proj, 0.75f, 800.0f / 600.0f, 1.0f, 5000.0f);
    D3DXMatrixIdentity(&world);
    d->SetTransform(D3DTS_VIEW, &view);
    d->SetTransform(D3DTS_PROJECTION, &proj);
    d->SetTransform(D3DTS_WORLD, &world);
}

// Streamed sprites carry their layers and may be drawn as one; an indexed draw between them takes
// its layer as a constant, and each picture still shows its own texels, in order.
TEST_F(GlDeviceTest, MergedSpritesAndIndexedDrawsKeepTheirOwnLayers)
{
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    SpriteStates();
    const uint32_t kColours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    GfxTexture* tex[3];
    for (int i = 0; i < 3; ++i)
        tex[i] = Texture(2, 2, D3DFMT_A8R8G8B8, {kColours[i], kColours[i], kColours[i], kColours[i]});
    std::vector<GfxVertexBuffer*> quads;
    // Draws one 2 by 2 sprite from a buffer of its own. The buffers are collected and released
    // after the target has been read, so none goes away while the sequence of draws is being
    // built.
    auto sprite = [&](int i, float x) {
        quads.push_back(SpriteQuad(x, 0, 2, 2));
        d->SetTexture(0, tex[i]);
        ASSERT_EQ(DrawScreen(quads.back()), S_OK);
    };
    // Four vertices and six indices of a pre-transformed quad at (x, 10).
    GfxVertexBuffer* vb = nullptr;
    ASSERT_EQ(d->CreateVertexBuffer(4 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb), S_OK);
    // Covers pixels (0, 10) and (1, 11) and the two between them, below the first row of sprites,
    // so the indexed quad can be checked separately.
    const ScreenVertex v[4] = {{-0.5f, 11.5f, 0.9f, 1, 0xFFFFFFFF, 0, 1}, {-0.5f, 9.5f, 0.9f, 1, 0xFFFFFFFF, 0, 0},
                               {1.5f, 9.5f, 0.9f, 1, 0xFFFFFFFF, 1, 0}, {1.5f, 11.5f, 0.9f, 1, 0xFFFFFFFF, 1, 1}};
    BYTE* p = nullptr;
    vb->Lock(0, 0, &p, 0);
    memcpy(p, v, sizeof v);
    vb->Unlock();
    GfxIndexBuffer* ib = QuadIndices(d);
    for (int i = 0; i < 3; ++i)
        sprite(i, static_cast<float>(i * 4));
    // The last sprite used texture 2 as well, so the indexed draw changes the kind of draw without
    // a change of texture. It has to find the right layer without the per-vertex data of the
    // sprites.
    d->SetTexture(0, tex[2]);
    d->SetStreamSource(0, vb, sizeof(ScreenVertex));
    d->SetIndices(ib, 0);
    ASSERT_EQ(d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), S_OK);
    for (int i = 0; i < 3; ++i)
        sprite(i, static_cast<float>(20 + i * 4));
    sprite(1, 20);   // over the first of the second row: drawn after it
    Read();
    // Unpacks the colour into channels and compares exactly. Position 20 expects the second
    // colour, since the extra sprite was drawn there after the first.
    auto expect = [&](int x, int y, uint32_t c, const char* what) {
        ExpectNear(At(x, y), {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF), 0}, 0, what);
    };
    for (int i = 0; i < 3; ++i)
        expect(i * 4, 0, kColours[i], "first row");
    expect(0, 10, kColours[2], "the indexed quad");
    expect(20, 0, kColours[1], "drawn over, in order");
    expect(24, 0, kColours[1], "second row");
    expect(28, 0, kColours[2], "second row");
    d->SetTexture(0, nullptr);
    d->SetStreamSource(0, nullptr, 0);
    d->SetIndices(nullptr, 0);
    for (GfxVertexBuffer* q : quads)
        q->Release();
    vb->Release();
    ib->Release();
    for (GfxTexture* t : tex)
        t->Release();
}

// The stream buffer goes round several times over these frames, with vertices of two widths in
// turn (a wider one would reuse the layer slots of a narrower one's draws): every draw still
// shows its own texture of the shared array, frame after frame.
TEST_F(GlDeviceTest, StreamedDrawsKeepTheirLayersRoundAfterRoundOfTheStream)
{
    // The same vertex with a specular colour added, which makes it 32 bytes against 28.
    // Alternating the two widths makes the same place in the stream hold different vertex numbers
    // from one round to the next.
    struct WideVertex {
        float x, y, z, rhw;
        D3DCOLOR colour, specular;
        float u, v;
    };
    static_assert(sizeof(WideVertex) == 32);
    const DWORD kWideFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
    SpriteStates();
    const uint32_t kColours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    GfxTexture* tex[3];
    for (int i = 0; i < 3; ++i)
        tex[i] = Texture(2, 2, D3DFMT_A8R8G8B8, {kColours[i], kColours[i], kColours[i], kColours[i]});
    // 60 draws of 100 quads a frame (about a megabyte of vertices), ten frames.
    constexpr int kDraws = 60, kQuads = 100;
    std::vector<ScreenVertex> narrow(kQuads * 6);
    // Each draw sends 600 vertices, 16800 bytes narrow or 19200 wide. Thirty of each come to
    // 1,080,000 bytes a frame.
    std::vector<WideVertex> wide(kQuads * 6);
    for (int frame = 0; frame < 10; ++frame) {
        // SetUp has already opened the scene for the first frame, so only later frames begin one
        // here.
        if (frame > 0) {
            ASSERT_EQ(d->BeginScene(), S_OK);
        }
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        for (int k = 0; k < kDraws; ++k) {
            // Rows and columns are eight pixels apart, so 60 draws take 480 rows and 100 quads
            // take the full 800 columns. No quad overlaps another, and each pixel read belongs to
            // exactly one draw.
            const float y = static_cast<float>(k * 8) - 0.5f;
            for (int q = 0; q < kQuads; ++q) {
                const float l = static_cast<float>(q * 8) - 0.5f, r = l + 4, t = y, b = y + 4;
                const float xy[6][4] = {{l, b, 0, 1}, {l, t, 0, 0}, {r, b, 1, 1}, {r, t, 1, 0}, {r, b, 1, 1}, {l, t, 0, 0}};
                for (int c = 0; c < 6; ++c) {
                    narrow[q * 6 + c] = {xy[c][0], xy[c][1], 0.9f, 1, 0xFFFFFFFF, xy[c][2], xy[c][3]};
                    wide[q * 6 + c] = {xy[c][0], xy[c][1], 0.9f, 1, 0xFFFFFFFF, 0, xy[c][2], xy[c][3]};
                }
            }
            // The texture changes with k % 3 and the vertex width with k % 2, so six draws in a
            // row cover each pairing of the two.
            d->SetTexture(0, tex[k % 3]);
            if (k % 2) {
                d->SetVertexShader(kWideFvf);
                ASSERT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, kQuads * 2, wide.data(), sizeof(WideVertex)), S_OK);
            } else {
                d->SetVertexShader(FVF_SCREENVERTEX);
                ASSERT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, kQuads * 2, narrow.data(), sizeof(ScreenVertex)), S_OK);
            }
        }
        // The target is read before Present, because the DISCARD swap effect does not promise to
        // keep the back buffer afterwards.
        Read();
        for (int k = 0; k < kDraws; ++k)
            for (int q : {0, 37, kQuads - 1}) {
                const uint32_t c = kColours[k % 3];
                const Rgba got = At(q * 8 + 1, k * 8 + 1);
                // The channels are packed into one number so that one ASSERT can compare the
                // pixel. It stops the test at the first wrong quad, as one lost layer would
                // otherwise fail many thousands of times.
                ASSERT_EQ(got.r * 65536 + got.g * 256 + got.b, static_cast<int>(c & 0xFFFFFF))
                    << "frame " << frame << ", draw " << k << ", quad " << q;
            }
        d->EndScene();
        ASSERT_EQ(d->Present(), S_OK);
    }
    // The loop ends with the scene closed, and TearDown will end one, so another is opened here.
    ASSERT_EQ(d->BeginScene(), S_OK);
    d->SetTexture(0, nullptr);
    for (GfxTexture* t : tex)
        t->Release();
}

TEST_F(GlDeviceTest, LitMeshGetsAmbientPlusDiffuseTimesNDotL)
{
    Camera(d);
    GfxVertexBuffer* vb = MeshQuad(d);
    GfxIndexBuffer* ib = QuadIndices(d);
    D3DMATERIAL8 m{};
    // Three different strengths make the channels distinguishable: full light gives 255, 127.5 and
    // 63.75, the figures used in the expected colour below.
    m.Diffuse = D3DXCOLOR(1.0f, 0.5f, 0.25f, 1.0f);
    m.Ambient = m.Diffuse;   // as the mesh slots set it
    d->SetMaterial(&m);
    // The second direction has length 2, so its cosine with the normal is 1 / 2. The third shines
    // from behind and must count as 0, not as a negative amount. The last has length 3 and must
    // light like the first, which shows that the device normalises the direction.
    struct Case { D3DXVECTOR3 dir; float ndotl; };
    // The light travels along Direction; the quad's normal points at the eye (-z).
    for (Case c : {Case{{0, 0, 1}, 1.0f}, Case{{0, 1.7320508f, 1}, 0.5f}, Case{{0, 0, -1}, 0.0f}, Case{{0, 0, 3}, 1.0f}}) {
        D3DLIGHT8 l{};
        l.Type = D3DLIGHT_DIRECTIONAL;
        l.Diffuse = D3DXCOLOR(0.5f, 0.5f, 0.5f, 1);
        l.Ambient = D3DXCOLOR(0.2f, 0.2f, 0.2f, 1);
        l.Direction = c.dir;
        d->SetLight(0, &l);
        d->LightEnable(0, TRUE);
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        d->SetVertexShader(FVF_MESHVERTEX);
        d->SetStreamSource(0, vb, 32);
        d->SetIndices(ib, 0);
        ASSERT_EQ(d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), S_OK);
        Read();
        // Ambient and diffuse light add up before the material scales them. At N.L = 0.5 the
        // factor is 0.2 + 0.25 = 0.45, so the pixel should be about 115, 57 and 29.
        float k = 0.2f + 0.5f * c.ndotl;
        ExpectNear(At(400, 300), {int(std::lround(255 * k)), int(std::lround(127.5f * k)), int(std::lround(63.75f * k)), 0}, 1, "lit colour");
    }
    // Back-facing from behind: the default CCW culling drops it.
    D3DXMATRIX turn;
    // Half a turn about y shows the quad's back to the eye and reverses its winding on screen. The
    // vertex format, stream and indices of the last pass are still bound, so the draw needs only
    // the new world matrix.
    D3DXMatrixRotationY(&turn, 3.14159265f);
    d->SetTransform(D3DTS_WORLD, &turn);
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2);
    Read();
    ExpectNear(At(400, 300), {0, 0, 0, 0}, 0, "the back of the quad is culled");
    d->SetStreamSource(0, nullptr, 0);
    d->SetIndices(nullptr, 0);
    vb->Release();
    ib->Release();
}

// Two lights, one a point light with range and attenuation, and the diffuse material taken from
// the vertex colour: the program built for this combination gives the fixed-function sums.
TEST_F(GlDeviceTest, PointAndDirectionalLightsWithTheVertexColourAsMaterial)
{
    Camera(d);
    // Has a colour and no texture coordinates, so its format differs from MeshVertex and the
    // lighting must fetch the diffuse material from the vertex. Six floats and the colour make 28
    // bytes.
    struct Vertex {
        float x, y, z, nx, ny, nz;
        DWORD colour;
    };
    const DWORD kColour = 0xFF80FF40;   // the vertex diffuse: 128, 255, 64
    const Vertex v[4] = {{-1, -1, 0, 0, 0, -1, kColour}, {-1, 1, 0, 0, 0, -1, kColour}, {1, 1, 0, 0, 0, -1, kColour}, {1, -1, 0, 0, 0, -1, kColour}};
    GfxVertexBuffer* vb = nullptr;
    ASSERT_EQ(d->CreateVertexBuffer(sizeof v, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb), S_OK);
    BYTE* p = nullptr;
    vb->Lock(0, 0, &p, 0);
    memcpy(p, v, sizeof v);
    vb->Unlock();
    GfxIndexBuffer* ib = QuadIndices(d);
    D3DMATERIAL8 m{};
    m.Diffuse = D3DXCOLOR(0, 0, 0, 1);   // not used: the vertex colour stands in
    m.Ambient = D3DXCOLOR(1, 1, 1, 1);
    d->SetMaterial(&m);
    d->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    // Only the diffuse source is switched to the vertex colour. The ambient term still uses the
    // white material, so the ambient light reaches the pixel unscaled and equally in the three
    // channels.
    d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    // This light sits in slot 1 and travels away from the visible face, so its share is the
    // ambient 0.1 alone. It stays on for the three cases and shows that the sum runs over both
    // lights.
    D3DLIGHT8 behind{};
    behind.Type = D3DLIGHT_DIRECTIONAL;
    behind.Diffuse = D3DXCOLOR(0.5f, 0.5f, 0.5f, 1);
    behind.Ambient = D3DXCOLOR(0.1f, 0.1f, 0.1f, 1);
    behind.Direction = D3DXVECTOR3(0, 0, -1);   // lights the back: no diffuse
    d->SetLight(1, &behind);
    d->LightEnable(1, TRUE);
    struct Case {
        float range, att0, ambient, diffuse;
        const char* what;
    };
    // The point light sits 2 in front of the quad's centre; lit at the corners (the colour is
    // the vertices'), each sqrt(6) away and at N.L = 2 / sqrt(6).
    const float k = 2.0f / std::sqrt(6.0f);
    // In range, the ambient is 0.1 + 0.2 = 0.3. An attenuation of 2 halves both terms of the point
    // light, which gives 0.1 + 0.1 = 0.2 and a diffuse of 0.25 * k. With range 2 the corners,
    // about 2.45 away, get nothing from it, not even its ambient.
    for (Case c : {Case{10, 1, 0.3f, 0.5f * k, "in range"}, Case{10, 2, 0.2f, 0.25f * k, "attenuated"},
                   Case{2, 1, 0.1f, 0, "out of range"}}) {
        D3DLIGHT8 l{};
        l.Type = D3DLIGHT_POINT;
        l.Diffuse = D3DXCOLOR(0.5f, 0.5f, 0.5f, 1);
        l.Ambient = D3DXCOLOR(0.2f, 0.2f, 0.2f, 1);
        l.Position = D3DXVECTOR3(0, 0, -2);
        l.Range = c.range;
        l.Attenuation0 = c.att0;
        d->SetLight(0, &l);
        d->LightEnable(0, TRUE);
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        d->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
        d->SetStreamSource(0, vb, sizeof(Vertex));
        d->SetIndices(ib, 0);
        ASSERT_EQ(d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), S_OK);
        Read();
        // Works out one channel as ambient plus vertex colour times diffuse, capped at 1. For the
        // channel of 255 in the first case that is 0.3 + 0.408, about 181. The four corners are
        // lit alike, so the centre pixel has the same value as they have.
        auto channel = [&](int vertex) {
            return static_cast<int>(std::lround(255.0f * std::min(1.0f, c.ambient + vertex / 255.0f * c.diffuse)));
        };
        ExpectNear(At(400, 300), {channel(128), channel(255), channel(64), 0}, 1, c.what);
    }
    d->LightEnable(1, FALSE);
    d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    d->SetStreamSource(0, nullptr, 0);
    d->SetIndices(nullptr, 0);
    vb->Release();
    ib->Release();
}

TEST_F(GlDeviceTest, MeshProjectsWhereTheMatricesSay)
{
    Camera(d);
    // With lighting off and no colour in the vertices the diffuse colour defaults to white, so a
    // covered pixel reads 255.
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    GfxVertexBuffer* vb = MeshQuad(d);
    GfxIndexBuffer* ib = QuadIndices(d);
    d->SetVertexShader(FVF_MESHVERTEX);
    d->SetStreamSource(0, vb, 32);
    d->SetIndices(ib, 0);
    d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2);
    Read();
    // x = +-1 at distance 5: yS = cot(0.375), screen half-width = 400 * (yS / aspect) / 5.
    float ys = 1.0f / std::tan(0.375f);
    // With these numbers ys is about 2.54 and half about 152.4, so the right edge lies near x =
    // 552. The checks read 550 and 555, a margin of two pixels on either side that absorbs the
    // rounding of the edge.
    float half = 400.0f * (ys / (800.0f / 600.0f)) / 5.0f;
    int right = 400 + static_cast<int>(std::floor(half)) - 2, outside = 400 + static_cast<int>(std::ceil(half)) + 2;
    EXPECT_EQ(At(right, 300).r, 255) << "inside the right edge";
    EXPECT_EQ(At(outside, 300).r, 0) << "beyond the right edge";
    // The aspect of the projection matches the target, so the top edge is also about 152 pixels
    // from the centre. Row 150, just below that edge, has to be covered.
    EXPECT_EQ(At(400, 300 - static_cast<int>(300.0f * ys / 5.0f) + 2).r, 255) << "+y is up on screen";
    d->SetStreamSource(0, nullptr, 0);
    d->SetIndices(nullptr, 0);
    vb->Release();
    ib->Release();
}

TEST_F(GlDeviceTest, TextureFormatsRoundTripThroughLockAndDraw)
{
    // raw is the texel in its own format and want is the colour it should show after widening to
    // eight bits. In 0xFFDF the green field is 62 of 63, and 62 * 255 / 63 gives 251.
    struct Case { int32_t fmt; uint32_t raw; Rgba want; };
    const Case cases[] = {
        {D3DFMT_R5G6B5, 0xF800, {255, 0, 0, 255}}, {D3DFMT_R5G6B5, 0x07E0, {0, 255, 0, 255}},
        {D3DFMT_R5G6B5, 0x001F, {0, 0, 255, 255}}, {D3DFMT_R5G6B5, 0xFFDF, {255, 251, 255, 255}},
        {D3DFMT_A8R8G8B8, 0xFF123456, {0x12, 0x34, 0x56, 255}}, {D3DFMT_X8R8G8B8, 0x00ABCDEF, {0xAB, 0xCD, 0xEF, 255}},
        {D3DFMT_A1R5G5B5, 0xFC00, {255, 0, 0, 255}}, {D3DFMT_A4R4G4B4, 0xF0F0, {0, 255, 0, 255}},
    };
    SpriteStates();
    // The alpha test stays on with reference 8. The X8R8G8B8 texel has 0 in its unused byte, so it
    // can appear only if the device treats that format as opaque.
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    int x = 0;
    std::vector<GfxTexture*> made;
    std::vector<GfxVertexBuffer*> quads;
    for (const Case& c : cases) {
        // 3x2 with a padded pitch, the texel under test in the middle of the bottom row.
        std::vector<uint32_t> texels(6, 0);
        // Element 4 is column 1 of row 1 in a texture three texels wide. A mistake in the pitch
        // would move it, and the zero texels around it would be read in its place.
        texels[4] = c.raw;
        GfxTexture* t = Texture(3, 2, c.fmt, texels);
        D3DLOCKED_RECT lr{};
        ASSERT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), S_OK);
        uint32_t back = 0;
        // One pitch plus one texel leads to the same texel in the locked memory. Comparing the raw
        // value shows that the format is stored as written, without a trip through another one.
        memcpy(&back, static_cast<uint8_t*>(lr.pBits) + lr.Pitch + GfxFormatBytes(c.fmt), GfxFormatBytes(c.fmt));
        t->UnlockRect(0);
        EXPECT_EQ(back, c.raw);
        d->SetTexture(0, t);
        GfxVertexBuffer* vb = SpriteQuad(static_cast<float>(x), 100, 3, 2);
        DrawScreen(vb);
        made.push_back(t);
        quads.push_back(vb);
        x += 10;
    }
    // One read serves all the cases, since each quad has its own place ten pixels further on. The
    // second loop walks the same positions in the same order.
    Read();
    x = 0;
    for (const Case& c : cases) {
        ExpectNear(At(x + 1, 101), c.want, 1, "texel of each format");
        x += 10;
    }
    d->SetTexture(0, nullptr);
    d->SetStreamSource(0, nullptr, 0);
    for (GfxTexture* t : made)
        t->Release();
    for (GfxVertexBuffer* vb : quads)
        vb->Release();
}

TEST_F(GlDeviceTest, RelockedTextureShowsItsNewTexels)
{
    GfxTexture* t = Texture(2, 2, D3DFMT_R5G6B5, {0xF800, 0xF800, 0xF800, 0xF800});
    SpriteStates();
    d->SetTexture(0, t);
    GfxVertexBuffer* vb = SpriteQuad(0, 0, 2, 2);
    DrawScreen(vb);
    D3DLOCKED_RECT lr{};
    t->LockRect(0, &lr, nullptr, 0);
    // Only the first texel is replaced, by blue. The lock asks for no discard, so the other three
    // must keep their red, which the pixel at (11, 0) confirms.
    static_cast<uint16_t*>(lr.pBits)[0] = 0x001F;
    t->UnlockRect(0);
    GfxVertexBuffer* vb2 = SpriteQuad(10, 0, 2, 2);
    // Both draws come before the one Read, so the first quad has to keep the old texel although
    // the texture changed before the target was read.
    DrawScreen(vb2);
    Read();
    ExpectNear(At(0, 0), {255, 0, 0, 0}, 0, "drawn before the change");
    ExpectNear(At(10, 0), {0, 0, 255, 0}, 0, "drawn after the change");
    ExpectNear(At(11, 0), {255, 0, 0, 0}, 0, "untouched texel");
    d->SetTexture(0, nullptr);
    d->SetStreamSource(0, nullptr, 0);
    vb->Release();
    vb2->Release();
    t->Release();
}

TEST_F(GlDeviceTest, StateBlocksPushAndPopAroundADraw)
{
    // Record the sprite state into two blocks, as a sprite's Restore does (nothing applied).
    DWORD saved = 0, draw = 0;
    // Between BeginStateBlock and EndStateBlock the calls are recorded and not carried out, so
    // SpriteStates fills a block here without touching the device. The check of ALPHABLENDENABLE
    // after the loop confirms this.
    for (DWORD* token : {&saved, &draw}) {
        d->BeginStateBlock();
        SpriteStates();
        d->EndStateBlock(token);
    }
    DWORD v = 0;
    d->GetRenderState(D3DRS_ALPHABLENDENABLE, &v);
    EXPECT_EQ(v, FALSE);
    GfxTexture* t = Texture(1, 1, D3DFMT_A8R8G8B8, {0x80FFFFFF});
    d->SetTexture(0, t);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Capturing refills the block with the device's present values for the states it lists. After
    // that, saved holds the defaults in place of the sprite values it was recorded with, and
    // applying it undoes what draw sets. Capturing after the apply would save the sprite states
    // themselves.
    d->CaptureStateBlock(saved);
    d->ApplyStateBlock(draw);
    GfxVertexBuffer* vb = SpriteQuad(0, 0, 4, 4);
    DrawScreen(vb);
    d->ApplyStateBlock(saved);
    d->GetRenderState(D3DRS_ALPHABLENDENABLE, &v);
    EXPECT_EQ(v, FALSE) << "popped";
    d->GetRenderState(D3DRS_ZENABLE, &v);
    EXPECT_EQ(v, D3DZB_TRUE);
    // Opaque again: the same texel now draws at full strength.
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // The texel has alpha 0x80, so blended over black it gives 128 and unblended 255. The two
    // quads therefore show which states were in force for each draw.
    GfxVertexBuffer* vb2 = SpriteQuad(10, 0, 4, 4);
    DrawScreen(vb2);
    Read();
    ExpectNear(At(1, 1), {128, 128, 128, 0}, 1, "blended under the draw block");
    ExpectNear(At(11, 1), {255, 255, 255, 0}, 0, "opaque after the pop");
    d->DeleteStateBlock(saved);
    d->DeleteStateBlock(draw);
    d->SetTexture(0, nullptr);
    d->SetStreamSource(0, nullptr, 0);
    vb->Release();
    vb2->Release();
    t->Release();
}

TEST_F(GlDeviceTest, ResetKeepsManagedTexturesAndBufferContents)
{
    GfxTexture* t = Texture(2, 1, D3DFMT_A8R8G8B8, {0xFF00FF00, 0xFFFF00FF});
    // SpriteQuad creates this buffer in the default pool. It is kept through both resets and drawn
    // afterwards without being filled again, so the device must preserve its contents as well as
    // those of the texture.
    GfxVertexBuffer* vb = SpriteQuad(50, 50, 2, 1);
    SpriteStates();
    d->SetTexture(0, t);
    DrawScreen(vb);
    // The scene is closed before the resets and opened again after them, so that TearDown still
    // finds one to end.
    d->EndScene();
    // Full screen and back, as Alt+Enter does twice.
    for (BOOL windowed : {FALSE, TRUE}) {
        D3DPRESENT_PARAMETERS pp = Params();
        pp.Windowed = windowed;
        ASSERT_EQ(d->Reset(&pp), S_OK);
    }
    // Starts at 1 so that the FALSE expected below can come only from the device.
    DWORD v = 1;
    d->GetRenderState(D3DRS_ALPHATESTENABLE, &v);
    EXPECT_EQ(v, FALSE) << "a reset brings the defaults back";
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    d->BeginScene();
    // The reset has cleared the render states and the bindings, so they are set once more. The
    // resources themselves are the old ones.
    SpriteStates();
    d->SetTexture(0, t);
    ASSERT_EQ(DrawScreen(vb), S_OK);
    Read();
    ExpectNear(At(50, 50), {0, 255, 0, 0}, 0, "texel 0 after the reset");
    ExpectNear(At(51, 50), {255, 0, 255, 0}, 0, "texel 1 after the reset");
    d->SetTexture(0, nullptr);
    d->SetStreamSource(0, nullptr, 0);
    vb->Release();
    t->Release();
}

TEST_F(GlDeviceTest, FadeQuadUsesTheDefaultStageOps)
{
    // The fade sets only ARG1 to DIFFUSE and relies on COLOROP MODULATE (ARG2 CURRENT = diffuse at
    // stage 0) and ALPHAOP SELECTARG1: black stays black and alpha is the vertex alpha.
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    GfxVertexBuffer* vb = nullptr;
    // These corners lack the half-pixel shift, so the left and top edges pass exactly through
    // pixel centres. The top-left fill rule counts such pixels as covered, and the centres at 800
    // and 600 lie outside the target. That is why the first row and column are checked below.
    const ScreenVertex v[6] = {{0, 0, 0, 1, 0xC8000000, 0, 0}, {800, 0, 0, 1, 0xC8000000, 1, 0}, {800, 600, 0, 1, 0xC8000000, 1, 1},
                               {0, 0, 0, 1, 0xC8000000, 0, 0}, {800, 600, 0, 1, 0xC8000000, 1, 1}, {0, 600, 0, 1, 0xC8000000, 0, 1}};
    d->CreateVertexBuffer(sizeof v, 0, FVF_SCREENVERTEX, D3DPOOL_MANAGED, &vb);
    BYTE* p = nullptr;
    vb->Lock(0, 0, &p, 0);
    memcpy(p, v, sizeof v);
    vb->Unlock();
    ASSERT_EQ(DrawScreen(vb), S_OK);
    Read();
    int expect = 255 - 200;   // white * (1 - 200/255)
    ExpectNear(At(400, 300), {expect, expect, expect, 0}, 1, "fade colour");
    ExpectNear(At(0, 0), {expect, expect, expect, 0}, 1, "top-left pixel covered");
    ExpectNear(At(0, 300), {expect, expect, expect, 0}, 1, "left column covered");
    ExpectNear(At(400, 0), {expect, expect, expect, 0}, 1, "top row covered");
    ExpectNear(At(799, 599), {expect, expect, expect, 0}, 1, "bottom-right pixel covered");
    d->SetStreamSource(0, nullptr, 0);
    vb->Release();
}

// A stand-in translator: the program tokens are ignored; this GLSL blends two streams by c8 and
// colours with c5, which is what the morph shader's plumbing needs.
bool TestTranslator(const DWORD* tokens, size_t count, std::string* glsl, std::string* error)
{
    // The count is tested first, so a list too short to hold a version and an end is not read. On
    // refusal the reason goes into error and glsl is left as it was.
    if (count < 2 || tokens[0] != 0xFFFE0101u) {
        *error = "not vs.1.1";
        return false;
    }
    *glsl = "void VertexProgram()\n{\n"
            "    vec4 r0 = v0 * c[8].x + v3 * c[8].y;\n"
            "    oPos = vec4(r0.x * c[0].x, r0.y * c[1].y, r0.z * c[2].z, 1.0);\n"
            "    oD0 = c[5];\n"
            "    oT0 = vec4(v2.xy, 0.0, 1.0);\n"
            "}\n";
    return true;
}

TEST_F(GlDeviceTest, VertexShaderBlendsTwoStreamsWithItsConstants)
{
    // Stream 0 feeds registers 0 to 2 and stream 1 feeds 3 to 5, each with a position, a normal
    // and texture coordinates. Each stream's registers add up to 32 bytes, the size of MeshVertex,
    // so v0 and v3 are the two positions to be blended.
    const DWORD decl[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(1, D3DVSDT_FLOAT3), D3DVSD_REG(2, D3DVSDT_FLOAT2),
                          D3DVSD_STREAM(1), D3DVSD_REG(3, D3DVSDT_FLOAT3), D3DVSD_REG(4, D3DVSDT_FLOAT3), D3DVSD_REG(5, D3DVSDT_FLOAT2),
                          D3DVSD_END()};
    const DWORD program[] = {0xFFFE0101u, 0u, D3DVS_END_TOKEN};
    GfxVertexProgramToGlsl old = g_pfnVertexProgramToGlsl;
    // The translator is a global hook, so the old one is kept and put back. Translation takes
    // place when the shader is created: without a hook the creation fails, and the draws below
    // still work after the hook has been restored.
    GfxSetVertexProgramTranslator(nullptr);
    DWORD h = 0;
    EXPECT_EQ(d->CreateVertexShader(decl, program, &h, 0), D3DERR_INVALIDCALL) << "no translator installed";
    GfxSetVertexProgramTranslator(TestTranslator);
    ASSERT_EQ(d->CreateVertexShader(decl, program, &h, 0), S_OK);
    GfxSetVertexProgramTranslator(old);

    // Frame A covers the left half of the screen, frame B the right half (clip space).
    const MeshVertex a[3] = {{-1, -1, 0.5f, 0, 0, 0, 0, 0}, {-1, 1, 0.5f, 0, 0, 0, 0, 0}, {0, -1, 0.5f, 0, 0, 0, 0, 0}};
    const MeshVertex b[3] = {{0, -1, 0.5f, 0, 0, 0, 0, 0}, {0, 1, 0.5f, 0, 0, 0, 0, 0}, {1, -1, 0.5f, 0, 0, 0, 0, 0}};
    GfxVertexBuffer* va = nullptr;
    GfxVertexBuffer* vbb = nullptr;
    // The arrays turn into pointers inside the pair, so the size has to come from a. Taking it
    // from pr.second would give the size of a pointer.
    for (auto pr : {std::pair{&va, a}, std::pair{&vbb, b}}) {
        d->CreateVertexBuffer(sizeof a, D3DUSAGE_WRITEONLY, FVF_MESHVERTEX, D3DPOOL_MANAGED, pr.first);
        BYTE* p = nullptr;
        (*pr.first)->Lock(0, 0, &p, 0);
        memcpy(p, pr.second, sizeof a);
        (*pr.first)->Unlock();
    }
    // An identity matrix in c0 to c3 leaves clip-space positions as they are. The test translator
    // reads no more than the diagonal of the first three rows, which is enough for this matrix.
    const float ident[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float colour[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    d->SetVertexShaderConstant(0, ident, 4);
    d->SetVertexShaderConstant(5, colour, 1);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetVertexShader(h);
    d->SetStreamSource(0, va, 32);
    d->SetStreamSource(1, vbb, 32);
    // c8 holds the weight of stream 0 in x and that of stream 1 in y. At 1 the triangle lies
    // wholly on frame A and at 0 wholly on frame B, so a swapped stream or constant would light
    // the other half.
    for (float blend : {1.0f, 0.0f}) {
        const float c8[4] = {blend, 1.0f - blend, 0, 0};
        d->SetVertexShaderConstant(8, c8, 1);
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        ASSERT_EQ(d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), S_OK);
        Read();
        // Pixel (100, 500) is clip position (-0.75, -0.67), inside frame A and outside B; (500,
        // 500) is (0.25, -0.67), the other way round. Checking both also catches a triangle that
        // covers too much.
        bool left = blend == 1.0f;
        EXPECT_EQ(At(100, 500).g, left ? 255 : 0) << "blend " << blend;
        EXPECT_EQ(At(500, 500).g, left ? 0 : 255) << "blend " << blend;
    }
    d->SetStreamSource(0, nullptr, 0);
    d->SetStreamSource(1, nullptr, 0);
    // A vertex format is made current first, so the shader is no longer in use when it is deleted.
    d->SetVertexShader(FVF_MESHVERTEX);
    EXPECT_EQ(d->DeleteVertexShader(h), S_OK);
    va->Release();
    vbb->Release();
}

// The whole road the players take: assembly text, the library's token stream, the device's
// translation, two streams blended by c8, the colour from the constants.
TEST_F(GlDeviceTest, AssembledMorphShaderDrawsBothFrames)
{
    // The first two instructions compute v0 * c8.x + v3 * c8.y. A three-float input is filled up
    // with w = 1, so the blended w is the sum of the weights; it has to be 1, or the division by w
    // would scale the picture.
    const char* text =
        "vs.1.1\n"
        "mul r0, v0, c8.x\n"
        "mad r0, v3, c8.y, r0\n"
        "dp4 oPos.x, r0, c0\n"
        "dp4 oPos.y, r0, c1\n"
        "dp4 oPos.z, r0, c2\n"
        "dp4 oPos.w, r0, c3\n"
        "mov oD0, c5\n"
        "mov oT0.xy, v2\n";
    std::vector<DWORD> tokens;
    std::string error;
    ASSERT_TRUE(VsAssemble(text, strlen(text), &tokens, &error)) << error;
    GfxVertexProgramToGlsl old = g_pfnVertexProgramToGlsl;
    D3DXInstallVertexProgramTranslator();
    const DWORD decl[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(1, D3DVSDT_FLOAT3), D3DVSD_REG(2, D3DVSDT_FLOAT2),
                          D3DVSD_STREAM(1), D3DVSD_REG(3, D3DVSDT_FLOAT3), D3DVSD_REG(4, D3DVSDT_FLOAT3), D3DVSD_REG(5, D3DVSDT_FLOAT2),
                          D3DVSD_END()};
    DWORD h = 0;
    HRESULT hr = d->CreateVertexShader(decl, tokens.data(), &h, 0);
    // The old translator goes back before the result is checked, so a failed creation does not
    // leave the library's translator installed for later tests.
    GfxSetVertexProgramTranslator(old);
    ASSERT_EQ(hr, S_OK);
    const MeshVertex a[3] = {{-1, -1, 0.5f, 0, 0, 0, 0, 0}, {-1, 1, 0.5f, 0, 0, 0, 0, 0}, {0, -1, 0.5f, 0, 0, 0, 0, 0}};
    const MeshVertex b[3] = {{0, -1, 0.5f, 0, 0, 0, 0, 0}, {0, 1, 0.5f, 0, 0, 0, 0, 0}, {1, -1, 0.5f, 0, 0, 0, 0, 0}};
    GfxVertexBuffer* va = nullptr;
    GfxVertexBuffer* vbb = nullptr;
    for (auto pr : {std::pair{&va, a}, std::pair{&vbb, b}}) {
        d->CreateVertexBuffer(sizeof a, D3DUSAGE_WRITEONLY, FVF_MESHVERTEX, D3DPOOL_MANAGED, pr.first);
        BYTE* p = nullptr;
        (*pr.first)->Lock(0, 0, &p, 0);
        memcpy(p, pr.second, sizeof a);
        (*pr.first)->Unlock();
    }
    const float ident[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The colour reaches the pixel from c5 through oD0 alone, since the vertices carry none. Red
    // and blue full with green at zero also shows that the channels keep their order.
    const float colour[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    d->SetVertexShaderConstant(0, ident, 4);
    d->SetVertexShaderConstant(5, colour, 1);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetVertexShader(h);
    d->SetStreamSource(0, va, 32);
    d->SetStreamSource(1, vbb, 32);
    for (float blend : {1.0f, 0.0f}) {
        const float c8[4] = {blend, 1.0f - blend, 0, 0};
        d->SetVertexShaderConstant(8, c8, 1);
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        ASSERT_EQ(d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), S_OK);
        Read();
        bool left = blend == 1.0f;
        // Unlike the single-channel check of the previous test, this compares the full colour, so
        // an uncovered half must be black in each channel.
        ExpectNear(At(100, 500), left ? Rgba{255, 0, 255, 0} : Rgba{0, 0, 0, 0}, 0, "left frame");
        ExpectNear(At(500, 500), left ? Rgba{0, 0, 0, 0} : Rgba{255, 0, 255, 0}, 0, "right frame");
    }
    d->SetStreamSource(0, nullptr, 0);
    d->SetStreamSource(1, nullptr, 0);
    d->SetVertexShader(FVF_MESHVERTEX);
    EXPECT_EQ(d->DeleteVertexShader(h), S_OK);
    va->Release();
    vbb->Release();
}

TEST_F(GlDeviceTest, ZBiasLiftsACoplanarPolygon)
{
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    // The default LESSEQUAL would let the second quad through at equal depth. With LESS it fails,
    // and the later change can be credited to the bias.
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    GfxVertexBuffer* red = SpriteQuad(0, 0, 20, 20, 0xFFFF0000, 0.5f);
    GfxVertexBuffer* green = SpriteQuad(0, 0, 20, 20, 0xFF00FF00, 0.5f);
    DrawScreen(red);
    DrawScreen(green);
    Read();
    ExpectNear(At(10, 10), {255, 0, 0, 0}, 0, "the same depth fails LESS");
    // The shadows' state: no depth written, bias 15.
    d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    // The vertices still say 0.5 and the depth buffer still holds 0.5 from the red quad, so only
    // the bias can make the comparison succeed.
    d->SetRenderState(D3DRS_ZBIAS, 15);
    DrawScreen(green);
    Read();
    ExpectNear(At(10, 10), {0, 255, 0, 0}, 0, "biased towards the eye");
    d->SetStreamSource(0, nullptr, 0);
    red->Release();
    green->Release();
}

TEST_F(GlDeviceTest, MipLevelsAndAddressModesFollowTheStageStates)
{
    // Level 0 red, level 1 green, level 2 blue.
    GfxTexture* t = nullptr;
    // A level count of 0 asks for the whole chain down to one texel: 4, 2 and 1 wide, hence three
    // levels.
    ASSERT_EQ(d->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), S_OK);
    ASSERT_EQ(t->GetLevelCount(), 3u);
    const uint32_t colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (UINT l = 0; l < 3; ++l) {
        D3DLOCKED_RECT lr{};
        t->LockRect(l, &lr, nullptr, 0);
        // The side halves at each level, giving 4, 2 and 1. Each level gets one plain colour, so
        // the colour of a pixel tells which level was sampled.
        UINT n = 4 >> l;
        for (UINT y = 0; y < n; ++y)
            for (UINT x = 0; x < n; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] = colours[l];
        t->UnlockRect(l);
    }
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d->SetTexture(0, t);
    GfxVertexBuffer* small = SpriteQuad(10, 10, 1, 1);   // 4x4 texels on one pixel: level 2
    d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    DrawScreen(small);
    // The shrink and the texture are the same for both quads, so the filter alone decides between
    // level 0 and the level that fits, log2(4) = 2.
    d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    GfxVertexBuffer* small2 = SpriteQuad(20, 10, 1, 1);
    DrawScreen(small2);
    Read();
    ExpectNear(At(10, 10), {255, 0, 0, 0}, 0, "no mip filter reads level 0");
    ExpectNear(At(20, 10), {0, 0, 255, 0}, 0, "point mip filter reads the 1x1 level");

    // A 2x1 texture drawn 8 pixels wide with u from 0 to 2.
    GfxTexture* two = Texture(2, 1, D3DFMT_A8R8G8B8, {0xFFFF0000, 0xFF00FF00});
    d->SetTexture(0, two);
    d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    // The edges enclose pixels 100 to 107 and u grows by 0.25 a pixel. At pixel 104 it is (104 -
    // 99.5) * 0.25 = 1.125: wrapping makes that 0.125, the red texel, and clamping holds it at the
    // green one. Pixel 100 has u = 0.125 and is red in either mode.
    const float l = 99.5f, r = 107.5f, tp = 49.5f, b = 50.5f;
    const ScreenVertex v[6] = {{l, b, 0, 1, 0xFFFFFFFF, 0, 1}, {l, tp, 0, 1, 0xFFFFFFFF, 0, 0}, {r, b, 0, 1, 0xFFFFFFFF, 2, 1},
                               {r, tp, 0, 1, 0xFFFFFFFF, 2, 0}, {r, b, 0, 1, 0xFFFFFFFF, 2, 1}, {l, tp, 0, 1, 0xFFFFFFFF, 0, 0}};
    d->SetVertexShader(FVF_SCREENVERTEX);
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(ScreenVertex));   // default WRAP
    Read();
    ExpectNear(At(104, 50), {255, 0, 0, 0}, 0, "wrap repeats the picture");
    d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(ScreenVertex));
    Read();
    ExpectNear(At(104, 50), {0, 255, 0, 0}, 0, "clamp holds the edge texel");
    ExpectNear(At(100, 50), {255, 0, 0, 0}, 0, "the first texel is where it was");
    d->SetTexture(0, nullptr);
    d->SetStreamSource(0, nullptr, 0);
    small->Release();
    small2->Release();
    two->Release();
    t->Release();
}

TEST_F(GlDeviceTest, ViewportLimitsClearAndDraw)
{
    D3DVIEWPORT8 vp{100, 100, 200, 100, 0, 1};
    ASSERT_EQ(d->SetViewport(&vp), S_OK);
    // No rectangles are given, yet the clear must stop at the viewport, which spans columns 100 to
    // 299 and rows 100 to 199. Outside it the black from SetUp has to survive.
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    // Pre-transformed vertices stay in target pixels whatever the viewport.
    GfxVertexBuffer* vb = SpriteQuad(150, 150, 10, 10, 0xFF00FF00);
    DrawScreen(vb);
    Read();
    ExpectNear(At(99, 150), {0, 0, 0, 0}, 0, "outside the viewport stays");
    ExpectNear(At(100, 100), {255, 0, 0, 0}, 0, "viewport cleared");
    ExpectNear(At(150, 150), {0, 255, 0, 0}, 0, "quad at its target pixel");
    // If the viewport's origin were added to the vertices, the quad would land at (250, 250),
    // outside the viewport. This pixel and its neighbour at 150 fix the edge exactly.
    ExpectNear(At(149, 150), {255, 0, 0, 0}, 0, "and not a pixel left of it");
    // 700 + 200 = 900 runs past the 800 columns of the target, and the device is expected to
    // refuse such a viewport.
    D3DVIEWPORT8 bad{700, 0, 200, 600, 0, 1};
    EXPECT_EQ(d->SetViewport(&bad), D3DERR_INVALIDCALL);
    d->SetStreamSource(0, nullptr, 0);
    vb->Release();
}

}  // namespace
