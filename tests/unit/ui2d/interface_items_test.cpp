// Interface items: colours and hover, show and hide, alignment, pictures and their reload.
#include "engine/core/mesh.h"
#include "tests/unit/ui2d/ui2d_fixture.h"

namespace {

constexpr uint32_t GREEN = 0xFF00FF00, BLACK = 0xFF000000, WHITE = 0xFFFFFFFF, YELLOW = 0xFFFFFF00;

// 24-bit bottom-up picture w x h of one colour.
std::vector<uint8_t> SolidTga(int w, int h, uint8_t b, uint8_t g, uint8_t r)
{
    // Type 2 with 24 bits stores a pixel as blue, green, red, so the pixel data is exactly w * h *
    // 3 bytes and a solid red picture is asked for as (0, 0, 255).
    std::vector<uint8_t> t = TgaHeader(2, w, h, 24, false);
    for (int i = 0; i < w * h; ++i) {
        t.push_back(b);
        t.push_back(g);
        t.push_back(r);
    }
    return t;
}

class ItemsTest : public UiTest {
protected:
    // (shadow colour, text colour) of a shadowed label: first and last quads.
    std::pair<uint32_t, uint32_t> Look(int n)
    {
        std::vector<uint32_t> c = QuadColours(n);
        // A label with no quads gives (0, 0), which matches none of the expected pairs, so a test
        // fails there instead of calling front() on an empty vector, which is undefined.
        return c.empty() ? std::make_pair(0u, 0u) : std::make_pair(c.front(), c.back());
    }
};

TEST_F(ItemsTest, OutOfRangeNumbersChangeNothing)
{
    // The marker goes in before UseGreenText, so the final check covers the preset as well: it too
    // has to leave the font's own colour field alone.
    Font(0)->m_dwTextColour = 0x12345678;
    UseGreenText();
    // -1 and 65535 have the same low 16 bits, so a number narrowed on its way through one of these
    // calls is tried from both sides.
    for (int n : {2000, 2001, -1, 65535}) {
        SetLabel(n, 0, 0, 0, "x", 0);
        SetPlainLabel(n, 0, 0, 0, "x", 0);
        SetLabelText(n, "y");
        CentreLabelAt(n, 5);
        RightAlignLabelAt(n, 5);
        SetLabelColour(n, 1, 2, 3);
        MoveSprite(n, 1, 1);
        ShowButton(n);
        HideSprite(n);
        SetClickable(n, 1);
        DisableButton(n);
        HoverOn(n);
        HoverOff(n);
        LoadSpriteImage(n, 0, 0, 10, 10, "x.tga", *MakeRect(0, 0, 1, 1), 0);
        LoadBackground(n, "x.jpg");
        ReloadSpriteTexture(n, "x.tga");
    }
    EXPECT_EQ(Font(0)->m_dwTextColour, 0x12345678u) << "not even the font's colours";
}

TEST_F(ItemsTest, HoverColoursFollowTheMouse)
{
    UseGreenText();
    SetLabel(20, 100, 100, 1, "Play", 0);
    EXPECT_EQ(Look(20), std::make_pair(BLACK, GREEN));
    EXPECT_EQ(S(20)->m_bVisible, 1);
    EXPECT_EQ(S(20)->m_bClickable, 1);
    HoverOn(20);
    // Hover swaps the pair rather than picking a third colour: (black shadow, green text) becomes
    // (green shadow, black text), and HoverOff swaps it back.
    EXPECT_EQ(Look(20), std::make_pair(GREEN, BLACK)) << "black letters over a green shadow";
    HoverOff(20);
    EXPECT_EQ(Look(20), std::make_pair(BLACK, GREEN));
}

TEST_F(ItemsTest, LabelsKeepTheirOwnColoursWhenMoved)
{
    UseGreenText();
    SetLabel(21, 100, 100, 0, "Shadowed", 0);
    SetPlainLabel(22, 100, 200, 0, "Plain", 0);
    SetLabelYellow(23, 100, 300, 0, "Yellow", 1);
    EXPECT_EQ(Look(23), std::make_pair(BLACK, YELLOW)) << "an aligned yellow label stays yellow";
    // The preset changes before the labels are moved, so a move that rebuilt its quads from the
    // current colours would turn the green and yellow letters white and be caught below.
    UseWhiteText();
    EXPECT_EQ(Look(21), std::make_pair(BLACK, GREEN)) << "a preset changes no label";
    CentreLabelAt(21, 400);
    CentreLabelAt(22, 400);
    MoveSprite(23, 10, 10);
    EXPECT_EQ(Look(21), std::make_pair(BLACK, GREEN));
    // A plain label has no shadow quads in front, so its first quad already carries the text
    // colour.
    EXPECT_EQ(QuadColours(22).front(), GREEN);
    EXPECT_EQ(Look(23), std::make_pair(BLACK, YELLOW));
    // The three bytes are red, green and blue under a full alpha: 0x10, 0x20, 0x30 give
    // 0xFF102030.
    SetLabelColour(21, 0x10, 0x20, 0x30);
    EXPECT_EQ(Look(21), std::make_pair(BLACK, 0xFF102030u)) << "its own shadow with the new colour";
    // Unlike a move, a new text gives up the label's own colours: the 0x102030 just set is lost
    // and the white chosen by UseWhiteText above is taken.
    SetLabelText(21, "Now white");
    EXPECT_EQ(Look(21), std::make_pair(BLACK, WHITE)) << "new text takes the current colours";
}

TEST_F(ItemsTest, AlignmentAndRewriting)
{
    UseWhiteText();
    SetLabel(30, 400, 10, 0, "AB", 1);   // 53 wide: centred at 400 starts at 373.5
    EXPECT_FLOAT_EQ(S(30)->m_fX, 373.5f);
    // The bounds hold whole pixels, so 373.5 is cut to 373 while m_fX keeps the half.
    EXPECT_EQ(S(30)->m_rcBounds.left, 373);
    // Alignment 32 puts the right edge on x: 400 - 53 = 347.
    SetLabel(31, 400, 10, 0, "AB", 32);
    EXPECT_FLOAT_EQ(S(31)->m_fX, 347.0f);
    // Alignment is applied once, when the label is set. The longer text grows to the right from
    // 373.5, and has to be centred again by the call below.
    SetLabelText(30, "ABAB");
    EXPECT_FLOAT_EQ(S(30)->m_fX, 373.5f) << "the left edge stays";
    CentreLabelAt(30, 400);
    // Three letters advance 21 pixels and the last one counts with its 32-pixel cell: 63 + 32 =
    // 95, so the left edge is 400 - 47.5 = 352.5.
    EXPECT_FLOAT_EQ(S(30)->m_fX, 400.0f - (3 * 21 + 32) / 2.0f);
    SetPlainLabel(32, 0, 0, 2, "caption", 0);
    // DisableButton leaves the label on screen and takes away its clicks; it also gives this plain
    // label a shadow, which the last check pins down.
    DisableButton(32);
    EXPECT_EQ(S(32)->m_bVisible, 1);
    EXPECT_EQ(S(32)->m_bClickable, 0);
    EXPECT_EQ(S(32)->m_bShadowed, 1) << "a plain label becomes shadowed";
}

TEST_F(ItemsTest, ALimitedHitBoxKeepsItsWidthThroughTextsHoverAndMoves)
{
    UseGreenText();
    SetLabel(33, 200, 100, 2, "10", 0);   // the 0 six pixels on, its 24-pixel cell to 230
    EXPECT_EQ(S(33)->m_rcBounds.right, 230);
    // The limit is a width and not a screen position: 200 + 29 = 229, one pixel less than the
    // text's own edge at 230.
    LimitHitBoxWidth(33, 29);
    EXPECT_EQ(S(33)->m_rcBounds.left, 200);
    EXPECT_EQ(S(33)->m_rcBounds.right, 229);
    SetLabelText(33, "15");
    EXPECT_EQ(S(33)->m_rcBounds.right, 229) << "a new text";
    HoverOn(33);
    EXPECT_EQ(S(33)->m_rcBounds.right, 229) << "the hover colours";
    MoveSprite(33, 300, 100);
    EXPECT_EQ(S(33)->m_rcBounds.right, 329) << "the width goes with the label";
    // The limit only cuts. The single letter's cell ends at 300 + 24 = 324, short of the limit at
    // 329, and the box is not stretched to reach it.
    SetLabelText(33, "5");
    EXPECT_EQ(S(33)->m_rcBounds.right, 324) << "a narrower box stays as it is";
    // Setting the label anew in the same slot drops the limit, so code that wants it must call
    // LimitHitBoxWidth again after SetLabel.
    SetLabel(33, 200, 100, 2, "10", 0);
    EXPECT_EQ(S(33)->m_rcBounds.right, 230) << "a new label is not limited";
}

TEST_F(ItemsTest, ShowHideAndClickableFlags)
{
    UseWhiteText();
    SetLabel(40, 0, 0, 0, "x", 0);
    struct Step { void (*fn)(int); int visible, clickable; };
    // The steps run on one label, and each starts from the flags the one before left. ShowButton
    // comes before MakeUnclickable and HideKeepClickable so that both flags are 1 and the one that
    // must survive can be seen to do so.
    const Step steps[] = {{HideSprite, 0, 0}, {ShowStatic, 1, 0}, {ShowButton, 1, 1}, {MakeUnclickable, 1, 0},
                          {ShowButton, 1, 1}, {HideKeepClickable, 0, 1}, {HideSprite, 0, 0}};
    for (const Step& st : steps) {
        st.fn(40);
        EXPECT_EQ(S(40)->m_bVisible, st.visible);
        EXPECT_EQ(S(40)->m_bClickable, st.clickable);
    }
}

TEST_F(ItemsTest, MakeRectTruncatesAndReorders)
{
    // The arguments come as left, top, right, bottom, while the braces SpriteRect{0, 50, 100, 0}
    // used further down list left, bottom, right, top. Mixing the two orders swaps the edges
    // without a compile error.
    SpriteRect* r = MakeRect(0, 0, 401, 232);
    EXPECT_EQ(r->left, 0);
    EXPECT_EQ(r->bottom, 232);
    EXPECT_EQ(r->right, 401);
    EXPECT_EQ(r->top, 0);
    // The cut is towards zero, neither floor nor rounding: -1.7 gives -1 where floor gives -2, and
    // 4.99 gives 4 where rounding gives 5.
    r = MakeRect(-1.7f, 2.9f, 3.2f, 4.99f);
    EXPECT_EQ(r->left, -1);
    EXPECT_EQ(r->top, 2);
    EXPECT_EQ(r->right, 3);
    EXPECT_EQ(r->bottom, 4);
}

TEST_F(ItemsTest, PicturesPlacedAndReloadedInPlace)
{
    std::string red = WriteFixture("red.tga", SolidTga(100, 50, 0, 0, 255));
    std::string blue = WriteFixture("blue.tga", SolidTga(100, 50, 255, 0, 0));
    g_iSpriteTexWidth = 100;
    g_iSpriteTexHeight = 50;
    LoadSpriteImage(50, 20, 30, 100, 50, red.c_str(), *MakeRect(0, 0, 100, 50), 0x1);
    CSprite* s = S(50);
    ASSERT_TRUE(s->IsLoaded());
    // Flag 0x1 centres the picture on x: 20 - 100 / 2 = -30, which is raised to 0. The y of 30 is
    // used as it is, so the bottom edge is 30 + 50 = 80.
    EXPECT_FLOAT_EQ(s->m_fX, 0.0f) << "centred on 20 but not left of 0";
    EXPECT_EQ(s->m_rcBounds.right, 100);
    EXPECT_EQ(s->m_rcBounds.bottom, 80);
    EXPECT_EQ(s->m_bClickable, 1);
    EXPECT_EQ(s->m_bVisible, 1);
    uint8_t* bits;
    int pitch;
    ASSERT_EQ(SprLockTexture(s->m_pTexture, &bits, &pitch), S_OK);
    uint16_t texel;
    // The texel is copied out while the texture is locked, as bits may not be used after the
    // unlock. Two bytes are one 5-6-5 texel, with red in the top five bits (0xF800) and blue in
    // the low five (0x001F).
    memcpy(&texel, bits, 2);
    SprUnlockTexture(s->m_pTexture);
    EXPECT_EQ(texel, 0xF800) << "red";
    ReloadSpriteTexture(50, blue.c_str());
    ASSERT_TRUE(s->IsLoaded());
    // The texture pointer is read from the sprite again, since the reload may have put another
    // texture there.
    ASSERT_EQ(SprLockTexture(s->m_pTexture, &bits, &pitch), S_OK);
    memcpy(&texel, bits, 2);
    SprUnlockTexture(s->m_pTexture);
    EXPECT_EQ(texel, 0x001F) << "blue now";
    EXPECT_FLOAT_EQ(s->m_fX, 0.0f);
    EXPECT_EQ(s->m_rcBounds.right, 100) << "same place, same size";
    EXPECT_EQ(s->m_nTriangles, 2u);
}

TEST_F(ItemsTest, PictureThatCannotBeReadLeavesTheSpriteEmpty)
{
    // Three bytes cannot hold the 18-byte TGA header.
    std::string junk = WriteFixture("junk.tga", {1, 2, 3});
    LoadSpriteImage(51, 0, 0, 10, 10, junk.c_str(), *MakeRect(0, 0, 10, 10), 0);
    EXPECT_FALSE(S(51)->IsLoaded());
    std::string longName(90, 'a');
    LoadSpriteImage(52, 0, 0, 10, 10, longName.c_str(), *MakeRect(0, 0, 10, 10), 0);
    EXPECT_FALSE(S(52)->IsLoaded()) << "a name beyond the record is refused, not cut";
    // With flag 0x100 the name stands for a slot to borrow from and not for a file.
    LoadSpriteImage(53, 0, 0, 10, 10, "no such slot", *MakeRect(0, 0, 10, 10), 0x100);
    EXPECT_FALSE(S(53)->IsLoaded()) << "borrowing from a missing slot";
}

TEST_F(ItemsTest, SetPosBuildsTheQuadAndBounds)
{
    std::string red = WriteFixture("red2.tga", SolidTga(100, 50, 0, 0, 255));
    CSprite* s = S(60);
    ASSERT_EQ(s->Load(g_App.m_pDevice, &g_App.m_Caps, red.c_str(), 0, SpriteRect{0, 50, 100, 0}, 100, 50, 0, 1), 0);
    s->SetPos(10, 20);
    ASSERT_EQ(s->m_aVertices.size(), 6u);
    // Screen corners lie half a pixel up and left, so that texels fall on pixel centres: 10 - 0.5
    // = 9.5 and 10 + 100 - 0.5 = 109.5. The two triangles run bottom left, top left, bottom right,
    // then top right, bottom right, top left.
    const float want[6][2] = {{9.5f, 69.5f}, {9.5f, 19.5f}, {109.5f, 69.5f}, {109.5f, 19.5f}, {109.5f, 69.5f}, {9.5f, 19.5f}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(s->m_aVertices[i].x, want[i][0]) << i;
        EXPECT_FLOAT_EQ(s->m_aVertices[i].y, want[i][1]) << i;
        EXPECT_EQ(s->m_aVertices[i].colour, WHITE);
    }
    // The bounds used for the mouse leave out the half pixel: 10 to 110 and 20 to 70.
    EXPECT_EQ(s->m_rcBounds.left, 10);
    EXPECT_EQ(s->m_rcBounds.top, 20);
    EXPECT_EQ(s->m_rcBounds.right, 110);
    EXPECT_EQ(s->m_rcBounds.bottom, 70);
    s->SetPos(-3.7f, 0);
    EXPECT_EQ(s->m_rcBounds.left, -3);
}

TEST_F(ItemsTest, TooWideRequestIsLoweredForTheCard)
{
    std::string red = WriteFixture("red3.tga", SolidTga(64, 32, 0, 0, 255));
    // A copy of the caps is lowered, so the application's own stay as they are for whatever loads
    // next.
    D3DCAPS8 caps = g_App.m_Caps;
    caps.MaxTextureWidth = 512;
    CSprite* s = S(61);
    ASSERT_EQ(s->Load(g_App.m_pDevice, &caps, red.c_str(), 0, SpriteRect{0, 600, 800, 0}, 1024, 768, 0, 1), 0);
    EXPECT_EQ(s->m_nTexWidth, 512);
    EXPECT_EQ(s->m_nTexHeight, 512);
    // Both fractions are 0.78125. They describe the part of the picture to show, so they must not
    // change when the texture is made smaller than asked.
    EXPECT_FLOAT_EQ(s->m_fU2, 800.0f / 1024.0f) << "coordinates from the requested size";
    EXPECT_FLOAT_EQ(s->m_fV2, 600.0f / 768.0f);
}

TEST_F(ItemsTest, DeviceResetKeepsTheGeometry)
{
    UseWhiteText();
    SetLabel(70, 10, 10, 1, "Kept", 0);
    // The copy is taken before the release, so the bytes in the new buffer are compared with the
    // geometry as it was and not with something rebuilt later.
    std::vector<ScreenVertex> before = S(70)->m_aVertices;
    g_App.ReleaseDeviceResources();
    EXPECT_EQ(S(70)->m_pVB, nullptr);
    g_App.RestoreDeviceResources();
    ASSERT_NE(S(70)->m_pVB, nullptr);
    const std::vector<uint8_t>* dev = SprVertexBufferBytes(S(70)->m_pVB);
    ASSERT_NE(dev, nullptr);
    // The device buffer may be larger than the vertices it holds, so the size is only a lower
    // bound and the comparison stops at the vertices.
    ASSERT_GE(dev->size(), before.size() * sizeof(ScreenVertex));
    EXPECT_EQ(memcmp(dev->data(), before.data(), before.size() * sizeof(ScreenVertex)), 0)
        << "uploaded again after the reset";
}

}  // namespace

namespace {

TEST_F(ItemsTest, DeviceChangeBringsPicturesAndLabelsBack)
{
    std::string red = WriteFixture("red4.tga", SolidTga(8, 8, 0, 0, 255));
    UseWhiteText();
    SetLabel(90, 10, 10, 1, "Back", 0);
    g_iSpriteTexWidth = g_iSpriteTexHeight = 8;
    LoadSpriteImage(91, 50, 50, 8, 8, red.c_str(), *MakeRect(0, 0, 8, 8), 0);
    S(92)->Release();
    // A full device change goes in mirrored order: release, destroy, then create, restore. The
    // test above skips the middle pair, as for a mere reset.
    g_App.ReleaseDeviceResources();
    g_App.DestroyDeviceResources();
    EXPECT_FALSE(S(90)->IsLoaded());
    EXPECT_FALSE(S(91)->IsLoaded());
    g_App.CreateDeviceResources();
    g_App.RestoreDeviceResources();
    ASSERT_TRUE(S(90)->IsLoaded());
    ASSERT_TRUE(S(91)->IsLoaded());
    EXPECT_NE(S(91)->m_pTexture, nullptr);
    // Four letters, drawn as shadow and text, make 8 quads of 2 triangles.
    EXPECT_EQ(S(90)->m_nTriangles, 16u) << "shadow and letters";
    EXPECT_EQ(S(91)->m_rcBounds.left, 50);
    EXPECT_FALSE(S(92)->IsLoaded()) << "a released sprite stays empty";
}

}  // namespace
