// The application object: construction, the program's entry, the game's time step, the one-time
// initialisation, the final clean-up and the routing of window messages to the current screen.
#include "engine/app.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "engine/core/random.h"
#include "engine/core/texts.h"
#include "engine/core/utils.h"
#include "engine/cursors.h"
#include "engine/fade.h"
#include "engine/screens.h"
#include "engine/sound.h"
#include "platform/win/registry.h"
#include "platform/win/sdl/messages.h"
#include "platform/win/sdl/window.h"

namespace {
// Raw storage lets CreateGameApp choose when the constructor runs, instead of leaving it to static
// initialisation. g_App refers to it from the start but may be used only while s_bAppBuilt is set.
alignas(CGameApp) unsigned char s_abAppStorage[sizeof(CGameApp)];
bool s_bAppBuilt = false;

void RaiseSoundNotice(UINT message, int param) { RaiseEventParam(static_cast<int>(message), param); }
}  // namespace

CGameApp& g_App = *reinterpret_cast<CGameApp*>(s_abAppStorage);
char g_szInstallDir[260] = {};
float g_fSpeedScale = 1.0f;
uint8_t g_bGameDataRequired = 0;

uint8_t g_bNetSessionOpen = 0;
// These hooks stay null until something installs them, so each call tests its pointer first.
void (*g_pfnStopMultiplayer)() = nullptr;
void (*g_pfnAdvanceFade)() = nullptr;
void (*g_pfnFreeMorphFrames)() = nullptr;
void (*g_pfnSetBlendMode)(int) = nullptr;
void (*g_pfnClearLoaderFlag)() = nullptr;

CGameApp::CGameApp()
    : m_apMeshes(g_apMeshes), m_nMeshCount(g_nMeshCount), m_aInstances(g_aModelInstances)
{
    m_pbMultiTexture = &m_bMultiTexture;
    m_pbStencil = &m_bStencil;
    m_piDepthFormat = &m_iDepthFormat;
    D3DXMatrixIdentity(&m_matView);
    D3DXMatrixIdentity(&m_matProj);
    m_iLoadUnitsTotal = 0;
    m_bLoadComplete = 0;
    m_iLoadUnitsDone = 0;
    m_iLoadListsLeft = 0;
    m_bLoaderGo = 0;

    // Texts come first because the window title is text 0 of the loaded language. Language 2 is
    // taken if its file exists, otherwise 0.
    InitTextResources();
    LoadLanguage(FileExists("dat\\russian.dat") ? 2 : 0);

    snprintf(m_szTitle, sizeof m_szTitle, "%s", GetText(0));
    m_pszTitle = m_szTitle;

    m_bUseDepthBuffer = 1;
    m_iMinStencilBits = 0;
    m_nMeshCount = 0;
    m_bMultiTexture = 0;
    m_bStencil = 0;
    m_iDepthFormat = 0;

    CreateMeshTable();
    // The pools are filled with empty objects here and deleted in FinalShutdown, not in the
    // destructor.
    for (CTextureFont*& f : m_apFonts)
        f = new CTextureFont;
    for (CSprite*& s : m_apSprites)
        s = new CSprite;
    m_iCursor = 0;
    for (CSprite*& s : m_apCursorSprites)
        s = new CSprite;

    // Installed before StartSound, so a notice raised during the start already has a receiver.
    SetSoundNotifyHandler(RaiseSoundNotice);
    StartSound();

    m_hHandCursor = nullptr;
    m_hArrowCursor = nullptr;
    m_iObjectsDrawn = 0;
    m_iPolysDrawn = 0;
}

// Never run for the game's own instance (FinalShutdown cleans up); the test driver destroys
// the object between runs, after the shut-down.
CGameApp::~CGameApp() = default;

// Refuses hardware or mixed vertex processing on a device without vertex shader 1.0. Pure software
// vertex processing passes whatever the caps say.
HRESULT CGameApp::AcceptDeviceCaps(const D3DCAPS8* caps, DWORD behaviour, int32_t)
{
    if ((behaviour & (D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING)) &&
        caps->VertexShaderVersion < D3DVS_VERSION(1, 0))
        return E_FAIL;
    return S_OK;
}

HRESULT CGameApp::InitOnce()
{
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // The clock value differs between runs, and so does the random sequence.
    SeedRandom(static_cast<uint32_t>(ms.count()));
    for (ModelInstance& m : m_aInstances)
        m.m_bInUse = 0;
    return S_OK;
}

HRESULT CGameApp::UpdateFrame()
{
    // The reference device runs on a fixed step, which makes its runs repeatable.
    float dt = m_Caps.DeviceType == D3DDEVTYPE_REF ? 0.05f : m_fFrameTime;
    // Set before the fades and the screen's handler run, so they see this frame's scale: 20 ms
    // gives 0.5, the fixed 50 ms step gives 1.25.
    g_fSpeedScale = dt / 0.04f;
    if (g_fFadeTime > 0.0f)
        AdvanceFade();
    if (g_pfnAdvanceFade)
        g_pfnAdvanceFade();
    if (g_pfnUpdateHandler)
        g_pfnUpdateHandler(dt);
    return S_OK;
}

// The network session is stopped first, while the sprites, meshes and sound still exist. Deleted
// pool pointers are set to null, which the sprite and cursor methods test for.
HRESULT CGameApp::FinalShutdown()
{
    if (g_bNetSessionOpen && g_pfnStopMultiplayer)
        g_pfnStopMultiplayer();
    for (CTextureFont*& f : m_apFonts) {
        delete f;
        f = nullptr;
    }
    for (CSprite*& s : m_apSprites) {
        delete s;
        s = nullptr;
    }
    for (CSprite*& s : m_apCursorSprites) {
        delete s;
        s = nullptr;
    }
    DeleteMeshTable();
    for (ModelInstance& m : m_aInstances) {
        ReleaseDeviceObject(&m.m_pShadowVB);
        ReleaseDeviceObject(&m.m_pShadowAux);
    }
    FreeWindowsCursors();
    ShutdownSound();
    return S_OK;
}

LRESULT CGameApp::HandleMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (IsShutDown())
        return 0;
    bool route = false;
    switch (msg) {
    case WM_ACTIVATE:
        if (wParam != WA_INACTIVE && !m_bWindowed)
            g_bSpritesNeedRefresh = 1;
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
        g_iEventParam = static_cast<int32_t>(wParam);
        g_iEventMsg = static_cast<int32_t>(msg);
        if (g_bTextInputActive && g_pfnTextInputKey)
            g_pfnTextInputKey(msg, static_cast<int>(wParam));
        route = true;
        break;
    case WM_LBUTTONDOWN:
        g_bLeftButtonDown = 1;
        if (g_bTextInputActive && g_pfnTextInputClick)
            g_pfnTextInputClick();
        route = true;
        break;
    case WM_LBUTTONUP:
        g_bLeftButtonDown = 0;
        route = true;
        break;
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_NETNOTIFY:
        route = true;
        break;
    default:
        break;
    }
    if (route) {
        g_iEventParam = static_cast<int32_t>(wParam);
        g_iEventMsg = static_cast<int32_t>(msg);
        UpdateCursor();
        if (g_pfnEventHandler)
            g_pfnEventHandler(static_cast<int>(msg));
    }
    return CAppFramework::HandleMessage(wnd, msg, wParam, lParam);
}

// Releases what the sprites hold but keeps the objects, so the slots can be loaded again.
void CGameApp::ReleaseAllSprites()
{
    for (CSprite* s : m_apSprites) {
        if (!s)
            continue;
        s->Release();
        s->m_bVisible = 0;
    }
}

void CGameApp::UpdateCursor()
{
    POINT pt{g_iMouseX, g_iMouseY};
    // Without a window the last known position is kept.
    if (m_hWnd)
        WinGetCursorPos(m_hWnd, &pt);
    g_iMouseX = pt.x;
    g_iMouseY = pt.y;
    if (!m_bWindowed) {
        if (CSprite* c = m_apCursorSprites[m_iCursor & 1]) {
            // If the sprite cannot be moved, its position is stored directly, so it is not left at
            // the old place.
            if (FAILED(c->SetPos(static_cast<float>(pt.x), static_cast<float>(pt.y)))) {
                c->m_fX = static_cast<float>(pt.x);
                c->m_fY = static_cast<float>(pt.y);
            }
        }
    }
}

void CGameApp::LoadCursors()
{
    static const char* const kFiles[2] = {"interface\\cursor.tga", "interface\\cursor2.tga"};
    const SpriteRect rc = {0, 32, 32, 0};
    for (int i = 0; i < 2; ++i) {
        CSprite* c = m_apCursorSprites[i];
        if (!c)
            continue;
        // Without a device no image is loaded, but the visible flags are still set so that just
        // the selected cursor shows.
        if (m_pDevice)
            c->Load(m_pDevice, &m_Caps, kFiles[i], 0, rc, 32, 32, 0, i == (m_iCursor & 1));
        c->m_bVisible = i == (m_iCursor & 1) ? 1 : 0;
    }
}

// The old sprite is hidden before the index changes. Only the lowest bit of index counts: 2
// selects cursor 0 and 3 selects cursor 1.
void CGameApp::SelectCursor(int index)
{
    if (CSprite* c = m_apCursorSprites[m_iCursor & 1])
        c->m_bVisible = 0;
    m_iCursor = index & 1;
    if (CSprite* c = m_apCursorSprites[m_iCursor])
        c->m_bVisible = 1;
}

// Where sprites overlap, the lowest slot wins. All four edges belong to the sprite: bounds from 0
// to 32 still include x = 32.
int CGameApp::HitTestSprites()
{
    for (int i = 0; i < MAX_SPRITES; ++i) {
        const CSprite* s = m_apSprites[i];
        if (!s || !s->IsLoaded() || !s->m_bClickable)
            continue;
        if (g_iMouseX >= s->m_rcBounds.left && g_iMouseX <= s->m_rcBounds.right && g_iMouseY >= s->m_rcBounds.top &&
            g_iMouseY <= s->m_rcBounds.bottom)
            return i;
    }
    return SPRITE_NONE;
}

// ---- Helpers at fixed points of the framework ----

void EmptyMeshSlots()
{
    // The mesh objects stay in the table, emptied and back under the default name, ready for the
    // next load.
    for (CMesh* m : g_apMeshes) {
        if (!m)
            continue;
        m->Destroy();
        m->SetName(MESH_DEFAULT_NAME);
    }
    g_nMeshCount = 0;
}

void FreeMorphFrames()
{
    if (g_pfnFreeMorphFrames)
        g_pfnFreeMorphFrames();
}

void SetOpaqueBlending()
{
    if (g_pfnSetBlendMode)
        g_pfnSetBlendMode(0);
}

void ClearLoaderFlag()
{
    g_App.m_bLoaderGo = 0;
    if (g_pfnClearLoaderFlag)
        g_pfnClearLoaderFlag();
}

// ---- Construction and the program ----

void CreateGameApp()
{
    if (s_bAppBuilt)
        return;
    // The flag is set after construction, so GameAppExists still answers false while the
    // constructor runs.
    new (s_abAppStorage) CGameApp();
    s_bAppBuilt = true;
}

void DestroyGameApp()
{
    if (!s_bAppBuilt)
        return;
    // An object that never went through the shut-down still gives its pools and sound back.
    if (!g_App.IsShutDown())
        g_App.FinalShutdown();
    // The storage is static, so the destructor is called by hand and nothing is freed. Clearing
    // the flag allows CreateGameApp to build a new object there.
    g_App.~CGameApp();
    s_bAppBuilt = false;
}

bool GameAppExists() { return s_bAppBuilt; }

// Drops one trailing separator: "games/" becomes "games", while "/" stays. A null dir gives an
// empty string, and a cap of 0 writes nothing, as not even the terminator would fit.
void NormaliseInstallDir(char* out, size_t cap, const char* dir)
{
    if (cap == 0)
        return;
    snprintf(out, cap, "%s", dir ? dir : "");
    size_t n = strlen(out);
    if (n > 0 && (out[n - 1] == '/' || out[n - 1] == '\\')) {
        // The root keeps its only separator.
        if (n > 1)
            out[n - 1] = 0;
    }
}

void ReadInstallDir()
{
    // With the error code the call reports a failure instead of throwing, and the directory then
    // stays empty.
    std::error_code ec;
    std::filesystem::path p = std::filesystem::current_path(ec);
    std::string s = ec ? std::string() : p.string();
    // A path that does not fit is not cut into a wrong one: it stays empty.
    if (s.size() >= sizeof g_szInstallDir)
        s.clear();
    NormaliseInstallDir(g_szInstallDir, sizeof g_szInstallDir, s.c_str());
}

bool StoreInstallPath()
{
    char buf[260];
    snprintf(buf, sizeof buf, "%s", g_szInstallDir);
    return RegWriteInstallPath(buf);
}

bool KestraneStartUp()
{
    CreateGameApp();
    ReadInstallDir();
    // No language file (or one with no text in it, or a game started from another folder):
    // every label and the title would be empty. Said before a window exists.
    if (g_bGameDataRequired && g_iTextCount <= 0) {
        g_App.ShowErrorBox(NoteMissingMedia(g_szTextFileName), MSGERR_APPMUSTEXIT);
        return false;
    }
    StoreInstallPath();
    if (FAILED(g_App.StartUp(nullptr))) {
        // An exit box may have posted the close: shut down here, at the top, not in its chain.
        if (g_App.m_hWnd && !g_App.IsShutDown())
            g_App.HandleMessage(g_App.m_hWnd, WM_CLOSE, 0, 0);
        WinFlushMessages();
        return false;
    }
    return true;
}

int KestraneMain()
{
    // A game that could not start says why and ends as a failure.
    if (!KestraneStartUp()) {
        DestroyGameApp();   // the sound started with the object stops before the program ends
        return 1;
    }
    return g_App.RunMessageLoop();
}
