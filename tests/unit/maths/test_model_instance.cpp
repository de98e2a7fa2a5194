// The model-instance pool: index reuse, clean records, flags, world matrices and bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/mesh.h"
#include "engine/core/model_instance.h"
#include "engine/core/options.h"
#include "platform/win/debug.h"

namespace {

// Filled by the hooks that the fixture and single tests install. They are globals because those
// hooks are lambdas without captures and can reach nothing else.
std::vector<std::string> g_debugLines;
std::vector<KDeviceObject*> g_released;
int g_worldSets = 0;
D3DXMATRIX g_lastWorld;

// A tolerance of 0 is allowed and demands equal values; the box tests use it that way.
void ExpectVecNear(const D3DXVECTOR3& want, const D3DXVECTOR3& got, float tol, const char* what) {
    EXPECT_NEAR(want.x, got.x, tol) << what;
    EXPECT_NEAR(want.y, got.y, tol) << what;
    EXPECT_NEAR(want.z, got.z, tol) << what;
}

KDeviceObject* Fake(uintptr_t n) { return reinterpret_cast<KDeviceObject*>(n); }

// SetUp puts these names in mesh slots 0, 2 and 1 in that order, and tests expect those slot
// numbers. Only the box has geometry; the plain model has just a name.
const char* kBox = "xdata\\box.x";
const char* kPlain = "xdata\\plain.x";
const char* kKit = "textures\\kit.tga";

// Mesh slot with own geometry whose vertices are the given points, indexed in order.
void LoadPoints(int slot, const char* name, const std::vector<D3DXVECTOR3>& pts) {
    CMesh* m = g_apMeshes[slot];
    m->SetName(name);
    std::vector<MeshVertex> v;
    std::vector<uint16_t> idx;
    // Vertex i gets index i, so each point counts exactly once in an average taken over the
    // indices. The number of points need not be a multiple of three, as these tests never draw
    // them.
    for (size_t i = 0; i < pts.size(); ++i) {
        v.emplace_back(pts[i], D3DXVECTOR3(0, 1, 0), 0.0f, 0.0f);
        idx.push_back(static_cast<uint16_t>(i));
    }
    m->SetOwnGeometry(v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
}

// Builds a small known mesh table and an empty instance pool for each test. The meshes have to be
// named before any instance is created, because creation looks them up by name.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteMeshTable();
        CreateMeshTable();
        // A box 2 wide, 4 high, 6 deep standing on the ground.
        LoadPoints(0, kBox, {{0, 0, 0}, {2, 0, 0}, {2, 4, 6}, {0, 4, 6}, {0, 0, 6}, {2, 4, 0}});
        g_apMeshes[1]->SetName(kKit);
        g_apMeshes[2]->SetName(kPlain);
        g_Options.m_bTexture2Folder = 0;
        FreeAllModelInstances();
        // Puts the eye and look-at globals back to their start values, since tests here overwrite
        // the eye.
        ResetCameraGlobals();
        g_debugLines.clear();
        g_released.clear();
        g_worldSets = 0;
        SetDebugOutputHook([](const char* s) { g_debugLines.emplace_back(s); });
        g_pfnReleaseDeviceObject = [](KDeviceObject* p) { g_released.push_back(p); };
    }
    void TearDown() override {
        // The hooks are removed before the pool is emptied, so leftover fake pointers do not land
        // in the log and no message is recorded during cleanup.
        SetDebugOutputHook(nullptr);
        g_pfnReleaseDeviceObject = nullptr;
        g_pfnSetDeviceTransform = nullptr;
        FreeAllModelInstances();
        DeleteMeshTable();
    }
    // A box with the kit texture; tests pass just the values they care about. Without arguments it
    // stands at the origin, unturned, at scale 1.
    static int Create(float x = 0, float y = 0, float z = 0, float rx = 0, float ry = 0, float rz = 0, float s = 1) {
        return CreateModelInstance(kBox, kKit, x, y, z, rx, ry, rz, s);
    }
    // Looks for the text anywhere within a recorded line, so a prefix or line ending added by the
    // debug output does not matter.
    bool Reported(const char* line) const {
        for (const std::string& s : g_debugLines)
            if (s.find(line) != std::string::npos) return true;
        return false;
    }
};

}  // namespace

TEST_F(PoolTest, LowestFreeIndexFirst) {
    EXPECT_EQ(Create(), 0);
    EXPECT_EQ(Create(), 1);
    EXPECT_EQ(Create(), 2);
    EXPECT_EQ(FreeModelInstance(1), 1);
    // The gap at 1 is filled before the pool grows to 3.
    EXPECT_EQ(Create(), 1);
    EXPECT_EQ(Create(), 3);
}

TEST_F(PoolTest, FullPoolGivesNoneAndReports) {
    // ASSERT, because everything after this depends on the pool being exactly full.
    for (int i = 0; i < MAX_MODEL_INSTANCES; ++i) ASSERT_EQ(Create(), i);
    // Taking the last free slot is not an error; the message belongs to the first request that
    // cannot be met.
    EXPECT_FALSE(Reported("MAX MODELS REACHED!!!"));
    EXPECT_EQ(Create(), MODEL_NONE);
    EXPECT_TRUE(Reported("MAX MODELS REACHED!!!\n"));
    // One freed slot serves exactly one creation, after which the pool is full again.
    FreeModelInstance(7);
    EXPECT_EQ(Create(), 7);
    EXPECT_EQ(Create(), MODEL_NONE);
}

TEST_F(PoolTest, UnknownModelLeavesTheSlotFree) {
    EXPECT_EQ(Create(), 0);
    EXPECT_EQ(CreateModelInstance("xdata\\nothing.x", kKit, 0, 0, 0, 0, 0, 0, 1), MODEL_NONE);
    EXPECT_EQ(CreateModelInstance(nullptr, kKit, 0, 0, 0, 0, 0, 0, 1), MODEL_NONE);
    // Model names are matched with their case, just as in the mesh table.
    EXPECT_EQ(CreateModelInstance("XDATA\\BOX.X", kKit, 0, 0, 0, 0, 0, 0, 1), MODEL_NONE);
    // Slot 1 was next in line. It must stay free after the three failures, which the creation at
    // the end confirms by returning 1.
    EXPECT_EQ(g_aModelInstances[1].m_bInUse, 0);
    EXPECT_TRUE(g_debugLines.empty());   // no message for an unknown model
    EXPECT_EQ(Create(), 1);
}

TEST_F(PoolTest, FreshRecord) {
    // Position, heading and scale all differ from the defaults, so the checks below can tell
    // copied arguments from constructed values.
    int i = Create(1, 2, 3, 0, 0.5f, 0, 2);
    const ModelInstance& r = g_aModelInstances[i];
    EXPECT_EQ(r.m_bInUse, 1);
    EXPECT_EQ(r.m_iMesh, 0);
    EXPECT_EQ(r.m_iTexture, 1);
    EXPECT_STREQ(r.m_szMesh, kBox);
    EXPECT_STREQ(r.m_szTexture, kKit);
    EXPECT_EQ(r.m_iIndex, i);
    EXPECT_EQ(r.m_iId, -1);
    EXPECT_EQ(r.m_iObjectType, 0);
    EXPECT_EQ(r.m_bInView, 1);
    EXPECT_EQ(r.m_bVisible, 1);
    EXPECT_EQ(r.m_bMoved, 0);
    EXPECT_EQ(r.m_bWorldValid, 1);   // applied at creation
    // The faces are numbered 0 to 3, so 255 stands for no face hit.
    EXPECT_EQ(r.m_byHitFace, 255);
    for (int k = 0; k < MODEL_LINKS; ++k) EXPECT_EQ(r.m_aiLink[k], -1);
    EXPECT_EQ(r.m_vPos, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(r.m_vRot, D3DXVECTOR3(0, 0.5f, 0));
    EXPECT_EQ(r.m_vScale, D3DXVECTOR3(2, 2, 2));
    // The shadow's scale and position start from the model's own, here 2 and (1, 2, 3), and not
    // from zero.
    EXPECT_EQ(r.m_fShadowScale, 2.0f);
    EXPECT_EQ(r.m_vShadowPos, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(r.m_iRenderKind, 0);   // no own buffers built
}

// Ruling: a new occupant starts from the constructed defaults, never from its predecessor.
TEST_F(PoolTest, RecreatingAfterFreeGivesACleanRecord) {
    int i = Create();
    // The reference stays good throughout, as the record lives in the global table and the same
    // slot is filled again.
    ModelInstance& r = g_aModelInstances[i];
    // Each field is given a value that differs from its default. Anything the next creation failed
    // to reset would therefore show up below.
    r.m_iMorphSlot = 5;
    r.m_bMorph = 1;
    r.m_aiFrame[5] = 17;
    r.m_aiNextFrame[5] = 18;
    r.m_afBlend[5] = 0.5f;
    r.m_afTime[5] = 0.25f;
    r.m_afFrameScale[5] = 2.0f;
    r.m_nLoopLimit = 3;
    r.m_nLoopsDone = 2;
    r.m_byHitFace = 2;
    r.m_iId = 7;
    r.m_iObjectType = 11;
    r.m_bCastShadow = 1;
    r.m_bAlphaBlend = 1;
    r.m_bBillboard = 1;
    r.m_bShadowDirty = 1;
    r.m_fHeightAboveGround = 3;
    r.m_iRenderKind = 5;
    r.m_pShadowVB = Fake(0x100);
    r.m_pShadowAux = Fake(0x200);

    EXPECT_EQ(FreeModelInstance(i), 1);
    ASSERT_EQ(g_released.size(), 2u);
    EXPECT_EQ(g_released[0], Fake(0x100));   // the vertex buffer first, then the second object
    EXPECT_EQ(g_released[1], Fake(0x200));
    // Cleared on freeing, so that a later free or a new occupant cannot release the same object
    // twice.
    EXPECT_EQ(r.m_pShadowVB, nullptr);
    EXPECT_EQ(r.m_pShadowAux, nullptr);

    // Same slot, no texture name this time.
    ASSERT_EQ(CreateModelInstance(kBox, "", 0, 0, 0, 0, 0, 0, 1), i);
    // The empty name must give "no texture"; slot 1 from the previous occupant would mean the old
    // record had leaked through.
    EXPECT_EQ(r.m_iTexture, MODEL_TEXTURE_NONE);
    EXPECT_EQ(r.m_iMorphSlot, 0);
    EXPECT_EQ(r.m_bMorph, 0);
    EXPECT_EQ(r.m_aiFrame[5], 0);
    EXPECT_EQ(r.m_aiNextFrame[5], 0);
    EXPECT_EQ(r.m_afBlend[5], 0.0f);
    EXPECT_EQ(r.m_afTime[5], 0.0f);
    EXPECT_EQ(r.m_afFrameScale[5], 0.0f);
    EXPECT_EQ(r.m_nLoopLimit, 0);
    EXPECT_EQ(r.m_nLoopsDone, 0);
    EXPECT_EQ(r.m_byHitFace, 255);
    EXPECT_EQ(r.m_iId, -1);
    EXPECT_EQ(r.m_iObjectType, 0);
    EXPECT_EQ(r.m_bCastShadow, 0);
    EXPECT_EQ(r.m_bAlphaBlend, 0);
    EXPECT_EQ(r.m_bBillboard, 0);
    EXPECT_EQ(r.m_bShadowDirty, 0);
    EXPECT_EQ(r.m_fHeightAboveGround, 0.0f);
    EXPECT_EQ(r.m_iRenderKind, 0);
    EXPECT_STREQ(r.m_szTexture, "");
}

TEST_F(PoolTest, TextureNames) {
    int i = Create();
    // Two kinds of 0: an unknown name removes the texture, while an empty or null name leaves it
    // as it was.
    EXPECT_EQ(SetModelTexture(i, "textures\\none.tga"), 0);   // unknown: none
    EXPECT_EQ(g_aModelInstances[i].m_iTexture, MODEL_TEXTURE_NONE);
    EXPECT_EQ(SetModelTexture(i, kKit), 1);
    EXPECT_EQ(g_aModelInstances[i].m_iTexture, 1);
    EXPECT_EQ(SetModelTexture(i, ""), 0);                     // empty: changes nothing
    EXPECT_EQ(SetModelTexture(i, nullptr), 0);
    EXPECT_EQ(g_aModelInstances[i].m_iTexture, 1);
    EXPECT_EQ(SetModelTexture(MODEL_NONE, kKit), 0);
    // The second texture folder.
    g_apMeshes[3]->SetName("texture2\\kit.tga");
    // With the option at 1 the same kit name is looked up as "texture2\\kit.tga" and gives slot 3,
    // although slot 1 still holds the name as written.
    g_Options.m_bTexture2Folder = 1;
    int j = Create();
    EXPECT_EQ(g_aModelInstances[j].m_iTexture, 3);
}

// Indices that are not instances (2500 from a failed creation, negatives) never reach the table.
TEST_F(PoolTest, OutOfRangeIndicesAreHarmless) {
    int i = Create();
    // A copy taken before the bad calls, so that the end of the test can show that the one real
    // instance was not touched.
    const ModelInstance before = g_aModelInstances[i];
    for (int bad : {MODEL_NONE, -1, 99999}) {
        EXPECT_EQ(FreeModelInstance(bad), 0);
        SetModelVisible(bad, 0);
        EXPECT_EQ(SetModelTexture(bad, kKit), 0);
        SetModelScale(bad, 3);
        SetModelPosition(bad, 5, 5, 5);
        SetModelRotation(bad, 1, 1, 1);
        FaceEye(bad);
        EXPECT_EQ(ModelsOverlap(bad, i), 0);
        ModelInstance* p = GetModelInstance(bad);
        ASSERT_NE(p, nullptr);
        // The returned pointer must lie outside the table. A clamped index would hand out a real
        // instance and let the write below damage it.
        EXPECT_FALSE(p >= &g_aModelInstances[0] && p < &g_aModelInstances[MAX_MODEL_INSTANCES]);
        p->m_vPos = D3DXVECTOR3(9, 9, 9);   // a stray write lands in the scratch record
        ApplyModelWorldMatrix(p, 0);
        // The scratch record is reset each time it is handed out, so one caller's stray values
        // never reach the next.
        EXPECT_EQ(GetModelInstance(bad)->m_vPos, D3DXVECTOR3(0, 0, 0));   // and does not linger
    }
    EXPECT_EQ(GetModelInstance(i), &g_aModelInstances[i]);
    EXPECT_EQ(g_aModelInstances[i].m_bVisible, before.m_bVisible);
    EXPECT_EQ(g_aModelInstances[i].m_vPos, before.m_vPos);
    EXPECT_EQ(g_aModelInstances[i].m_fRadius, before.m_fRadius);
    // Null is accepted by these three and does nothing; reaching the end without a crash is the
    // whole check.
    ApplyModelWorldMatrix(nullptr, 0);
    SetModelLodLevel(nullptr, 0);
    ComputeModelBoxPoints(nullptr);
}

TEST_F(PoolTest, Lookups) {
    int a = Create(), b = CreateModelInstance(kPlain, "", 0, 0, 0, 0, 0, 0, 1), c = Create();
    EXPECT_EQ(FindModelByMesh(kBox), a);
    EXPECT_EQ(FindModelByMesh(kPlain), b);
    EXPECT_EQ(FindModelByMesh("xdata\\Box.x"), MODEL_NONE);
    struct Case {
        int n, want;
    };
    // Counting starts at 1, and 0 or less also means the first. The instance in between uses the
    // plain model and is skipped, so the second box is index 2 and there is no third.
    const Case cases[] = {{0, a}, {-4, a}, {1, a}, {2, c}, {3, MODEL_NONE}};
    for (const Case& k : cases) EXPECT_EQ(FindNthModelByMesh(kBox, k.n), k.want) << k.n;
    FreeModelInstance(a);
    EXPECT_EQ(FindModelByMesh(kBox), c);   // free slots are not found
}

TEST_F(PoolTest, VisibilityPair) {
    int i = Create();
    // Hiding by index clears both flags. The functions that go by id are checked further down on
    // the in-view flag.
    SetModelVisible(i, 0);
    EXPECT_EQ(g_aModelInstances[i].m_bVisible, 0);
    EXPECT_EQ(g_aModelInstances[i].m_bInView, 0);
    SetModelVisible(i, 1);
    EXPECT_EQ(g_aModelInstances[i].m_bVisible, 1);
    EXPECT_EQ(g_aModelInstances[i].m_bInView, 1);
    g_aModelInstances[i].m_iId = 42;
    HideModelById(42);
    EXPECT_EQ(g_aModelInstances[i].m_bInView, 0);
    ShowModelById(42);
    EXPECT_EQ(g_aModelInstances[i].m_bInView, 1);
    // An id that no instance carries must leave the others alone.
    HideModelById(43);   // nobody
    EXPECT_EQ(g_aModelInstances[i].m_bInView, 1);
}

TEST_F(PoolTest, MoversSetTheFlags) {
    int i = Create(), caster = Create();
    // Two otherwise equal instances, one of them casting a shadow, to separate the flags set for
    // both from the one kept for casters.
    g_aModelInstances[caster].m_bCastShadow = 1;
    struct Case {
        const char* name;
        void (*move)(int);
    };
    const Case cases[] = {
        {"position", [](int k) { SetModelPosition(k, 1, 2, 3); }},
        {"rotation", [](int k) { SetModelRotation(k, 0, 1, 0); }},
        {"marked", [](int k) { MarkModelMoved(&g_aModelInstances[k]); }},
    };
    for (const Case& c : cases) {
        for (int k : {i, caster}) {
            ModelInstance& r = g_aModelInstances[k];
            // Makes the matrix valid and clears the flags first, so whatever is found afterwards
            // was set by the mover under test.
            ApplyModelWorldMatrix(&r, 0);
            r.m_bMoved = 0;
            r.m_bShadowDirty = 0;
            c.move(k);
            EXPECT_EQ(r.m_bWorldValid, 0) << c.name;
            EXPECT_EQ(r.m_bMoved, 1) << c.name;
            // Only a caster's shadow needs rebuilding after a move, so the flag stays 0 for the
            // other instance.
            EXPECT_EQ(r.m_bShadowDirty, k == caster ? 1 : 0) << c.name;
        }
    }
}

TEST_F(PoolTest, WorldMatrixIsCachedUntilInvalidated) {
    // Other transform states are ignored, so the count covers world matrices alone.
    g_pfnSetDeviceTransform = [](uint32_t state, const D3DXMATRIX& m) {
        if (state == KTS_WORLD) {
            ++g_worldSets;
            g_lastWorld = m;
        }
    };
    int i = Create(10, 0, 5);
    EXPECT_EQ(g_worldSets, 1);   // creation hands it to the device
    ModelInstance& r = g_aModelInstances[i];
    r.m_vPos = D3DXVECTOR3(50, 0, 0);   // moved without the flag: the cached matrix stays
    ApplyModelWorldMatrix(&r, 0);
    // Still the x of creation. Code that writes m_vPos directly must mark the model as moved, or
    // it goes on being drawn in its old place.
    EXPECT_EQ(g_lastWorld._41, 10.0f);
    MarkModelMoved(&r);
    ApplyModelWorldMatrix(&r, 1);
    EXPECT_EQ(g_lastWorld._41, 50.0f);
    EXPECT_EQ(r.m_bWorldValid, 1);
    // Creation, the cached call and the recomputed call. Caching saves the calculation only; the
    // matrix goes to the device each time, which may hold another model's matrix by then.
    EXPECT_EQ(g_worldSets, 3);
}

// Points of the model through the instance's world matrix, by hand.
TEST_F(PoolTest, WorldMatrixTable) {
    const float h = 1.5707963f;
    struct Case {
        const char* name;
        D3DXVECTOR3 pos, rot, scale, in, want;
    };
    const Case cases[] = {
        {"scale then move", {1, 1, 1}, {0, 0, 0}, {1, 2, 3}, {1, 1, 1}, {2, 3, 4}},
        {"heading: +z goes to +x", {10, 0, 5}, {0, h, 0}, {2, 2, 2}, {0, 0, 1}, {12, 0, 5}},
        {"heading: +x goes to -z", {10, 0, 5}, {0, h, 0}, {2, 2, 2}, {1, 0, 0}, {10, 0, 3}},
        {"x turn: +y goes to +z", {0, 0, 0}, {h, 0, 0}, {1, 1, 1}, {0, 1, 0}, {0, 0, 1}},
        // About x first, then the heading: +y -> +z -> +x (the other order would give +z).
        {"x then y", {0, 0, 0}, {h, h, 0}, {1, 1, 1}, {0, 1, 0}, {1, 0, 0}},
        // About z first, then x: +x -> +y -> +z (the other order would give +y).
        {"z then x", {0, 0, 0}, {h, 0, h}, {1, 1, 1}, {1, 0, 0}, {0, 0, 1}},
        // Turned before scaling: the scale acts along the world axes.
        {"turn then scale", {0, 0, 0}, {0, h, 0}, {1, 1, 3}, {1, 0, 0}, {0, 0, -3}},
    };
    for (const Case& c : cases) {
        // A record outside the pool is enough here, because the matrix depends only on position,
        // rotation and scale. The reset supplies defaults for the rest.
        ModelInstance r;
        ResetModelInstance(&r);
        r.m_vPos = c.pos;
        r.m_vRot = c.rot;
        r.m_vScale = c.scale;
        D3DXMATRIX w;
        // The order is z turn, x turn, heading, scale, translation. For "heading: +z goes to +x"
        // the point (0, 0, 1) turns to (1, 0, 0), scales to (2, 0, 0) and moves to (12, 0, 5). In
        // "turn then scale" the point reaches -z before the factor 3 applies; scaling first would
        // leave it at -1.
        ComputeModelWorldMatrix(&r, &w);
        D3DXVECTOR3 out;
        D3DXVec3TransformCoord(&out, &c.in, &w);
        ExpectVecNear(c.want, out, 1e-5f, c.name);
    }
    // No rotation: exactly the scale-and-translate matrix.
    ModelInstance r;
    ResetModelInstance(&r);
    r.m_vPos = D3DXVECTOR3(4, 5, 6);
    r.m_vScale = D3DXVECTOR3(2, 2, 2);
    D3DXMATRIX w;
    ComputeModelWorldMatrix(&r, &w);
    // Compared with == since without any angle there is no rounded sine or cosine in the result.
    EXPECT_EQ(w, D3DXMATRIX(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 4, 5, 6, 1));
}

TEST_F(PoolTest, MeshBoxQuirks) {
    // The search starts with a minimum of 1000 and a maximum of 0 on each axis, and vertices below
    // the ground are left out for y. Points outside those starting values therefore give the odd
    // boxes listed here. Bounds built from them depend on this, so a change to the start values
    // changes the radii as well.
    struct Case {
        const char* name;
        std::vector<D3DXVECTOR3> pts;
        D3DXVECTOR3 wantMin, wantMax;
    };
    const Case cases[] = {
        {"on the ground", {{0, 0, 0}, {2, 4, 6}}, {0, 0, 0}, {2, 4, 6}},
        {"all below ground: y keeps 1000..0", {{1, -1, 1}, {2, -3, 2}}, {1, 1000, 1}, {2, 0, 2}},
        {"x 2..3", {{2, 0, 1}, {3, 1, 1}}, {2, 0, 1}, {3, 1, 1}},
        {"x -3..-2: max clamps to 0", {{-3, 0, 1}, {-2, 1, 1}}, {-3, 0, 1}, {0, 1, 1}},
        {"beyond 1000: min clamps to 1000", {{1500, 0, 0}, {1600, 0, 0}}, {1000, 0, 0}, {1600, 0, 0}},
    };
    int slot = 10;
    for (const Case& c : cases) {
        // The slot number makes each name unique, so creation finds the mesh just loaded and not
        // one from an earlier case.
        std::string name = std::string("xdata\\case") + std::to_string(slot) + ".x";
        LoadPoints(slot++, name.c_str(), c.pts);
        int i = CreateModelInstance(name.c_str(), "", 0, 0, 0, 0, 0, 0, 2);
        ASSERT_NE(i, MODEL_NONE) << c.name;
        const ModelInstance& r = g_aModelInstances[i];
        ExpectVecNear(c.wantMin, r.m_vMeshBoxMin, 0, c.name);
        ExpectVecNear(c.wantMax, r.m_vMeshBoxMax, 0, c.name);
        // The instance box is the mesh box times the scale. Doubling is exact in float, so a
        // tolerance of 0 holds even for the leftover 1000.
        ExpectVecNear(c.wantMin * 2, r.m_vBoxMin, 0, c.name);
        ExpectVecNear(c.wantMax * 2, r.m_vBoxMax, 0, c.name);
    }
}

TEST_F(PoolTest, BoundingRadius) {
    // A model without own geometry: half the diagonal of the start box, times the scale.
    int i = CreateModelInstance(kPlain, "", 0, 0, 0, 0, 0, 0, 2);
    // With no vertices the box keeps its start values, 1000 apart on each axis. Half the diagonal
    // is 1000 * sqrt(3) / 2 = 866.0254, doubled by the scale.
    EXPECT_NEAR(g_aModelInstances[i].m_fRadius, 866.0254f * 2, 1e-2f);

    // Indexed vertices: centre at their mean (a vertex counts per index), radius to the farthest.
    LoadPoints(20, "xdata\\tri.x", {{-1, 0, 0}, {1, 0, 0}, {0, 2, 0}});
    D3DXVECTOR3 centre;
    float radius = 0;
    ComputeMeshBoundingRadius(&centre, &radius, 20);
    ExpectVecNear(D3DXVECTOR3(0, 0.6666667f, 0), centre, 1e-6f, "centre");
    // The mean height is (0 + 0 + 2) / 3 = 0.667. The top vertex is 1.333 away and the two lower
    // ones about 1.202, so the top one decides.
    EXPECT_NEAR(radius, 1.3333333f, 1e-6f);
    radius = 5;   // the radius passed in is the floor
    ComputeMeshBoundingRadius(&centre, &radius, 20);
    EXPECT_EQ(radius, 5.0f);
    // Half the box diagonal wins when larger: box (-1,0,0)-(1,2,0).
    int t = CreateModelInstance("xdata\\tri.x", "", 0, 0, 0, 0, 0, 0, 3);
    // The vertex radius is 1.333, but half the diagonal of the box is sqrt(4 + 4) / 2 = 1.414. The
    // larger one is used, times the scale 3, about 4.243.
    EXPECT_NEAR(g_aModelInstances[t].m_fRadius, std::sqrt(2.0f) * 3, 1e-5f);

    // Empty index array: centre 0 (not NaN), radius untouched. Damaged indices are skipped.
    radius = 0;
    ComputeMeshBoundingRadius(&centre, &radius, 2);
    EXPECT_EQ(centre, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(radius, 0.0f);
    MeshVertex v[2] = {MeshVertex({2, 0, 0}, {0, 1, 0}, 0, 0), MeshVertex({4, 0, 0}, {0, 1, 0}, 0, 0)};
    // Index 900 points past the two vertices. It must be left out of the count as well as the sum:
    // (2 + 4) / 2 = 3, where dividing by three would give 2.
    uint16_t idx[3] = {0, 1, 900};
    g_apMeshes[21]->SetOwnGeometry(v, 2, idx, 3);
    ComputeMeshBoundingRadius(&centre, &radius, 21);
    ExpectVecNear(D3DXVECTOR3(3, 0, 0), centre, 0, "damaged");
    EXPECT_EQ(radius, 1.0f);
    ComputeMeshBoundingRadius(&centre, &radius, MESH_NONE);   // no slot: nothing breaks
}

TEST_F(PoolTest, RenderKind) {
    CMesh* m = g_apMeshes[0];
    struct Case {
        const char* name;
        KDeviceObject *vb, *ib;
        int kindBefore, level, want;
    };
    const Case cases[] = {
        {"own buffers", Fake(1), Fake(2), 0, 0, 1},
        {"vertex buffer only", Fake(1), nullptr, 1, 0, 0},
        {"no buffers", nullptr, nullptr, 1, 3, 0},
        {"level -1", Fake(1), Fake(2), 1, -1, 0},
        {"shader kind kept", Fake(1), Fake(2), 5, 0, 5},
        {"shader kind kept at -1", nullptr, nullptr, 2, -1, 2},
    };
    int i = Create();
    for (const Case& c : cases) {
        m->m_pVB = c.vb;
        m->m_pIB = c.ib;
        g_aModelInstances[i].m_iRenderKind = c.kindBefore;
        // Kinds 0 and 1 are chosen anew: 1 needs both buffers and a level that is not negative,
        // anything less gives 0. The other kinds tried, 2 and 5, are kept whatever the buffers or
        // level.
        SetModelLodLevel(&g_aModelInstances[i], c.level);
        EXPECT_EQ(g_aModelInstances[i].m_iRenderKind, c.want) << c.name;
    }
    m->m_pVB = m->m_pIB = nullptr;   // fakes: not for release
    struct Lod {
        float dist, fps;
        bool fog;
        int spare10, want;
    };
    // Near and fast gives level 0. A low frame rate or a distance of 600 gives 1. Level 2 takes
    // distance 1600, fog and a last argument of 0 together; without fog, or with 2 as that
    // argument, the same distance stays at 1.
    const Lod lods[] = {{100, 60, false, 0, 0},  {100, 20, false, 0, 1}, {600, 60, false, 0, 1},
                        {1600, 60, true, 0, 2},  {1600, 60, true, 2, 1}, {1600, 60, false, 0, 1}};
    for (const Lod& l : lods) {
        // Placed relative to the eye, so the distance holds wherever the camera globals put it.
        g_aModelInstances[i].m_vPos = g_vEye + D3DXVECTOR3(0, 0, l.dist);
        EXPECT_EQ(ChooseModelLodLevel(&g_aModelInstances[i], l.fps, l.fog, l.spare10), l.want) << l.dist;
    }
}

TEST_F(PoolTest, BoxFacePoints) {
    int i = Create(0, -10, 0);   // sunk below the ground
    const ModelInstance& r = g_aModelInstances[i];
    // Box (0,0,0)-(2,4,6): mid x 1, mid z 3.
    const D3DXVECTOR3 want[4][3] = {
        {{0, 4, 3}, {0, 0, 0}, {0, 0, 6}},
        {{1, 4, 6}, {0, 0, 6}, {2, 0, 6}},
        {{2, 4, 3}, {2, 0, 6}, {2, 0, 0}},
        {{1, 4, 0}, {2, 0, 0}, {0, 0, 0}},
    };
    // Each face is a triangle: the middle of its top edge, then the two bottom corners. The faces
    // go round as low x, high z, high x and low z, and other tests rely on these numbers.
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 3; ++j) {
            ExpectVecNear(want[k][j], r.m_aLocalFaces[k].p[j], 0, "local");
            // World points are 10 lower, raised back to the ground.
            D3DXVECTOR3 w = want[k][j];
            // All heights become 0, the top points too: 4 - 10 = -6 lies below the ground just
            // like the bottom at -10.
            w.y = 0;
            ExpectVecNear(w, r.m_aWorldFaces[k].p[j], 1e-5f, "world");
        }
}

TEST_F(PoolTest, Facing) {
    // The heading comes from the offset in x and z between eye and model; the height of 10 plays
    // no part. For (-5, 0, 0) the arctangent of -5 over 0 is minus a quarter turn.
    g_vEye = D3DXVECTOR3(0, 10, 0);
    struct Case {
        const char* name;
        D3DXVECTOR3 pos;
        float heading;
    };
    const float h = 1.5707963f;
    const Case cases[] = {
        {"ahead along +z", {0, 0, 20}, 0.0f},
        {"along -x", {-5, 0, 0}, -h},
        {"east", {1, 0, 0}, h},
        {"behind", {0, 0, -3}, 3.1415927f},
        {"right under the eye", {0, -5, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        // Created with a tilt and some heading, so the zeros expected below must have been written
        // by the call.
        int i = Create(c.pos.x, c.pos.y, c.pos.z, 0.3f, 1, 0.2f);
        FaceEye(i);
        const ModelInstance& r = g_aModelInstances[i];
        EXPECT_NEAR(r.m_vRot.y, c.heading, 1e-6f) << c.name;
        EXPECT_EQ(r.m_vRot.x, 0.0f);
        EXPECT_EQ(r.m_vRot.z, 0.0f);
        // The turn must drop the cached matrix, or the model would still be drawn facing the old
        // way.
        EXPECT_EQ(r.m_bWorldValid, 0) << c.name;
        FreeModelInstance(i);
    }
    // Only billboards in view turn together.
    int bill = Create(1, 0, 0), plain = Create(1, 0, 0), hidden = Create(1, 0, 0);
    g_aModelInstances[bill].m_bBillboard = 1;
    g_aModelInstances[hidden].m_bBillboard = 1;
    g_aModelInstances[hidden].m_bInView = 0;
    // An argument of 0 turns nothing, not even the billboard in view.
    FaceEyeAll(0);
    EXPECT_EQ(g_aModelInstances[bill].m_vRot.y, 0.0f);
    FaceEyeAll(1);
    EXPECT_NEAR(g_aModelInstances[bill].m_vRot.y, h, 1e-6f);
    EXPECT_EQ(g_aModelInstances[plain].m_vRot.y, 0.0f);
    EXPECT_EQ(g_aModelInstances[hidden].m_vRot.y, 0.0f);
}

TEST_F(PoolTest, OverlapAndBoxFaceHits) {
    int a = Create(0, 0, 0), b = Create(100, 0, 0);
    // The radii from creation are replaced with small ones: the instances are 100 apart, far
    // beyond 1 + 1.
    g_aModelInstances[a].m_fRadius = 1;
    g_aModelInstances[b].m_fRadius = 1;
    // Values that are neither a face nor 255, so that any write would be noticed.
    g_aModelInstances[a].m_byHitFace = 9;
    g_aModelInstances[b].m_byHitFace = 8;
    EXPECT_EQ(ModelsOverlap(a, b), 0);
    EXPECT_EQ(ModelHitsBoxFace(a, b), 0);
    EXPECT_EQ(g_aModelInstances[a].m_byHitFace, 9);   // untouched when apart
    EXPECT_EQ(g_aModelInstances[b].m_byHitFace, 8);

    // d's box (x 0..2, z 3..9) reaches into c's (x 1.5..3.5, z 0..6) from the low-x side; of
    // c's bottom-edge midpoints, face 0's (1.5, 0, 3) is nearest d's position: face 0 was hit.
    int c = Create(1.5f, 0, 0), d = Create(0, 0, 3);
    // The positions are sqrt(1.5 * 1.5 + 3 * 3) = 3.35 apart, well within 5 + 5, so the sphere
    // test passes and the boxes decide.
    g_aModelInstances[c].m_fRadius = 5;
    g_aModelInstances[d].m_fRadius = 5;
    EXPECT_EQ(ModelsOverlap(d, c), 1);
    EXPECT_EQ(ModelHitsBoxFace(d, c), 1);
    // The roles are not symmetric: the first argument is the one that hits and gets 255, the
    // second receives the number of the face that was struck.
    EXPECT_EQ(g_aModelInstances[d].m_byHitFace, 255);
    EXPECT_EQ(g_aModelInstances[c].m_byHitFace, 0);
    // Overlapping spheres but boxes apart along z: no hit.
    int e = Create(0, 0, 20);
    // At 20.06 apart the spheres of 20 and 5 overlap, yet the box from z = 20 to 26 never meets
    // the one from 0 to 6. The sphere test alone must not count as a hit.
    g_aModelInstances[e].m_fRadius = 20;
    g_aModelInstances[c].m_byHitFace = 7;
    EXPECT_EQ(ModelHitsBoxFace(e, c), 0);
    EXPECT_EQ(g_aModelInstances[c].m_byHitFace, 7);

    D3DXVECTOR3 p0(0, 0, 0), p1(0, 0, 1), p2(1, 0, 0);
    // The three points span the ground with the normal up, so above is 1 and below is -1. A height
    // of 0.0005 counts as lying in the plane, which keeps rounding noise from picking a side.
    EXPECT_EQ(TriangleSide(D3DXVECTOR3(0, 1, 0), p0, p1, p2), 1);
    EXPECT_EQ(TriangleSide(D3DXVECTOR3(0, -1, 0), p0, p1, p2), -1);
    EXPECT_EQ(TriangleSide(D3DXVECTOR3(5, 0.0005f, 5), p0, p1, p2), 0);
}

TEST_F(PoolTest, LinksAndCullCache) {
    int i = Create();
    SetModelLink(&g_aModelInstances[i], 3, 77);
    EXPECT_EQ(GetModelLink(&g_aModelInstances[i], 3), 77);
    SetModelLink(&g_aModelInstances[i], 10, 5);   // out of range: ignored
    // Reading past the last link gives -1, the same as an unset link, so callers need only one
    // check.
    EXPECT_EQ(GetModelLink(&g_aModelInstances[i], 10), -1);
    // Made equal to the current look-at first, so the changed value below can only come from the
    // call. With the cached point no longer matching, an unmoved camera does not look unchanged.
    g_vCachedLookAt = g_vLookAt;
    SpoilCullCache();
    EXPECT_EQ(g_vCachedLookAt, D3DXVECTOR3(-5789.17f, 789.19f, -17789.17f));
}

TEST_F(PoolTest, FreeAllReleasesShadowObjects) {
    int a = Create(), b = Create();
    // One instance holds just the first object and the other just the second. A count of two shows
    // that both kinds are released and that empty pointers are not passed to the hook.
    g_aModelInstances[a].m_pShadowVB = Fake(0x10);
    g_aModelInstances[b].m_pShadowAux = Fake(0x20);
    FreeAllModelInstances();
    EXPECT_EQ(g_released.size(), 2u);
    for (int k = 0; k < MAX_MODEL_INSTANCES; ++k) ASSERT_EQ(g_aModelInstances[k].m_bInUse, 0);
    // Creation begins again at index 0, so the emptied pool is ready for use without further
    // setup.
    EXPECT_EQ(Create(), 0);
}
