// The three glyph sheets of the texture fonts: white glyphs with their coverage in alpha, one
// per cell of a 20-column grid in character-code order. Every glyph of a font comes from one face
// at one size and sits on one baseline, its ink centred on the advance the game gives its code;
// a glyph wider than its advance overhangs into the next letter's space rather than shrinking.
// Codes 32-126 are ASCII, 128-167 the accented letters and signs of code page 437 in its order,
// and 168 (Ё), 184 (ё) and 192-255 (А-я) the Cyrillic letters of code page 1251, in which the
// Russian texts are written. Every other cell stays clear.
#include <algorithm>

#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/image.h"

#include "engine/char_advance.h"

namespace {

const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kCondensed = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";

// Code page 437, codes 128-167, as Unicode.
const unsigned kCp437[40] = {0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC,
                             0xC4, 0xC5, 0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2,
                             0xA3, 0xA5, 0x20A7, 0x192, 0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA};

struct SheetSpec {
    const char* file;
    int type;
    int width, height;
    int cellW, cellH;
    int pixelHeight;  // the one size every glyph of the font is drawn at
    int pixelWidth;   // and its width: above the height for a face widened to the advances
    int baseline;     // the baseline's row in the cell: capitals end on the row above it
    const char* face;
};

// The character a sheet draws for a code; 0 for a cell left clear.
unsigned CodePoint(int code)
{
    if (code >= 33 && code <= 126)
        return static_cast<unsigned>(code);
    if (code >= 128 && code <= 167)
        return kCp437[code - 128];
    if (code == 168)
        return 0x401;  // Ё
    if (code == 184)
        return 0x451;  // ё
    if (code >= 192 && code <= 255)
        return 0x410 + static_cast<unsigned>(code - 192);  // А-я
    return 0;
}

void Sheet(const std::filesystem::path& dir, const SheetSpec& desc)
{
    assetgen::Image sheet(desc.width, desc.height, {1, 1, 1, 0});
    for (int code = 33; code <= 255; ++code) {
        const int advance = GetCharAdvance(desc.type, code);
        const unsigned cp = CodePoint(code);
        if (advance <= 0 || cp == 0)
            continue;
        assetgen::GlyphBitmap g = assetgen::RenderGlyph(cp, desc.pixelHeight, desc.face, desc.pixelWidth);
        if (!g.found && code == 158)  // the peseta sign, where the face has none
            g = assetgen::RenderGlyph('P', desc.pixelHeight, desc.face, desc.pixelWidth);
        if (!g.found || g.width == 0)
            continue;
        // Centred on the advance; one that does not fit starts at the pen and overhangs right.
        int left = std::max(0, (advance - g.width) / 2);
        left = std::max(0, std::min(left, desc.cellW - g.width));
        const int top = desc.baseline - g.top;
        const int cx = (code % 20) * desc.cellW, cy = (code / 20) * desc.cellH;
        for (int row = 0; row < g.rows; ++row) {
            const int ty = top + row;
            if (ty < 0 || ty >= desc.cellH)
                continue;
            for (int col = 0; col < g.width && left + col < desc.cellW; ++col) {
                const uint8_t a = g.coverage[static_cast<size_t>(row) * g.width + col];
                if (a)
                    sheet.Set(cx + left + col, cy + ty, {1, 1, 1, a / 255.0f});
            }
        }
    }
    std::vector<uint8_t> tga = sheet.EncodeTga32();
    assetgen::WriteFile(dir, desc.file, std::vector<unsigned char>(tga.begin(), tga.end()));
}

// Per font the face and the largest size whose accents and descenders fit the cell (cap heights
// 15, 10 and 9), widened as far as its letters keep within the advances (a few a pixel or two
// over): the game's advances are wider than DejaVu's letters, which would otherwise stand apart.
void GenerateGlyphSheets(const std::filesystem::path& dir)
{
    Sheet(dir, {"interface/Font1E.tga", 0, 1024, 512, 32, 24, 20, 20, 19, kSans});
    Sheet(dir, {"interface/Font1F.tga", 1, 512, 256, 24, 16, 13, 15, 13, kCondensed});
    Sheet(dir, {"interface/Font1G.tga", 2, 512, 256, 24, 16, 11, 12, 12, kCondensed});
}

}  // namespace

ASSETGEN_REGISTER("glyph_sheets", GenerateGlyphSheets);
