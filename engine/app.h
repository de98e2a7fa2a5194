// The game's application object: the framework filled in with the game, owning every fixed
// pool of the engine for the whole run. One instance, g_App, built explicitly by KestraneMain.
#pragma once
#include <cstdint>

#include "engine/core/mesh.h"
#include "engine/core/model_instance.h"
#include "engine/framework.h"
#include "engine/sprite.h"
#include "engine/texture_font.h"
#include "platform/d3dx/d3dx_math.h"

class CGameApp : public CAppFramework {
public:
    CGameApp();
    ~CGameApp() override;

    HRESULT AcceptDeviceCaps(const D3DCAPS8* caps, DWORD behaviour, int32_t format) override;
    HRESULT InitOnce() override;
    HRESULT CreateDeviceResources() override;
    HRESULT RestoreDeviceResources() override;
    HRESULT UpdateFrame() override;
    HRESULT RenderFrame() override;
    HRESULT ReleaseDeviceResources() override;
    HRESULT DestroyDeviceResources() override;
    HRESULT FinalShutdown() override;
    LRESULT HandleMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Interface-item passes and the pointer.
    void ReleaseAllSprites();
    HRESULT SetGameViewport(int mode);
    void UpdateCursor();
    void LoadCursors();
    void SelectCursor(int index);
    int HitTestSprites();
    // Up to iMax sprites that are loaded, clickable and under the mouse, in number order.
    int HitTestSpritesMultiple(int* piOut, int iMax);
    void DrawSpriteBatch();
    void DrawSprites3D();
    void RenderAllSprites();
    void ShowBackground(const char* pszFile);
    void ShowBackgroundFrom(const char* pszFile, int bFromMemory);

    HCURSOR m_hHandCursor;
    HCURSOR m_hArrowCursor;
    int32_t m_iObjectsDrawn;
    int32_t m_iPolysDrawn;
    CTextureFont* m_apFonts[MAX_FONTS];
    CSprite* m_apSprites[MAX_SPRITES];
    CSprite* m_apCursorSprites[2];
    int32_t m_iCursor;
    D3DXMATRIX m_matView;
    D3DXMATRIX m_matProj;
    CMesh* (&m_apMeshes)[MAX_MESHES];
    int32_t& m_nMeshCount;
    ModelInstance (&m_aInstances)[MAX_MODEL_INSTANCES];
    uint8_t m_bMultiTexture;
    uint8_t m_bStencil;
    int32_t m_iDepthFormat;
    int32_t m_iLoadUnitsTotal;
    uint8_t m_bLoadComplete;
    int32_t m_iLoadUnitsDone;
    int32_t m_iLoadListsLeft;
    uint8_t m_bLoaderGo;

    // The caption: text 0, copied out of the shared fetch buffer.
    char m_szTitle[1000];
};

// The one instance. Valid between CreateGameApp and the end of the process.
extern CGameApp& g_App;
extern char g_szInstallDir[260];
extern float g_fSpeedScale;

// Builds g_App (the constructor's steps: texts, title, pools, sound) once the process has
// started; again after DestroyGameApp (the test driver runs several games in one process).
void CreateGameApp();
void DestroyGameApp();
bool GameAppExists();

// g_szInstallDir from the current directory, without a trailing separator.
void ReadInstallDir();
// Normalises a directory name as the install path keeps it (one trailing separator dropped).
void NormaliseInstallDir(char* out, size_t cap, const char* dir);
bool StoreInstallPath();

// Set by the game when it registers its screens: they need the data folder's texts, glyph
// sheets and vertex programs, so a missing one ends the game with a message naming it. The
// framework on its own (its tests run screens of their own, with no data folder) goes on.
extern uint8_t g_bGameDataRequired;

// The program: construction, install path, start-up, the loop. Returns the quit parameter.
int KestraneMain();
// The same up to and including StartUp (false when it failed and the program would end).
bool KestraneStartUp();

// Frame and screen clean-up the engine's later pieces provide; each is skipped while null.
extern uint8_t g_bNetSessionOpen;
extern void (*g_pfnStopMultiplayer)();        // the network code registers it
extern void (*g_pfnAdvanceFade)();            // runs while a fade is on, by m_fFrameTime
extern void (*g_pfnFreeMorphFrames)();        // the morph animation frames
extern void (*g_pfnSetBlendMode)(int mode);   // the blend-state cache
extern void (*g_pfnClearLoaderFlag)();        // the loading screen's thread flag
extern void (*g_pfnRenderScene3D)();          // the 3-D passes of the frame
extern void (*g_pfnDrawSpriteBatch)();        // the 2-D sprite batch
extern void (*g_pfnDrawFade)();               // the fade quad

extern D3DCOLOR g_dwClearColour;
extern D3DVIEWPORT8 g_Viewport;

// The 800x600 layout pixel at which a world point is seen through the current camera: the view
// and projection the renderer builds from the camera globals, the viewport's width (800 when
// none is set) and the layout's height 600, as the match picks the ground under the mouse.
// False for a point behind the eye or off the screen.
bool WorldToScreen(float x, float y, float z, int* px, int* py);

// Helpers the framework calls at fixed points.
void EmptyMeshSlots();
void FreeMorphFrames();
void SetOpaqueBlending();
void ClearLoaderFlag();
