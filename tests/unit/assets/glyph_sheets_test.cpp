// The shipped glyph sheets measured cell by cell: every font draws its letters at one size on
// one baseline (a narrow advance never makes a smaller letter), every character the texts use
// has ink, and ink keeps to its advance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/char_advance.h"
#include "platform/d3dx/d3dx_texture.h"
#include "platform/win/files.h"

namespace {

struct SheetDesc {
    const char* file;
    int type;
    int width, height;
    int cellW, cellH;
};
const SheetDesc kSheets[] = {{"interface\\Font1E.tga", 0, 1024, 512, 32, 24},
                             {"interface\\Font1F.tga", 1, 512, 256, 24, 16},
                             {"interface\\Font1G.tga", 2, 512, 256, 24, 16}};

// Rows and columns of a cell whose coverage reaches half.
struct Ink {
    int top = -1, bottom = -1, left = -1, right = -1;
    bool Empty() const { return top < 0; }
    int Height() const { return bottom - top + 1; }
};

class GlyphSheet {
public:
    explicit GlyphSheet(const SheetDesc& d) : m_d(d)
    {
        std::vector<uint8_t> bytes;
        if (ReadWholeFile(d.file, bytes))
            m_bOk = D3DXDecodeImage(bytes.data(), bytes.size(), &m_img);
    }
    bool Ok() const { return m_bOk; }
    const D3DXImage& Image() const { return m_img; }
    int Alpha(int code, int x, int y) const
    {
        const int cx = (code % 20) * m_d.cellW + x, cy = (code / 20) * m_d.cellH + y;
        return m_img.Pixels()[(static_cast<size_t>(cy) * m_img.iWidth + cx) * 4 + 3];
    }
    Ink Measure(int code) const
    {
        Ink ink;
        for (int y = 0; y < m_d.cellH; ++y)
            for (int x = 0; x < m_d.cellW; ++x)
                if (Alpha(code, x, y) >= 128) {
                    if (ink.top < 0)
                        ink.top = y;
                    ink.bottom = y;
                    ink.left = ink.left < 0 ? x : std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                }
        return ink;
    }

private:
    SheetDesc m_d;
    D3DXImage m_img;
    bool m_bOk = false;
};

// The codes the language files may use: ASCII, code page 437's letters at 128-167, and the
// Cyrillic letters of code page 1251 (Ё 168, ё 184, А-я 192-255).
std::vector<int> DrawnCodes()
{
    std::vector<int> codes;
    for (int c = 33; c <= 126; ++c)
        codes.push_back(c);
    for (int c = 128; c <= 168; ++c)
        codes.push_back(c);
    codes.push_back(184);
    for (int c = 192; c <= 255; ++c)
        codes.push_back(c);
    return codes;
}

class GlyphSheets : public ::testing::TestWithParam<SheetDesc> {};

INSTANTIATE_TEST_SUITE_P(Fonts, GlyphSheets, ::testing::ValuesIn(kSheets),
                         [](const ::testing::TestParamInfo<SheetDesc>& info) {
                             return "Font" + std::to_string(info.param.type);
                         });

TEST_P(GlyphSheets, SheetHasTheSizeTheFontAssumes)
{
    GlyphSheet s(GetParam());
    ASSERT_TRUE(s.Ok()) << GetParam().file;
    EXPECT_EQ(s.Image().iWidth, GetParam().width);
    EXPECT_EQ(s.Image().iHeight, GetParam().height) << "rows 0-12 reach code 255";
}

TEST_P(GlyphSheets, LettersShareOneSizeAndOneBaseline)
{
    GlyphSheet s(GetParam());
    ASSERT_TRUE(s.Ok());
    const int type = GetParam().type;
    auto ink = [&](int code) { return s.Measure(code); };
    // Capitals and figures: the narrow T and 1 as tall as H, on its baseline.
    const Ink H = ink('H');
    ASSERT_FALSE(H.Empty());
    EXPECT_GE(H.Height(), type == 0 ? 14 : type == 1 ? 9 : 8) << "cap height";
    for (int c : std::initializer_list<int>{'T', 'I', 'E', 'L', 'M', 'W', '1', '4', 0xD2 /* Т */, 0xCD /* Н */, 0xC3 /* Г */, 0xDF /* Я */}) {
        EXPECT_EQ(ink(c).top, H.top) << "code " << c << " in font " << type;
        EXPECT_EQ(ink(c).bottom, H.bottom) << "code " << c << " in font " << type;
    }
    // Small letters: the narrow e, c, o, r, s as high as a and n, and x, n, m on one baseline.
    const Ink n = ink('n');
    for (int c : std::initializer_list<int>{'a', 'e', 'c', 'o', 'r', 's', 'u', 'x', 'm', 'z', 0xE5 /* е */, 0xEE /* о */, 0xE8 /* и */, 0xFF /* я */})
        EXPECT_EQ(ink(c).top, n.top) << "x-height of code " << c << " in font " << type;
    for (int c : std::initializer_list<int>{'x', 'm', 'z', 'r', 'h', 0xE8 /* и */, 0xEF /* п */})
        EXPECT_EQ(ink(c).bottom, n.bottom) << "baseline of code " << c << " in font " << type;
    EXPECT_EQ(n.bottom, H.bottom) << "small letters and capitals on one baseline";
    // Ascenders: the narrow l, f, t as the wide b, d, h (t is shorter in this face, but as in
    // every font of it, by the same rows at every width).
    for (int c : std::initializer_list<int>{'l', 'f', 'b', 'd', 'k'})
        EXPECT_EQ(ink(c).top, ink('h').top) << "ascender of code " << c << " in font " << type;
    // Descenders reach one depth.
    for (int c : std::initializer_list<int>{'g', 'q', 'y', 0xF0 /* р */, 0xF3 /* у */})
        EXPECT_EQ(ink(c).bottom, ink('p').bottom) << "descender of code " << c << " in font " << type;
    EXPECT_GT(ink('p').bottom, n.bottom);
}

TEST_P(GlyphSheets, EveryCharacterOfTheTextsHasInkThatKeepsToItsAdvance)
{
    GlyphSheet s(GetParam());
    ASSERT_TRUE(s.Ok());
    const SheetDesc& d = GetParam();
    int overhanging = 0;
    for (int c : DrawnCodes()) {
        const Ink ink = s.Measure(c);
        EXPECT_FALSE(ink.Empty()) << "code " << c << " has no glyph in " << d.file;
        ASSERT_GT(GetCharAdvance(d.type, c), 0) << "code " << c << " advances";
        // Ink past the advance runs into the next letter: for letters and figures two pixels at
        // most, and only for a few; some wide signs (^ ~ and the currency signs) overhang further.
        const int past = ink.right + 1 - GetCharAdvance(d.type, c);
        const bool sign = c == '^' || c == '~' || (c >= 155 && c <= 159);
        if (!sign) {
            EXPECT_LE(past, 2) << "code " << c << " in " << d.file;
        }
        overhanging += past > 0;
    }
    EXPECT_LE(overhanging, 12) << d.file;
    // Cells of codes without an advance are clear, so nothing shows where the pen does not move.
    for (int c : {169, 183, 185, 191})
        EXPECT_TRUE(s.Measure(c).Empty()) << "code " << c << " in " << d.file;
}

TEST_P(GlyphSheets, EveryByteOfTheLanguageFilesHasAGlyph)
{
    GlyphSheet s(GetParam());
    ASSERT_TRUE(s.Ok());
    for (const char* file : {"english.txt", "russian.txt"}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(file, bytes)) << file;
        bool used[256] = {};
        bool inText = false;
        for (uint8_t b : bytes) {
            if (b == '"')
                inText = !inText;
            else if (inText)
                used[b] = true;
        }
        for (int c = 33; c < 256; ++c)
            if (used[c]) {
                EXPECT_FALSE(s.Measure(c).Empty()) << file << " uses code " << c << ", which " << GetParam().file
                                                   << " does not draw";
                EXPECT_GT(GetCharAdvance(GetParam().type, c), 0) << file << ": code " << c;
            }
        EXPECT_TRUE(used[0xFF] || std::string(file) == "english.txt") << "the Russian texts use я (255)";
    }
}

}  // namespace
