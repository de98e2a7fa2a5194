// The player: a low-poly body skinned rigidly onto a simple skeleton. The model file and every
// animation frame come from the same build, so the frames keep the model's vertex order.
//
// Model space: feet on y = 0, about 61 units tall (drawn at scale 0.027), facing -z; the
// player's left is +x.
//
// Kit picture layout (256 x 256, v = 0 at the top), shared by every kit and player texture:
//   rows   0-127  shirt, wrapped once round the torso: front in the middle (u 0.5), the back
//                 split over the left and right edges (u 0 and 1 = middle of the back)
//   rows 128-191  sleeves (x 0-63), shorts (64-127, wrapped like the shirt), socks (128-191),
//                 boots (192-255)
//   rows 192-255  skin of arms, knees and neck (0-63), head (64-191: wrapped, face in the
//                 middle, hair at the edges, top of the head at the top), hands (192-255; the
//                 goalkeeper's gloves)
#pragma once
#include "tools/assetgen/mesh_builder.h"

#include <vector>

namespace assetgen {

enum PlayerBone {
    PB_PELVIS,
    PB_SPINE,
    PB_HEAD,
    PB_LUPPERARM,
    PB_LFOREARM,
    PB_RUPPERARM,
    PB_RFOREARM,
    PB_LTHIGH,
    PB_LSHIN,
    PB_LFOOT,
    PB_RTHIGH,
    PB_RSHIN,
    PB_RFOOT,
    PB_COUNT
};

// Joint angles in degrees: pitch about x (a hanging limb swings forward when positive, the
// spine leans back), yaw about y, roll about z (a hanging limb swings to +x, the player's left).
struct JointAngles {
    float pitch = 0, yaw = 0, roll = 0;
};

struct PlayerPose {
    JointAngles j[PB_COUNT];
    Vec3 offset;          // body offset added after posing (model units)
    bool groundFeet = true;  // lift or lower the body so that its lowest point touches y = 0
    float lift = 0;       // extra height after grounding
    PlayerPose Mirrored() const;  // left and right exchanged
};

struct PlayerKitRegions {
    static UvRect Shirt() { return {0.5f / 256, 0.5f / 256, 255.5f / 256, 127.5f / 256}; }
    static UvRect Sleeve() { return {0.5f / 256, 128.5f / 256, 63.5f / 256, 191.5f / 256}; }
    static UvRect Shorts() { return {64.5f / 256, 128.5f / 256, 127.5f / 256, 191.5f / 256}; }
    static UvRect Socks() { return {128.5f / 256, 128.5f / 256, 191.5f / 256, 191.5f / 256}; }
    static UvRect Boots() { return {192.5f / 256, 128.5f / 256, 255.5f / 256, 191.5f / 256}; }
    static UvRect Skin() { return {0.5f / 256, 192.5f / 256, 63.5f / 256, 255.5f / 256}; }
    static UvRect Head() { return {64.5f / 256, 192.5f / 256, 191.5f / 256, 255.5f / 256}; }
    static UvRect Hands() { return {192.5f / 256, 192.5f / 256, 255.5f / 256, 255.5f / 256}; }
};

// The player mesh in its rest pose; every vertex carries its bone.
const MeshBuilder& PlayerMesh();
// Vertex positions of the mesh in a pose, in the mesh's vertex order.
std::vector<Vec3> PosePlayer(const PlayerPose& pose);

}  // namespace assetgen
