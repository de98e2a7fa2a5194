// The squad editor's pictures: the 800x600 background with the half-pitch map drawn at
// (5, 437)-(245, 597) (own goal at the top, the halfway line at the bottom, as the editor maps
// clicks), and the 16x16 formation markers "interface/pitch/fa.tga" to "fp.tga" (slot numbers
// 1-16 on a disc) with their highlights "ga.tga" to "gp.tga" (a ring drawn over the marker).
#include <cmath>
#include <string>
#include <vector>

#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/image.h"

namespace {

using namespace assetgen;

// The map's frame and the pitch it shows: x down (4.5 to 59.525 m), z across (4.58 to 79.54 m).
constexpr float kMapL = 5, kMapT = 437, kMapR = 245, kMapB = 597;
constexpr float kPxPerMZ = 240.0f / 74.96f, kPxPerMX = 160.0f / 55.025f;
float SX(float z) { return kMapL + (z - 4.58f) * kPxPerMZ; }
float SY(float x) { return kMapT + (x - 4.5f) * kPxPerMX; }

// An outline ellipse arc as short segments, angles in radians (0 along +x on the screen).
void Arc(Image& img, float cx, float cy, float rx, float ry, float a0, float a1, float w, const Rgba& c,
         float clipTop = -1e9f, float clipBottom = 1e9f)
{
    const int n = 64;
    for (int i = 0; i < n; ++i) {
        float t0 = a0 + (a1 - a0) * i / n, t1 = a0 + (a1 - a0) * (i + 1) / n;
        float x0 = cx + rx * std::cos(t0), y0 = cy + ry * std::sin(t0);
        float x1 = cx + rx * std::cos(t1), y1 = cy + ry * std::sin(t1);
        if (y0 < clipTop || y1 < clipTop || y0 > clipBottom || y1 > clipBottom)
            continue;
        img.Line(x0, y0, x1, y1, w, c);
    }
}

void RectOutline(Image& img, float l, float t, float r, float b, float w, const Rgba& c)
{
    img.Line(l, t, r, t, w, c);
    img.Line(r, t, r, b, w, c);
    img.Line(r, b, l, b, w, c);
    img.Line(l, b, l, t, w, c);
}

// A dark panel with a soft edge and a thin light rim, for the areas the labels sit on.
void Panel(Image& img, float l, float t, float r, float b, float alpha)
{
    img.FillRoundRect(l, t, r, b, 6, RGB8(4, 12, 16, alpha));
    RectOutline(img, l + 2, t + 2, r - 2, b - 2, 1.0f, RGB8(150, 190, 170, 0.22f));
}

void HalfPitchMap(Image& img)
{
    const Rgba line = RGB8(240, 244, 236, 0.92f);
    const float w = 1.4f;
    // A border of darker turf round the map, then stripes across the pitch.
    img.FillRoundRect(kMapL - 4, kMapT - 9, kMapR + 4, kMapB + 3, 4, RGB8(22, 58, 30));
    for (int y = (int)kMapT; y <= (int)kMapB; ++y)
        for (int x = (int)kMapL; x <= (int)kMapR; ++x) {
            int band = (int)((y - kMapT) / 16.0f);
            Rgba c = band % 2 ? RGB8(62, 138, 58) : RGB8(74, 154, 66);
            float n = 0.05f * Fbm(x / 14.0f, y / 14.0f, 77, 3);
            img.Set(x, y, Shade(c, 1 + n));
        }
    // Touchlines (left and right), the goal line (top) and the halfway line (bottom).
    RectOutline(img, kMapL + 0.5f, kMapT + 0.5f, kMapR - 0.5f, kMapB - 0.5f, w, line);
    // Penalty area, goal area, spot and arc.
    float paL = SX(21.94f), paR = SX(62.14f), paB = SY(20.94f);
    RectOutline(img, paL, kMapT + 0.5f, paR, paB, w, line);
    float gaL = SX(42.08f - 9.16f), gaR = SX(42.08f + 9.16f), gaB = SY(4.5f + 5.5f);
    RectOutline(img, gaL, kMapT + 0.5f, gaR, gaB, w, line);
    float spotY = SY(15.51f), cx = SX(42.08f);
    img.FillCircle(cx, spotY, 1.6f, line);
    Arc(img, cx, spotY, 9.15f * kPxPerMZ, 9.15f * kPxPerMX, 0.0f, 3.14159265f, w, line, paB + 0.5f);
    // The centre circle's half and the centre spot on the halfway line.
    Arc(img, cx, kMapB - 0.5f, 9.15f * kPxPerMZ, 9.15f * kPxPerMX, 3.14159265f, 2 * 3.14159265f, w, line);
    img.FillCircle(cx, kMapB - 0.5f, 1.8f, line);
    // Corner arcs at the goal line.
    Arc(img, kMapL + 0.5f, kMapT + 0.5f, 3.0f, 3.0f, 0.0f, 1.5708f, w, line);
    Arc(img, kMapR - 0.5f, kMapT + 0.5f, 3.0f, 3.0f, 1.5708f, 3.14159265f, w, line);
    // The goal mouth behind the line.
    float gL = SX(38.29f), gR = SX(47.09f);
    img.FillRect(gL, kMapT - 6, gR, kMapT, RGB8(230, 232, 228, 0.35f));
    RectOutline(img, gL, kMapT - 6, gR, kMapT, 1.2f, line);
}

Image Background()
{
    Image img(800, 600);
    // A deep green-blue night gradient with a faint floodlit glow at the top.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            float t = y / 599.0f;
            Rgba c = Mix(RGB8(18, 46, 52), RGB8(6, 18, 24), t);
            float dx = (x - 400) / 520.0f, dy = (y + 80) / 420.0f;
            float glow = std::exp(-(dx * dx + dy * dy) * 1.6f) * 0.35f;
            c = Mix(c, RGB8(70, 120, 110), glow);
            img.Set(x, y, c);
        }
    // Soft diagonal stripes, like a mown pitch seen from far off.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (((x + y) / 40) % 2 == 0)
                img.Blend(x, y, RGB8(255, 255, 255), 0.018f);
    img.Grain(0.035f, 2.0f, 901);
    // The title bar, the table and its column header, the kit corner and the bench.
    Panel(img, 150, 16, 650, 52, 0.45f);
    Panel(img, 0, 84, 690, 428, 0.5f);
    img.FillRect(198, 88, 686, 106, RGB8(255, 255, 255, 0.06f));
    for (int p = 0; p < 16; p += 2)
        img.FillRect(2, 110 + 20.0f * p, 688, 130 + 20.0f * p, RGB8(255, 255, 255, 0.035f));
    Panel(img, 696, 108, 796, 352, 0.5f);
    Panel(img, 286, 426, 796, 452, 0.4f);
    Panel(img, 247, 450, 275, 558, 0.45f);
    HalfPitchMap(img);
    return img;
}

const Rgba kMarkerFill = RGB8(24, 62, 168), kBenchFill = RGB8(92, 96, 110);

Image Marker(int slot)
{
    Image img(16, 16);
    img.FillCircle(8, 8, 7.6f, RGB8(10, 14, 24));
    img.FillCircle(8, 8, 6.6f, slot < 11 ? kMarkerFill : kBenchFill);
    img.FillCircle(8, 6.8f, 4.5f, RGB8(255, 255, 255, 0.12f));   // a little shine
    std::string n = std::to_string(slot + 1);
    int size = n.size() > 1 ? 9 : 11;
    img.Text(n, 8.2f, 8 - size * 0.62f, size, RGB8(255, 255, 255), true);
    return img;
}

Image Highlight()
{
    Image img(16, 16);
    img.Ring(8, 8, 7.3f, 1.7f, RGB8(255, 222, 40));
    img.Ring(8, 8, 5.6f, 0.8f, RGB8(255, 246, 170, 0.7f));
    return img;
}

void GenerateFrontendSquad(const std::filesystem::path& dir)
{
    WriteFile(dir, "interface/squad.jpg", Background().EncodeJpeg(92));
    for (int s = 0; s < 16; ++s) {
        std::string letter(1, (char)('a' + s));
        WriteFile(dir, "interface/pitch/f" + letter + ".tga", Marker(s).EncodeTga32());
        WriteFile(dir, "interface/pitch/g" + letter + ".tga", Highlight().EncodeTga32());
    }
}

}  // namespace

ASSETGEN_REGISTER("frontend_squad", GenerateFrontendSquad);
