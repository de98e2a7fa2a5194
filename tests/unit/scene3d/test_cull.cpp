// Culling: full and incremental passes, draw distance, billboards, list bounds, state caches.
#include "scene_fixture.h"

// The eye stands at z = -100 looking along +z, so an instance at (0, 10, z) is z + 100 away.
class CullTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        Camera(D3DXVECTOR3(0, 10, -100), D3DXVECTOR3(0, 10, 0));
        // A cached look-at that differs from the camera's makes the first pass a full one.
        g_vCachedLookAt = CULL_CACHE_SPOILED_LOOKAT;
        AddMesh("m");
        AddMesh("t");
    }
    int Place(float x, float y, float z) { return CreateModelInstance("m", "t", x, y, z, 0, 0, 0, 1.0f); }
    // Searches the draw list of the latest pass, so a change to an instance shows only after
    // another CullModelInstances.
    bool Drawn(int index)
    {
        for (int i = 0; i < g_iDrawListCount; ++i)
            if (g_aiDrawList[i] == index) return true;
        return false;
    }
};

TEST_F(CullTest, DrawDistanceAndBillboards)
{
    // 200 + 100 is exactly the draw distance of 300 and still counts as inside; 200.01 is just
    // outside.
    int at300 = Place(0, 10, 200.0f);
    int beyond = Place(0, 10, 200.01f);
    int bb450 = Place(0, 10, 350.0f);
    GetModelInstance(bb450)->m_bBillboard = 1;
    ASSERT_EQ(CullModelInstances(), 0);
    EXPECT_TRUE(Drawn(at300));
    EXPECT_FALSE(Drawn(beyond));
    EXPECT_EQ(GetModelInstance(beyond)->m_bInView, 0);
    EXPECT_TRUE(Drawn(bb450));   // billboards reach 500 whatever the draw distance
    FreeAllModelInstances();
    g_fDrawDistance = 2000.0f;
    int bb600 = Place(0, 10, 500.0f);
    GetModelInstance(bb600)->m_bBillboard = 1;
    // The billboard is now 500 + 100.5 = 600.5 away: the draw distance of 2000 would admit it, but
    // the billboards' own limit does not.
    Camera(D3DXVECTOR3(0, 10, -100.5f), D3DXVECTOR3(0, 10, 0));
    CullModelInstances();
    EXPECT_FALSE(Drawn(bb600));
}

TEST_F(CullTest, BillboardsTurnToTheEye)
{
    Camera(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1));
    int north = Place(0, 0, 50);
    GetModelInstance(north)->m_bBillboard = 1;
    CullModelInstances();
    EXPECT_NEAR(GetModelInstance(north)->m_vRot.y, 0.0f, 1e-5f);
    // Moving the camera forces the full pass that a new instance needs. East of the eye, dx = 50
    // and dz = 0 give a quarter turn, pi / 2.
    Camera(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0));
    int east = Place(50, 0, 0);
    GetModelInstance(east)->m_bBillboard = 1;
    CullModelInstances();
    EXPECT_NEAR(GetModelInstance(east)->m_vRot.y, 1.5707963f, 1e-5f);
}

TEST_F(CullTest, IncrementalPassRules)
{
    int a = Place(0, 10, 50);
    int b = Place(5, 10, 50);
    CullModelInstances();
    ASSERT_TRUE(Drawn(a));
    // Still camera: hiding by m_bVisible alone keeps it drawn until a full pass.
    GetModelInstance(a)->m_bVisible = 0;
    CullModelInstances();
    EXPECT_TRUE(Drawn(a));
    g_vCachedLookAt.z = g_vLookAt.z + 10.0f;   // what ForceViewRefresh does
    // The full pass also stores the current camera again, so the passes after it are incremental.
    CullModelInstances();
    EXPECT_FALSE(Drawn(a));
    // Freed under a still camera: gone from the next pass.
    FreeModelInstance(b);
    CullModelInstances();
    EXPECT_FALSE(Drawn(b));
    // Any change of a camera component, however small, makes a full pass.
    GetModelInstance(a)->m_bVisible = 1;
    // Showing an instance again waits for a full pass just as hiding it did.
    CullModelInstances();
    EXPECT_FALSE(Drawn(a));
    g_vEye.x += 0.0001f;
    CullModelInstances();
    EXPECT_TRUE(Drawn(a));
    // A new instance waits for a full pass (created in view, not moved).
    int c = Place(-5, 10, 50);
    CullModelInstances();
    EXPECT_FALSE(Drawn(c));
}

TEST_F(CullTest, ListsNeverOverflow)
{
    int a = Place(0, 10, 50);
    CullModelInstances();
    // Clearing the in-view flag and marking the instance as moved makes an incremental pass add it
    // again, so the visible list keeps growing under a still camera.
    for (int i = 0; i < 3000; ++i) {
        GetModelInstance(a)->m_bInView = 0;   // as the markers do
        GetModelInstance(a)->m_bMoved = 1;
        CullModelInstances();
        ASSERT_LE(g_iVisibleCount, MAX_MODEL_INSTANCES);
        ASSERT_LE(g_iDrawListCount, MAX_MODEL_INSTANCES);
    }
    // Reaching the limit exactly shows that the loop really ran into the bound it checks.
    EXPECT_EQ(g_iVisibleCount, MAX_MODEL_INSTANCES);
}

TEST_F(CullTest, BlendAndTextureChangesOnlyWhenNeeded)
{
    int a = Place(0, 10, 50);
    int b = Place(1, 10, 50);
    GetModelInstance(a)->m_bAlphaBlend = 1;
    GetModelInstance(b)->m_bAlphaBlend = 1;
    m_pDevice->m_bLogCalls = true;
    m_pDevice->m_aLog.clear();
    // With the cache emptied the first blended instance has to switch blending on, whatever was
    // set before; the second finds it on already, hence one call and not two.
    ResetBlendModeCache();
    CullModelInstances();
    int alphaOn = 0;
    for (const NullCall& c : m_pDevice->Calls(GfxOp::SetRenderState))
        if (c.a == D3DRS_ALPHABLENDENABLE && c.b == TRUE) ++alphaOn;
    EXPECT_EQ(alphaOn, 1);
}

TEST_F(CullTest, NotReadyScreenDoesNothing)
{
    g_bScreenReady = 0;
    // 1 reports that no pass was made; a completed pass returns 0.
    EXPECT_EQ(CullModelInstances(), 1);
}

TEST(Geometry, PlanesAndSegments)
{
    // The three points lie in the plane y = 0, and their order a, b, c makes the normal point to
    // +y, so a point above is on side 1.
    D3DXVECTOR3 a(0, 0, 0), b(0, 0, 1), c(1, 0, 0), out;
    D3DXVECTOR3 p0(0, 1, 0), p1(2, 1, 0);
    EXPECT_FALSE(SegmentPlaneHit(&p0, &p1, &a, &b, &c, &out));   // parallel
    D3DXVECTOR3 q0(0.2f, 1, 0.2f), q1(0.2f, 0, 0.2f);
    ASSERT_TRUE(SegmentPlaneHit(&q0, &q1, &a, &b, &c, &out));    // crossing exactly at q1
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.x, q1.x);
    D3DXVECTOR3 above(0, 2, 0);
    EXPECT_EQ(PlaneSide(&above, &a, &b, &c), 1);
    EXPECT_EQ(PlaneSide(&a, &a, &b, &c), 0);
    D3DXVECTOR3 u(1, 0, 0), v(0, 0, 3);
    // The lengths 1 and 3 must not matter, only the right angle between the vectors.
    EXPECT_NEAR(AngleBetween(&u, &v), 1.5707963f, 1e-6f);
    D3DXVECTOR3 hit;
    // The segment meets the plane at (0.2, 0.2), inside the triangle since 0.2 + 0.2 is below 1.
    EXPECT_TRUE(SegmentHitsTriangle(&q0, &q1, &a, &b, &c, &hit));
}

TEST(Geometry, FrustumOfALookAtPerspective)
{
    D3DXMATRIX view, proj, vp;
    D3DXVECTOR3 eye(0, 0, 0), at(0, 0, 10), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&proj, 0.8f, 1.0f, 1.0f, 100.0f);
    D3DXMatrixMultiply(&vp, &view, &proj);
    D3DXPLANE pl[6];
    ExtractFrustumPlanes(pl, &vp, 1);
    D3DXVECTOR3 behind(0, 0, -5);
    // The planes face inward: a point at depth 10, between near 1 and far 100, is on the positive
    // side of all six.
    for (int k = 0; k < 6; ++k) EXPECT_GE(D3DXPlaneDotCoord(&pl[k], &at), 0.0f) << k;
    // Plane 4 has to be the near one: depth -5 lies behind it, while the far plane would give a
    // positive value.
    EXPECT_LT(D3DXPlaneDotCoord(&pl[4], &behind), 0.0f);
}
