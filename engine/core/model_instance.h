// The model-instance pool: 2500 placed copies of mesh-slot models, addressed by index, with
// 2500 meaning none everywhere. Creation always takes the lowest free index, so a screen that
// creates the same instances in the same order gets the same indices (saved games rely on it).
//
// Movers: whoever changes m_vPos, m_vRot or m_vScale of a live instance clears m_bWorldValid
// and sets m_bMoved, and a shadow caster also gets m_bShadowDirty; MarkModelMoved does all
// three.
//
// Indices from outside (failed creations keep 2500) are never used to index the table
// directly: GetModelInstance hands out a scratch record for anything outside 0-2499, and
// every operation taking an index or a record checks it.
#pragma once
#include <cstdint>
#include "platform/d3dx/d3dx_math.h"
#include "engine/core/device_hooks.h"

constexpr int MAX_MODEL_INSTANCES = 2500;
constexpr int MODEL_NONE = 2500;
constexpr int MODEL_ANIM_SLOTS = 17;     // morph-animation slots per instance
constexpr int MODEL_LINKS = 10;
constexpr int MODEL_TEXTURE_NONE = 1000; // m_iTexture: keep whatever texture is set
constexpr int MODEL_NAME_LEN = 260;
constexpr uint8_t MODEL_HITFACE_NONE = 255;
constexpr float BILLBOARD_DRAW_DISTANCE = 500.0f;

// One triangle per vertical side of a model's box: two bottom corners and the top middle.
struct BoxFaceTriangle {
    D3DXVECTOR3 p[3];
};

struct ModelInstance {
    uint8_t m_bInUse;
    int32_t m_iRenderKind;        // 0 library mesh, 1 own buffers, 2-6 shader kinds (5 morph)
    int32_t m_iMesh;              // mesh slot of the model
    int32_t m_iTexture;           // mesh slot whose texture 0 is set before drawing; 1000 none
    int32_t m_bCastShadow;
    D3DXVECTOR3 m_vPos;           // x, y (up), z
    D3DXVECTOR3 m_vRot;           // about x, y (the heading), z; radians
    D3DXVECTOR3 m_vScale;
    char m_szMesh[MODEL_NAME_LEN];
    char m_szTexture[MODEL_NAME_LEN];
    D3DXMATRIX m_matWorld;
    uint8_t m_bWorldValid;
    uint8_t m_bMoved;             // moved since the cull pass last looked at it
    int32_t m_iIndex;
    int32_t m_iId;                // user id, -1
    int32_t m_iObjectType;        // from the placement file; 11 level, 31 optional, 1 no shadow
    uint8_t m_bAlphaBlend;
    uint8_t m_bInView;            // drawn this frame
    uint8_t m_bMorph;             // morph animation running
    int32_t m_iMorphSlot;
    int32_t m_aiFrame[MODEL_ANIM_SLOTS];
    int32_t m_aiNextFrame[MODEL_ANIM_SLOTS];
    float m_afBlend[MODEL_ANIM_SLOTS];
    float m_afTime[MODEL_ANIM_SLOTS];
    float m_afFrameScale[MODEL_ANIM_SLOTS];
    int32_t m_nLoopLimit;         // 0 = endless
    int32_t m_nLoopsDone;
    float m_fRadius;              // already scaled
    D3DXVECTOR3 m_vBoxMin;        // mesh box times the scale
    D3DXVECTOR3 m_vBoxMax;
    D3DXVECTOR3 m_vMeshBoxMin;    // as measured on the mesh slot (unscaled)
    D3DXVECTOR3 m_vMeshBoxMax;
    int32_t m_aiLink[MODEL_LINKS];    // -1 none; stored, never read
    BoxFaceTriangle m_aLocalFaces[4];
    BoxFaceTriangle m_aWorldFaces[4];
    uint8_t m_byHitFace;          // 0-3, 255 none
    KDeviceObject* m_pShadowAux;  // released and cleared with m_pShadowVB
    KDeviceObject* m_pShadowVB;   // cached shadow geometry; owned
    int32_t m_bShadowDirty;
    float m_fShadowScale;
    D3DXVECTOR3 m_vShadowPos;
    float m_fHeightAboveGround;
    uint8_t m_bBillboard;
    uint8_t m_bVisible;           // shown at all (the cull tests only these)
};

// The table (the application object's m_aInstances refers to it).
extern ModelInstance g_aModelInstances[MAX_MODEL_INSTANCES];

// ---- Access ----
bool IsModelIndex(int index);   // 0-2499
// The record of an index 0-2499; anything else (2500 from a failed creation, negatives) gets a
// scratch record, cleared on every such call and never part of the table, so stray writes
// through it do no harm.
ModelInstance* GetModelInstance(int index);
// The record as a fresh occupant gets it before creation applies its values: zeros, no mesh or
// texture (1000), id -1, hit face 255, links -1, scale 1, identity world matrix.
void ResetModelInstance(ModelInstance* pRec);

// ---- Life cycle ----
// Index 0-2499 of the new instance, or 2500: pool full ("MAX MODELS REACHED!!!" in the debug
// output) or no mesh slot of that name (no message); either way nothing changes.
int CreateModelInstance(const char* meshName, const char* texName, float x, float y, float z,
                        float rx, float ry, float rz, float scale);
// 1, or 0 for an index outside 0-2499. Releases the shadow objects.
int FreeModelInstance(int index);
// Frees all 2500 (screen switch, start-up, shut-down).
void FreeAllModelInstances();

// ---- Lookups ----
int FindModelByMesh(const char* meshName);
int FindNthModelByMesh(const char* meshName, int n);   // n counts from 1; n <= 1 the first

// ---- Changes ----
void SetModelVisible(int index, uint8_t flag);
int SetModelTexture(int index, const char* texName);
void SetModelScale(int index, float scale);
void SetModelPosition(int index, float x, float y, float z);
void SetModelRotation(int index, float rx, float ry, float rz);
void MarkModelMoved(ModelInstance* pRec);
void SetModelLink(ModelInstance* pRec, int i, int value);
int GetModelLink(const ModelInstance* pRec, int i);   // -1 for i outside 0-9

// ---- World matrix, bounds, draw path ----
// The world matrix of the record's scale, rotation and position (row vectors): ST alone with
// no rotation, Ry * ST with only a heading, else Rz * Rx * Ry * ST.
void ComputeModelWorldMatrix(const ModelInstance* pRec, D3DXMATRIX* pOut);
// Brings m_matWorld up to date when m_bWorldValid is 0 and hands it to the device's world
// transform (g_pfnSetDeviceTransform; skipped without a device).
void ApplyModelWorldMatrix(ModelInstance* pRec, int keepY);
void SetModelLodLevel(ModelInstance* pRec, int level);
void ComputeMeshBoundingRadius(D3DXVECTOR3* pCentre, float* pRadius, int meshSlot);
void ComputeModelBoxPoints(ModelInstance* pRec);
void ComputeModelWorldBoxPoints(ModelInstance* pRec);
void EmptySceneHook1(int);
void EmptySceneHook2(int);

// ---- Facing ----
// Heading so that the model's +z points along the ground direction from `from` to the instance.
void FaceModelTowards(ModelInstance* pRec, const D3DXVECTOR3& from);
void FaceEye(int index);
void FaceEyeAll(int flag);   // every in-use instance with m_bInView and m_bBillboard

// ---- Tests between instances (the game does not call them) ----
int ModelsOverlap(int a, int b);
int ModelHitsBoxFace(int a, int b);
void ShowModelById(int id);
void HideModelById(int id);
int TriangleSide(const D3DXVECTOR3& p, const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c);
// Level from the eye distance and frame rate: 2 beyond 1500 with fog on and spare10 != 2; 1
// below 25 frames per second or beyond 500; else 0.
int ChooseModelLodLevel(const ModelInstance* pRec, float fps, bool bFogOn, int iSpare10);
void ChooseModelLod(ModelInstance* pRec, float fps, bool bFogOn, int iSpare10);
void ChooseAllModelLods(int level);

// ---- The cull pass's camera cache ----
// Eye and look-at point of the last full cull pass. The screen switch spoils the look-at copy
// with a point no camera uses so the next pass is a full one.
extern D3DXVECTOR3 g_vCachedEye;
extern D3DXVECTOR3 g_vCachedLookAt;
constexpr D3DXVECTOR3 CULL_CACHE_SPOILED_LOOKAT(-5789.17f, 789.19f, -17789.17f);
void SpoilCullCache();
