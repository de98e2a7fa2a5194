// Every .X model of the match level and the title: the player, markers and arrows, the ball, the
// goals (the invisible test boxes the goal rules measure and the visible frames and nets), the
// pitch and its lines, the stands, boards, flags, floodlights, sky dome, the picture carrier and
// the title's logo blocks.
#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/mesh_builder.h"
#include "tools/assetgen/player_rig.h"
#include "tools/assetgen/stadium.h"
#include "tools/assetgen/title_blocks.h"

#include <cmath>

namespace {

using namespace assetgen;
namespace G = assetgen::ground;

constexpr float kPi = 3.14159265358979f;

void Emit(const std::filesystem::path& dir, const char* name, const MeshBuilder& m) {
    WriteFile(dir, std::string("xdata/") + name, m.ToX());
}

MeshBuilder Dummy() {
    MeshBuilder m;
    m.material.specular[0] = m.material.specular[1] = m.material.specular[2] = 0.5f;
    m.material.power = 6;
    m.Quad(V3(-1, 2, 0), V3(1, 2, 0), V3(1, 0, 0), V3(-1, 0, 0), V3(0, 0, -1), {});
    return m;
}

// Shirt number on the player's back: the marker turns to face backwards, so its front is -z and
// it stands a little behind the player's back.
MeshBuilder Number() {
    MeshBuilder m;
    m.material.specular[0] = m.material.specular[1] = m.material.specular[2] = 0;
    const float w = 0.62f, h = 0.72f, r = 0.16f, z = -0.6f;
    std::vector<Vec3> ring;
    for (int c = 0; c < 4; ++c) {
        float cx = (c == 0 || c == 3) ? -w + r : w - r, cy = (c < 2) ? h - r : -h + r;
        float a0 = (c == 0 ? 180.0f : c == 1 ? 90.0f : c == 2 ? 0.0f : 270.0f) * kPi / 180;
        for (int k = 0; k <= 3; ++k) {
            float a = a0 - k * (kPi / 2) / 3;
            ring.push_back(V3(cx + r * std::cos(a), cy + r * std::sin(a), z));
        }
    }
    int centre = m.Vertex(V3(0, 0, z), V3(0, 0, -1), 0.5f, 0.5f);
    std::vector<int> idx;
    for (const Vec3& p : ring) idx.push_back(m.Vertex(p, V3(0, 0, -1), (p.x + w) / (2 * w), (h - p.y) / (2 * h)));
    for (size_t i = 0; i < idx.size(); ++i) m.Tri(centre, idx[i], idx[(i + 1) % idx.size()], V3(0, 0, -1));
    return m;
}

// Flat arrow outline in its own (a, b) plane: tip at b = len, shaft from b = 0.
std::vector<std::pair<float, float>> ArrowOutline(float len, float width, float head, float shaft) {
    return {{-shaft, 0}, {shaft, 0}, {shaft, len - head}, {width / 2, len - head}, {0, len}, {-width / 2, len - head},
            {-shaft, len - head}};
}

// Builds a two-sided flat shape; `place` maps (a, b) to model space, uv spans the outline's box.
template <class F>
void FlatShape(MeshBuilder& m, const std::vector<std::pair<float, float>>& pts, Vec3 normal, F place) {
    float a0 = 1e9f, a1 = -1e9f, b0 = 1e9f, b1 = -1e9f;
    for (auto [a, b] : pts) {
        a0 = std::min(a0, a);
        a1 = std::max(a1, a);
        b0 = std::min(b0, b);
        b1 = std::max(b1, b);
    }
    for (int side = 0; side < 2; ++side) {
        Vec3 n = side ? normal * -1.0f : normal;
        std::vector<int> id;
        for (auto [a, b] : pts) id.push_back(m.Vertex(place(a, b), n, (a - a0) / (a1 - a0), (b1 - b) / (b1 - b0)));
        // The arrow outline is convex apart from the shaft: fan the head, quad the shaft.
        m.Tri(id[0], id[1], id[2], n);
        m.Tri(id[0], id[2], id[6], n);
        m.Tri(id[3], id[4], id[5], n);
    }
}

MeshBuilder ArrowUp() {  // billboard pointing up, base at the origin
    MeshBuilder m;
    FlatShape(m, ArrowOutline(2.2f, 1.5f, 0.9f, 0.3f), V3(0, 0, -1), [](float a, float b) { return V3(a, b, 0); });
    return m;
}

MeshBuilder ArrowDown() {  // billboard pointing down, tip at the origin
    MeshBuilder m;
    FlatShape(m, ArrowOutline(2.2f, 1.5f, 0.9f, 0.3f), V3(0, 0, -1), [](float a, float b) { return V3(a, 2.2f - b, 0); });
    return m;
}

MeshBuilder ArrowFlat() {  // lies flat, points +z
    MeshBuilder m;
    FlatShape(m, ArrowOutline(2.6f, 1.6f, 1.0f, 0.3f), V3(0, 1, 0), [](float a, float b) { return V3(a, 0, b - 1.3f); });
    return m;
}

MeshBuilder ArrowPreview() {  // points +y, front -z (the match lays it down with a quarter turn about x)
    MeshBuilder m;
    FlatShape(m, ArrowOutline(2.4f, 1.6f, 1.0f, 0.35f), V3(0, 0, -1), [](float a, float b) { return V3(a, b, 0); });
    return m;
}

MeshBuilder SquareCf() {
    MeshBuilder m;
    m.Quad(V3(-0.6f, 0, 0.6f), V3(0.6f, 0, 0.6f), V3(0.6f, 0, -0.6f), V3(-0.6f, 0, -0.6f), V3(0, 1, 0), {});
    return m;
}

MeshBuilder Ball() {
    MeshBuilder m;
    m.material.specular[0] = m.material.specular[1] = m.material.specular[2] = 0.4f;
    m.material.power = 20;
    m.Ellipsoid(Xform(), V3(4.41f, 4.41f, 4.41f), 16, 12, {});
    return m;
}

MeshBuilder SkyDome() {
    MeshBuilder m;
    for (int i = 0; i < 3; ++i) {
        m.material.diffuse[i] = 0;
        m.material.emissive[i] = 1;
        m.material.specular[i] = 0;
    }
    const float radius = 900.0f;
    const int segs = 24, rings = 9;
    std::vector<std::vector<int>> g(rings + 1);
    for (int r = 0; r <= rings; ++r) {
        // From the zenith down to 12 degrees below the horizon.
        float el = (90.0f - 102.0f * r / rings) * kPi / 180;
        for (int k = 0; k <= segs; ++k) {
            float az = 2 * kPi * k / segs;
            Vec3 d = V3(std::cos(el) * std::sin(az), std::sin(el), std::cos(el) * std::cos(az));
            float y = d.y * radius * 0.45f;  // flattened dome
            g[r].push_back(m.Vertex(V3(d.x * radius, y, d.z * radius), d * -1.0f, static_cast<float>(k) / segs,
                                    std::min(0.998f, 0.002f + static_cast<float>(r) / rings)));
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < segs; ++k) {
            int a = g[r][k], b = g[r][k + 1], c = g[r + 1][k + 1], d = g[r + 1][k];
            Vec3 in = (m.verts[a].p + m.verts[c].p) * -0.5f;
            if (r > 0) m.Tri(a, b, c, in);
            m.Tri(a, c, d, in);
        }
    return m;
}

// The goal models are in goal-line space: origin on the goal line between the posts, the pitch
// towards +x, the net towards -x; the high-x goal is the same model turned half a turn.
MeshBuilder GoalBox() {
    MeshBuilder m;
    m.Box(V3(-G::kNetDepth, 0, -G::kPostHalfSpan), V3(0, G::kBarTop, G::kPostHalfSpan), UvRect{});
    return m;
}

MeshBuilder Post(float side) {
    MeshBuilder m;
    float t = G::kBarThick / 2, z = side * G::kPostHalfSpan;
    m.Box(V3(-t, 0, z - t), V3(t, G::kBarTop, z + t), UvRect{});
    return m;
}

MeshBuilder Crossbar() {
    MeshBuilder m;
    float t = G::kBarThick / 2, s = G::kPostHalfSpan + t;
    m.Box(V3(-t, G::kBarTop - G::kBarThick, -s), V3(t, G::kBarTop, s), UvRect{});
    return m;
}

void Bar(MeshBuilder& m, Vec3 a, Vec3 b, float r) {
    Vec3 d = b - a;
    float len = Length(d);
    Vec3 y = d * (1.0f / len);
    Vec3 x = Normalize(Cross(std::fabs(y.y) > 0.9f ? V3(1, 0, 0) : V3(0, 1, 0), y));
    Vec3 z = Cross(x, y);
    Xform xf;
    xf.m[0][0] = x.x, xf.m[1][0] = x.y, xf.m[2][0] = x.z;
    xf.m[0][1] = y.x, xf.m[1][1] = y.y, xf.m[2][1] = y.z;
    xf.m[0][2] = z.x, xf.m[1][2] = z.y, xf.m[2][2] = z.z;
    xf.t = a;
    m.Tube(xf, {-r, len + r}, {r, r}, {r, r}, 8, {}, true, true);
}

MeshBuilder GoalFrame() {
    MeshBuilder m;
    m.material.specular[0] = m.material.specular[1] = m.material.specular[2] = 0.4f;
    m.material.power = 16;
    const float r = 0.06f, s = G::kPostHalfSpan, top = G::kBarTop - r, back = -G::kNetDepth + 0.05f;
    for (float z : {-s, s}) {
        Bar(m, V3(0, 0, z), V3(0, top, z), r);                       // post
        Bar(m, V3(0, top, z), V3(-1.0f, top, z), 0.03f);             // roof support
        Bar(m, V3(-1.0f, top, z), V3(back, 0.02f, z), 0.03f);        // back stanchion
        Bar(m, V3(0, 0.02f, z), V3(back, 0.02f, z), 0.025f);         // ground bar
    }
    Bar(m, V3(0, top, -s - r), V3(0, top, s + r), r);  // crossbar
    Bar(m, V3(-1.0f, top, -s), V3(-1.0f, top, s), 0.03f);
    Bar(m, V3(back, 0.02f, -s), V3(back, 0.02f, s), 0.025f);
    return m;
}

// A net panel cut into cells of about a metre, each mapping the whole net picture.
void NetPanel(MeshBuilder& m, Vec3 o, Vec3 ea, Vec3 eb, Vec3 normal) {
    int na = std::max(1, static_cast<int>(std::lround(Length(ea)))), nb = std::max(1, static_cast<int>(std::lround(Length(eb))));
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j) {
            Vec3 p0 = o + ea * (static_cast<float>(i) / na) + eb * (static_cast<float>(j) / nb);
            Vec3 p1 = o + ea * (static_cast<float>(i + 1) / na) + eb * (static_cast<float>(j) / nb);
            Vec3 p2 = o + ea * (static_cast<float>(i + 1) / na) + eb * (static_cast<float>(j + 1) / nb);
            Vec3 p3 = o + ea * (static_cast<float>(i) / na) + eb * (static_cast<float>(j + 1) / nb);
            m.Quad(p0, p1, p2, p3, normal, {}, true);
        }
}

MeshBuilder GoalNet() {
    MeshBuilder m;
    m.material.specular[0] = m.material.specular[1] = m.material.specular[2] = 0;
    const float s = G::kPostHalfSpan, top = G::kBarTop - 0.06f, back = -G::kNetDepth;
    NetPanel(m, V3(0, top, -s), V3(0, 0, 2 * s), V3(-1.0f, 0, 0), V3(0, 1, 0));                     // roof
    NetPanel(m, V3(-1.0f, top, -s), V3(0, 0, 2 * s), V3(back + 1.0f, -top, 0), V3(-1, 0.4f, 0));   // back
    for (float z : {-s, s}) {
        // Side: a trapezium, a rectangle from the line to x -1 and a triangle down to the back.
        NetPanel(m, V3(0, 0, z), V3(-1.0f, 0, 0), V3(0, top, 0), V3(0, 0, z > 0 ? 1.0f : -1.0f));
        Vec3 n = V3(0, 0, z > 0 ? 1.0f : -1.0f);
        for (int side = 0; side < 2; ++side) {
            Vec3 nn = side ? n * -1.0f : n;
            int a = m.Vertex(V3(-1.0f, 0, z), nn, 0, 1), b = m.Vertex(V3(-1.0f, top, z), nn, 0, 0);
            int c = m.Vertex(V3(back, 0, z), nn, 1, 1);
            m.Tri(a, b, c, nn);
        }
    }
    return m;
}

// Grass in tiles of one mowing stripe by about five metres; light and dark stripes are two models
// so that each maps its own picture whole.
MeshBuilder Pitch(int parity) {
    MeshBuilder m;
    m.material.specular[0] = m.material.specular[1] = m.material.specular[2] = 0;
    const float sw = (G::kGoalLineHigh - G::kGoalLineLow) / 20, sd = (G::kTouchFar - G::kTouchNear) / 14;
    for (int i = -3; i < 23; ++i) {
        float x0 = std::max(G::kGrassX0, G::kGoalLineLow + i * sw), x1 = std::min(G::kGrassX1, G::kGoalLineLow + (i + 1) * sw);
        if (x1 <= x0 || ((i % 2) + 2) % 2 != parity) continue;
        for (int j = -2; j < 16; ++j) {
            float z0 = std::max(G::kGrassZ0, G::kTouchNear + j * sd), z1 = std::min(G::kGrassZ1, G::kTouchNear + (j + 1) * sd);
            if (z1 <= z0) continue;
            UvRect uv{(x0 - (G::kGoalLineLow + i * sw)) / sw, (z0 - (G::kTouchNear + j * sd)) / sd,
                      (x1 - (G::kGoalLineLow + i * sw)) / sw, (z1 - (G::kTouchNear + j * sd)) / sd};
            m.Quad(V3(x0, 0, z1), V3(x1, 0, z1), V3(x1, 0, z0), V3(x0, 0, z0), V3(0, 1, 0), uv);
        }
    }
    return m;
}

void LineSeg(MeshBuilder& m, float x0, float z0, float x1, float z1) {
    const float h = 0.004f, w = G::kLineWidth / 2;
    float dx = x1 - x0, dz = z1 - z0, len = std::sqrt(dx * dx + dz * dz);
    float nx = -dz / len * w, nz = dx / len * w;
    float ex = dx / len * w, ez = dz / len * w;  // overlap the corners
    m.Quad(V3(x0 - ex + nx, h, z0 - ez + nz), V3(x1 + ex + nx, h, z1 + ez + nz), V3(x1 + ex - nx, h, z1 + ez - nz),
           V3(x0 - ex - nx, h, z0 - ez - nz), V3(0, 1, 0), {0.1f, 0.1f, 0.9f, 0.9f});
}

void Arc(MeshBuilder& m, float cx, float cz, float r, float a0, float a1, int n) {
    const float h = 0.004f, w = G::kLineWidth / 2;
    std::vector<int> inner, outer;
    for (int k = 0; k <= n; ++k) {
        float a = a0 + (a1 - a0) * k / n;
        inner.push_back(m.Vertex(V3(cx + (r - w) * std::cos(a), h, cz + (r - w) * std::sin(a)), V3(0, 1, 0), 0.2f, 0.5f));
        outer.push_back(m.Vertex(V3(cx + (r + w) * std::cos(a), h, cz + (r + w) * std::sin(a)), V3(0, 1, 0), 0.8f, 0.5f));
    }
    for (int k = 0; k < n; ++k) {
        m.Tri(inner[k], outer[k], outer[k + 1], V3(0, 1, 0));
        m.Tri(inner[k], outer[k + 1], inner[k + 1], V3(0, 1, 0));
    }
}

void Spot(MeshBuilder& m, float cx, float cz, float r) {
    const float h = 0.004f;
    int c = m.Vertex(V3(cx, h, cz), V3(0, 1, 0), 0.5f, 0.5f);
    std::vector<int> rim;
    for (int k = 0; k <= 12; ++k) {
        float a = 2 * kPi * k / 12;
        rim.push_back(m.Vertex(V3(cx + r * std::cos(a), h, cz + r * std::sin(a)), V3(0, 1, 0), 0.5f, 0.5f));
    }
    for (int k = 0; k < 12; ++k) m.Tri(c, rim[k], rim[k + 1], V3(0, 1, 0));
}

MeshBuilder Lines() {
    MeshBuilder m;
    for (int i = 0; i < 3; ++i) {
        m.material.emissive[i] = 0.15f;
        m.material.specular[i] = 0;
    }
    const float X0 = G::kGoalLineLow, X1 = G::kGoalLineHigh, Z0 = G::kTouchNear, Z1 = G::kTouchFar;
    LineSeg(m, X0, Z0, X1, Z0);
    LineSeg(m, X0, Z1, X1, Z1);
    LineSeg(m, X0, Z0, X0, Z1);
    LineSeg(m, X1, Z0, X1, Z1);
    LineSeg(m, G::kCentreX, Z0, G::kCentreX, Z1);
    Arc(m, G::kCentreX, G::kCentreZ, G::kCircle, 0, 2 * kPi, 64);
    Spot(m, G::kCentreX, G::kCentreZ, 0.15f);
    for (int end = 0; end < 2; ++end) {
        float line = end ? X1 : X0, dir = end ? -1.0f : 1.0f;
        float area = end ? G::kAreaHigh : G::kAreaLow, spot = end ? G::kSpotHigh : G::kSpotLow;
        LineSeg(m, line, G::kAreaZ0, area, G::kAreaZ0);
        LineSeg(m, line, G::kAreaZ1, area, G::kAreaZ1);
        LineSeg(m, area, G::kAreaZ0, area, G::kAreaZ1);
        float six = line + dir * G::kSixDepth;
        LineSeg(m, line, G::kGoalCentreZ - G::kSixHalf, six, G::kGoalCentreZ - G::kSixHalf);
        LineSeg(m, line, G::kGoalCentreZ + G::kSixHalf, six, G::kGoalCentreZ + G::kSixHalf);
        LineSeg(m, six, G::kGoalCentreZ - G::kSixHalf, six, G::kGoalCentreZ + G::kSixHalf);
        Spot(m, spot, G::kCentreZ, 0.12f);
        // The arc outside the area.
        float c = std::fabs(area - spot) / G::kCircle, a = std::acos(std::min(1.0f, c));
        if (end == 0) Arc(m, spot, G::kCentreZ, G::kCircle, -a, a, 20);
        else Arc(m, spot, G::kCentreZ, G::kCircle, kPi - a, kPi + a, 20);
        // Corner arcs.
        Arc(m, line, Z0, 1.0f, end ? kPi / 2 : 0, end ? kPi : kPi / 2, 6);
        Arc(m, line, Z1, 1.0f, end ? kPi : -kPi / 2, end ? 1.5f * kPi : 0, 6);
    }
    return m;
}

// Stand texture atlas (textures\stand.tga, 512 x 512).
const UvRect kCrowd{0.002f, 0.002f, 0.998f, 0.498f};
const UvRect kConcrete{0.004f, 0.504f, 0.496f, 0.746f};
const UvRect kRoofTop{0.504f, 0.504f, 0.996f, 0.746f};
const UvRect kSteel{0.004f, 0.754f, 0.496f, 0.871f};
const UvRect kFascia{0.504f, 0.754f, 0.996f, 0.871f};
// The atlas's bottom strip (v 0.879-0.996) holds plain seats; no model uses it yet.

// A rectangle cut into pieces of at most `tile` along each edge, every piece mapping `uv` whole.
void Tiled(MeshBuilder& m, Vec3 o, Vec3 ea, Vec3 eb, Vec3 normal, UvRect uv, float tileA, float tileB) {
    int na = std::max(1, static_cast<int>(std::ceil(Length(ea) / tileA - 0.01f)));
    int nb = std::max(1, static_cast<int>(std::ceil(Length(eb) / tileB - 0.01f)));
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j) {
            Vec3 p0 = o + ea * (static_cast<float>(i) / na) + eb * (static_cast<float>(j) / nb);
            Vec3 p1 = o + ea * (static_cast<float>(i + 1) / na) + eb * (static_cast<float>(j) / nb);
            Vec3 p2 = o + ea * (static_cast<float>(i + 1) / na) + eb * (static_cast<float>(j + 1) / nb);
            Vec3 p3 = o + ea * (static_cast<float>(i) / na) + eb * (static_cast<float>(j + 1) / nb);
            m.Quad(p0, p1, p2, p3, normal, uv);
        }
}

// A stand in its own space: its front runs along x at z = 0 facing -z (the pitch), it rises
// towards +z. Length L, seating depth D rising from h0 to h1, an optional roof.
MeshBuilder Stand(float L, float D, float h0, float h1, bool roof) {
    MeshBuilder m;
    m.material.specular[0] = m.material.specular[1] = m.material.specular[2] = 0.05f;
    const float x0 = -L / 2, x1 = L / 2;
    // Front wall, then the fascia band on top of it.
    Tiled(m, V3(x0, h0 - 0.6f, 0), V3(L, 0, 0), V3(0, -(h0 - 0.6f), 0), V3(0, 0, -1), kConcrete, 8, 4);
    Tiled(m, V3(x0, h0, 0), V3(L, 0, 0), V3(0, -0.6f, 0), V3(0, 0, -1), kFascia, 16, 1);
    // Seating: two bands, the upper a little steeper.
    float hm = h0 + (h1 - h0) * 0.45f, dm = D * 0.5f;
    Vec3 n1 = Normalize(V3(0, dm, -(hm - h0))), n2 = Normalize(V3(0, D - dm, -(h1 - hm)));
    Tiled(m, V3(x0, hm, dm), V3(L, 0, 0), V3(0, h0 - hm, -dm), n1, kCrowd, 12, 8);
    Tiled(m, V3(x0, h1, D), V3(L, 0, 0), V3(0, hm - h1, dm - D), n2, kCrowd, 12, 8);
    // Back wall up to the roof, and its outside.
    float top = roof ? h1 + 5.0f : h1 + 1.2f;
    Tiled(m, V3(x0, top, D), V3(L, 0, 0), V3(0, h1 - top, 0), V3(0, 0, -1), kConcrete, 8, 6);
    Tiled(m, V3(x1, top, D), V3(-L, 0, 0), V3(0, -top, 0), V3(0, 0, 1), kConcrete, 8, 8);
    if (!roof) Tiled(m, V3(x0, top, D + 0.6f), V3(L, 0, 0), V3(0, 0, -0.6f), V3(0, 1, 0), kConcrete, 8, 1);
    // Side walls: the stand's profile.
    for (int side = 0; side < 2; ++side) {
        float x = side ? x1 : x0;
        Vec3 n = V3(side ? 1.0f : -1.0f, 0, 0);
        std::vector<Vec3> prof = {V3(x, 0, 0), V3(x, h0, 0), V3(x, hm, dm), V3(x, h1, D), V3(x, top, D), V3(x, top, D + 0.6f),
                                  V3(x, 0, D + 0.6f)};
        std::vector<int> id;
        for (const Vec3& p : prof) id.push_back(m.Vertex(p, n, kConcrete.U(p.z / (D + 0.6f)), kConcrete.V(1 - p.y / top)));
        for (size_t k = 1; k + 1 < prof.size(); ++k) m.Tri(id[0], id[k], id[k + 1], n);
    }
    if (roof) {
        // Sloping roof from the back wall out over the seats, on thin columns.
        float front = D * 0.18f, hf = top - 2.5f;
        Vec3 slope = V3(0, hf - top, front - D - 0.6f);
        Tiled(m, V3(x0, top, D + 0.6f), V3(L, 0, 0), slope, Normalize(V3(0, -slope.z, slope.y)), kRoofTop, 16, 30);
        Tiled(m, V3(x0, hf, front), V3(L, 0, 0), V3(0, top - hf, D + 0.6f - front), V3(0, -1, 0), kSteel, 16, 30);
        Tiled(m, V3(x0, hf + 0.8f, front), V3(L, 0, 0), V3(0, -0.8f, 0), V3(0, 0, -1), kFascia, 16, 1);
        for (float x = x0 + 6; x < x1 - 3; x += 24) {
            MeshBuilder col;
            col.Box(V3(x - 0.2f, h0 + (hm - h0) * front / dm, front + 0.3f), V3(x + 0.2f, hf, front + 0.7f), kSteel, true);
            m.Append(col, Xform());
        }
    }
    return m;
}

MeshBuilder Boards() {
    MeshBuilder m;
    m.material.specular[0] = m.material.specular[1] = m.material.specular[2] = 0.1f;
    m.material.emissive[0] = m.material.emissive[1] = m.material.emissive[2] = 0.1f;
    const float h = 0.9f, panel = 6.2f;
    int ad = 0;
    auto run = [&](Vec3 a, Vec3 b, Vec3 towardPitch) {
        Vec3 d = b - a;
        int n = std::max(1, static_cast<int>(std::lround(Length(d) / panel)));
        for (int i = 0; i < n; ++i) {
            Vec3 p0 = a + d * (static_cast<float>(i) / n), p1 = a + d * (static_cast<float>(i + 1) / n);
            int slot = ad++ % 8;
            UvRect uv{(slot % 2) * 0.5f + 0.002f, (slot / 2) * 0.25f + 0.004f, (slot % 2) * 0.5f + 0.498f,
                      (slot / 2) * 0.25f + 0.246f};
            Vec3 back = towardPitch * -0.15f;
            m.Quad(p0 + V3(0, h, 0), p1 + V3(0, h, 0), p1, p0, towardPitch, uv);
            m.Quad(p1 + back + V3(0, h, 0), p0 + back + V3(0, h, 0), p0 + back, p1 + back, towardPitch * -1.0f,
                   {0.9f, 0.01f, 0.99f, 0.02f});
            m.Quad(p0 + back + V3(0, h, 0), p1 + back + V3(0, h, 0), p1 + V3(0, h, 0), p0 + V3(0, h, 0), V3(0, 1, 0),
                   {0.9f, 0.01f, 0.99f, 0.02f});
        }
    };
    run(V3(G::kGrassX1, 0, G::kGrassZ0), V3(G::kGrassX0, 0, G::kGrassZ0), V3(0, 0, 1));
    run(V3(G::kGrassX0, 0, G::kGrassZ1), V3(G::kGrassX1, 0, G::kGrassZ1), V3(0, 0, -1));
    run(V3(G::kGrassX0, 0, G::kGrassZ0), V3(G::kGrassX0, 0, G::kGrassZ1), V3(1, 0, 0));
    run(V3(G::kGrassX1, 0, G::kGrassZ1), V3(G::kGrassX1, 0, G::kGrassZ0), V3(-1, 0, 0));
    return m;
}

// The ground between the boards and the stands and out beyond them.
MeshBuilder Surround() {
    MeshBuilder m;
    m.material.specular[0] = m.material.specular[1] = m.material.specular[2] = 0;
    const float X0 = G::kGrassX0, X1 = G::kGrassX1, Z0 = G::kGrassZ0, Z1 = G::kGrassZ1;
    const float OX0 = -60, OX1 = 180, OZ0 = -60, OZ1 = 145;
    auto rect = [&](float x0, float z0, float x1, float z1) {
        Tiled(m, V3(x0, -0.01f, z1), V3(x1 - x0, 0, 0), V3(0, 0, z0 - z1), V3(0, 1, 0), {0.01f, 0.01f, 0.99f, 0.99f}, 10, 10);
    };
    rect(OX0, OZ0, OX1, Z0);
    rect(OX0, Z1, OX1, OZ1);
    rect(OX0, Z0, X0, Z1);
    rect(X1, Z0, OX1, Z1);
    return m;
}

MeshBuilder CornerFlag() {
    MeshBuilder m;
    m.bone = 0;
    m.Tube(Xform(), {0, 1.5f}, {0.02f, 0.02f}, {0.02f, 0.02f}, 6, {0.02f, 0.52f, 0.1f, 0.98f}, false, true);
    m.Quad(V3(0, 1.5f, 0), V3(0.45f, 1.45f, 0.05f), V3(0.45f, 1.12f, 0.05f), V3(0, 1.17f, 0), V3(0, 0, -1),
           {0.02f, 0.02f, 0.98f, 0.48f}, true);
    return m;
}

MeshBuilder Floodlight() {
    MeshBuilder m;
    m.material.emissive[0] = m.material.emissive[1] = m.material.emissive[2] = 0.1f;
    // Lattice tower as a tapering square tube, a gantry and a lamp bank facing -z.
    m.Tube(Xform(), {0, 34}, {1.0f, 0.45f}, {1.0f, 0.45f}, 4, {0.02f, 0.02f, 0.48f, 0.98f}, false, false, 3.14159265f / 4);
    const float w = 7, hgt = 4.5f, y0 = 33;
    Vec3 n = Normalize(V3(0, -0.45f, -1));
    Vec3 up = Normalize(Cross(V3(1, 0, 0), n));
    Vec3 c = V3(0, y0 + hgt / 2, -0.6f);
    Vec3 ex = V3(w / 2, 0, 0), ey = up * (hgt / 2);
    m.Quad(c - ex + ey, c + ex + ey, c + ex - ey, c - ex - ey, n, {0.52f, 0.02f, 0.98f, 0.48f});
    Vec3 back = n * -0.5f;
    m.Quad(c + ex + ey + back, c - ex + ey + back, c - ex - ey + back, c + ex - ey + back, n * -1.0f, {0.52f, 0.52f, 0.98f, 0.98f});
    m.Quad(c - ex + ey + back, c + ex + ey + back, c + ex + ey, c - ex + ey, up, {0.52f, 0.52f, 0.98f, 0.98f});
    m.Quad(c - ex - ey, c + ex - ey, c + ex - ey + back, c - ex - ey + back, up * -1.0f, {0.52f, 0.52f, 0.98f, 0.98f});
    return m;
}

void GenerateModels(const std::filesystem::path& dir) {
    Emit(dir, "player.x", PlayerMesh());
    Emit(dir, "dummy.x", Dummy());
    Emit(dir, "number.x", Number());
    Emit(dir, "arrowup.x", ArrowUp());
    Emit(dir, "arrow.x", ArrowFlat());
    Emit(dir, "arrowd.x", ArrowDown());
    Emit(dir, "arrowh.x", ArrowPreview());
    Emit(dir, "squarecf.x", SquareCf());
    Emit(dir, "ball.x", Ball());
    Emit(dir, "skydome.x", SkyDome());
    Emit(dir, "goalbox.x", GoalBox());
    Emit(dir, "postl.x", Post(1));
    Emit(dir, "postr.x", Post(-1));
    Emit(dir, "crossbar.x", Crossbar());
    Emit(dir, "goalframe.x", GoalFrame());
    Emit(dir, "goalnet.x", GoalNet());
    Emit(dir, "pitchl.x", Pitch(0));
    Emit(dir, "pitchd.x", Pitch(1));
    Emit(dir, "lines.x", Lines());
    Emit(dir, "standmain.x", Stand(124, 28, 2.0f, 15.0f, true));
    Emit(dir, "standlow.x", Stand(124, 12, 1.4f, 6.0f, false));
    Emit(dir, "standend.x", Stand(84, 20, 1.8f, 11.0f, true));
    Emit(dir, "boards.x", Boards());
    Emit(dir, "surround.x", Surround());
    Emit(dir, "flag.x", CornerFlag());
    Emit(dir, "floodlight.x", Floodlight());
    Emit(dir, "bquen.x", TitleBlock(0));
    Emit(dir, "bdrix.x", TitleBlock(1));
}

}  // namespace

ASSETGEN_REGISTER("art_models", GenerateModels);
