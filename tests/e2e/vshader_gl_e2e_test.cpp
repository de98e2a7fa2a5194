// The vertex-shader translator against the CPU interpreter: each instruction run on the OpenGL
// device (through the GLSL the translator writes) and on the CPU must give the same colour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/scene3d.h"
#include "platform/d3dx/vshader.h"
#include "tests/support/driver.h"

namespace {

// One instruction test. Program wraps the code in a complete shader, and inRange is the result
// VsExecute must return for it.
struct GlCase {
    const char* code;   // computes r0 from c1, c2 (and r2 = c2)
    bool inRange = true;   // false: a relative read falls outside the constants (and reads zero)
};

// The first a0 case loads 0.6, so both sides must turn a fraction into the same index. The NaN
// case stays in range because a0 becomes 0 and c[a0.x + 1] is then plain c1.
const GlCase kCases[] = {
    {"mov r0, c1"}, {"mov r0, -c1.wzyx"}, {"add r0, r2, c1"}, {"sub r0, r2, c1"}, {"mul r0, r2, c1"},
    {"mad r0, r2, c1, r2"}, {"dp3 r0, r2, c1"}, {"dp4 r0, r2, c1"}, {"rcp r0, c1.w"}, {"rsq r0, c1.z"},
    {"max r0, r2, c1"}, {"min r0, r2, c1"}, {"slt r0, r2, c1"}, {"sge r0, r2, c1"}, {"exp r0, c1.x"},
    {"log r0, c1.z"}, {"expp r0, c1.x"}, {"logp r0, c1.z"}, {"lit r0, c3"}, {"dst r0, r2, c1"}, {"frc r0, c1"},
    {"m4x4 r0, r2, c10"}, {"m3x3 r0, r2, c10"}, {"mov a0.x, c3.x\nmov r0, c[a0.x + 1]"},
    {"mov r0, c2\nmov r0.xz, c1"},
    // a0 from values no int holds (c4 = 0, NaN, +inf, -inf): NaN loads 0, the rest stop at the
    // file's size, on the GPU as on the CPU.
    {"rcp r3, c4.x\nmov a0.x, r3.x\nmov r0, c[a0.x + 1]", false},
    {"rsq r3, c4.x\nmov a0.x, -r3.x\nmov r0, c[a0.x + 1]", false},
    {"mov a0.x, c4.y\nmov r0, c[a0.x + 1]"},
    {"mov a0.x, c4.z\nmov r0, c[a0.x + 1]", false},
    {"mov a0.x, c4.w\nmov r0, c[a0.x + 1]", false},
};

std::string Program(const char* body)
{
    // A colour only shows 0 to 1, so r0 is scaled by 0.1 (c20) and moved up by 0.5 (c21), which
    // fits results from -5 to 5. The mad case uses both ends: x is 2 * 1.5 + 2 = 5 and gives 1, z
    // is -1 * 4 - 1 = -5 and gives 0. r2 is loaded before the body because most bodies read it.
    return std::string("vs.1.1\nmov oPos, v0\nmov r2, c2\n") + body +
           "\nmul r1, r0, c20\nadd oD0, r1, c21\nmov oD0.w, c21.w\nmov oT0, v2\n";
}

}  // namespace

TEST(VertexShaderGl, TranslatorAgreesWithTheInterpreter)
{
    GameDriver driver;
    DriverOptions opts;
    // The comparison reads real pixels back, so the recording device will not do.
    opts.nullDevice = false;
    ASSERT_TRUE(driver.Start(opts));
    GfxDevice* dev = g_App.m_pDevice;
    ASSERT_NE(dev, nullptr);
    D3DXInstallVertexProgramTranslator();

    // One triangle over the whole target, in clip space.
    const float tri[3][8] = {{-1, -1, 0.5f, 0, 0, -1, 0, 0}, {-1, 3, 0.5f, 0, 0, -1, 0, 0}, {3, -1, 0.5f, 0, 0, -1, 0, 0}};
    GfxVertexBuffer* vb = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(sizeof tri, D3DUSAGE_WRITEONLY, 0x112, D3DPOOL_MANAGED, &vb), S_OK);
    BYTE* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), S_OK);
    std::memcpy(data, tri, sizeof tri);
    vb->Unlock();

    // Registers not filled below stay zero.
    float c[VS_CONSTANTS][4] = {};
    const float c1[4] = {1.5f, -2.0f, 4.0f, 0.5f}, c2[4] = {2.0f, 0.75f, -1.0f, 3.0f}, c3[4] = {0.6f, 0.5f, 0.0f, 2.0f};
    std::memcpy(c[1], c1, 16);
    std::memcpy(c[2], c2, 16);
    std::memcpy(c[3], c3, 16);
    const float inf = std::numeric_limits<float>::infinity();
    const float c4[4] = {0.0f, std::numeric_limits<float>::quiet_NaN(), inf, -inf};
    std::memcpy(c[4], c4, 16);
    // c10 to c13 are the matrix rows for m4x4 and m3x3. With r2 = c2, the x of m4x4 is 2 * 0.5 +
    // (0.75 - 1 + 3) * 0.25 = 1.6875.
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j) c[10 + k][j] = (k == j) ? 0.5f : 0.25f;
    const float scale[4] = {0.1f, 0.1f, 0.1f, 0.0f}, bias[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    std::memcpy(c[20], scale, 16);
    std::memcpy(c[21], bias, 16);

    for (const GlCase& cs : kCases) {
        SCOPED_TRACE(cs.code);
        std::string text = Program(cs.code);
        std::vector<DWORD> tokens;
        std::string err;
        ASSERT_TRUE(VsAssemble(text.data(), text.size(), &tokens, &err)) << err;
        DWORD handle = 0;
        ASSERT_EQ(dev->CreateVertexShader(g_adwShaderDeclA, tokens.data(), &handle, 0), S_OK);
        // The CPU's answer.
        VsProgram prog;
        ASSERT_TRUE(VsDecode(tokens.data(), tokens.size(), &prog, &err));
        float v[VS_INPUTS][4] = {};
        // Inputs default to (0, 0, 0, 1), as Direct3D fills components a vertex does not supply.
        // The 12 bytes copied next are x, y and z, so v0 keeps w = 1.
        for (auto& x : v) x[3] = 1.0f;
        std::memcpy(v[0], tri[0], 12);
        VsOutputs out;
        // An out-of-range read returns false, yet the colour is still compared: r0 = 0 gives 0.5,
        // or 127.5 of 255, which lround takes to 128. The tolerance of 1 below also accepts a
        // device that writes 127.
        ASSERT_EQ(VsExecute(prog, v, c, &out), cs.inRange);
        // The device's.
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        ASSERT_EQ(dev->BeginScene(), S_OK);
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRS_ZENABLE, FALSE);
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        dev->SetTexture(0, nullptr);
        dev->SetVertexShaderConstant(0, c, VS_CONSTANTS);
        dev->SetVertexShader(handle);
        // The stride is one row of tri: eight floats of four bytes.
        dev->SetStreamSource(0, vb, 32);
        EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), S_OK);
        dev->EndScene();
        std::vector<uint8_t> rgba;
        UINT w = 0, h = 0;
        ASSERT_EQ(dev->ReadBackBuffer(&rgba, &w, &h), S_OK);
        // The colour depends on constants alone, so it is equal at all three vertices and
        // interpolation leaves it unchanged. One pixel at column 400, row 300 is therefore enough.
        const uint8_t* px = &rgba[(300 * w + 400) * 4];
        for (int k = 0; k < 3; ++k) {
            int expect = static_cast<int>(std::lround(out.oD[0][k] * 255.0f));
            EXPECT_NEAR(px[k], expect, 1) << "component " << k;
        }
        // Another shader is made current first, so the handle is not in use when it is deleted.
        dev->SetVertexShader(FVF_MESHVERTEX);
        dev->DeleteVertexShader(handle);
    }
    dev->SetStreamSource(0, nullptr, 0);
    vb->Release();
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    dev->SetRenderState(D3DRS_ZENABLE, TRUE);
    driver.Stop();
}
