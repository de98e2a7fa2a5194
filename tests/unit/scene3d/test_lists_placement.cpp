// Level lists and the placement file.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/utils.h"
#include "platform/d3dx/xfile.h"
#include "scene_fixture.h"

namespace {

// Checks how level lists are cut into names, loaded into mesh slots and counted, and how placement
// text becomes model instances. The small helpers split a list, write files, build a placement
// record and count used instances. The list tests run on a fixture that writes small model and
// list files and replaces the loader's sleep and frame hooks. The placement tests add meshes by
// name and pass text straight to the reader. Both groups share the global mesh slots and instance
// table, so slot numbers in the checks depend on the order of earlier loads.
std::vector<std::string> Names(const std::string& text)
{
    std::vector<std::string> out;
    // The lambda captures nothing, so it converts to a plain function pointer, and the vector
    // travels through the void* argument. Each name is copied into a std::string during the
    // callback.
    SplitLevelList(text.data(), text.size(), [](const char* n, void* u) { static_cast<std::vector<std::string>*>(u)->push_back(n); },
                   &out);
    return out;
}

// Binary mode keeps "\r\n" and a lone "\n" exactly as given, which the line-end checks depend on.
// The temporary stream closes at the end of its statement, so the file is complete before a loader
// opens it.
void WriteFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// One clockwise triangle with one material, one normal (0,0,-1) shared by its three corners, and
// texture coordinates. A later test searches for "MeshNormals {" with its blank, so that spelling
// must stay.
const char kTriangleX[] =
    "xof 0302txt 0032\nMesh {\n 3;\n 0.0;0.0;0.0;,\n 0.0;1.0;0.0;,\n 1.0;0.0;0.0;;\n 1;\n 3;0,1,2;;\n"
    " MeshMaterialList {\n 1;\n 1;\n 0;;\n Material {\n 1.0;1.0;1.0;1.0;;\n 0.0;\n 0.0;0.0;0.0;;\n 0.0;0.0;0.0;;\n }\n }\n"
    " MeshNormals {\n 1;\n 0.0;0.0;-1.0;;\n 1;\n 3;0,0,0;;\n }\n"
    " MeshTextureCoords {\n 3;\n 0.0;0.0;,\n 0.0;1.0;,\n 1.0;0.0;;\n }\n}\n";

// Builds one full record of 31 comma-separated fields: mesh, texture, x, eight fixed placement
// values, the four flags and type passed in, six zeros, and ten link numbers 1 to 10. The last
// field is therefore 10, which shows up as m_aiLink[9].
std::string Record(const char* mesh, const char* tex, float x, int alpha, int type, int shadow, int billboard)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, "%s,%s,%g,0,0,0,0,0,1,0,0,%d,%d,%d,%d,0,0,0,0,0,0,1,2,3,4,5,6,7,8,9,10", mesh, tex, x, alpha,
                  type, shadow, billboard);
    return buf;
}

int CountInUse()
{
    int n = 0;
    // Walks the whole table instead of stopping at the first free slot, because freed instances
    // can leave gaps between used ones.
    for (int i = 0; i < MAX_MODEL_INSTANCES; ++i) n += GetModelInstance(i)->m_bInUse ? 1 : 0;
    return n;
}

}  // namespace

// A carriage return is what ends a name. A run of breaks after a name ends it once, while a break
// at the start yields an empty name. A line feed with no CR before it stays inside the name, so
// "a\nb\r" gives the single name "a\nb". Text after the last CR is dropped, and so is a name of
// 300 characters, without harming the one after it.
TEST(LevelListSplit, LineEndRules)
{
    struct Case {
        std::string text;
        std::vector<std::string> names;
    } cases[] = {
        {"a.x\r\nb.tga\r\n", {"a.x", "b.tga"}},
        {"a.x\r\nb.tga", {"a.x"}},                 // no CR after the last name
        {"a.x\nb.tga\n", {}},                      // LF alone ends nothing
        {"a.x\r\n\r\n\r\nb.tga\r\n", {"a.x", "b.tga"}},
        {"\r\na.x\r\n", {"", "a.x"}},              // a break at the very start
        {"a\nb\r", {"a\nb"}},
        {std::string(300, 'q') + "\r\nok.x\r\n", {"ok.x"}},   // too long for the name buffer
    };
    for (const Case& c : cases) EXPECT_EQ(Names(c.text), c.names) << c.text;
}

// Unchecked downcast that exposes the library mesh's vertex array; the mesh must already have been
// loaded so that m_pSysMesh points to a D3DXMesh.
D3DXMesh* AsSysMeshForTest(CMesh* m) { return static_cast<D3DXMesh*>(m->m_pSysMesh); }

class LevelListTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The no-op sleep keeps the loader from waiting during a test, and the frame hook only
        // counts its calls.
        g_pfnLevelSleep = [](int) {};
        g_pfnLevelStepFrame = []() -> HRESULT { ++s_frames; return S_OK; };
        s_frames = 0;
        // LoadPictureMesh needs this file as the carrier for a picture; without it the picture
        // load fails, as a later test shows.
        WriteFile("xdata/dummy.x", kTriangleX);
        WriteFile("xdata/tri.x", kTriangleX);
        WriteFile("level/t_mesh.txt", "xdata\\tri.x\r\nxdata\\missing.x\r\n");
        WriteFile("level/t_tex.txt", "textures\\none.tga\r\nTRI.X\r\n");
    }
    // Static because the frame hook is a plain function pointer and cannot capture the fixture.
    // SetUp must reset it, or counts would carry over between tests.
    static inline int s_frames = 0;
};

TEST_F(LevelListTest, CountsLoadsAndRestores)
{
    // A second argument of 1 only counts. Each listed name adds two steps, the load and the device
    // copy, so two lists of two names give 2 x 2 x 2 = 8.
    SetLevelLoadState({0, 0, 2, 0});
    ASSERT_EQ(LoadLevelList("level\\t_mesh.txt", 1), S_OK);
    ASSERT_EQ(LoadLevelList("level\\t_tex.txt", 1), S_OK);
    EXPECT_EQ(GetLevelLoadState().total, 8);
    SetLevelLoadState({8, 0, 2, 0});
    // Filling starts again at slot 0, so tri.x lands in 0, none.tga in 1 and TRI.X in 2.
    g_nMeshCount = 0;
    ASSERT_EQ(LoadLevelList("level\\t_mesh.txt", 0), S_OK);
    EXPECT_EQ(GetLevelLoadState().complete, 0);
    EXPECT_EQ(g_nMeshCount, 1);   // the missing model takes no slot
    EXPECT_TRUE(Logged("xdata\\missing.x"));
    ASSERT_EQ(LoadLevelList("level\\t_tex.txt", 0), S_OK);
    // Both pictures take a slot even though their image files do not exist, unlike the missing
    // model: the carrier mesh loads and the texture is simply left null.
    EXPECT_EQ(g_nMeshCount, 3);
    LevelLoadState st = GetLevelLoadState();
    // Completion comes with the second list, not with done reaching total: done stops at 6 of 8
    // because the missing model contributes neither of its two steps.
    EXPECT_EQ(st.complete, 1);
    EXPECT_EQ(st.done, 6);        // three files, three device copies; the failed one is missing
    EXPECT_EQ(FindMeshByName("xdata\\tri.x"), 0);
    EXPECT_EQ(FindMeshByName("TRI.X"), 2);       // a capital X is a picture
    EXPECT_EQ(g_apMeshes[0]->m_nVertexCount, 3);
    EXPECT_TRUE(g_apMeshes[0]->HasOwnBuffers());
    EXPECT_NE(g_apMeshes[0]->m_pDeviceMesh, nullptr);
    EXPECT_EQ(g_apMeshes[2]->m_nVertexCount, 0);
    EXPECT_EQ(g_apMeshes[1]->GetTexture0(), nullptr);   // a picture that is missing: no texture
    // One frame is stepped for each finished step, so this equals done.
    EXPECT_EQ(s_frames, 6);
    EXPECT_EQ(LoadLevelList("level\\nothere.txt", 0), FWERR_MEDIA_3D);
}

TEST_F(LevelListTest, ReloadIntoFilledSlotsLeaksNothing)
{
    CMesh* m = g_apMeshes[0];
    ASSERT_EQ(m->LoadModelFile(m_pDevice, "xdata\\tri.x"), S_OK);
    ASSERT_EQ(m->RestoreDeviceMesh(m_pDevice), S_OK);
    // Loading a picture over a restored model has to release the model's own buffers and device
    // copy first, otherwise the live object count below would not be zero.
    ASSERT_EQ(m->LoadPictureMesh(m_pDevice, "textures\\none.tga"), S_OK);
    EXPECT_STREQ(m->m_szName, "textures\\none.tga");
    EXPECT_EQ(m->m_nVertexCount, 0);
    EXPECT_EQ(m->m_pVB, nullptr);
    EXPECT_EQ(SceneLiveMeshObjects(), 0);
    // The loader builds the buffers of its own slot, not of the next free one.
    g_nMeshCount = 0;
    // With g_nMeshCount at 0 the next free slot is 0, so a loader that used the counter instead of
    // its own slot would put the buffers in the wrong mesh.
    ASSERT_EQ(g_apMeshes[5]->LoadModelFile(m_pDevice, "xdata\\tri.x"), S_OK);
    EXPECT_TRUE(g_apMeshes[5]->HasOwnBuffers());
    EXPECT_FALSE(g_apMeshes[0]->HasOwnBuffers());
    // A failed carrier load changes nothing.
    std::remove("xdata/dummy.x");
    // Failure codes are negative HRESULTs. The slot must keep its old name, so the carrier has to
    // be loaded before the old contents are given up.
    EXPECT_LT(g_apMeshes[5]->LoadPictureMesh(m_pDevice, "p.tga"), 0);
    EXPECT_STREQ(g_apMeshes[5]->m_szName, "xdata\\tri.x");
    WriteFile("xdata/dummy.x", kTriangleX);
}

TEST_F(LevelListTest, DeviceGatedOperationsAndBuffers)
{
    CMesh* m = g_apMeshes[0];
    ASSERT_EQ(m->LoadModelFile(m_pDevice, "xdata\\tri.x"), S_OK);
    // The gate is the device copy of the receiving mesh. The source in slot 1 has nothing loaded,
    // yet the same call succeeds once RestoreDeviceMesh has run.
    EXPECT_EQ(m->SetTextureFrom(m_pDevice, g_apMeshes[1]), E_FAIL);   // no device copy yet
    EXPECT_EQ(m->ApplyMaterial(m_pDevice), E_FAIL);
    ASSERT_EQ(m->RestoreDeviceMesh(m_pDevice), S_OK);
    EXPECT_EQ(m->SetTextureFrom(m_pDevice, g_apMeshes[1]), S_OK);
    EXPECT_EQ(CreateMeshBuffers(0, 0, 0), S_OK);
    // The first argument of CreateMeshBuffers is the slot and the second asks for a rebuild.
    // Comparing the pointer before and after proves that the existing buffer was kept.
    KDeviceObject* vb = m->m_pVB;
    EXPECT_EQ(CreateMeshBuffers(0, 0, 0), S_OK);
    EXPECT_EQ(m->m_pVB, vb);                       // kept without recreate
    EXPECT_EQ(CreateMeshBuffers(1, 0, 0), E_FAIL);  // no own vertices
    // Recomputed normals of the library mesh: the clockwise triangle faces -z.
    AsSysMeshForTest(m)->m_aVertices[0].nz = 5.0f;
    // The value 5 planted in nz must be overwritten. With edges (0,1,0) and (1,0,0) the cross
    // product is (0,0,-1), hence the -1 expected below.
    EXPECT_EQ(ComputeMeshNormals(m, 0x112), S_OK);
    EXPECT_FLOAT_EQ(AsSysMeshForTest(m)->m_aVertices[0].nz, -1.0f);
    EXPECT_EQ(DrawMeshSubset0(m, nullptr), S_OK);
    EXPECT_EQ(m->ReplaceTexture(m_pDevice, nullptr), S_OK);
    EXPECT_EQ(m->GetTexture0(), nullptr);
    FreeAllMeshes();
    EXPECT_EQ(g_nMeshCount, 0);
    EXPECT_EQ(FindMeshByName("xdata\\tri.x"), 0);   // the name stays until reloaded
    EXPECT_EQ(SceneLiveMeshObjects(), 0);
}

TEST_F(LevelListTest, ModelTheOwnReaderCannotTakeDrawsThroughTheLibraryMesh)
{
    std::string text = kTriangleX;
    // Removing the blank replaces 13 characters with 12. The model's own reader no longer finds
    // the normals, while the library still accepts the file, so the load succeeds without own
    // geometry.
    text.replace(text.find("MeshNormals {"), 13, "MeshNormals{");
    WriteFile("xdata/nonorm.x", text);
    CMesh* m = g_apMeshes[0];
    g_nMeshCount = 1;
    ASSERT_EQ(m->LoadModelFile(m_pDevice, "xdata\\nonorm.x"), S_OK);
    EXPECT_TRUE(Logged("Failed to find normals in"));
    EXPECT_EQ(m->m_nVertexCount, 0);   // not zero-filled geometry
    EXPECT_FALSE(m->HasOwnBuffers());
    ASSERT_EQ(m->RestoreDeviceMesh(m_pDevice), S_OK);
    int i = CreateModelInstance("xdata\\nonorm.x", "none", 0, 0, 0, 0, 0, 0, 1);
    ASSERT_TRUE(IsModelIndex(i));
    EXPECT_EQ(GetModelInstance(i)->m_iRenderKind, 0);
    // The device's draw counter accumulates, so the check compares it with the value taken just
    // before the draw.
    int draws = m_pDevice->m_nDraws;
    DrawModelInstance(GetModelInstance(i));
    EXPECT_EQ(m_pDevice->m_nDraws, draws + 1);
}

class PlacementTest : public SceneTest {};

TEST_F(PlacementTest, RecordsWhateverTheLines)
{
    AddMesh("xdata\\a.x");
    AddMesh("textures\\t.tga");
    // A shadow value of 5 is passed on purpose: it must be stored as the flag 1, not as 5.
    std::string r1 = Record("xdata\\a.x", "textures\\t.tga", 1, 0, 11, 5, 0);
    std::string r2 = Record("xdata\\a.x", "textures\\t.tga", 2, 1, 31, 0, 1);
    std::string oneLine = r1 + "," + r2;
    std::string perLine = r1 + "\r\n" + r2 + "\r\n";
    std::string split = r1;
    // Searching from position 20 finds the comma after the texture name, so the line break falls
    // inside the record, between its second and third fields. Records are formed by counting
    // fields, not lines.
    split.replace(split.find(",", 20), 1, ",\r\n");
    split += ",,\r\n\n" + r2;
    for (const std::string& t : {oneLine, perLine, split}) {
        // Clearing the table first puts the two new instances in slots 0 and 1 on each pass.
        FreeAllModelInstances();
        ASSERT_TRUE(LoadLevelObjectsText(t.data(), t.size())) << t;
        ASSERT_EQ(CountInUse(), 2);
        ModelInstance* a = GetModelInstance(0);
        ModelInstance* b = GetModelInstance(1);
        EXPECT_EQ(a->m_vPos.x, 1.0f);
        EXPECT_EQ(a->m_bCastShadow, 1);
        EXPECT_EQ(a->m_bShadowDirty, 1);
        EXPECT_EQ(a->m_bAlphaBlend, 0);
        EXPECT_EQ(a->m_iObjectType, 11);
        EXPECT_EQ(a->m_aiLink[9], 10);
        EXPECT_EQ(b->m_bAlphaBlend, 1);
        EXPECT_EQ(b->m_bBillboard, 1);
        EXPECT_EQ(b->m_iTexture, 1);
    }
    // Loading again removes the level objects (type 11) and keeps the optional ones.
    ASSERT_TRUE(LoadLevelObjectsText(perLine.data(), perLine.size()));
    int type31 = 0;
    for (int i = 0; i < MAX_MODEL_INSTANCES; ++i)
        if (GetModelInstance(i)->m_bInUse && GetModelInstance(i)->m_iObjectType == 31) ++type31;
    // Two instances were present. The reload removes the one of type 11, keeps the one of type 31
    // and adds both again: 2 - 1 + 2 = 3 in use, two of them type 31.
    EXPECT_EQ(type31, 2);
    EXPECT_EQ(CountInUse(), 3);
}

TEST_F(PlacementTest, ShortAndBadRecords)
{
    AddMesh("xdata\\a.x");
    std::string good = Record("xdata\\a.x", "none", 1, 0, 0, 0, 0);
    std::string blank = Record(" xdata\\a.x", "none", 2, 0, 0, 0, 0);   // a blank is part of the name
    // Dropping the last field leaves the record one short. It stands last in the text, so no
    // following record can supply the missing field.
    std::string shortRec = good.substr(0, good.rfind(','));            // 30 fields
    std::string t = good + "\r\n" + blank + "\r\n" + shortRec + "\r\n";
    ASSERT_TRUE(LoadLevelObjectsText(t.data(), t.size()));
    EXPECT_EQ(CountInUse(), 1);
    EXPECT_TRUE(Logged("Placement record skipped"));
    // Nothing placed: reported as a failure.
    FreeAllModelInstances();
    // The text is well formed, but its only mesh name matches nothing, so no instance is placed
    // and the result is false.
    EXPECT_FALSE(LoadLevelObjectsText(blank.data(), blank.size()));
    EXPECT_FALSE(LoadLevelObjectsText("", 0));
    EXPECT_FALSE(LoadLevelObjects("level\\absent.obj"));
    // Numbers: garbage is 0, huge integers clamp, long names are cut (and find nothing).
    std::string odd = "xdata\\a.x,none,abc,1e999,0,0,0,0,1,0,0,99999999999,7,0,0,0,0,0,0,0,0,1,2,3,4,5,6,7,8,9,10";
    // "abc" gives x = 0. The oversized integer sits in the alpha field and still counts as nonzero
    // after clamping, so the flag is 1.
    ASSERT_TRUE(LoadLevelObjectsText(odd.data(), odd.size()));
    ModelInstance* m = GetModelInstance(0);
    EXPECT_EQ(m->m_vPos.x, 0.0f);
    EXPECT_EQ(m->m_bAlphaBlend, 1);
    // The record is about 464 characters long and so fits Record's 512-byte buffer; the cut being
    // tested happens in the reader.
    std::string longName = Record((std::string(400, 'x')).c_str(), "none", 1, 0, 0, 0, 0);
    FreeAllModelInstances();
    EXPECT_FALSE(LoadLevelObjectsText(longName.data(), longName.size()));
}
