// The competition screens' backgrounds: the league round screen with its table ("ldet"), the
// league results as a scoreboard ("lres") and the statistics grid ("stats"). Each is a dark
// floodlit pitch seen from above under a night-blue sky, with translucent panels exactly where
// the screens lay out their text, so the labels always sit on a calm, even ground.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/image.h"

namespace {

using namespace assetgen;

Rgba C(int r, int g, int b, float a = 1.0f) { return RGB8(r, g, b, a); }

const Rgba kGold = C(232, 188, 58);
const Rgba kPanel = C(6, 12, 26, 0.62f);
const Rgba kBand = C(255, 255, 255, 0.05f);
const Rgba kHeader = C(26, 52, 104, 0.85f);

// Night sky fading into a mown pitch, darkened toward the corners, with soft light from the
// floodlights at the top corners.
Image Backdrop(uint32_t seed) {
    Image img(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            float t = y / 599.0f;
            Rgba sky = Mix(C(8, 14, 34), C(18, 34, 66), std::min(1.0f, t * 1.6f));
            // Mowing stripes on the lower part, slanted a little, fading in.
            float u = (x * 0.94f + y * 0.34f) / 64.0f;
            bool light = static_cast<int>(std::floor(u)) % 2 == 0;
            Rgba grass = light ? C(26, 66, 38) : C(20, 54, 31);
            float g = std::clamp((t - 0.18f) / 0.5f, 0.0f, 1.0f);
            Rgba c = Mix(sky, grass, g * g * (3 - 2 * g));
            float n = Fbm(x / 90.0f, y / 90.0f, seed, 4);
            c = Shade(c, 1.0f + 0.10f * n);
            // Floodlight glow.
            for (float fx : {60.0f, 740.0f}) {
                float dx = (x - fx) / 420.0f, dy = (y + 40.0f) / 360.0f;
                float glow = std::exp(-(dx * dx + dy * dy) * 2.2f);
                c = Mix(c, C(190, 200, 170), 0.16f * glow);
            }
            // Vignette.
            float vx = (x - 400.0f) / 400.0f, vy = (y - 300.0f) / 300.0f;
            c = Shade(c, 1.0f - 0.38f * std::min(1.0f, (vx * vx + vy * vy) * 0.55f));
            c.a = 1;
            img.Set(x, y, c);
        }
    // Faint pitch markings under everything: the halfway line and the centre circle.
    img.Line(0, 470, 800, 470, 2, C(220, 230, 220, 0.10f));
    img.Ring(400, 470, 92, 2, C(220, 230, 220, 0.10f));
    return img;
}

// The title strip: a dark band across the top with a gold rule under it.
void TitleStrip(Image& img, float bottom) {
    img.FillRect(0, 0, 800, bottom, C(4, 8, 20, 0.55f));
    img.Line(80, bottom, 720, bottom, 2, Mix(kGold, C(0, 0, 0, 0), 0.15f));
    img.FillCircle(80, bottom, 3, kGold);
    img.FillCircle(720, bottom, 3, kGold);
}

void Panel(Image& img, float x0, float y0, float x1, float y1) {
    img.FillRoundRect(x0 + 4, y0 + 5, x1 + 4, y1 + 5, 12, C(0, 0, 0, 0.35f));   // drop shadow
    img.FillRoundRect(x0, y0, x1, y1, 12, kPanel);
    img.FillRoundRect(x0, y0, x1, y0 + 3, 2, Mix(kGold, C(0, 0, 0, 0), 0.3f));
}

// A small shield with a kestrel's wing, the competitions' mark, in the corners of the title.
void Crest(Image& img, float cx, float cy, float s) {
    std::vector<float> shield = {cx - s, cy - s, cx + s, cy - s, cx + s, cy + 0.2f * s, cx, cy + 1.25f * s,
                                 cx - s, cy + 0.2f * s};
    img.FillPolygon(shield, kGold);
    std::vector<float> inner;
    for (size_t i = 0; i < shield.size(); i += 2) {
        inner.push_back(cx + (shield[i] - cx) * 0.8f);
        inner.push_back(cy + (shield[i + 1] - cy) * 0.8f);
    }
    img.FillPolygon(inner, C(22, 44, 96));
    img.FillPolygon({cx - 0.55f * s, cy + 0.25f * s, cx + 0.1f * s, cy - 0.55f * s, cx + 0.6f * s, cy - 0.35f * s,
                     cx + 0.05f * s, cy - 0.05f * s, cx + 0.15f * s, cy + 0.55f * s},
                    kGold);
}

void Watermark(Image& img) {
    img.Text("KESTRANE", 24, 552, 30, C(232, 188, 58, 0.16f));
}

// The league round: options at the top, the table of sixteen below (rows from y 243, 20 apart;
// place at x 157, name at 182, counts every 40 from 367).
Image LeagueRound() {
    Image img = Backdrop(71);
    TitleStrip(img, 76);
    Crest(img, 44, 36, 20);
    Crest(img, 756, 36, 20);
    Panel(img, 130, 84, 720, 218);
    Panel(img, 140, 214, 660, 568);
    img.FillRoundRect(146, 220, 654, 240, 5, kHeader);
    for (int q = 0; q < 16; ++q) {
        float y = 242 + 20.0f * q;
        if (q % 2 == 0) img.FillRect(146, y, 654, y + 19, kBand);
    }
    // The top four and the bottom three are marked at the left edge.
    img.FillRect(146, 242, 150, 322, C(80, 190, 110, 0.9f));
    img.FillRect(146, 502, 150, 562, C(200, 70, 60, 0.9f));
    for (int c = 0; c < 7; ++c) {
        float x = 361.0f + 40.0f * c;
        img.Line(x, 224, x, 562, 1, C(255, 255, 255, 0.08f));
    }
    // The points column stands out.
    img.FillRect(602, 222, 644, 562, C(232, 188, 58, 0.10f));
    Watermark(img);
    return img;
}

// Score boxes for one result line at height y (goals drawn at x 340 and 400).
void ScoreBoxes(Image& img, float y) {
    for (float x : {334.0f, 394.0f}) {
        img.FillRoundRect(x, y - 1, x + 34, y + 24, 4, C(0, 0, 0, 0.55f));
        img.FillRect(x + 2, y + 11, x + 32, y + 12, C(255, 255, 255, 0.06f));
    }
    img.FillRect(375, y + 10, 387, y + 13, C(220, 220, 220, 0.5f));
}

// The league results: the player's match on a lit board, the seven others below (from y 170,
// 23 apart).
Image LeagueResults() {
    Image img = Backdrop(83);
    TitleStrip(img, 76);
    Crest(img, 44, 36, 20);
    Crest(img, 756, 36, 20);
    Panel(img, 60, 82, 740, 140);
    img.FillRoundRect(66, 86, 734, 136, 9, C(30, 60, 120, 0.35f));
    ScoreBoxes(img, 90);
    Panel(img, 60, 146, 740, 340);
    img.FillRoundRect(66, 151, 734, 168, 5, kHeader);
    for (int k = 0; k < 7; ++k) {
        float y = 170.0f + 23.0f * k;
        if (k % 2 == 0) img.FillRect(66, y - 1, 734, y + 22, kBand);
        ScoreBoxes(img, y);
    }
    Watermark(img);
    return img;
}

// A football, lit from the top left: a shaded disc, the middle panel and the seams to the edge.
void Ball(Image& img, float cx, float cy, float r) {
    img.FillCircle(cx + 6, cy + 8, r, C(0, 0, 0, 0.35f));
    for (int y = static_cast<int>(cy - r) - 1; y <= static_cast<int>(cy + r) + 1; ++y)
        for (int x = static_cast<int>(cx - r) - 1; x <= static_cast<int>(cx + r) + 1; ++x) {
            float dx = (x + 0.5f - cx) / r, dy = (y + 0.5f - cy) / r, q = dx * dx + dy * dy;
            if (q > 1.0f) continue;
            float light = 0.55f + 0.45f * std::clamp(1.0f - ((dx + 0.45f) * (dx + 0.45f) + (dy + 0.5f) * (dy + 0.5f)) * 0.6f, 0.0f, 1.0f);
            float edge = std::clamp((1.0f - std::sqrt(q)) * r, 0.0f, 1.0f);
            img.Blend(x, y, Shade(C(232, 236, 240), light), 0.5f * edge);
        }
    std::vector<float> mid;
    float pts[5][2];
    for (int i = 0; i < 5; ++i) {
        float a = -1.5707963f + i * 1.2566371f;
        pts[i][0] = cx + 0.36f * r * std::cos(a);
        pts[i][1] = cy + 0.36f * r * std::sin(a);
        mid.push_back(pts[i][0]);
        mid.push_back(pts[i][1]);
    }
    img.FillPolygon(mid, C(12, 18, 34, 0.6f));
    for (int i = 0; i < 5; ++i) {
        float a = -1.5707963f + i * 1.2566371f;
        img.Line(pts[i][0], pts[i][1], cx + 0.97f * r * std::cos(a), cy + 0.97f * r * std::sin(a), 2, C(12, 18, 34, 0.45f));
    }
    img.Ring(cx, cy, r, 2, C(12, 18, 34, 0.35f));
}

// The statistics: the player column, eleven value columns from x 203 (30 wide), sixteen rows
// from y 110 (20 apart) and the help line at y 431.
Image Statistics() {
    Image img = Backdrop(97);
    TitleStrip(img, 52);
    Panel(img, 0, 56, 560, 452);
    img.FillRoundRect(2, 86, 556, 106, 4, kHeader);
    for (int j = 0; j < 11; ++j) {
        float x = 199.0f + 30.0f * j;
        if (j % 2 == 1) img.FillRect(x, 108, x + 30, 428, C(255, 255, 255, 0.04f));
        img.Line(x, 88, x, 428, 1, C(255, 255, 255, 0.08f));
    }
    for (int p = 0; p < 16; ++p) {
        float y = 108.0f + 20.0f * p;
        if (p % 2 == 0) img.FillRect(2, y, 556, y + 19, kBand);
    }
    // Goals and shots, the columns most looked at, carry a touch of gold.
    img.FillRect(229, 108, 259, 428, C(232, 188, 58, 0.08f));
    img.FillRoundRect(286, 428, 556, 448, 5, C(0, 0, 0, 0.5f));
    Ball(img, 680, 250, 64);
    Watermark(img);
    return img;
}

void Jpg(const std::filesystem::path& dir, const std::string& rel, const Image& img) {
    WriteFile(dir, rel, img.EncodeJpeg(92));
}

void GenerateFrontendCompetition(const std::filesystem::path& dir) {
    Jpg(dir, "interface/ldet.jpg", LeagueRound());
    Jpg(dir, "interface/lres.jpg", LeagueResults());
    Jpg(dir, "interface/stats.jpg", Statistics());
}

}  // namespace

ASSETGEN_REGISTER("frontend_competition", GenerateFrontendCompetition);
