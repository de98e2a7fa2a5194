// The twelve morph animations of the player model (.anx version 7), baked from poses of the
// player's skeleton. Frames list the positions of xdata\player.x vertex by vertex; the game
// borrows normals and texture coordinates from the model.
//
// Slot, file, frames x duration units (seconds per unit: 0.02, tackle 10, turn 0.01):
//   0 stand    8 x 12   idle breathing, steps without blending
//   1 prun     8 x 4    run cycle of 0.64 s, blended, loops from any of its first 4 frames
//   2 pass     8 x 3    side-foot pass, one shot from and back to the standing pose
//   3 jump     3        crouch, rise, header pose held
//   4 tackle   1 x 1    sliding tackle on the ground (held 10 s; also the stunned pose)
//   5 shoot   10 x 3    shot with a long back-swing and follow-through
//   6 volley   2        chamber and volley pose held
//   7 celeb   12 x 4    arms up, jigging on the spot, loops
//   8 throwin 10 x 4    two-handed throw from behind the head
//   9 gjumpr   4        goalkeeper dive to his right (-x), stretched pose held
//  10 gjumpl   4        the same to his left
//  11 pturn    8 x 6    small steps on the spot while turning
#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/player_rig.h"

#include <cmath>
#include <cstring>

namespace {

using namespace assetgen;

constexpr float kPi = 3.14159265358979f;

struct Frame {
    PlayerPose pose;
    int duration;
};

// Writes the low byte first by shifting, so the file is the same whatever the byte order of the
// machine running the generator.
void Put32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

void PutFloat(std::vector<unsigned char>& out, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    Put32(out, u);
}

// The layout is four words, one duration per frame, one more word, then the positions of every
// frame in turn. Eight frames therefore put 52 bytes ahead of the first position. The vertex count
// is written once for the whole file, so PosePlayer has to return exactly as many positions as
// PlayerMesh has vertices, in the same order for each frame.
std::vector<unsigned char> EncodeAnx(const std::vector<Frame>& frames) {
    const size_t vcount = PlayerMesh().verts.size();
    std::vector<unsigned char> out;
    Put32(out, 7);
    Put32(out, static_cast<uint32_t>(vcount));
    Put32(out, 0);
    Put32(out, static_cast<uint32_t>(frames.size()));
    for (const Frame& f : frames) Put32(out, static_cast<uint32_t>(f.duration));
    Put32(out, 0);
    for (const Frame& f : frames)
        for (const Vec3& p : PosePlayer(f.pose)) {
            PutFloat(out, p.x);
            PutFloat(out, p.y);
            PutFloat(out, p.z);
        }
    return out;
}

// Replaces the bone's whole rotation: a yaw or roll left out becomes 0, even if the pose was
// copied from one that had it. Poses built on Stance must repeat any roll they want to keep, or
// change a single field directly as Stand does.
void J(PlayerPose& p, int bone, float pitch, float yaw = 0, float roll = 0) { p.j[bone] = {pitch, yaw, roll}; }

// Relaxed standing: arms a little out and bent, knees soft.
PlayerPose Stance() {
    // Left and right rolls have opposite signs, which makes the pose symmetric. A negative shin
    // pitch bends the knee and a positive forearm pitch bends the elbow; the other poses follow
    // the same signs.
    PlayerPose p;
    J(p, PB_LUPPERARM, 2, 0, 8);
    J(p, PB_RUPPERARM, 2, 0, -8);
    J(p, PB_LFOREARM, 14);
    J(p, PB_RFOREARM, 14);
    J(p, PB_LTHIGH, 3, 0, 1);
    J(p, PB_RTHIGH, 3, 0, -1);
    J(p, PB_LSHIN, -6);
    J(p, PB_RSHIN, -6);
    J(p, PB_LFOOT, 3);
    J(p, PB_RFOOT, 3);
    return p;
}

std::vector<Frame> Stand() {
    std::vector<Frame> f;
    for (int k = 0; k < 8; ++k) {
        // Dividing by 8 while k stops at 7 leaves out the frame that would equal the first, so the
        // loop does not pause at the join. The whole breath takes 96 units, or 1.92 seconds.
        float s = std::sin(2 * kPi * k / 8);
        PlayerPose p = Stance();
        J(p, PB_SPINE, 0.8f * s);
        J(p, PB_HEAD, -1.0f * s, 2.0f * std::sin(2 * kPi * k / 8 + 1));
        // Adds to the roll Stance gave, so the arms drift out to 9.2 and back in to 6.8 around
        // their resting 8.
        p.j[PB_LUPPERARM].roll += 1.2f * s;
        p.j[PB_RUPPERARM].roll -= 1.2f * s;
        f.push_back({p, 12});
    }
    return f;
}

// One point of the stride, phi running from 0 to 2 pi. The right leg uses the left leg's formulas
// with the signs of s and c turned, so adding pi to phi gives the mirrored pose. Each arm swings
// against the leg on its own side, and the spine turns against the pelvis.
PlayerPose RunPose(float phi) {
    PlayerPose p;
    float s = std::sin(phi), c = std::cos(phi);
    // Left leg swings forward while the hip angle grows; the swing leg folds at the knee.
    J(p, PB_LTHIGH, 38 * s - 6, 0, 2);
    J(p, PB_RTHIGH, -38 * s - 6, 0, -2);
    // The cosine is positive exactly while the left thigh swings forward, so the knee is folded
    // most, at -97, as the thigh passes mid-swing, and is down to -12 when it is furthest forward.
    // The clamp to 0 is needed because a negative number raised to 1.3 is not a number.
    J(p, PB_LSHIN, -(12 + 85 * std::pow(std::max(0.0f, c), 1.3f)));
    J(p, PB_RSHIN, -(12 + 85 * std::pow(std::max(0.0f, -c), 1.3f)));
    J(p, PB_LFOOT, -10 * s);
    J(p, PB_RFOOT, 10 * s);
    J(p, PB_LUPPERARM, -34 * s, 0, 10);
    J(p, PB_RUPPERARM, 34 * s, 0, -10);
    J(p, PB_LFOREARM, 78 + 12 * s);
    J(p, PB_RFOREARM, 78 - 12 * s);
    J(p, PB_SPINE, -13, 7 * s);
    J(p, PB_HEAD, 8, -5 * s);
    J(p, PB_PELVIS, 0, -6 * s);
    return p;
}

std::vector<Frame> Run() {
    std::vector<Frame> f;
    for (int k = 0; k < 8; ++k) f.push_back({RunPose(2 * kPi * k / 8), 4});
    return f;
}

// Kicks with the right foot: thigh and knee angles per frame, the body leaning with them.
std::vector<Frame> Kick(const std::vector<std::pair<float, float>>& leg, const std::vector<float>& lean, int dur) {
    // The standing frame goes in first, so the result has one frame more than leg. The lean list
    // is indexed alongside leg and must be at least as long.
    std::vector<Frame> f;
    f.push_back({Stance(), dur});
    for (size_t i = 0; i < leg.size(); ++i) {
        PlayerPose p = Stance();
        float thigh = leg[i].first, knee = leg[i].second;
        // Grows with the thigh angle in either direction and stops at 1 from 40 on, so the arms
        // spread for balance without going too far. A thigh at -20 gives 0.5 and a left arm roll
        // of 35; at 85 the roll stays at 50. The spine's yaw below is not limited this way and
        // reaches -12.75.
        float swing = std::min(1.0f, std::fabs(thigh) / 40.0f);
        J(p, PB_RTHIGH, thigh, -8, -4);
        J(p, PB_RSHIN, knee);
        J(p, PB_RFOOT, thigh > 0 ? 15 : -10);
        J(p, PB_LTHIGH, -6, 0, 3);
        J(p, PB_LSHIN, -18);
        J(p, PB_SPINE, lean[i], -6 * thigh / 40);
        J(p, PB_HEAD, -8);
        J(p, PB_LUPPERARM, -10 * thigh / 40, 0, 20 + 30 * swing);
        J(p, PB_RUPPERARM, 25 * thigh / 40, 0, -15 - 15 * swing);
        J(p, PB_LFOREARM, 30);
        J(p, PB_RFOREARM, 35);
        f.push_back({p, dur});
    }
    return f;
}

std::vector<Frame> Pass() {
    // Seven leg angles and seven leans, plus the standing frame, make the eight frames; the foot
    // passes from 38 behind to 45 in front in three steps.
    return Kick({{-20, -40}, {-38, -80}, {-5, -55}, {28, -12}, {45, -6}, {25, -18}, {8, -8}},
                {2, 4, 2, -4, -6, -4, -2}, 3);
}

std::vector<Frame> Shoot() {
    return Kick({{-25, -50}, {-50, -100}, {-58, -115}, {-15, -80}, {35, -20}, {70, -4}, {85, -2}, {50, -15}, {15, -10}},
                {3, 6, 8, 4, -4, 8, 12, 6, 2}, 3);
}

std::vector<Frame> Jump() {
    PlayerPose crouch = Stance();
    J(crouch, PB_LTHIGH, 40, 0, 4);
    J(crouch, PB_RTHIGH, 40, 0, -4);
    J(crouch, PB_LSHIN, -75);
    J(crouch, PB_RSHIN, -75);
    J(crouch, PB_LFOOT, 30);
    J(crouch, PB_RFOOT, 30);
    J(crouch, PB_SPINE, -22);
    J(crouch, PB_LUPPERARM, -35, 0, 12);
    J(crouch, PB_RUPPERARM, -35, 0, -12);
    PlayerPose rise = Stance();
    J(rise, PB_LTHIGH, -4, 0, 3);
    J(rise, PB_RTHIGH, -4, 0, -3);
    J(rise, PB_LSHIN, -20);
    J(rise, PB_RSHIN, -20);
    J(rise, PB_LFOOT, -30);
    J(rise, PB_RFOOT, -30);
    J(rise, PB_LUPPERARM, 120, 0, 25);
    J(rise, PB_RUPPERARM, 120, 0, -25);
    J(rise, PB_LFOREARM, 20);
    J(rise, PB_RFOREARM, 20);
    J(rise, PB_SPINE, 6);
    J(rise, PB_HEAD, 15);
    PlayerPose header = Stance();
    J(header, PB_LTHIGH, 10, 0, 6);
    J(header, PB_RTHIGH, -10, 0, -6);
    J(header, PB_LSHIN, -85);
    J(header, PB_RSHIN, -60);
    J(header, PB_LFOOT, -20);
    J(header, PB_RFOOT, -20);
    J(header, PB_LUPPERARM, 55, 0, 55);
    J(header, PB_RUPPERARM, 55, 0, -55);
    J(header, PB_LFOREARM, 40);
    J(header, PB_RFOREARM, 40);
    J(header, PB_SPINE, -14);
    J(header, PB_HEAD, -22);
    // The two short keys last 0.06 seconds each, and the long last one keeps the header pose for
    // 0.8 seconds while the player is in the air.
    return {{crouch, 3}, {rise, 3}, {header, 40}};
}

std::vector<Frame> Tackle() {
    // Sliding in on the right leg, leaning back on the left hand.
    PlayerPose p;
    // The pelvis tips the body far back, while the spine and head pitch the other way to bring the
    // chest and face up again. This pose starts from a plain PlayerPose, so nothing of Stance is
    // in it.
    J(p, PB_PELVIS, 62, 0, -8);
    J(p, PB_SPINE, -18, 10);
    J(p, PB_HEAD, -28);
    J(p, PB_RTHIGH, 26, 0, -4);
    J(p, PB_RSHIN, -4);
    J(p, PB_RFOOT, 20);
    J(p, PB_LTHIGH, 10, 0, 22);
    J(p, PB_LSHIN, -95);
    J(p, PB_LUPPERARM, -55, 0, 35);
    J(p, PB_LFOREARM, 10);
    J(p, PB_RUPPERARM, 40, 0, -55);
    J(p, PB_RFOREARM, 40);
    return {{p, 1}};
}

std::vector<Frame> Volley() {
    PlayerPose chamber = Stance();
    J(chamber, PB_PELVIS, 12);
    J(chamber, PB_RTHIGH, 55, 0, -4);
    J(chamber, PB_RSHIN, -95);
    J(chamber, PB_LTHIGH, 10, 0, 4);
    J(chamber, PB_LSHIN, -40);
    J(chamber, PB_LUPPERARM, 20, 0, 55);
    J(chamber, PB_RUPPERARM, -10, 0, -55);
    J(chamber, PB_SPINE, 5);
    // Starts as a copy, so the bones not set again below, the forearms and the left foot, stay as
    // they were. The kick itself is the right knee opening from -95 to -8 while the thigh rises
    // from 55 to 78.
    PlayerPose strike = chamber;
    J(strike, PB_PELVIS, 28);
    J(strike, PB_RTHIGH, 78, -6, -4);
    J(strike, PB_RSHIN, -8);
    J(strike, PB_RFOOT, 25);
    J(strike, PB_LTHIGH, -15, 0, 4);
    J(strike, PB_LSHIN, -70);
    J(strike, PB_SPINE, -10);
    J(strike, PB_HEAD, -18);
    J(strike, PB_LUPPERARM, 10, 0, 70);
    J(strike, PB_RUPPERARM, 10, 0, -70);
    return {{chamber, 4}, {strike, 40}};
}

std::vector<Frame> Celebrate() {
    std::vector<Frame> f;
    for (int k = 0; k < 12; ++k) {
        float phi = 2 * kPi * k / 12;
        float s = std::sin(phi), c = std::cos(phi);
        PlayerPose p;
        J(p, PB_LTHIGH, 28 * s + 8, 0, 4);
        J(p, PB_RTHIGH, -28 * s + 8, 0, -4);
        J(p, PB_LSHIN, -(20 + 60 * std::max(0.0f, c)));
        J(p, PB_RSHIN, -(20 + 60 * std::max(0.0f, -c)));
        // Both arms add 10 * s with the same sign, so they sway to one side together instead of
        // opening and closing: at k = 3 the rolls are 52 and -32. The doubled angle makes them
        // pump twice per cycle.
        J(p, PB_LUPPERARM, 150 + 12 * std::sin(2 * phi), 0, 42 + 10 * s);
        J(p, PB_RUPPERARM, 150 - 12 * std::sin(2 * phi), 0, -42 + 10 * s);
        J(p, PB_LFOREARM, 25 + 20 * std::max(0.0f, std::sin(2 * phi)));
        J(p, PB_RFOREARM, 25 + 20 * std::max(0.0f, -std::sin(2 * phi)));
        J(p, PB_SPINE, 10, 8 * s);
        J(p, PB_HEAD, 18, -6 * s);
        // The absolute value gives two hops per cycle, one for each raised leg, with the body back
        // down at k = 0 and k = 6.
        p.lift = 2.5f * std::fabs(std::sin(phi));
        f.push_back({p, 4});
    }
    return f;
}

std::vector<Frame> ThrowIn() {
    // The values that change during the throw. The knees value is the left shin's pitch, and the
    // right shin is bent 6 further.
    struct Key {
        float arms, elbows, spine, knees;
    };
    // The fourth key is the furthest back. Over the next three the spine goes from 24 to -22 and
    // the elbows open from 120 to 15, which is the throw; the last two settle towards standing.
    const Key keys[] = {{40, 60, 0, -8},    {120, 80, 6, -10},  {165, 105, 16, -16}, {175, 120, 24, -22},
                        {160, 95, 14, -16}, {120, 40, -10, -10}, {90, 15, -22, -8},   {60, 10, -20, -8},
                        {30, 20, -8, -6}};
    std::vector<Frame> f;
    f.push_back({Stance(), 4});
    for (const Key& k : keys) {
        PlayerPose p = Stance();
        J(p, PB_LUPPERARM, k.arms, 0, 12);
        J(p, PB_RUPPERARM, k.arms, 0, -12);
        J(p, PB_LFOREARM, k.elbows);
        J(p, PB_RFOREARM, k.elbows);
        J(p, PB_SPINE, k.spine);
        J(p, PB_HEAD, k.spine * 0.5f);
        J(p, PB_LTHIGH, 12, 0, 3);
        J(p, PB_RTHIGH, -10, 0, -3);
        J(p, PB_LSHIN, k.knees);
        J(p, PB_RSHIN, k.knees - 6);
        f.push_back({p, 4});
    }
    return f;
}

// Dive to the keeper's right (-x).
std::vector<Frame> DiveRight() {
    PlayerPose set = Stance();
    J(set, PB_LTHIGH, 30, 0, 10);
    J(set, PB_RTHIGH, 30, 0, -10);
    J(set, PB_LSHIN, -55);
    J(set, PB_RSHIN, -55);
    J(set, PB_SPINE, -18);
    J(set, PB_LUPPERARM, 45, 0, 30);
    J(set, PB_RUPPERARM, 45, 0, -30);
    J(set, PB_LFOREARM, 40);
    J(set, PB_RFOREARM, 40);
    // Each stage copies the one before and changes what moves, so an edit to an early stage
    // carries into the later ones wherever they do not set that bone again. The pelvis roll, 38
    // and then 82, lays the body almost flat.
    PlayerPose launch = set;
    J(launch, PB_PELVIS, 0, 0, 38);
    J(launch, PB_LTHIGH, 5, 0, 15);
    J(launch, PB_LSHIN, -15);
    J(launch, PB_RTHIGH, 25, 0, -10);
    J(launch, PB_RSHIN, -50);
    J(launch, PB_LUPPERARM, 20, 0, 160);
    J(launch, PB_RUPPERARM, 20, 0, -150);
    J(launch, PB_LFOREARM, 10);
    J(launch, PB_RFOREARM, 10);
    J(launch, PB_SPINE, -4, 0, 10);
    // Offsets are measured from the start of the dive and not from the previous frame: -8, then
    // -22, then -26.
    launch.offset = V3(-8, 0, 0);
    PlayerPose stretch = launch;
    J(stretch, PB_PELVIS, 0, 0, 82);
    J(stretch, PB_SPINE, -2, 0, 6);
    J(stretch, PB_HEAD, 0, 0, 8);
    J(stretch, PB_LTHIGH, 0, 0, 18);
    J(stretch, PB_LSHIN, -10);
    J(stretch, PB_RTHIGH, 10, 0, 2);
    J(stretch, PB_RSHIN, -35);
    J(stretch, PB_LUPPERARM, 10, 0, 172);
    J(stretch, PB_RUPPERARM, 10, 0, -168);
    stretch.offset = V3(-22, 0, 0);
    stretch.lift = 14;
    PlayerPose down = stretch;
    // The copy still carries the lift of 14 from the stretch, and without this reset the keeper
    // would lie above the ground for the 60 units this frame lasts.
    down.lift = 0;
    down.offset = V3(-26, 0, 0);
    J(down, PB_RTHIGH, 30, 0, 2);
    J(down, PB_RSHIN, -70);
    return {{set, 2}, {launch, 3}, {stretch, 10}, {down, 60}};
}

std::vector<Frame> DiveLeft() {
    std::vector<Frame> f = DiveRight();
    // Mirroring the finished frames keeps both dives identical in timing and reach, so the
    // right-hand dive is the one to edit.
    for (Frame& x : f) x.pose = x.pose.Mirrored();
    return f;
}

std::vector<Frame> Turn() {
    std::vector<Frame> f;
    for (int k = 0; k < 8; ++k) {
        float phi = 2 * kPi * k / 8;
        float s = std::sin(phi), c = std::cos(phi);
        PlayerPose p = Stance();
        // The left leg steps while s is positive and the right while it is negative, so one foot
        // stays down. At k = 2 the left thigh is at 14 and its knee at -36. The body's twist
        // follows the cosine and is widest between steps.
        J(p, PB_LTHIGH, 14 * std::max(0.0f, s), 0, 3 + 5 * std::max(0.0f, s));
        J(p, PB_RTHIGH, 14 * std::max(0.0f, -s), 0, -3 - 5 * std::max(0.0f, -s));
        J(p, PB_LSHIN, -6 - 30 * std::max(0.0f, s));
        J(p, PB_RSHIN, -6 - 30 * std::max(0.0f, -s));
        J(p, PB_SPINE, -5, 6 * c);
        J(p, PB_HEAD, 0, 10 * c);
        J(p, PB_LUPPERARM, 8 * s, 0, 12);
        J(p, PB_RUPPERARM, -8 * s, 0, -12);
        J(p, PB_LFOREARM, 35);
        J(p, PB_RFOREARM, 35);
        f.push_back({p, 6});
    }
    return f;
}

// Each row pairs an output path with the function that builds its frames. Rows do not depend on
// each other and the slot number is not stored in the file, so their order here does not matter.
void GenerateAnims(const std::filesystem::path& dataDir) {
    const struct {
        const char* file;
        std::vector<Frame> (*make)();
    } anims[] = {
        {"xdata/stand.anx", Stand},     {"xdata/prun.anx", Run},         {"xdata/pass.anx", Pass},
        {"xdata/jump.anx", Jump},       {"xdata/tackle.anx", Tackle},    {"xdata/shoot.anx", Shoot},
        {"xdata/volley.anx", Volley},   {"xdata/celeb.anx", Celebrate},  {"xdata/throwin.anx", ThrowIn},
        {"xdata/gjumpr.anx", DiveRight}, {"xdata/gjumpl.anx", DiveLeft}, {"xdata/pturn.anx", Turn},
    };
    for (const auto& a : anims) WriteFile(dataDir, a.file, EncodeAnx(a.make()));
}

}  // namespace

// The static object this declares adds the generator to the registry before main runs. The macro
// pastes the function's name into the variable's name, so it has to be a plain identifier.
ASSETGEN_REGISTER("art_anims", GenerateAnims);
