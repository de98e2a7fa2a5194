// The framework base of the application object: the device system and device, the adapter,
// device and mode tables, the main window, the message loop and the frame step. The game fills
// it in through fourteen virtual operations (CGameApp).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/win/wintypes.h"

constexpr int MAX_ADAPTERS = 10;
constexpr int MAX_DEVICES_PER_ADAPTER = 5;
constexpr int MAX_MODES_PER_DEVICE = 150;

// The framework's own failure codes (each has its error-box text).
constexpr HRESULT D3DAPPERR_NODIRECT3D = static_cast<HRESULT>(0x82000001u);
constexpr HRESULT D3DAPPERR_NOCOMPATIBLEDEVICES = static_cast<HRESULT>(0x82000003u);
constexpr HRESULT D3DAPPERR_NOWINDOWABLEDEVICES = static_cast<HRESULT>(0x82000004u);
constexpr HRESULT D3DAPPERR_NOHARDWAREDEVICE = static_cast<HRESULT>(0x82000005u);
constexpr HRESULT D3DAPPERR_HALNOTCOMPATIBLE = static_cast<HRESULT>(0x82000006u);
constexpr HRESULT D3DAPPERR_NOWINDOWEDHAL = static_cast<HRESULT>(0x82000007u);
constexpr HRESULT D3DAPPERR_NODESKTOPHAL = static_cast<HRESULT>(0x82000008u);
constexpr HRESULT D3DAPPERR_NOHALTHISMODE = static_cast<HRESULT>(0x82000009u);
constexpr HRESULT D3DAPPERR_NONZEROREFCOUNT = static_cast<HRESULT>(0x8200000au);
constexpr HRESULT D3DAPPERR_MEDIANOTFOUND = static_cast<HRESULT>(0x8200000bu);
constexpr HRESULT D3DAPPERR_RESIZEFAILED = static_cast<HRESULT>(0x8200000cu);

// A data file the game cannot do without is missing or damaged: standard error names it (with
// the folder the game runs in) whether or not debug output is on, and the code returned,
// D3DAPPERR_MEDIANOTFOUND, makes the framework's error box name it too.
HRESULT NoteMissingMedia(const char* pszFile);
extern char g_szMissingMedia[260];   // the last file noted, "" none

// Error-box kinds.
constexpr int MSGERR_APPMUSTEXIT = 1;
constexpr int MSGWARN_SWITCHEDTOREF = 2;

constexpr DWORD WINDOW_STYLE_WINDOWED = 0x90C20000;   // popup, visible, caption, minimise box
constexpr DWORD WINDOW_STYLE_FULLSCREEN = 0x90080000; // popup, visible, system menu

// One usable display mode of a device.
struct ModeEntry {
    uint32_t m_dwWidth;
    uint32_t m_dwHeight;
    int32_t m_Format;
    uint32_t m_dwBehavior;
    int32_t m_DepthFormat;
};

// One device type of one adapter.
struct DeviceEntry {
    int32_t m_iType;            // 1 HAL, 2 REF
    D3DCAPS8 m_Caps;
    const char* m_pszName;      // "HAL" or "REF"
    int32_t m_bCanRenderWindowed;
    int32_t m_nModes;
    ModeEntry m_aModes[MAX_MODES_PER_DEVICE];
    int32_t m_iCurrentMode;
    int32_t m_bWindowed;
    int32_t m_iMultiSample;     // always 0
};

struct AdapterEntry {
    D3DADAPTER_IDENTIFIER8 m_Identifier;
    D3DDISPLAYMODE m_DesktopMode;
    int32_t m_nDevices;
    DeviceEntry m_aDevices[MAX_DEVICES_PER_ADAPTER];
    int32_t m_iCurrentDevice;
};

// ---- Enumeration as plain functions over described adapters ----

// Sort order of display modes: format code descending (16-bit first), then width, then height.
int CompareDisplayModes(const D3DDISPLAYMODE* a, const D3DDISPLAYMODE* b);

struct DepthChoice {
    int32_t format = D3DFMT_UNKNOWN;
    bool recorded = false;   // the first list's choice (the one the shadow default looks at)
    bool stencil = false;
    bool clearMinStencil = false;
};
// The depth-stencil format for a device type, from the formats it accepts. False: none.
bool ChooseDepthFormat(const std::vector<int32_t>& supported, int minDepthBits, int minStencilBits,
                       bool lowDetail, DepthChoice* out);

struct EnumerationSettings {
    bool useDepthBuffer = true;
    int minDepthBits = 16;
    int minStencilBits = 0;
    bool lowDetail = false;   // dat\low.dat
    // The game's acceptance test of a device and behaviour (slot 1).
    std::function<HRESULT(const D3DCAPS8&, DWORD behaviour, int32_t format)> acceptCaps;
};

struct EnumerationResult {
    HRESULT hr = S_OK;          // 0, or 0x82000003 / 0x82000004
    HRESULT refWarning = S_OK;  // 0x82000005..9 when the start device is the reference one
    int adapterCount = 0;
    int startAdapter = 0;
    DepthChoice lastDepth;      // the last choice made (what the tables were built with last)
};

// Builds the tables (at most 10 adapters, 5 devices, 150 modes) and picks the starting device:
// the first device marked windowed, adapters in order, HAL before REF.
EnumerationResult BuildDeviceTables(const std::vector<GfxAdapterDesc>& adapters,
                                    const EnumerationSettings& settings, AdapterEntry* tables);

// The text of a framework error box (code and kind); the caption is the title.
std::string ErrorBoxText(HRESULT code, int kind);

// ---- The device dialog's logic ("Select Device") ----
struct DeviceSelection {
    int adapter = 0;
    int device = 0;
    int mode = 0;
    int windowed = 1;
    int multisample = 0;
    bool operator==(const DeviceSelection&) const = default;
};

constexpr int IDC_DEVICE_COMBO = 1000;
constexpr int IDC_ADAPTER_COMBO = 1002;
constexpr int IDC_FULLSCREENMODES_COMBO = 1003;
constexpr int IDC_STEREO_COMBO = 1004;
constexpr int IDC_WINDOW = 1016;
constexpr int IDC_STEREO = 1017;
constexpr int IDC_FULLSCREEN = 1018;

class CDeviceDialog {
public:
    CDeviceDialog(AdapterEntry* adapters, int adapterCount, int currentAdapter, int windowed);

    // Commands as the dialog's controls give them.
    void ChooseAdapter(int index);
    void ChooseDevice(int index);
    void ChooseMode(int index);
    void ChooseRadio(int id);   // IDC_WINDOW, IDC_FULLSCREEN or IDC_STEREO (counts as full screen)
    // OK: IDOK with the new selection stored in the tables, or IDCANCEL when nothing changed.
    int Ok();

    std::vector<std::string> AdapterStrings() const;
    std::vector<std::string> DeviceStrings() const;
    std::vector<std::string> ModeStrings() const;
    bool WindowRadioEnabled() const;
    bool ModeListEnabled() const { return !m_New.windowed; }
    int SelectedRadio() const { return m_New.windowed ? IDC_WINDOW : IDC_FULLSCREEN; }

    DeviceSelection m_Old;
    DeviceSelection m_New;

private:
    const DeviceEntry& NewDevice() const;
    AdapterEntry* m_pAdapters;
    int m_nAdapters;
};

// ---- The framework ----
class CAppFramework {
public:
    CAppFramework();
    virtual ~CAppFramework();

    // The fourteen operations, in slot order.
    virtual HRESULT ApplyWindowStyle();
    virtual HRESULT AcceptDeviceCaps(const D3DCAPS8* caps, DWORD behaviour, int32_t format);
    virtual HRESULT InitOnce();
    virtual HRESULT CreateDeviceResources();
    virtual HRESULT RestoreDeviceResources();
    virtual HRESULT UpdateFrame();
    virtual HRESULT RenderFrame();
    virtual HRESULT ReleaseDeviceResources();
    virtual HRESULT DestroyDeviceResources();
    virtual HRESULT FinalShutdown();
    virtual HRESULT StartUp(HINSTANCE instance);
    virtual int RunMessageLoop();
    virtual LRESULT HandleMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    virtual void SetPaused(bool pause);

    HRESULT StepFrame();
    HRESULT ShutDownDevice();
    HRESULT PrepareLoop();
    // One pass of the loop; true when the quit message came (its parameter in *exitCode).
    // mayWait: an inactive window waits for its next message (the driver passes false).
    bool PumpMessageLoop(int* exitCode, bool mayWait = true);

    // Part of the device handling.
    HRESULT EnumerateAdapters();
    HRESULT CreateDeviceForSelection();
    HRESULT ResetDevice();
    HRESULT ToggleWindowMode();
    HRESULT FallBackToWindowed();
    HRESULT RunDeviceDialog();
    HRESULT ShowErrorBox(HRESULT code, int kind);

    // Shut-down has run (or is running): nothing more is dispatched.
    bool IsShutDown() const { return m_bShutDown; }
    // Frames that went through the step (the driver counts them).
    uint64_t m_nFrameSteps = 0;

    AdapterEntry m_aAdapters[MAX_ADAPTERS];
    int32_t m_iAdapterCount;
    int32_t m_iAdapter;
    int32_t m_bWindowed;
    int32_t m_bAppActive;
    int32_t m_bDeviceReady;
    int32_t m_bAnimating;
    int32_t m_bStepOnce;
    D3DPRESENT_PARAMETERS m_PresentParams;
    HWND m_hWnd;
    HWND m_hWndFocus;
    GfxSystem* m_pDirect3D;
    GfxDevice* m_pDevice;
    D3DCAPS8 m_Caps;
    D3DSURFACE_DESC m_BackBufferDesc;
    DWORD m_dwWindowStyle;
    RECT m_rcWindow;
    RECT m_rcClient;
    float m_fFrameTime;
    float m_fFps;
    char m_szFrameStats[502];
    const char* m_pszTitle;
    int32_t m_bUseDepthBuffer;
    int32_t m_iMinDepthBits;
    int32_t m_iMinStencilBits;
    int32_t m_iWidth;
    int32_t m_iHeight;
    HINSTANCE m_hInstance;

protected:
    // Where the depth-format choice and the multi-texture test report (the game's fields).
    uint8_t* m_pbMultiTexture;
    uint8_t* m_pbStencil;
    int32_t* m_piDepthFormat;

private:
    void CloseNow();
    void HandleSize(WPARAM kind);
    std::vector<GfxAdapterDesc> m_aAdapterDescs;
    uint8_t m_bDummyMultiTexture = 0;
    uint8_t m_bDummyStencil = 0;
    int32_t m_iDummyDepthFormat = 0;
    bool m_bShutDown = false;
    bool m_bLoopPrepared = false;
    // The program's exit code: 1 once an error box has said the game must end.
    int m_iExitCode = 0;
};

extern CAppFramework* g_pAppFramework;
extern float g_fFpsLastTime;
extern int g_iFpsFrames;
extern int g_iPauseCount;
extern uint8_t g_bDebugMode;
extern uint8_t g_bDevStats;
// Run at the top of every loop pass, the dialogs' loops included (the network game drains what
// its peer sent here).
extern void (*g_pfnLoopPassHook)();
// Asked when the window's close box is used: true when the game put the question to the player
// instead of closing (null, or false: the window closes as on Alt+X).
extern bool (*g_pfnCloseBoxHook)();

// The device system the framework creates at start-up ("Direct3DCreate8"). Tests install a
// factory (a NullSystem); without one it is the OpenGL system. Null: no system.
typedef GfxSystem* (*GfxSystemFactory)();
void SetGfxSystemFactory(GfxSystemFactory factory);
GfxSystem* Direct3DCreate8(UINT sdkVersion);

// The device dialog's view: shows the choices and drives the logic; answers IDOK or IDCANCEL.
// Replaceable so tests can script the dialog.
typedef int (*DeviceDialogView)(CDeviceDialog& dialog);
extern DeviceDialogView g_pfnDeviceDialogView;
int ShowDeviceDialogView(CDeviceDialog& dialog);
// One frame of the dialog drawn on the dialog layer: 0 while open, then IDOK or IDCANCEL.
int DrawDeviceDialog(CDeviceDialog& dialog);
