// Camera moves, the game's vector functions, the affine inverse and picking the ground.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/camera.h"

namespace {

void ExpectVecNear(const D3DXVECTOR3& want, const D3DXVECTOR3& got, float tol, const char* what) {
    EXPECT_NEAR(want.x, got.x, tol) << what;
    EXPECT_NEAR(want.y, got.y, tol) << what;
    EXPECT_NEAR(want.z, got.z, tol) << what;
}

bool HasNan(const D3DXVECTOR3& v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCameraGlobals();
        ResetStrategyCamera();
    }
    void TearDown() override {
        ResetCameraGlobals();
        g_pfnSetDeviceTransform = nullptr;
    }
};

}  // namespace

TEST_F(CameraTest, StartValues) {
    EXPECT_EQ(g_vEye, D3DXVECTOR3(100, 100, 0));
    EXPECT_EQ(g_vLookAt, D3DXVECTOR3(100, 100, 100));
    EXPECT_EQ(g_vUp, D3DXVECTOR3(0, 1, 0));
    EXPECT_EQ(g_fFieldOfView, 0.75f);
    EXPECT_EQ(g_fAspect, 0.75f);
    EXPECT_EQ(g_fFarPlane, 5000.0f);
    EXPECT_EQ(g_fCameraZoomStep, 10.0f);
    D3DXMATRIX v;
    BuildCameraView(&v);
    EXPECT_EQ(v, D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -100, -100, 0, 1));
}

TEST_F(CameraTest, ZoomTable) {
    struct Case {
        const char* name;
        bool in;
        D3DXVECTOR3 eye, at, wantEye, wantAt;
    };
    const Case cases[] = {
        // The eye would end at height 0.855: refused, both points kept.
        {"refused below 5", true, {0, 6, 0}, {0, 0, 10}, {0, 6, 0}, {0, 0, 10}},
        // Looking level: both points slide, so the distance stays.
        {"level slides", true, {0, 10, 0}, {0, 10, 10}, {0, 10, 10}, {0, 10, 20}},
        {"level out", false, {0, 10, 10}, {0, 10, 20}, {0, 10, 0}, {0, 10, 10}},
        // Looking down: only the eye moves, along the line of sight.
        {"down in", true, {0, 30, -40}, {0, 0, 0}, {0, 24, -32}, {0, 0, 0}},
        {"down out", false, {0, 30, -40}, {0, 0, 0}, {0, 36, -48}, {0, 0, 0}},
        // Eye on the look-at point: no direction, nothing moves, no NaN.
        {"no direction", true, {5, 20, 5}, {5, 20, 5}, {5, 20, 5}, {5, 20, 5}},
    };
    for (const Case& c : cases) {
        g_vEye = c.eye;
        g_vLookAt = c.at;
        CameraZoom(c.in);
        ExpectVecNear(c.wantEye, g_vEye, 1e-4f, c.name);
        ExpectVecNear(c.wantAt, g_vLookAt, 1e-4f, c.name);
    }
}

TEST_F(CameraTest, PanTable) {
    struct Case {
        const char* name;
        int dir;
        D3DXVECTOR3 eye, at;
        D3DXVECTOR3 move;   // applied to both points
    };
    const float h = 0.70710678f;
    const Case cases[] = {
        {"right along +z", 6, {0, 5, 0}, {0, 5, 10}, {1, 0, 0}},
        {"left along +z", 4, {0, 5, 0}, {0, 5, 10}, {-1, 0, 0}},
        {"forward along +z", 8, {0, 5, 0}, {0, 5, 10}, {0, 0, 1}},
        {"back along +x", 2, {0, 5, 0}, {10, 5, 0}, {-1, 0, 0}},
        {"right along +x", 6, {0, 5, 0}, {10, 5, 0}, {0, 0, -1}},
        // 45 degrees down: the forward step is the horizontal part of a unit vector.
        {"forward steep", 8, {0, 10, 0}, {0, 0, 10}, {0, 0, h}},
        {"right steep", 6, {0, 10, 0}, {0, 0, 10}, {1, 0, 0}},
        // Straight down: no horizontal direction, nothing moves either way.
        {"forward straight down", 8, {3, 10, 3}, {3, 0, 3}, {0, 0, 0}},
        {"right straight down", 6, {3, 10, 3}, {3, 0, 3}, {0, 0, 0}},
        {"unknown direction", 5, {0, 5, 0}, {0, 5, 10}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        g_vEye = c.eye;
        g_vLookAt = c.at;
        CameraPan(c.dir);
        ExpectVecNear(c.eye + c.move, g_vEye, 1e-5f, c.name);
        ExpectVecNear(c.at + c.move, g_vLookAt, 1e-5f, c.name);
        EXPECT_FALSE(HasNan(g_vEye) || HasNan(g_vLookAt)) << c.name;
    }
}

TEST_F(CameraTest, RotationTable) {
    struct Case {
        const char* name;
        bool eye, positive;
        float dt;
        D3DXVECTOR3 e, a, wantE, wantA;
    };
    const Case cases[] = {
        // Half a second is a quarter turn; height and ground radius kept.
        {"eye +90", true, true, 0.5f, {0, 7, -10}, {0, 0, 0}, {-10, 7, 0}, {0, 0, 0}},
        {"eye -90", true, false, 0.5f, {0, 7, -10}, {0, 0, 0}, {10, 7, 0}, {0, 0, 0}},
        {"eye about offset centre", true, true, 1.0f, {5, 2, 1}, {5, 0, 4}, {5, 2, 7}, {5, 0, 4}},
        {"look-at +90", false, true, 0.5f, {0, 0, 0}, {0, 3, 10}, {0, 0, 0}, {10, 3, 0}},
        {"no time no turn", false, true, 0.0f, {1, 2, 3}, {4, 5, 6}, {1, 2, 3}, {4, 5, 6}},
    };
    for (const Case& c : cases) {
        g_vEye = c.e;
        g_vLookAt = c.a;
        g_fCameraFrameTime = c.dt;
        if (c.eye)
            CameraRotateEye(c.positive);
        else
            CameraRotateLookAt(c.positive);
        ExpectVecNear(c.wantE, g_vEye, 1e-5f, c.name);
        ExpectVecNear(c.wantA, g_vLookAt, 1e-5f, c.name);
    }
    // The explicit frame-time form does the same.
    g_vEye = D3DXVECTOR3(0, 7, -10);
    g_vLookAt = D3DXVECTOR3(0, 0, 0);
    CameraRotateEye(true, 0.25f);
    EXPECT_NEAR(PointDistanceXZ(g_vEye, g_vLookAt), 10.0f, 1e-5f);
    ExpectVecNear(D3DXVECTOR3(-7.0710678f, 7, -7.0710678f), g_vEye, 1e-5f, "eighth turn");
}

TEST_F(CameraTest, VectorFunctions) {
    D3DXVECTOR3 o(0, 0, 0), p(3, 10, 4);
    EXPECT_EQ(PointDistanceXZ(o, p), 5.0f);
    EXPECT_FLOAT_EQ(PointDistance(o, p), std::sqrt(125.0f));
    EXPECT_EQ(VecLengthSq(p), 125.0f);
    EXPECT_EQ(VecLength(D3DXVECTOR3(0, -3, 4)), 5.0f);
    EXPECT_EQ(VecNormalize(D3DXVECTOR3(0, 3, -4)), D3DXVECTOR3(0, 0.6f, -0.8f));
    // No direction gives the zero vector, never NaN.
    EXPECT_EQ(VecNormalize(D3DXVECTOR3(0, 0, 0)), D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(VecNormalize(D3DXVECTOR3(std::nanf(""), 1, 1)), D3DXVECTOR3(0, 0, 0));
    // Squares beyond float range still give the direction.
    ExpectVecNear(D3DXVECTOR3(0.6f, 0.8f, 0), VecNormalize(D3DXVECTOR3(3e30f, 4e30f, 0)), 1e-6f, "huge");
    // Tiny but non-zero vectors keep their direction.
    ExpectVecNear(D3DXVECTOR3(1, 0, 0), VecNormalize(D3DXVECTOR3(1e-30f, 0, 0)), 1e-6f, "tiny");
}

TEST_F(CameraTest, InvertAffineMatrixTable) {
    struct Case {
        const char* name;
        int row, col;   // entry of the fourth column changed
        float value;
        HRESULT want;
    };
    const Case cases[] = {
        {"m34 within", 2, 3, 0.0005f, S_OK},   {"m34 beyond", 2, 3, 0.002f, E_INVALIDARG},
        {"m14 beyond", 0, 3, -0.002f, E_INVALIDARG}, {"m24 beyond", 1, 3, 0.0011f, E_INVALIDARG},
        {"m44 beyond", 3, 3, 1.002f, E_INVALIDARG}, {"m44 within", 3, 3, 0.9995f, S_OK},
        {"m34 NaN", 2, 3, std::nanf(""), E_INVALIDARG},
    };
    for (const Case& c : cases) {
        D3DXMATRIX m;
        D3DXMatrixTranslation(&m, 1, 2, 3);
        m.m[c.row][c.col] = c.value;
        D3DXMATRIX out(7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7);
        const D3DXMATRIX before = out;
        EXPECT_EQ(InvertAffineMatrix(&out, &m), c.want) << c.name;
        if (c.want != S_OK) {
            EXPECT_EQ(out, before) << c.name << ": output must stay untouched";
        }
    }

    // Scale, turn and move: the inverse undoes it, and the fourth column is (0, 0, 0, 1).
    D3DXMATRIX s, r, t, m, inv;
    D3DXMatrixScaling(&s, 2, 3, 4);
    D3DXMatrixRotationY(&r, 0.7f);
    D3DXMatrixTranslation(&t, 5, -6, 7);
    m = s * r * t;
    ASSERT_EQ(InvertAffineMatrix(&inv, &m), S_OK);
    D3DXMATRIX prod = m * inv;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(prod.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f) << i << j;
    EXPECT_EQ(inv._14, 0.0f);
    EXPECT_EQ(inv._44, 1.0f);

    // The inverse of a view has the eye as its translation row.
    D3DXVECTOR3 eye(3, 4, 5), at(0, 0, 0), up(0, 1, 0);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    ASSERT_EQ(InvertAffineMatrix(&inv, &view), S_OK);
    ExpectVecNear(eye, D3DXVECTOR3(inv._41, inv._42, inv._43), 1e-5f, "eye");

    // A flattened 3x3 part has no inverse: refused rather than infinities.
    D3DXMATRIX flat;
    D3DXMatrixScaling(&flat, 1, 0, 1);
    D3DXMATRIX out = flat;
    EXPECT_EQ(InvertAffineMatrix(&out, &flat), E_INVALIDARG);
    EXPECT_EQ(out, flat);
}

// Default camera (level, looking along +z from height 100), the match's field of view 0.75 and
// aspect 4:3 on the 800x600 layout. A ray at vertical offset -tan(0.375) per unit meets the
// ground 100 / tan(0.375) = 254.0479 ahead; the screen's right edge is aspect times as far out.
TEST_F(CameraTest, PickingTheGroundFromTheDefaultCamera) {
    g_fAspect = 800.0f / 600.0f;
    D3DXMATRIX view, proj;
    BuildCameraView(&view);
    BuildCameraProjection(&proj);
    struct Case {
        const char* name;
        float x, y;
        bool hit;
        D3DXVECTOR3 want;
    };
    const Case cases[] = {
        {"bottom centre", 400, 600, true, {100, 0, 254.04789f}},
        {"bottom right", 800, 600, true, {233.33333f, 0, 254.04789f}},
        {"bottom left", 0, 600, true, {-33.33333f, 0, 254.04789f}},
        {"three quarters down", 400, 450, true, {100, 0, 508.09577f}},
        {"centre: level ray misses", 400, 300, false, {}},
        {"top: upward ray misses", 400, 0, false, {}},
    };
    for (const Case& c : cases) {
        D3DXVECTOR3 hit(-1, -1, -1);
        EXPECT_EQ(PickGroundPlane(c.x, c.y, 800.0f, view, proj, &hit), c.hit) << c.name;
        if (c.hit)
            ExpectVecNear(c.want, hit, 2e-3f, c.name);
        else
            EXPECT_EQ(hit, D3DXVECTOR3(-1, -1, -1)) << c.name;
    }
    D3DXVECTOR3 origin, dir;
    ASSERT_EQ(ComputePickRay(400, 600, 800, view, proj, &origin, &dir), S_OK);
    EXPECT_EQ(origin, D3DXVECTOR3(100, 100, 0));
    ExpectVecNear(D3DXVECTOR3(0, -0.39362657f, 1), dir, 1e-6f, "ray");
}

TEST_F(CameraTest, PickingUnderATiltedCamera) {
    g_vEye = D3DXVECTOR3(0, 10, -10);
    g_vLookAt = D3DXVECTOR3(0, 0, 0);
    g_fFieldOfView = 0.78539816f;
    g_fAspect = 800.0f / 600.0f;
    D3DXMATRIX view, proj;
    BuildCameraView(&view);
    BuildCameraProjection(&proj);
    D3DXVECTOR3 hit;
    ASSERT_TRUE(PickGroundPlane(400, 300, 800, view, proj, &hit));   // the look-at point
    ExpectVecNear(D3DXVECTOR3(0, 0, 0), hit, 1e-4f, "centre");
    ASSERT_TRUE(PickGroundPlane(400, 600, 800, view, proj, &hit));
    // Bottom edge: 45 + 22.5 = 67.5 degrees down, ground distance 10 / tan(67.5) from below the eye.
    ExpectVecNear(D3DXVECTOR3(0, 0, -10 + 10 / 2.41421356f), hit, 1e-3f, "bottom");

    // Looking straight down with the up vector along the view: no valid view, no pick, no NaN.
    g_vEye = D3DXVECTOR3(0, 50, 0);
    g_vLookAt = D3DXVECTOR3(0, 0, 0);
    BuildCameraView(&view);
    hit = D3DXVECTOR3(1, 2, 3);
    EXPECT_FALSE(PickGroundPlane(400, 300, 800, view, proj, &hit));
    EXPECT_EQ(hit, D3DXVECTOR3(1, 2, 3));
}

TEST_F(CameraTest, StrategyView) {
    g_vLookAt = D3DXVECTOR3(1000, 0, 800);
    SetViewDirection(1);   // eye on the +z side
    EXPECT_EQ(g_vEye.x, 1000.0f);
    EXPECT_EQ(g_vEye.z, 800.0f + 420.0f);
    EXPECT_FALSE(SetViewPitch(0.0f));    // flat: refused
    EXPECT_TRUE(SetViewPitch(45.0f));
    EXPECT_NEAR(g_vEye.y, 420.0f, 1e-2f);
    EXPECT_EQ(g_StrategyCamera.fPitchDegrees, 45.0f);

    const int order[] = {3, 5, 7, 1};
    for (int want : order) {
        CycleViewDirection();
        EXPECT_EQ(g_StrategyCamera.iViewDirection, want);
    }

    // Clamps of the look-at point.
    g_vLookAt = D3DXVECTOR3(3190, 2, 5);
    MoveLookAt(1, 10);
    EXPECT_EQ(g_vLookAt.y, 0.0f);
    SetViewDirection(7);   // eye at -x, looking toward +x
    MoveLookAt(2, 50);
    EXPECT_EQ(g_vLookAt.x, 3200.0f);
    SetViewDirection(5);   // looking toward +z
    MoveLookAt(3, 50);
    EXPECT_EQ(g_vLookAt.z, 0.0f);

    // Scrolling moves the eye with the look-at point.
    g_vLookAt = D3DXVECTOR3(1000, 0, 800);
    SetViewDirection(5);
    SetViewPitch(45.0f);
    UpdateScrollSpeeds();
    D3DXVECTOR3 offset = g_vEye - g_vLookAt;
    CameraScrollKey(VK_RIGHT, 1.0f);
    ExpectVecNear(offset, g_vEye - g_vLookAt, 1e-3f, "eye follows");
    EXPECT_GT(g_vLookAt.x, 1000.0f);

    // Zoom limited to 10..2000 above the look-at point.
    g_vLookAt = D3DXVECTOR3(1000, 0, 800);
    g_vEye = D3DXVECTOR3(1000, 12, 790);
    g_StrategyCamera.fZoomStep = 10;
    D3DXVECTOR3 e0 = g_vEye;
    EXPECT_FALSE(CameraZoomLimited(true));
    EXPECT_EQ(g_vEye, e0);
    EXPECT_TRUE(CameraZoomLimited(false));
    ApproachViewDistance();   // terminates

    // Picking: the centre ray meets the ground at the look-at point; an upward ray still ends.
    g_vLookAt = D3DXVECTOR3(1000, 0, 800);
    SetViewDirection(5);
    SetViewPitch(45.0f);
    D3DXMATRIX proj;
    D3DXMatrixPerspectiveFovLH(&proj, 0.78539816f, 4.0f / 3.0f, 1, 5000);
    int viewSets = 0;
    static int* s_pCount;
    s_pCount = &viewSets;
    g_pfnSetDeviceTransform = [](uint32_t state, const D3DXMATRIX&) {
        if (state == KTS_VIEW) ++*s_pCount;
    };
    float x = 0, z = 0;
    ASSERT_TRUE(PickGroundPoint(400, 300, 800, proj, &x, &z));
    EXPECT_EQ(viewSets, 1);
    EXPECT_NEAR(x, 1000.0f, 1.0f);
    EXPECT_NEAR(z, 800.0f, 10.0f);   // marched in steps of ten ray lengths
    SetViewPitch(10.0f);   // the top of the screen now looks 12.5 degrees above the horizon
    ASSERT_TRUE(PickGroundPoint(400, 0, 800, proj, &x, &z));   // never descends: stops at the edge
    EXPECT_EQ(z, STRATEGY_WORLD_Z);
    float minX, minZ, maxX, maxZ;
    ASSERT_TRUE(GetVisibleGroundRect(proj, &minX, &minZ, &maxX, &maxZ));
    EXPECT_LE(minX, maxX);
    EXPECT_LE(maxZ - g_vEye.z, 2000.0f);
}
