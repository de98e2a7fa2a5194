// The recording device: Direct3D 8's default states, state blocks, resources with CPU copies,
// the checks every draw passes, vertex-shader declarations and the call log.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/null_device.h"

namespace {

// gtest builds a new fixture object for each test, so states, block tokens, logs and resource
// counts start afresh and tests can't depend on one another's order. The system is a member and
// outlives TearDown, so the device is released while the system that made it still exists.
struct NullFixture : ::testing::Test {
    NullSystem sys;
    NullDevice* dev = nullptr;
    void SetUp() override
    {
        D3DPRESENT_PARAMETERS pp{};
        pp.Windowed = TRUE;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        // Asking for a depth buffer makes the Z-enable default D3DZB_TRUE, as the first row of
        // kRenderDefaults expects; without this the same state would start at D3DZB_FALSE.
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D16;
        GfxDevice* d = nullptr;
        ASSERT_EQ(sys.CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &d), S_OK);
        // The tests read the recording fields (m_adwRenderState, m_aDraws and others) straight
        // from the concrete type, so the cast depends on NullSystem creating a NullDevice.
        dev = static_cast<NullDevice*>(d);
    }
    void TearDown() override
    {
        // A failed ASSERT in SetUp leaves dev null and gtest still runs TearDown, hence the check.
        if (dev)
            dev->Release();
    }
    // A 6-vertex pre-transformed quad in a new buffer.
    GfxVertexBuffer* Quad()
    {
        // The buffer is 6 * 28 = 168 bytes and its contents are left unwritten, since the draw
        // tests depend on its size alone. The caller owns the returned reference and has to
        // release it.
        GfxVertexBuffer* vb = nullptr;
        EXPECT_EQ(dev->CreateVertexBuffer(6 * 28, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &vb), S_OK);
        return vb;
    }
};

// The value is the raw DWORD the state holds, so float states are listed as their bit patterns:
// D3DRS_FOGEND's 0x3F800000 is 1.0f.
struct StateDefault {
    int state;
    DWORD value;
};

// Direct3D 8's documented device defaults that the game relies on (the fade, the meshes and the
// sprite blocks all assume them).
const StateDefault kRenderDefaults[] = {
    {D3DRS_ZENABLE, D3DZB_TRUE},  // a depth buffer was asked for
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_LASTPIXEL, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHAREF, 0},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_DITHERENABLE, FALSE},
    {D3DRS_ALPHABLENDENABLE, FALSE},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_FOGCOLOR, 0},
    {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
    {D3DRS_FOGEND, 0x3F800000u},
    {D3DRS_FOGDENSITY, 0x3F800000u},
    {D3DRS_EDGEANTIALIAS, FALSE},
    {D3DRS_ZBIAS, 0},
    {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILMASK, 0xFFFFFFFFu},
    {D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_LIGHTING, TRUE},
    {D3DRS_AMBIENT, 0},
    {D3DRS_FOGVERTEXMODE, D3DFOG_NONE},
    {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_LOCALVIEWER, TRUE},
    {D3DRS_NORMALIZENORMALS, FALSE},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
    {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
    {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
    {D3DRS_COLORWRITEENABLE, 0xF},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
};

TEST_F(NullFixture, RenderStatesStartAtDirect3DDefaults)
{
    for (const StateDefault& s : kRenderDefaults) {
        // The marker is not a default of any listed state, so a getter that returned S_OK without
        // writing its result would fail the comparison. The stage-state test below uses it the
        // same way.
        DWORD v = 0xDEADBEEF;
        ASSERT_EQ(dev->GetRenderState(s.state, &v), S_OK) << s.state;
        EXPECT_EQ(v, s.value) << "render state " << s.state;
    }
}

TEST_F(NullFixture, ZEnableDefaultFollowsTheDepthBuffer)
{
    // This asks the free function directly, because the fixture's device has a depth buffer and
    // can show just one of the two answers.
    EXPECT_EQ(GfxDefaultRenderState(D3DRS_ZENABLE, false), D3DZB_FALSE);
    EXPECT_EQ(GfxDefaultRenderState(D3DRS_ZENABLE, true), D3DZB_TRUE);
}

TEST_F(NullFixture, StageStatesStartAtDirect3DDefaults)
{
    struct Case { DWORD stage; int type; DWORD value; };
    // Defaults depend on the stage: stage 0 modulates, while the later stages checked start
    // disabled. D3DTSS_TEXCOORDINDEX defaults to the stage's own number, so stage 3 reads
    // coordinate set 3 until told otherwise.
    const Case cases[] = {
        {0, D3DTSS_COLOROP, D3DTOP_MODULATE}, {0, D3DTSS_COLORARG1, D3DTA_TEXTURE}, {0, D3DTSS_COLORARG2, D3DTA_CURRENT},
        {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}, {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {0, D3DTSS_ALPHAARG2, D3DTA_CURRENT},
        {1, D3DTSS_COLOROP, D3DTOP_DISABLE}, {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE}, {7, D3DTSS_COLOROP, D3DTOP_DISABLE},
        {0, D3DTSS_TEXCOORDINDEX, 0}, {1, D3DTSS_TEXCOORDINDEX, 1}, {3, D3DTSS_TEXCOORDINDEX, 3},
        {0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP}, {0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP}, {1, D3DTSS_ADDRESSW, D3DTADDRESS_WRAP},
        {0, D3DTSS_MAGFILTER, D3DTEXF_POINT}, {0, D3DTSS_MINFILTER, D3DTEXF_POINT}, {0, D3DTSS_MIPFILTER, D3DTEXF_NONE},
        {0, D3DTSS_MAXANISOTROPY, 1}, {0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE}, {2, D3DTSS_RESULTARG, D3DTA_CURRENT},
    };
    for (const Case& c : cases) {
        DWORD v = 0xDEADBEEF;
        ASSERT_EQ(dev->GetTextureStageState(c.stage, c.type, &v), S_OK);
        EXPECT_EQ(v, c.value) << "stage " << c.stage << " state " << c.type;
    }
}

TEST_F(NullFixture, BadStateNumbersAreRefusedAndChangeNothing)
{
    // These calls probe the edges of the state arrays: -1 is just below the first index, and
    // GFX_RENDERSTATE_COUNT and GFX_MAX_STAGES are the first ones past the end. Stage state 0 is
    // refused too, because Direct3D 8 numbers those states from 1.
    EXPECT_EQ(dev->SetRenderState(-1, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->SetRenderState(GFX_RENDERSTATE_COUNT, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->SetTextureStageState(GFX_MAX_STAGES, D3DTSS_COLOROP, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->SetTextureStageState(0, 0, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->SetTexture(GFX_MAX_STAGES, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(NullFixture, StateBlockRecordsWithoutApplyingThenCapturesAndApplies)
{
    // From here to EndStateBlock the setters write to the block instead of the device. The block
    // then covers exactly the states named in between: alpha blending, source blend and stage 0's
    // min filter.
    ASSERT_EQ(dev->BeginStateBlock(), S_OK);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);   // the last value recorded wins
    DWORD token = 0;
    ASSERT_EQ(dev->EndStateBlock(&token), S_OK);
    // Zero is never a valid token, so callers can use it for "no block"; the misuse test checks
    // that applying 0 is refused.
    EXPECT_NE(token, 0u);
    // Recording changed nothing on the device.
    EXPECT_EQ(dev->m_adwRenderState[D3DRS_ALPHABLENDENABLE], FALSE);
    EXPECT_EQ(dev->m_adwRenderState[D3DRS_SRCBLEND], D3DBLEND_ONE);
    EXPECT_EQ(dev->m_adwStageState[0][D3DTSS_MINFILTER], D3DTEXF_POINT);

    ASSERT_EQ(dev->ApplyStateBlock(token), S_OK);
    EXPECT_EQ(dev->m_adwRenderState[D3DRS_ALPHABLENDENABLE], TRUE);
    EXPECT_EQ(dev->m_adwRenderState[D3DRS_SRCBLEND], D3DBLEND_ONE);
    EXPECT_EQ(dev->m_adwStageState[0][D3DTSS_MINFILTER], D3DTEXF_LINEAR);

    // The sprites' push/pop: capture "saved", change, apply "saved".
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);   // not in the block: untouched by it
    // Capture keeps the block's list of states and refreshes their values from the device. It now
    // holds blending FALSE and min filter LINEAR, so the two changes that follow are undone by the
    // next apply.
    ASSERT_EQ(dev->CaptureStateBlock(token), S_OK);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    ASSERT_EQ(dev->ApplyStateBlock(token), S_OK);
    EXPECT_EQ(dev->m_adwRenderState[D3DRS_ALPHABLENDENABLE], FALSE);
    EXPECT_EQ(dev->m_adwStageState[0][D3DTSS_MINFILTER], D3DTEXF_LINEAR);
    EXPECT_EQ(dev->m_adwRenderState[D3DRS_ZENABLE], D3DZB_FALSE);

    // Deleting retires the token: a later apply or a second delete is refused, not ignored.
    ASSERT_EQ(dev->DeleteStateBlock(token), S_OK);
    EXPECT_EQ(dev->ApplyStateBlock(token), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->DeleteStateBlock(token), D3DERR_INVALIDCALL);
}

TEST_F(NullFixture, StateBlockMisuseIsRefused)
{
    // Starting from a nonzero value shows that a refused EndStateBlock also clears the token, so a
    // caller is not left holding a stale one.
    DWORD token = 7;
    EXPECT_EQ(dev->EndStateBlock(&token), D3DERR_INVALIDCALL);
    EXPECT_EQ(token, 0u);
    EXPECT_EQ(dev->ApplyStateBlock(0), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->ApplyStateBlock(0xFFFFFFFFu), D3DERR_INVALIDCALL);
    ASSERT_EQ(dev->BeginStateBlock(), S_OK);
    // Recordings don't nest. The refused call leaves the first recording open, which is why the
    // EndStateBlock after it succeeds.
    EXPECT_EQ(dev->BeginStateBlock(), D3DERR_INVALIDCALL);
    ASSERT_EQ(dev->EndStateBlock(&token), S_OK);
    ASSERT_EQ(dev->BeginStateBlock(), S_OK);
    EXPECT_EQ(dev->ApplyStateBlock(token), D3DERR_INVALIDCALL) << "no apply while recording";
    DWORD other = 0;
    ASSERT_EQ(dev->EndStateBlock(&other), S_OK);
    // Both blocks are alive here, so they need different tokens; the refused apply has not spoilt
    // the second recording either.
    EXPECT_NE(token, other);
}

TEST_F(NullFixture, StateBlockKeepsItsTextureAlive)
{
    GfxTexture* tex = nullptr;
    ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), S_OK);
    dev->BeginStateBlock();
    // Recording the texture takes a second reference for the block, beside the one CreateTexture
    // gave the caller. That is why the caller's Release below returns 1 and not 0.
    dev->SetTexture(0, tex);
    DWORD token = 0;
    dev->EndStateBlock(&token);
    EXPECT_EQ(dev->m_apTexture[0], nullptr);
    // The owner lets go; the block's reference keeps the texture valid until the block goes.
    EXPECT_EQ(tex->Release(), 1u);
    EXPECT_EQ(dev->LiveResources(), 1u);
    dev->ApplyStateBlock(token);
    EXPECT_EQ(dev->m_apTexture[0], tex);
    // Applying the block bound the texture to stage 0, so it is unbound before the block is
    // deleted. With both gone nothing refers to the texture and the live count falls to 0.
    dev->SetTexture(0, nullptr);
    dev->DeleteStateBlock(token);
    EXPECT_EQ(dev->LiveResources(), 0u);
}

TEST_F(NullFixture, TextureLockRoundTripKeepsPitchAndTexels)
{
    for (int32_t fmt : {int32_t(D3DFMT_R5G6B5), int32_t(D3DFMT_A8R8G8B8), int32_t(D3DFMT_A4R4G4B4), int32_t(D3DFMT_A1R5G5B5)}) {
        // Extra bytes per row make the pitch larger than the texel data, so code that treats rows
        // as contiguous goes wrong. For R5G6B5 a row holds 5 * 2 = 10 bytes and the pitch must be
        // at least 16; for A8R8G8B8 it must be at least 26.
        dev->m_uExtraPitch = 6;
        GfxTexture* tex = nullptr;
        ASSERT_EQ(dev->CreateTexture(5, 3, 1, 0, fmt, D3DPOOL_MANAGED, &tex), S_OK);
        D3DLOCKED_RECT lr{};
        ASSERT_EQ(tex->LockRect(0, &lr, nullptr, D3DLOCK_NOSYSLOCK), S_OK);
        UINT bpp = GfxFormatBytes(fmt);
        EXPECT_GE(static_cast<UINT>(lr.Pitch), 5 * bpp + 6);
        // The same lr is passed again and used by the loop below, so the refused lock must leave
        // the pointer and pitch of the first one intact.
        EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL) << "a locked level locks once";
        // Each row gets its own run of byte values (row 0 starts 1, 8, 15 and row 1 starts at 32),
        // so a wrong row offset shows up on reading back. The rows are stepped by lr.Pitch and the
        // padding is left alone.
        for (int y = 0; y < 3; ++y)
            for (UINT x = 0; x < 5 * bpp; ++x)
                static_cast<uint8_t*>(lr.pBits)[y * lr.Pitch + x] = static_cast<uint8_t>(y * 31 + x * 7 + 1);
        ASSERT_EQ(tex->UnlockRect(0), S_OK);
        // An unlock needs a lock to match, so the second one is an error, not a no-op.
        EXPECT_EQ(tex->UnlockRect(0), D3DERR_INVALIDCALL);
        // Locking again must give back the bytes written earlier, which shows that the texture
        // keeps a CPU copy between locks.
        ASSERT_EQ(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), S_OK);
        for (int y = 0; y < 3; ++y)
            for (UINT x = 0; x < 5 * bpp; ++x)
                ASSERT_EQ(static_cast<uint8_t*>(lr.pBits)[y * lr.Pitch + x], static_cast<uint8_t>(y * 31 + x * 7 + 1));
        tex->UnlockRect(0);
        tex->Release();
    }
}

TEST_F(NullFixture, TexelsDecodeAsDirect3DLaysThemOut)
{
    // raw is the packed texel and argb its expansion to 8 bits a channel, with high bits repeated
    // into the low ones. In R5G6B5, 0xFFDF has green 62 of 63, which becomes (62 << 2) | (62 >> 4)
    // = 251, or 0xFB. In A4R4G4B4 an alpha of 8 becomes 0x88. Formats without alpha read as
    // opaque, and A1R5G5B5 gives alpha 0x00 or 0xFF.
    struct Case { int32_t fmt; uint32_t raw; uint32_t argb; };
    const Case cases[] = {
        {D3DFMT_R5G6B5, 0xF800, 0xFFFF0000}, {D3DFMT_R5G6B5, 0x07E0, 0xFF00FF00}, {D3DFMT_R5G6B5, 0x001F, 0xFF0000FF},
        {D3DFMT_R5G6B5, 0xFFDF, 0xFFFFFBFF}, {D3DFMT_A8R8G8B8, 0x80112233, 0x80112233}, {D3DFMT_X8R8G8B8, 0x00112233, 0xFF112233},
        {D3DFMT_A1R5G5B5, 0x7C00, 0x00FF0000}, {D3DFMT_A1R5G5B5, 0x801F, 0xFF0000FF}, {D3DFMT_A4R4G4B4, 0x8F00, 0x88FF0000},
    };
    for (const Case& c : cases) {
        GfxTexture* tex = nullptr;
        ASSERT_EQ(dev->CreateTexture(1, 1, 1, 0, c.fmt, D3DPOOL_MANAGED, &tex), S_OK);
        D3DLOCKED_RECT lr{};
        tex->LockRect(0, &lr, nullptr, 0);
        // Copying just the format's byte count takes the low two bytes of raw for 16-bit formats,
        // which relies on little-endian order.
        memcpy(lr.pBits, &c.raw, GfxFormatBytes(c.fmt));
        tex->UnlockRect(0);
        EXPECT_EQ(tex->ReadTexel(0, 0, 0), c.argb) << std::hex << c.raw;
        tex->Release();
    }
}

TEST_F(NullFixture, TextureCreationChecksSizeFormatAndBuildsTheChain)
{
    GfxTexture* tex = nullptr;
    // Three refusals: a zero width, a depth format used for a texture, and a width one past the
    // device's cap. The output pointer stays null, so there is nothing to release after them.
    EXPECT_EQ(dev->CreateTexture(0, 4, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &tex), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_D16, D3DPOOL_MANAGED, &tex), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->CreateTexture(dev->m_Caps.MaxTextureWidth + 1, 4, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &tex), D3DERR_INVALIDCALL);
    EXPECT_EQ(tex, nullptr);
    // A level count of 0 asks for the full mip chain. Each side halves and stops at 1: 64x16,
    // 32x8, 16x4, 8x2, 4x1, 2x1, 1x1. That puts 16x4 at level 2 and 1x1 at level 6, while 7 is the
    // first invalid level.
    ASSERT_EQ(dev->CreateTexture(64, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), S_OK);
    ASSERT_EQ(tex->GetLevelCount(), 7u);   // 64x16 down to 1x1
    D3DSURFACE_DESC d{};
    ASSERT_EQ(tex->GetLevelDesc(6, &d), S_OK);
    EXPECT_EQ(d.Width, 1u);
    EXPECT_EQ(d.Height, 1u);
    ASSERT_EQ(tex->GetLevelDesc(2, &d), S_OK);
    EXPECT_EQ(d.Width, 16u);
    EXPECT_EQ(d.Height, 4u);
    EXPECT_EQ(tex->GetLevelDesc(7, &d), D3DERR_INVALIDCALL);
    // A RECT's right edge is exclusive, so 64 would be the whole width and 65 reaches one texel
    // too far.
    RECT bad{0, 0, 65, 1};
    D3DLOCKED_RECT lr{};
    EXPECT_EQ(tex->LockRect(0, &lr, &bad, 0), D3DERR_INVALIDCALL);
    tex->Release();
}

TEST_F(NullFixture, BuffersLockInRangeAndRefuseEmptyOnes)
{
    GfxVertexBuffer* vb = nullptr;
    EXPECT_EQ(dev->CreateVertexBuffer(0, 0, 0, D3DPOOL_MANAGED, &vb), D3DERR_INVALIDCALL);
    GfxIndexBuffer* ib = nullptr;
    EXPECT_EQ(dev->CreateIndexBuffer(0, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3DERR_INVALIDCALL);
    // An index buffer has to have an index format; a texture format is refused even though R5G6B5
    // also takes two bytes.
    EXPECT_EQ(dev->CreateIndexBuffer(12, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &ib), D3DERR_INVALIDCALL);
    ASSERT_EQ(dev->CreateVertexBuffer(100, D3DUSAGE_WRITEONLY, FVF_MESHVERTEX, D3DPOOL_MANAGED, &vb), S_OK);
    BYTE* p = nullptr;
    // 90 + 20 = 110 runs past the 100 bytes, and the refused lock leaves the pointer null.
    EXPECT_EQ(vb->Lock(90, 20, &p, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(p, nullptr);
    // A size of 0 is accepted with an offset and is not treated as an empty range. The pointer
    // starts at byte 90, so p[9] is byte 99, the last one in the buffer.
    ASSERT_EQ(vb->Lock(90, 0, &p, D3DLOCK_NOOVERWRITE), S_OK);
    p[9] = 0x5A;
    EXPECT_EQ(vb->Unlock(), S_OK);
    EXPECT_EQ(vb->m_aData[99], 0x5A);
    D3DVERTEXBUFFER_DESC d{};
    vb->GetDesc(&d);
    EXPECT_EQ(d.Size, 100u);
    EXPECT_EQ(d.FVF, FVF_MESHVERTEX);
    vb->Release();
}

TEST_F(NullFixture, DrawsAreCheckedAgainstSceneStreamsAndIndices)
{
    GfxVertexBuffer* vb = Quad();
    // An FVF code takes the place of a shader handle here, and its layout is 28 bytes, matching
    // the stride below.
    dev->SetVertexShader(FVF_SCREENVERTEX);
    dev->SetStreamSource(0, vb, 28);
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3DERR_INVALIDCALL) << "outside a scene";
    ASSERT_EQ(dev->BeginScene(), S_OK);
    // Two listed triangles need 6 vertices, and 6 * 28 = 168 bytes fills the buffer exactly.
    // Starting at vertex 1 would need a seventh.
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), S_OK);
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 2), D3DERR_INVALIDCALL) << "one vertex past the end";
    // Strips and fans use the primitive count plus 2 vertices, so 4 strip triangles need 6 and
    // fit, while 5 fan triangles need 7 and don't.
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 4), S_OK);
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 5), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->DrawPrimitive(99, 0, 1), D3DERR_INVALIDCALL);
    // The vertex capacity comes from the bound stride, not from how the buffer was made: 6 * 32 =
    // 192 is more than 168.
    dev->SetStreamSource(0, vb, 32);   // 32-byte stride: 6 vertices no longer fit
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3DERR_INVALIDCALL);

    dev->SetStreamSource(0, vb, 28);
    GfxIndexBuffer* ib = nullptr;
    ASSERT_EQ(dev->CreateIndexBuffer(6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), S_OK);
    BYTE* p = nullptr;
    ib->Lock(0, 0, &p, 0);
    const uint16_t idx[6] = {0, 1, 2, 3, 4, 6};   // 6 is past the buffer's vertices
    memcpy(p, idx, sizeof idx);
    ib->Unlock();
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 6, 0, 2), D3DERR_INVALIDCALL) << "no indices set";
    dev->SetIndices(ib, 0);
    // Only the indices a draw reads are checked. One triangle reads 0, 1, 2 and passes; two
    // triangles also read the 6, which is past the last vertex, 5. Starting at index 3 with two
    // triangles would need 9 indices from a buffer of 6.
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 6, 0, 1), S_OK) << "the first triangle is in range";
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 6, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 6, 3, 2), D3DERR_INVALIDCALL) << "past the index buffer";
    // The base vertex is added to each index before the range check. With base 3 the first
    // triangle uses vertices 3 to 5 and fits; with base 4 it would use 4 to 6.
    dev->SetIndices(ib, 3);
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), S_OK);
    dev->SetIndices(ib, 4);
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), D3DERR_INVALIDCALL) << "base vertex pushes it out";
    // Refused draws are not counted. The four are the list, the strip, the first indexed triangle
    // and the one with base vertex 3.
    EXPECT_EQ(dev->m_nDraws, 4);
    dev->EndScene();
    // The device's bindings are cleared first, so that the caller's releases below drop the last
    // references and the live count can reach 0.
    dev->SetIndices(nullptr, 0);
    dev->SetStreamSource(0, nullptr, 0);
    ib->Release();
    vb->Release();
    EXPECT_EQ(dev->LiveResources(), 0u);
}

TEST_F(NullFixture, DrawFromCallerMemoryUnbindsStreamZero)
{
    GfxVertexBuffer* vb = Quad();
    dev->SetStreamSource(0, vb, 28);
    dev->SetVertexShader(FVF_SCREENVERTEX);
    // Three vertices of seven floats, 28 bytes each, to match FVF_SCREENVERTEX.
    float verts[3 * 7] = {};
    dev->BeginScene();
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, verts, 28), S_OK);
    // A draw from caller memory leaves stream 0 empty, as in Direct3D 8, so code that goes back to
    // vertex buffers must call SetStreamSource again before its next draw.
    EXPECT_EQ(dev->m_aStreams[0].vb, nullptr);
    // The call declares 3 vertices starting at 0, so the valid indices are 0 to 2 and the 3 is
    // refused.
    uint16_t bad[3] = {0, 1, 3};
    EXPECT_EQ(dev->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, bad, D3DFMT_INDEX16, verts, 28), D3DERR_INVALIDCALL);
    dev->EndScene();
    vb->Release();
}

TEST_F(NullFixture, LogRecordsCallsWithTheirArgumentsAndDrawsWithTheirState)
{
    // The flag goes up before the calls under test, so that they land in the log.
    dev->m_bLogCalls = true;
    GfxVertexBuffer* vb = Quad();
    dev->SetRenderState(D3DRS_ALPHAREF, 8);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    dev->SetVertexShader(FVF_SCREENVERTEX);
    dev->SetStreamSource(0, vb, 28);
    dev->BeginScene();
    dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
    dev->EndScene();
    // Log entries hold their arguments by position: for a render state, a is the state and b its
    // value; for a stage state, b is the state and c its value.
    auto rs = dev->Calls(NullOp::SetRenderState);
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(rs[0].a, static_cast<DWORD>(D3DRS_ALPHAREF));
    EXPECT_EQ(rs[0].b, 8u);
    auto ts = dev->Calls(NullOp::SetTextureStageState);
    ASSERT_EQ(ts.size(), 1u);
    EXPECT_EQ(ts[0].b, static_cast<DWORD>(D3DTSS_COLORARG1));
    EXPECT_EQ(ts[0].c, D3DTA_DIFFUSE);
    EXPECT_EQ(dev->Count(NullOp::DrawPrimitive), 1);
    // Each accepted draw also stores a snapshot of the state it ran with. The cull mode was never
    // set in this test, so D3DCULL_CCW shows that the snapshot reads the device's current state
    // and not just the logged calls.
    ASSERT_EQ(dev->m_aDraws.size(), 1u);
    EXPECT_EQ(dev->m_aDraws[0].primitiveCount, 2u);
    EXPECT_EQ(dev->m_aDraws[0].shader, FVF_SCREENVERTEX);
    EXPECT_EQ(dev->m_aDraws[0].stream0, vb);
    EXPECT_EQ(dev->m_aDraws[0].alphaRef, 8u);
    EXPECT_EQ(dev->m_aDraws[0].colorArg1_0, D3DTA_DIFFUSE);
    EXPECT_EQ(dev->m_aDraws[0].cull, D3DCULL_CCW);
    dev->SetStreamSource(0, nullptr, 0);
    vb->Release();
}

TEST_F(NullFixture, ResetRestoresDefaultStatesAndKeepsResources)
{
    GfxTexture* tex = nullptr;
    ASSERT_EQ(dev->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), S_OK);
    D3DLOCKED_RECT lr{};
    tex->LockRect(0, &lr, nullptr, 0);
    static_cast<uint32_t*>(lr.pBits)[0] = 0xFF123456;
    tex->UnlockRect(0);
    dev->SetTexture(0, tex);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // The block is recorded before the reset to show that it outlives it. Lighting defaults to
    // TRUE, so the FALSE seen after the apply below can come from nowhere but the block.
    dev->BeginStateBlock();
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    DWORD token = 0;
    dev->EndStateBlock(&token);
    // Reset starts from a copy of the current parameters, so just the windowed flag differs.
    D3DPRESENT_PARAMETERS pp = dev->m_Params;
    pp.Windowed = FALSE;
    ASSERT_EQ(dev->Reset(&pp), S_OK);
    EXPECT_EQ(dev->m_adwRenderState[D3DRS_CULLMODE], D3DCULL_CCW);
    EXPECT_EQ(dev->m_adwStageState[0][D3DTSS_COLOROP], D3DTOP_MODULATE);
    // Reset also unbinds textures, so a caller has to bind them again even though the texture
    // objects and their texels survive.
    EXPECT_EQ(dev->m_apTexture[0], nullptr);
    EXPECT_EQ(tex->ReadTexel(0, 0, 0), 0xFF123456u) << "a managed texture keeps its texels";
    EXPECT_EQ(dev->ApplyStateBlock(token), S_OK);
    EXPECT_EQ(dev->m_adwRenderState[D3DRS_LIGHTING], FALSE);
    tex->Release();
}

TEST_F(NullFixture, TransformsLightsAndMaterialAreKept)
{
    // Sixteen different values make a transposed or shifted copy visible in the memcmp.
    D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    ASSERT_EQ(dev->SetTransform(D3DTS_VIEW, &m), S_OK);
    D3DXMATRIX back;
    dev->GetTransform(D3DTS_VIEW, &back);
    EXPECT_EQ(memcmp(&m, &back, sizeof m), 0);
    EXPECT_EQ(dev->SetTransform(99, &m), D3DERR_INVALIDCALL);

    D3DLIGHT8 l{};
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = D3DXCOLOR(0.91f, 0.91f, 0.91f, 1);
    l.Ambient = D3DXCOLOR(0.7f, 0.7f, 0.7f, 1);
    l.Direction = D3DXVECTOR3(0.5f, -0.5f, -0.5f);
    ASSERT_EQ(dev->SetLight(0, &l), S_OK);
    // Starting from TRUE shows that the getter really writes FALSE: SetLight stores a light
    // without turning it on.
    BOOL on = TRUE;
    EXPECT_EQ(dev->GetLightEnable(0, &on), S_OK);
    EXPECT_FALSE(on) << "a light is off until enabled";
    dev->LightEnable(0, TRUE);
    dev->GetLightEnable(0, &on);
    EXPECT_TRUE(on);
    D3DLIGHT8 got{};
    dev->GetLight(0, &got);
    EXPECT_FLOAT_EQ(got.Ambient.r, 0.7f);
    // Light 3 was never set, so there is nothing to return and the call fails instead of handing
    // back zeroes.
    EXPECT_EQ(dev->GetLight(3, &got), D3DERR_INVALIDCALL);
    // Direct3D 8's light types start at 1, so a zeroed light with no type filled in is refused.
    l.Type = 0;
    EXPECT_EQ(dev->SetLight(1, &l), D3DERR_INVALIDCALL);
}

// A small declaration: the morph shader's two streams of 32-byte vertices.
const DWORD kMorphDecl[] = {
    D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(1, D3DVSDT_FLOAT3), D3DVSD_REG(2, D3DVSDT_FLOAT2),
    D3DVSD_STREAM(1), D3DVSD_REG(3, D3DVSDT_FLOAT3), D3DVSD_REG(4, D3DVSDT_FLOAT3), D3DVSD_REG(5, D3DVSDT_FLOAT2),
    D3DVSD_END()};
// The smallest program these tests need: a vertex shader 1.1 version token first and the end token
// last, both of which creation relies on.
const DWORD kProgram[] = {0xFFFE0101u, 0x12345678u, D3DVS_END_TOKEN};

TEST_F(NullFixture, VertexShadersParseTheirDeclarationAndShareOneConstantFile)
{
    DWORD h = 0;
    ASSERT_EQ(dev->CreateVertexShader(kMorphDecl, kProgram, &h, 0), S_OK);
    // SetVertexShader takes both handles and FVF codes, and the low bit tells them apart. FVF
    // codes keep it clear, and GfxDecodeFvf refuses a code that has it set.
    EXPECT_TRUE(h & 1u) << "handles never look like FVF codes";
    const GfxVertexShader* s = dev->FindShader(h);
    ASSERT_NE(s, nullptr);
    // Each stream's stride is the sum of its elements: 12 + 12 + 8 = 32.
    EXPECT_EQ(s->streamStride[0], 32u);
    EXPECT_EQ(s->streamStride[1], 32u);
    ASSERT_EQ(s->inputs.size(), 6u);
    // Inputs are kept in declaration order across streams. Number 4 is the second element of
    // stream 1, after one 12-byte FLOAT3; offsets start again from 0 with each stream.
    EXPECT_EQ(s->inputs[4].reg, 4);
    EXPECT_EQ(s->inputs[4].stream, 1);
    EXPECT_EQ(s->inputs[4].offset, 12u);

    const float c4[4] = {1, 2, 3, 4};
    ASSERT_EQ(dev->SetVertexShaderConstant(4, c4, 1), S_OK);
    dev->SetVertexShader(h);
    // Switching to an FVF code and back would wipe the constants if each shader owned a set; they
    // belong to the device.
    dev->SetVertexShader(FVF_MESHVERTEX);
    dev->SetVertexShader(h);
    float back[4] = {};
    dev->GetVertexShaderConstant(4, back, 1);
    EXPECT_EQ(memcmp(back, c4, sizeof c4), 0) << "constants persist across shader changes";
    // The constant registers end at 95, so two registers from there would run one past the end.
    EXPECT_EQ(dev->SetVertexShaderConstant(95, c4, 2), D3DERR_INVALIDCALL);

    // Both streams must hold the vertices drawn.
    GfxVertexBuffer* a = nullptr;
    GfxVertexBuffer* b = nullptr;
    dev->CreateVertexBuffer(3 * 32, 0, FVF_MESHVERTEX, D3DPOOL_MANAGED, &a);
    // This buffer holds 2 vertices and the triangle needs 3. Stream 0 is large enough, so the
    // refusal comes from checking stream 1 as well. One buffer may feed both streams, as the next
    // draw shows.
    dev->CreateVertexBuffer(2 * 32, 0, FVF_MESHVERTEX, D3DPOOL_MANAGED, &b);
    dev->SetStreamSource(0, a, 32);
    dev->SetStreamSource(1, b, 32);
    dev->BeginScene();
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    dev->SetStreamSource(1, a, 32);
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), S_OK);
    dev->EndScene();

    // The shader is still the current one, so deleting it also resets the device's shader to 0 and
    // no dead handle stays selected.
    ASSERT_EQ(dev->DeleteVertexShader(h), S_OK);
    EXPECT_EQ(dev->m_dwShader, 0u);
    EXPECT_EQ(dev->SetVertexShader(h), D3DERR_INVALIDCALL);
    dev->SetStreamSource(0, nullptr, 0);
    dev->SetStreamSource(1, nullptr, 0);
    a->Release();
    b->Release();
}

TEST_F(NullFixture, MalformedShadersAreRefused)
{
    // The nonzero start shows that a refused creation clears the handle.
    DWORD h = 5;
    // The declaration has its stream and end token in place, so the data type 9, beyond the known
    // D3DVSDT values, is what gets it refused.
    const DWORD noEnd[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, 9), D3DVSD_END()};
    EXPECT_EQ(dev->CreateVertexShader(noEnd, kProgram, &h, 0), D3DERR_INVALIDCALL) << "unknown data type";
    EXPECT_EQ(h, 0u);
    // An element needs a stream chosen before it, because its offset is counted within that
    // stream.
    const DWORD noStream[] = {D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()};
    EXPECT_EQ(dev->CreateVertexShader(noStream, kProgram, &h, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->CreateVertexShader(kMorphDecl, nullptr, &h, 0), D3DERR_INVALIDCALL) << "no program";
    const DWORD badProgram[] = {0x12345678u, D3DVS_END_TOKEN};
    EXPECT_EQ(dev->CreateVertexShader(kMorphDecl, badProgram, &h, 0), D3DERR_INVALIDCALL) << "no version token";
}

TEST_F(NullFixture, DeclarationSkipsAndConstantsAreHonoured)
{
    const float k[4] = {0.5f, 1.0f, 1.5f, 2.0f};
    // The declaration is an array of DWORDs, so the floats are copied bit for bit; a plain
    // conversion would turn 0.5f into 0.
    DWORD kbits[4];
    memcpy(kbits, k, sizeof k);
    // The skip counts DWORDs: 12 bytes for the position, 3 * 4 = 12 skipped and 8 for the
    // coordinates make 32, with the coordinates at offset 24. The four words after D3DVSD_CONST
    // are data, and the parser must step over them without reading them as tokens.
    const DWORD decl[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_SKIP(3), D3DVSD_REG(2, D3DVSDT_FLOAT2),
                          D3DVSD_CONST(7, 1), kbits[0], kbits[1], kbits[2], kbits[3], D3DVSD_END()};
    DWORD h = 0;
    ASSERT_EQ(dev->CreateVertexShader(decl, kProgram, &h, 0), S_OK);
    const GfxVertexShader* s = dev->FindShader(h);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->streamStride[0], 32u) << "the skipped normal still takes its 12 bytes";
    // A skip adds to the offset but creates no input, which leaves two.
    ASSERT_EQ(s->inputs.size(), 2u);
    EXPECT_EQ(s->inputs[1].offset, 24u);
    float c7[4] = {};
    // SetVertexShader is not called in this test, so the constants must already be loaded when the
    // shader is created.
    dev->GetVertexShaderConstant(7, c7, 1);
    EXPECT_EQ(memcmp(c7, k, sizeof k), 0) << "constants in the declaration are loaded";
}

TEST(FvfLayout, DecodesTheGameVertexFormats)
{
    // The offsets follow FVF order: a transformed position takes 16 bytes, so the diffuse colour
    // is at 16 and the coordinates at 20, giving 28. An untransformed position takes 12, which
    // puts the mesh normal at 12 and its coordinates at 24, giving 32.
    GfxFvfLayout s = GfxDecodeFvf(FVF_SCREENVERTEX);
    EXPECT_TRUE(s.rhw);
    EXPECT_EQ(s.stride, 28u);
    EXPECT_EQ(s.diffuse, 16);
    EXPECT_EQ(s.tex[0], 20);
    GfxFvfLayout m = GfxDecodeFvf(FVF_MESHVERTEX);
    EXPECT_EQ(m.stride, 32u);
    EXPECT_EQ(m.normal, 12);
    EXPECT_EQ(m.tex[0], 24);
    GfxFvfLayout c = GfxDecodeFvf(FVF_COLOURVERTEX3D);
    EXPECT_EQ(c.stride, 24u);
    EXPECT_EQ(c.diffuse, 12);
    // A code of 0 has no position, so it describes no usable vertex.
    EXPECT_FALSE(GfxDecodeFvf(0).valid);
    EXPECT_FALSE(GfxDecodeFvf(FVF_MESHVERTEX | 1u).valid);
}

}  // namespace
