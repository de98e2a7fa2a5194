// The fade's colours over time, and the 2D batch: order, texture changes, what is skipped.
#include "engine/fade.h"
#include "platform/gfx/resources.h"
#include "tests/unit/ui2d/ui2d_fixture.h"

namespace {

// Checks how fade colours are computed and timed, and what the sprite batch sends to the device.
// The fade tests start a fade at a chosen time, then either recompute the vertex colours directly
// or run frames and read the draws recorded in SprLog. The batch tests load sprites into numbered
// slots, give them small shared textures and call DrawSpriteBatch. The log is shared state, so it
// is replaced just before a batch is measured.
TEST(FadeColour, ChannelsRoundHalfUpAndClamp)
{
    // 0.5 * 255 is 127.5, which rounds up to 128, or 0x80.
    EXPECT_EQ(FadeColourToARGB(0, 0, 0, 0.5f), 0x80000000u);
    EXPECT_EQ(FadeColourToARGB(0, 0, 0, 1.0f), 0xFF000000u);
    EXPECT_EQ(FadeColourToARGB(0, 0, 0, 0.0f), 0x00000000u);
    // Red 2.0 and alpha 1.5 clamp to FF, green -1.0 clamps to 00, and blue 0.5 rounds to 80.
    EXPECT_EQ(FadeColourToARGB(2.0f, -1.0f, 0.5f, 1.5f), 0xFFFF0080u);
}

class FadeTest : public UiTest {};

TEST_F(FadeTest, ColourAtKnownTimes)
{
    ASSERT_NE(g_pFadeVB, nullptr) << "made at the device restore";
    EXPECT_EQ(g_aFadeVertices[0].colour, 0xC8000000u);
    struct Case { int dir; float t, d; uint32_t argb; };
    // Alpha falls as 1 - t/d for direction 0 and rises as t/d for direction 1. At 1 of 4 that
    // leaves 0.75 * 255 = 191.25, rounded to 0xBF.
    const Case cases[] = {
        {0, 0.0001f, 5.0f, 0xFF000000u}, {0, 2.5f, 5.0f, 0x80000000u}, {0, 5.0f, 5.0f, 0x00000000u},
        {1, 2.5f, 5.0f, 0x80000000u},    {1, 5.0f, 5.0f, 0xFF000000u}, {0, 1.0f, 4.0f, 0xBF000000u},
    };
    for (const Case& c : cases) {
        if (c.dir == 0)
            StartFadeIn(c.t, c.d);
        else
            StartFadeOut(c.t, c.d);
        // Works from the time and duration just set, so no frame has to run first.
        UpdateFadeColours();
        for (const ScreenVertex& v : g_aFadeVertices)
            EXPECT_EQ(v.colour, c.argb) << c.dir << " " << c.t;
    }
}

TEST_F(FadeTest, TimeLineAndDrawing)
{
    StartFadeIn(0.0f, 5.0f);
    SprLog().bEnabled = true;
    driver.RunFrame(0.1);
    EXPECT_EQ(g_fFadeTime, 0.0f) << "a fade started at 0 never runs";
    EXPECT_TRUE(SprLog().draws.empty());

    // Time 0 means that no fade is running, so a fade has to start slightly above it.
    StartFadeIn(0.0001f, 0.25f);
    driver.RunFrame(0.1);
    EXPECT_GT(g_fFadeTime, 0.0f);
    ASSERT_EQ(SprLog().draws.size(), 1u);
    EXPECT_EQ(SprLog().draws[0].vb, g_pFadeVB);
    EXPECT_EQ(SprLog().draws[0].triangles, 2u);
    EXPECT_EQ(SprLog().draws[0].alphaBlend, 1u);
    // Five frames of 0.1 add up to 0.5, past the duration of 0.25, and the time falls back to 0.
    driver.RunFrames(4, 0.1);
    EXPECT_EQ(g_fFadeTime, 0.0f) << "over once the time passes the duration";
    SprLog().draws.clear();
    driver.RunFrame(0.1);
    EXPECT_TRUE(SprLog().draws.empty());
}

TEST_F(FadeTest, RestoreEndsAFadeAndBringsBackTheFullScreen)
{
    StartFadeIn(0.0001f, 3.0f);
    // The last two arguments are the far corner, not a size: the right edge lands at 500, not at
    // 300 + 500.
    SetFadeRect(300, 400, 500, 500);
    EXPECT_FLOAT_EQ(g_aFadeVertices[2].x, 500.0f);
    EXPECT_FLOAT_EQ(g_aFadeVertices[5].y, 500.0f);
    g_App.ReleaseDeviceResources();
    g_App.RestoreDeviceResources();
    EXPECT_EQ(g_fFadeTime, 0.0f);
    EXPECT_FLOAT_EQ(g_aFadeVertices[2].x, 800.0f);
    EXPECT_FLOAT_EQ(g_aFadeVertices[2].y, 600.0f);
    EXPECT_FLOAT_EQ(g_aFadeVertices[0].z, 0.0f);
}

// The fixture keeps one reference to each texture it makes, apart from the references its sprites
// hold.
class BatchTest : public UiTest {
protected:
    GfxTexture* Tex()
    {
        GfxTexture* t = nullptr;
        SprCreateTexture(g_App.m_pDevice, 4, 4, D3DFMT_A8R8G8B8, &t);
        m_aTex.push_back(t);
        return t;
    }
    // A picture sprite with the given texture, placed.
    void Picture(int n, GfxTexture* tex, bool visible = true)
    {
        CSprite* s = S(n);
        std::vector<uint8_t> tga = TgaHeader(2, 1, 1, 32, true);
        tga.insert(tga.end(), {1, 2, 3, 255});
        std::string f = WriteFixture("p.tga", tga);
        ASSERT_EQ(s->Load(g_App.m_pDevice, &g_App.m_Caps, f.c_str(), 0, SpriteRect{0, 1, 1, 0}, 1, 1, 0, visible), 0);
        // The texture that Load made from the file is dropped to make room for the test's own, so
        // that sprites can share one.
        SprReleaseTexture(&s->m_pTexture);
        // Without this the sprite's release and the fixture's TearDown would both give up the same
        // single reference.
        tex->AddRef();   // the sprite holds its own reference
        s->m_pTexture = tex;
        s->SetPos(0, 0);
    }
    void TearDown() override
    {
        for (GfxTexture*& t : m_aTex)
            SprReleaseTexture(&t);
        UiTest::TearDown();
    }
    std::vector<GfxTexture*> m_aTex;
};

// The slots are filled out of order, 12 before 5 and 6, so the expected order can come only from
// the numbers.
TEST_F(BatchTest, NumberOrderAndOneTextureChangePerRun)
{
    GfxTexture* a = Tex();
    GfxTexture* b = Tex();
    Picture(12, b);
    Picture(5, a);
    Picture(6, a);
    Picture(7, b, false);   // loaded, hidden: not drawn
    SprLog() = SprDeviceLog();
    SprLog().bEnabled = true;
    g_App.DrawSpriteBatch();
    ASSERT_EQ(SprLog().draws.size(), 3u);
    EXPECT_EQ(SprLog().draws[0].vb, S(5)->m_pVB);
    EXPECT_EQ(SprLog().draws[1].vb, S(6)->m_pVB);
    EXPECT_EQ(SprLog().draws[2].vb, S(12)->m_pVB) << "the higher number is painted over";
    // The textures run a, a, b in drawing order, which needs two sets for three draws.
    EXPECT_EQ(SprLog().nSetTexture, 2) << "5 and 6 share a texture";
    EXPECT_EQ(SprLog().nCaptures, 1);
    EXPECT_EQ(SprLog().nApplies, 2);
    EXPECT_EQ(g_App.m_iObjectsDrawn, 3);
    EXPECT_EQ(g_App.m_iPolysDrawn, 6);
}

TEST_F(BatchTest, EmptyBatchTouchesNoStateAndZeroTrianglesStillOpensIt)
{
    SprLog() = SprDeviceLog();
    g_App.DrawSpriteBatch();
    EXPECT_EQ(SprLog().nStateCalls, 0);
    Picture(3, Tex());
    // The sprite stays loaded and visible, so the batch still captures state for it although it
    // has nothing to draw.
    S(3)->m_nTriangles = 0;
    SprLog() = SprDeviceLog();
    SprLog().bEnabled = true;
    g_App.DrawSpriteBatch();
    EXPECT_EQ(SprLog().nCaptures, 1);
    EXPECT_TRUE(SprLog().draws.empty());
}

TEST_F(BatchTest, TheFirstSpriteAlwaysSetsItsTexture)
{
    GfxTexture* a = Tex();
    Picture(3, a);
    // The remembered texture equals the first sprite's. A batch that trusted it would skip the set
    // and draw with whatever the device has bound.
    g_pLastSpriteTexture = a;   // left over from an earlier pass
    SprLog() = SprDeviceLog();
    SprLog().bEnabled = true;
    g_App.DrawSpriteBatch();
    EXPECT_EQ(SprLog().nSetTexture, 1);
    ASSERT_EQ(SprLog().draws.size(), 1u);
    EXPECT_EQ(SprLog().draws[0].texture, a);
}

TEST_F(BatchTest, ReleaseAllSpritesKeepsTheCursors)
{
    Picture(3, Tex());
    CSprite* c = g_App.m_apCursorSprites[0];
    GfxTexture* t = Tex();
    std::vector<uint8_t> tga = TgaHeader(2, 1, 1, 32, true);
    tga.insert(tga.end(), {1, 2, 3, 255});
    std::string f = WriteFixture("c.tga", tga);
    ASSERT_EQ(c->Load(g_App.m_pDevice, &g_App.m_Caps, f.c_str(), 0, SpriteRect{0, 32, 32, 0}, 32, 32, 0, 1), 0);
    (void)t;
    g_App.ReleaseAllSprites();
    EXPECT_FALSE(S(3)->IsLoaded());
    EXPECT_EQ(S(3)->m_bVisible, 0);
    EXPECT_TRUE(c->IsLoaded());
}

}  // namespace
