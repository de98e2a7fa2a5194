// The shipped 3-D data read by the game's own readers: nothing may be skipped or misread.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/mesh.h"
#include "engine/core/model_instance.h"
#include "engine/core/utils.h"
#include "engine/scene3d.h"
#include "platform/d3dx/d3dx_texture.h"
#include "platform/d3dx/vshader.h"
#include "platform/d3dx/xfile.h"
#include "platform/gfx/null_device.h"
#include "platform/win/debug.h"
#include "platform/win/files.h"
#include "platform/win/sdl/resource_picture.h"

namespace {

// Splits a list with the game's own SplitLevelList and counts the raw line feeds separately, so a
// caller can compare the two.
std::vector<std::string> ListNames(const char* list, size_t* lineFeeds)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(list, bytes)) << list;
    *lineFeeds = 0;
    for (uint8_t b : bytes) *lineFeeds += b == '\n';
    std::vector<std::string> out;
    // The lambda captures nothing, so it can serve as a plain callback; the output vector reaches
    // it through the user pointer.
    SplitLevelList(reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                   [](const char* n, void* u) { static_cast<std::vector<std::string>*>(u)->push_back(n); }, &out);
    return out;
}

// Keeps empty fields, so "a,,b" gives three and "a," gives two. A record's field count therefore
// shows a missing or extra comma.
std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> f;
    size_t s = 0;
    for (;;) {
        size_t e = line.find(',', s);
        f.push_back(line.substr(s, e == std::string::npos ? std::string::npos : e - s));
        if (e == std::string::npos) break;
        s = e + 1;
    }
    return f;
}

// Read by the two-reader test on top of the mesh list; placement records are checked against the
// list alone.
const char* const kExtraModels[] = {"xdata\\dummy.x", "xdata\\bquen.x", "xdata\\bdrix.x"};

}  // namespace

TEST(Assets, ListsEndEveryLineWithCrLf)
{
    for (const char* list : {"level\\e_mesh.txt", "level\\e_tex.txt"}) {
        size_t lf = 0;
        std::vector<std::string> names = ListNames(list, &lf);
        EXPECT_FALSE(names.empty()) << list;
        // The names come from the splitter and lf from the raw bytes, so a line the splitter drops
        // makes the counts differ.
        EXPECT_EQ(names.size(), lf) << list << ": a line without CR LF would be skipped";
        for (const std::string& n : names) {
            EXPECT_FALSE(n.empty()) << list;
            EXPECT_TRUE(GamePathIsFile(n.c_str())) << n;
        }
    }
}

// Loads each model with D3DXLoadMeshFromX and with CMesh::ReadTextXGeometry, then compares
// vertices and indices one by one. Floats are compared without a tolerance, so both readers must
// arrive at equal numbers, computed normals included.
TEST(Assets, EveryModelReadsTheSameThroughBothReaders)
{
    size_t lf;
    std::vector<std::string> models = ListNames("level\\e_mesh.txt", &lf);
    for (const char* x : kExtraModels) models.push_back(x);
    for (const std::string& name : models) {
        SCOPED_TRACE(name);
        ASSERT_EQ(name.back(), 'x');
        // The library call gets a resolved path, while the own reader below takes the game's name
        // for the file.
        std::string path = ResolveGamePath(name.c_str());
        ID3DXMesh* mesh = nullptr;
        ID3DXBuffer* mats = nullptr;
        DWORD nMat = 0;
        ASSERT_EQ(D3DXLoadMeshFromX(path.c_str(), D3DXMESH_SYSTEMMEM, nullptr, nullptr, &mats, &nMat, &mesh), S_OK);
        EXPECT_EQ(nMat, 1u) << "exactly one material";
        CMesh own;
        ASSERT_EQ(own.ReadTextXGeometry(name.c_str()), 1);
        // These counts stop the test when they differ, because the loops below index both meshes
        // with the own reader's counts.
        ASSERT_EQ(static_cast<DWORD>(own.m_nVertexCount), mesh->GetNumVertices());
        ASSERT_EQ(static_cast<size_t>(own.m_nIndexCount), mesh->m_aIndices.size());
        // A vertex no face uses has no normal in the library mesh (the own reader gives it
        // (0, 0, -1)); it draws nothing either way.
        std::vector<bool> used(own.m_nVertexCount, false);
        for (int i = 0; i < own.m_nIndexCount; ++i) used[own.m_pIndices[i]] = true;
        for (int i = 0; i < own.m_nVertexCount; ++i) {
            D3DXMeshVertex a = mesh->m_aVertices[i];
            // Here a is a copy, so the library mesh stays as it was read. Taking over the own
            // normal leaves only position and texture coordinates to compare for an unused vertex.
            if (!used[i]) { a.nx = own.m_pVertices[i].n.x; a.ny = own.m_pVertices[i].n.y; a.nz = own.m_pVertices[i].n.z; }
            const MeshVertex& b = own.m_pVertices[i];
            ASSERT_TRUE(a.px == b.p.x && a.py == b.p.y && a.pz == b.p.z && a.nx == b.n.x && a.ny == b.n.y &&
                        a.nz == b.n.z && a.u == b.u && a.v == b.v)
                << "vertex " << i << ": library " << a.px << "," << a.py << "," << a.pz << " n " << a.nx << "," << a.ny << "," << a.nz
                << " uv " << a.u << "," << a.v << "; own " << b.p.x << "," << b.p.y << "," << b.p.z << " n " << b.n.x << ","
                << b.n.y << "," << b.n.z << " uv " << b.u << "," << b.v;
            // Equal values can still be equally wrong; this bound catches wild coordinates that
            // both readers agree on.
            ASSERT_TRUE(std::abs(b.p.x) <= 1000 && std::abs(b.p.y) <= 1000 && std::abs(b.p.z) <= 1000);
        }
        // The order is compared as well as the values, so each triangle keeps the same winding in
        // both.
        for (int i = 0; i < own.m_nIndexCount; ++i) ASSERT_EQ(own.m_pIndices[i], mesh->m_aIndices[i]);
        mesh->Release();
        if (mats) mats->Release();
    }
}

TEST(Assets, EveryPictureDecodes)
{
    size_t lf;
    std::vector<std::string> pics = ListNames("level\\e_tex.txt", &lf);
    // The kit folder is read from disk instead of from a list, so each entry in it has to decode.
    // The path is relative: the tests must run from the game's data folder, or the iterator
    // throws.
    for (const auto& e : std::filesystem::directory_iterator("kit")) pics.push_back("kit\\" + e.path().filename().string());
    // Named files are checked as well, since a folder without kits would add nothing to the loop
    // and pass unnoticed.
    EXPECT_TRUE(GamePathIsFile("kit\\kitbbpb.tga"));
    EXPECT_TRUE(GamePathIsFile("kit\\kitwwpw.tga"));
    EXPECT_TRUE(GamePathIsFile("textures\\blocktex.jpg"));
    pics.push_back("textures\\blocktex.jpg");
    for (const std::string& p : pics) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(p.c_str(), bytes)) << p;
        D3DXImage img;
        EXPECT_TRUE(D3DXDecodeImage(bytes.data(), bytes.size(), &img)) << p;
        EXPECT_GT(img.iWidth, 0) << p;
    }
}

// The window's hand cursor and icon: 32x32 with alpha; the hand's tip is at the top-left hotspot.
TEST(Assets, HandCursorAndIconReadAsTheWindowTakesThem)
{
    for (const char* f : {"resources\\hand.tga", "resources\\kestrane.tga"}) {
        SCOPED_TRACE(f);
        ResourcePicture pic;
        ASSERT_TRUE(ReadResourcePicture(f, &pic));
        EXPECT_EQ(pic.iWidth, 32);
        EXPECT_EQ(pic.iHeight, 32);
        size_t clear = 0;
        // Starting at 3 and stepping by 4 visits just the alpha bytes; fully transparent pixels
        // are counted.
        for (size_t i = 3; i < pic.bgra.size(); i += 4) clear += pic.bgra[i] == 0;
        EXPECT_GT(clear, 0u) << "the corners show what is behind";
    }
    ResourcePicture hand;
    ASSERT_TRUE(ReadResourcePicture("resources\\hand.tga", &hand));
    int near = 0;   // the fingertip reaches the hotspot's corner
    // Looks at the nine pixels of the top-left corner, with 32 as the row width: x = 2, y = 1
    // reads the alpha at (32 + 2) * 4 + 3 = 139. One pixel more than half opaque is enough.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) near += hand.bgra[(y * 32 + x) * 4 + 3] > 128;
    EXPECT_GT(near, 0);
}

// Walks the placement file as text, without the level loader, and checks each record against both
// lists. Blank lines are passed over and a trailing carriage return is cut off.
TEST(Assets, PlacementRecordsAreWholeAndNameListedSlots)
{
    size_t lf;
    std::vector<std::string> models = ListNames("level\\e_mesh.txt", &lf);
    std::vector<std::string> pics = ListNames("level\\e_tex.txt", &lf);
    auto has = [](const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); };
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile("level\\football.obj", bytes));
    std::string text(bytes.begin(), bytes.end());
    size_t s = 0;
    int records = 0;
    while (s < text.size()) {
        size_t e = text.find('\n', s);
        std::string line = text.substr(s, e == std::string::npos ? std::string::npos : e - s);
        // Without a further line feed s moves to the end, so a last record that lacks one is still
        // checked before the loop stops.
        s = e == std::string::npos ? text.size() : e + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> f = Split(line);
        // Has to stop the test on a mismatch, because f[0] and f[1] are read next.
        ASSERT_EQ(f.size(), 31u) << line;
        // The first field names the model and the second its picture; the match is exact, letter
        // case included.
        EXPECT_TRUE(has(models, f[0])) << f[0];
        EXPECT_TRUE(has(pics, f[1])) << f[1];
        // Split does not trim, so a space beside a comma would become part of the field.
        for (const std::string& x : f) EXPECT_EQ(x.find(' '), std::string::npos) << line;
        ++records;
    }
    // Keeps an empty or nearly empty file from passing because there was little to check.
    EXPECT_GT(records, 5);
}

// Gives level tests a scene on the null device, so loading runs without a graphics card. SetUp
// hands the device to the scene before making the mesh table, and TearDown frees instances,
// animations, shaders and meshes before the scene lets go of the device.
class AssetLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 800;
        pp.BackBufferHeight = 600;
        pp.Windowed = 1;
        GfxDevice* d = nullptr;
        ASSERT_TRUE(SUCCEEDED(m_System.CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &d)));
        // The cast relies on m_System being a NullSystem, whose devices are NullDevice objects.
        m_pDevice = static_cast<NullDevice*>(d);
        SetSceneDevice(m_pDevice);
        CreateMeshTable();
        FreeAllModelInstances();
        // With these two hooks the loader neither waits nor draws between its steps.
        g_pfnLevelSleep = [](int) {};
        g_pfnLevelStepFrame = []() -> HRESULT { return S_OK; };
    }
    void TearDown() override
    {
        FreeAllModelInstances();
        FreeAllMorphFrames();
        DeleteShaders();
        DeleteMeshTable();
        SetSceneDevice(nullptr);
        // The last step, after the scene has been given a null pointer in place of this device.
        m_pDevice->Release();
    }
    NullSystem m_System;
    NullDevice* m_pDevice = nullptr;
};

// Follows the order of LoadMatchLevelLists with each result checked, then goes on to placement,
// animations, shaders and the goals. Later parts use what earlier ones loaded, so the ASSERT
// checks stop the test where going on would make no sense.
TEST_F(AssetLevel, TheMatchLevelLoadsWhole)
{
    SetLevelLoadState({0, 0, 2, 0});
    ASSERT_EQ(LoadLevelList("level\\e_mesh.txt", 1), S_OK);
    ASSERT_EQ(LoadLevelList("level\\e_tex.txt", 1), S_OK);
    LevelLoadState st = GetLevelLoadState();
    // The loading pass counts done up again from zero, which lets it be compared with total below.
    st.done = 0;
    SetLevelLoadState(st);
    g_nMeshCount = 0;
    ASSERT_EQ(LoadLevelList("level\\e_mesh.txt", 0), S_OK);
    ASSERT_EQ(LoadLevelList("level\\e_tex.txt", 0), S_OK);
    st = GetLevelLoadState();
    EXPECT_EQ(st.complete, 1);
    EXPECT_EQ(st.done, st.total) << "a listed file failed to load";
    // Every picture has its texture.
    size_t lf;
    for (const std::string& p : ListNames("level\\e_tex.txt", &lf)) {
        int slot = FindMeshByName(p.c_str());
        ASSERT_NE(slot, MESH_NONE) << p;
        EXPECT_NE(GetMesh(slot)->GetTexture0(), nullptr) << p;
    }
    // Every placement record makes an instance.
    ASSERT_TRUE(LoadLevelObjects("level\\football.obj"));
    // SetUp emptied the instance table, so the slots in use now come from the placement file. The
    // sum equals the line feeds only if each record ends with one and there are no blank lines.
    int placed = 0;
    for (int i = 0; i < MAX_MODEL_INSTANCES; ++i) placed += GetModelInstance(i)->m_bInUse;
    std::vector<uint8_t> bytes;
    ReadWholeFile("level\\football.obj", bytes);
    int lines = 0;
    for (uint8_t b : bytes) lines += b == '\n';
    EXPECT_EQ(placed, lines);
    // The twelve animations fit the players' model.
    int player = FindMeshByName("xdata\\player.x");
    ASSERT_NE(player, MESH_NONE);
    ClearMorphFrameTables();
    for (int s = 0; s < 12; ++s) {
        std::vector<uint8_t> anx;
        ASSERT_TRUE(ReadWholeFile(g_aMorphSlotStart[s].file, anx)) << g_aMorphSlotStart[s].file;
        AnxImage img;
        const char* why = nullptr;
        // Parsing the file separately gives the reason for a failure and the frame count;
        // LoadAnxAnimation then has to accept the same file for the player's mesh.
        ASSERT_TRUE(ParseAnx(anx.data(), anx.size(), &img, &why)) << g_aMorphSlotStart[s].file << ": " << why;
        EXPECT_GT(img.nFrames, 0) << g_aMorphSlotStart[s].file;
        EXPECT_EQ(LoadAnxAnimation(g_aMorphSlotStart[s].file, player, s), 1) << g_aMorphSlotStart[s].file;
    }
    // The five shaders load.
    EXPECT_TRUE(CreateShaders());
    for (int i = 0; i < 5; ++i) EXPECT_NE(g_ahVertexShaders[i], 0) << i;
    // The goal models agree with the pitch (goal lines x 4.5 and 114.55, mouth z 38.29-47.09 at
    // most, bar top 2.56, nets behind the lines): world boxes of the placed instances.
    auto worldBox = [](int inst, D3DXVECTOR3* lo, D3DXVECTOR3* hi) {
        ModelInstance* mi = GetModelInstance(inst);
        // Worked out here so that the box does not depend on a frame having been drawn.
        ComputeModelWorldMatrix(mi, &mi->m_matWorld);
        CMesh* mm = GetMesh(mi->m_iMesh);
        *lo = D3DXVECTOR3(1e9f, 1e9f, 1e9f);
        *hi = D3DXVECTOR3(-1e9f, -1e9f, -1e9f);
        // Each vertex is transformed, so a turned model still gets a tight box. The limits start
        // inside out at 1e9 and -1e9, and the first vertex sets both.
        for (int v = 0; v < mm->m_nVertexCount; ++v) {
            D3DXVECTOR3 p;
            D3DXVec3TransformCoord(&p, &mm->m_pVertices[v].p, &mi->m_matWorld);
            lo->x = std::min(lo->x, p.x); lo->y = std::min(lo->y, p.y); lo->z = std::min(lo->z, p.z);
            hi->x = std::max(hi->x, p.x); hi->y = std::max(hi->y, p.y); hi->z = std::max(hi->z, p.z);
        }
    };
    // The search counts from 1: the first goal must be the one at x 4.5 and the second the one at
    // 114.55, so the order in which they are found matters too.
    for (int n = 1; n <= 2; ++n) {
        D3DXVECTOR3 blo, bhi;
        int box = FindNthModelByMesh("xdata\\goalbox.x", n);
        // worldBox uses the instance without checking it, so a goal that was not found has to stop
        // the test here.
        ASSERT_TRUE(IsModelIndex(box));
        worldBox(box, &blo, &bhi);
        if (n == 1) {
            // The net may reach 0.2 over the line into the pitch, up to x 4.7, but must also
            // extend behind it. The second goal mirrors this, from 114.35.
            EXPECT_LE(bhi.x, 4.5f + 0.2f);
            EXPECT_LT(blo.x, 4.5f);
        } else {
            EXPECT_GE(blo.x, 114.55f - 0.2f);
            EXPECT_GT(bhi.x, 114.55f);
        }
        EXPECT_GE(blo.z, 38.0f);
        EXPECT_LE(bhi.z, 47.2f);
        for (const char* post : {"xdata\\postl.x", "xdata\\postr.x"}) {
            D3DXVECTOR3 plo, phi;
            int pi = FindNthModelByMesh(post, n);
            ASSERT_TRUE(IsModelIndex(pi)) << post;
            worldBox(pi, &plo, &phi);
            // The middle of the post's box stands for its centre, so the first goal's posts may
            // lie between x 4.2 and 4.8.
            EXPECT_NEAR((plo.x + phi.x) / 2, n == 1 ? 4.5f : 114.55f, 0.3f) << post;
            EXPECT_TRUE(plo.z >= 38.0f && phi.z <= 47.2f) << post;
        }
    }
    // The bar at 2.56.
    int bar = FindNthModelByMesh("xdata\\crossbar.x", 1);
    ASSERT_TRUE(IsModelIndex(bar));
    ModelInstance* r = GetModelInstance(bar);
    CMesh* m = GetMesh(r->m_iMesh);
    D3DXVECTOR3 lo, hi;
    // The stride of 32 bytes steps over eight floats: position, normal and two texture
    // coordinates.
    ASSERT_EQ(D3DXComputeBoundingBox(&m->m_pVertices[0].p, m->m_nVertexCount, 32, &lo, &hi), S_OK);
    // Applies only scale and position to the model's top, leaving rotation out, so it holds for a
    // bar that is not tilted. Heights from 2.54 to 2.58 pass.
    EXPECT_NEAR(hi.y * r->m_vScale.y + r->m_vPos.y, 2.56f, 0.02f);
}
