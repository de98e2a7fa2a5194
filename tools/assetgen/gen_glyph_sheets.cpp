// The three glyph sheets of the texture fonts: white glyphs with their coverage in alpha, one
// per cell of a 20-column grid in character-code order, each glyph's ink inside the advance the
// game gives that code (so letters never run into each other). Codes 32-126 are ASCII, 128-168
// the accented letters and signs of code page 437 in its order; every other cell stays clear.
#include <algorithm>
#include <string>

#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/image.h"

#include "engine/char_advance.h"

namespace {

const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kCondensed = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";

// Code page 437, codes 128-168, as Unicode; 158 (peseta) and 159 (florin) are outside Latin-1
// and drawn from stand-ins the helper can render.
const unsigned kCp437[41] = {0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC,
                             0xC4, 0xC5, 0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2,
                             0xA3, 0xA5, 'P',  'f',  0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF};

struct SheetSpec {
    const char* file;
    int type;
    int width;
    int cellW, cellH;
    int pixelHeight;   // glyph size before any narrowing to the advance
    const char* face;
};

std::string GlyphText(int code)
{
    if (code >= 128)
        return code == 158 ? std::string("Pt") : std::string(1, static_cast<char>(kCp437[code - 128]));
    return std::string(1, static_cast<char>(code));
}

// Renders one glyph into a scratch picture and finds its ink columns and rows.
struct Ink {
    assetgen::Image img{96, 64};
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
};

Ink Render(const std::string& s, int px, const char* face)
{
    Ink ink;
    ink.img.Text(s, 16.0f, 4.0f, px, {1, 1, 1, 1}, false, face);
    ink.x0 = ink.img.W();
    ink.y0 = ink.img.H();
    for (int y = 0; y < ink.img.H(); ++y)
        for (int x = 0; x < ink.img.W(); ++x)
            if (ink.img.Get(x, y).a > 0.02f) {
                ink.x0 = std::min(ink.x0, x);
                ink.x1 = std::max(ink.x1, x);
                ink.y0 = std::min(ink.y0, y);
                ink.y1 = std::max(ink.y1, y);
            }
    return ink;
}

void Sheet(const std::filesystem::path& dir, const SheetSpec& desc)
{
    assetgen::Image sheet(desc.width, 256, {1, 1, 1, 0});
    // The baseline row as the full-size glyphs put it, so narrowed glyphs sit on it too.
    const Ink ref = Render("H", desc.pixelHeight, desc.face);
    const int baseline = ref.y1;          // last ink row of "H" in the scratch picture
    const int capTop = ref.y0;
    const int cellTop = std::max(0, (desc.cellH - (baseline - capTop + 1) + 1) / 2);
    for (int code = 33; code <= 168; ++code) {
        if (code == 127)
            continue;
        int advance = GetCharAdvance(desc.type, code);
        if (advance <= 1)
            continue;
        std::string s = GlyphText(code);
        int px = desc.pixelHeight;
        Ink ink = Render(s, px, desc.face);
        while (px > 6 && ink.x1 >= ink.x0 && ink.x1 - ink.x0 + 1 > advance - 1) {
            --px;
            ink = Render(s, px, desc.face);
        }
        if (ink.x1 < ink.x0)
            continue;
        // Narrowed glyphs keep the full-size baseline.
        int shiftY = 0;
        if (px != desc.pixelHeight) {
            Ink h = Render("H", px, desc.face);
            shiftY = baseline - h.y1;
        }
        int inkW = ink.x1 - ink.x0 + 1;
        // The glyph's own left bearing, as far as the advance leaves room for it.
        int left = std::max(0, std::min(ink.x0 - 16, advance - 1 - inkW));
        int cx = (code % 20) * desc.cellW, cy = (code / 20) * desc.cellH;
        // Ink that would hang below the cell (a low underscore) is lifted into it.
        int below = ink.y1 + shiftY - capTop + cellTop - (desc.cellH - 1);
        if (below > 0)
            shiftY -= std::min(below, ink.y0 + shiftY - capTop + cellTop);
        for (int y = ink.y0; y <= ink.y1; ++y) {
            int ty = y + shiftY - capTop + cellTop;
            if (ty < 0 || ty >= desc.cellH)
                continue;
            for (int x = ink.x0; x <= ink.x1; ++x) {
                int tx = x - ink.x0 + left;
                if (tx >= advance - 1 || tx >= desc.cellW)
                    continue;
                float a = ink.img.Get(x, y).a;
                if (a > 0.0f)
                    sheet.Set(cx + tx, cy + ty, {1, 1, 1, std::min(1.0f, a)});
            }
        }
    }
    std::vector<uint8_t> tga = sheet.EncodeTga32();
    assetgen::WriteFile(dir, desc.file, std::vector<unsigned char>(tga.begin(), tga.end()));
}

void GenerateGlyphSheets(const std::filesystem::path& dir)
{
    Sheet(dir, {"interface/Font1E.tga", 0, 1024, 32, 24, 22, kSans});
    Sheet(dir, {"interface/Font1F.tga", 1, 512, 24, 16, 15, kSans});
    Sheet(dir, {"interface/Font1G.tga", 2, 512, 24, 16, 13, kCondensed});
}

}  // namespace

ASSETGEN_REGISTER("glyph_sheets", GenerateGlyphSheets);
