// The front end's shared pictures: the plain background most screens stand on (a stadium at dusk,
// kept mid-toned in the middle so white, green and black texts all read on it), the main menu's
// picture, the controls sheet with the volume slider's bar and knob, and the confirmation box's
// panel.
#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/image.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace assetgen;

Rgba C(int r, int g, int b, float a = 1.0f) { return RGB8(r, g, b, a); }

struct Stop {
    float y;
    Rgba c;
};

// The colour at height y between sorted stops.
Rgba Ramp(const std::vector<Stop>& stops, float y)
{
    if (y <= stops.front().y) return stops.front().c;
    for (size_t i = 1; i < stops.size(); ++i)
        if (y <= stops[i].y) {
            float t = (y - stops[i - 1].y) / (stops[i].y - stops[i - 1].y);
            t = t * t * (3 - 2 * t);
            return Mix(stops[i - 1].c, stops[i].c, t);
        }
    return stops.back().c;
}

void Sky(Image& img, const std::vector<Stop>& stops, int y1)
{
    for (int y = 0; y < y1; ++y) {
        Rgba row = Ramp(stops, static_cast<float>(y));
        for (int x = 0; x < img.W(); ++x) img.Set(x, y, row);
    }
}

// A warm glow on the horizon behind the stands, strongest at (cx, cy).
void HorizonGlow(Image& img, float cx, float cy, float rx, float ry, const Rgba& c, float strength)
{
    for (int y = 0; y < img.H(); ++y)
        for (int x = 0; x < img.W(); ++x) {
            float dx = (x - cx) / rx, dy = (y - cy) / ry;
            float k = std::exp(-(dx * dx + dy * dy)) * strength;
            if (k > 0.004f) img.Blend(x, y, c, k);
        }
}

// Wisps of cloud lit from below, as thin bands of value noise.
void Clouds(Image& img, int y0, int y1, const Rgba& c, uint32_t seed, float amount)
{
    for (int y = y0; y < y1; ++y) {
        float band = std::sin((y - y0) / static_cast<float>(y1 - y0) * 3.14159f);
        for (int x = 0; x < img.W(); ++x) {
            float n = Fbm(x / 140.0f, y / 18.0f, seed, 4);
            float k = std::clamp((n - 0.15f) * 1.6f, 0.0f, 1.0f) * band * amount;
            if (k > 0) img.Blend(x, y, c, k);
        }
    }
}

// The stands' silhouette from y top to y base: a roof line, tiers, and the crowd's small lights.
void Stands(Image& img, float top, float base, uint32_t seed)
{
    const Rgba dark = C(24, 22, 38), tier = C(36, 32, 52);
    std::vector<float> roof = {0, base};
    for (int x = 0; x <= 800; x += 20) {
        float bump = 10 * std::sin(x / 800.0f * 3.14159f) + 3 * std::sin(x / 37.0f);
        roof.push_back(static_cast<float>(x));
        roof.push_back(top - bump);
    }
    roof.push_back(800);
    roof.push_back(base);
    img.FillPolygon(roof, dark);
    for (int k = 0; k < 3; ++k) {
        float y = top + 8 + k * (base - top - 8) / 3.0f;
        img.FillRect(0, y, 800, y + 2, tier);
    }
    const Rgba cs[] = {C(230, 90, 70, 0.7f), C(90, 130, 230, 0.7f), C(240, 230, 210, 0.6f), C(245, 205, 80, 0.7f)};
    for (int i = 0; i < 900; ++i) {
        uint32_t h = Hash32(seed + i * 977u);
        float x = HashUnit(h) * 800, y = top + 10 + HashUnit(h >> 5) * (base - top - 12);
        img.FillCircle(x, y, 0.9f, cs[h % 4]);
    }
}

// A floodlight pylon standing on the stands, its lamps glowing.
void Floodlight(Image& img, float x, float foot, float top, float glow)
{
    img.Line(x, foot, x, top + 18, 4, C(30, 28, 44));
    img.FillRect(x - 26, top, x + 26, top + 20, C(34, 32, 50));
    for (int k = 0; k < 8; ++k) img.FillCircle(x - 19 + (k % 4) * 12.7f, top + 5 + (k / 4) * 10.0f, 3.6f, C(255, 248, 220));
    HorizonGlow(img, x, top + 10, 70, 50, C(255, 240, 200), glow);
}

// The pitch in perspective from y horizon down, with mown stripes and the near touchline.
void Pitch(Image& img, float horizon, const Rgba& a, const Rgba& b, float lineAlpha)
{
    for (int y = static_cast<int>(horizon); y < img.H(); ++y) {
        float depth = 1.0f / ((y - horizon + 30) / 170.0f);
        float fade = std::clamp((y - horizon) / 160.0f, 0.0f, 1.0f);
        for (int x = 0; x < img.W(); ++x) {
            float wx = (x - 400) * depth / 400;
            int stripe = static_cast<int>(std::floor(wx * 2.2f + 100)) % 2;
            Rgba c = stripe ? a : b;
            img.Set(x, y, Shade(c, 0.78f + 0.22f * fade));
        }
    }
    img.Line(0, horizon + 4, 800, horizon + 4, 1.5f, C(230, 230, 220, lineAlpha));
}

void Vignette(Image& img, float strength)
{
    for (int y = 0; y < img.H(); ++y)
        for (int x = 0; x < img.W(); ++x) {
            float dx = (x - 400) / 400.0f, dy = (y - 300) / 300.0f;
            float k = std::clamp((dx * dx + dy * dy - 0.55f) * strength, 0.0f, 0.6f);
            if (k > 0) img.Blend(x, y, C(0, 0, 0), k);
        }
}

// ---- A stadium at dusk ----

struct DuskScene {
    std::vector<Stop> sky;
    float cloudTop, cloudBottom;
    Rgba cloud;
    uint32_t cloudSeed;
    float cloudAmount;
    float glowY, glowRx, glowRy, glowStrength;
    float standsTop, standsBase;  // the pitch starts at the stands' base
    uint32_t crowdSeed;
    float lampX, lampTop, lampGlow;
    Rgba pitchA, pitchB;
    float lineAlpha;
};

void DrawDuskScene(Image& img, const DuskScene& d)
{
    Sky(img, d.sky, img.H());
    Clouds(img, static_cast<int>(d.cloudTop), static_cast<int>(d.cloudBottom), d.cloud, d.cloudSeed, d.cloudAmount);
    HorizonGlow(img, 400, d.glowY, d.glowRx, d.glowRy, C(255, 194, 116), d.glowStrength);
    Stands(img, d.standsTop, d.standsBase, d.crowdSeed);
    Floodlight(img, d.lampX, d.standsBase, d.lampTop, d.lampGlow);
    Floodlight(img, 800 - d.lampX, d.standsBase, d.lampTop, d.lampGlow);
    Pitch(img, d.standsBase, d.pitchA, d.pitchB, d.lineAlpha);
}

// ---- The plain background ----

Image PlainBackground()
{
    Image img(800, 600);
    // Deep blue above, a dusky violet, then a warm band that stays light enough for black text;
    // a dark evening pitch below, so the green buttons near the bottom stand out on it.
    DrawDuskScene(img, {{{0, C(30, 40, 86)}, {110, C(74, 78, 128)}, {220, C(150, 132, 152)}, {330, C(206, 160, 142)},
                         {430, C(232, 178, 128)}},
                        60, 230, C(190, 150, 170), 71, 0.35f,
                        440, 520, 120, 0.35f,
                        432, 478, 5,
                        70, 378, 0.22f,
                        C(30, 72, 38), C(24, 60, 32), 0.5f});
    Vignette(img, 0.35f);
    img.Grain(0.025f, 1.5f, 17);
    return img;
}

// ---- The main menu's picture ----

Image StartPicture()
{
    Image img(800, 600);
    DrawDuskScene(img, {{{0, C(12, 16, 44)}, {90, C(34, 40, 90)}, {200, C(92, 74, 122)}, {300, C(196, 118, 102)},
                         {360, C(240, 160, 96)}},
                        40, 200, C(150, 110, 150), 23, 0.4f,
                        372, 460, 90, 0.45f,
                        352, 392, 9,
                        96, 238, 0.35f,
                        C(52, 128, 54), C(44, 110, 46), 0.9f});
    // The centre circle and the ball on the spot.
    for (int k = 0; k < 720; ++k) {
        float t = k / 720.0f * 2 * 3.14159f;
        img.FillCircle(400 + 230 * std::cos(t), 500 + 62 * std::sin(t), 1.2f, C(235, 235, 225, 0.8f));
    }
    img.Line(400, 396, 400, 600, 2.5f, C(235, 235, 225, 0.8f));
    img.FillCircle(404, 506, 11, C(0, 0, 0, 0.35f));
    img.FillCircle(400, 498, 11, C(246, 246, 240));
    for (int k = 0; k < 5; ++k) {
        float t = k / 5.0f * 2 * 3.14159f;
        img.FillCircle(400 + 6 * std::cos(t), 498 + 6 * std::sin(t), 2.6f, C(30, 30, 34));
    }
    img.FillCircle(400, 498, 2.8f, C(30, 30, 34));
    // The name, gold over a soft shadow.
    img.Text("KESTRANE", 404, 110, 104, C(0, 0, 0, 0.55f), true);
    img.Text("KESTRANE", 400, 106, 104, C(255, 214, 64), true);
    img.Text("TURN-BASED FOOTBALL", 400, 226, 24, C(240, 236, 250, 0.9f), true);
    // The band the menu's items stand on.
    img.FillRoundRect(40, 283, 760, 335, 12, C(8, 12, 30, 0.72f));
    img.FillRect(56, 284, 744, 285.5f, C(255, 214, 64, 0.6f));
    img.FillRect(56, 332.5f, 744, 334, C(255, 214, 64, 0.6f));
    // The headings at the top stand on a darker strip.
    for (int y = 0; y < 56; ++y)
        for (int x = 0; x < 800; ++x) img.Blend(x, y, C(0, 0, 0), 0.35f * (1 - y / 56.0f));
    Vignette(img, 0.5f);
    img.Grain(0.02f, 1.5f, 29);
    return img;
}

// ---- The controls sheet ----

// The volume bar (2, 134)-(170, 142), a ramp from quiet to loud in a groove, and the knob
// (122, 228)-(133, 254); the rest of the sheet is clear.
Image ControlsSheet()
{
    Image img(256, 256, {0, 0, 0, 0});
    const int bx0 = 2, by0 = 134, bx1 = 170, by1 = 142;
    for (int y = by0; y < by1; ++y)
        for (int x = bx0; x < bx1; ++x) {
            float t = (x - bx0) / static_cast<float>(bx1 - bx0 - 1);
            Rgba c = Mix(C(20, 90, 40), C(120, 240, 90), t);
            float v = (y - by0) / static_cast<float>(by1 - by0 - 1);
            c = Shade(c, 1.15f - 0.35f * v);
            bool edge = y == by0 || y == by1 - 1 || x == bx0 || x == bx1 - 1;
            img.Set(x, y, edge ? C(10, 20, 14) : c);
        }
    // Volume marks every tenth of the bar.
    for (int k = 1; k < 10; ++k) {
        int x = bx0 + k * (bx1 - bx0) / 10;
        img.Blend(x, by0 + 1, C(10, 30, 16), 0.8f);
        img.Blend(x, by1 - 2, C(10, 30, 16), 0.8f);
    }
    const int kx0 = 122, ky0 = 228, kx1 = 133, ky1 = 254;
    for (int y = ky0; y < ky1; ++y)
        for (int x = kx0; x < kx1; ++x) {
            float u = (x - kx0 + 0.5f) / (kx1 - kx0), v = (y - ky0 + 0.5f) / (ky1 - ky0);
            // Rounded ends: the corners stay clear.
            float cu = (u - 0.5f) * 2, cv = v < 0.2f ? (0.2f - v) / 0.2f : (v > 0.8f ? (v - 0.8f) / 0.2f : 0.0f);
            if (cu * cu + cv * cv > 1.05f) continue;
            float light = 0.55f + 0.45f * std::cos((u - 0.35f) * 3.0f);
            Rgba c = Shade(C(220, 224, 232), light);
            bool edge = x == kx0 || x == kx1 - 1 || y == ky0 || y == ky1 - 1 || cu * cu + cv * cv > 0.7f;
            if (edge) c = C(40, 44, 56);
            if (y == ky0 + 12 || y == ky0 + 13) c = C(90, 200, 90);  // the grip line
            img.Set(x, y, c);
        }
    return img;
}

// ---- The confirmation box ----

// The panel in the top-left 401 x 232 of a 512 x 256 sheet: a question strip at the top and two
// button plates under the Yes (x 280) and No (x 460) labels of the box at (200, 184).
Image ConfirmPanel()
{
    const float w = 401, h = 232;
    Image img(512, 256, {0, 0, 0, 0});
    Image body(512, 256, {0, 0, 0, 0});
    body.FillRoundRect(0, 0, w, h, 16, C(214, 172, 62));
    body.FillRoundRect(3, 3, w - 3, h - 3, 13, C(18, 24, 52));
    for (int y = 3; y < h - 3; ++y)
        for (int x = 3; x < w - 3; ++x) {
            Rgba p = body.Get(x, y);
            if (p.a < 0.99f || p.r > 0.5f) continue;
            // Pitch stripes under a blue gradient.
            float t = y / h;
            Rgba c = Mix(C(32, 44, 92), C(12, 18, 44), t);
            if ((x / 40) % 2) c = Shade(c, 1.08f);
            body.Set(x, y, c);
        }
    img.Blit(body, 0, 0);
    // The question strip.
    img.FillRoundRect(10, 6, w - 10, 42, 8, C(255, 255, 255, 0.07f));
    img.FillRect(24, 50, w - 24, 51.5f, C(214, 172, 62, 0.7f));
    // A ball between the question and the buttons.
    img.FillCircle(200, 82, 13, C(240, 240, 236));
    for (int k = 0; k < 5; ++k) {
        float t = k / 5.0f * 2 * 3.14159f - 1.5708f;
        img.FillCircle(200 + 7.5f * std::cos(t), 82 + 7.5f * std::sin(t), 3.0f, C(30, 30, 36));
    }
    img.FillCircle(200, 82, 3.2f, C(30, 30, 36));
    // Button plates, a green one to confirm and a red one to refuse.
    struct Plate {
        float x0, x1;
        Rgba fill, rim;
    };
    const Plate plates[] = {{58, 148, C(24, 96, 46), C(110, 210, 110)}, {234, 324, C(110, 30, 34), C(230, 120, 110)}};
    for (const Plate& p : plates) {
        img.FillRoundRect(p.x0 + 2, 114, p.x1 + 2, 150, 9, C(0, 0, 0, 0.45f));
        img.FillRoundRect(p.x0, 112, p.x1, 148, 9, p.rim);
        img.FillRoundRect(p.x0 + 2, 114, p.x1 - 2, 146, 7, p.fill);
        img.FillRoundRect(p.x0 + 4, 115, p.x1 - 4, 128, 5, C(255, 255, 255, 0.10f));
    }
    // The bottom: a thin touchline and the corner flags' dots.
    img.FillRect(24, h - 40, w - 24, h - 38.5f, C(235, 235, 225, 0.35f));
    img.FillCircle(24, h - 39, 3, C(214, 172, 62));
    img.FillCircle(w - 24, h - 39, 3, C(214, 172, 62));
    return img;
}

void GenerateFrontendMenus(const std::filesystem::path& dir)
{
    WriteFile(dir, "interface/plain.jpg", PlainBackground().EncodeJpeg(90));
    WriteFile(dir, "interface/start.jpg", StartPicture().EncodeJpeg(90));
    WriteFile(dir, "interface/controls.tga", ControlsSheet().EncodeTga32());
    WriteFile(dir, "interface/conf.tga", ConfirmPanel().EncodeTga32());
}

}  // namespace

ASSETGEN_REGISTER("frontend_menus", GenerateFrontendMenus);
