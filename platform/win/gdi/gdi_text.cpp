/*
 * Makes fonts from the DejaVu files through FreeType, measures strings with them and draws the
 * strings into a bitmap in memory. The first WinCreateFont call starts the FreeType library, which
 * all fonts then share. Measuring and drawing add up the same advances, so the filled background
 * and the pen's path agree. Loading a character overwrites the face's single glyph slot, so a
 * glyph must be used before the next load. A caller makes a font and a bitmap, draws, and hands
 * the font back to WinDeleteFont.
 */
#include "platform/win/gdi/gdi_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// What an HFONT points to. It owns its FreeType face, which WinDeleteFont releases with it.
struct WinFont {
    FT_Face face = nullptr;
    // Whole pixels, with descent counted downwards as a positive number, so that the line height
    // is their plain sum.
    int ascent = 0, descent = 0;
    // Set only when the styled file is missing, so a face that is already bold or slanted is not
    // altered a second time.
    bool synthItalic = false, synthBold = false;
};

namespace {

FT_Library g_FreeType = nullptr;
const char* const kFontDir = "/usr/share/fonts/truetype/dejavu/";

bool Contains(const std::string& hay, const char* needle)
{
    std::string h = hay;
    for (char& c : h) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return h.find(needle) != std::string::npos;
}

// The DejaVu file standing in for a face name, with the style's suffix.
std::string FaceFile(const char* pszFace, bool bold, bool italic)
{
    std::string name = pszFace ? pszFace : "";
    bool serif = Contains(name, "times") || Contains(name, "serif") || Contains(name, "roman") || Contains(name, "georgia");
    bool mono = Contains(name, "courier") || Contains(name, "mono") || Contains(name, "console") || Contains(name, "fixed");
    // A name such as "MS Sans Serif" contains "serif" too, so "sans" has the last word.
    if (Contains(name, "sans"))
        serif = false;
    std::string base = mono ? "DejaVuSansMono" : serif ? "DejaVuSerif" : "DejaVuSans";
    std::string style = bold && italic ? (serif ? "-BoldItalic" : "-BoldOblique")
                      : bold           ? "-Bold"
                      : italic         ? (serif ? "-Italic" : "-Oblique")
                                       : "";
    return std::string(kFontDir) + base + style + ".ttf";
}

bool FileExists(const std::string& path)
{
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return true;
    }
    return false;
}

int Round26(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }

bool LoadGlyph(WinFont* f, unsigned char c)
{
    // Codes above 127 are taken as Latin-1, as the game's texts are bytes.
    if (FT_Load_Char(f->face, c, FT_LOAD_DEFAULT) != 0)
        return false;
    FT_GlyphSlot g = f->face->glyph;
    if (g->format == FT_GLYPH_FORMAT_OUTLINE) {
        // The strength is in 64ths of a pixel and grows with the size: at 16 pixels it is 48,
        // three quarters of a pixel.
        if (f->synthBold)
            FT_Outline_Embolden(&g->outline, f->face->size->metrics.y_ppem * 3);
        if (f->synthItalic) {
            // In 16.16 numbers 0x5800 is 0.34375: a point 16 pixels above the baseline moves 5.5
            // to the right, while the baseline stays put.
            FT_Matrix shear{0x10000, 0x5800, 0, 0x10000};
            FT_Outline_Transform(&g->outline, &shear);
        }
    }
    return FT_Render_Glyph(g, FT_RENDER_MODE_NORMAL) == 0;
}

int Advance(WinFont* f, unsigned char c)
{
    if (FT_Load_Char(f->face, c, FT_LOAD_DEFAULT) != 0)
        return 0;
    return Round26(f->face->glyph->advance.x);
}

}  // namespace

int WinGetDeviceCaps(int index) { return index == LOGPIXELSY ? 96 : 0; }

int WinMulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // Widened before multiplying, as the product of two ints may not fit an int.
    long long p = static_cast<long long>(a) * b;
    long long q = (p >= 0) == (c > 0) ? (p + (c > 0 ? c : -c) / 2) / c : (p - (c > 0 ? c : -c) / 2) / c;
    return static_cast<int>(q);
}

HFONT WinCreateFont(int height, int weight, bool italic, const char* pszFace)
{
    // On failure the pointer goes back to null, so the next call tries again.
    if (!g_FreeType && FT_Init_FreeType(&g_FreeType) != 0) {
        g_FreeType = nullptr;
        return nullptr;
    }
    bool bold = weight >= 600;
    WinFont* f = new WinFont;
    std::string file = FaceFile(pszFace, bold, italic);
    if (!FileExists(file)) {
        // The plain face, with the style made from it.
        file = FaceFile(pszFace, false, false);
        f->synthBold = bold;
        f->synthItalic = italic;
        // The style flags stay set for this last choice, so the text still comes out bold or
        // slanted in DejaVu Sans.
        if (!FileExists(file))
            file = std::string(kFontDir) + "DejaVuSans.ttf";
    }
    if (FT_New_Face(g_FreeType, file.c_str(), 0, &f->face) != 0) {
        delete f;
        return nullptr;
    }
    int h = height == 0 ? -16 : height;
    if (h < 0) {
        // A negative height sets the em size directly: -16 gives 16 pixels. The width of 0 means
        // the same as the height.
        FT_Set_Pixel_Sizes(f->face, 0, static_cast<FT_UInt>(-h));
    } else {
        // The cell height asked for: the em scaled so that ascent + descent fit it.
        double cell = static_cast<double>(f->face->ascender - f->face->descender) / f->face->units_per_EM;
        // If ascent and descent together make 1.25 em, a cell height of 20 gives an em of 16.
        FT_Set_Pixel_Sizes(f->face, 0, static_cast<FT_UInt>(std::lround(h / cell)));
    }
    f->ascent = Round26(f->face->size->metrics.ascender);
    f->descent = -Round26(f->face->size->metrics.descender);
    return f;
}

void WinDeleteFont(HFONT font)
{
    if (!font)
        return;
    if (font->face)
        FT_Done_Face(font->face);
    delete font;
}

bool WinGetTextExtentPoint32(HFONT font, const char* pszText, int count, SIZE* pSize)
{
    // Null text is accepted with a count of 0, which gives width 0 and the full line height.
    if (!font || !pSize || (!pszText && count > 0) || count < 0)
        return false;
    int w = 0;
    for (int i = 0; i < count; ++i) w += Advance(font, static_cast<unsigned char>(pszText[i]));
    pSize->cx = w;
    pSize->cy = font->ascent + font->descent;
    return true;
}

bool WinCreateDib(int width, int height, WinDib* pDib)
{
    // The limit of 8192 a side holds the bitmap to 256 MiB at four bytes a pixel.
    if (!pDib || width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return false;
    pDib->width = width;
    pDib->height = height;
    pDib->bits.assign(static_cast<size_t>(width) * height, 0);
    return true;
}

bool WinExtTextOutOpaque(WinDib* pDib, HFONT font, int x, int y, const char* pszText, int count, uint32_t textColour,
                         uint32_t backColour)
{
    SIZE ext;
    // Measuring also checks the font, text and count, so nothing is drawn when it fails.
    if (!pDib || !WinGetTextExtentPoint32(font, pszText, count, &ext))
        return false;
    auto put = [&](int px, int py, uint32_t c) {
        if (px >= 0 && py >= 0 && px < pDib->width && py < pDib->height)
            pDib->bits[static_cast<size_t>(py) * pDib->width + px] = c;
    };
    for (int yy = y; yy < y + ext.cy; ++yy)
        for (int xx = x; xx < x + ext.cx; ++xx) put(xx, yy, backColour & 0xFFFFFF);
    int pen = x;
    for (int i = 0; i < count; ++i) {
        unsigned char c = static_cast<unsigned char>(pszText[i]);
        // Fetched before LoadGlyph, because both use the same glyph slot, and used even when the
        // glyph cannot be drawn.
        int adv = Advance(font, c);
        if (LoadGlyph(font, c)) {
            FT_GlyphSlot g = font->face->glyph;
            const FT_Bitmap& bm = g->bitmap;
            // bitmap_top counts upwards from the baseline, hence the minus: with y 10, ascent 15
            // and top 12 the glyph starts at row 13.
            int ox = pen + g->bitmap_left, oy = y + font->ascent - g->bitmap_top;
            for (unsigned r = 0; r < bm.rows; ++r) {
                for (unsigned col = 0; col < bm.width; ++col) {
                    // Rows lie pitch bytes apart, which can differ from the width.
                    unsigned a = bm.buffer[static_cast<int>(r) * bm.pitch + static_cast<int>(col)];
                    if (a == 0)
                        continue;
                    int px = ox + static_cast<int>(col), py = oy + static_cast<int>(r);
                    if (px < 0 || py < 0 || px >= pDib->width || py >= pDib->height)
                        continue;
                    // Blends with what is in the bitmap now, not with backColour, so a glyph
                    // reaching into its neighbour does not wipe it out.
                    uint32_t under = pDib->bits[static_cast<size_t>(py) * pDib->width + px];
                    uint32_t out = 0;
                    for (int s = 0; s < 24; s += 8) {
                        unsigned t = (textColour >> s) & 0xFF, b = (under >> s) & 0xFF;
                        // Adding 127 rounds the division. Text 200 over 100 at coverage 128 gives
                        // 38427 / 255 = 150; coverage 255 gives the text colour exactly.
                        out |= ((t * a + b * (255 - a) + 127) / 255) << s;
                    }
                    put(px, py, out);
                }
            }
        }
        pen += adv;
    }
    return true;
}
