// A tiny mesh builder for the generated models, and the writer of the game's text .X layout.
// Space is the game's: left-handed, y up; a triangle's front is the side towards which
// cross(b - a, c - a) points (clockwise as seen from the front), and v = 0 is the picture's top.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
inline Vec3 V3(float x, float y, float z) { return {x, y, z}; }
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Normalize(Vec3 a) {
    float l = Length(a);
    return l > 1e-12f ? a * (1.0f / l) : V3(0, 1, 0);
}

// Affine transform acting on column vectors: p' = R p + t.
struct Xform {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 t;
    Vec3 Point(Vec3 p) const;
    Vec3 Dir(Vec3 d) const;
    Xform operator*(const Xform& o) const;  // this after o
    static Xform Translate(Vec3 t);
    static Xform RotX(float a);  // hanging limb with a > 0 swings towards -z (forward)
    static Xform RotY(float a);
    static Xform RotZ(float a);  // hanging limb with a > 0 swings towards +x
    static Xform Scale(float sx, float sy, float sz);
    // Rotation about a pivot: Translate(p) * R * Translate(-p).
    static Xform About(Vec3 pivot, const Xform& r);
};

struct MeshVertex {
    Vec3 p, n;
    float u = 0, v = 0;
    int bone = 0;
};

struct MeshMaterial {
    float diffuse[4] = {1, 1, 1, 1};
    float power = 8;
    float specular[3] = {0.2f, 0.2f, 0.2f};
    float emissive[3] = {0, 0, 0};
};

struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    float U(float s) const { return u0 + (u1 - u0) * s; }
    float V(float t) const { return v0 + (v1 - v0) * t; }
};

class MeshBuilder {
public:
    std::vector<MeshVertex> verts;
    std::vector<uint32_t> tris;
    MeshMaterial material;
    int bone = 0;  // bone given to new vertices

    int Vertex(Vec3 p, Vec3 n, float u, float v);
    // Adds the triangle facing `outward` (the winding is fixed up to make it so).
    void Tri(int a, int b, int c, Vec3 outward);
    // Adds the triangle with its front where its own winding says.
    void TriRaw(int a, int b, int c);
    // Flat quad p0 p1 p2 p3 (in order around it), uv corners (s, t) = (0,0) (1,0) (1,1) (0,1).
    void Quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 normal, UvRect uv, bool twoSided = false);
    // Axis-aligned box with a uv rect for every face (order: -x +x -y +y -z +z); null skips a face.
    void Box(Vec3 lo, Vec3 hi, const UvRect* faces[6]);
    void Box(Vec3 lo, Vec3 hi, UvRect all, bool skipBottom = false);
    // Tube along y (before `xf`) through rings of the given heights and half sizes (rx, rz),
    // `sides` around, uv: s around starting at +z going through -x... wraps once, t along rings.
    // Open ends unless capped; normals smooth.
    void Tube(const Xform& xf, const std::vector<float>& ys, const std::vector<float>& rx,
              const std::vector<float>& rz, int sides, UvRect uv, bool capBottom, bool capTop, float phase = 0,
              float arc = 1.0f);
    // Ellipsoid, uv: s = longitude from +z round through -x, t from top to bottom.
    void Ellipsoid(const Xform& xf, Vec3 radii, int segs, int rings, UvRect uv, float phase = 0);
    void Append(const MeshBuilder& o, const Xform& xf);
    // Recomputes normals of vertices [first, last) from their faces, merging equal positions.
    void SmoothNormals(size_t first, size_t last);
    void TransformAll(const Xform& xf);

    std::string ToX() const;
};

std::string FormatFloat(float v);

}  // namespace assetgen
