// The model-instance pool: creation and release, lookups, world matrices, bounds, box faces.
#include "engine/core/model_instance.h"

#include <cmath>
#include <cstring>

#include "engine/core/camera.h"
#include "engine/core/mathfn.h"
#include "engine/core/mesh.h"
#include "engine/core/utils.h"

// Keeps a fixed table of placed models and the data derived from them: matrix, boxes, bounding
// radius and box-side triangles. Creation finds the mesh slot, measures its vertices once, then
// derives the scaled box, the local faces, the world matrix and the world faces, in that order,
// since each step reads what earlier ones stored. Later moves only mark the cached matrix stale,
// and ApplyModelWorldMatrix rebuilds it on demand. The world faces are not refreshed by a move:
// the box hit test needs ApplyModelWorldMatrix and then ComputeModelWorldBoxPoints to run first.
// Freed records keep most of their old contents, so scans of the table must check m_bInUse.
ModelInstance g_aModelInstances[MAX_MODEL_INSTANCES];

D3DXVECTOR3 g_vCachedEye(0.0f, 0.0f, 0.0f);
D3DXVECTOR3 g_vCachedLookAt = CULL_CACHE_SPOILED_LOOKAT;

// Handed out for indices outside the table; cleared each time so nothing lingers in it.
static ModelInstance s_ScratchInstance;

// strncpy writes no terminator when the name fills the space, hence the explicit last byte. Names
// are cut to 259 characters, and null becomes an empty name.
static void CopyName(char* out, const char* name) {
    if (!name) name = "";
    std::strncpy(out, name, MODEL_NAME_LEN - 1);
    out[MODEL_NAME_LEN - 1] = '\0';
}

// Must run before ResetModelInstance on a used record: the reset zeroes both pointers without
// releasing them, and the device objects would leak.
static void ReleaseShadowObjects(ModelInstance* pRec) {
    ReleaseDeviceObject(&pRec->m_pShadowVB);
    ReleaseDeviceObject(&pRec->m_pShadowAux);
}

// ---- Access ----

bool IsModelIndex(int index) { return index >= 0 && index < MAX_MODEL_INSTANCES; }

// All outside indices share one scratch record, so a second such call wipes what was written
// through the first pointer. Its m_iIndex of 2500 lets a caller tell it from a table record.
ModelInstance* GetModelInstance(int index) {
    if (IsModelIndex(index)) return &g_aModelInstances[index];
    ResetModelInstance(&s_ScratchInstance);
    s_ScratchInstance.m_iIndex = MODEL_NONE;
    return &s_ScratchInstance;
}

void ResetModelInstance(ModelInstance* pRec) {
    // The zero fill covers every flag, counter and name; the assignments below are just the fields
    // whose "none" or neutral value is not zero.
    std::memset(static_cast<void*>(pRec), 0, sizeof(*pRec));
    pRec->m_iMesh = MESH_NONE;
    pRec->m_iTexture = MODEL_TEXTURE_NONE;
    pRec->m_iId = -1;
    pRec->m_byHitFace = MODEL_HITFACE_NONE;
    for (int i = 0; i < MODEL_LINKS; ++i) pRec->m_aiLink[i] = -1;
    pRec->m_vScale = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
    D3DXMatrixIdentity(&pRec->m_matWorld);
}

// ---- Life cycle ----

int CreateModelInstance(const char* meshName, const char* texName, float x, float y, float z, float rx, float ry,
                        float rz, float scale) {
    int index = 0;
    while (index < MAX_MODEL_INSTANCES && g_aModelInstances[index].m_bInUse) ++index;
    if (index == MAX_MODEL_INSTANCES) {
        DebugLog("MAX MODELS REACHED!!!");
        return MODEL_NONE;
    }
    // The name is resolved before the record is touched, so a failed lookup leaves the free record
    // as it was.
    int slot = FindMeshByName(meshName);
    if (slot == MESH_NONE) return MODEL_NONE;   // the slot stays free, nothing reported

    ModelInstance* r = &g_aModelInstances[index];
    // A fresh record: nothing of the previous occupant (texture, animation, counters) survives.
    ReleaseShadowObjects(r);
    ResetModelInstance(r);
    r->m_bInUse = 1;
    r->m_iMesh = slot;
    // Keeps the caller's spelling of the name, which is the text FindNthModelByMesh later
    // compares.
    CopyName(r->m_szMesh, meshName);
    r->m_bInView = 1;
    r->m_bVisible = 1;
    r->m_iIndex = index;
    r->m_iRenderKind = 0;

    // With a null or empty name this does nothing, and the 1000 set by the reset stays: the model
    // draws with whatever texture is current.
    SetModelTexture(index, texName);

    r->m_vPos = D3DXVECTOR3(x, y, z);
    r->m_vRot = D3DXVECTOR3(rx, ry, rz);
    r->m_vScale = D3DXVECTOR3(scale, scale, scale);
    r->m_fShadowScale = scale;
    r->m_vShadowPos = r->m_vPos;

    // The box starts at (1000,1000,1000)-(0,0,0) and keeps those bounds; vertices below the
    // ground do not count in y.
    D3DXVECTOR3 bmin(1000.0f, 1000.0f, 1000.0f), bmax(0.0f, 0.0f, 0.0f);
    // Traced example: vertices with x from -8 to -3 give a box from -8 to 0 in x, because the
    // maximum starts at 0. Heights of -5 and 20 give 20 for both y bounds, as -5 is skipped.
    const CMesh* mesh = GetMesh(slot);
    if (mesh && mesh->m_pVertices) {
        for (int i = 0; i < mesh->m_nVertexCount; ++i) {
            const D3DXVECTOR3& p = mesh->m_pVertices[i].p;
            if (p.x < bmin.x) bmin.x = p.x;
            if (p.x > bmax.x) bmax.x = p.x;
            if (p.z < bmin.z) bmin.z = p.z;
            if (p.z > bmax.z) bmax.z = p.z;
            if (p.y >= 0.0f) {
                if (p.y < bmin.y) bmin.y = p.y;
                if (p.y > bmax.y) bmax.y = p.y;
            }
        }
    }
    r->m_vMeshBoxMin = bmin;
    r->m_vMeshBoxMax = bmax;

    D3DXVECTOR3 centre;
    float radius = 0.0f;
    // The radius passed in acts as a lower limit, so it has to start at 0 here.
    ComputeMeshBoundingRadius(&centre, &radius, slot);
    // The larger of the two measures is kept. A slot without vertices of its own keeps the
    // starting box, whose half diagonal is about 866, so that becomes its unscaled radius.
    float halfDiagonal = VecLength(bmax - bmin) / 2.0f;
    if (halfDiagonal > radius) radius = halfDiagonal;
    r->m_fRadius = radius;

    // Needs the mesh box and the unscaled radius stored above. It leaves m_vScale alone, which is
    // why that was set separately.
    SetModelScale(index, scale);
    SetModelLodLevel(r, 0);
    ComputeModelBoxPoints(r);
    r->m_bWorldValid = 0;
    // Position, rotation and scale must be final by now. The world faces computed next are read
    // from the matrix this call builds, and with a device present its world transform changes too.
    ApplyModelWorldMatrix(r, 0);
    ComputeModelWorldBoxPoints(r);
    return index;
}

// Clearing m_bInUse is what returns the index to the pool; the next creation there resets the
// remaining fields.
int FreeModelInstance(int index) {
    if (!IsModelIndex(index)) return 0;
    ModelInstance* r = &g_aModelInstances[index];
    r->m_bInUse = 0;
    r->m_iObjectType = 0;
    ReleaseShadowObjects(r);
    return 1;
}

void FreeAllModelInstances() {
    for (int i = 0; i < MAX_MODEL_INSTANCES; ++i) FreeModelInstance(i);
}

// ---- Lookups ----

int FindModelByMesh(const char* meshName) { return FindNthModelByMesh(meshName, 1); }

// The count drops only on a live record with the same name, thanks to the short-circuit. With n =
// 2 and matches at 4 and 9, index 4 lowers n to 1 and index 9 lowers it to 0 and is returned. The
// comparison is case-sensitive.
int FindNthModelByMesh(const char* meshName, int n) {
    if (!meshName) return MODEL_NONE;
    if (n < 1) n = 1;
    for (int i = 0; i < MAX_MODEL_INSTANCES; ++i) {
        const ModelInstance& r = g_aModelInstances[i];
        if (r.m_bInUse && std::strcmp(r.m_szMesh, meshName) == 0 && --n == 0) return i;
    }
    return MODEL_NONE;
}

// ---- Changes ----

void SetModelVisible(int index, uint8_t flag) {
    if (!IsModelIndex(index)) return;
    g_aModelInstances[index].m_bVisible = flag;
    // The in-view flag follows at once and is reduced to 0 or 1, while m_bVisible keeps the
    // caller's value.
    g_aModelInstances[index].m_bInView = flag != 0;
}

// A null or empty name keeps the current texture. An unknown name is still stored but sets the
// slot to 1000 and returns 0.
int SetModelTexture(int index, const char* texName) {
    if (!IsModelIndex(index) || !texName || !texName[0]) return 0;
    ModelInstance* r = &g_aModelInstances[index];
    r->m_iTexture = FindMeshByName(texName);
    CopyName(r->m_szTexture, texName);
    return r->m_iTexture != MESH_NONE ? 1 : 0;
}

void SetModelScale(int index, float scale) {
    if (!IsModelIndex(index)) return;
    ModelInstance* r = &g_aModelInstances[index];
    // The box is derived afresh from the unscaled one, so repeated calls do not compound it,
    // unlike the radius below.
    r->m_vBoxMin = r->m_vMeshBoxMin * scale;
    r->m_vBoxMax = r->m_vMeshBoxMax * scale;
    r->m_fRadius = r->m_fRadius * scale;   // compounds: only creation calls it
}

void MarkModelMoved(ModelInstance* pRec) {
    if (!pRec) return;
    pRec->m_bWorldValid = 0;
    pRec->m_bMoved = 1;
    if (pRec->m_bCastShadow) pRec->m_bShadowDirty = 1;
}

void SetModelPosition(int index, float x, float y, float z) {
    if (!IsModelIndex(index)) return;
    g_aModelInstances[index].m_vPos = D3DXVECTOR3(x, y, z);
    MarkModelMoved(&g_aModelInstances[index]);
}

void SetModelRotation(int index, float rx, float ry, float rz) {
    if (!IsModelIndex(index)) return;
    g_aModelInstances[index].m_vRot = D3DXVECTOR3(rx, ry, rz);
    MarkModelMoved(&g_aModelInstances[index]);   // else the cached matrix would keep the old turn
}

void SetModelLink(ModelInstance* pRec, int i, int value) {
    if (!pRec || i < 0 || i >= MODEL_LINKS) return;
    pRec->m_aiLink[i] = value;
}

int GetModelLink(const ModelInstance* pRec, int i) {
    if (!pRec || i < 0 || i >= MODEL_LINKS) return -1;
    return pRec->m_aiLink[i];
}

// ---- World matrix, bounds, draw path ----

void ComputeModelWorldMatrix(const ModelInstance* pRec, D3DXMATRIX* pOut) {
    D3DXMATRIX st;
    D3DXMatrixTranslation(&st, pRec->m_vPos.x, pRec->m_vPos.y, pRec->m_vPos.z);
    // A translation matrix has ones on its diagonal, so writing the scale there yields scale
    // followed by translation without a multiplication. A point at x = 3 with scale 2 and position
    // 10 lands at 16.
    st._11 = pRec->m_vScale.x;
    st._22 = pRec->m_vScale.y;
    st._33 = pRec->m_vScale.z;
    const D3DXVECTOR3& rot = pRec->m_vRot;
    if (rot.x == 0.0f && rot.z == 0.0f) {
        if (rot.y == 0.0f) {
            *pOut = st;
            return;
        }
        D3DXMATRIX ry;
        D3DXMatrixRotationY(&ry, rot.y);
        // The turn comes before the scale, so unequal scale factors stretch the model along the
        // world axes, not along its own turned axes.
        D3DXMatrixMultiply(pOut, &ry, &st);
        return;
    }
    D3DXMATRIX rz, rx, ry, m;
    D3DXMatrixRotationZ(&rz, rot.z);
    D3DXMatrixRotationX(&rx, rot.x);
    D3DXMatrixRotationY(&ry, rot.y);
    D3DXMatrixMultiply(&m, &rz, &rx);
    D3DXMatrixMultiply(&m, &m, &ry);
    D3DXMatrixMultiply(pOut, &m, &st);
}

void ApplyModelWorldMatrix(ModelInstance* pRec, int keepY) {
    // keepY would lower the translation by a y offset the record never has: no effect.
    (void)keepY;
    if (!pRec) return;
    if (!pRec->m_bWorldValid) {
        ComputeModelWorldMatrix(pRec, &pRec->m_matWorld);
        pRec->m_bWorldValid = 1;
    }
    // Sent even when the cached matrix was still valid, because the device's world transform is
    // shared by all instances and may hold another one's matrix.
    if (g_pfnSetDeviceTransform) g_pfnSetDeviceTransform(KTS_WORLD, pRec->m_matWorld);
}

// Only -1 forces the library mesh. Any other level selects kind 1 if the slot has both own
// buffers, else kind 0.
void SetModelLodLevel(ModelInstance* pRec, int level) {
    if (!pRec || pRec->m_iRenderKind >= 2) return;   // shader kinds are chosen elsewhere
    if (level == -1) {
        pRec->m_iRenderKind = 0;
        return;
    }
    const CMesh* mesh = GetMesh(pRec->m_iMesh);
    pRec->m_iRenderKind = (mesh && mesh->HasOwnBuffers()) ? 1 : 0;
}

// The centre is the average over the index list, so a vertex shared by several triangles weighs
// once per use. The value in pRadius on entry is a minimum that the result can only raise.
void ComputeMeshBoundingRadius(D3DXVECTOR3* pCentre, float* pRadius, int meshSlot) {
    D3DXVECTOR3 centre(0.0f, 0.0f, 0.0f);
    const CMesh* mesh = GetMesh(meshSlot);
    int counted = 0;
    if (mesh && mesh->m_pIndices && mesh->m_pVertices) {
        D3DXVECTOR3 sum(0.0f, 0.0f, 0.0f);
        for (int i = 0; i < mesh->m_nIndexCount; ++i) {
            int v = mesh->m_pIndices[i];
            if (v >= mesh->m_nVertexCount) continue;   // a damaged index points nowhere
            sum += mesh->m_pVertices[v].p;
            ++counted;
        }
        if (counted > 0) centre = sum / static_cast<float>(counted);
    }
    // Tiny or undefined components count as 0.
    if (!(std::fabs(centre.x) >= 0.000001f)) centre.x = 0.0f;
    // The negated comparison is also true for NaN, which a plain "less than" would let through.
    if (!(std::fabs(centre.y) >= 0.000001f)) centre.y = 0.0f;
    if (!(std::fabs(centre.z) >= 0.000001f)) centre.z = 0.0f;

    float radius = pRadius ? *pRadius : 0.0f;
    // A positive count proves that the mesh and both its arrays exist, so they are not checked
    // again.
    if (counted > 0) {
        for (int i = 0; i < mesh->m_nIndexCount; ++i) {
            int v = mesh->m_pIndices[i];
            if (v >= mesh->m_nVertexCount) continue;
            float d = PointDistance(centre, mesh->m_pVertices[v].p);
            if (d > radius) radius = d;
        }
    }
    if (pCentre) *pCentre = centre;
    if (pRadius) *pRadius = radius;
}

// Built from the unscaled box because the world matrix already contains the scale. Sides 0 to 3
// are min x, max z, max x and min z. Point 0 is the top middle and points 1 and 2 the bottom
// corners; this order makes each plane's normal point outwards, and ModelHitsBoxFace relies on
// both.
void ComputeModelBoxPoints(ModelInstance* pRec) {
    if (!pRec) return;
    const D3DXVECTOR3 m = pRec->m_vMeshBoxMin, M = pRec->m_vMeshBoxMax;
    float midX = (m.x + M.x) / 2.0f, midZ = (m.z + M.z) / 2.0f;
    BoxFaceTriangle* f = pRec->m_aLocalFaces;
    f[0].p[0] = D3DXVECTOR3(m.x, M.y, midZ);
    f[0].p[1] = D3DXVECTOR3(m.x, m.y, m.z);
    f[0].p[2] = D3DXVECTOR3(m.x, m.y, M.z);
    f[1].p[0] = D3DXVECTOR3(midX, M.y, M.z);
    f[1].p[1] = D3DXVECTOR3(m.x, m.y, M.z);
    f[1].p[2] = D3DXVECTOR3(M.x, m.y, M.z);
    f[2].p[0] = D3DXVECTOR3(M.x, M.y, midZ);
    f[2].p[1] = D3DXVECTOR3(M.x, m.y, M.z);
    f[2].p[2] = D3DXVECTOR3(M.x, m.y, m.z);
    f[3].p[0] = D3DXVECTOR3(midX, M.y, m.z);
    f[3].p[1] = D3DXVECTOR3(M.x, m.y, m.z);
    f[3].p[2] = D3DXVECTOR3(m.x, m.y, m.z);
}

void ComputeModelWorldBoxPoints(ModelInstance* pRec) {
    if (!pRec) return;
    const D3DXMATRIX& w = pRec->m_matWorld;
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 3; ++j) {
            const D3DXVECTOR3& p = pRec->m_aLocalFaces[k].p[j];
            // This is the divisor of the coordinate transform; it is 1 for the matrices
            // ComputeModelWorldMatrix builds.
            float ww = p.x * w._14 + p.y * w._24 + p.z * w._34 + w._44;
            D3DXVECTOR3& out = pRec->m_aWorldFaces[k].p[j];
            if (std::fabs(ww) >= 0.00001f) D3DXVec3TransformCoord(&out, &p, &w);   // else left as it was
            // Keeps the faces from reaching below the ground plane, y = 0.
            if (out.y < 0.0f) out.y = 0.0f;
        }
}

void EmptySceneHook1(int) {}
void EmptySceneHook2(int) {}

// ---- Facing ----

void FaceModelTowards(ModelInstance* pRec, const D3DXVECTOR3& from) {
    if (!pRec) return;
    D3DXVECTOR3 d = pRec->m_vPos - from;
    // The angle is measured from +z towards +x: an instance at (10, 0, 0) seen from the origin
    // gets a quarter turn. Directly above or below there is no ground direction, so the heading is
    // 0.
    float yaw = (d.x == 0.0f && d.z == 0.0f) ? 0.0f : KAtan2(d.x, d.z);
    // Any tilt about x or z is dropped, so the model stands upright.
    pRec->m_vRot = D3DXVECTOR3(0.0f, yaw, 0.0f);
    pRec->m_bWorldValid = 0;
}

void FaceEye(int index) {
    if (!IsModelIndex(index)) return;
    FaceModelTowards(&g_aModelInstances[index], g_vEye);
}

void FaceEyeAll(int flag) {
    if (!flag) return;
    for (int i = 0; i < MAX_MODEL_INSTANCES; ++i) {
        ModelInstance& r = g_aModelInstances[i];
        if (r.m_bInUse && r.m_bInView && r.m_bBillboard) FaceModelTowards(&r, g_vEye);
    }
}

// ---- Tests between instances ----

int ModelsOverlap(int a, int b) {
    if (!IsModelIndex(a) || !IsModelIndex(b)) return 0;
    const ModelInstance& A = g_aModelInstances[a];
    const ModelInstance& B = g_aModelInstances[b];
    // Spheres that just touch count: radii 3 and 4 at distance 7 give 1. They are centred on the
    // positions, not on the box centres, and m_bInUse is not tested.
    return PointDistance(A.m_vPos, B.m_vPos) <= A.m_fRadius + B.m_fRadius ? 1 : 0;
}

// After the sphere test, looks for one of a's twelve world face points behind all four side planes
// of b. A corner of b inside a is not looked for, so swapping the arguments can change the result.
int ModelHitsBoxFace(int a, int b) {
    if (!ModelsOverlap(a, b)) return 0;
    ModelInstance& A = g_aModelInstances[a];
    ModelInstance& B = g_aModelInstances[b];
    A.m_byHitFace = MODEL_HITFACE_NONE;
    D3DXPLANE planes[4];
    for (int k = 0; k < 4; ++k)
        D3DXPlaneFromPoints(&planes[k], &B.m_aWorldFaces[k].p[0], &B.m_aWorldFaces[k].p[1],
                            &B.m_aWorldFaces[k].p[2]);
    for (int f = 0; f < 4; ++f)
        for (int j = 0; j < 3; ++j) {
            const D3DXVECTOR3& p = A.m_aWorldFaces[f].p[j];
            bool inFront = false;
            // Normals point outwards, so a clearly positive distance from one plane already puts
            // the point outside. Points within 0.001 of a plane count as inside.
            for (int k = 0; k < 4 && !inFront; ++k) inFront = D3DXPlaneDotCoord(&planes[k], &p) > 0.001f;
            if (inFront) continue;
            // Inside b: the face whose bottom edge is nearest a's position was hit.
            int best = 0;
            float bestDist = 0.0f;
            for (int k = 0; k < 4; ++k) {
                // Points 1 and 2 are the bottom corners. On equal distances the lower face number
                // wins.
                D3DXVECTOR3 mid = (B.m_aWorldFaces[k].p[1] + B.m_aWorldFaces[k].p[2]) / 2.0f;
                float d = PointDistance(A.m_vPos, mid);
                if (k == 0 || d < bestDist) {
                    best = k;
                    bestDist = d;
                }
            }
            B.m_byHitFace = static_cast<uint8_t>(best);
            return 1;
        }
    return 0;
}

// Stops at the lowest live index with this id, so duplicates further on are untouched. Only
// m_bInView changes; m_bVisible stays.
static void SetInViewById(int id, uint8_t inView) {
    for (int i = 0; i < MAX_MODEL_INSTANCES; ++i) {
        ModelInstance& r = g_aModelInstances[i];
        if (r.m_bInUse && r.m_iId == id) {
            r.m_bInView = inView;
            return;
        }
    }
}

void ShowModelById(int id) { SetInViewById(id, 1); }
void HideModelById(int id) { SetInViewById(id, 0); }

// 1 means p lies on the side the normal (b - a) x (c - a) points to, -1 the other side, 0 within
// 0.001 of the plane. With a at the origin, b = (0, 0, 1) and c = (1, 0, 0), the point (0, 5, 0)
// gives 1; swapping b and c flips the sign.
int TriangleSide(const D3DXVECTOR3& p, const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c) {
    D3DXPLANE plane;
    D3DXPlaneFromPoints(&plane, &a, &b, &c);
    float d = D3DXPlaneDotCoord(&plane, &p);
    if (d > 0.001f) return 1;
    if (d < -0.001f) return -1;
    return 0;
}

int ChooseModelLodLevel(const ModelInstance* pRec, float fps, bool bFogOn, int iSpare10) {
    if (!pRec) return 0;
    float d = PointDistance(pRec->m_vPos, g_vEye);
    // Tested first, so a far model in fog gets 2 whatever the frame rate. At distance 2000 without
    // fog, the next test gives 1.
    if (d > 1500.0f && bFogOn && iSpare10 != 2) return 2;
    if (fps < 25.0f || d > 500.0f) return 1;
    return 0;
}

void ChooseModelLod(ModelInstance* pRec, float fps, bool bFogOn, int iSpare10) {
    if (!pRec) return;
    SetModelLodLevel(pRec, ChooseModelLodLevel(pRec, fps, bFogOn, iSpare10));
}

// Passing -1 puts every live instance of kind 0 or 1 on its library mesh; kinds 2 and up keep
// theirs.
void ChooseAllModelLods(int level) {
    for (int i = 0; i < MAX_MODEL_INSTANCES; ++i)
        if (g_aModelInstances[i].m_bInUse) SetModelLodLevel(&g_aModelInstances[i], level);
}

// ---- Cull cache ----

void SpoilCullCache() { g_vCachedLookAt = CULL_CACHE_SPOILED_LOOKAT; }
