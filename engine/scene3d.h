// The 3-D scene of the engine: mesh loading and the device copies of the slots, the level lists,
// the placement file, culling and drawing of the model instances, render states, lights and
// vertex shaders, morph animations and planar shadows.
//
// All of it draws on one device, SceneDevice(): the application's device, or the one a test
// or tool set with SetSceneDevice.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/mesh.h"
#include "engine/core/morph_timing.h"
#include "engine/core/model_instance.h"
#include "platform/d3dx/d3dx_math.h"
#include "platform/gfx/device.h"

constexpr HRESULT FWERR_MEDIA_3D = static_cast<HRESULT>(0x8200000Bu);

// ---- The device the scene draws on ----
GfxDevice* SceneDevice();
// A device of its own (tests, tools); null goes back to the application's.
void SetSceneDevice(GfxDevice* pDevice);
// Installs the release and world-transform hooks the plain engine records use.
void InstallSceneDeviceHooks();
// View and projection the scene uses when no application object exists (tests, tools).
extern D3DXMATRIX g_matSceneView;
extern D3DXMATRIX g_matSceneProj;

// ---- Mesh table (mesh_table.cpp) ----
// CMesh::Destroy on all 1000 slots, then the next free slot is 0.
HRESULT FreeAllMeshes();
// The own vertex and index buffers of a slot (level has no effect): 0, or E_FAIL.
HRESULT CreateMeshBuffers(int slot, int recreate, int level);
// The own buffers of an instance's model; on success the instance draws through them (kind 1).
HRESULT CreateInstanceMeshBuffers(int instance);
// The picture loader of the game (TGA/JPEG into texture 0, size and scales set); 0 success.
// Installed by the 2-D code; without it pictures go straight to the general file loader.
extern int (*g_pfnLoadMeshPictureTexture)(CMesh* pMesh, GfxDevice* pDevice, const char* pszFile);
// Draws every subset of a slot's device copy (the frame-hierarchy facility; not used).
HRESULT DrawAllSubsets(CMesh* pMesh);
// Facilities the game does not call: a model whose texture 0 comes from its material's texture
// file (no own geometry), recomputed normals, and the subset draws of the device copy.
HRESULT LoadMeshWithMaterialTexture(CMesh* pMesh, GfxDevice* pDevice, const char* pszFile);
HRESULT ComputeMeshNormals(CMesh* pMesh, DWORD fvf);
HRESULT DrawMeshSubset0(CMesh* pMesh, const CMesh* pTexture);
HRESULT DrawMeshSubsets(CMesh* pMesh, bool bOpaque, bool bAlpha);
// Live device copies and textures made by the mesh loaders (leak checks in tests).
int SceneLiveMeshObjects();

// One draw call and its triangles in the frame statistics.
void SceneCountDraw(int triangles);

// ---- Level lists (level_lists.cpp) ----
// 0, or FWERR_MEDIA when the list cannot be read. See the loading screen for the calling order.
HRESULT LoadLevelList(const char* pszList, uint8_t bCountOnly);
// The names of a list text: each run up to a CR, the CR/LF run after it skipped; a name not
// followed by a CR is dropped; names of 260 characters or more are skipped. Returns the count;
// calls fn for each (fn may be null).
int SplitLevelList(const char* pText, size_t uLength, void (*fn)(const char* name, void* user), void* user);
// The steps of a load pass, for a loader that takes one file a frame: the names of a list
// (false when the file cannot be read or holds no bytes; a list of no names gives true and no
// names), one name loaded into the slot g_nMeshCount (true, and the unit counted, when it
// loaded; the debug line of text 1 or 2 when not), and the device copy of one slot (true, and
// the unit counted, when made).
bool ReadLevelListNames(const char* pszList, std::vector<std::string>* pNames);
bool LoadLevelListName(const char* pszName);
bool RestoreLevelSlot(int slot);
// The frame run after every loaded file (the framework's StepFrame) and the 10 ms pause; tests
// replace them.
extern HRESULT (*g_pfnLevelStepFrame)();
// The load counters (the application's when it exists).
struct LevelLoadState {
    int32_t total, done, listsLeft;
    uint8_t complete;
};
LevelLoadState GetLevelLoadState();
void SetLevelLoadState(const LevelLoadState& s);
extern void (*g_pfnLevelSleep)(int ms);

// ---- Placement file (scene_placement.cpp) ----
// True when the file was read and at least one record made an instance.
bool LoadLevelObjects(const char* pszFile);
// The whole records of a placement file (0 without one): the models it places into an empty pool.
int CountLevelObjects(const char* pszFile);
bool LoadLevelObjectsText(const char* pText, size_t uLength);
void RemoveLevelObjects();
// The unused short form (21 fields, object type 10).
bool LoadShortPlacementFile(const char* pszFile);
// The same from the file's text.
void LoadShortPlacementText(const char* pText, size_t uSize);
extern int g_iShortSameZ, g_iShortZChanges, g_iShortProduct;
constexpr int PLACEMENT_FIELDS = 31;

// ---- Culling and drawing (scene_draw.cpp) ----
extern D3DXMATRIX g_matViewProj;
extern D3DXPLANE g_aFrustumPlanes[6];
extern int32_t g_aiVisibleList[MAX_MODEL_INSTANCES];
extern int32_t g_iVisibleCount;
extern int32_t g_aiDrawList[MAX_MODEL_INSTANCES];
extern int32_t g_iDrawListCount;
extern float g_fDrawDistance;
extern int32_t g_iLastDrawnTexture;
extern int32_t g_iLastDrawnAlpha;
extern int32_t g_iSceneObjectsDrawn;   // counts when no application object exists
extern int32_t g_iScenePolysDrawn;

// 1 when no screen is ready, else 0: the whole scene pass.
int CullModelInstances();
// The scene pass as the frame render calls it (camera matrices already set).
void DrawScene();
void BuildFrustum();
void ExtractFrustumPlanes(D3DXPLANE* pPlanes, const D3DXMATRIX* pM, uint8_t bNormalize);
void FrustumTestInstance(int index);
void AddToDrawList(int index);
void DrawModelInstances();
void DrawModelInstance(ModelInstance* pRec);
void TriangleNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* a, const D3DXVECTOR3* b, const D3DXVECTOR3* c);
float AngleBetween(const D3DXVECTOR3* u, const D3DXVECTOR3* v);
int PlaneSide(const D3DXVECTOR3* p, const D3DXVECTOR3* a, const D3DXVECTOR3* b, const D3DXVECTOR3* c);
bool SegmentPlaneHit(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* a, const D3DXVECTOR3* b,
                     const D3DXVECTOR3* c, D3DXVECTOR3* pOut);
void TriangleCross(D3DXVECTOR3* pOut, const D3DXVECTOR3* a, const D3DXVECTOR3* b, const D3DXVECTOR3* c);
float SignedPlaneDistance(const D3DXVECTOR3* p, const D3DXVECTOR3* a, const D3DXVECTOR3* b, const D3DXVECTOR3* c);
float PlaneDistance(const D3DXVECTOR3* p, const D3DXVECTOR3* a, const D3DXVECTOR3* b, const D3DXVECTOR3* c);
bool SegmentHitsTriangle(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* a, const D3DXVECTOR3* b,
                         const D3DXVECTOR3* c, D3DXVECTOR3* pOut);

// ---- Render states, lights, shaders (render_states.cpp) ----
constexpr int MAX_SCENE_LIGHTS = 50;
extern int32_t g_iBlendMode;
extern int32_t g_iPrevBlendMode;
extern int32_t g_ahVertexShaders[10];
extern float g_fShaderTime;
extern D3DLIGHT8 g_aLights[MAX_SCENE_LIGHTS];
extern int32_t g_abLightInUse[MAX_SCENE_LIGHTS];
extern int32_t g_abLightOn[MAX_SCENE_LIGHTS];
extern int32_t g_nLightCount;
extern int32_t g_iLastLight;
extern uint8_t g_bFogOn;
extern uint8_t g_bShaderLighting;
extern int32_t g_aiFishMesh[2];
extern float g_fFishBlend;

void SetBlendMode(GfxDevice* pDevice, const D3DCAPS8* pCaps, int mode);
// The cache after a device reset: the next SetBlendMode writes its states whatever the mode.
void ResetBlendModeCache();
void InitLights();
void SetupFog();
void ApplyFog();
bool CreateShaders(const char** ppszFailed = nullptr);
void DeleteShaders();
HRESULT LoadShader(const char* pszFile, const DWORD* pDecl, DWORD usage, int kind, int32_t* pHandle);
HRESULT AssembleShaderFile(const char* pszFile, const DWORD* pDecl, DWORD usage, int32_t* pHandle);
void SetMatrixConstant(GfxDevice* pDevice, int reg, const D3DXMATRIX* pM);
void DrawWithShader(ModelInstance* pRec);
void AdvanceEffects();
void UpdateMorphAnimations();
void RefreshVisibleSprites();
int AddPointLight(float x, float y, float z, float range);
void RemovePointLight(int slot);
void SwingLight();
void AdvanceFishTimer();
void SetShaderLighting(bool on);
void RefreshShaderLighting();
// The sprite layer's re-layout of one sprite at its last position (MoveSprite); null: nothing.
extern void (*g_pfnRefreshSprite)(int sprite);
// The scene's part of the device restore (hooks, blend cache reset, lights, the five shaders)
// and of the release (shaders, the device copies of the mesh slots).
bool RestoreScene3D(const char** ppszFailedShader = nullptr);
void ReleaseScene3D();
extern const DWORD g_adwShaderDeclA[];
extern const DWORD g_adwShaderDeclB[];
// The frame time the morph step reads (the framework's m_fFrameTime when the application
// exists; tests set this one).
float SceneFrameTime();
extern float g_fSceneFrameTimeForTests;   // < 0: use the application's

// ---- Morph animations (morph.cpp) ----
constexpr int ANX_VERSION = 7;
extern int32_t g_anMorphVertices[MORPH_SLOTS];
extern int32_t g_anMorphReserved1[MORPH_SLOTS];
extern int32_t g_anMorphReserved2[MORPH_SLOTS];
extern MeshVertex* g_apMorphVertices[MORPH_MAX_FRAMES][MORPH_SLOTS];
extern GfxVertexBuffer* g_apMorphVB[MORPH_MAX_FRAMES][MORPH_SLOTS];

// A checked .anx image: version 7, 0 <= F <= 100, V > 0, durations >= 0, the size exactly the
// header's. Positions are V * max(F, 1) triples.
struct AnxImage {
    int32_t version = 0, nVertices = 0, reserved1 = 0, nFrames = 0, reserved2 = 0;
    int32_t aDurations[MORPH_MAX_FRAMES] = {};   // durations of the F frames
    const uint8_t* positions = nullptr;   // 12 bytes per vertex
};
bool ParseAnx(const uint8_t* pData, size_t uSize, AnxImage* pOut, const char** pWhy);
int LoadAnxAnimation(const char* pszFile, int meshSlot, int animSlot);
// The same from the file's bytes (pszFile names it in messages).
int LoadAnxAnimationBytes(const uint8_t* pData, size_t uSize, const char* pszFile, int meshSlot, int animSlot);
void InitModelMorphState(int instance);
void FreeMorphSlot(int animSlot);
void FreeAllMorphFrames();
// Forgets the tables; what they held is freed first (a match set-up reached without the usual
// clean-up would otherwise leak twelve slots).
void ClearMorphFrameTables();
struct MorphSlotStart {
    const char* file;
    int nextFrame;
    float frameScale;
};
extern const MorphSlotStart g_aMorphSlotStart[12];

// ---- Planar shadows (shadows.cpp) ----
extern float g_fShadowLightAngle;
extern float g_fShadowHeight;
extern float g_fShadowEyeHeight;
extern MeshVertex* g_pShadowScratch;
extern int32_t g_iShadowTextureMesh;
// The shadow option when no application object exists (tests): < 0 reads g_Options.
extern int32_t g_iShadowModeForTests;
float ShadowPlaneHeight(float eyeY);
// The flattened position of one model-space point.
D3DXVECTOR3 FlattenShadowPoint(const D3DXVECTOR3& p, float heading, float heightAbove, float planeHeight);
void RenderModelShadows();
void DrawModelShadow(ModelInstance* pRec);
void FreeShadowScratch();
