/*
 * Builds the two title cubes and decides which glyph each face carries. The plan turns every block
 * to its rest orientation, finds the face that looks towards -z, and records the glyph with the
 * model directions that end up right and up. Mesh and glyph lookup both read this one cached plan,
 * so texture cells and faces stay in step.
 */
#include "tools/assetgen/title_blocks.h"

#include <cmath>
#include <cstdio>

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalf = 50.0f;  // drawn at scale 0.1: ten units, the blocks stand eleven apart

// Angles are in radians and applied in the order z, x, y.
struct Rest {
    int model;
    float rx, ry, rz;
    char glyph;
};

// The title's rest orientations (model, rotation x, y, z) and what each block should show.
const Rest kRest[11] = {
    {0, 0, 0, 0, 'Q'},           {0, kPi, 0, kPi, 'U'},     {0, 0, kPi / 2, 0, 'E'},  {0, 0, 3 * kPi / 2, 0, 'N'},
    {0, kPi / 2, 0, kPi, '*'},   {1, 0, kPi / 2, -kPi / 2, 'D'}, {1, 0, kPi, 0, 'R'}, {1, 0, kPi / 2, 0, 'I'},
    {1, 0, 0, 0, 'X'},           {0, kPi / 2, 0, kPi, '*'}, {1, 3 * kPi / 2, 0, kPi, '+'},
};

// Row-vector rotation of the model-instance world matrix: Rz x Rx x Ry, or Ry alone.
Vec3 Turn(Vec3 v, float rx, float ry, float rz) {
    auto rzf = [&](Vec3 p) { return V3(p.x * std::cos(rz) - p.y * std::sin(rz), p.x * std::sin(rz) + p.y * std::cos(rz), p.z); };
    auto rxf = [&](Vec3 p) { return V3(p.x, p.y * std::cos(rx) - p.z * std::sin(rx), p.y * std::sin(rx) + p.z * std::cos(rx)); };
    auto ryf = [&](Vec3 p) { return V3(p.x * std::cos(ry) + p.z * std::sin(ry), p.y, -p.x * std::sin(ry) + p.z * std::cos(ry)); };
    // Zero angles make the first two turns do nothing, so the short path gives the same result.
    if (rx == 0 && rz == 0) return ryf(v);
    return ryf(rxf(rzf(v)));
}

const Vec3 kAxes[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};

// Directions are in model space; '.' means no block has claimed the face yet.
struct FacePlan {
    Vec3 right, up;
    char glyph = '.';
};

struct Plan {
    FacePlan face[2][6];
    Plan() {
        for (int m = 0; m < 2; ++m)
            for (int f = 0; f < 6; ++f) {
                Vec3 n = kAxes[f];
                // The top and bottom faces need a z direction as up, since y is parallel to their
                // normal and the cross product would vanish.
                Vec3 up = std::fabs(n.y) > 0.5f ? V3(0, 0, n.y > 0 ? 1.0f : -1.0f) : V3(0, 1, 0);
                // Seen from outside, looking along -n: right = up x (-n).
                face[m][f] = {Cross(up, n * -1.0f), up, '.'};
            }
        for (const Rest& r : kRest) {
            for (int f = 0; f < 6; ++f) {
                // Rests are quarter turns, so components come out near 0 or 1 in size and 0.9
                // absorbs rounding. For 'E', ry = pi/2 sends +x to -z, which picks face 1 with +z
                // as its right.
                if (Turn(kAxes[f], r.rx, r.ry, r.rz).z > -0.9f) continue;
                FacePlan p;
                p.glyph = r.glyph;
                for (const Vec3& a : kAxes) {
                    Vec3 w = Turn(a, r.rx, r.ry, r.rz);
                    if (w.x > 0.9f) p.right = a;
                    if (w.y > 0.9f) p.up = a;
                }
                FacePlan& slot = face[r.model][f];
                // Two blocks may share a face if glyph and up direction agree, as both '*' entries
                // do. Otherwise a message is printed and the later entry wins.
                if (slot.glyph != '.' && (slot.glyph != p.glyph || Dot(slot.up, p.up) < 0.9f))
                    std::fprintf(stderr, "assetgen: title block face %d of model %d is wanted twice\n", f, r.model);
                slot = p;
            }
        }
        // Faces no block shows at rest get the ball.
        for (int m = 0; m < 2; ++m)
            for (int f = 0; f < 6; ++f)
                if (face[m][f].glyph == '.') face[m][f].glyph = '*';
    }
};

const Plan& GetPlan() {
    static const Plan p;
    return p;
}

}  // namespace

// Cells 0-5 belong to model 0 and 6-11 to model 1; cell 7 is face 1 of model 1, an 'I'.
char TitleBlockGlyph(int cell) { return GetPlan().face[cell / 6][cell % 6].glyph; }

MeshBuilder TitleBlock(int model) {
    MeshBuilder m;
    m.material.specular[0] = m.material.specular[1] = m.material.specular[2] = 0.5f;
    m.material.power = 24;
    for (int f = 0; f < 6; ++f) {
        const FacePlan& fp = GetPlan().face[model][f];
        int cell = model * 6 + f;
        // Cell 9 lies in column 1, row 2, so it starts at u 0.25, v 0.5. The inset of two texels
        // keeps filtering from picking up neighbouring cells.
        float cu = (cell % 4) * 0.25f, cv = (cell / 4) * 0.25f, in = 2.0f / 512;
        Vec3 n = kAxes[f];
        Vec3 c = n * kHalf, r = fp.right * kHalf, u = fp.up * kHalf;
        // Clockwise from top left as seen from outside, matching the uv order below. Corners are
        // not shared between faces, as each face needs its own normal and cell.
        Vec3 corners[4] = {c - r + u, c + r + u, c + r - u, c - r - u};
        float uu[4] = {cu + in, cu + 0.25f - in, cu + 0.25f - in, cu + in};
        float vv[4] = {cv + in, cv + in, cv + 0.25f - in, cv + 0.25f - in};
        int id[4];
        for (int k = 0; k < 4; ++k) id[k] = m.Vertex(corners[k], n, uu[k], vv[k]);
        m.Tri(id[0], id[1], id[2], n);
        m.Tri(id[0], id[2], id[3], n);
    }
    return m;
}

}  // namespace assetgen
