/*
 * Draws into a row-major array of float RGBA pixels and turns the result into TGA or JPEG bytes.
 * The vector shapes give one sampler a bounding box and an inside test; it counts covered samples
 * and passes the fraction to Blend, and text does the same with FreeType's grey levels. Colours
 * are straight, not premultiplied, and stay floats until the encoders clamp and round them. Font
 * faces are opened once and shared, so text code sets the pixel size before it loads glyphs. Noise
 * depends on its arguments alone, so equal seeds give equal pictures.
 */
#include "tools/assetgen/image.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace assetgen {

static const char* kDefaultFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

Rgba Mix(const Rgba& x, const Rgba& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Rgba Shade(const Rgba& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

Image::Image(int w, int h, Rgba fill) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, fill) {}

// Coordinates outside the picture read the nearest edge pixel: (-3, 5) gives (0, 5). The picture
// must have at least one pixel, because clamp needs its upper bound not to lie below its lower
// one.
Rgba Image::Get(int x, int y) const {
    x = std::clamp(x, 0, w_ - 1);
    y = std::clamp(y, 0, h_ - 1);
    return px_[static_cast<size_t>(y) * w_ + x];
}

// Replaces the pixel, alpha included, without compositing. Coordinates outside are dropped, so
// callers may draw across the border.
void Image::Set(int x, int y, const Rgba& c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    px_[static_cast<size_t>(y) * w_ + x] = c;
}

void Image::Blend(int x, int y, const Rgba& c, float k) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || k <= 0) return;
    Rgba& d = px_[static_cast<size_t>(y) * w_ + x];
    float a = std::clamp(c.a * k, 0.0f, 1.0f);
    // Source-over for straight alpha: the colours are weighted by alpha and divided by the new
    // alpha. Half-covered white over opaque black gives outA 1 and grey 0.5; over a transparent
    // pixel it gives outA 0.5 and pure white, so no dark fringe appears.
    float outA = a + d.a * (1 - a);
    if (outA <= 0) {
        d = {0, 0, 0, 0};
        return;
    }
    d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
    d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
    d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
    d.a = outA;
}

void Image::Fill(const Rgba& c) { std::fill(px_.begin(), px_.end(), c); }

// Coverage of one pixel by a shape given as an inside test, 4x4 samples.
template <class F>
static void Cover(Image& img, float x0, float y0, float x1, float y1, const Rgba& c, F inside) {
    // The box is widened by a pixel and clipped to the picture; a shape wholly outside leaves the
    // loops empty.
    int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
    int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    int ix1 = std::min(img.W() - 1, static_cast<int>(std::ceil(x1)) + 1);
    int iy1 = std::min(img.H() - 1, static_cast<int>(std::ceil(y1)) + 1);
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x) {
            int n = 0;
            // Samples sit at 0.125, 0.375, 0.625 and 0.875 on each axis. A rectangle starting at x
            // = 0.5 catches two of the four columns, so n is 8 and the coverage 0.5.
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f)) ++n;
            if (n) img.Blend(x, y, c, n / 16.0f);
        }
}

void Image::FillRect(float x0, float y0, float x1, float y1, const Rgba& c) {
    // Half-open edges: where two rectangles share an edge, no sample counts for both.
    Cover(*this, x0, y0, x1, y1, c, [&](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; });
}

void Image::FillRoundRect(float x0, float y0, float x1, float y1, float r, const Rgba& c) {
    Cover(*this, x0, y0, x1, y1, c, [&](float x, float y) {
        if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
        // The nearest point of the rectangle shrunk by r. Beside a straight edge only one axis
        // differs, so the distance test rounds just the corners. r must not exceed half the
        // shorter side, or the clamp bounds cross.
        float cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    });
}

void Image::FillCircle(float cx, float cy, float r, const Rgba& c) {
    Cover(*this, cx - r, cy - r, cx + r, cy + r, c,
          [&](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; });
}

void Image::Ring(float cx, float cy, float r, float width, const Rgba& c) {
    // r is the middle of the stroke: r = 10 with width 4 covers distances 8 to 12.
    float ro = r + width * 0.5f, ri = r - width * 0.5f;
    Cover(*this, cx - ro, cy - ro, cx + ro, cy + ro, c, [&](float x, float y) {
        float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d <= ro * ro && d >= ri * ri;
    });
}

void Image::Line(float x0, float y0, float x1, float y1, float width, const Rgba& c) {
    float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    float hw = width * 0.5f;
    Cover(*this, std::min(x0, x1) - hw, std::min(y0, y1) - hw, std::max(x0, x1) + hw, std::max(y0, y1) + hw, c,
          [&](float x, float y) {
              // t is the sample's projection on the segment, held to its ends, which gives round
              // caps. A zero-length line avoids the division and draws a dot of diameter width.
              float t = len2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0f, 1.0f) : 0.0f;
              float px = x0 + t * dx - x, py = y0 + t * dy - y;
              return px * px + py * py <= hw * hw;
          });
}

void Image::FillPolygon(const std::vector<float>& xy, const Rgba& c) {
    size_t n = xy.size() / 2;
    if (n < 3) return;
    float x0 = xy[0], x1 = xy[0], y0 = xy[1], y1 = xy[1];
    for (size_t i = 0; i < n; ++i) {
        x0 = std::min(x0, xy[2 * i]);
        x1 = std::max(x1, xy[2 * i]);
        y0 = std::min(y0, xy[2 * i + 1]);
        y1 = std::max(y1, xy[2 * i + 1]);
    }
    Cover(*this, x0, y0, x1, y1, c, [&](float x, float y) {
        bool in = false;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
            // An edge counts only if its ends lie on different sides of y. This skips horizontal
            // edges, so yj - yi is never zero here, and counts a vertex shared by two edges
            // consistently.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    });
}

namespace {
// Faces stay open until the process ends. A face keeps the last pixel size set on it, whoever set
// it.
struct FontCache {
    FT_Library lib = nullptr;
    std::map<std::string, FT_Face> faces;
    // Opens the library and each face on first use. Failure ends the program, so callers need no
    // null check.
    FT_Face Get(const char* path) {
        if (!lib && FT_Init_FreeType(&lib)) {
            std::fprintf(stderr, "assetgen: FreeType init failed\n");
            std::exit(1);
        }
        auto it = faces.find(path);
        if (it != faces.end()) return it->second;
        FT_Face f = nullptr;
        if (FT_New_Face(lib, path, 0, &f)) {
            std::fprintf(stderr, "assetgen: cannot open font %s\n", path);
            std::exit(1);
        }
        faces[path] = f;
        return f;
    }
};
FontCache& Fonts() {
    static FontCache c;
    return c;
}
}  // namespace

float Image::TextWidth(const std::string& s, int pixelHeight, const char* face) const {
    FT_Face f = Fonts().Get(face ? face : kDefaultFace);
    FT_Set_Pixel_Sizes(f, 0, pixelHeight);
    float w = 0;
    // Each byte is looked up as a code point of its own. A glyph that fails to load adds no width,
    // matching Text, which skips it too.
    for (unsigned char ch : s) {
        if (FT_Load_Char(f, ch, FT_LOAD_DEFAULT)) continue;
        // FreeType advances are in 1/64 pixel: 640 means 10 pixels.
        w += f->glyph->advance.x / 64.0f;
    }
    return w;
}

void Image::Text(const std::string& s, float x, float y, int pixelHeight, const Rgba& c, bool centre,
                 const char* face) {
    FT_Face f = Fonts().Get(face ? face : kDefaultFace);
    if (centre) x -= TextWidth(s, pixelHeight, face) * 0.5f;
    FT_Set_Pixel_Sizes(f, 0, pixelHeight);
    // y is the top of the line, so the baseline lies one ascender below it. bitmap_top counts
    // upward from the baseline and is therefore subtracted.
    float ascender = f->size->metrics.ascender / 64.0f;
    float pen = x;
    for (unsigned char ch : s) {
        if (FT_Load_Char(f, ch, FT_LOAD_RENDER)) continue;
        FT_GlyphSlot g = f->glyph;
        // Only the drawing position is rounded; pen keeps its fraction, so rounding errors do not
        // add up along the string.
        int ox = static_cast<int>(std::lround(pen)) + g->bitmap_left;
        int oy = static_cast<int>(std::lround(y + ascender)) - g->bitmap_top;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                unsigned char v = g->bitmap.buffer[row * g->bitmap.pitch + col];
                if (v) Blend(ox + static_cast<int>(col), oy + static_cast<int>(row), c, v / 255.0f);
            }
        pen += g->advance.x / 64.0f;
    }
}

GlyphBitmap RenderGlyph(unsigned codepoint, int pixelHeight, const char* face, int pixelWidth) {
    FT_Face f = Fonts().Get(face ? face : kDefaultFace);
    FT_Set_Pixel_Sizes(f, static_cast<FT_UInt>(pixelWidth > 0 ? pixelWidth : pixelHeight), pixelHeight);
    GlyphBitmap out;
    // Index 0 stands for a missing glyph. Without this test the face's placeholder would be
    // rendered and reported as found.
    if (FT_Get_Char_Index(f, codepoint) == 0 || FT_Load_Char(f, codepoint, FT_LOAD_RENDER)) return out;
    FT_GlyphSlot g = f->glyph;
    out.found = true;
    out.left = g->bitmap_left;
    out.top = g->bitmap_top;
    out.width = static_cast<int>(g->bitmap.width);
    out.rows = static_cast<int>(g->bitmap.rows);
    out.advance = g->advance.x / 64.0f;
    // The glyph slot is overwritten by the next load on this face, so the coverage is copied out,
    // dropping any row padding that pitch includes. A space can be found and still have no pixels.
    out.coverage.resize(static_cast<size_t>(out.width) * out.rows);
    for (int row = 0; row < out.rows; ++row)
        for (int col = 0; col < out.width; ++col)
            out.coverage[static_cast<size_t>(row) * out.width + col] = g->bitmap.buffer[row * g->bitmap.pitch + col];
    return out;
}

// Every step is reversible (xor-shifts and odd multipliers), so different inputs never collide.
// Zero stays zero.
uint32_t Hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// 24 bits fit a float exactly, so both 0 and 1 can be reached.
float HashUnit(uint32_t x) { return (Hash32(x) & 0xFFFFFF) / 16777215.0f; }

static float Lattice(int x, int y, uint32_t seed, int period) {
    if (period > 0) {
        // The remainder of a negative number is negative in C++, hence the second step: with
        // period 4, x = -1 becomes -1, then 3.
        x = ((x % period) + period) % period;
        y = ((y % period) + period) % period;
    }
    return HashUnit(static_cast<uint32_t>(x) * 73856093U ^ static_cast<uint32_t>(y) * 19349663U ^ seed * 83492791U) * 2 - 1;
}

float ValueNoise(float x, float y, uint32_t seed, int period) {
    // floor, not truncation, keeps the fraction in 0..1 below zero: -0.25 lies in cell -1 at
    // fraction 0.75.
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - ix, fy = y - iy;
    // This curve is flat at both ends, so neighbouring cells join without a crease.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = Lattice(ix, iy, seed, period), b = Lattice(ix + 1, iy, seed, period);
    float c = Lattice(ix, iy + 1, seed, period), d = Lattice(ix + 1, iy + 1, seed, period);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float Fbm(float x, float y, uint32_t seed, int octaves, int period) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * ValueNoise(x, y, seed + o * 101, period);
        norm += amp;
        x *= 2;
        y *= 2;
        // The period doubles with the frequency, so all octaves repeat over the same original
        // distance.
        if (period > 0) period *= 2;
        amp *= 0.5f;
    }
    // Dividing by the summed amplitudes (0.75 for two octaves) brings the result back to -1..1.
    // octaves must be at least 1, or norm is zero.
    return sum / norm;
}

void Image::Grain(float amp, float cell, uint32_t seed) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            float n = ValueNoise(x / cell, y / cell, seed);
            Rgba& p = px_[static_cast<size_t>(y) * w_ + x];
            // One factor for all three channels keeps the hue until a channel clamps; alpha is
            // untouched.
            float k = 1 + amp * n;
            p.r = std::clamp(p.r * k, 0.0f, 1.0f);
            p.g = std::clamp(p.g * k, 0.0f, 1.0f);
            p.b = std::clamp(p.b * k, 0.0f, 1.0f);
        }
}

void Image::Blit(const Image& src, int dx, int dy) {
    for (int y = 0; y < src.H(); ++y)
        for (int x = 0; x < src.W(); ++x) Set(dx + x, dy + y, src.Get(x, y));
}

static uint8_t To8(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

std::vector<uint8_t> Image::EncodeTga32() const {
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;  // uncompressed true colour
    // Sizes are stored low byte first in 16 bits: 300 becomes 44, 1. Neither side may exceed
    // 65535.
    out[12] = static_cast<uint8_t>(w_ & 0xFF);
    out[13] = static_cast<uint8_t>(w_ >> 8);
    out[14] = static_cast<uint8_t>(h_ & 0xFF);
    out[15] = static_cast<uint8_t>(h_ >> 8);
    out[16] = 32;
    out[17] = 0x28;  // top row first, 8 alpha bits
    out.reserve(18 + px_.size() * 4);
    for (const Rgba& p : px_) {
        // TGA stores blue first.
        out.push_back(To8(p.b));
        out.push_back(To8(p.g));
        out.push_back(To8(p.r));
        out.push_back(To8(p.a));
    }
    return out;
}

std::vector<uint8_t> Image::EncodeJpeg(int quality) const {
    // Alpha is dropped, not composited, so a transparent pixel shows its stored colour.
    std::vector<uint8_t> rgb;
    rgb.reserve(px_.size() * 3);
    for (const Rgba& p : px_) {
        rgb.push_back(To8(p.r));
        rgb.push_back(To8(p.g));
        rgb.push_back(To8(p.b));
    }
    tjhandle h = tjInitCompress();
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    // A null buf lets the library allocate the output, which is why it goes back through tjFree
    // after the copy. Pitch 0 means tightly packed rows.
    if (!h || tjCompress2(h, rgb.data(), w_, 0, h_, TJPF_RGB, &buf, &size, TJSAMP_444, quality, TJFLAG_ACCURATEDCT)) {
        std::fprintf(stderr, "assetgen: JPEG encoding failed\n");
        std::exit(1);
    }
    std::vector<uint8_t> out(buf, buf + size);
    tjFree(buf);
    tjDestroy(h);
    return out;
}

}  // namespace assetgen
