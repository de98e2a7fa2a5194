// The pictures of the match level and the title: player kits (the layout is in player_rig.h),
// shirt numbers, markers, ball, shadow, sky, grass, lines, nets, stands and crowd, boards, flags,
// floodlights, the heads-up buttons, panels and icons, the title blocks and two full-screen
// pictures. TGA files are 32-bit, top row first; sizes are powers of two except the heads-up
// pictures, which are exactly the size their sprites show.
#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/image.h"
#include "tools/assetgen/title_blocks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

using namespace assetgen;

constexpr float kPi = 3.14159265358979f;

// Every path is relative to the output folder, and the folder part, such as kit/ or textures/,
// comes with the name.
void Tga(const std::filesystem::path& dir, const std::string& rel, const Image& img) {
    WriteFile(dir, rel, img.EncodeTga32());
}

// JPEG has no alpha channel, so this suits pictures that are opaque all over. Anything drawn on a
// clear background has to go through Tga instead.
void Jpg(const std::filesystem::path& dir, const std::string& rel, const Image& img) {
    WriteFile(dir, rel, img.EncodeJpeg(90));
}

// ---- kits ---------------------------------------------------------------------------------

enum Pattern { PLAIN, STRIPES, HOOPS, HALVES, SASH };

// The kKits rows fill these fields by position. Four neighbours share the type Rgba, so changing
// their order here would still compile and would silently swap the colours of the kits.
struct Kit {
    const char* file;
    Rgba shirt, shorts, socks, trim;
    Pattern pattern;
    bool keeper;
};

// Red, green and blue run from 0 to 255, but alpha runs from 0 to 1. Colours written directly as
// braces, like {1, 1, 1, 0}, skip this conversion and use the 0 to 1 scale for all four.
Rgba C(int r, int g, int b, float a = 1.0f) { return RGB8(r, g, b, a); }

// Paints one player skin into fixed rectangles of a 256 x 256 image: the shirt in the top half,
// then sleeves, shorts, socks and boots as four 64-texel squares, then skin, head (128 wide) and
// hands along the bottom. The rectangles have to agree with the texture coordinates of the player
// model, so moving one here means moving it there too. Within a rectangle, later drawing covers
// earlier drawing.
void DrawKit(Image& img, const Kit& k) {
    const Rgba skin = C(224, 172, 128), hair = C(58, 38, 24);
    // Shirt, wrapped round the torso: u 0.5 is the front, 0 and 1 the middle of the back.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x) {
            Rgba c = k.shirt;
            float u = (x + 0.5f) / 256;
            // Sixteen bands of 16 texels, the odd ones in trim. The even count keeps the
            // alternation going across the back, where band 15 (trim) meets band 0 (shirt).
            if (k.pattern == STRIPES && (static_cast<int>(u * 16) % 2)) c = k.trim;
            // Hoops are 18 rows apart: rows 15 to 31 are trim, 32 to 49 shirt, 50 to 67 trim. The
            // y > 14 test is needed because integer division rounds towards zero, so rows above 14
            // would also give 0 and carry the first hoop up to the collar.
            if (k.pattern == HOOPS && y > 14 && ((y - 14) / 18) % 2 == 0) c = k.trim;
            if (k.pattern == HALVES && u > 0.5f && u < 1.0f) c = k.trim;
            if (k.pattern == SASH) {
                // Horizontal distance from a diagonal through the middle of the front. The
                // diagonal is at x 64 in row 0 and about x 191 in row 127, so it crosses just the
                // front half, which the u limits then enforce. A limit of 12 to each side makes
                // the band about 24 texels wide along a row.
                float d = std::fabs((u - 0.5f) * 256 - (y - 64) * 1.0f);
                if (u > 0.25f && u < 0.75f && d < 12) c = k.trim;
            }
            // The sine makes six whole waves between u 0 and 1, so its light and dark folds meet
            // without a jump at the middle of the back.
            float fold = 0.06f * ValueNoise(x / 9.0f, y / 20.0f, 11, 0) + 0.04f * std::sin(u * 2 * kPi * 6);
            img.Set(x, y, Shade(c, 1 + fold));
        }
    // The collar, neck and crest come after the shirt loop so that stripes, hoops or a sash cannot
    // run over them.
    img.FillRect(0, 0, 256, 5, k.trim);                                                  // collar
    img.FillPolygon({112, 0, 144, 0, 128, 20}, k.trim);                                  // V neck
    // A smaller triangle inside the trim one: what remains uncovered is the trim edging, 4 texels
    // wide at each side of the top and 6 deep at the point.
    img.FillPolygon({116, 0, 140, 0, 128, 14}, skin);
    img.FillCircle(150, 34, 6, Shade(k.trim, 0.9f));                                     // crest
    img.FillCircle(150, 34, 3.5f, k.shirt);
    // Sleeves with a cuff.
    for (int y = 128; y < 192; ++y)
        for (int x = 0; x < 64; ++x) img.Set(x, y, Shade(k.pattern == STRIPES || k.pattern == HALVES ? k.shirt : k.shirt, 1 + 0.05f * ValueNoise(x / 8.0f, y / 8.0f, 12)));
    img.FillRect(0, 184, 64, 192, k.trim);
    // Shorts with side stripes and a waistband.
    for (int y = 128; y < 192; ++y)
        for (int x = 64; x < 128; ++x) img.Set(x, y, Shade(k.shorts, 1 + 0.05f * ValueNoise(x / 8.0f, y / 8.0f, 13)));
    img.FillRect(64, 128, 128, 132, Shade(k.shorts, 0.8f));
    img.FillRect(78, 128, 82, 192, k.trim);
    img.FillRect(110, 128, 114, 192, k.trim);
    // Socks with two bands at the top.
    img.FillRect(128, 128, 192, 192, k.socks);
    img.FillRect(128, 134, 192, 138, k.trim);
    img.FillRect(128, 141, 192, 144, k.trim);
    // Boots: black with a white flash and a sole.
    img.FillRect(192, 128, 256, 192, C(22, 22, 26));
    img.FillRect(192, 168, 256, 173, C(235, 235, 235));
    img.FillRect(192, 184, 256, 192, C(60, 60, 64));
    // Skin.
    for (int y = 192; y < 256; ++y)
        for (int x = 0; x < 64; ++x) img.Set(x, y, Shade(skin, 1 + 0.04f * ValueNoise(x / 6.0f, y / 6.0f, 14)));
    // Head: face in the middle (u 0.5), hair over the top and the back.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            float u = (x + 0.5f) / 128, v = (y + 0.5f) / 64;
            float back = std::fabs(u - 0.5f) * 2;  // 0 face .. 1 back
            // The height where hair ends, measured from the top of the head. It is 0.36 at the
            // face, about 0.45 halfway round and 0.70 at the back. Squaring keeps the line nearly
            // level across the forehead before it drops behind.
            float hairline = 0.36f + 0.34f * std::pow(back, 2.0f);
            Rgba c = v < hairline ? Shade(hair, 1 + 0.12f * ValueNoise(x / 3.0f, y / 5.0f, 15)) : skin;
            if (v >= hairline && back < 0.35f && v > 0.8f) c = Shade(skin, 0.93f);  // chin shadow
            img.Set(64 + x, 192 + y, c);
        }
    // The centre column and top row of the head area in image coordinates. The features below are
    // offsets from this point, so they follow if the head area is moved.
    const float fx = 64 + 64, fy = 192;
    for (float sx : {-7.0f, 7.0f}) {
        img.FillRect(fx + sx - 3, fy + 27, fx + sx + 3, fy + 28.5f, Shade(hair, 0.8f));  // brows
        // The white of the eye goes first and the narrower iris over it. In the other order the
        // iris would vanish.
        img.FillRect(fx + sx - 2.5f, fy + 30, fx + sx + 2.5f, fy + 33, C(245, 245, 240));
        img.FillRect(fx + sx - 1.2f, fy + 30, fx + sx + 1.2f, fy + 33, C(50, 40, 30));
    }
    img.FillRect(fx - 1.5f, fy + 33, fx + 1.5f, fy + 40, Shade(skin, 0.85f));  // nose
    img.FillRect(fx - 5, fy + 44, fx + 5, fy + 46, C(150, 80, 70));             // mouth
    // The head is 128 texels round, so 32 to each side of the face is a quarter turn, which puts
    // the ears at the sides of the head.
    for (float ex : {fx - 32, fx + 32}) img.FillRect(ex - 2, fy + 29, ex + 2, fy + 40, Shade(skin, 0.85f));  // ears
    // Hands, or the keeper's gloves.
    Rgba hand = k.keeper ? C(240, 240, 240) : skin;
    img.FillRect(192, 192, 256, 256, hand);
    if (k.keeper) img.FillRect(192, 192, 256, 206, k.trim);
}

// One row is one finished file, with colours in the order shirt, shorts, socks, trim. Trim matters
// even for PLAIN, because it also colours the collar, cuffs, shorts stripes and sock bands. The
// last row is the one with keeper set, which gives it light gloves with a trim cuff.
const Kit kKits[] = {
    {"kit/kitbbpb.tga", C(30, 70, 190), C(25, 50, 140), C(30, 70, 190), C(230, 230, 240), PLAIN, false},
    {"kit/kitwwpw.tga", C(238, 238, 238), C(238, 238, 238), C(238, 238, 238), C(30, 40, 90), PLAIN, false},
    {"kit/kitrwpr.tga", C(200, 30, 35), C(240, 240, 240), C(200, 30, 35), C(250, 250, 250), PLAIN, false},
    {"kit/kitykpk.tga", C(250, 210, 30), C(25, 25, 28), C(25, 25, 28), C(25, 25, 28), PLAIN, false},
    {"kit/kitgwsw.tga", C(20, 130, 60), C(240, 240, 240), C(240, 240, 240), C(240, 240, 240), STRIPES, false},
    {"kit/kitkksw.tga", C(20, 20, 22), C(20, 20, 22), C(20, 20, 22), C(240, 240, 240), STRIPES, false},
    {"kit/kitrkhw.tga", C(190, 25, 30), C(25, 25, 28), C(240, 240, 240), C(240, 240, 240), HOOPS, false},
    {"kit/kitowpo.tga", C(245, 120, 20), C(240, 240, 240), C(245, 120, 20), C(20, 20, 20), PLAIN, false},
    {"kit/kitmwpm.tga", C(120, 25, 45), C(240, 240, 240), C(120, 25, 45), C(120, 190, 230), PLAIN, false},
    {"kit/kitsnpn.tga", C(120, 185, 235), C(25, 35, 80), C(25, 35, 80), C(25, 35, 80), PLAIN, false},
    {"kit/kitbwhb.tga", C(20, 60, 160), C(240, 240, 240), C(20, 60, 160), C(240, 240, 240), HALVES, false},
    {"kit/kitwkdr.tga", C(240, 240, 240), C(25, 25, 28), C(240, 240, 240), C(200, 30, 35), SASH, false},
    {"textures/rplayer.tga", C(200, 30, 35), C(240, 240, 240), C(200, 30, 35), C(250, 250, 250), PLAIN, false},
    {"textures/yplayer.tga", C(250, 210, 30), C(25, 50, 140), C(250, 210, 30), C(25, 50, 140), PLAIN, false},
    {"textures/goaly.tga", C(60, 200, 70), C(25, 25, 28), C(60, 200, 70), C(25, 25, 28), HOOPS, true},
};

// ---- numbers and markers ---------------------------------------------------------------------

Image NumberPatch(int n) {
    Image img(64, 64, C(245, 245, 240));
    img.FillRect(0, 0, 64, 3, C(40, 40, 40));
    img.FillRect(0, 61, 64, 64, C(40, 40, 40));
    img.FillRect(0, 0, 3, 64, C(40, 40, 40));
    img.FillRect(61, 0, 64, 64, C(40, 40, 40));
    std::string s = std::to_string(n);
    // Two digits need more width, so 10 to 16 are drawn smaller. The top of the text follows the
    // size: 46 starts at about row 3.5 and 40 at 7.2, which keeps both near the middle of the
    // patch.
    int size = s.size() > 1 ? 40 : 46;
    img.Text(s, 32, 32 - size * 0.62f, size, C(15, 15, 20), true);
    return img;
}

// A vertical blend with a darker two-texel border: despite the names, inner is the colour of the
// top row and outer that of the bottom row. The alpha argument replaces whatever alpha the two
// colours carry.
Image Filled(int w, int h, Rgba inner, Rgba outer, float alpha) {
    Image img(w, h, {0, 0, 0, 0});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Dividing by h - 1 makes the last row reach exactly 1. The height must therefore be
            // at least 2, since a single row would divide zero by zero.
            float t = static_cast<float>(y) / (h - 1);
            Rgba c = Mix(inner, outer, t);
            c.a = alpha;
            bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            img.Set(x, y, edge ? Shade(c, 0.6f) : c);
        }
    return img;
}

Image RingMarker(Rgba c) {
    // The clear texels keep the marker's own colour with alpha 0. When the picture is filtered on
    // screen, the rim then fades out in that colour instead of picking up a dark fringe. The other
    // round markers do the same.
    Image img(128, 128, {c.r, c.g, c.b, 0});
    // The wider dark ring is drawn first, so that a thin dark outline stays visible on both sides
    // of the bright one.
    img.Ring(64, 64, 52, 10, Shade(c, 0.5f));
    img.Ring(64, 64, 52, 6, c);
    return img;
}

Image CrossMarker(Rgba c) {
    Image img(128, 128, {c.r, c.g, c.b, 0});
    img.Ring(64, 64, 40, 7, c);
    // The strokes end about 48 texels from the centre, so they stick out past the ring of radius
    // 40.
    img.Line(30, 30, 98, 98, 8, c);
    img.Line(98, 30, 30, 98, 8, c);
    return img;
}

Image AimMarker() {
    Rgba red = C(230, 40, 30);
    Image img(128, 128, {red.r, red.g, red.b, 0});
    img.Ring(64, 64, 50, 7, red);
    img.Ring(64, 64, 28, 6, C(250, 250, 250));
    img.FillCircle(64, 64, 9, red);
    for (int k = 0; k < 4; ++k) {
        // Four ticks, a quarter turn apart, run from radius 34 to 62 and so cross the outer ring
        // at 50.
        float a = k * kPi / 2;
        img.Line(64 + 34 * std::cos(a), 64 + 34 * std::sin(a), 64 + 62 * std::cos(a), 64 + 62 * std::sin(a), 6, red);
    }
    return img;
}

Image DotMarker(Rgba c) {
    Image img(64, 64, {c.r, c.g, c.b, 0});
    img.FillCircle(32, 32, 14, Shade(c, 0.55f));
    img.FillCircle(32, 32, 11, c);
    return img;
}

// ---- ball, shadow, sky, ground -----------------------------------------------------------------

Image BallTexture() {
    // A truncated icosahedron: black pentagons round the 12 icosahedron vertices, seams between
    // the 32 panels.
    const float g = 1.618034f;
    std::vector<std::array<float, 3>> pent = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0}, {0, -1, g}, {0, 1, g},
                                              {0, -1, -g}, {0, 1, -g}, {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
    // The vertices are scaled to unit length, so that the dot products below are cosines of angles
    // and can be compared directly.
    for (auto& p : pent) {
        float l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        for (float& c : p) c /= l;
    }
    // The pentagon centres have to stay the first 12 entries, with the hexagons added behind them,
    // because the colouring below tells the two apart by index alone.
    std::vector<std::array<float, 3>> centres = pent;
    for (size_t a = 0; a < pent.size(); ++a)
        for (size_t b = a + 1; b < pent.size(); ++b)
            for (size_t c = b + 1; c < pent.size(); ++c) {
                auto d = [&](size_t i, size_t j) {
                    return pent[i][0] * pent[j][0] + pent[i][1] * pent[j][1] + pent[i][2] * pent[j][2];
                };
                // Neighbouring vertices of an icosahedron have a dot product of about 0.447, and
                // other pairs are negative, so 0.4 picks out neighbours. Three mutual neighbours
                // form a face. With a < b < c each of the 20 faces is found once, and 12 + 20
                // gives the 32 panels.
                if (d(a, b) > 0.4f && d(b, c) > 0.4f && d(a, c) > 0.4f) {
                    std::array<float, 3> s = {pent[a][0] + pent[b][0] + pent[c][0], pent[a][1] + pent[b][1] + pent[c][1],
                                              pent[a][2] + pent[b][2] + pent[c][2]};
                    float l = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
                    // The scaled sum of a face's three corners points at its middle, which is
                    // where a hexagon is centred.
                    centres.push_back({s[0] / l, s[1] / l, s[2] / l});
                }
            }
    Image img(256, 128, C(245, 245, 245));
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x) {
            float lon = 2 * kPi * (x + 0.5f) / 256, lat = kPi * (y + 0.5f) / 128;
            // The same direction the sphere model gives this (u, v).
            float d[3] = {-std::sin(lat) * std::sin(lon), std::cos(lat), std::sin(lat) * std::cos(lon)};
            // Dot products of unit vectors never go below -1, so -2 makes sure that the first
            // centre tested replaces the starting value.
            float best = -2, second = -2;
            size_t bi = 0;
            for (size_t i = 0; i < centres.size(); ++i) {
                float dot = d[0] * centres[i][0] + d[1] * centres[i][1] + d[2] * centres[i][2];
                if (dot > best) {
                    // The old best must move down to second before it is overwritten, or the seam
                    // test would lose the true runner-up.
                    second = best;
                    best = dot;
                    bi = i;
                } else if (dot > second) second = dot;
            }
            Rgba c = bi < 12 ? C(25, 25, 30) : C(245, 245, 245);
            // Where the two nearest centres are almost equally near, the point lies on the border
            // of two panels. For example, straight up is between two hexagons that both score
            // about 0.934, so the top row comes out grey. A larger limit gives wider seams.
            if (best - second < 0.012f) c = C(150, 150, 150);
            img.Set(x, y, c);
        }
    return img;
}

Image SkyTexture() {
    Image img(512, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) {
            float v = (y + 0.5f) / 256;
            // Elevation falls from almost 90 at the top row to almost -12 at the bottom. It passes
            // zero between rows 225 and 226, leaving the last 30 rows for the ground haze.
            float el = 90 - 102 * v;  // degrees
            Rgba c;
            if (el > 0) {
                // Zero overhead and 1 at the horizon. The power holds back the pale colour: at 45
                // degrees t is only about 0.22, so the upper sky stays blue.
                float t = std::pow(1 - el / 90, 2.2f);
                c = Mix(C(52, 108, 196), C(196, 220, 240), t);
                // The picture is 512 / 64 = 8 noise cells wide, which equals the last argument.
                // Change the two together if the width or the cloud size changes.
                float cloud = Fbm(x / 64.0f, y / 32.0f, 21, 5, 8);
                // Noise of 0.05 or less gives clear sky. Clouds fade out over the lowest 8
                // degrees, so they do not end in a hard line at the horizon, and are thinner
                // overhead. With noise 0.25 at 45 degrees, 0.48 x 1 x 0.61 gives about 0.29.
                float amount = std::clamp((cloud - 0.05f) * 2.4f, 0.0f, 1.0f) * std::min(1.0f, el / 8) * (0.5f + 0.5f * t);
                c = Mix(c, C(250, 250, 252), amount * 0.85f);
            } else {
                c = Mix(C(150, 165, 160), C(70, 90, 70), std::min(1.0f, -el / 6));
            }
            img.Set(x, y, c);
        }
    return img;
}

Image Grass(Rgba base, uint32_t seed) {
    Image img(256, 256, base);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Broad patches of 16 texels plus a fine grain of 1.5. The second seed is shifted by 7
            // so that the grain is not drawn from the same seed as the patches.
            float n = 0.07f * Fbm(x / 16.0f, y / 16.0f, seed, 4, 16) + 0.05f * ValueNoise(x / 1.5f, y / 1.5f, seed + 7, 171);
            img.Set(x, y, Shade(base, 1 + n));
        }
    return img;
}

Image Net() {
    Image img(128, 128, {1, 1, 1, 0});
    // Nine lines each way, 16 texels apart. The first and last lie right on the picture's edges,
    // so when the net repeats, each half cord meets its other half in the next tile. The ends
    // reach 2 texels outside to keep them out of view.
    for (int k = 0; k <= 8; ++k) {
        float p = k * 16.0f;
        img.Line(p, -2, p, 130, 2.2f, C(245, 245, 245));
        img.Line(-2, p, 130, p, 2.2f, C(245, 245, 245));
    }
    return img;
}

Image StandAtlas() {
    Image img(512, 512, C(120, 120, 120));
    // Crowd: 8 rows of 32 seats, every seat a spectator in a shirt of a random colour.
    const Rgba shirts[] = {C(200, 30, 35), C(30, 70, 190), C(240, 240, 240), C(250, 210, 30), C(30, 30, 30),
                           C(20, 130, 60), C(120, 185, 235), C(245, 120, 20), C(160, 160, 170), C(90, 40, 110)};
    const Rgba skins[] = {C(224, 172, 128), C(200, 150, 110), C(140, 95, 60), C(235, 190, 150), C(100, 70, 45)};
    const Rgba hairs[] = {C(40, 28, 20), C(90, 60, 30), C(20, 20, 20), C(170, 140, 90), C(120, 120, 120)};
    img.FillRect(0, 0, 512, 256, C(46, 48, 56));
    for (int row = 0; row < 8; ++row) {
        float y0 = row * 32.0f;
        img.FillRect(0, y0 + 24, 512, y0 + 32, C(70, 72, 80));  // seat row and step
        for (int seat = 0; seat < 32; ++seat) {
            // Everything about a spectator comes from this one hash of row and seat, so the crowd
            // is the same on each run. The lines below shift it by different amounts, so that
            // shirt, skin, hair and pose do not simply follow each other.
            uint32_t h = Hash32(row * 977 + seat * 131 + 5);
            if (h % 13 == 0) continue;  // an empty seat
            // Sideways shift of -2 to 2 texels from the middle of the seat. The cast to int
            // matters: in unsigned arithmetic 0 - 2 would wrap to a huge number.
            float x = seat * 16.0f + 8 + (static_cast<int>(h >> 8) % 5 - 2);
            float lift = static_cast<float>((h >> 12) % 4);
            Rgba shirt = Mix(shirts[(h >> 4) % 10], C(90, 92, 100), 0.3f), skin = skins[(h >> 16) % 5], hairC = hairs[(h >> 20) % 5];
            // Lift raises the shoulders by 0 to 3 texels while the bottom stays at the seat, so it
            // reads as a taller person and not a floating one.
            img.FillRoundRect(x - 6.5f, y0 + 13 - lift, x + 6.5f, y0 + 31, 3, Shade(shirt, 0.9f + 0.2f * HashUnit(h)));
            if ((h >> 24) % 5 == 0) {  // arms up
                img.Line(x - 5, y0 + 15 - lift, x - 8, y0 + 3 - lift, 3, shirt);
                img.Line(x + 5, y0 + 15 - lift, x + 8, y0 + 3 - lift, 3, shirt);
                img.FillCircle(x - 8, y0 + 3 - lift, 2, skin);
                img.FillCircle(x + 8, y0 + 3 - lift, 2, skin);
            }
            // Head after body and arms, then hair over the top of the head. All of them use the
            // same lift and move together.
            img.FillCircle(x, y0 + 9 - lift, 4.5f, skin);
            img.FillRect(x - 4.5f, y0 + 4 - lift, x + 4.5f, y0 + 7.5f - lift, hairC);
        }
    }
    // Concrete, roof sheeting, steel, fascia, empty seats.
    for (int y = 256; y < 384; ++y)
        for (int x = 0; x < 256; ++x) img.Set(x, y, Shade(C(150, 148, 142), 1 + 0.08f * Fbm(x / 12.0f, y / 12.0f, 31, 3)));
    // One ridge every 16 texels, so 16 whole ridges fit the 256-texel area.
    for (int y = 256; y < 384; ++y)
        for (int x = 256; x < 512; ++x) img.Set(x, y, Shade(C(175, 182, 190), 0.9f + 0.12f * std::sin(x * 2 * kPi / 16)));
    img.FillRect(0, 384, 256, 448, C(70, 74, 82));
    img.FillRect(256, 384, 512, 448, C(25, 50, 120));
    img.FillRect(256, 384, 512, 390, C(230, 230, 230));
    img.FillRect(256, 442, 512, 448, C(230, 230, 230));
    img.Text("KESTRANE", 384, 396, 34, C(250, 250, 250), true);
    img.FillRect(0, 448, 512, 512, C(60, 62, 70));
    // The empty seats have the same 16-texel spacing as the crowd above, 32 across, with a gap of
    // 2 texels on each side of a seat.
    for (int s = 0; s < 32; ++s) img.FillRoundRect(s * 16 + 2.0f, 456, s * 16 + 14.0f, 506, 3, C(30, 80, 170));
    return img;
}

Image BoardsTexture() {
    Image img(512, 256, C(30, 30, 30));
    struct Ad {
        const char* text;
        Rgba bg, fg;
    };
    const Ad ads[8] = {{"KESTRANE", C(25, 60, 150), C(255, 255, 255)},  {"QUENDRIX", C(240, 240, 240), C(200, 30, 35)},
                       {"ORBIT COLA", C(200, 30, 35), C(255, 230, 60)},  {"NORTHWIND", C(20, 110, 70), C(255, 255, 255)},
                       {"VOLTA", C(250, 210, 30), C(20, 20, 20)},        {"PITCHSIDE", C(20, 20, 24), C(80, 220, 255)},
                       {"FC ENERGY", C(245, 120, 20), C(255, 255, 255)}, {"GOAL TV", C(120, 25, 45), C(255, 255, 255)}};
    for (int i = 0; i < 8; ++i) {
        // Two columns and four rows of 256 x 64 cells fill the picture exactly. Board 5, for
        // example, starts at x 256, y 128.
        float x = (i % 2) * 256.0f, y = (i / 2) * 64.0f;
        img.FillRect(x, y, x + 256, y + 64, C(34, 34, 38));
        img.FillRect(x + 3, y + 3, x + 253, y + 61, ads[i].bg);
        img.Text(ads[i].text, x + 128, y + 13, 36, ads[i].fg, true);
    }
    return img;
}

// ---- heads-up pictures --------------------------------------------------------------------

Image Button(int w, int h, int icon) {
    // Built in layers from the outside in: dark rim, blue face, lighter upper half, then the
    // symbol. The symbol is placed from the middle of the button, so the same code serves heights
    // of 36 and 37.
    Image img(w, h, {0, 0, 0, 0});
    img.FillRoundRect(1, 1, w - 1.0f, h - 1.0f, 8, C(20, 30, 50, 0.9f));
    img.FillRoundRect(3, 3, w - 3.0f, h - 3.0f, 6, C(40, 90, 170));
    img.FillRoundRect(3, 3, w - 3.0f, h * 0.5f, 6, C(70, 130, 210));
    float cx = w / 2.0f, cy = h / 2.0f;
    Rgba white = C(255, 255, 255);
    switch (icon) {
        case 0:  // end turn: a play symbol
            img.FillPolygon({cx - 8, cy - 10, cx + 12, cy, cx - 8, cy + 10}, white);
            img.FillRect(cx - 20, cy - 10, cx - 14, cy + 10, white);
            break;
        case 1:  // pass: ball and arrow
            img.FillCircle(cx - 20, cy, 8, white);
            img.Line(cx - 6, cy, cx + 18, cy, 4, white);
            img.FillPolygon({cx + 16, cy - 8, cx + 28, cy, cx + 16, cy + 8}, white);
            break;
        case 2:  // options: a gear
            for (int k = 0; k < 8; ++k) {
                float a = k * kPi / 4;
                img.Line(cx, cy, cx + 13 * std::cos(a), cy + 13 * std::sin(a), 5, white);
            }
            img.FillCircle(cx, cy, 9, white);
            img.FillCircle(cx, cy, 4, C(40, 90, 170));
            break;
        default:  // substitution: two arrows
            img.Line(cx - 20, cy - 5, cx + 12, cy - 5, 4, C(90, 230, 90));
            img.FillPolygon({cx + 10, cy - 12, cx + 22, cy - 5, cx + 10, cy + 2}, C(90, 230, 90));
            img.Line(cx + 20, cy + 6, cx - 12, cy + 6, 4, C(240, 80, 70));
            img.FillPolygon({cx - 10, cy - 1, cx - 22, cy + 6, cx - 10, cy + 13}, C(240, 80, 70));
            break;
    }
    return img;
}

// Panel pieces: the name line (top) and the bottom row are written in black on a light band,
// the middle in white on a dark field.
Image PanelPiece(int w, int part) {
    int h = part == 1 ? 64 : 32;
    Image img(w, h, {0, 0, 0, 0});
    Rgba dark = C(12, 22, 40, 0.82f), light = C(225, 230, 238, 0.95f), edge = C(250, 200, 40);
    if (part == 0) {
        // The shape is 44 high in a picture of 32, so its lower rounded corners fall outside. That
        // leaves a straight bottom edge to join the middle piece. The bottom piece does the same
        // upwards by starting at -12.
        img.FillRoundRect(0, 0, static_cast<float>(w), 44, 8, edge);
        img.FillRoundRect(2, 2, w - 2.0f, 44, 7, light);
    } else if (part == 1) {
        img.FillRect(0, 0, static_cast<float>(w), 64, edge);
        img.FillRect(2, 0, w - 2.0f, 64, dark);
    } else {
        img.FillRoundRect(0, -12, static_cast<float>(w), 32, 8, edge);
        img.FillRoundRect(2, -12, w - 2.0f, 30, 7, light);
        // A line in the edge colour that separates the bottom row from the dark middle above it.
        img.FillRect(2, 0, w - 2.0f, 2, edge);
    }
    return img;
}

Image IconBall() {
    Image img(32, 32, {0, 0, 0, 0});
    img.FillCircle(16, 16, 13, C(20, 20, 20));
    img.FillCircle(16, 16, 11.5f, C(250, 250, 250));
    img.FillPolygon({16, 10, 21.5f, 14, 19.5f, 20.5f, 12.5f, 20.5f, 10.5f, 14}, C(20, 20, 20));
    return img;
}

Image IconStun() {
    Image img(32, 32, {0, 0, 0, 0});
    Rgba y = C(255, 220, 40);
    for (int k = 0; k < 3; ++k) {
        float cx = 7 + k * 9.0f, cy = 10 + (k == 1 ? -3 : 3);
        std::vector<float> star;
        for (int i = 0; i < 10; ++i) {
            // Ten points, 36 degrees apart, alternate between radius 6 and 2.6 to give a
            // five-pointed star. Starting at -90 degrees puts the first tip at the top, because y
            // grows downwards.
            float a = -kPi / 2 + i * kPi / 5, r = (i % 2) ? 2.6f : 6.0f;
            star.push_back(cx + r * std::cos(a));
            star.push_back(cy + r * std::sin(a));
        }
        img.FillPolygon(star, y);
    }
    img.Ring(16, 24, 7, 2.5f, C(250, 250, 250));
    return img;
}

Image IconTired() {
    Image img(32, 32, {0, 0, 0, 0});
    img.FillRoundRect(3, 9, 27, 23, 2, C(240, 240, 240));
    img.FillRect(27, 13, 30, 19, C(240, 240, 240));
    // The dark inside leaves a light frame of 2 texels, and the red bar then fills about a quarter
    // of it.
    img.FillRect(5, 11, 25, 21, C(30, 30, 30));
    img.FillRect(6, 12, 11, 20, C(230, 50, 40));
    return img;
}

Image SmallLogo() {
    Image img(160, 56, {0, 0, 0, 0});
    img.FillRoundRect(1, 1, 159, 55, 10, C(10, 20, 45, 0.85f));
    img.FillRoundRect(3, 3, 157, 53, 9, C(25, 60, 150, 0.9f));
    img.FillCircle(26, 28, 16, C(250, 250, 250));
    img.FillPolygon({26, 18, 35, 24, 32, 35, 20, 35, 17, 24}, C(20, 20, 20));
    img.Text("KESTRANE", 100, 14, 19, C(255, 215, 40), true);
    img.Text("FOOTBALL", 100, 36, 12, C(230, 235, 245), true);
    return img;
}

Image BlockTexture() {
    Image img(512, 512, C(20, 20, 30));
    // A 4 x 4 grid of bevelled faces, the first 6 blue and the other 10 red. Cells 0 to 11 also
    // carry a symbol.
    for (int cell = 0; cell < 16; ++cell) {
        float x = (cell % 4) * 128.0f, y = (cell / 4) * 128.0f;
        bool quen = cell < 6;
        Rgba face = quen ? C(30, 70, 180) : C(200, 35, 40), hi = Mix(face, C(255, 255, 255), 0.35f);
        img.FillRect(x, y, x + 128, y + 128, Shade(face, 0.55f));
        img.FillRect(x + 6, y + 6, x + 122, y + 122, face);
        img.FillRect(x + 6, y + 6, x + 122, y + 40, Mix(face, hi, 0.5f));
        // Cells 12 to 15 stay blank and leave here, before the glyph lookup, which is therefore
        // called with 0 to 11 and nothing higher.
        if (cell >= 12) continue;
        char g = TitleBlockGlyph(cell);
        Rgba ink = C(255, 225, 60);
        // Two glyphs are signs and not letters: '*' stands for a football and '+' for a star. Any
        // other character is drawn as text.
        if (g == '*') {
            img.FillCircle(x + 64, y + 64, 40, C(15, 15, 15));
            img.FillCircle(x + 64, y + 64, 37, C(250, 250, 250));
            img.FillPolygon({x + 64, y + 44, x + 83, y + 58, x + 76, y + 80, x + 52, y + 80, x + 45, y + 58}, C(15, 15, 15));
        } else if (g == '+') {
            std::vector<float> star;
            for (int i = 0; i < 10; ++i) {
                float a = -kPi / 2 + i * kPi / 5, r = (i % 2) ? 18.0f : 44.0f;
                star.push_back(x + 64 + r * std::cos(a));
                star.push_back(y + 66 + r * std::sin(a));
            }
            img.FillPolygon(star, ink);
        } else {
            std::string s(1, g);
            // The half-clear black copy, 3 texels right and down, must come before the bright
            // letter to act as its shadow.
            img.Text(s, x + 67, y + 17, 96, C(0, 0, 0, 0.5f), true);
            img.Text(s, x + 64, y + 14, 96, ink, true);
        }
    }
    return img;
}

// Full-screen pictures: a floodlit pitch in perspective under an evening sky.
Image Scene(bool title) {
    Image img(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            float t = y / 600.0f;
            // The blend reaches its lighter colour at t of about 0.56, near row 333, just above
            // where the pitch begins.
            img.Set(x, y, Mix(C(10, 18, 50), C(60, 90, 150), std::min(1.0f, t * 1.8f)));
        }
    // Stands.
    img.FillPolygon({0, 250, 800, 250, 800, 330, 0, 330}, C(40, 44, 54));
    for (int i = 0; i < 2400; ++i) {
        // Position and colour come from a hash of the index, so both full-screen pictures show the
        // same crowd on each run.
        uint32_t h = Hash32(i * 7 + 3);
        float x = HashUnit(h) * 800, y = 254 + HashUnit(h >> 3) * 72;
        const Rgba cs[] = {C(200, 40, 40), C(40, 80, 200), C(230, 230, 230), C(240, 200, 40), C(60, 60, 60)};
        img.FillCircle(x, y, 1.6f, cs[h % 5]);
    }
    img.FillRect(0, 326, 800, 340, C(25, 60, 150));
    // Pitch in perspective with stripes and lines.
    for (int y = 340; y < 600; ++y) {
        // Perspective with the horizon at row 300. The loop starts at 340, so the divisor is never
        // zero. Depth is 7.5 at the far edge and about 1 at the bottom row.
        float depth = 1.0f / ((y - 300) / 300.0f);
        for (int x = 0; x < 800; ++x) {
            float wx = (x - 400) * depth / 400;
            // Adding 100 keeps the number positive, since wx * 3 goes down to -22.5 and a negative
            // remainder would upset the pattern. A stripe is about 18 pixels wide at the far edge
            // and about 133 at the bottom, so the stripes spread towards the viewer.
            int stripe = static_cast<int>(std::floor(wx * 3 + 100)) % 2;
            img.Set(x, y, stripe ? C(62, 138, 52) : C(52, 118, 44));
        }
    }
    img.Line(0, 345, 800, 345, 2, C(235, 235, 235));
    img.Line(400, 345, 400, 600, 3, C(235, 235, 235));
    img.Ring(400, 440, 120, 3, C(235, 235, 235));
    // Floodlights.
    for (float fx : {90.0f, 710.0f}) {
        img.Line(fx, 250, fx, 120, 5, C(90, 95, 105));
        img.FillRect(fx - 32, 96, fx + 32, 124, C(60, 64, 72));
        for (int k = 0; k < 8; ++k) img.FillCircle(fx - 26 + (k % 4) * 17.0f, 104 + (k / 4) * 12.0f, 5, C(255, 250, 220));
    }
    if (title) {
        img.Text("KESTRANE", 403, 153, 110, C(0, 0, 0, 0.6f), true);
        img.Text("KESTRANE", 400, 150, 110, C(255, 215, 40), true);
        img.Text("TURN-BASED FOOTBALL", 400, 275, 28, C(240, 240, 250), true);
    } else {
        img.FillRoundRect(240, 150, 560, 230, 14, C(10, 20, 45, 0.8f));
        img.Text("KESTRANE", 400, 165, 52, C(255, 215, 40), true);
    }
    return img;
}

void GenerateTextures(const std::filesystem::path& dir) {
    for (const Kit& k : kKits) {
        Image img(256, 256);
        DrawKit(img, k);
        Tga(dir, k.file, img);
    }
    // The file letter stands for the number: noa is 1, noj is 10 and nop is 16.
    for (int i = 0; i < 16; ++i) Tga(dir, std::string("textures/no") + static_cast<char>('a' + i) + ".tga", NumberPatch(i + 1));
    Tga(dir, "textures/markeru.tga", Filled(64, 64, C(255, 235, 80), C(255, 150, 20), 0.9f));
    Tga(dir, "textures/marker.tga", RingMarker(C(255, 230, 40)));
    Tga(dir, "textures/markerx.tga", CrossMarker(C(250, 250, 250)));
    Tga(dir, "textures/markerxr.tga", AimMarker());
    Tga(dir, "textures/markerm.tga", DotMarker(C(250, 250, 250)));
    Tga(dir, "textures/markermp.tga", Filled(64, 64, C(250, 70, 50), C(200, 30, 30), 0.85f));
    Tga(dir, "textures/markermq.tga", Filled(64, 64, C(120, 250, 120), C(40, 190, 60), 0.85f));
    Tga(dir, "textures/markermr.tga", Filled(64, 64, C(255, 240, 90), C(240, 180, 30), 0.85f));
    Tga(dir, "textures/ball.tga", BallTexture());
    // An even, part-clear black with no shape of its own, so the outline of a shadow has to come
    // from the geometry that uses it.
    Tga(dir, "textures/shadow.tga", Image(32, 32, {0, 0, 0, 0.45f}));
    Tga(dir, "textures/sky.tga", SkyTexture());
    Tga(dir, "textures/grassl.tga", Grass(C(84, 150, 62), 41));
    Tga(dir, "textures/grassd.tga", Grass(C(70, 130, 52), 43));
    Tga(dir, "textures/lines.tga", Image(16, 16, C(246, 246, 240)));
    Tga(dir, "textures/net.tga", Net());
    Tga(dir, "textures/goalpost.tga", Image(16, 16, C(250, 250, 250)));
    Tga(dir, "textures/stand.tga", StandAtlas());
    Tga(dir, "textures/boards.tga", BoardsTexture());
    {
        Image apron(128, 128, C(64, 80, 58));
        apron.Grain(0.12f, 3, 51);
        Tga(dir, "textures/apron.tga", apron);
    }
    {
        Image flag(64, 64, C(250, 250, 250));
        // Squares of 8 texels cover rows 0 to 30. The rows below keep the near-white fill.
        for (int y = 0; y < 31; ++y)
            for (int x = 0; x < 64; ++x) flag.Set(x, y, ((x / 8 + y / 8) % 2) ? C(250, 220, 30) : C(220, 40, 30));
        Tga(dir, "textures/flag.tga", flag);
    }
    {
        Image fl(128, 128, C(150, 155, 165));
        // Each brace drops 16 texels across the left half and ends at the height where the next
        // one starts. The panels drawn afterwards on the right cover any stroke that runs over x
        // 64.
        for (int k = 0; k < 8; ++k) fl.Line(0, k * 16.0f, 64, k * 16.0f + 16, 2, C(90, 95, 105));
        fl.FillRect(64, 0, 128, 64, C(40, 42, 48));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 5; ++c) fl.FillCircle(71 + c * 12.5f, 12 + r * 19.0f, 5, C(255, 252, 225));
        fl.FillRect(64, 64, 128, 128, C(60, 62, 70));
        Tga(dir, "textures/floodlight.tga", fl);
    }
    Tga(dir, "textures/slogo.tga", SmallLogo());
    Tga(dir, "textures/endturn.tga", Button(128, 36, 0));
    Tga(dir, "textures/pass.tga", Button(128, 37, 1));
    Tga(dir, "textures/options.tga", Button(128, 37, 2));
    Tga(dir, "textures/sub.tga", Button(128, 37, 3));
    // Three widths of three pieces each, with names such as textures/256mid.tga. Stacked top,
    // middle and bottom they make a panel 128 high.
    for (int w : {128, 256, 512}) {
        std::string b = "textures/" + std::to_string(w);
        Tga(dir, b + "top.tga", PanelPiece(w, 0));
        Tga(dir, b + "mid.tga", PanelPiece(w, 1));
        Tga(dir, b + "bot.tga", PanelPiece(w, 2));
    }
    Tga(dir, "textures/infball.tga", IconBall());
    Tga(dir, "textures/infstun.tga", IconStun());
    Tga(dir, "textures/inftire.tga", IconTired());
    Jpg(dir, "textures/blocktex.jpg", BlockTexture());
    Jpg(dir, "interface/title.jpg", Scene(true));
    Jpg(dir, "interface/loading.jpg", Scene(false));
}

}  // namespace

// GenerateTextures has internal linkage, so other source files cannot call it by name. This
// registration is what makes it reachable.
ASSETGEN_REGISTER("art_textures", GenerateTextures);
