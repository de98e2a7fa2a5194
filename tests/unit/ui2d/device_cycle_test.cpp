// The game's device-resource cycle as it reaches the 3-D scene (mesh slots' device copies, the
// blend cache, the shadow scratch), the sprite refresh of the frame, and the mesh slots' own
// picture loaders.
#include <cstring>
#include <fstream>

#include "engine/core/mesh.h"
#include "engine/picture_texture.h"
#include "engine/scene3d.h"
#include "platform/gfx/resources.h"
#include "ui2d_fixture.h"

namespace {

const char kTriangleX[] =
    "xof 0302txt 0032\nMesh {\n 3;\n 0.0;0.0;0.0;,\n 0.0;1.0;0.0;,\n 1.0;0.0;0.0;;\n 1;\n 3;0,1,2;;\n"
    " MeshMaterialList {\n 1;\n 1;\n 0;;\n Material {\n 1.0;1.0;1.0;1.0;;\n 0.0;\n 0.0;0.0;0.0;;\n 0.0;0.0;0.0;;\n }\n }\n"
    " MeshNormals {\n 1;\n 0.0;0.0;-1.0;;\n 1;\n 3;0,0,0;;\n }\n"
    " MeshTextureCoords {\n 3;\n 0.0;0.0;,\n 0.0;1.0;,\n 1.0;0.0;;\n }\n}\n";

std::string WriteText(const std::string& name, const char* text)
{
    return WriteFixture(name, std::vector<uint8_t>(text, text + std::strlen(text)));
}

// A picture of w x h pixels of one colour, raw, with the given bits per pixel.
std::vector<uint8_t> SolidTga(int w, int h, int bpp, std::vector<uint8_t> px)
{
    std::vector<uint8_t> t = TgaHeader(2, w, h, bpp, true);
    for (int i = 0; i < w * h; ++i)
        t.insert(t.end(), px.begin(), px.end());
    return t;
}

// Texel (x, y) of level 0 as its raw bytes (2 or 4).
uint32_t RawTexel(KDeviceObject* obj, int x, int y)
{
    GfxTexture* tex = static_cast<GfxTexture*>(obj);
    uint8_t* bits = nullptr;
    int pitch = 0;
    UINT w = 0, h = 0;
    int32_t fmt = 0;
    if (!tex || FAILED(SprGetTextureDesc(tex, &w, &h, &fmt)) || FAILED(SprLockTexture(tex, &bits, &pitch)))
        return 0xDEADBEEF;
    uint32_t v = 0;
    std::memcpy(&v, bits + y * pitch + x * (fmt == D3DFMT_A8R8G8B8 ? 4 : 2), fmt == D3DFMT_A8R8G8B8 ? 4 : 2);
    SprUnlockTexture(tex);
    return v;
}

}  // namespace

using DeviceCycle = UiTest;

TEST_F(DeviceCycle, RestoreReleaseAndDestroyReachTheSceneAndTheMeshSlots)
{
    CMesh* m = g_apMeshes[7];
    std::string x = WriteText("tri.x", kTriangleX);
    ASSERT_EQ(m->LoadModelFile(g_App.m_pDevice, x.c_str()), S_OK);
    ASSERT_EQ(m->m_pDeviceMesh, nullptr);

    // A reset: the device copy is made on restore and the blend cache forgets its mode.
    g_App.ReleaseDeviceResources();
    g_iBlendMode = 1;
    g_App.RestoreDeviceResources();
    EXPECT_NE(m->m_pDeviceMesh, nullptr);
    EXPECT_EQ(g_iBlendMode, -1000) << "a reset put the device's states back; the cache must not skip them";

    // The release takes the device copy (default pool) and leaves the slot's content.
    g_App.ReleaseDeviceResources();
    EXPECT_EQ(m->m_pDeviceMesh, nullptr);
    EXPECT_NE(m->m_pSysMesh, nullptr);
    for (int32_t h : g_ahVertexShaders)
        EXPECT_EQ(h, 0);

    // A device change: everything goes, the shadow scratch too.
    g_pShadowScratch = new MeshVertex[8];
    g_App.DestroyDeviceResources();
    EXPECT_EQ(g_pShadowScratch, nullptr);
    EXPECT_EQ(m->m_pSysMesh, nullptr);
    EXPECT_EQ(m->m_ppTextures, nullptr);
    EXPECT_EQ(SceneLiveMeshObjects(), 0);
    // Back on a device for the rest of the run.
    g_App.CreateDeviceResources();
    g_App.RestoreDeviceResources();
    EXPECT_EQ(m->m_pDeviceMesh, nullptr) << "an emptied slot has nothing to restore";
}

TEST_F(DeviceCycle, FrameRefreshLaysOutVisibleSpritesAgain)
{
    EXPECT_EQ(g_pfnLoadMeshPictureTexture, &MeshLoadPictureTexture);
    ASSERT_NE(g_pfnRefreshSprite, nullptr);
    std::vector<uint8_t> tga = TgaHeader(2, 1, 1, 32, true);
    tga.insert(tga.end(), {1, 2, 3, 255});
    std::string f = WriteFixture("r.tga", tga);
    for (int n : {40, 41}) {
        LoadSpriteImage(n, 10.0f, 20.0f, 8.0f, 8.0f, f.c_str(), SpriteRect{0, 8, 8, 0}, 0);
        ASSERT_TRUE(S(n)->IsLoaded());
        ASSERT_EQ(S(n)->m_rcBounds.left, 10);
        // Where the sprite should stand, not yet laid out there.
        S(n)->m_fX = 50.0f;
        S(n)->m_fY = 60.0f;
    }
    ShowStatic(40);
    HideSprite(41);
    g_bSpritesNeedRefresh = 1;
    g_App.RenderFrame();
    EXPECT_EQ(g_bSpritesNeedRefresh, 0);
    EXPECT_EQ(S(40)->m_rcBounds.left, 50);
    EXPECT_EQ(S(40)->m_rcBounds.top, 60);
    EXPECT_EQ(S(41)->m_rcBounds.left, 10) << "a hidden sprite is not refreshed";
    // Without the flag nothing moves.
    S(40)->m_fX = 70.0f;
    g_App.RenderFrame();
    EXPECT_EQ(S(40)->m_rcBounds.left, 50);
}

class MeshPictures : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        m = g_apMeshes[3];
        m->ReplaceTexture(g_App.m_pDevice, nullptr);   // a one-entry texture array, empty
        ASSERT_NE(m->m_ppTextures, nullptr);
    }
    void TearDown() override
    {
        m->Destroy();
        UiTest::TearDown();
    }
    CMesh* m = nullptr;
};

TEST_F(MeshPictures, LoadTga16TakesSixteenAndTwentyFourBitsOnly)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int result;
        uint32_t texel;   // texel (0, 0) when loaded
    };
    std::vector<uint8_t> rle = TgaHeader(10, 2, 2, 16, false);
    rle.insert(rle.end(), {0x83, 0x1F, 0x7C});   // four pixels of X1R5G5B5 red 31, blue 31
    std::vector<uint8_t> shortRle = TgaHeader(10, 2, 2, 24, false);
    shortRle.insert(shortRle.end(), {0x81, 8, 8, 8});   // two of four pixels
    const Case cases[] = {
        {"w24.tga", SolidTga(2, 2, 24, {255, 255, 255}), 0, 0xFFDF},
        {"g24.tga", SolidTga(2, 2, 24, {8, 8, 8}), 0, 0x0841},
        {"r16.tga", rle, 0, 0xF81F},
        {"a32.tga", SolidTga(2, 2, 32, {1, 2, 3, 4}), 1, 0},
        {"short.tga", shortRle, 1, 0},
        {"grey.tga", TgaHeader(3, 2, 2, 8, true), 1, 0},
        // TGA only: a ".jpg" name is still read as TGA.
        {"w24.jpg", SolidTga(2, 2, 24, {255, 255, 255}), 0, 0xFFDF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string f = WriteFixture(c.name, c.file);
        EXPECT_EQ(m->LoadTga16(g_App.m_pDevice, f.c_str()), c.result);
        if (c.result == 0) {
            EXPECT_EQ(m->m_Format, D3DFMT_R5G6B5);
            EXPECT_EQ(m->m_bOwnTexture, 1);
            EXPECT_EQ(m->m_nTexWidth, 2);
            EXPECT_FLOAT_EQ(m->m_fUScale, 1.0f);
            EXPECT_EQ(RawTexel(m->GetTexture0(), 0, 0), c.texel);
        } else {
            EXPECT_EQ(m->GetTexture0(), nullptr) << "a failed load leaves no texture";
            EXPECT_EQ(m->m_bOwnTexture, 0);
        }
    }
    // The general picture loader reads the same ".jpg" as a JPEG, and refuses it.
    std::string jpg = WriteFixture("w24.jpg", SolidTga(2, 2, 24, {255, 255, 255}));
    EXPECT_EQ(m->LoadPictureTexture(g_App.m_pDevice, jpg.c_str()), 1);
    EXPECT_EQ(m->GetTexture0(), nullptr);
    EXPECT_EQ(m->LoadTga16(g_App.m_pDevice, "/nonexistent/none.tga"), 1);
}

TEST_F(MeshPictures, LoadPictureTextureFillsTextureZeroAndItsFigures)
{
    std::string f = WriteFixture("a32.tga", SolidTga(3, 2, 32, {10, 20, 30, 40}));
    ASSERT_EQ(m->LoadPictureTexture(g_App.m_pDevice, f.c_str()), 0);
    EXPECT_EQ(m->m_Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(m->m_bOwnTexture, 1);
    EXPECT_EQ(m->m_nMipLevels, 1);
    EXPECT_EQ(RawTexel(m->GetTexture0(), 2, 1), 0x281E140Au);
    EXPECT_FLOAT_EQ(m->m_fUScale, 3.0f / static_cast<float>(m->m_nTexWidth));
    // A slot without its texture array cannot take a picture.
    CMesh bare;
    EXPECT_EQ(bare.LoadPictureTexture(g_App.m_pDevice, f.c_str()), 1);
    EXPECT_EQ(bare.LoadTga16(g_App.m_pDevice, f.c_str()), 1);
    EXPECT_EQ(bare.RefillTextureFromTga(f.c_str()), 1);
}

TEST_F(MeshPictures, RefillWritesIntoTheExistingTextureInItsOwnFormat)
{
    std::string small = WriteFixture("s24.tga", SolidTga(2, 2, 24, {0, 0, 0}));
    ASSERT_EQ(m->LoadTga16(g_App.m_pDevice, small.c_str()), 0);
    KDeviceObject* tex = m->GetTexture0();
    m->m_fUScale = 0.5f;   // the figures are the loader's; a refill leaves them

    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int result;
        uint32_t texel;
    };
    std::vector<uint8_t> shortRaw = SolidTga(2, 2, 24, {1, 2, 3});
    shortRaw.resize(shortRaw.size() - 1);
    const Case cases[] = {
        // Bigger than the texture: cropped; 32 bits into a 16-bit texture.
        {"big32.tga", SolidTga(4, 4, 32, {255, 255, 255, 0}), 0, 0xFFDF},
        {"g24.tga", SolidTga(1, 1, 24, {8, 8, 8}), 0, 0x0841},
        {"short.tga", shortRaw, 1, 0x0841},
        {"grey.tga", TgaHeader(3, 2, 2, 8, true), 1, 0x0841},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string f = WriteFixture(c.name, c.file);
        EXPECT_EQ(m->RefillTextureFromTga(f.c_str()), c.result);
        EXPECT_EQ(m->GetTexture0(), tex) << "the texture itself stays";
        EXPECT_EQ(RawTexel(tex, 0, 0), c.texel);
    }
    EXPECT_EQ(m->m_Format, D3DFMT_R5G6B5);
    EXPECT_EQ(m->m_nTexWidth, 2);
    EXPECT_FLOAT_EQ(m->m_fUScale, 0.5f);
    EXPECT_EQ(m->m_bOwnTexture, 1);

    // A 32-bit texture takes a 24-bit picture as opaque texels.
    std::string a = WriteFixture("a32.tga", SolidTga(2, 2, 32, {0, 0, 0, 0}));
    ASSERT_EQ(m->LoadPictureTexture(g_App.m_pDevice, a.c_str()), 0);
    std::string c = WriteFixture("c24.tga", SolidTga(2, 2, 24, {1, 2, 3}));
    EXPECT_EQ(m->RefillTextureFromTga(c.c_str()), 0);
    EXPECT_EQ(RawTexel(m->GetTexture0(), 1, 1), 0xFF030201u);
}

TEST_F(MeshPictures, ReloadOfABorrowingSpriteReplacesTheSlotsTexture)
{
    std::string first = WriteFixture("first.tga", SolidTga(2, 2, 24, {0, 0, 0}));
    std::string second = WriteFixture("second.tga", SolidTga(2, 2, 32, {1, 2, 3, 255}));
    m->SetName(first.c_str());
    ASSERT_EQ(m->LoadTga16(g_App.m_pDevice, first.c_str()), 0);
    ASSERT_EQ(FindMeshByName(first.c_str()), 3);
    LoadSpriteImage(60, 0.0f, 0.0f, 2.0f, 2.0f, first.c_str(), SpriteRect{0, 2, 2, 0}, SPRITE_FLAG_BORROW);
    ASSERT_TRUE(S(60)->m_bFromMemory);
    ASSERT_EQ(S(60)->m_pMeshEntry, m);
    ReloadSpriteTexture(60, second.c_str());
    ASSERT_NE(m->GetTexture0(), nullptr);
    EXPECT_EQ(m->m_bOwnTexture, 0) << "the general loader's picture: the scales no longer apply";
    EXPECT_EQ(static_cast<GfxTexture*>(m->GetTexture0())->ReadTexel(0, 0, 0), 0xFF030201u);
}
