// Render states shared by the drawing paths: the blend modes behind their one-entry cache, the
// light table with its one directional light, the five vertex shaders, the shader draw path
// of render kinds 2-6, and the per-frame effect step (shader time, morph timing).
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/app.h"
#include "engine/core/camera.h"
#include "engine/core/options.h"
#include "engine/core/utils.h"
#include "engine/scene3d.h"
#include "platform/d3dx/vshader.h"
#include "platform/win/files.h"

// Gives the device the state that scene drawing relies on and draws the models that need a vertex
// shader. RestoreScene3D sets it up in order: hooks, an unknown blend mode, the light table, then
// the shader handles, which ReleaseScene3D gives back. DrawWithShader fills the shader constants
// from globals holding the shader time, the fish blend and the chosen lights, so the per-frame
// functions that set them have to run before it. A handle of 0 stands for a shader that did not
// load, and models of that kind are not drawn. View, projection and frame time come from the
// application when it exists, otherwise from fallbacks.
constexpr DWORD D3DPCMPCAPS_GREATEREQUAL_3D = 0x00000040;

int32_t g_iBlendMode = 0;
int32_t g_iPrevBlendMode = 0;
// Indexed by render kind minus 2, so entries 0 to 4 serve kinds 2 to 6. An entry of 0 means no
// shader.
int32_t g_ahVertexShaders[10] = {};
float g_fShaderTime = 0.0f;
D3DLIGHT8 g_aLights[MAX_SCENE_LIGHTS];
// In use marks a slot as taken when AddPointLight looks for a free one; on is what
// RefreshShaderLighting asks when it picks lights. The functions here set and clear both together.
int32_t g_abLightInUse[MAX_SCENE_LIGHTS];
int32_t g_abLightOn[MAX_SCENE_LIGHTS];
// Counts the directional light in slot 0 too, so it is 1 right after InitLights.
int32_t g_nLightCount = 0;
int32_t g_iLastLight = 0;
uint8_t g_bFogOn = 0;
uint8_t g_bShaderLighting = 0;
// The two mesh slots that kind 6 blends between, in order; AdvanceFishTimer swaps them. Kind 2
// borrows their textures.
int32_t g_aiFishMesh[2] = {0, 1};
float g_fFishBlend = 0.0f;
float g_fSceneFrameTimeForTests = -1.0f;

// Fog settings (the set-up is never run by the game).
static D3DCOLOR s_dwFogColour = 0xFF526AA5u;
static float s_fFogStart = 0, s_fFogEnd = 0, s_fFogDensity = 1.0f;
static bool s_bTableFog = true, s_bRangeFog = false;
// The shader-lighting mode's state.
static D3DXMATRIX s_matLightViewProj;
// Light slots that get a shader place first when they are on. The chosen list below is what
// DrawWithShader really sends; a 0 in it is an empty place.
static int s_aiPreferredLights[3] = {1, 2, 3};
static int s_aiChosenLights[3] = {1, 2, 3};
static float s_afLightDistance[3] = {2050, 4350, 2300};
static float s_fFishTime = 0.0f;

// One stream of position, normal and one texture coordinate pair: 12 + 12 + 8 = 32 bytes, the
// stride DrawWithShader passes to SetStreamSource.
const DWORD g_adwShaderDeclA[] = {
    D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(1, D3DVSDT_FLOAT3), D3DVSD_REG(2, D3DVSDT_FLOAT2),
    D3DVSD_END(),
};
// The same 32-byte vertex twice, from two streams, so that a shader can blend two frames of a
// model. Registers 0-2 take the first frame and 3-5 the second.
const DWORD g_adwShaderDeclB[] = {
    D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(1, D3DVSDT_FLOAT3), D3DVSD_REG(2, D3DVSDT_FLOAT2),
    D3DVSD_STREAM(1), D3DVSD_REG(3, D3DVSDT_FLOAT3), D3DVSD_REG(4, D3DVSDT_FLOAT3), D3DVSD_REG(5, D3DVSDT_FLOAT2),
    D3DVSD_END(),
};

float SceneFrameTime()
{
    // Zero counts as a set value and stops time; a negative one hands over to the application's
    // frame time.
    if (g_fSceneFrameTimeForTests >= 0.0f) return g_fSceneFrameTimeForTests;
    return GameAppExists() ? g_App.m_fFrameTime : 0.0f;
}

// ---- Blend modes ----

void SetBlendMode(GfxDevice* pDevice, const D3DCAPS8* pCaps, int mode)
{
    // The cache is trusted completely: code that changes these render states directly has to set
    // them itself afterwards or call ResetBlendModeCache, or a later request for the same mode
    // does nothing.
    if (!pDevice || mode == g_iBlendMode) return;
    g_iPrevBlendMode = g_iBlendMode;
    g_iBlendMode = mode;
    if (mode == 1) {
        pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // Without caps the test is taken as supported. It drops pixels whose alpha is below 8 of
        // 255, so nearly transparent ones write neither colour nor depth.
        if (!pCaps || (pCaps->AlphaCmpCaps & D3DPCMPCAPS_GREATEREQUAL_3D)) {
            pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
            pDevice->SetRenderState(D3DRS_ALPHAREF, 8);
            pDevice->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        }
    } else if (mode == 2) {
        // Additive: source and destination are summed at full strength. The alpha test is not
        // touched and stays as the mode before left it.
        pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    } else {
        pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    }
}

// After a reset the device's states are not what the cache believes: no mode is cached.
void ResetBlendModeCache() { g_iBlendMode = -1000; }

// ---- Lights ----

void InitLights()
{
    GfxDevice* dev = SceneDevice();
    for (int i = 0; i < MAX_SCENE_LIGHTS; ++i) {
        g_abLightInUse[i] = 0;
        g_abLightOn[i] = 0;
        // The table may be larger than the number of lights the device takes, so the slot is
        // checked before each device call.
        if (dev && i < GFX_MAX_LIGHTS) dev->LightEnable(static_cast<DWORD>(i), FALSE);
    }
    g_iLastLight = 0;
    g_nLightCount = 1;
    D3DLIGHT8& l = g_aLights[0];
    std::memset(&l, 0, sizeof l);
    // Slot 0 is the one directional light. AddPointLight copies its colours, and slot 0 is never
    // handed out or removed.
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = D3DXCOLOR(0.91f, 0.91f, 0.91f, 0.91f);
    l.Ambient = D3DXCOLOR(0.7f, 0.7f, 0.7f, 0.7f);
    l.Direction = D3DXVECTOR3(0.5f, -0.5f, -0.5f);
    g_abLightInUse[0] = 1;
    g_abLightOn[0] = 1;
    if (dev) {
        dev->SetLight(0, &l);
        dev->LightEnable(0, TRUE);
        dev->SetRenderState(D3DRS_LIGHTING, TRUE);
        dev->SetRenderState(D3DRS_AMBIENT, 0);
    }
    for (int i = 1; i < MAX_SCENE_LIGHTS; ++i) g_abLightInUse[i] = 0;
}

// Takes the lowest free slot from 1 up and returns it for RemovePointLight. A full table returns
// MAX_SCENE_LIGHTS, which RemovePointLight ignores, so a caller can pass the result back
// unchecked.
int AddPointLight(float x, float y, float z, float range)
{
    int slot = MAX_SCENE_LIGHTS;
    for (int i = 1; i < MAX_SCENE_LIGHTS; ++i)
        if (!g_abLightInUse[i]) { slot = i; break; }
    if (slot >= MAX_SCENE_LIGHTS) return MAX_SCENE_LIGHTS;
    // Starting from light 0 gives the new light the same diffuse and ambient colours. It is placed
    // 5 units above the given point, and with only the constant attenuation set to 1 it does not
    // fade with distance inside its range.
    D3DLIGHT8 l = g_aLights[0];
    l.Type = D3DLIGHT_POINT;
    l.Position = D3DXVECTOR3(x, y + 5.0f, z);
    l.Range = range;
    l.Attenuation0 = 1.0f;
    g_aLights[slot] = l;
    g_abLightInUse[slot] = 1;
    g_abLightOn[slot] = 1;
    g_iLastLight = slot;
    ++g_nLightCount;
    GfxDevice* dev = SceneDevice();
    // With shader lighting on, the lights reach the shaders as constants from the table, so the
    // device is not told of the new one.
    if (!g_bShaderLighting && dev && slot < GFX_MAX_LIGHTS) {
        dev->SetLight(static_cast<DWORD>(slot), &l);
        dev->LightEnable(static_cast<DWORD>(slot), TRUE);
    }
    return slot;
}

void RemovePointLight(int slot)
{
    if (slot <= 0 || slot >= MAX_SCENE_LIGHTS) return;
    GfxDevice* dev = SceneDevice();
    if (dev && slot < GFX_MAX_LIGHTS) dev->LightEnable(static_cast<DWORD>(slot), FALSE);
    // The count drops only for a slot in use, so removing the same light twice does not count it
    // down twice.
    if (g_abLightInUse[slot]) --g_nLightCount;
    g_abLightInUse[slot] = 0;
    g_abLightOn[slot] = 0;
}

// Swings light 0 back and forth along z between -1 and 1, one step per call. From the starting
// -0.5 at a speed scale of 1 it takes about 100 steps of 0.015 to reach 1, where it is clamped and
// turns round. The direction is not kept at unit length; ObjectLight normalises it for the
// shaders.
void SwingLight()
{
    static float dir = 1.0f;
    D3DLIGHT8& l = g_aLights[0];
    l.Direction.z += 0.015f * g_fSpeedScale * dir;
    if (l.Direction.z > 1.0f) { l.Direction.z = 1.0f; dir = -1.0f; }
    if (l.Direction.z < -1.0f) { l.Direction.z = -1.0f; dir = 1.0f; }
    if (GfxDevice* dev = SceneDevice()) dev->SetLight(0, &l);
}

void AdvanceFishTimer()
{
    s_fFishTime += SceneFrameTime();
    // A loop, because a long frame can span several half seconds. With 1.2 seconds on the timer
    // the pair swaps twice, 0.2 stays, and the blend becomes 1 - 0.2 / 0.5 = 0.6.
    while (s_fFishTime >= 0.5f) {
        s_fFishTime -= 0.5f;
        g_aiFishMesh[0] ^= 1;
        g_aiFishMesh[1] ^= 1;
    }
    // Falls from 1 towards 0 within each half second and returns to 1 at the swap. As the swap
    // also exchanges the two meshes, the movement runs on without a jump.
    g_fFishBlend = 1.0f - s_fFishTime / 0.5f;
}

// Device lighting is the opposite of this mode, since the shaders compute the light themselves.
// Switching off restores only the flag and D3DRS_LIGHTING; the fog flag and the chosen lights stay
// as they are.
void SetShaderLighting(bool on)
{
    GfxDevice* dev = SceneDevice();
    g_bShaderLighting = on ? 1 : 0;
    if (dev) dev->SetRenderState(D3DRS_LIGHTING, on ? FALSE : TRUE);
    if (on) {
        s_afLightDistance[0] = 2050; s_afLightDistance[1] = 4350; s_afLightDistance[2] = 2300;
        g_bFogOn = 1;
        for (int i = 0; i < 3; ++i) s_aiChosenLights[i] = s_aiPreferredLights[i];
    }
}

// Before the first draw of a frame in the shader-lighting mode: its matrix and the three lights
// (the preferred ones still on, then the highest-numbered lights on for the places left).
void RefreshShaderLighting()
{
    // Kept for the whole frame: kind 3 multiplies its world matrix by this one instead of the
    // current view and projection.
    D3DXMatrixMultiply(&s_matLightViewProj, &(GameAppExists() ? g_App.m_matView : g_matSceneView),
                       &(GameAppExists() ? g_App.m_matProj : g_matSceneProj));
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        int j = s_aiPreferredLights[i];
        if (j > 0 && j < MAX_SCENE_LIGHTS && g_abLightOn[j]) s_aiChosenLights[n++] = j;
    }
    // Fills the places left from the highest slot down, skipping lights already taken. With 1 and
    // 3 on, 2 off and 5 the highest other light on, the result is 1, 3, 5. Places still empty get
    // 0, which DrawWithShader sends as switched off.
    for (int j = MAX_SCENE_LIGHTS - 1; j > 0 && n < 3; --j) {
        bool taken = false;
        for (int k = 0; k < n; ++k) taken = taken || s_aiChosenLights[k] == j;
        if (g_abLightOn[j] && !taken) s_aiChosenLights[n++] = j;
    }
    while (n < 3) s_aiChosenLights[n++] = 0;
}

// ---- Fog ----

void SetupFog()
{
    GfxDevice* dev = SceneDevice();
    D3DCAPS8 caps{};
    if (dev) dev->GetDeviceCaps(&caps);
    s_dwFogColour = 0xFF526AA5u;
    s_fFogDensity = 1.0f;
    // 41 and 87 percent of the way through a depth range of 1 to 2000, about 820.6 and 1740.1.
    s_fFogStart = 1.0f + 0.41f * (2000.0f - 1.0f);
    s_fFogEnd = 1.0f + 0.87f * (2000.0f - 1.0f);
    // Table fog, vertex fog or none, by the options' spare field (w-fog decides start and end).
    const int mode = g_Options.m_iSpare10;
    // Without a device the caps stay zero, so this branch is taken as well.
    if (!(caps.RasterCaps & 0x00100000u)) {   // no w-fog: depth-based values
        s_fFogStart = 0.41f;
        s_fFogEnd = 0.87f;
    }
    // Mode 0 is table fog, mode 1 is vertex fog by range, and other values leave fog off.
    s_bTableFog = mode == 0;
    s_bRangeFog = mode == 1;
    g_bFogOn = (mode == 0 || mode == 1) ? 1 : 0;
}

// Sends the stored settings whatever g_bFogOn says, so the caller decides whether fog is wanted.
void ApplyFog()
{
    GfxDevice* dev = SceneDevice();
    if (!dev) return;
    dev->SetRenderState(D3DRS_FOGENABLE, TRUE);
    dev->SetRenderState(D3DRS_FOGCOLOR, s_dwFogColour);
    // These render states take a DWORD holding the bits of a float, so a plain integer conversion
    // would give wrong distances.
    dev->SetRenderState(D3DRS_FOGSTART, FloatToDword(s_fFogStart));
    dev->SetRenderState(D3DRS_FOGEND, FloatToDword(s_fFogEnd));
    dev->SetRenderState(D3DRS_FOGDENSITY, FloatToDword(s_fFogDensity));
    if (s_bTableFog) {
        // The other kind of fog is set to none first, so that table and vertex fog are not both
        // active.
        dev->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
        dev->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    } else {
        dev->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
        dev->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
        dev->SetRenderState(D3DRS_RANGEFOGENABLE, s_bRangeFog ? TRUE : FALSE);
    }
}

// ---- Shaders ----

HRESULT AssembleShaderFile(const char* pszFile, const DWORD* pDecl, DWORD usage, int32_t* pHandle)
{
    // The text is held in one shared global buffer, so it is freed on both the failing and the
    // normal path before another file is read.
    if (!ReadShaderFile(pszFile) || g_iShaderFileSize <= 0) {
        DebugLogArg("Could not find Shader", pszFile);
        FreeShaderFile();
        return E_FAIL;
    }
    // The last byte (the final line break) is not assembled.
    D3DXBuffer* tokens = nullptr;
    D3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXAssembleShader(g_pShaderFileData, static_cast<UINT>(g_iShaderFileSize - 1), 0, nullptr, &tokens,
                                    &errors);
    FreeShaderFile();
    if (FAILED(hr)) {
        DebugLogArg("Failed to assemble Shader", pszFile);
        if (errors) {
            DebugLogArg(static_cast<const char*>(errors->GetBufferPointer()), pszFile);
            errors->Release();
        }
        if (tokens) tokens->Release();
        return E_FAIL;
    }
    GfxDevice* dev = SceneDevice();
    DWORD handle = 0;
    hr = dev ? dev->CreateVertexShader(pDecl, static_cast<const DWORD*>(tokens->GetBufferPointer()), &handle, usage)
             : E_FAIL;
    tokens->Release();
    if (errors) errors->Release();
    // A handle of 0 is refused even when the call succeeds, because 0 means no shader in the
    // table.
    if (FAILED(hr) || handle == 0) {
        // Reported as a failure (the others are still loaded).
        DebugLogArg("Failed to create Shader", pszFile);
        *pHandle = 0;
        return E_FAIL;
    }
    *pHandle = static_cast<int32_t>(handle);
    return S_OK;
}

// Picks the route by name: a name containing ".vso" is read as ready-made shader tokens, and other
// names are assembled from text. Except when creating the shader from text fails, which stores 0,
// a failure leaves the handle as it was, so the caller clears it first.
HRESULT LoadShader(const char* pszFile, const DWORD* pDecl, DWORD usage, int kind, int32_t* pHandle)
{
    if (!pszFile || !pHandle) return E_FAIL;
    if (!std::strstr(pszFile, ".vso")) return AssembleShaderFile(pszFile, pDecl, usage, pHandle);
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(pszFile, bytes) || bytes.empty()) {
        DebugLogArg("Could not find Shader", pszFile);
        return E_FAIL;
    }
    // Tokens are 4 bytes each, so a file of another length is cut off or no token file at all.
    if (bytes.size() % 4 != 0) {
        DebugLogArg("Failed to allocate memory for Shader", pszFile);
        return E_FAIL;
    }
    std::vector<DWORD> tokens(bytes.size() / 4);
    std::memcpy(tokens.data(), bytes.data(), bytes.size());
    GfxDevice* dev = SceneDevice();
    DWORD handle = 0;
    HRESULT hr = E_FAIL;
    // Kind 0 is the one kind that creates a shader here; other values fall through to the failure
    // below.
    if (kind == 0 && dev) {
        // A stream that is no program is refused before the device sees it.
        VsProgram prog;
        if (VsDecode(tokens.data(), tokens.size(), &prog, nullptr)) hr = dev->CreateVertexShader(pDecl, tokens.data(), &handle, usage);
    }
    if (FAILED(hr) || handle == 0) {
        DebugLogArg("Failed to create shader", pszFile);
        return E_FAIL;
    }
    *pHandle = static_cast<int32_t>(handle);
    return S_OK;
}

// Returns true only when all five load, and reports the first file that failed; the name is left
// alone on success.
bool CreateShaders(const char** ppszFailed)
{
    D3DXInstallVertexProgramTranslator();
    // Clears the handles without deleting them, so DeleteShaders has to run first if shaders are
    // loaded, as RestoreScene3D does.
    for (int32_t& h : g_ahVertexShaders) h = 0;
    struct Entry {
        const char* file;
        const DWORD* decl;
    } const files[5] = {
        {"shader\\membrane.nvv", g_adwShaderDeclA}, {"shader\\stand.nvv", g_adwShaderDeclA},
        {"shader\\halo1.nvv", g_adwShaderDeclA},    {"shader\\morph.nvv", g_adwShaderDeclB},
        {"shader\\fishm.nvv", g_adwShaderDeclB},
    };
    // Each file on its own: one that is missing or broken costs only its own kind.
    bool all = true;
    // The position in the list sets the render kind: entry 0 draws kind 2, entry 4 draws kind 6.
    // Reordering the list would draw models with the wrong shader.
    for (int i = 0; i < 5; ++i)
        if (FAILED(LoadShader(files[i].file, files[i].decl, 0, 0, &g_ahVertexShaders[i]))) {
            if (all && ppszFailed) *ppszFailed = files[i].file;
            all = false;
        }
    return all;
}

void DeleteShaders()
{
    GfxDevice* dev = SceneDevice();
    for (int32_t& h : g_ahVertexShaders) {
        // The handle is cleared even when there is no device, so that DrawWithShader cannot use a
        // stale one.
        if (h && dev) dev->DeleteVertexShader(static_cast<DWORD>(h));
        h = 0;
    }
}

// Fills four registers starting at reg, so register 0 takes 0 to 3. The matrix is transposed
// because D3DX multiplies row vectors, while a shader takes the dot product of the vertex with
// each register.
void SetMatrixConstant(GfxDevice* pDevice, int reg, const D3DXMATRIX* pM)
{
    if (!pDevice || !pM) return;
    D3DXMATRIX t;
    D3DXMatrixTranspose(&t, pM);
    pDevice->SetVertexShaderConstant(static_cast<DWORD>(reg), &t, 4);
}

static void SetConst(GfxDevice* dev, int reg, float x, float y, float z, float w)
{
    float v[4] = {x, y, z, w};
    dev->SetVertexShaderConstant(static_cast<DWORD>(reg), v, 1);
}

static const D3DXMATRIX& SceneView() { return GameAppExists() ? g_App.m_matView : g_matSceneView; }
static const D3DXMATRIX& SceneProj() { return GameAppExists() ? g_App.m_matProj : g_matSceneProj; }

// The object-space direction towards light 0.
static D3DXVECTOR3 ObjectLight(const D3DXMATRIX& world)
{
    D3DXMATRIX inv;
    D3DXVECTOR3 d, n;
    // Bringing the light into object space once saves turning every normal into world space. The
    // normal transform ignores the translation, and normalising removes the world matrix's scale.
    // The sign is turned because a D3D light direction points away from the light: with an
    // identity world, (0.5, -0.5, -0.5) gives about (-0.58, 0.58, 0.58).
    D3DXMatrixInverse(&inv, nullptr, &world);
    D3DXVec3TransformNormal(&d, &g_aLights[0].Direction, &inv);
    D3DXVec3Normalize(&n, &d);
    return D3DXVECTOR3(-n.x, -n.y, -n.z);
}

// Draws one model of render kind 2 to 6: checks it, fills the constant registers its shader reads,
// binds the buffers, draws, and undoes the stage and stream settings that ordinary drawing would
// trip over. The register numbers are a contract with the shader files and must change together
// with them.
void DrawWithShader(ModelInstance* pRec)
{
    GfxDevice* dev = SceneDevice();
    if (!pRec || !dev) return;
    int kind = pRec->m_iRenderKind;
    if (kind < 2 || kind > 6) return;
    int32_t h = g_ahVertexShaders[kind - 2];
    if (h == 0) return;
    CMesh* mesh = GetMesh(pRec->m_iMesh);
    if (!mesh) return;
    const D3DXMATRIX& W = pRec->m_matWorld;
    D3DXMATRIX wv, wvp, wt, inv;
    D3DXMatrixMultiply(&wv, &W, &SceneView());
    D3DXMatrixMultiply(&wvp, &wv, &SceneProj());
    D3DXVECTOR3 L = ObjectLight(W);
    const D3DLIGHT8& l0 = g_aLights[0];

    // Kind 5 needs both frames of its slot; anything out of range draws nothing.
    GfxVertexBuffer* s0 = nullptr;
    GfxVertexBuffer* s1 = nullptr;
    if (kind == 5) {
        int s = pRec->m_iMorphSlot;
        if (s < 0 || s >= MORPH_SLOTS) return;
        // A still file has a frame count of 0 but does have buffer 0, so it counts as one frame.
        int nf = g_anMorphFrames[s] > 0 ? g_anMorphFrames[s] : 1;
        int f = pRec->m_aiFrame[s], nx = pRec->m_aiNextFrame[s];
        if (f < 0 || f >= nf || nx < 0 || nx >= nf) return;
        s0 = g_apMorphVB[f][s];
        s1 = g_apMorphVB[nx][s];
        // The indices come from the mesh while the vertices come from the morph buffers. With a
        // different vertex count an index could point past the end of a buffer.
        if (!s0 || !s1 || g_anMorphVertices[s] != mesh->m_nVertexCount || !mesh->m_pIB) return;
    }
    switch (kind) {
    // Register 4 takes the new light direction but keeps the w already stored there, which is why
    // it is read back first. Register 8 holds the two frame weights, which add up to 1: a blend of
    // 0.25 goes in as 0.25 and 0.75.
    case 5:
        SetMatrixConstant(dev, 0, &wvp);
        { float v[4]; dev->GetVertexShaderConstant(4, v, 1); SetConst(dev, 4, L.x, L.y, L.z, v[3]); }
        SetConst(dev, 5, 1, 1, 1, 0);
        SetConst(dev, 6, 0.917f, 0.917f, 0.917f, 0.917f);
        SetConst(dev, 7, 0, 0, 0, 0);
        { float b = pRec->m_afBlend[pRec->m_iMorphSlot]; SetConst(dev, 8, b, 1.0f - b, 0, 0); }
        break;
    case 2: case 4:
        SetMatrixConstant(dev, 0, &wvp);
        SetConst(dev, 4, L.x, L.y, L.z, 0);
        D3DXMatrixInverse(&inv, nullptr, &W);
        // Sent without the transpose, unlike the other matrices. In the register layout this acts
        // as the inverse transpose of the world matrix, which turns normals correctly even under
        // uneven scaling. It fills registers 5 to 8.
        dev->SetVertexShaderConstant(5, &inv, 4);
        if (kind == 2) SetConst(dev, 9, 0, 0.5f, 1, -1);
        else SetConst(dev, 9, 0, 0.2f, 1, 30);
        SetConst(dev, 10, g_vEye.x, g_vEye.y, g_vEye.z, 1);
        SetMatrixConstant(dev, 11, &W);
        if (kind == 2) {
            SetConst(dev, 20, g_fShaderTime, 0, 0, 0);
            CMesh* t = GetMesh(g_aiFishMesh[0]);
            GfxTexture* tex = t ? static_cast<GfxTexture*>(t->GetTexture0()) : nullptr;
            dev->SetTexture(0, tex);
            dev->SetTexture(1, tex);
            SetBlendMode(dev, nullptr, 2);
        } else {
            SetConst(dev, 15, 13, 0, 0, 0);
            SetConst(dev, 16, 0, 0.5f, 0, 0);
            SetConst(dev, 30, 1, 0, -1, 0);
            SetBlendMode(dev, nullptr, 2);
            // SetBlendMode does nothing when mode 2 is already cached, yet the second pass of an
            // earlier kind 4 model turned blending off without telling the cache. Without this
            // line the next such model would be drawn opaque.
            dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            // This pass writes no depth, so it cannot hide the plain pass of the same model that
            // follows.
            dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        }
        break;
    case 3: case 6: {
        D3DXMATRIX wm;
        D3DXMatrixMultiply(&wm, &W, &s_matLightViewProj);
        // Kind 3 depends on RefreshShaderLighting having run this frame; kind 6 uses the current
        // view and projection.
        SetMatrixConstant(dev, 0, kind == 3 ? &wm : &wvp);
        SetConst(dev, 4, 0, 0.5f, 1, -1);
        SetConst(dev, 5, 0.5f, 0.5f, 0.5f, 0);
        SetConst(dev, 6, L.x, L.y, L.z, 0);
        SetConst(dev, 7, l0.Diffuse.r, l0.Diffuse.g, l0.Diffuse.b, l0.Diffuse.a);
        if (kind == 3) {
            // Three registers for each light: position, colour, then switch and range. Light 0 of
            // the list uses 8 to 10, light 1 uses 11 to 13, light 2 uses 14 to 16.
            for (int i = 0; i < 3; ++i) {
                int j = s_aiChosenLights[i];
                if (j < 0 || j >= MAX_SCENE_LIGHTS) continue;
                const D3DLIGHT8& lj = g_aLights[j];
                SetConst(dev, 8 + 3 * i, lj.Position.x, lj.Position.y, lj.Position.z, 1);
                SetConst(dev, 9 + 3 * i, lj.Diffuse.r, lj.Diffuse.g, lj.Diffuse.b, lj.Diffuse.a);
                // Slot 0 is the directional light and here only fills an empty place, so it counts
                // as off.
                bool on = g_abLightInUse[j] && j != 0;
                float v[4];
                dev->GetVertexShaderConstant(static_cast<DWORD>(10 + 3 * i), v, 1);
                // The inverse range goes into w, so a range of 2000 gives 0.0005. For a light that
                // is off or has no range, the old w is written back.
                SetConst(dev, 10 + 3 * i, 0, on ? 1.0f : 0.0f, 0, on && lj.Range != 0 ? 1.0f / lj.Range : v[3]);
            }
        }
        SetConst(dev, 23, s_afLightDistance[0], s_afLightDistance[1], s_afLightDistance[2], 0.5f);
        SetMatrixConstant(dev, 27, &W);
        // The world matrix above takes registers 27 to 30, so 31 is the next one free.
        if (kind == 6) SetConst(dev, 31, g_fFishBlend, 1.0f - g_fFishBlend, 0, 0);
        break;
    }
    default: break;
    }
    (void)wt;
    // Gives stage 1 its own texture coordinates for the shader. It is set back to 0 after the
    // draw, so that later meshes with a single coordinate pair sample correctly.
    dev->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    if (kind == 4) dev->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    if (FAILED(dev->SetVertexShader(static_cast<DWORD>(h)))) return;
    int tris = 0;
    if (kind == 5) {
        dev->SetStreamSource(0, s0, 32);
        dev->SetStreamSource(1, s1, 32);
        dev->SetIndices(static_cast<GfxIndexBuffer*>(mesh->m_pIB), 0);
        dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(mesh->m_nVertexCount), 0,
                                  static_cast<UINT>(mesh->m_nIndexCount / 3));
        tris = mesh->m_nIndexCount / 3;
    } else if (kind == 6) {
        // Both fish meshes are drawn with the index buffer of mesh 0, so they must have exactly as
        // many vertices as mesh 0; otherwise nothing is drawn.
        CMesh* a = GetMesh(g_aiFishMesh[0]);
        CMesh* b = GetMesh(g_aiFishMesh[1]);
        CMesh* m0 = GetMesh(0);
        if (a && b && m0 && a->m_pVB && b->m_pVB && m0->m_pIB && a->m_nVertexCount == m0->m_nVertexCount &&
            b->m_nVertexCount == m0->m_nVertexCount) {
            dev->SetStreamSource(0, static_cast<GfxVertexBuffer*>(a->m_pVB), 32);
            dev->SetStreamSource(1, static_cast<GfxVertexBuffer*>(b->m_pVB), 32);
            dev->SetIndices(static_cast<GfxIndexBuffer*>(m0->m_pIB), 0);
            dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(m0->m_nVertexCount), 0,
                                      static_cast<UINT>(m0->m_nIndexCount / 3));
        }
        tris = m0 ? m0->m_nIndexCount / 3 : 0;
    } else if (mesh->m_pIB && mesh->m_pVB) {
        dev->SetStreamSource(0, static_cast<GfxVertexBuffer*>(mesh->m_pVB), 32);
        dev->SetIndices(static_cast<GfxIndexBuffer*>(mesh->m_pIB), 0);
        dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(mesh->m_nVertexCount), 0,
                                  static_cast<UINT>(mesh->m_nIndexCount / 3));
        tris = mesh->m_nIndexCount / 3;
    }
    SceneCountDraw(tris);
    if (kind == 2) {
        CMesh* t = GetMesh(g_aiFishMesh[1]);
        dev->SetTexture(1, t ? static_cast<GfxTexture*>(t->GetTexture0()) : nullptr);
        // The textures were changed directly, so the remembered texture and alpha state no longer
        // hold and are reset to -1.
        g_iLastDrawnTexture = -1;
        // Second pass of kind 4: the same model again through the fixed pipeline, opaque and with
        // depth writing back on. It relies on the stream and indices bound by the first pass,
        // hence the same buffer check.
        g_iLastDrawnAlpha = -1;
    } else if (kind == 4 && mesh->m_pIB && mesh->m_pVB) {
        dev->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
        dev->SetVertexShader(MESH_VERTEX_FVF);
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(mesh->m_nVertexCount), 0,
                                  static_cast<UINT>(mesh->m_nIndexCount / 3));
        g_iLastDrawnTexture = -1;
        g_iLastDrawnAlpha = -1;
        SceneCountDraw(tris);
    }
    dev->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    // Stream 1 is not left bound to a morph frame that may be freed.
    if (kind == 5 || kind == 6) dev->SetStreamSource(1, nullptr, 0);
}

// ---- Per-frame effects ----

void UpdateMorphAnimations()
{
    // A still file: its one frame, blended with itself, never advancing. A next frame past it
    // would leave the model undrawn. (The timing leaves slots without frames alone.)
    for (int i = 0; i < MAX_MODEL_INSTANCES; ++i) {
        ModelInstance* r = &g_aModelInstances[i];
        if (!r->m_bInUse || !r->m_bMorph) continue;
        const int s = r->m_iMorphSlot;
        // Lets through only a slot with a first buffer and a frame count of zero, which is a still
        // file.
        if (s < 0 || s >= MORPH_SLOTS || g_anMorphFrames[s] > 0 || !g_apMorphVB[0][s]) continue;
        r->m_aiFrame[s] = 0;
        r->m_aiNextFrame[s] = 0;
        r->m_afTime[s] = 0.0f;
    }
    // Runs after the loop, so that still files enter the timing step already reset.
    AdvanceMorphTiming(SceneFrameTime());
}

void AdvanceEffects()
{
    // A fixed step per call, not per second: 60 calls add 0.06, so the shader effects run faster
    // at a higher frame rate.
    g_fShaderTime += 0.001f;
    UpdateMorphAnimations();
}

// Called with the sprite's number. While it is null, RefreshVisibleSprites does nothing.
void (*g_pfnRefreshSprite)(int sprite) = nullptr;

void RefreshVisibleSprites()
{
    // The sprite layer lays out a sprite again at its last position (MoveSprite).
    if (!g_pfnRefreshSprite || !GameAppExists()) return;
    for (int i = 0; i < MAX_SPRITES; ++i)
        if (g_App.m_apSprites[i] && g_App.m_apSprites[i]->m_bVisible) g_pfnRefreshSprite(i);
}

// ---- The device-resource steps of the scene ----

bool RestoreScene3D(const char** ppszFailedShader)
{
    // The blend cache is reset before anything draws, because a new or reset device does not hold
    // the cached mode. The old shaders are deleted before CreateShaders clears their handles. A
    // shader that fails makes the result false, but the lights and the other shaders are still set
    // up.
    InstallSceneDeviceHooks();
    ResetBlendModeCache();
    InitLights();
    DeleteShaders();
    return CreateShaders(ppszFailedShader);
}

void ReleaseScene3D()
{
    DeleteShaders();
    // Goes through the whole mesh table and not just the loaded count, skipping slots that have no
    // mesh object.
    for (int i = 0; i < MAX_MESHES; ++i)
        if (CMesh* m = GetMesh(i)) m->ReleaseDeviceMesh();
    ResetBlendModeCache();
}
