// The interface on the OpenGL device: a test screen built with the interface-item functions,
// driven by real mouse moves and clicks, drawn offscreen and read back pixel by pixel.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/app.h"
#include "engine/fade.h"
#include "engine/interface_items.h"
#include "engine/screens.h"
#include "platform/d3dx/d3dx_texture.h"
#include "platform/win/files.h"
#include "tests/support/driver.h"

namespace {

// BUTTON is both the item's index in g_App.m_apSprites and the number HitTestSprites returns for
// it, so the handler and the tests can compare the two directly.
constexpr int PIC = 40, LABEL0 = 10, LABEL1 = 11, LABEL2 = 12, BUTTON = 13, FADEBG = 0;
// One entry for each left press, misses included, so a test can check both the count and what was
// hit.
std::vector<int> g_aiClicks;
// 2000 means that no item is hovered. It is also what HitTestSprites returns when the pointer is
// over nothing clickable, as the click at (5, 5) shows.
int g_iHovered = 2000;
std::string g_sPicture;

// A 32-bit TGA whose every texel differs: the picture sprite must land on pixels exactly.
std::string WritePattern()
{
    const int w = 16, h = 8;
    // The 18-byte TGA header starts as zeros. Type 2 is uncompressed true colour, the sizes fit in
    // their low bytes, and the 0x20 descriptor bit puts the first row at the top, so rows are
    // written in screen order.
    std::vector<uint8_t> t(18, 0);
    t[2] = 2;
    t[12] = w;
    t[14] = h;
    t[16] = 32;
    t[17] = 0x20;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // No channel wraps in its byte: blue reaches 240, green 224, and red falls from 255 to
            // 135. Texel (3, 2) is blue 48, green 64, red 231.
            t.push_back(static_cast<uint8_t>(x * 16));      // B
            t.push_back(static_cast<uint8_t>(y * 32));      // G
            t.push_back(static_cast<uint8_t>(255 - x * 8)); // R
            // Column 0 below the alpha test (7), column 1 just at it (8), the rest opaque.
            t.push_back(x == 0 ? 7 : x == 1 ? 8 : 255);
        }
    std::string path = (std::filesystem::temp_directory_path() / "k2d_pattern.tga").string();
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(t.data(), 1, t.size(), f);
    fclose(f);
    return path;
}

// Keeps g_iHovered in step with the pointer, so HoverOn and HoverOff run only when the pointer
// enters or leaves the button and not on every move.
void TestScreenEvents(int msg)
{
    if (msg == static_cast<int>(WM_MOUSEMOVE)) {
        int hit = g_App.HitTestSprites();
        if (hit == BUTTON) {
            if (g_iHovered != BUTTON)
                HoverOn(BUTTON);
            g_iHovered = BUTTON;
        } else if (g_iHovered != 2000) {
            // The stored number is used because the hit test no longer reports the item being
            // left.
            HoverOff(g_iHovered);
            g_iHovered = 2000;
        }
    } else if (msg == static_cast<int>(WM_LBUTTONDOWN)) {
        g_aiClicks.push_back(g_App.HitTestSprites());
    }
}

int BuildTestScreen()
{
    // Opaque black: the picture test expects 0 around the sprite, and the label test reads glyph
    // alpha straight from the red channel.
    g_dwClearColour = 0xFF000000;
    UseWhiteText();
    SetPlainLabel(LABEL0, 100, 100, 0, "AB", 0);
    SetPlainLabel(LABEL1, 100, 160, 1, "AB", 0);
    SetPlainLabel(LABEL2, 100, 220, 2, "AB", 0);
    MakeUnclickable(LABEL0);
    MakeUnclickable(LABEL1);
    MakeUnclickable(LABEL2);
    // Sentences for the screenshot.
    SetLabel(20, 20, 420, 0, "Quendrix Kestrane: Cup round 3, 2-1 (45')", 0);
    // The literal is cut after each \x82 because a hex escape takes in every hex digit that
    // follows, and the d would become part of it.
    SetLabel(21, 20, 460, 1, "Goal kick, throw-in, offside! Fr\x82" "d\x82" "ric \x9a", 0);
    SetLabel(22, 20, 500, 2, "fps 60.00  Objects:12 Polys:340  T:1 2", 0);
    UseGreenText();
    SetLabel(BUTTON, 400, 300, 0, "Kick off", 1);
    // File size, source rectangle and drawn size are all 16 x 8, so one texel covers one pixel.
    g_iSpriteTexWidth = 16;
    g_iSpriteTexHeight = 8;
    LoadSpriteImage(PIC, 600, 50, 16, 8, g_sPicture.c_str(), *MakeRect(0, 0, 16, 8), 0);
    SetEventHandler(TestScreenEvents);
    return 0;
}

void RegisterTestScreen()
{
    ClearScreenBuilders();
    RegisterScreenBuilder(SCREEN_TITLE, BuildTestScreen);
}

struct Frame {
    std::vector<uint8_t> rgba;
    unsigned w = 0, h = 0;
    // Rows are packed with no padding, four bytes a pixel. There is no bounds check, and the
    // pointer lasts only as long as the frame's vector. In an 800-wide frame (5, 590) is at byte
    // 1888020.
    const uint8_t* At(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * w + x) * 4; }
};

class Ui2dE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file and its path must exist before Start, because BuildTestScreen reads g_sPicture.
        // The click list and hover state are globals that outlive a test, so they are reset here
        // too.
        g_sPicture = WritePattern();
        g_aiClicks.clear();
        g_iHovered = 2000;
        DriverOptions o;
        o.nullDevice = false;
        o.registerScreens = RegisterTestScreen;
        ASSERT_TRUE(d.Start(o));
    }
    void TearDown() override { d.Stop(); }
    // Each call moves the clock 0.02 s and runs a frame, so queued input takes effect here and
    // timed effects advance. It uses EXPECT because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    Frame Grab()
    {
        Frame f;
        EXPECT_TRUE(d.RunFrame(0.02));
        EXPECT_TRUE(d.ReadFrame(&f.rgba, &f.w, &f.h));
        return f;
    }
    GameDriver d;
};

TEST_F(Ui2dE2E, PictureLandsTexelExactAndAlphaTestsAtEight)
{
    Frame f = Grab();
    ASSERT_EQ(f.w, 800u);
    // Columns 0 and 1 are left out because their low alpha changes the result; they are checked at
    // the end.
    for (int y = 0; y < 8; ++y)
        for (int x = 2; x < 16; ++x) {
            const uint8_t* p = f.At(600 + x, 50 + y);
            ASSERT_EQ(p[0], 255 - x * 8) << x << "," << y;
            ASSERT_EQ(p[1], y * 32) << x << "," << y;
            ASSERT_EQ(p[2], x * 16) << x << "," << y;
        }
    // Nothing spills outside the picture.
    EXPECT_EQ(f.At(599, 50)[0], 0);
    // 616 is 600 + 16 and 58 is 50 + 8, the first column and row past the picture.
    EXPECT_EQ(f.At(616, 50)[0], 0);
    EXPECT_EQ(f.At(610, 49)[0], 0);
    EXPECT_EQ(f.At(610, 58)[0], 0);
    // Alpha 7 is discarded; alpha 8 is blended in (faintly).
    EXPECT_EQ(f.At(600, 52)[0], 0);
    // Column 1 has red 247, and at alpha 8 over black that gives about 247 * 8 / 255 = 7.7, hence
    // the range 1 to 15.
    EXPECT_GT(f.At(601, 52)[0], 0);
    EXPECT_LT(f.At(601, 52)[0], 16);
}

TEST_F(Ui2dE2E, LabelsMatchTheirGlyphCellsAndAdvances)
{
    Frame f = Grab();
    // The y and font of each entry must match the labels BuildTestScreen places at x = 100.
    struct Sheet { const char* file; int cellW, cellH, sheetW, sheetH; int y; int font; };
    const Sheet sheets[] = {{"interface\\Font1E.tga", 32, 24, 1024, 512, 100, 0},
                            {"interface\\Font1F.tga", 24, 16, 512, 256, 160, 1},
                            {"interface\\Font1G.tga", 24, 16, 512, 256, 220, 2}};
    for (const Sheet& s : sheets) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(s.file, bytes)) << s.file;
        D3DXImage img;
        ASSERT_TRUE(D3DXDecodeImage(bytes.data(), bytes.size(), &img));
        ASSERT_EQ(img.iWidth, s.sheetW);
        ASSERT_EQ(img.iHeight, s.sheetH);
        // Expected: 'A' at pen 100, 'B' at pen 100 + advance('A'); the later glyph's ink wins.
        std::vector<int> expect(static_cast<size_t>(s.cellW * 3 * s.cellH), 0);
        int penB = GetCharAdvance(s.font, 'A');
        int inkPixels = 0;
        for (int code : {'A', 'B'}) {
            int pen = code == 'A' ? 0 : penB;
            // Sheets hold 20 cells a row, indexed by character code. 'A' is 65, so column 5, row
            // 3, which in the 32 x 24 sheet starts at (160, 72).
            int cx = (code % 20) * s.cellW, cy = (code / 20) * s.cellH;
            for (int y = 0; y < s.cellH; ++y)
                for (int x = 0; x < s.cellW; ++x) {
                    int a = img.Pixels()[(static_cast<size_t>(cy + y) * img.iWidth + cx + x) * 4 + 3];
                    // Texels under the alpha test's limit of 8 draw nothing, so they must not
                    // erase the ink of the glyph before.
                    if (a >= 8)
                        expect[static_cast<size_t>(y * s.cellW * 3 + pen + x)] = a;
                }
        }
        int mismatches = 0;
        for (int y = 0; y < s.cellH; ++y)
            for (int x = 0; x < s.cellW * 2; ++x) {
                int want = expect[static_cast<size_t>(y * s.cellW * 3 + x)];
                // White text over black leaves the glyph's alpha as the red value; the margin of 2
                // allows for blend rounding.
                int got = f.At(100 + x, s.y + y)[0];
                if (want)
                    ++inkPixels;
                if (std::abs(got - want) > 2)
                    ++mismatches;
            }
        EXPECT_EQ(mismatches, 0) << s.file;
        // Without this a blank sheet would match a blank screen and pass.
        EXPECT_GT(inkPixels, 40) << s.file << ": the glyphs have ink";
    }
}

TEST_F(Ui2dE2E, MouseHoverAndClickOnAButton)
{
    Frame before = Grab();
    CSprite* b = g_App.m_apSprites[BUTTON];
    ASSERT_TRUE(b->IsLoaded());
    int cx = (b->m_rcBounds.left + b->m_rcBounds.right) / 2, cy = (b->m_rcBounds.top + b->m_rcBounds.bottom) / 2;
    // A pixel of solid ink in the text pass: green before, black (over the green shadow) after.
    int inkX = -1, inkY = -1;
    // The break ends only the row; the inkX < 0 condition then ends the outer loop, so the first
    // match is kept.
    for (int y = b->m_rcBounds.top; y < b->m_rcBounds.bottom && inkX < 0; ++y)
        for (int x = b->m_rcBounds.left; x < b->m_rcBounds.right; ++x) {
            const uint8_t* p = before.At(x, y);
            if (p[0] == 0 && p[1] == 255 && p[2] == 0) {
                inkX = x;
                inkY = y;
                break;
            }
        }
    ASSERT_GE(inkX, 0) << "green letters drawn";
    // This only queues the event. The handler sees it during the frame that Grab runs.
    d.MouseMove(cx, cy);
    Frame hovered = Grab();
    EXPECT_EQ(g_iHovered, BUTTON);
    EXPECT_EQ(hovered.At(inkX, inkY)[1], 0) << "the hover colours: black letters";
    d.Click(cx, cy);
    d.RunFrame(0.02);
    ASSERT_EQ(g_aiClicks.size(), 1u);
    EXPECT_EQ(g_aiClicks[0], BUTTON);
    d.MouseMove(5, 5);
    Frame left = Grab();
    EXPECT_EQ(g_iHovered, 2000);
    EXPECT_EQ(left.At(inkX, inkY)[1], 255) << "green again";
    // A press on empty ground is still recorded, as 2000.
    d.Click(5, 5);
    d.RunFrame(0.02);
    ASSERT_EQ(g_aiClicks.size(), 2u);
    EXPECT_EQ(g_aiClicks[1], 2000);
    std::string png = (std::filesystem::temp_directory_path() / "kestrane_ui2d_screen.png").string();
    EXPECT_TRUE(d.SaveFramePng(png));
}

TEST_F(Ui2dE2E, FadeColourAtKnownTimes)
{
    // Over a white background the pixel's brightness is the fade's progress. (5, 590) lies clear
    // of the items on the screen.
    g_dwClearColour = 0xFFFFFFFF;
    StartFadeIn(0.0001f, 1.0f);
    Frame f = Grab();   // t = 0.02: almost black
    EXPECT_LT(f.At(5, 590)[0], 12);
    // 24 frames add 0.48 s to the first 0.02, and Grab adds 0.02 more: 0.52 s, or about 133 of
    // 255.
    for (int i = 0; i < 24; ++i)
        d.RunFrame(0.02);
    f = Grab();         // t = 0.52: a little less than half black
    EXPECT_NEAR(f.At(5, 590)[0], 255 * 0.52, 4);
    // Another 0.62 s with Grab's frame makes 1.14 s, past the end of the one-second fade.
    for (int i = 0; i < 30; ++i)
        d.RunFrame(0.02);
    f = Grab();
    EXPECT_EQ(f.At(5, 590)[0], 255) << "over";
}

}  // namespace

// Every character of each font, shadowed and plain: glyph quads cut to their ink, from sheets
// widened to share one array, draw exactly the pixels whole cells from the sheets as loaded draw.
int BuildCharacterScreen()
{
    g_dwClearColour = 0xFF304050;
    UseWhiteText();
    for (int font = 0; font < 3; ++font)
        for (int part = 0; part < 2; ++part) {
            std::string text;
            // Part 0 holds codes 32 to 143 and part 1 holds 144 to 254. Each part starts on a
            // multiple of 16, so the line break after codes 47, 63 and so on gives full rows of
            // 16.
            for (int c = 32 + part * 112; c < std::min(255, 144 + part * 112); ++c) {
                text.push_back(static_cast<char>(c));
                if ((c - 31) % 16 == 0)
                    text.push_back('\n');
            }
            // Two columns of 400 and three rows of 200 fill the 800 x 600 layout, one block for
            // each font and part.
            float x = static_cast<float>(part * 400), y = static_cast<float>(font * 200);
            if (font == 1)
                SetPlainLabel(30 + font * 2 + part, x, y, font, text.c_str(), 0);
            else
                SetLabel(30 + font * 2 + part, x, y, font, text.c_str(), 0);
        }
    return 0;
}

TEST(Ui2dInk, GlyphsCutToTheirInkDrawTheSamePixelsAsWholeCells)
{
    std::vector<uint8_t> frames[2];
    for (int whole = 0; whole < 2; ++whole) {
        // Set before Start because the sheets are prepared as they load; each pass therefore needs
        // its own start of the game. Pass 0 draws cut glyphs, pass 1 whole cells.
        g_bGlyphSheetsAsLoadedForTests = whole != 0;
        GameDriver d;
        DriverOptions o;
        o.nullDevice = false;
        // The lambda captures nothing, so it converts to the plain function pointer the option
        // holds.
        o.registerScreens = [] {
            ClearScreenBuilders();
            RegisterScreenBuilder(SCREEN_TITLE, BuildCharacterScreen);
        };
        ASSERT_TRUE(d.Start(o));
        for (CTextureFont* f : g_App.m_apFonts) {
            EXPECT_EQ(f->m_bInkKnown, !whole) << "the sheet's ink is measured when it loads";
            if (!whole) {
                EXPECT_EQ(f->m_nTexWidth, 1024) << "every sheet as wide as the big font's";
            }
        }
        unsigned w = 0, h = 0;
        ASSERT_TRUE(d.RunFrame(0.02));
        ASSERT_TRUE(d.ReadFrame(&frames[whole], &w, &h));
        d.Stop();
    }
    // The flag is global, so it is put back for tests that run later in the same process.
    g_bGlyphSheetsAsLoadedForTests = false;
    ASSERT_EQ(frames[0].size(), frames[1].size());
    size_t differing = 0, inked = 0;
    for (size_t i = 0; i < frames[0].size(); i += 4) {
        // Only colour is compared, since ReadFrame sets every alpha to 255.
        if (memcmp(&frames[0][i], &frames[1][i], 3) != 0)
            ++differing;
        if (frames[1][i] != 0x50 || frames[1][i + 1] != 0x40 || frames[1][i + 2] != 0x30)
            ++inked;
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(inked, 10000u) << "the characters are drawn";
}
