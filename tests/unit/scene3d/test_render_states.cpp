// Blend modes, lights, the shader set and the morph draw's constants.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "scene_fixture.h"

namespace {

// Checks the render state writes of the blend modes, the first light, the loading of the shader
// files and the constants and draw count of a morph draw. The fixture writes a minimal source for
// the five shaders and turns on the null device's call log, from which the tests read back what
// was set. Blend modes are cached, so a test has to reset the cache and clear the log before it
// counts writes. The morph test fills the global frame tables by hand and then needs shaders, mesh
// buffers, lights and a world matrix in place before it draws.
void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// About the least a vs.1.1 shader can do here: four dot products with c0 to c3 make the position,
// and v2 passes through as the texture coordinate.
const char kMinimal[] = "vs.1.1\ndp4 oPos.x, v0, c0\ndp4 oPos.y, v0, c1\ndp4 oPos.z, v0, c2\ndp4 oPos.w, v0, c3\nmov oT0, v2\n";

}  // namespace

class RenderStateTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The order matches the handle array as the tests use it: stand is handle 1, morph is 3
        // and fishm is 4.
        for (const char* n : {"membrane", "stand", "halo1", "morph", "fishm"})
            WriteText(std::string("shader/") + n + ".nvv", kMinimal);
        m_pDevice->m_bLogCalls = true;
    }
    // Counts writes since the log was last cleared, including those that repeat the same value.
    int StateWrites(DWORD state)
    {
        int n = 0;
        for (const NullCall& c : m_pDevice->Calls(GfxOp::SetRenderState)) n += c.a == state ? 1 : 0;
        return n;
    }
    DWORD LastState(DWORD state)
    {
        // 0xDEAD comes back when the state was not written at all, so a missing write cannot pass
        // for FALSE or 0.
        DWORD v = 0xDEAD;
        for (const NullCall& c : m_pDevice->Calls(GfxOp::SetRenderState))
            if (c.a == state) v = c.b;
        return v;
    }
};

TEST_F(RenderStateTest, BlendTransitions)
{
    D3DCAPS8 caps{};
    // Sets the bits of all eight compare functions, so the greater-or-equal test is reported as
    // supported.
    caps.AlphaCmpCaps = 0xFF;
    ResetBlendModeCache();
    SetBlendMode(m_pDevice, &caps, 0);
    m_pDevice->m_aLog.clear();
    SetBlendMode(m_pDevice, &caps, 1);
    EXPECT_EQ(LastState(D3DRS_ALPHATESTENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(LastState(D3DRS_ALPHAREF), 8u);
    EXPECT_EQ(LastState(D3DRS_ALPHAFUNC), static_cast<DWORD>(D3DCMP_GREATEREQUAL));
    m_pDevice->m_aLog.clear();
    SetBlendMode(m_pDevice, &caps, 1);   // repeat: nothing written
    EXPECT_TRUE(m_pDevice->Calls(GfxOp::SetRenderState).empty());
    // The log still holds nothing after the repeated mode, so zero writes here means that the
    // alpha test was left on from mode 1.
    SetBlendMode(m_pDevice, &caps, 2);   // additive keeps the alpha test
    EXPECT_EQ(StateWrites(D3DRS_ALPHATESTENABLE), 0);
    EXPECT_EQ(LastState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_ONE));
    SetBlendMode(m_pDevice, &caps, 0);
    EXPECT_EQ(LastState(D3DRS_ALPHATESTENABLE), static_cast<DWORD>(FALSE));
    EXPECT_EQ(LastState(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(FALSE));
    // After a device reset the cache forgets, so the same mode is written again.
    ResetBlendModeCache();
    m_pDevice->m_aLog.clear();
    SetBlendMode(m_pDevice, &caps, 0);
    EXPECT_EQ(StateWrites(D3DRS_ALPHABLENDENABLE), 1);
}

TEST_F(RenderStateTest, LightZero)
{
    InitLights();
    EXPECT_EQ(g_aLights[0].Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(g_aLights[0].Diffuse.r, 0.91f);
    EXPECT_FLOAT_EQ(g_aLights[0].Ambient.g, 0.7f);
    EXPECT_FLOAT_EQ(g_aLights[0].Direction.z, -0.5f);
    EXPECT_EQ(g_nLightCount, 1);
    EXPECT_EQ(LastState(D3DRS_LIGHTING), static_cast<DWORD>(TRUE));
    // With the global ambient at 0, ambient light comes only from the lights themselves.
    EXPECT_EQ(LastState(D3DRS_AMBIENT), 0u);
}

TEST_F(RenderStateTest, ShaderSetSurvivesAMissingOrBrokenFile)
{
    EXPECT_TRUE(CreateShaders());
    for (int i = 0; i < 5; ++i) EXPECT_NE(g_ahVertexShaders[i], 0) << i;
    DeleteShaders();
    std::filesystem::remove("shader/stand.nvv");
    // One bad file makes the result false, but the loop goes on: its handle stays 0 and the others
    // are still created.
    EXPECT_FALSE(CreateShaders());
    EXPECT_EQ(g_ahVertexShaders[1], 0);
    EXPECT_NE(g_ahVertexShaders[3], 0);   // the morph shader still loads
    EXPECT_TRUE(Logged("Could not find Shader shader\\stand.nvv"));
    DeleteShaders();
    WriteText("shader/stand.nvv", "vs.1.1\nbogus r0\n");
    EXPECT_FALSE(CreateShaders());
    EXPECT_TRUE(Logged("Failed to assemble Shader shader\\stand.nvv"));
    EXPECT_NE(g_ahVertexShaders[4], 0);
    DeleteShaders();
    WriteText("shader/stand.nvv", "");
    EXPECT_FALSE(CreateShaders());   // an empty file is refused, not read at length -1
    DeleteShaders();
    // Puts a working source back after the broken and empty ones.
    WriteText("shader/stand.nvv", kMinimal);
}

TEST_F(RenderStateTest, MorphDrawConstants)
{
    ASSERT_TRUE(CreateShaders());
    int slot = AddMesh("xdata\\player.x");
    ASSERT_EQ(CreateMeshBuffers(slot, 1, 0), S_OK);
    // Two frames in animation slot 0.
    for (int f = 0; f < 2; ++f) {
        g_apMorphVertices[f][0] = new MeshVertex[3];
        std::memcpy(g_apMorphVertices[f][0], g_apMeshes[slot]->m_pVertices, 3 * sizeof(MeshVertex));
        GfxVertexBuffer* vb = nullptr;
        // 96 bytes are three vertices of 32: position 12, normal 12 and one texture coordinate
        // pair 8, as the vertex format 0x112 describes.
        ASSERT_EQ(m_pDevice->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, 0x112, D3DPOOL_MANAGED, &vb), S_OK);
        g_apMorphVB[f][0] = vb;
        g_aiMorphDuration[f][0] = 5;
    }
    // Together with the loop above, this sets by hand the tables that LoadAnxAnimation would
    // otherwise fill.
    g_anMorphFrames[0] = 2;
    g_anMorphVertices[0] = 3;
    InitLights();
    int i = CreateModelInstance("xdata\\player.x", "none", 10, 0, 5, 0, 0.7f, 0, 0.027f);
    InitModelMorphState(i);
    ModelInstance* r = GetModelInstance(i);
    r->m_iMorphSlot = 0;
    r->m_aiNextFrame[0] = 1;
    r->m_afBlend[0] = 0.25f;
    // The light direction is taken into object space through this matrix, so it must be current
    // before the draw.
    ComputeModelWorldMatrix(r, &r->m_matWorld);
    int draws = m_pDevice->m_nDraws;
    DrawWithShader(r);
    EXPECT_EQ(m_pDevice->m_nDraws, draws + 1);
    float c4[4], c8[4];
    m_pDevice->GetVertexShaderConstant(4, c4, 1);
    m_pDevice->GetVertexShaderConstant(8, c8, 1);
    // c8 holds the two weights: the blend for the next frame and 1 - 0.25 = 0.75 for the current
    // one.
    EXPECT_FLOAT_EQ(c8[0], 0.25f);
    EXPECT_FLOAT_EQ(c8[1], 0.75f);
    // Object-space direction towards the light: -normalize(R^T (0.5, -0.5, -0.5)) for a pure turn.
    D3DXMATRIX R, Rt;
    D3DXMatrixRotationY(&R, 0.7f);
    D3DXMatrixTranspose(&Rt, &R);
    D3DXVECTOR3 d(0.5f, -0.5f, -0.5f), t, n;
    // The transposed rotation is its inverse. Position does not affect a direction, and
    // normalizing removes the uniform scale of 0.027, so the turn alone predicts the result. For
    // 0.7 radians n is about (0.814, -0.577, -0.070), and c4 must hold its negative.
    D3DXVec3TransformNormal(&t, &d, &Rt);
    D3DXVec3Normalize(&n, &t);
    EXPECT_NEAR(c4[0], -n.x, 1e-4f);
    EXPECT_NEAR(c4[1], -n.y, 1e-4f);
    EXPECT_NEAR(c4[2], -n.z, 1e-4f);
    // Frames out of range (a crafted saved game) draw nothing.
    r->m_aiFrame[0] = 57;
    // Only two frames are loaded, so frame 57 must be rejected before the tables are indexed, and
    // the draw count stays where it was.
    DrawWithShader(r);
    EXPECT_EQ(m_pDevice->m_nDraws, draws + 1);
    DeleteShaders();
}
