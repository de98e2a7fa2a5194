// A small RGBA picture with the drawing the art generators need (shapes with soft edges, text
// through FreeType, noise), and its encoders: TGA for the game's own picture loader, JPEG where
// the game asks for one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

inline Rgba RGB8(int r, int g, int b, float a = 1.0f) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }
Rgba Mix(const Rgba& x, const Rgba& y, float t);
Rgba Shade(const Rgba& c, float k);  // multiplies the colour, keeps alpha

class Image {
public:
    Image(int w, int h, Rgba fill = {0, 0, 0, 0});
    int W() const { return w_; }
    int H() const { return h_; }
    Rgba Get(int x, int y) const;
    void Set(int x, int y, const Rgba& c);
    // Composites c over the pixel with coverage k (0..1).
    void Blend(int x, int y, const Rgba& c, float k = 1.0f);
    void Fill(const Rgba& c);
    void FillRect(float x0, float y0, float x1, float y1, const Rgba& c);
    void FillRoundRect(float x0, float y0, float x1, float y1, float radius, const Rgba& c);
    void FillCircle(float cx, float cy, float r, const Rgba& c);
    void Ring(float cx, float cy, float r, float width, const Rgba& c);
    void Line(float x0, float y0, float x1, float y1, float width, const Rgba& c);
    // Closed polygon, even-odd, soft edge by 4x4 supersampling.
    void FillPolygon(const std::vector<float>& xy, const Rgba& c);
    // Text in DejaVu Sans Bold (or the given face) with its top-left at x, y unless centred.
    void Text(const std::string& s, float x, float y, int pixelHeight, const Rgba& c, bool centre = false,
              const char* face = nullptr);
    float TextWidth(const std::string& s, int pixelHeight, const char* face = nullptr) const;
    // Multiplies every pixel by 1 + amp * noise, noise in -1..1 at the given cell size.
    void Grain(float amp, float cell, uint32_t seed);
    void Blit(const Image& src, int dx, int dy);

    std::vector<uint8_t> EncodeTga32() const;  // uncompressed, top row first
    std::vector<uint8_t> EncodeJpeg(int quality) const;

private:
    int w_, h_;
    std::vector<Rgba> px_;
};

// One glyph of a face at a pixel size, by Unicode code point: its coverage rows (0-255) with the
// bitmap's offset from the pen on the baseline (left to the right, top upward), and the face's
// hinted advance. A pixel width above the height widens the face as it is hinted. An empty
// bitmap when the face lacks the glyph (`found` false).
struct GlyphBitmap {
    bool found = false;
    int left = 0, top = 0, width = 0, rows = 0;
    float advance = 0.0f;
    std::vector<uint8_t> coverage;  // rows x width, top row first
};
GlyphBitmap RenderGlyph(unsigned codepoint, int pixelHeight, const char* face, int pixelWidth = 0);

// Smooth value noise in -1..1, periodic over `period` cells when period > 0.
float ValueNoise(float x, float y, uint32_t seed, int period = 0);
float Fbm(float x, float y, uint32_t seed, int octaves, int period = 0);
uint32_t Hash32(uint32_t x);
float HashUnit(uint32_t x);  // 0..1

}  // namespace assetgen
