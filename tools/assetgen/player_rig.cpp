/*
 * Builds the low-poly player from tubes, boxes and ellipsoids, and works out where its vertices go
 * in a given pose. During the build the mesh builder's current bone is set before each group of
 * shapes, so a vertex belongs to exactly one bone. Posing chains the joint rotations from the
 * pelvis outwards, moves each vertex by its bone's transform, then shifts the whole body
 * vertically. The mesh is built once and shared, which keeps the vertex count and order the same
 * for every pose.
 */
#include "tools/assetgen/player_rig.h"

#include <algorithm>
#include <utility>

namespace assetgen {

namespace {

constexpr float kDeg = 3.14159265358979f / 180.0f;

// Joints are in rest-pose model space, not relative to the parent. A parent must stand earlier in
// the table than its children, because PosePlayer resolves the chain in one pass; -1 marks the
// root.
struct BoneDef {
    int parent;
    Vec3 joint;
};

// Left is +x. Joints sit where the limb pivots in the rest pose.
const BoneDef kBones[PB_COUNT] = {
    {-1, {0, 31.0f, 0}},                    // pelvis
    {PB_PELVIS, {0, 33.5f, 0}},             // spine
    {PB_SPINE, {0, 51.6f, 0}},              // head
    {PB_SPINE, {7.9f, 49.0f, 0}},           // left upper arm
    {PB_LUPPERARM, {8.3f, 39.8f, 0}},       // left forearm
    {PB_SPINE, {-7.9f, 49.0f, 0}},          // right upper arm
    {PB_RUPPERARM, {-8.3f, 39.8f, 0}},      // right forearm
    {PB_PELVIS, {3.3f, 30.5f, 0}},          // left thigh
    {PB_LTHIGH, {3.45f, 17.2f, 0}},         // left shin
    {PB_LSHIN, {3.5f, 3.3f, 0.2f}},         // left foot
    {PB_PELVIS, {-3.3f, 30.5f, 0}},         // right thigh
    {PB_RTHIGH, {-3.45f, 17.2f, 0}},        // right shin
    {PB_RSHIN, {-3.5f, 3.3f, 0.2f}},        // right foot
};

// Tube heights run from the bottom up while picture v grows downwards, so the v ends are swapped.
UvRect TopDown(UvRect r) { return {r.u0, r.v1, r.u1, r.v0}; }

MeshBuilder BuildPlayer() {
    MeshBuilder m;
    m.material.diffuse[0] = m.material.diffuse[1] = m.material.diffuse[2] = 1.0f;
    m.material.specular[0] = m.material.specular[1] = m.material.specular[2] = 0.15f;
    m.material.power = 10;
    using R = PlayerKitRegions;
    for (int side = 0; side < 2; ++side) {
        float sx = side == 0 ? 1.0f : -1.0f;
        int foot = side == 0 ? PB_LFOOT : PB_RFOOT, shin = side == 0 ? PB_LSHIN : PB_RSHIN;
        int thigh = side == 0 ? PB_LTHIGH : PB_RTHIGH;
        int upper = side == 0 ? PB_LUPPERARM : PB_RUPPERARM, fore = side == 0 ? PB_LFOREARM : PB_RFOREARM;

        // Boot: a box whose toe slopes down.
        m.bone = foot;
        size_t b0 = m.verts.size();
        m.Box(V3(sx * 3.5f - 1.3f, 0, -4.7f), V3(sx * 3.5f + 1.3f, 3.7f, 1.9f), R::Boots());
        // Only the upper toe corners pass both tests: they drop from 3.7 to 2.3 and the heel keeps
        // its height.
        for (size_t i = b0; i < m.verts.size(); ++i)
            if (m.verts[i].p.z < -3 && m.verts[i].p.y > 2) m.verts[i].p.y -= 1.4f;
        // Must follow the corner move, since the slope changes the normals; starting at b0 leaves
        // other parts alone.
        m.SmoothNormals(b0, m.verts.size());

        m.bone = shin;
        // Neighbouring parts overlap at the joints because nothing blends across a bend: the shin
        // reaches 17.8 and the thigh starts at 16.8, either side of the knee at 17.2.
        m.Tube(Xform::Translate(V3(sx * 3.45f, 0, 0)), {3.0f, 7.5f, 12.5f, 17.8f}, {1.3f, 1.7f, 2.1f, 1.95f},
               {1.35f, 1.85f, 2.25f, 2.0f}, 8, TopDown(R::Socks()), false, false);
        m.bone = thigh;
        m.Tube(Xform::Translate(V3(sx * 3.4f, 0, 0)), {16.8f, 20.5f, 24.5f}, {2.0f, 2.35f, 2.6f}, {2.1f, 2.5f, 2.8f}, 8,
               TopDown(R::Skin()), false, false);
        m.Tube(Xform::Translate(V3(sx * 3.3f, 0, 0)), {23.8f, 27.5f, 31.0f}, {3.0f, 3.2f, 3.2f}, {3.2f, 3.4f, 3.5f}, 8,
               TopDown(R::Shorts()), false, false);

        m.bone = upper;
        m.Ellipsoid(Xform::Translate(V3(sx * 7.9f, 49.2f, 0)), V3(2.3f, 2.2f, 2.35f), 8, 6, R::Sleeve());
        m.Tube(Xform::Translate(V3(sx * 8.3f, 0, 0)), {43.0f, 46.0f, 49.5f}, {2.0f, 2.15f, 2.3f}, {2.0f, 2.15f, 2.3f}, 8,
               TopDown(R::Sleeve()), false, false);
        m.Tube(Xform::Translate(V3(sx * 8.3f, 0, 0)), {39.3f, 43.4f}, {1.45f, 1.6f}, {1.5f, 1.65f}, 8,
               TopDown(R::Skin()), false, false);
        m.bone = fore;
        m.Tube(Xform::Translate(V3(sx * 8.4f, 0, 0)), {31.4f, 35.5f, 40.0f}, {1.05f, 1.4f, 1.5f}, {1.15f, 1.5f, 1.55f},
               8, TopDown(R::Skin()), false, false);
        m.Ellipsoid(Xform::Translate(V3(sx * 8.45f, 29.6f, -0.1f)), V3(0.85f, 1.9f, 1.35f), 8, 5, R::Hands());
    }
    m.bone = PB_PELVIS;
    m.Tube(Xform(), {27.6f, 31.0f, 34.6f}, {6.1f, 6.1f, 5.7f}, {3.8f, 3.9f, 3.7f}, 12, TopDown(R::Shorts()), true, false);
    m.bone = PB_SPINE;
    m.Tube(Xform(), {33.6f, 37.5f, 42.0f, 46.5f, 49.6f, 51.6f, 52.4f}, {5.6f, 5.7f, 6.2f, 6.9f, 7.0f, 4.6f, 2.2f},
           {3.6f, 3.7f, 3.95f, 3.95f, 3.5f, 2.6f, 1.9f}, 14, TopDown(R::Shirt()), false, true);
    m.bone = PB_HEAD;
    m.Tube(Xform(), {50.0f, 52.5f, 54.4f}, {1.85f, 1.8f, 1.8f}, {1.85f, 1.8f, 1.8f}, 8, TopDown(R::Skin()), false, false);
    m.Ellipsoid(Xform::Translate(V3(0, 57.4f, -0.2f)), V3(3.7f, 4.5f, 4.1f), 12, 8, R::Head());
    return m;
}

// The rightmost factor acts first: pitch, then roll, then yaw. Swapping factors changes any pose
// that uses more than one angle.
Xform JointRotation(const JointAngles& a) {
    return Xform::RotY(a.yaw * kDeg) * Xform::RotZ(a.roll * kDeg) * Xform::RotX(a.pitch * kDeg);
}

}  // namespace

const MeshBuilder& PlayerMesh() {
    static const MeshBuilder mesh = BuildPlayer();
    return mesh;
}

// Reflects the pose across x = 0. Pitch turns about the x axis and survives the reflection, while
// yaw and roll change sign: a left arm roll of 20 becomes a right arm roll of -20. Mirroring twice
// gives the first pose back.
PlayerPose PlayerPose::Mirrored() const {
    PlayerPose m = *this;
    // Pelvis, spine and head have no partner, so they only get the sign changes below.
    const std::pair<int, int> pairs[] = {{PB_LUPPERARM, PB_RUPPERARM}, {PB_LFOREARM, PB_RFOREARM},
                                         {PB_LTHIGH, PB_RTHIGH},       {PB_LSHIN, PB_RSHIN},
                                         {PB_LFOOT, PB_RFOOT}};
    for (auto [l, r] : pairs) std::swap(m.j[l], m.j[r]);
    for (JointAngles& a : m.j) {
        a.yaw = -a.yaw;
        a.roll = -a.roll;
    }
    m.offset.x = -m.offset.x;
    return m;
}

std::vector<Vec3> PosePlayer(const PlayerPose& pose) {
    Xform world[PB_COUNT];
    for (int b = 0; b < PB_COUNT; ++b) {
        // Turning about the rest-pose joint leaves that point fixed, so zero angles reproduce the
        // rest mesh.
        Xform local = Xform::About(kBones[b].joint, JointRotation(pose.j[b]));
        world[b] = kBones[b].parent < 0 ? local : world[kBones[b].parent] * local;
    }
    const MeshBuilder& mesh = PlayerMesh();
    std::vector<Vec3> out;
    out.reserve(mesh.verts.size());
    float minY = 1e9f;
    for (const MeshVertex& v : mesh.verts) {
        Vec3 p = world[v.bone].Point(v.p) + pose.offset;
        minY = std::min(minY, p.y);
        out.push_back(p);
    }
    // The lowest point may belong to any part, not just a foot. It already includes the offset, so
    // grounding cancels offset.y and only lift sets the final height: a minimum of -2.5 with lift
    // 1 gives 3.5, leaving the lowest point at y = 1.
    float dy = pose.lift + (pose.groundFeet ? -minY : 0.0f);
    for (Vec3& p : out) p.y += dy;
    return out;
}

}  // namespace assetgen
