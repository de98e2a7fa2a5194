// Culling and drawing of the model instances, once per 3-D frame, and the plane and triangle
// geometry the match uses for picking and goal tests.
//
// A full pass (the camera moved) tests every visible instance against the frustum and the draw
// distance; while the camera is still only moved instances are tested again and the visible
// list of the last full pass is drawn. Both lists hold at most 2500 entries: appends beyond that
// are dropped.
#include <cmath>

#include "engine/app.h"
#include "engine/core/camera.h"
#include "engine/screens.h"
#include "engine/scene3d.h"

// Each pass multiplies view and projection into g_matViewProj, cuts six planes from it and
// collects the indices of the instances to draw. DrawScene leads to CullModelInstances, which
// fills g_aiVisibleList and g_aiDrawList and then draws through DrawModelInstances and
// DrawModelInstance. The visible list outlives the pass, so a still camera can reuse it, while the
// draw list is rebuilt each time. The flags on the instance records (in view, moved, world valid)
// carry the culling state from one pass to the next. The geometry helpers at the end share none of
// this state: they work on their arguments alone and build on TriangleCross.
D3DXMATRIX g_matViewProj;
D3DXPLANE g_aFrustumPlanes[6];
int32_t g_aiVisibleList[MAX_MODEL_INSTANCES];
int32_t g_iVisibleCount = 0;
int32_t g_aiDrawList[MAX_MODEL_INSTANCES];
int32_t g_iDrawListCount = 0;
float g_fDrawDistance = 300.0f;
// Mesh slot whose texture was last set in the current draw pass; -1 matches no slot, so the first
// textured instance sets its own.
int32_t g_iLastDrawnTexture = -1;
int32_t g_iLastDrawnAlpha = 0;
int32_t g_iSceneObjectsDrawn = 0;
int32_t g_iScenePolysDrawn = 0;

void SceneCountDraw(int triangles)
{
    if (GameAppExists()) {
        ++g_App.m_iObjectsDrawn;
        g_App.m_iPolysDrawn += triangles;
    } else {
        ++g_iSceneObjectsDrawn;
        g_iScenePolysDrawn += triangles;
    }
}

static const D3DXMATRIX& ViewMatrix() { return GameAppExists() ? g_App.m_matView : g_matSceneView; }
static const D3DXMATRIX& ProjMatrix() { return GameAppExists() ? g_App.m_matProj : g_matSceneProj; }

// With row vectors a clip coordinate is the point times one matrix column, so a clip test such as
// w + x >= 0 becomes the sum of two columns. The planes face inwards: a point inside gives a value
// >= 0 for all six. Normalizing turns that value into a distance in world units, which
// FrustumTestInstance needs for its margin.
void ExtractFrustumPlanes(D3DXPLANE* pPlanes, const D3DXMATRIX* pM, uint8_t bNormalize)
{
    const D3DXMATRIX& m = *pM;
    // Plane coefficient j from row j: columns 1-4 are m(j, 0..3).
    for (int j = 0; j < 4; ++j) {
        float c1 = m.m[j][0], c2 = m.m[j][1], c3 = m.m[j][2], c4 = m.m[j][3];
        float* pl[6] = {&pPlanes[0].a, &pPlanes[1].a, &pPlanes[2].a, &pPlanes[3].a, &pPlanes[4].a, &pPlanes[5].a};
        pl[0][j] = c4 + c1;   // left
        pl[1][j] = c4 - c1;   // right
        pl[2][j] = c4 - c2;   // top
        pl[3][j] = c4 + c2;   // bottom
        pl[4][j] = c3;        // near
        pl[5][j] = c4 - c3;   // far
    }
    if (bNormalize == 1)
        for (int k = 0; k < 6; ++k) D3DXPlaneNormalize(&pPlanes[k], &pPlanes[k]);
}

void BuildFrustum()
{
    D3DXMatrixMultiply(&g_matViewProj, &ViewMatrix(), &ProjMatrix());
    ExtractFrustumPlanes(g_aFrustumPlanes, &g_matViewProj, 1);
}

void FrustumTestInstance(int index)
{
    if (!IsModelIndex(index)) return;
    ModelInstance* r = GetModelInstance(index);
    if (!r->m_bInUse) return;
    r->m_bInView = 0;
    // A centre may lie outside a plane by up to twice the scaled radius and still count as in
    // view. With radius 1.5 and scale 1 the margin is 3: a centre 2.5 outside gives 0.5 and stays,
    // one 3.5 outside gives -0.5 and is rejected.
    float margin = 2.0f * r->m_fRadius * r->m_vScale.x;
    for (int k = 0; k < 6; ++k)
        if (D3DXPlaneDotCoord(&g_aFrustumPlanes[k], &r->m_vPos) + margin < 0.0f) return;
    r->m_bInView = 1;
}

void AddToDrawList(int index)
{
    if (g_iDrawListCount < MAX_MODEL_INSTANCES) g_aiDrawList[g_iDrawListCount++] = index;
}

static void AddToVisibleList(int index)
{
    if (g_iVisibleCount < MAX_MODEL_INSTANCES) g_aiVisibleList[g_iVisibleCount++] = index;
}

// The matrix is recomputed only after something has cleared m_bWorldValid, so code that changes
// the placement of an instance must clear it.
static void RefreshWorld(ModelInstance* r)
{
    if (!r->m_bWorldValid) {
        ComputeModelWorldMatrix(r, &r->m_matWorld);
        r->m_bWorldValid = 1;
    }
}

// Kinds 0 and 1 without shader lighting draw with the world matrix, texture and material already
// on the device, so these must be set first, as DrawModelInstances does.
void DrawModelInstance(ModelInstance* pRec)
{
    GfxDevice* dev = SceneDevice();
    if (!pRec || !dev) return;
    CMesh* mesh = GetMesh(pRec->m_iMesh);
    switch (pRec->m_iRenderKind) {
    case 0:
        if (mesh) mesh->DrawFirstSubset();
        break;
    case 1:
        if (g_bShaderLighting) {
            int drawn = GameAppExists() ? g_App.m_iObjectsDrawn : g_iSceneObjectsDrawn;
            // The lighting is refreshed only while the object counter still reads 0, not again for
            // every instance.
            if (drawn == 0) RefreshShaderLighting();
            // The kind is lent to DrawWithShader as 3 and put back afterwards, so the record keeps
            // kind 1 and returns to the plain path once shader lighting is off.
            pRec->m_iRenderKind = 3;
            DrawWithShader(pRec);
            pRec->m_iRenderKind = 1;
            break;
        }
        if (mesh && mesh->m_pVB && mesh->m_pIB) {
            dev->SetVertexShader(MESH_VERTEX_FVF);
            dev->SetStreamSource(0, static_cast<GfxVertexBuffer*>(mesh->m_pVB), 32);
            dev->SetIndices(static_cast<GfxIndexBuffer*>(mesh->m_pIB), 0);
            // Three indices make one triangle: 36 indices draw, and count, 12.
            dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(mesh->m_nVertexCount), 0,
                                      static_cast<UINT>(mesh->m_nIndexCount / 3));
            SceneCountDraw(mesh->m_nIndexCount / 3);
        }
        break;
    case 2: case 3: case 4: case 5: case 6:
        DrawWithShader(pRec);
        break;
    default:
        break;
    }
}

void DrawModelInstances()
{
    GfxDevice* dev = SceneDevice();
    if (!dev) return;
    D3DCAPS8 caps{};
    dev->GetDeviceCaps(&caps);
    g_iLastDrawnTexture = -1;
    g_iLastDrawnAlpha = 0;
    // The blend states are written at the start of every pass: sprites, the fade and a device
    // reset change them behind the cache's back.
    ResetBlendModeCache();
    SetBlendMode(dev, &caps, 0);
    for (int i = 0; i < g_iDrawListCount; ++i) {
        ModelInstance* r = GetModelInstance(g_aiDrawList[i]);
        if (!IsModelIndex(g_aiDrawList[i]) || !r->m_bInUse) continue;
        CMesh* mesh = GetMesh(r->m_iMesh);
        // The blend mode is switched only where the alpha flag differs from the previous instance.
        // The list is not sorted, so its order decides how many switches there are.
        if (r->m_bAlphaBlend && g_iLastDrawnAlpha != 1) {
            g_iLastDrawnAlpha = 1;
            SetBlendMode(dev, &caps, 1);
        } else if (!r->m_bAlphaBlend && g_iLastDrawnAlpha != 0) {
            g_iLastDrawnAlpha = 0;
            SetBlendMode(dev, &caps, 0);
        }
        if (r->m_iTexture != MODEL_TEXTURE_NONE && r->m_iTexture != g_iLastDrawnTexture) {
            // Recorded only when the texture was really set (a slot without device copy refuses).
            CMesh* tex = GetMesh(r->m_iTexture);
            if (mesh && tex && SUCCEEDED(mesh->SetTextureFrom(dev, tex))) g_iLastDrawnTexture = r->m_iTexture;
        }
        dev->SetTransform(D3DTS_WORLD, &r->m_matWorld);
        if (mesh) mesh->ApplyMaterial(dev);
        DrawModelInstance(r);
    }
    bool multi = GameAppExists() ? g_App.m_bMultiTexture != 0 : caps.MaxTextureBlendStages > 1;
    // Disabling stage 1 ends the texture cascade there, so later draws use stage 0 alone unless
    // they enable it again.
    if (multi) dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

static bool SameVec(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

int CullModelInstances()
{
    if (!g_bScreenReady) return 1;
    g_iDrawListCount = 0;
    // The comparison is exact: the smallest change of eye or look-at point forces a full pass.
    bool full = !(SameVec(g_vLookAt, g_vCachedLookAt) && SameVec(g_vEye, g_vCachedEye));
    // Rebuilt in a still pass too, because moved instances are tested against these planes.
    BuildFrustum();
    if (full) {
        g_vCachedEye = g_vEye;
        g_vCachedLookAt = g_vLookAt;
        g_iVisibleCount = 0;
        for (int i = 0; i < MAX_MODEL_INSTANCES; ++i) {
            ModelInstance* r = &g_aModelInstances[i];
            if (!r->m_bInUse || !r->m_bVisible) continue;
            FrustumTestInstance(i);
            if (!r->m_bInView) continue;
            D3DXVECTOR3 d(r->m_vPos.x - g_vEye.x, r->m_vPos.y - g_vEye.y, r->m_vPos.z - g_vEye.z);
            float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            float limit = r->m_bBillboard ? BILLBOARD_DRAW_DISTANCE : g_fDrawDistance;
            if (dist > limit) {
                r->m_bInView = 0;
            } else {
                r->m_bInView = 1;
                AddToVisibleList(i);
                r->m_bMoved = 0;
                if (r->m_bBillboard) FaceEye(i);
                AddToDrawList(i);
            }
            RefreshWorld(r);
        }
    } else {
        for (int i = 0; i < MAX_MODEL_INSTANCES; ++i) {
            ModelInstance* r = &g_aModelInstances[i];
            if (!r->m_bInUse || !r->m_bVisible || !r->m_bMoved) continue;
            // Only a moved instance that was out of view is tested, which also keeps one already
            // listed from being added twice. One in view stays listed until the next full pass.
            if (!r->m_bInView) {
                FrustumTestInstance(i);
                if (r->m_bInView) AddToVisibleList(i);
            }
            r->m_bMoved = 0;
        }
        for (int k = 0; k < g_iVisibleCount; ++k) {
            int i = g_aiVisibleList[k];
            if (!IsModelIndex(i)) continue;
            ModelInstance* r = &g_aModelInstances[i];
            // A slot may have been freed since the full pass that listed it, so the entry is
            // checked again before use.
            if (!r->m_bInUse) continue;
            RefreshWorld(r);
            if (r->m_bInView) AddToDrawList(i);
        }
    }
    // The fixed-function draws see the same camera the culling and the shaders use.
    if (GfxDevice* dev = SceneDevice()) {
        dev->SetTransform(D3DTS_VIEW, &ViewMatrix());
        dev->SetTransform(D3DTS_PROJECTION, &ProjMatrix());
    }
    DrawModelInstances();
    RenderModelShadows();
    if (g_bFogOn == 1) ApplyFog();
    if (GameAppExists()) g_App.SetGameViewport(0);
    return 0;
}

void DrawScene()
{
    InstallSceneDeviceHooks();
    // A device the scene has not drawn on yet gets its shaders (the device restore makes them
    // again with RestoreScene3D; this covers a frame reached before it).
    static GfxDevice* s_pShaderDevice = nullptr;
    GfxDevice* dev = SceneDevice();
    if (dev && dev != s_pShaderDevice) {
        // Remembered before the check, so this block runs when the device changes and not every
        // frame. Any non-zero handle counts as shaders already made.
        s_pShaderDevice = dev;
        bool any = false;
        for (int32_t h : g_ahVertexShaders) any = any || h != 0;
        if (!any) CreateShaders();
    }
    CullModelInstances();
}

// ---- Plane and triangle geometry ----

static D3DXVECTOR3 Sub(const D3DXVECTOR3* a, const D3DXVECTOR3* b) { return D3DXVECTOR3(a->x - b->x, a->y - b->y, a->z - b->z); }
static float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The order of the corners sets the direction: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1). The length
// is twice the triangle's area.
void TriangleCross(D3DXVECTOR3* pOut, const D3DXVECTOR3* a, const D3DXVECTOR3* b, const D3DXVECTOR3* c)
{
    D3DXVECTOR3 u = Sub(b, a), v = Sub(c, a);
    *pOut = D3DXVECTOR3(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
}

void TriangleNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* a, const D3DXVECTOR3* b, const D3DXVECTOR3* c)
{
    D3DXVECTOR3 n;
    TriangleCross(&n, a, b, c);
    D3DXVec3Normalize(pOut, &n);
}

float AngleBetween(const D3DXVECTOR3* u, const D3DXVECTOR3* v)
{
    D3DXVECTOR3 a, b;
    D3DXVec3Normalize(&a, u);
    D3DXVec3Normalize(&b, v);
    float d = Dot(a, b);
    // Rounding can push the dot product of two unit vectors just past 1 or -1, where acos returns
    // NaN.
    if (d > 1.0f) d = 1.0f;
    if (d < -1.0f) d = -1.0f;
    return std::acos(d);
}

// Gives 1 on the side the normal points to, -1 behind it, and 0 only when the distance is exactly
// zero.
int PlaneSide(const D3DXVECTOR3* p, const D3DXVECTOR3* a, const D3DXVECTOR3* b, const D3DXVECTOR3* c)
{
    D3DXVECTOR3 n;
    TriangleNormal(&n, a, b, c);
    float d = Dot(Sub(p, a), n);
    return d > 0 ? 1 : (d < 0 ? -1 : 0);
}

bool SegmentPlaneHit(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* a, const D3DXVECTOR3* b,
                     const D3DXVECTOR3* c, D3DXVECTOR3* pOut)
{
    D3DXVECTOR3 n;
    TriangleNormal(&n, a, b, c);
    D3DXVECTOR3 e = Sub(p1, p0);
    float f = Dot(e, n);
    // The normal has unit length, so f is how far the segment runs along it. A segment parallel to
    // the plane is refused even when it lies in it, which also avoids dividing by almost zero.
    if (std::fabs(f) < 0.00001f) return false;
    // Share of the segment up to the plane, both ends included. From (0,0,2) to (0,0,-2) against z
    // = 0, f is -4 and the numerator -2, so t is 0.5. On failure pOut is left untouched.
    float t = Dot(Sub(a, p0), n) / f;
    if (t < 0.0f || t > 1.0f) return false;
    *pOut = D3DXVECTOR3(p0->x + t * e.x, p0->y + t * e.y, p0->z + t * e.z);
    return true;
}

// Measured from the point to the plane, so the sign is the reverse of PlaneSide: (0,0,5) over a
// triangle in z = 0 with normal (0,0,1) gives -5.
float SignedPlaneDistance(const D3DXVECTOR3* p, const D3DXVECTOR3* a, const D3DXVECTOR3* b, const D3DXVECTOR3* c)
{
    D3DXVECTOR3 n;
    TriangleNormal(&n, a, b, c);
    return Dot(Sub(a, p), n);
}

float PlaneDistance(const D3DXVECTOR3* p, const D3DXVECTOR3* a, const D3DXVECTOR3* b, const D3DXVECTOR3* c)
{
    return std::fabs(SignedPlaneDistance(p, a, b, c));
}

bool SegmentHitsTriangle(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* a, const D3DXVECTOR3* b,
                         const D3DXVECTOR3* c, D3DXVECTOR3* pOut)
{
    // From here on pOut holds the plane hit, even if the triangle test below fails, so callers
    // must go by the return value.
    if (!SegmentPlaneHit(p0, p1, a, b, c, pOut)) return false;
    D3DXVECTOR3 ua = Sub(a, pOut), ub = Sub(b, pOut), uc = Sub(c, pOut);
    float sum = AngleBetween(&ua, &ub) + AngleBetween(&ub, &uc) + AngleBetween(&uc, &ua);
    // Seen from a point inside, the corners span a full turn; from outside in the same plane the
    // sum is smaller. At the centre of an equilateral triangle it is 3 * 2.0944 = 6.2832, which is
    // 0.0032 from 6.28 and passes. The tolerance also lets in points just outside an edge.
    return std::fabs(sum - 6.28f) < 0.01f;
}
