// The match level's lists and placement file. Both lists and the placement file end every line
// with CR LF: the list reader only ends a name at a CR.
//
// Placement records have 31 comma-separated fields: model, texture, x, y, z, rotation x, y, z,
// scale, two unused reals, alpha flag, object type, shadow flag, billboard flag, six unused
// fields, ten links. The record count fixes the instance numbers of everything the match creates
// after the level (saved games store them), so records are only ever appended.
#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/stadium.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace assetgen;
namespace G = assetgen::ground;

// Headings are in radians. Num writes this half turn into the file as "3.1416".
constexpr float kPi = 3.14159265358979f;

// Gives the shortest text of a value rounded to four decimals, so 2.5 goes through "2.5000" to
// "2.5". Anything finer than the fourth decimal is lost in the file.
std::string Num(float v) {
    char buf[32];
    // The fixed four decimals guarantee a point in the text, and that point stops the zero
    // trimming below: "-10.0000" shrinks to "-10." and keeps the zero of its ten.
    std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(v));
    std::string s = buf;
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    // Must follow the zero trimming, since a whole number shows its point at the end only then:
    // "129." becomes "129".
    if (s.back() == '.') s.pop_back();
    // A small negative value such as -0.00001 prints as "-0.0000" and has been trimmed to "-0" by
    // now; dropping the sign gives zero one spelling.
    if (s == "-0") s = "0";
    return s;
}

// The fields that differ between records; Record fills in the rest with constants. The rows of
// Level() are positional initialisers, so reordering or inserting a member here shifts the meaning
// of every row.
struct Placement {
    const char* model;
    const char* texture;
    // Position in level space with y up, and heading as the rotation about y.
    float x, y, z, heading;
    // In the table alpha is 1 only for the two visible nets, type is 31 for the floodlights and 11
    // for everything else, and shadow is 1 for the goal frames and corner flags.
    int alpha, type, shadow;
};

// Joins one record in file order. Rotation x and z are fixed at 0 and scale at 1, so a model that
// needs another size has to be built at that size. The fields up to the shadow flag make 14, the
// seven zeros after it bring the count to 21, and the links complete the 31.
std::string Record(const Placement& p) {
    std::string s = std::string(p.model) + "," + p.texture + "," + Num(p.x) + "," + Num(p.y) + "," + Num(p.z) + ",0," +
                    Num(p.heading) + ",0,1,0,0," + std::to_string(p.alpha) + "," + std::to_string(p.type) + "," +
                    std::to_string(p.shadow) + ",0,0,0,0,0,0,0";
    // All ten link fields are written as -1, each bringing its own leading comma, so the record
    // ends without a trailing one.
    for (int i = 0; i < 10; ++i) s += ",-1";
    return s + "\r\n";
}

// Heading that turns a model's -z side towards the centre spot.
float FaceCentre(float x, float z) { return std::atan2(-(G::kCentreX - x), -(G::kCentreZ - z)); }

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Row order is record order in the placement file: a row inserted in the middle
// renumbers all that follow.
const std::vector<Placement>& Level() {
    const float gz = G::kGoalCentreZ;
    // Models built around their own origin are moved and turned here, while the ground and the
    // boards are already in level coordinates and stay at 0. A half turn also swaps the posts:
    // postl stands on the high-z side of the low-x goal but on the low-z side of the other. Stands
    // face -z unturned, so the one at low x takes -kPi / 2 to face +x, the same sign convention as
    // FaceCentre.
    static const std::vector<Placement> level = {
        {"xdata\\skydome.x", "textures\\sky.tga", G::kCentreX, 0, G::kCentreZ, 0, 0, 11, 0},
        // The goals as the rules measure them (hidden by the match): low-x goal first.
        {"xdata\\goalbox.x", "textures\\net.tga", G::kGoalLineLow, 0, gz, 0, 0, 11, 0},
        {"xdata\\goalbox.x", "textures\\net.tga", G::kGoalLineHigh, 0, gz, kPi, 0, 11, 0},
        {"xdata\\postl.x", "textures\\goalpost.tga", G::kGoalLineLow, 0, gz, 0, 0, 11, 0},
        {"xdata\\postr.x", "textures\\goalpost.tga", G::kGoalLineLow, 0, gz, 0, 0, 11, 0},
        {"xdata\\crossbar.x", "textures\\goalpost.tga", G::kGoalLineLow, 0, gz, 0, 0, 11, 0},
        {"xdata\\postl.x", "textures\\goalpost.tga", G::kGoalLineHigh, 0, gz, kPi, 0, 11, 0},
        {"xdata\\postr.x", "textures\\goalpost.tga", G::kGoalLineHigh, 0, gz, kPi, 0, 11, 0},
        {"xdata\\crossbar.x", "textures\\goalpost.tga", G::kGoalLineHigh, 0, gz, kPi, 0, 11, 0},
        // Ground.
        {"xdata\\surround.x", "textures\\apron.tga", 0, 0, 0, 0, 0, 11, 0},
        {"xdata\\pitchl.x", "textures\\grassl.tga", 0, 0, 0, 0, 0, 11, 0},
        {"xdata\\pitchd.x", "textures\\grassd.tga", 0, 0, 0, 0, 0, 11, 0},
        {"xdata\\lines.x", "textures\\lines.tga", 0, 0, 0, 0, 0, 11, 0},
        // The goals as seen.
        {"xdata\\goalframe.x", "textures\\goalpost.tga", G::kGoalLineLow, 0, gz, 0, 0, 11, 1},
        {"xdata\\goalframe.x", "textures\\goalpost.tga", G::kGoalLineHigh, 0, gz, kPi, 0, 11, 1},
        {"xdata\\goalnet.x", "textures\\net.tga", G::kGoalLineLow, 0, gz, 0, 1, 11, 0},
        {"xdata\\goalnet.x", "textures\\net.tga", G::kGoalLineHigh, 0, gz, kPi, 1, 11, 0},
        // Corner flags.
        {"xdata\\flag.x", "textures\\flag.tga", G::kGoalLineLow, 0, G::kTouchNear, 0, 0, 11, 1},
        {"xdata\\flag.x", "textures\\flag.tga", G::kGoalLineLow, 0, G::kTouchFar, 0, 0, 11, 1},
        {"xdata\\flag.x", "textures\\flag.tga", G::kGoalLineHigh, 0, G::kTouchNear, 0, 0, 11, 1},
        {"xdata\\flag.x", "textures\\flag.tga", G::kGoalLineHigh, 0, G::kTouchFar, 0, 0, 11, 1},
        // Boards and stands.
        {"xdata\\boards.x", "textures\\boards.tga", 0, 0, 0, 0, 0, 11, 0},
        {"xdata\\standmain.x", "textures\\stand.tga", G::kStandsMidX, 0, G::kStandFarZ, 0, 0, 11, 0},
        {"xdata\\standlow.x", "textures\\stand.tga", G::kStandsMidX, 0, G::kStandNearZ, kPi, 0, 11, 0},
        {"xdata\\standend.x", "textures\\stand.tga", G::kStandLowX, 0, G::kStandsMidZ, -kPi / 2, 0, 11, 0},
        {"xdata\\standend.x", "textures\\stand.tga", G::kStandHighX, 0, G::kStandsMidZ, kPi / 2, 0, 11, 0},
        // Floodlights in the corners, facing the centre spot: the optional objects.
        {"xdata\\floodlight.x", "textures\\floodlight.tga", -10, 0, -8, FaceCentre(-10, -8), 0, 31, 0},
        {"xdata\\floodlight.x", "textures\\floodlight.tga", 129, 0, -8, FaceCentre(129, -8), 0, 31, 0},
        {"xdata\\floodlight.x", "textures\\floodlight.tga", -10, 0, 92, FaceCentre(-10, 92), 0, 31, 0},
        {"xdata\\floodlight.x", "textures\\floodlight.tga", 129, 0, 92, FaceCentre(129, 92), 0, 31, 0},
    };
    return level;
}

// Kept by hand, not derived from Level(): a new model placed there needs its own entry here. The
// first eight are not placed by the level; the rest follow in the order the table first uses them.
// The paths use backslashes, though GenerateModels writes the same files under "xdata/".
const char* const kModels[] = {
    "xdata\\player.x",    "xdata\\number.x",    "xdata\\arrowup.x",   "xdata\\arrow.x",     "xdata\\ball.x",
    "xdata\\arrowd.x",    "xdata\\squarecf.x",  "xdata\\arrowh.x",    "xdata\\skydome.x",   "xdata\\goalbox.x",
    "xdata\\postl.x",     "xdata\\postr.x",     "xdata\\crossbar.x",  "xdata\\surround.x",  "xdata\\pitchl.x",
    "xdata\\pitchd.x",    "xdata\\lines.x",     "xdata\\goalframe.x", "xdata\\goalnet.x",   "xdata\\flag.x",
    "xdata\\boards.x",    "xdata\\standmain.x", "xdata\\standlow.x",  "xdata\\standend.x",  "xdata\\floodlight.x",
};

// Also kept by hand. The last eleven, from sky.tga on, are the textures Level() names, each listed
// once even where models share it, as goalbox.x and goalnet.x share net.tga.
const char* const kPictures[] = {
    "textures\\goaly.tga",    "textures\\rplayer.tga",  "textures\\yplayer.tga",  "textures\\noa.tga",
    "textures\\nob.tga",      "textures\\noc.tga",      "textures\\nod.tga",      "textures\\noe.tga",
    "textures\\nof.tga",      "textures\\nog.tga",      "textures\\noh.tga",      "textures\\noi.tga",
    "textures\\noj.tga",      "textures\\nok.tga",      "textures\\nol.tga",      "textures\\nom.tga",
    "textures\\non.tga",      "textures\\noo.tga",      "textures\\nop.tga",      "textures\\markeru.tga",
    "textures\\marker.tga",   "textures\\markerx.tga",  "textures\\markerxr.tga", "textures\\markerm.tga",
    "textures\\markermp.tga", "textures\\markermq.tga", "textures\\markermr.tga", "textures\\ball.tga",
    "textures\\shadow.tga",   "textures\\slogo.tga",    "textures\\128top.tga",   "textures\\128mid.tga",
    "textures\\128bot.tga",   "textures\\256top.tga",   "textures\\256mid.tga",   "textures\\256bot.tga",
    "textures\\512top.tga",   "textures\\512mid.tga",   "textures\\512bot.tga",   "textures\\infball.tga",
    "textures\\infstun.tga",  "textures\\inftire.tga",  "textures\\sky.tga",      "textures\\net.tga",
    "textures\\goalpost.tga", "textures\\apron.tga",    "textures\\grassl.tga",   "textures\\grassd.tga",
    "textures\\lines.tga",    "textures\\flag.tga",     "textures\\boards.tga",   "textures\\stand.tga",
    "textures\\floodlight.tga",
};

// Builds each of the three texts whole in memory before writing it. Nothing here compares the
// lists with the placements, so a name missing from a list goes unnoticed at this stage.
void GenerateLevel(const std::filesystem::path& dir) {
    std::string obj;
    for (const Placement& p : Level()) obj += Record(p);
    WriteFile(dir, "level/football.obj", obj);
    std::string models, pictures;
    for (const char* m : kModels) models += std::string(m) + "\r\n";
    for (const char* t : kPictures) pictures += std::string(t) + "\r\n";
    WriteFile(dir, "level/e_mesh.txt", models);
    WriteFile(dir, "level/e_tex.txt", pictures);
}

}  // namespace

ASSETGEN_REGISTER("art_level", GenerateLevel);
