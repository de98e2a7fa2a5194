// Planar shadows: each caster's geometry sheared along a fixed light direction and flattened onto
// a plane just above the ground, kept per instance and rebuilt only when dirty.
//
// Shadows are drawn unlit: white modulated by the shadow texture, whose alpha does the darkening.
#include <cstring>
#include <new>

#include "engine/app.h"
#include "engine/core/camera.h"
#include "engine/core/options.h"
#include "engine/core/utils.h"
#include "engine/scene3d.h"

float g_fShadowLightAngle = 2.1f;
float g_fShadowHeight = 0.01f;
float g_fShadowEyeHeight = 0.0f;
MeshVertex* g_pShadowScratch = nullptr;
int32_t g_iShadowModeForTests = -1;

// What each instance's shadow buffer was last built from: the source vertices (the model or one
// morph frame), the heading, the height above the ground and the plane. The instance's place on
// the ground is the world matrix alone, so a caster that only moves keeps its buffer.
struct ShadowSource {
    const void* vb = nullptr;   // the buffer it went into
    const MeshVertex* src = nullptr;
    int n = 0;
    float heading = 0, above = 0, plane = 0;
    bool operator==(const ShadowSource& o) const
    {
        return vb == o.vb && src == o.src && n == o.n && heading == o.heading && above == o.above && plane == o.plane;
    }
};
static ShadowSource s_aShadowBuilt[MAX_MODEL_INSTANCES];

static int ShadowMode() { return g_iShadowModeForTests >= 0 ? g_iShadowModeForTests : g_Options.m_iShadowMode; }

float ShadowPlaneHeight(float y)
{
    if (y <= 420.0f) return 0.01f;
    if (y <= 1000.0f) return (y - 420.0f) / 580.0f * 3.0f + 0.01f;
    return 3.1f;
}

D3DXVECTOR3 FlattenShadowPoint(const D3DXVECTOR3& pos, float heading, float a, float h)
{
    D3DXMATRIX R;
    MatrixRotationY(&R, heading + g_fShadowLightAngle);
    D3DXVECTOR3 p;
    TransformCoord(&p, &pos, &R);
    return D3DXVECTOR3(p.x - p.y - a, h, p.z - p.y - a);
}

void FreeShadowScratch()
{
    delete[] g_pShadowScratch;
    g_pShadowScratch = nullptr;
}

void DrawModelShadow(ModelInstance* pRec)
{
    GfxDevice* dev = SceneDevice();
    if (!pRec || !dev) return;
    CMesh* mesh = GetMesh(pRec->m_iMesh);
    if (!mesh || mesh->m_nVertexCount <= 0 || !mesh->m_pVertices || !mesh->m_pIB) return;
    const int n = mesh->m_nVertexCount;
    FreeShadowScratch();
    D3DXMATRIX rot, st, world;
    MatrixRotationY(&rot, -g_fShadowLightAngle);
    D3DXMatrixScaling(&st, pRec->m_fShadowScale, pRec->m_fShadowScale, pRec->m_fShadowScale);
    st._41 = pRec->m_vShadowPos.x;
    st._42 = pRec->m_vShadowPos.y;
    st._43 = pRec->m_vShadowPos.z;
    D3DXMatrixMultiply(&world, &rot, &st);
    dev->SetTransform(D3DTS_WORLD, &world);
    // The source: the current morph frame for animated models (when it fits), else the model.
    const MeshVertex* src = mesh->m_pVertices;
    if (pRec->m_iRenderKind == 5) {
        int s = pRec->m_iMorphSlot;
        int f = (s >= 0 && s < MORPH_SLOTS) ? pRec->m_aiFrame[s] : -1;
        if (f >= 0 && f < MORPH_MAX_FRAMES && g_apMorphVertices[f][s] && g_anMorphVertices[s] == n)
            src = g_apMorphVertices[f][s];
    }
    ptrdiff_t slot = pRec - g_aModelInstances;
    bool tracked = slot >= 0 && slot < MAX_MODEL_INSTANCES;
    ShadowSource now{pRec->m_pShadowVB, src, n, pRec->m_vRot.y, pRec->m_fHeightAboveGround, g_fShadowHeight};
    if (pRec->m_bShadowDirty && tracked && now.vb && s_aShadowBuilt[slot] == now)
        pRec->m_bShadowDirty = 0;   // moved on the ground only: the buffer still holds its shadow
    if (pRec->m_bShadowDirty) {
        g_pShadowScratch = new (std::nothrow) MeshVertex[n];
        if (!g_pShadowScratch) return;
        D3DXMATRIX R;
        MatrixRotationY(&R, pRec->m_vRot.y + g_fShadowLightAngle);
        const float a = pRec->m_fHeightAboveGround, h = g_fShadowHeight;
        for (int i = 0; i < n; ++i) {
            g_pShadowScratch[i] = src[i];
            D3DXVECTOR3 p;
            TransformCoord(&p, &src[i].p, &R);
            g_pShadowScratch[i].p = D3DXVECTOR3(p.x - p.y - a, h, p.z - p.y - a);
        }
    }
    GfxVertexBuffer* vb = static_cast<GfxVertexBuffer*>(pRec->m_pShadowVB);
    if (vb && vb->m_aData.size() != static_cast<size_t>(n) * sizeof(MeshVertex)) {
        // The model of the instance changed: a buffer of the right size.
        ReleaseDeviceObject(&pRec->m_pShadowVB);
        vb = nullptr;
        if (!g_pShadowScratch) { pRec->m_bShadowDirty = 1; return; }
    }
    if (!vb) {
        if (!g_pShadowScratch) { pRec->m_bShadowDirty = 1; return; }
        if (FAILED(dev->CreateVertexBuffer(static_cast<UINT>(n) * sizeof(MeshVertex), D3DUSAGE_WRITEONLY, MESH_VERTEX_FVF,
                                           D3DPOOL_MANAGED, &vb)))
            return;
        pRec->m_pShadowVB = vb;
    }
    if (pRec->m_bShadowDirty && g_pShadowScratch) {
        BYTE* data = nullptr;
        if (FAILED(vb->Lock(0, 0, &data, 0))) return;
        std::memcpy(data, g_pShadowScratch, static_cast<size_t>(n) * sizeof(MeshVertex));
        vb->Unlock();
        pRec->m_bShadowDirty = 0;
        if (tracked) {
            now.vb = vb;
            s_aShadowBuilt[slot] = now;
        }
    }
    SceneCountDraw(n / 3);
    dev->SetVertexShader(MESH_VERTEX_FVF);
    dev->SetStreamSource(0, vb, 32);
    dev->SetIndices(static_cast<GfxIndexBuffer*>(mesh->m_pIB), 0);
    dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(n), 0, static_cast<UINT>(mesh->m_nIndexCount / 3));
}

void RenderModelShadows()
{
    const int mode = ShadowMode();
    if (mode == 0) return;
    GfxDevice* dev = SceneDevice();
    if (!dev) return;
    dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    dev->SetRenderState(D3DRS_ZBIAS, 15);
    const float y = g_vEye.y;
    const float h = ShadowPlaneHeight(y);
    g_fShadowHeight = h;
    bool redirty = false;
    if (y != g_fShadowEyeHeight && y > 420.0f && y < 1000.0f) {
        g_fShadowEyeHeight = y;
        redirty = true;
    }
    bool first = true;
    for (int i = 0; i < MAX_MODEL_INSTANCES; ++i) {
        ModelInstance* r = &g_aModelInstances[i];
        if (!r->m_bInUse || !r->m_bInView || r->m_iObjectType == 1 || !r->m_bCastShadow) continue;
        if (mode == 1 && r->m_fHeightAboveGround > 0.1f) continue;
        if (redirty) r->m_bShadowDirty = 1;
        r->m_vShadowPos = D3DXVECTOR3(r->m_vPos.x, h, r->m_vPos.z);
        if (first) {
            first = false;
            if (g_iShadowTextureMesh >= 0 && g_iShadowTextureMesh < MAX_MESHES) {
                CMesh* t = GetMesh(g_iShadowTextureMesh);
                dev->SetTexture(0, t ? static_cast<GfxTexture*>(t->GetTexture0()) : nullptr);
                g_iLastDrawnTexture = -1;
                g_iLastDrawnAlpha = 1;
                D3DCAPS8 caps{};
                dev->GetDeviceCaps(&caps);
                SetBlendMode(dev, &caps, 1);
            }
            // A fixed look: unlit, white times the texture.
            dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        }
        DrawModelShadow(r);
    }
    if (!first) dev->SetRenderState(D3DRS_LIGHTING, TRUE);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    dev->SetRenderState(D3DRS_ZBIAS, 0);
}
