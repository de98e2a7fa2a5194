/*
 * Collects triangle meshes from quads, boxes, tubes and ellipsoids and prints them as text .X. The
 * shapes append to shared vertex and index arrays and tell Tri which way is outward, so that it
 * can settle the winding. Indices are positions in the vertex array, so vertices are only ever
 * added at its end. They are doubled where uv or normal must break, as at a seam or cap, and
 * SmoothNormals can join the shading again across equal positions. The current bone is stamped on
 * each new vertex, but the text output does not carry it.
 */
#include "tools/assetgen/mesh_builder.h"

#include <cstdio>
#include <map>
#include <tuple>

namespace assetgen {

static constexpr float kPi = 3.14159265358979f;

Vec3 Xform::Point(Vec3 p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + t.x, m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + t.y,
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + t.z};
}

// Leaves out the translation, since directions have no position. The result is not renormalised.
Vec3 Xform::Dir(Vec3 d) const {
    return {m[0][0] * d.x + m[0][1] * d.y + m[0][2] * d.z, m[1][0] * d.x + m[1][1] * d.y + m[1][2] * d.z,
            m[2][0] * d.x + m[2][1] * d.y + m[2][2] * d.z};
}

// The right operand acts first. Translate by 1 times Scale by 2 takes x = 3 to 7; the other order
// gives 8.
Xform Xform::operator*(const Xform& o) const {
    Xform r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
    r.t = Point(o.t);
    return r;
}

Xform Xform::Translate(Vec3 t) {
    Xform r;
    r.t = t;
    return r;
}

Xform Xform::RotX(float a) {
    // y' = y cos a - z sin a, z' = y sin a + z cos a: a hanging limb (0,-1,0) goes to (0, -cos a, -sin a).
    Xform r;
    float c = std::cos(a), s = std::sin(a);
    r.m[1][1] = c;
    r.m[1][2] = -s;
    r.m[2][1] = s;
    r.m[2][2] = c;
    return r;
}

// A positive angle turns +z towards +x: (0, 0, 1) goes to (sin a, 0, cos a).
Xform Xform::RotY(float a) {
    Xform r;
    float c = std::cos(a), s = std::sin(a);
    r.m[0][0] = c;
    r.m[0][2] = s;
    r.m[2][0] = -s;
    r.m[2][2] = c;
    return r;
}

Xform Xform::RotZ(float a) {
    // x' = x cos a - y sin a: a hanging limb goes to (sin a, -cos a, 0).
    Xform r;
    float c = std::cos(a), s = std::sin(a);
    r.m[0][0] = c;
    r.m[0][1] = -s;
    r.m[1][0] = s;
    r.m[1][1] = c;
    return r;
}

Xform Xform::Scale(float sx, float sy, float sz) {
    Xform r;
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    r.m[2][2] = sz;
    return r;
}

// Read from right to left: the pivot moves to the origin, rot acts, and the pivot moves back, so
// the pivot itself stays fixed when rot has no translation.
Xform Xform::About(Vec3 pivot, const Xform& rot) { return Translate(pivot) * rot * Translate(pivot * -1.0f); }

// Returns the new vertex's index. A zero normal becomes (0, 1, 0) through Normalize.
int MeshBuilder::Vertex(Vec3 p, Vec3 n, float u, float v) {
    MeshVertex mv;
    mv.p = p;
    mv.n = Normalize(n);
    mv.u = u;
    mv.v = v;
    mv.bone = bone;
    verts.push_back(mv);
    return static_cast<int>(verts.size()) - 1;
}

void MeshBuilder::Tri(int a, int b, int c, Vec3 outward) {
    Vec3 n = Cross(verts[b].p - verts[a].p, verts[c].p - verts[a].p);
    // Only the sign matters, so outward need not have unit length. For (0,0,0), (1,0,0), (0,1,0)
    // the cross product is +z; with outward -z the dot product is -1 and the last two corners
    // swap.
    if (Dot(n, outward) < 0) std::swap(b, c);
    TriRaw(a, b, c);
}

void MeshBuilder::TriRaw(int a, int b, int c) {
    tris.push_back(a);
    tris.push_back(b);
    tris.push_back(c);
}

void MeshBuilder::Quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 normal, UvRect uv, bool twoSided) {
    int a = Vertex(p0, normal, uv.U(0), uv.V(0));
    int b = Vertex(p1, normal, uv.U(1), uv.V(0));
    int c = Vertex(p2, normal, uv.U(1), uv.V(1));
    int d = Vertex(p3, normal, uv.U(0), uv.V(1));
    Tri(a, b, c, normal);
    Tri(a, c, d, normal);
    if (twoSided) {
        // The back needs vertices of its own, because a vertex holds a single normal.
        Vec3 back = normal * -1.0f;
        int a2 = Vertex(p0, back, uv.U(0), uv.V(0));
        int b2 = Vertex(p1, back, uv.U(1), uv.V(0));
        int c2 = Vertex(p2, back, uv.U(1), uv.V(1));
        int d2 = Vertex(p3, back, uv.U(0), uv.V(1));
        Tri(a2, b2, c2, back);
        Tri(a2, c2, d2, back);
    }
}

void MeshBuilder::Box(Vec3 lo, Vec3 hi, const UvRect* f[6]) {
    // Each face seen from outside: first corner top-left of its picture.
    if (f[0]) Quad(V3(lo.x, hi.y, lo.z), V3(lo.x, hi.y, hi.z), V3(lo.x, lo.y, hi.z), V3(lo.x, lo.y, lo.z), V3(-1, 0, 0), *f[0]);
    if (f[1]) Quad(V3(hi.x, hi.y, hi.z), V3(hi.x, hi.y, lo.z), V3(hi.x, lo.y, lo.z), V3(hi.x, lo.y, hi.z), V3(1, 0, 0), *f[1]);
    if (f[2]) Quad(V3(lo.x, lo.y, lo.z), V3(hi.x, lo.y, lo.z), V3(hi.x, lo.y, hi.z), V3(lo.x, lo.y, hi.z), V3(0, -1, 0), *f[2]);
    if (f[3]) Quad(V3(lo.x, hi.y, hi.z), V3(hi.x, hi.y, hi.z), V3(hi.x, hi.y, lo.z), V3(lo.x, hi.y, lo.z), V3(0, 1, 0), *f[3]);
    if (f[4]) Quad(V3(lo.x, hi.y, lo.z), V3(hi.x, hi.y, lo.z), V3(hi.x, lo.y, lo.z), V3(lo.x, lo.y, lo.z), V3(0, 0, -1), *f[4]);
    if (f[5]) Quad(V3(hi.x, hi.y, hi.z), V3(lo.x, hi.y, hi.z), V3(lo.x, lo.y, hi.z), V3(hi.x, lo.y, hi.z), V3(0, 0, 1), *f[5]);
}

void MeshBuilder::Box(Vec3 lo, Vec3 hi, UvRect all, bool skipBottom) {
    // Slot 2 is the -y face. Quad makes new corners for every face, so the box's edges stay hard.
    const UvRect* f[6] = {&all, &all, skipBottom ? nullptr : &all, &all, &all, &all};
    Box(lo, hi, f);
}

void MeshBuilder::Tube(const Xform& xf, const std::vector<float>& ys, const std::vector<float>& rx,
                       const std::vector<float>& rz, int sides, UvRect uv, bool capBottom, bool capTop, float phase,
                       float arc) {
    size_t first = verts.size();
    size_t rings = ys.size();
    std::vector<std::vector<int>> ring(rings);
    for (size_t r = 0; r < rings; ++r) {
        // t follows the ring number, not the height: rings at 0, 1 and 10 get t = 0, 0.5 and 1.
        float t = rings > 1 ? static_cast<float>(r) / (rings - 1) : 0.0f;
        // One column more than there are sides: on a full turn the last repeats the first position
        // but has s = 1, so the texture does not run backwards across the closing strip.
        for (int k = 0; k <= sides; ++k) {
            float th = phase + 2 * kPi * arc * k / sides;
            Vec3 local = V3(-rx[r] * std::sin(th), ys[r], rz[r] * std::cos(th));
            // The lower bound avoids dividing by zero where a ring closes to a point. These
            // normals are provisional; the smoothing below replaces them wherever the faces have
            // area.
            Vec3 n = V3(-std::sin(th) / std::max(rx[r], 0.01f), 0, std::cos(th) / std::max(rz[r], 0.01f));
            ring[r].push_back(Vertex(xf.Point(local), xf.Dir(n), uv.U(static_cast<float>(k) / sides), uv.V(t)));
        }
    }
    for (size_t r = 0; r + 1 < rings; ++r)
        for (int k = 0; k < sides; ++k) {
            int a = ring[r][k], b = ring[r][k + 1], c = ring[r + 1][k + 1], d = ring[r + 1][k];
            Vec3 mid = (verts[a].p + verts[b].p + verts[c].p + verts[d].p) * 0.25f;
            // Outward is measured from the axis at the strip's middle height to the strip's
            // centre, and both points go through xf.
            Vec3 axis = xf.Point(V3(0, (ys[r] + ys[r + 1]) * 0.5f, 0));
            Vec3 out = mid - axis;
            Tri(a, b, c, out);
            Tri(a, c, d, out);
        }
    size_t last = verts.size();
    // Smoothing comes before the caps, so their faces cannot bend the side normals and the rims
    // stay sharp.
    SmoothNormals(first, last);
    auto cap = [&](size_t r, float dirSign) {
        Vec3 up = Normalize(xf.Dir(V3(0, dirSign, 0)));
        Vec3 centre = xf.Point(V3(0, ys[r], 0));
        int c = Vertex(centre, up, uv.U(0.5f), uv.V(r == 0 ? 0.0f : 1.0f));
        std::vector<int> rim;
        for (int k = 0; k <= sides; ++k) {
            // src points into verts, which the Vertex call may reallocate; it must not be used
            // after that call.
            const MeshVertex& src = verts[ring[r][k]];
            rim.push_back(Vertex(src.p, up, src.u, src.v));
        }
        for (int k = 0; k < sides; ++k) Tri(c, rim[k], rim[k + 1], up);
    };
    if (capBottom) cap(0, -1);
    if (capTop) cap(rings - 1, 1);
}

void MeshBuilder::Ellipsoid(const Xform& xf, Vec3 radii, int segs, int rings, UvRect uv, float phase) {
    size_t first = verts.size();
    std::vector<std::vector<int>> grid(rings + 1);
    for (int r = 0; r <= rings; ++r) {
        float lat = kPi * r / rings;  // 0 top .. pi bottom
        for (int k = 0; k <= segs; ++k) {
            float th = phase + 2 * kPi * k / segs;
            Vec3 unit = V3(-std::sin(lat) * std::sin(th), std::cos(lat), std::sin(lat) * std::cos(th));
            Vec3 local = V3(unit.x * radii.x, unit.y * radii.y, unit.z * radii.z);
            // An ellipsoid's normal is its unit-sphere point divided by the radii, so every radius
            // must be nonzero.
            Vec3 n = V3(unit.x / radii.x, unit.y / radii.y, unit.z / radii.z);
            grid[r].push_back(Vertex(xf.Point(local), xf.Dir(n), uv.U(static_cast<float>(k) / segs),
                                     uv.V(static_cast<float>(r) / rings)));
        }
    }
    Vec3 centre = xf.Point(V3(0, 0, 0));
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < segs; ++k) {
            int a = grid[r][k], b = grid[r][k + 1], c = grid[r + 1][k + 1], d = grid[r + 1][k];
            Vec3 mid = (verts[a].p + verts[b].p + verts[c].p + verts[d].p) * 0.25f;
            // At the top row a and b coincide, and at the bottom row c and d do, so the triangle
            // using both is left out. With 8 segments and 4 rings that leaves 48 triangles.
            if (r > 0) Tri(a, b, c, mid - centre);
            if (r < rings - 1) Tri(a, c, d, mid - centre);
        }
    (void)first;
}

void MeshBuilder::Append(const MeshBuilder& o, const Xform& xf) {
    // Taken before anything is added, so incoming index 0 maps to the first new vertex. Appended
    // vertices keep their own bone, and this builder's material stays.
    uint32_t base = static_cast<uint32_t>(verts.size());
    for (MeshVertex v : o.verts) {
        v.p = xf.Point(v.p);
        v.n = Normalize(xf.Dir(v.n));
        verts.push_back(v);
    }
    for (uint32_t i : o.tris) tris.push_back(base + i);
}

void MeshBuilder::SmoothNormals(size_t first, size_t last) {
    std::vector<Vec3> acc(last - first);
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        uint32_t a = tris[i], b = tris[i + 1], c = tris[i + 2];
        // Triangles that reach outside the range do not contribute, so neighbouring parts keep
        // their shading apart.
        if (a < first || b < first || c < first || a >= last || b >= last || c >= last) continue;
        // Left unnormalised: its length is twice the triangle's area, so larger faces weigh more.
        Vec3 n = Cross(verts[b].p - verts[a].p, verts[c].p - verts[a].p);
        acc[a - first] = acc[a - first] + n;
        acc[b - first] = acc[b - first] + n;
        acc[c - first] = acc[c - first] + n;
    }
    std::map<std::tuple<long, long, long>, Vec3> merged;
    auto key = [&](const Vec3& p) {
        // Positions are rounded to thousandths of a unit, so the doubled columns of a seam share
        // one key and get one normal.
        return std::make_tuple(std::lround(p.x * 1000), std::lround(p.y * 1000), std::lround(p.z * 1000));
    };
    for (size_t i = first; i < last; ++i) merged[key(verts[i].p)] = merged[key(verts[i].p)] + acc[i - first];
    for (size_t i = first; i < last; ++i) {
        Vec3 n = merged[key(verts[i].p)];
        // Where no face contributes or the contributions cancel out, the earlier normal stays.
        if (Length(n) > 1e-9f) verts[i].n = Normalize(n);
    }
}

// The index order is left alone, so the fronts stay right only for transforms that do not mirror.
void MeshBuilder::TransformAll(const Xform& xf) {
    for (MeshVertex& v : verts) {
        v.p = xf.Point(v.p);
        v.n = Normalize(xf.Dir(v.n));
    }
}

std::string FormatFloat(float v) {
    char buf[48];
    // The limit is half of the last printed decimal.
    if (std::fabs(v) < 0.0000005f) v = 0.0f;  // never "-0.000000"
    std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(v));
    return buf;
}

// The canonical layout the game's text reader and the library loader both read: one mesh, the
// material list first, one normal per vertex with face-normal indices equal to the faces.
std::string MeshBuilder::ToX() const {
    std::string s;
    s += "xof 0302txt 0032\n";
    s += "Header {\n 1;\n 0;\n 1;\n}\n";
    s += "Mesh {\n";
    size_t nv = verts.size(), nf = tris.size() / 3;
    s += " " + std::to_string(nv) + ";\n";
    for (size_t i = 0; i < nv; ++i) {
        const Vec3& p = verts[i].p;
        // Each number ends in a semicolon; a comma then separates entries, and a second semicolon
        // closes the list.
        s += " " + FormatFloat(p.x) + ";" + FormatFloat(p.y) + ";" + FormatFloat(p.z) + ";" + (i + 1 < nv ? ",\n" : ";\n");
    }
    std::string faces;
    faces += " " + std::to_string(nf) + ";\n";
    for (size_t f = 0; f < nf; ++f) {
        faces += " 3;" + std::to_string(tris[3 * f]) + "," + std::to_string(tris[3 * f + 1]) + "," +
                 std::to_string(tris[3 * f + 2]) + ";" + (f + 1 < nf ? ",\n" : ";\n");
    }
    s += faces;
    // One material, then the face count, then index 0 for each face.
    s += " MeshMaterialList {\n  1;\n  " + std::to_string(nf) + ";\n  ";
    for (size_t f = 0; f < nf; ++f) s += (f + 1 < nf ? "0," : "0;;\n");
    const MeshMaterial& m = material;
    s += "  Material {\n   " + FormatFloat(m.diffuse[0]) + ";" + FormatFloat(m.diffuse[1]) + ";" + FormatFloat(m.diffuse[2]) +
         ";" + FormatFloat(m.diffuse[3]) + ";;\n   " + FormatFloat(m.power) + ";\n   " + FormatFloat(m.specular[0]) + ";" +
         FormatFloat(m.specular[1]) + ";" + FormatFloat(m.specular[2]) + ";;\n   " + FormatFloat(m.emissive[0]) + ";" +
         FormatFloat(m.emissive[1]) + ";" + FormatFloat(m.emissive[2]) + ";;\n  }\n }\n";
    s += " MeshNormals {\n " + std::to_string(nv) + ";\n";
    for (size_t i = 0; i < nv; ++i) {
        const Vec3& n = verts[i].n;
        s += " " + FormatFloat(n.x) + ";" + FormatFloat(n.y) + ";" + FormatFloat(n.z) + ";" + (i + 1 < nv ? ",\n" : ";\n");
    }
    s += faces;
    s += " }\n";
    // This list has no indices of its own: entry i belongs to vertex i, which is why seams need
    // doubled vertices.
    s += " MeshTextureCoords {\n " + std::to_string(nv) + ";\n";
    for (size_t i = 0; i < nv; ++i)
        s += " " + FormatFloat(verts[i].u) + ";" + FormatFloat(verts[i].v) + ";" + (i + 1 < nv ? ",\n" : ";\n");
    s += " }\n}\n";
    return s;
}

}  // namespace assetgen
