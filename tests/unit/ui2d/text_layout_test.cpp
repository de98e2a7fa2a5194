// Text sprites: glyph quads, advances, line feeds, skipped codes, bounds and the 300-quad limit.
#include "tests/unit/ui2d/ui2d_fixture.h"

namespace {

std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

class TextLayoutTest : public UiTest {
protected:
    // Uses sprite 10 throughout and sets it up again on each call, so a test can go through
    // several fonts. The check is an EXPECT because an ASSERT cannot be used in a function that
    // returns a value.
    CSprite* Text(int font)
    {
        CSprite* s = S(10);
        EXPECT_EQ(s->InitText(g_App.m_pDevice, &g_App.m_Caps, Font(font), 1, 1), S_OK);
        return s;
    }
};

TEST(CharAdvance, TableValuesAndUnsignedCodes)
{
    EXPECT_EQ(GetCharAdvance(0, 'A'), 21);
    EXPECT_EQ(GetCharAdvance(0, 146), 32);
    // Where char is signed this is -110; used directly as an index it would read in front of the
    // table.
    EXPECT_EQ(GetCharAdvance(0, static_cast<char>(146)), 32) << "a signed char is taken as its byte";
    EXPECT_EQ(GetCharAdvance(1, 'M'), 19);
    EXPECT_EQ(GetCharAdvance(2, 168), 7);
    EXPECT_EQ(GetCharAdvance(7, 'A'), 21) << "other types use type 0";
    // The three fonts are added up so that one check covers them all: these codes have no width in
    // any.
    for (int c : {0, 10, 31, 169, 183, 185, 191})
        EXPECT_EQ(GetCharAdvance(0, c) + GetCharAdvance(1, c) + GetCharAdvance(2, c), 0) << c;
    // The Cyrillic letters of code page 1251: look-alikes advance as their Latin letters.
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(GetCharAdvance(t, 0xC0), GetCharAdvance(t, 'A')) << "А, type " << t;
        EXPECT_EQ(GetCharAdvance(t, 0xEE), GetCharAdvance(t, 'o')) << "о, type " << t;
        EXPECT_EQ(GetCharAdvance(t, 0xB8), GetCharAdvance(t, 'e')) << "ё, type " << t;
        // Any letter with a zero advance would be drawn under the one after it.
        for (int c = 0xC0; c <= 0xFF; ++c)
            EXPECT_GT(GetCharAdvance(t, c), 0) << c << ", type " << t;
    }
}

TEST_F(TextLayoutTest, TwoLettersInFont0)
{
    CSprite* s = Text(0);
    s->SetText(0, 0, 0xFF112233, "AB");
    // Two triangles a glyph with no shared corners, so six vertices each. The second glyph starts
    // at index 6.
    ASSERT_EQ(s->m_nTriangles, 4u);
    ASSERT_EQ(s->m_aVertices.size(), 12u);
    // Index 1 is the top left corner. The half pixel subtracted lines texels up with pixels on a
    // Direct3D 9 screen.
    EXPECT_FLOAT_EQ(s->m_aVertices[1].x, -0.5f);
    EXPECT_FLOAT_EQ(s->m_aVertices[1].y, -0.5f);
    // B starts at the advance of A, 21 - 0.5, although the cell of A is 32 wide; neighbouring
    // cells overlap.
    EXPECT_FLOAT_EQ(s->m_aVertices[7].x, 20.5f);
    EXPECT_FLOAT_EQ(s->m_aVertices[6].y, 23.5f) << "cell height 24";
    EXPECT_FLOAT_EQ(s->m_aVertices[8].x, 52.5f) << "whole 32-pixel cell";
    EXPECT_EQ(s->m_aVertices[0].colour, 0xFF112233u);
    EXPECT_FLOAT_EQ(s->m_aVertices[0].z, 0.9f);
    EXPECT_FLOAT_EQ(s->m_aVertices[0].rhw, 1.0f);
    // 'A' is code 65: column 5, row 3 of the 1024x512 sheet.
    EXPECT_FLOAT_EQ(s->m_aVertices[1].u, 160.0f / 1024.0f);
    // Three rows of 24 pixels down is 72, as five cells of 32 across is 160 above.
    EXPECT_FLOAT_EQ(s->m_aVertices[1].v, 72.0f / 512.0f);
    EXPECT_EQ(s->m_rcBounds.left, 0);
    EXPECT_EQ(s->m_rcBounds.top, 0);
    // The advance of A plus a whole cell, 21 + 32. The bounds are taken without the half-pixel
    // shift of the vertices.
    EXPECT_EQ(s->m_rcBounds.right, 53);
    EXPECT_EQ(s->m_rcBounds.bottom, 24);
    const std::vector<uint8_t>* dev = SprVertexBufferBytes(s->m_pVB);
    ASSERT_NE(dev, nullptr);
    // Checked before the compare, which would otherwise read past a buffer that is too small.
    ASSERT_GE(dev->size(), 12u * sizeof(ScreenVertex));
    EXPECT_EQ(memcmp(dev->data(), s->m_aVertices.data(), 12u * sizeof(ScreenVertex)), 0)
        << "the device copy holds what the layout made";
}

TEST_F(TextLayoutTest, LineFeedsReturnToTheStartAndDropOneLine)
{
    struct Case { int font; float drop; };
    // The drop equals the cell height of the font: 24 in the large one, 16 in the other two.
    for (Case c : {Case{0, 24.0f}, Case{1, 16.0f}, Case{2, 16.0f}}) {
        CSprite* s = Text(c.font);
        s->SetText(100, 50, 0xFFFFFFFF, "AB\nC");
        ASSERT_EQ(s->m_nTriangles, 6u) << c.font;
        // The line feed makes no quad, so C is the third glyph and its top left corner is vertex 2
        // * 6 + 1.
        EXPECT_FLOAT_EQ(s->m_aVertices[13].x, 99.5f) << c.font;
        EXPECT_FLOAT_EQ(s->m_aVertices[13].y, 49.5f + c.drop) << c.font;
        // The shadow pass goes back to its own start, 2 to the right.
        Font(c.font)->m_dwShadowColour = 0xFF000001;
        // Shadow quads come first in the list, so vertex 7 is the shadow of B: 100 + 2 - 0.5
        // across and 50 + 2 - 0.5 down, plus the drop.
        s->SetShadowText(100, 50, "A\nB");
        EXPECT_FLOAT_EQ(s->m_aVertices[7].x, 101.5f) << c.font;
        EXPECT_FLOAT_EQ(s->m_aVertices[7].y, 51.5f + c.drop) << c.font;
    }
}

TEST_F(TextLayoutTest, ControlCodesDrawNothingAndDoNotMove)
{
    CSprite* s = Text(0);
    // The string is split because B is a hex digit and would otherwise be read as part of the
    // escape before it.
    s->SetText(0, 0, 0xFFFFFFFF, "A\x01\x1f" "B");
    ASSERT_EQ(s->m_nTriangles, 4u);
    EXPECT_FLOAT_EQ(s->m_aVertices[7].x, 20.5f);
    // 255 is я: drawn from the last cell, row 12 of the large sheet, and advancing.
    s->SetText(0, 0, 0xFFFFFFFF, "\xff" "B");
    ASSERT_EQ(s->m_nTriangles, 4u);
    EXPECT_FLOAT_EQ(s->m_aVertices[1].v, 288.0f / 512.0f);
    EXPECT_FLOAT_EQ(s->m_aVertices[7].x, GetCharAdvance(0, 255) - 0.5f);
    // 0x92 is 146. The sign-extended form would be a negative code, yet it must give one full cell
    // of 32.
    s->SetText(0, 0, 0xFFFFFFFF, "\x92");
    EXPECT_EQ(s->m_rcBounds.right, 32);
    // With no glyph drawn the bounds keep their starting values. Left lies beyond right and top
    // beyond bottom, so no point is inside.
    s->SetText(5, 5, 0xFFFFFFFF, "\x01\x02\n\x03");
    EXPECT_EQ(s->m_nTriangles, 0u);
    EXPECT_EQ(s->m_rcBounds.left, 6000);
    EXPECT_EQ(s->m_rcBounds.top, 8000);
    EXPECT_EQ(s->m_rcBounds.right, 0);
    EXPECT_EQ(s->m_rcBounds.bottom, 0);
    s->SetText(5, 5, 0xFFFFFFFF, "");
    EXPECT_EQ(s->m_nTriangles, 0u);
}

TEST_F(TextLayoutTest, NegativeAndFractionalPositionsTruncateTowardZero)
{
    CSprite* s = Text(1);
    s->SetText(-3.7f, 2.9f, 0xFFFFFFFF, "A");
    // Rounding down would give -4; the conversion to int drops the fraction instead.
    EXPECT_EQ(s->m_rcBounds.left, -3);
    EXPECT_EQ(s->m_rcBounds.top, 2);
    EXPECT_EQ(s->m_rcBounds.right, 20);
    // 2.9 plus the cell height of 16 is 18.9, cut to 18.
    EXPECT_EQ(s->m_rcBounds.bottom, 18);
}

TEST_F(TextLayoutTest, QuadLimitOfThreeHundred)
{
    struct Case { int chars; bool shadow; uint32_t quads; int lettersInBounds; int stored; };
    // The 300 quads are shared by the shadow and the letters. A plain text stops at 299
    // characters, which leaves room for the zero in a 300-byte buffer. A glyph that fills the last
    // quad is drawn but does not widen the bounds.
    const Case cases[] = {
        {299, false, 299, 299, 299},
        {400, false, 299, 299, 299},   // cut to what the sprite holds
        {200, true, 300, 99, 200},     // 200 shadow quads, first 100 letters, the last not bounded
        {150, true, 300, 149, 150},    // every letter, the last outside the bounds
        {149, true, 298, 149, 149},
    };
    for (const Case& c : cases) {
        CSprite* s = Text(0);
        Font(0)->m_dwShadowColour = 0xFF000000;
        Font(0)->m_dwTextColour = 0xFFFFFFFF;
        std::string text = Repeat('A', c.chars);
        if (c.shadow)
            s->SetShadowText(0, 0, text.c_str());
        else
            s->SetText(0, 0, 0xFFFFFFFF, text.c_str());
        EXPECT_EQ(s->m_nTriangles, c.quads * 2) << c.chars;
        EXPECT_EQ(s->m_aVertices.size(), c.quads * 6) << c.chars;
        EXPECT_EQ(static_cast<int>(strlen(s->m_szText)), c.stored) << c.chars;
        // The last bounded letter starts after the advances of those before it and takes a whole
        // cell: for 99 letters, 98 * 21 + 32 = 2090.
        EXPECT_EQ(s->m_rcBounds.right, (c.lettersInBounds - 1) * 21 + 32) << c.chars;
        if (c.shadow) {
            // The pass drawn later covers the earlier one, so the shadow colour has to be at the
            // front of the list.
            std::vector<uint32_t> colours = QuadColours(10);
            EXPECT_EQ(colours.front(), 0xFF000000u) << "the shadow is drawn first";
            EXPECT_EQ(colours.back(), 0xFFFFFFFFu);
        }
    }
}

TEST_F(TextLayoutTest, DirectDrawingFlushesEveryThreeHundredQuads)
{
    CTextureFont* f = Font(2);
    GfxTexture* sheet = nullptr;
    ASSERT_EQ(SprCreateTexture(g_App.m_pDevice, 512, 256, D3DFMT_A8R8G8B8, &sheet), S_OK);
    // The font belongs to the fixture, so its own sheet is kept and put back at the end.
    GfxTexture* old = f->m_pTexture;
    f->m_pTexture = sheet;
    // The log is emptied before it is switched on, so the draws counted below come from this test.
    SprLog() = SprDeviceLog();
    SprLog().bEnabled = true;
    std::string text = Repeat('x', 700);
    EXPECT_EQ(f->DrawText(0, 0, 0xFFFFFF00, text.c_str(), 0), S_OK);
    // 700 glyphs are sent as 300 + 300 + 100 quads, at two triangles each.
    ASSERT_EQ(SprLog().draws.size(), 3u);
    EXPECT_EQ(SprLog().draws[0].triangles, 600u);
    EXPECT_EQ(SprLog().draws[1].triangles, 600u);
    EXPECT_EQ(SprLog().draws[2].triangles, 200u);
    SprLog().draws.clear();
    // Both passes are far below the limit, yet each one flushes its own batch.
    EXPECT_EQ(f->DrawShadowed(4, 2, "fps"), S_OK);
    EXPECT_EQ(SprLog().draws.size(), 2u) << "shadow pass, then the text";
    // Put back before the test's sheet is released, so the font is not left pointing at a freed
    // texture.
    f->m_pTexture = old;
    SprReleaseTexture(&sheet);
}

TEST_F(TextLayoutTest, LoweredCapsShrinkTheCells)
{
    // A copy, so that the lowered width does not reach the other users of the application's caps.
    D3DCAPS8 caps = g_App.m_Caps;
    caps.MaxTextureWidth = 512;
    CTextureFont f;
    f.Create(g_App.m_pDevice, &caps, "interface\\missing.tga", 0);
    EXPECT_EQ(f.m_nTexWidth, 512);
    EXPECT_EQ(f.m_nTexHeight, 512);
    // The cell shrinks with the sheet: 32 * 512 / 1024 is 16. The height of 512 was within the
    // limit, so 24 stays.
    EXPECT_FLOAT_EQ(f.CellWidth('A'), 16.0f);
    EXPECT_FLOAT_EQ(f.CellHeight('A'), 24.0f) << "the 1024x512 sheet keeps its shape in a square";
    // The table starts at the space, code 32. Coordinates are fractions of the sheet, so they stay
    // right when it is scaled down.
    EXPECT_FLOAT_EQ(f.m_afTexCoords['A' - 32][0], 160.0f / 1024.0f) << "coordinates from the assumed size";
    EXPECT_EQ(f.m_pTexture, nullptr) << "a missing sheet leaves the font without one";
}

TEST_F(TextLayoutTest, ThreeDTextLaysOutUpwardWithoutBounds)
{
    CSprite* s = S(11);
    ASSERT_EQ(s->Init3DText(g_App.m_pDevice, &g_App.m_Caps, Font(1)), S_OK);
    // Heights count upward from 0 here: the second argument, 2, does not show in them, while the
    // third is the z of the vertices.
    s->Set3DText(1, 2, 3, 0, 0, 0, 1.0f, "A\nB");
    ASSERT_EQ(s->m_a3DVertices.size(), 12u);
    EXPECT_FLOAT_EQ(s->m_a3DVertices[1].y, 16.0f) << "top of the first glyph";
    // The first glyph spans 0 to 16 and the second starts where it ends, so later lines stand
    // above earlier ones, the reverse of the screen text.
    EXPECT_FLOAT_EQ(s->m_a3DVertices[6].y, 16.0f) << "the second line is raised by a line";
    EXPECT_FLOAT_EQ(s->m_a3DVertices[0].z, 3.0f);
    // The normal points along negative z, towards a viewer who looks along positive z.
    EXPECT_FLOAT_EQ(s->m_a3DVertices[0].nz, -1.0f);
}

}  // namespace
