// Text in a system font: the texture's size rules, the cells packed left to right with a pixel
// between them, the texels white with the coverage as alpha, the extent, and the drawing's
// glyph counts and flushes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/gdi_font.h"
#include "engine/sprite_device.h"
#include "platform/gfx/null_device.h"

namespace {

class GdiFontTest : public ::testing::Test {
protected:
    NullDevice* Make(DWORD maxTexture = 4096)
    {
        std::vector<GfxAdapterDesc> adapters = {NullDefaultAdapter()};
        for (auto& d : adapters[0].deviceTypes) d.caps.MaxTextureWidth = d.caps.MaxTextureHeight = maxTexture;
        m_pSystem = std::make_unique<NullSystem>(adapters);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 800;
        pp.BackBufferHeight = 600;
        pp.Windowed = 1;
        GfxDevice* d = nullptr;
        EXPECT_TRUE(SUCCEEDED(m_pSystem->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &d)));
        m_pDevice = static_cast<NullDevice*>(d);
        return m_pDevice;
    }
    void TearDown() override
    {
        if (m_pDevice) m_pDevice->Release();
    }
    uint16_t Texel(const CGdiFont& f, int x, int y)
    {
        D3DLOCKED_RECT lr{};
        EXPECT_EQ(f.m_pTexture->LockRect(0, &lr, nullptr, 0), S_OK);
        uint16_t v = *reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch + x * 2);
        f.m_pTexture->UnlockRect(0);
        return v;
    }
    std::unique_ptr<NullSystem> m_pSystem;
    NullDevice* m_pDevice = nullptr;
};

}  // namespace

TEST(GdiFontSize, TextureSizeByHeight)
{
    const int cases[][2] = {{8, 256}, {20, 256}, {21, 512}, {40, 512}, {41, 1024}, {200, 1024}};
    for (const auto& c : cases) EXPECT_EQ(CGdiFont::TextureSizeFor(c[0]), c[1]) << c[0];
}

TEST_F(GdiFontTest, CellsPackLeftToRightAndTheTexelsAreWhiteWithTheCoverage)
{
    CGdiFont f("Arial", 12, 0);
    ASSERT_EQ(f.Create(Make()), S_OK);
    ASSERT_NE(f.m_pTexture, nullptr);
    EXPECT_EQ(f.m_iTexWidth, 256);
    EXPECT_EQ(f.m_pTexture->m_iFormat, D3DFMT_A4R4G4B4);
    EXPECT_EQ(f.m_pTexture->GetLevelCount(), 1u);
    EXPECT_EQ(f.m_fTextScale, 1.0f);
    // 12 points at 96 pixels an inch: characters 16 pixels high, cells of the font's line.
    const float W = 256.0f;
    auto px = [&](int c, int k) { return f.m_afTexCoords[c - 32][k] * W; };
    float cellH = px(32, 3) - px(32, 1);
    EXPECT_GE(cellH, 16.0f);
    EXPECT_LE(cellH, 22.0f);
    EXPECT_EQ(px(32, 0), 0.0f);
    EXPECT_EQ(px(32, 1), 0.0f);
    // Each cell starts a pixel after the one before, or at the left of the next row.
    int rows = 1;
    for (int c = 33; c <= 126; ++c) {
        if (px(c, 1) > px(c - 1, 1)) {
            ++rows;
            EXPECT_EQ(px(c, 0), 0.0f) << c;
            EXPECT_EQ(px(c, 1), px(c - 1, 3) + 1.0f) << c;
            EXPECT_GT(px(c - 1, 2) + (px(c, 2) - px(c, 0)) + 1.0f, W) << "the row was full at " << c;
        } else {
            EXPECT_EQ(px(c, 0), px(c - 1, 2) + 1.0f) << c;
        }
        EXPECT_GT(px(c, 2), px(c, 0)) << c;
    }
    EXPECT_GE(rows, 3);
    EXPECT_EQ(f.m_afTexCoords[127 - 32][2], 0.0f) << "only 32-126 have cells";
    // Inside 'W': coverage as alpha on white; the gap after a cell and the space stay clear.
    int lit = 0;
    for (int y = static_cast<int>(px('W', 1)); y < static_cast<int>(px('W', 3)); ++y)
        for (int x = static_cast<int>(px('W', 0)); x < static_cast<int>(px('W', 2)); ++x) {
            uint16_t t = Texel(f, x, y);
            if (t) {
                ++lit;
                EXPECT_EQ(t & 0x0FFF, 0x0FFF) << "white";
            }
        }
    EXPECT_GT(lit, 20);
    int gapX = static_cast<int>(px('W', 2));
    for (int y = static_cast<int>(px('W', 1)); y < static_cast<int>(px('W', 3)); ++y) EXPECT_EQ(Texel(f, gapX, y), 0);
    for (int y = 0; y < static_cast<int>(cellH); ++y)
        for (int x = 0; x < static_cast<int>(px(32, 2)); ++x) EXPECT_EQ(Texel(f, x, y), 0) << "the space";
}

TEST_F(GdiFontTest, ASmallerCardScalesTheTextAndBoldWidens)
{
    CGdiFont big("Arial", 48, 0);
    ASSERT_EQ(big.Create(Make(512)), S_OK);
    EXPECT_EQ(big.m_iTexWidth, 512);
    EXPECT_EQ(big.m_fTextScale, 0.5f);
    CGdiFont regular("Arial", 24, 0), bold("Arial", 24, GDIFONT_BOLD);
    ASSERT_EQ(regular.Create(m_pDevice), S_OK);
    ASSERT_EQ(bold.Create(m_pDevice), S_OK);
    // Half the size at half the scale: the same cells in texels as the 24-point font.
    EXPECT_NEAR(big.m_afTexCoords['M' - 32][2] - big.m_afTexCoords['M' - 32][0],
                regular.m_afTexCoords['M' - 32][2] - regular.m_afTexCoords['M' - 32][0], 2.0f / 512);
    EXPECT_GT(bold.m_afTexCoords['M' - 32][2] - bold.m_afTexCoords['M' - 32][0],
              regular.m_afTexCoords['M' - 32][2] - regular.m_afTexCoords['M' - 32][0]);
}

TEST_F(GdiFontTest, ExtentAndDrawing)
{
    CGdiFont f("Arial", 12, 0);
    ASSERT_EQ(f.Create(Make()), S_OK);
    SIZE s{};
    EXPECT_EQ(f.GetTextExtent(nullptr, &s), E_FAIL);
    EXPECT_EQ(f.GetTextExtent("A", nullptr), E_FAIL);
    ASSERT_EQ(f.GetTextExtent("AB\nA\x01", &s), S_OK);
    auto cw = [&](int c) { return (f.m_afTexCoords[c - 32][2] - f.m_afTexCoords[c - 32][0]) * 256.0f; };
    EXPECT_EQ(s.cx, static_cast<int32_t>(cw('A') + cw('B'))) << "the widest line";
    EXPECT_EQ(s.cy, static_cast<int32_t>(2 * (f.m_afTexCoords[0][3] - f.m_afTexCoords[0][1]) * 256.0f));

    ASSERT_EQ(f.Restore(), S_OK);
    m_pDevice->BeginScene();
    uint64_t before = m_pDevice->m_nPrimitives;
    ASSERT_EQ(f.DrawText(10, 10, 0xFFFFFFFF, "Hi\nX\xA0"), S_OK);
    EXPECT_EQ(m_pDevice->m_nPrimitives - before, 6u) << "three glyphs; code 160 has no cell";
    // World text flushes before its larger vertices would overflow the buffer.
    std::string many(300, 'a');
    int draws = m_pDevice->m_nDraws;
    before = m_pDevice->m_nPrimitives;
    ASSERT_EQ(f.Render3DText(many.c_str(), GDIFONT_CENTERED | GDIFONT_TWOSIDED), S_OK);
    EXPECT_EQ(m_pDevice->m_nDraws - draws, 2);
    EXPECT_EQ(m_pDevice->m_nPrimitives - before, 600u);
    EXPECT_EQ(GDIFONT_MAX_3D_GLYPHS, 262);
    before = m_pDevice->m_nPrimitives;
    ASSERT_EQ(f.DrawTextScaled(-1.0f, 1.0f, 0.5f, 0.05f, 0.05f, 0xFFFFFFFF, "ok"), S_OK);
    EXPECT_EQ(m_pDevice->m_nPrimitives - before, 4u);
    m_pDevice->EndScene();
    f.Invalidate();
    EXPECT_EQ(f.m_pVB, nullptr);
}

// Viewport units run like clip space: x -1 to 1 left to right, y 1 at the top to -1 at the
// bottom; a glyph's top-left corner is the pen, less the half texel that maps texels to pixels.
TEST_F(GdiFontTest, ScaledTextStartsWhereTheViewportUnitsSay)
{
    CGdiFont f("Arial", 12, 0);
    ASSERT_EQ(f.Create(Make()), S_OK);   // an 800 x 600 viewport
    ASSERT_EQ(f.Restore(), S_OK);
    const struct {
        float x, y;
        float px, py;   // the pen on the screen
    } cases[] = {{-1, 1, 0, 0}, {-0.5f, 0.5f, 200, 150}, {0, 0, 400, 300}, {0.5f, -0.5f, 600, 450}, {0, -1, 400, 600}};
    m_pDevice->BeginScene();
    for (const auto& c : cases) {
        ASSERT_EQ(f.DrawTextScaled(c.x, c.y, 0.5f, 0.05f, 0.05f, 0xFFFFFFFF, "A"), S_OK);
        BYTE* bytes = nullptr;
        ASSERT_EQ(f.m_pVB->Lock(0, 0, &bytes, 0), S_OK);
        ScreenVertex corner;   // the second corner of the first triangle: top left
        std::memcpy(&corner, bytes + sizeof(ScreenVertex), sizeof corner);
        f.m_pVB->Unlock();
        EXPECT_FLOAT_EQ(corner.x, c.px - 0.5f) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(corner.y, c.py - 0.5f) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(corner.z, 0.5f);
    }
    m_pDevice->EndScene();
}
