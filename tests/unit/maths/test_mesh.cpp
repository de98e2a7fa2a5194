// The mesh-slot record and the table's lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/mesh.h"
#include "engine/core/options.h"

namespace {

// A global log, since the release hook is a plain function with no object of its own to write to.
std::vector<KDeviceObject*> g_released;
void RecordRelease(KDeviceObject* p) { g_released.push_back(p); }

// Makes a recognisable pointer out of a number. There is no object behind it, so it may be
// compared and recorded but never dereferenced.
KDeviceObject* Fake(uintptr_t n) { return reinterpret_cast<KDeviceObject*>(n); }

class MeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Deleting first gives each test a newly built table, whatever the previous user of the
        // global table left behind.
        DeleteMeshTable();
        CreateMeshTable();
        g_Options.m_bTexture2Folder = 0;
        g_released.clear();
        g_pfnReleaseDeviceObject = RecordRelease;
    }
    void TearDown() override {
        // The hook goes before the table, so objects released by the deletion are no longer
        // recorded.
        g_pfnReleaseDeviceObject = nullptr;
        DeleteMeshTable();
        g_Options.m_bTexture2Folder = 0;
    }
};

}  // namespace

TEST_F(MeshTest, FreshSlotIsEmpty) {
    const CMesh* m = GetMesh(0);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->m_szName, "CD3DFile_Mesh");
    EXPECT_EQ(m->m_dwNumMaterials, 0u);
    EXPECT_EQ(m->m_bOwnTexture, 0);
    EXPECT_EQ(m->m_nVertexCount, 0);
    EXPECT_EQ(m->m_bBuffersBuilt, 0);
    EXPECT_EQ(m->GetTexture0(), nullptr);
    EXPECT_FALSE(m->HasOwnBuffers());
    EXPECT_EQ(g_nMeshCount, 0);
    // 1000 is also what the name search returns for "not found", so passing a failed search
    // straight to GetMesh gives null.
    EXPECT_EQ(GetMesh(1000), nullptr);
    EXPECT_EQ(GetMesh(-1), nullptr);
}

TEST_F(MeshTest, FindByName) {
    g_apMeshes[3]->SetName("xdata\\ball.x");
    g_apMeshes[9]->SetName("xdata\\ball.x");
    struct Case {
        const char* name;
        int want;
    };
    const Case cases[] = {
        {"xdata\\ball.x", 3},          // the lowest of two
        {"xdata\\Ball.x", 1000},       // case counts
        {"CD3DFile_Mesh", 0},          // slots nothing was loaded into
        {"", 1000},
        {nullptr, 1000},
    };
    for (const Case& c : cases) EXPECT_EQ(FindMeshByName(c.name), c.want) << (c.name ? c.name : "(null)");
    std::string tooLong(600, 'a');
    // A name longer than any slot can hold is simply not found.
    EXPECT_EQ(FindMeshByName(tooLong.c_str()), 1000);
    // A missing slot object does not break the scan.
    delete g_apMeshes[0];
    // The pointer must be cleared after the delete, as both the scan and the table's deletion in
    // TearDown go over this slot again.
    g_apMeshes[0] = nullptr;
    EXPECT_EQ(FindMeshByName("CD3DFile_Mesh"), 1);
}

TEST_F(MeshTest, SecondTextureFolder) {
    g_apMeshes[5]->SetName("texture2\\grass.tga");
    g_apMeshes[6]->SetName("textures\\grass.tga");
    // A writable array rather than a literal, so that a search which edited the name in place
    // would be caught by the comparison in the loop.
    char name[] = "textures\\grass.tga";
    struct Case {
        int option;
        int want;
    };
    const Case cases[] = {{0, 6}, {1, 5}, {2, 6}};   // only exactly 1 switches folders
    // With the option at 1 the eighth character of the name is taken as '2', turning "textures"
    // into "texture2", so slot 5 is found instead of slot 6.
    for (const Case& c : cases) {
        g_Options.m_bTexture2Folder = c.option;
        EXPECT_EQ(FindMeshByName(name), c.want) << c.option;
        EXPECT_STREQ(name, "textures\\grass.tga");   // the caller's text is not changed
    }
    g_Options.m_bTexture2Folder = 1;
    g_apMeshes[7]->SetName("xdata\\tex.x");
    EXPECT_EQ(FindMeshByName("xdata\\tex.x"), 7);   // only names starting with "tex"
    g_apMeshes[8]->SetName("tex");
    EXPECT_EQ(FindMeshByName("tex"), 8);            // too short to have an eighth character
}

TEST_F(MeshTest, DestroyReleasesEverythingButKeepsTheName) {
    CMesh* m = g_apMeshes[2];
    m->SetName("xdata\\goal.x");
    m->m_pSysMesh = Fake(0x10);
    m->m_pDeviceMesh = Fake(0x20);
    m->m_dwNumMaterials = 1;
    m->m_pMaterials = new MeshMaterial[1];
    m->m_ppTextures = new KDeviceObject*[1]{Fake(0x30)};
    m->m_nTextureSlots = 1;
    m->m_pVB = Fake(0x40);
    m->m_pIB = Fake(0x50);
    MeshVertex v[3] = {};
    uint16_t idx[3] = {0, 1, 2};
    m->SetOwnGeometry(v, 3, idx, 3);
    EXPECT_TRUE(m->HasOwnBuffers());
    EXPECT_EQ(m->GetTexture0(), Fake(0x30));

    EXPECT_EQ(m->Destroy(), S_OK);
    // Two meshes, one texture, the vertex buffer and the index buffer. The slot's own vertices and
    // indices are plain memory and do not count.
    EXPECT_EQ(g_released.size(), 5u);
    EXPECT_EQ(m->m_pSysMesh, nullptr);
    EXPECT_EQ(m->m_pDeviceMesh, nullptr);
    EXPECT_EQ(m->GetTexture0(), nullptr);
    EXPECT_EQ(m->m_nVertexCount, 0);
    EXPECT_EQ(m->m_nIndexCount, 0);
    EXPECT_EQ(m->m_dwNumMaterials, 0u);
    EXPECT_FALSE(m->HasOwnBuffers());
    EXPECT_EQ(FindMeshByName("xdata\\goal.x"), 2);   // still found until reloaded
    m->Destroy();                                    // twice is harmless
    // Still five: the pointers were cleared by the first call, so nothing is released a second
    // time.
    EXPECT_EQ(g_released.size(), 5u);
}

TEST_F(MeshTest, NamesAreBounded) {
    std::string longName(700, 'n');
    g_apMeshes[1]->SetName(longName.c_str());
    // Cut to the buffer size less one byte for the terminator.
    EXPECT_EQ(std::strlen(g_apMeshes[1]->m_szName), sizeof(g_apMeshes[1]->m_szName) - 1);
}
