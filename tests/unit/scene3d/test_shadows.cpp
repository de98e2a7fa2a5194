// Planar shadows: the plane height, the flattening, the re-dirty rule and the filters.
#include <cmath>

#include "scene_fixture.h"

TEST(ShadowMath, PlaneHeightFromTheEye)
{
    EXPECT_FLOAT_EQ(ShadowPlaneHeight(400.0f), 0.01f);
    EXPECT_FLOAT_EQ(ShadowPlaneHeight(710.0f), 1.51f);
    EXPECT_FLOAT_EQ(ShadowPlaneHeight(1000.0f), 3.01f);
    EXPECT_FLOAT_EQ(ShadowPlaneHeight(1000.5f), 3.1f);
}

TEST(ShadowMath, FlattenOneKnownVertex)
{
    // Heading 0: R = RotationY(2.1); p = (0, 10, 0) stays (0, 10, 0) -> (-10, h, -10).
    D3DXVECTOR3 up = FlattenShadowPoint(D3DXVECTOR3(0, 10, 0), 0.0f, 0.0f, 0.01f);
    EXPECT_NEAR(up.x, -10.0f, 1e-5f);
    EXPECT_FLOAT_EQ(up.y, 0.01f);
    EXPECT_NEAR(up.z, -10.0f, 1e-5f);
    // (1, 0, 0) turned by 2.1 about y (row vectors: x' = x cos, z' = -x sin... as D3DX builds it).
    D3DXVECTOR3 side = FlattenShadowPoint(D3DXVECTOR3(1, 0, 0), 0.0f, 0.5f, 0.01f);
    EXPECT_NEAR(side.x, std::cos(2.1f) - 0.5f, 1e-5f);
    EXPECT_NEAR(side.z, -std::sin(2.1f) - 0.5f, 1e-5f);
}

class ShadowTest : public SceneTest {};

TEST_F(ShadowTest, PassFiltersAndRedirty)
{
    AddMesh("m");
    CreateMeshBuffers(0, 1, 0);
    int a = CreateModelInstance("m", "none", 0, 0, 0, 0, 0, 0, 1);
    int b = CreateModelInstance("m", "none", 2, 0, 0, 0, 0, 0, 1);
    ModelInstance* ra = GetModelInstance(a);
    ModelInstance* rb = GetModelInstance(b);
    ra->m_bCastShadow = rb->m_bCastShadow = 1;
    ra->m_bShadowDirty = rb->m_bShadowDirty = 1;
    rb->m_fHeightAboveGround = 0.5f;
    m_pDevice->m_bLogCalls = true;
    // Mode 0: no state touched.
    g_iShadowModeForTests = 0;
    RenderModelShadows();
    EXPECT_TRUE(m_pDevice->Calls(GfxOp::SetRenderState).empty());
    // Mode 1: the jumping one has no shadow.
    g_iShadowModeForTests = 1;
    g_vEye.y = 31.0f;
    RenderModelShadows();
    EXPECT_NE(ra->m_pShadowVB, nullptr);
    EXPECT_EQ(rb->m_pShadowVB, nullptr);
    EXPECT_EQ(ra->m_bShadowDirty, 0);
    EXPECT_FLOAT_EQ(ra->m_vShadowPos.y, 0.01f);
    // Mode 2: everyone; eye moves in the 420-1000 band re-dirty, outside it do not.
    g_iShadowModeForTests = 2;
    RenderModelShadows();
    EXPECT_NE(rb->m_pShadowVB, nullptr);
    g_vEye.y = 500.0f;
    RenderModelShadows();
    g_vEye.y = 600.0f;
    ra->m_bInView = 0;   // not in view: neither moved nor drawn
    D3DXVECTOR3 before = ra->m_vShadowPos;
    RenderModelShadows();
    EXPECT_EQ(ra->m_vShadowPos.y, before.y);
    EXPECT_FLOAT_EQ(g_fShadowEyeHeight, 600.0f);
    g_vEye.y = 1100.0f;
    RenderModelShadows();
    EXPECT_FLOAT_EQ(g_fShadowEyeHeight, 600.0f);
    // The flattened geometry sits on the plane.
    const auto* vb = static_cast<GfxVertexBuffer*>(rb->m_pShadowVB);
    const MeshVertex* v = reinterpret_cast<const MeshVertex*>(vb->m_aData.data());
    EXPECT_FLOAT_EQ(v[0].p.y, ShadowPlaneHeight(600.0f));
}

// A caster that only moves on the ground keeps its flattened buffer (the world matrix carries
// the place); a turn, a jump or another plane rebuilds it.
TEST_F(ShadowTest, RebuiltOnlyWhenTheShapeChanges)
{
    AddMesh("m");
    CreateMeshBuffers(0, 1, 0);
    int a = CreateModelInstance("m", "none", 0, 0, 0, 0, 0, 0, 1);
    ModelInstance* r = GetModelInstance(a);
    r->m_bCastShadow = 1;
    r->m_bShadowDirty = 1;
    g_iShadowModeForTests = 2;
    g_vEye.y = 31.0f;
    RenderModelShadows();
    auto* vb = static_cast<GfxVertexBuffer*>(r->m_pShadowVB);
    ASSERT_NE(vb, nullptr);
    auto* v = reinterpret_cast<MeshVertex*>(vb->m_aData.data());
    const float kMark = 12345.0f;   // a rebuild writes over it
    struct Case {
        const char* what;
        void (*change)(ModelInstance*);
        bool rebuilt;
    };
    const Case cases[] = {
        {"moved on the ground", [](ModelInstance* m) { m->m_vPos.x += 3.0f; }, false},
        {"turned", [](ModelInstance* m) { m->m_vRot.y += 0.5f; }, true},
        {"off the ground", [](ModelInstance* m) { m->m_fHeightAboveGround = 0.4f; }, true},
        {"moved again", [](ModelInstance* m) { m->m_vPos.z -= 1.0f; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        v[0].p.y = kMark;
        c.change(r);
        MarkModelMoved(r);
        RenderModelShadows();
        EXPECT_EQ(r->m_pShadowVB, vb);
        EXPECT_EQ(r->m_bShadowDirty, 0);
        EXPECT_EQ(v[0].p.y != kMark, c.rebuilt);
        EXPECT_FLOAT_EQ(r->m_vShadowPos.x, r->m_vPos.x);
        EXPECT_FLOAT_EQ(r->m_vShadowPos.z, r->m_vPos.z);
    }
}
