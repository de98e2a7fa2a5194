// vs.1.1: assembler, decoder, interpreter and translator.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "platform/d3dx/vshader.h"

namespace {

// Takes vs.1.1 text through the whole chain: assembled to tokens, decoded to a VsProgram, then run
// by the interpreter or turned into GLSL. Build joins the first two steps, and Regs holds the
// input and constant registers that VsExecute reads beside the program. Results come back in a
// VsOutputs; refusals are checked through the returned bool and, in part, the error text. The
// shipped shaders are read from the source tree, so those tests need it at run time.
struct Regs {
    float v[VS_INPUTS][4] = {};
    float c[VS_CONSTANTS][4] = {};
    Regs()
    {
        for (auto& x : v) x[3] = 1.0f;
    }
};

// Returns a value, so it can't use the ASSERT macros, which leave by a plain return. After a
// failed assembly the tokens still go to the decoder.
VsProgram Build(const std::string& text)
{
    std::vector<DWORD> tokens;
    std::string err;
    EXPECT_TRUE(VsAssemble(text.data(), text.size(), &tokens, &err)) << err << "\n" << text;
    VsProgram p;
    EXPECT_TRUE(VsDecode(tokens.data(), tokens.size(), &p, &err)) << err;
    return p;
}

// Binary mode keeps the bytes as stored, since callers cut off the last one. A file that can't be
// opened gives an empty string.
std::string ReadShader(const char* name)
{
    std::ifstream f(std::string(KESTRANE_SOURCE_DIR) + "/data/shader/" + name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

}  // namespace

TEST(VertexShader, EveryInstructionOnTheCpu)
{
    Regs r;
    const float a[4] = {1.5f, -2.0f, 4.0f, 0.25f};
    const float b[4] = {2.0f, 3.0f, -1.0f, 4.0f};
    std::memcpy(r.v[0], a, sizeof a);
    std::memcpy(r.c[1], b, sizeof b);
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j) r.c[10 + k][j] = (k == j) ? 2.0f : 0.0f;   // 2 x identity rows
    // 0.5 serves two rows: expp splits it into 2^0 = 1, fraction 0.5 and 2^0.5, and a0.x takes its
    // floor, 0, so c[a0.x + 1] reads c1.
    r.c[2][0] = 0.5f;
    // With a in v0 and b in c1, dp3 is 3 - 6 - 4 = -7 and dp4 adds 0.25 * 4 to give -6. lit raises
    // 3 to the power 4 for its 81. A short swizzle repeats its last letter, so .xy reads x, y, y,
    // y. m3x3 writes no w, hence the 1 in that row.
    struct Case {
        const char* code;   // writes oT0
        float expect[4];
    } cases[] = {
        {"mov oT0, v0", {1.5f, -2, 4, 0.25f}},
        {"mov oT0, -v0.wzyx", {-0.25f, -4, 2, -1.5f}},
        {"mov oT0, v0.y", {-2, -2, -2, -2}},
        {"mov oT0, v0.xy", {1.5f, -2, -2, -2}},
        {"add oT0, v0, c1", {3.5f, 1, 3, 4.25f}},
        {"sub oT0, v0, c1", {-0.5f, -5, 5, -3.75f}},
        {"mul oT0, v0, c1", {3, -6, -4, 1}},
        {"mad oT0, v0, c1, c1", {5, -3, -5, 5}},
        {"dp3 oT0, v0, c1", {-7, -7, -7, -7}},
        {"dp4 oT0, v0, c1", {-6, -6, -6, -6}},
        {"min oT0, v0, c1", {1.5f, -2, -1, 0.25f}},
        {"max oT0, v0, c1", {2, 3, 4, 4}},
        {"slt oT0, v0, c1", {1, 1, 0, 1}},
        {"sge oT0, v0, c1", {0, 0, 1, 0}},
        {"rcp oT0, v0.w", {4, 4, 4, 4}},
        {"rsq oT0, v0.z", {0.5f, 0.5f, 0.5f, 0.5f}},
        {"exp oT0, v0.z", {16, 16, 16, 16}},
        {"log oT0, v0.z", {2, 2, 2, 2}},
        {"expp oT0, c2.x", {1, 0.5f, std::sqrt(2.0f), 1}},
        {"logp oT0, v0.z", {2, 1, 2, 1}},
        {"frc oT0, v0", {0.5f, 0, 0, 0.25f}},
        {"lit oT0, c1", {1, 2, 81, 1}},
        {"dst oT0, v0, c1", {1, -6, 4, 4}},
        {"m4x4 oT0, v0, c10", {3, -4, 8, 0.5f}},
        {"m3x3 oT0, v0, c10", {3, -4, 8, 1}},
        {"mov a0.x, c2.x\nmov oT0, c[a0.x + 1]", {2, 3, -1, 4}},
        {"mov r0, v0\nmov r0.yw, c1\nmov oT0, r0", {1.5f, 3, 4, 4}},
    };
    for (const Case& c : cases) {
        VsProgram p = Build(std::string("vs.1.1\n") + c.code + "\n");
        VsOutputs out;
        ASSERT_TRUE(VsExecute(p, r.v, r.c, &out)) << c.code;
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(out.oT[0][k], c.expect[k], 1e-5f) << c.code << " component " << k;
        std::string glsl, err;
        EXPECT_TRUE(VsProgramToGlsl(p, &glsl, &err)) << c.code;
    }
    // Special values as the device gives them.
    Regs z;
    VsOutputs out;
    // Nothing was written to z, so v0.x is 0 and v1 is (0, 0, 0, 1). rcp and rsq of 0 must give
    // the largest float, not infinity, and -v1 brings a w of -1 to the colour clamp.
    VsExecute(Build("vs.1.1\nrcp oT0, v0.x\nrsq oT1, v0.x\nmov oD0, -v1\n"), z.v, z.c, &out);
    EXPECT_EQ(out.oT[0][0], FLT_MAX);
    EXPECT_EQ(out.oT[1][0], FLT_MAX);
    EXPECT_EQ(out.oD[0][3], 0.0f);   // colours clamp to 0..1
}

// a0.x loaded from values no int holds (rcp/rsq of 0, NaN, infinities, huge numbers): NaN gives
// 0, the rest stop at the constant file's size, so a relative read lands in the file or reads
// zero with the program reported out of range.
TEST(VertexShader, AddressRegisterFromSpecialValues)
{
    Regs r;
    const float c1[4] = {1, 2, 3, 4}, c2[4] = {5, 6, 7, 8};
    std::memcpy(r.c[1], c1, sizeof c1);
    std::memcpy(r.c[2], c2, sizeof c2);
    const float inf = std::numeric_limits<float>::infinity();
    const float c4[4] = {0.0f, std::numeric_limits<float>::quiet_NaN(), inf, -inf};
    const float c5[4] = {-1.0f, -0.5f, 1e9f, -1e9f};
    std::memcpy(r.c[4], c4, sizeof c4);
    std::memcpy(r.c[5], c5, sizeof c5);
    // inRange is what VsExecute must return. With c5.x = -1 the program reads c[1], so oT0.x is 1.
    // -0.5 must floor to -1 and read c[1] too; cutting towards zero would read c[2] and give 5.
    struct Case {
        const char* load;   // sets a0.x; then oT0 = c[a0.x + 2]
        bool inRange;
        float expect;       // oT0.x
    } cases[] = {
        {"rcp r1, c4.x\nmov a0.x, r1.x", false, 0},    // the largest float
        {"rsq r1, c4.x\nmov a0.x, -r1.x", false, 0},   // its negative
        {"mov a0.x, c4.y", true, 5},                   // NaN: 0
        {"mov a0.x, c4.z", false, 0},
        {"mov a0.x, c4.w", false, 0},
        {"mov a0.x, c5.z", false, 0},
        {"mov a0.x, c5.w", false, 0},
        {"mov a0.x, c5.x", true, 1},
        {"mov a0.x, c5.y", true, 1},                   // floored
    };
    for (const Case& c : cases) {
        VsProgram p = Build(std::string("vs.1.1\n") + c.load + "\nmov oT0, c[a0.x + 2]\n");
        VsOutputs out;
        EXPECT_EQ(VsExecute(p, r.v, r.c, &out), c.inRange) << c.load;
        EXPECT_EQ(out.oT[0][0], c.expect) << c.load;
        std::string glsl, err;
        ASSERT_TRUE(VsProgramToGlsl(p, &glsl, &err)) << c.load;
        // GLSL leaves the conversion of a float too large for an int undefined, so the translated
        // text must not apply int straight to the floor.
        EXPECT_EQ(glsl.find("int(floor"), std::string::npos) << "unguarded conversion\n" << glsl;
    }
}

TEST(VertexShader, AssemblerRulesAndErrors)
{
    // Rows without a note: one source too many, r12 and c96 just past the last register, a write
    // to an input, a mask out of order, an unknown name, a read of an output, and an add into
    // a0.x, which vs.1.1 loads with mov. The rule on two constants counts different registers: mad
    // with c1 twice is accepted above.
    const char* bad[] = {
        "mov oPos, v0\n",                         // no version
        "vs.1.1\nmov oPos, v0, v1\n",
        "vs.1.1\nadd r0, c0, c1\n",               // two constants
        "vs.1.1\nadd r0, v0, v1\n",               // two inputs
        "vs.1.1\nmov r12, v0\n",
        "vs.1.1\nmov r0, c96\n",
        "vs.1.1\nmov v0, r0\n",
        "vs.1.1\nmov r0.yx, v0\n",
        "vs.1.1\nfoo r0, v0\n",
        "vs.1.1\nmov r0, oPos\n",
        "vs.1.1\nadd a0.x, c0, r0\n",
    };
    for (const char* b : bad) {
        std::vector<DWORD> t;
        std::string err;
        EXPECT_FALSE(VsAssemble(b, std::strlen(b), &t, &err)) << b;
        EXPECT_FALSE(err.empty());
    }
    std::string many = "vs.1.1\n";
    // One instruction more than the 128 that vs.1.1 allows; the version line isn't counted.
    for (int i = 0; i < 129; ++i) many += "mov r0, v0\n";
    std::vector<DWORD> t;
    EXPECT_FALSE(VsAssemble(many.data(), many.size(), &t, nullptr));
    // The decoder refuses streams that are not programs.
    const DWORD junk[] = {0xFFFE0101u, 0x00000001u, 0x800F0000u};   // ends inside an instruction
    VsProgram p;
    EXPECT_FALSE(VsDecode(junk, 3, &p, nullptr));
    const DWORD wrongVersion[] = {0xFFFF0101u, 0x0000FFFFu};
    EXPECT_FALSE(VsDecode(wrongVersion, 2, &p, nullptr));
    // The low half of the second token marks a comment and the high half gives its length, 2. The
    // words 1 and 2 must be stepped over; read as code, the 1 would be a mov.
    const DWORD comment[] = {0xFFFE0101u, 0x0002FFFEu, 1, 2, 0x0000FFFFu};
    EXPECT_TRUE(VsDecode(comment, 5, &p, nullptr));
}

// A matrix instruction reads its second source's register and the rows after it: every one of
// them must exist, at assembly and when tokens are decoded.
TEST(VertexShader, MatrixRowsPastTheLastRegisterAreRefused)
{
    // The last row read is the start plus the row count less one: m4x4 from c92 ends at c95 and
    // passes, from c93 it would need c96. m3x3 from v13 ends at v15, m4x4 from r8 at r11. A
    // relative start must pass, since its row is known only when the program runs.
    struct Case {
        const char* line;
        bool ok;
    } cases[] = {
        {"m4x4 r0, v0, c92", true},  {"m4x4 r0, v0, c93", false}, {"m4x3 r0, v0, c93", true},
        {"m4x3 r0, v0, c94", false}, {"m3x2 r0, v0, c94", true},  {"m3x2 r0, v0, c95", false},
        {"m3x4 r0, v0, c93", false}, {"m3x3 r0, r0, v13", true},  {"m4x4 r0, r0, v14", false},
        {"m4x4 r0, v0, r8", true},   {"m4x4 r0, v0, r10", false}, {"m4x4 r0, v0, c[a0.x + 94]", true},
        {"mov r0, c95", true},
    };
    for (const Case& c : cases) {
        std::string text = std::string("vs.1.1\nmov a0.x, c0.x\n") + c.line + "\n";
        std::vector<DWORD> tokens;
        std::string err;
        EXPECT_EQ(VsAssemble(text.data(), text.size(), &tokens, &err), c.ok) << c.line << ": " << err;
    }
    // The same reach in tokens made by hand: the decoder refuses it too.
    std::string text = "vs.1.1\nm4x4 r0, v0, c92\n";
    std::vector<DWORD> tokens;
    ASSERT_TRUE(VsAssemble(text.data(), text.size(), &tokens, nullptr));
    VsProgram p;
    ASSERT_TRUE(VsDecode(tokens.data(), tokens.size(), &p, nullptr));
    // Confirms the layout that the patches below rely on: version, opcode, destination, v0, then
    // the matrix source at index 4.
    ASSERT_EQ(tokens[1], static_cast<DWORD>(VSIO_M4x4));
    // The low 11 bits of a source token hold the register number, so 92 becomes 94 and the rest of
    // the token stays. Rows 94 to 97 run two past the end; the 93 below misses by one.
    tokens[4] = (tokens[4] & ~0x7FFu) | 94u;
    std::string err;
    EXPECT_FALSE(VsDecode(tokens.data(), tokens.size(), &p, &err));
    EXPECT_FALSE(err.empty());
    tokens[4] = (tokens[4] & ~0x7FFu) | 93u;
    EXPECT_FALSE(VsDecode(tokens.data(), tokens.size(), &p, nullptr));
}

TEST(VertexShader, TheFiveShippedShadersAssembleAndTranslate)
{
    for (const char* name : {"membrane.nvv", "stand.nvv", "halo1.nvv", "morph.nvv", "fishm.nvv"}) {
        std::string text = ReadShader(name);
        ASSERT_FALSE(text.empty()) << name;
        ASSERT_EQ(text.back(), '\n') << name << ": the last byte is not assembled";
        ID3DXBuffer* tokens = nullptr;
        ID3DXBuffer* errors = nullptr;
        // Leaves the last byte out of the length, hence the newline check above: any other
        // character there would be lost from the program.
        ASSERT_EQ(D3DXAssembleShader(text.data(), static_cast<UINT>(text.size() - 1), 0, nullptr, &tokens, &errors), S_OK)
            << name << ": " << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        std::string glsl, err;
        EXPECT_TRUE(VertexProgramToGlsl(static_cast<const DWORD*>(tokens->GetBufferPointer()),
                                        tokens->GetBufferSize() / 4, &glsl, &err)) << name << err;
        EXPECT_NE(glsl.find("void VertexProgram()"), std::string::npos);
        tokens->Release();
    }
}

TEST(VertexShader, MorphShaderBlendsAndLights)
{
    std::string text = ReadShader("morph.nvv");
    VsProgram p = Build(text.substr(0, text.size() - 1));
    Regs r;
    // Frame positions 0 and 2 apart, blend 0.25 of the current frame; identity transform.
    float v0[4] = {0, 0, 0, 1}, v3[4] = {2, 4, 0, 1}, n[4] = {0, 0, -1, 1}, uv[4] = {0.25f, 0.75f, 0, 1};
    std::memcpy(r.v[0], v0, 16); std::memcpy(r.v[3], v3, 16);
    std::memcpy(r.v[1], n, 16); std::memcpy(r.v[4], n, 16);
    std::memcpy(r.v[2], uv, 16);
    for (int k = 0; k < 4; ++k) r.c[k][k] = 1.0f;
    // c8 holds the blend weights 0.25 and 0.75, so with the identity in c0 to c3, oPos.x is 0.25 *
    // 0 + 0.75 * 2 = 1.5 and oPos.y is 0.75 * 4 = 3. The weights sum to 1, which keeps w at 1. L
    // equals the normal, so their dot product is 1.
    float L[4] = {0, 0, -1, 0}, c5[4] = {1, 1, 1, 0}, c6[4] = {0.917f, 0.917f, 0.917f, 0.917f}, c8[4] = {0.25f, 0.75f, 0, 0};
    std::memcpy(r.c[4], L, 16); std::memcpy(r.c[5], c5, 16); std::memcpy(r.c[6], c6, 16); std::memcpy(r.c[8], c8, 16);
    VsOutputs out;
    ASSERT_TRUE(VsExecute(p, r.v, r.c, &out));
    EXPECT_FLOAT_EQ(out.oPos[0], 1.5f);
    EXPECT_FLOAT_EQ(out.oPos[1], 3.0f);
    EXPECT_FLOAT_EQ(out.oPos[3], 1.0f);   // blended w stays 1
    // Facing the light: ((1 * 0.5 + 0.5) * 0.917) * 0.5 + 0.5.
    EXPECT_NEAR(out.oD[0][0], 0.9585f, 1e-5f);
    EXPECT_FLOAT_EQ(out.oD[0][3], 1.0f);
    EXPECT_FLOAT_EQ(out.oT[0][0], 0.25f);
    EXPECT_FLOAT_EQ(out.oT[0][1], 0.75f);
    // Facing away: the softened term keeps it above black.
    float away[4] = {0, 0, 1, 0};
    std::memcpy(r.c[4], away, 16);
    VsExecute(p, r.v, r.c, &out);
    // The dot product is now -1, so -1 * 0.5 + 0.5 = 0 and just the final 0.5 is left.
    EXPECT_NEAR(out.oD[0][0], 0.5f, 1e-5f);
}
