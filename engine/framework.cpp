// The framework: start-up, the message loop, the frame step, the base message handling,
// pausing and the shut-down order. Device tables and device changes are in framework_devices.cpp.
#include "engine/framework.h"

#include <cstdio>
#include <cstring>

#include "engine/app.h"
#include "engine/core/options.h"
#include "engine/core/random.h"
#include "engine/core/timer.h"
#include "engine/core/utils.h"
#include "engine/cursors.h"
#include "engine/screens.h"
#include "engine/sound.h"
#include "platform/ui/ui.h"
#include "platform/win/debug.h"
#include "platform/win/sdl/messages.h"
#include "platform/win/sdl/window.h"

// Runs the program from device creation to the quit message. StartUp builds the device system,
// window and device, then a caller drives PumpMessageLoop, which handles one message per pass or,
// when none is waiting, lets StepFrame update, draw and present. Three flags gate the frames:
// m_bAppActive (not minimised), m_bDeviceReady (started and not paused) and m_bShutDown. The clock
// behind AppTimer has to stop and start in step with them, which HandleSize and SetPaused share
// between them. A close ends in CloseNow, whose quit message carries the exit code back out of the
// loop.
CAppFramework* g_pAppFramework = nullptr;
char g_szMissingMedia[260] = "";
void (*g_pfnLoopPassHook)() = nullptr;
bool (*g_pfnCloseBoxHook)() = nullptr;
// Absolute time at which the current frame count began; StepFrame moves it forward whenever it
// works out a new rate.
float g_fFpsLastTime = 0.0f;
int g_iFpsFrames = 0;
// Depth of nested pauses, never left below 0; frames run only while it is 0.
int g_iPauseCount = 0;
uint8_t g_bDebugMode = 0;
uint8_t g_bDevStats = 0;

// Leaves the object with no window, device or adapter tables. Both m_bAppActive and m_bDeviceReady
// start at 0, so no frame can step before StartUp has finished.
CAppFramework::CAppFramework()
{
    g_pAppFramework = this;
    memset(m_aAdapters, 0, sizeof m_aAdapters);
    m_iAdapterCount = 0;
    m_iAdapter = 0;
    m_bWindowed = 0;
    m_bAppActive = 0;
    m_bDeviceReady = 0;
    m_bAnimating = 1;
    m_bStepOnce = 0;
    memset(&m_PresentParams, 0, sizeof m_PresentParams);
    m_hWnd = nullptr;
    m_hWndFocus = nullptr;
    m_pDirect3D = nullptr;
    m_pDevice = nullptr;
    memset(&m_Caps, 0, sizeof m_Caps);
    memset(&m_BackBufferDesc, 0, sizeof m_BackBufferDesc);
    m_dwWindowStyle = 0;
    m_rcWindow = {0, 0, 0, 0};
    m_rcClient = {0, 0, 0, 0};
    m_fFrameTime = 0.0f;
    m_fFps = 0.0f;
    m_szFrameStats[0] = 0;
    m_pszTitle = "D3D8 Application";
    m_bUseDepthBuffer = 0;
    m_iMinDepthBits = 16;
    m_iMinStencilBits = 0;
    m_iWidth = 800;
    m_iHeight = 600;
    m_hInstance = nullptr;
    // The three report pointers begin at private dummies, so writing through them is valid even if
    // a derived class does not point them at fields of its own.
    m_pbMultiTexture = &m_bDummyMultiTexture;
    m_pbStencil = &m_bDummyStencil;
    m_piDepthFormat = &m_iDummyDepthFormat;
    g_fFpsLastTime = 0.0f;
    g_iFpsFrames = 0;
    g_iPauseCount = 0;
}

CAppFramework::~CAppFramework()
{
    // A framework object constructed later will have taken over the global, so only the current
    // owner clears it.
    if (g_pAppFramework == this)
        g_pAppFramework = nullptr;
}

// ---- Base behaviour of the slots ----

HRESULT CAppFramework::ApplyWindowStyle()
{
    // The window style is SDL's: a window, or the desktop in full screen with the frame scaled.
    WinSetFullscreen(m_hWnd, !m_bWindowed);
    WinAllowScreenSaver(m_bWindowed != 0);
    if (!m_bWindowed)
        WinSetCursor(nullptr);  // no system pointer in full screen: the game draws its own
    return S_OK;
}

// The base slots succeed without doing anything, so a derived class overrides just those it needs.
// This one turns no device down.
HRESULT CAppFramework::AcceptDeviceCaps(const D3DCAPS8*, DWORD, int32_t) { return S_OK; }
HRESULT CAppFramework::InitOnce() { return S_OK; }
HRESULT CAppFramework::CreateDeviceResources() { return S_OK; }
HRESULT CAppFramework::RestoreDeviceResources() { return S_OK; }
HRESULT CAppFramework::UpdateFrame() { return S_OK; }
HRESULT CAppFramework::RenderFrame() { return S_OK; }
HRESULT CAppFramework::ReleaseDeviceResources() { return S_OK; }
HRESULT CAppFramework::DestroyDeviceResources() { return S_OK; }
HRESULT CAppFramework::FinalShutdown() { return S_OK; }

// A null name is noted as "", and a name longer than 259 characters is cut to fit. The result is
// the same failure code whatever the name, so a caller can return it directly.
HRESULT NoteMissingMedia(const char* pszFile)
{
    snprintf(g_szMissingMedia, sizeof g_szMissingMedia, "%s", pszFile ? pszFile : "");
    char dir[260];
    snprintf(dir, sizeof dir, "%s", g_szInstallDir);
    fprintf(stderr, "Kestrane: the data file %s is missing or damaged (looked for under %s, the folder the game was started from).\n",
            g_szMissingMedia, dir[0] ? dir : "an unknown folder");
    fflush(stderr);
    return D3DAPPERR_MEDIANOTFOUND;
}

// ---- Start-up ----

HRESULT CAppFramework::StartUp(HINSTANCE instance)
{
    // The shut-down and loop flags and the exit code are reset here, so a second start does not
    // inherit the end of an earlier run.
    m_bShutDown = false;
    m_bLoopPrepared = false;
    m_iExitCode = 0;
    m_pDirect3D = Direct3DCreate8(120);
    if (!m_pDirect3D)
        return ShowErrorBox(D3DAPPERR_NODIRECT3D, MSGERR_APPMUSTEXIT);

    HRESULT hr = EnumerateAdapters();
    if (FAILED(hr)) {
        // The failure paths below also release the system and null the pointer, so a later
        // ShutDownDevice does not release it twice.
        m_pDirect3D->Release();
        m_pDirect3D = nullptr;
        return ShowErrorBox(hr, MSGERR_APPMUSTEXIT);
    }

    // A window that is already set is kept. A new one needs the device system first, because
    // WantsGlWindow decides how it is made.
    if (!m_hWnd) {
        m_dwWindowStyle = WINDOW_STYLE_WINDOWED;
        m_hWnd = WinCreateMainWindow(m_pszTitle, m_iWidth, m_iHeight, m_pDirect3D->WantsGlWindow());
        if (!m_hWnd) {
            m_pDirect3D->Release();
            m_pDirect3D = nullptr;
            return ShowErrorBox(D3DAPPERR_NODIRECT3D, MSGERR_APPMUSTEXIT);
        }
        WinCentreWindow(m_hWnd);
        m_hInstance = instance;
        // Creating a window reports it shown and not minimised.
        m_bAppActive = 1;
    }

    if (!m_hWndFocus)
        m_hWndFocus = m_hWnd;
    WinGetWindowRect(m_hWnd, &m_rcWindow);
    WinGetClientRect(m_hWnd, &m_rcClient);
    WinCentreCursor(m_hWnd);

    // Runs once the window exists but before there is a device, so an override must not touch
    // m_pDevice here.
    hr = InitOnce();
    if (FAILED(hr)) {
        m_pDirect3D->Release();
        m_pDirect3D = nullptr;
        return ShowErrorBox(hr, MSGERR_APPMUSTEXIT);
    }

    hr = CreateDeviceForSelection();
    if (FAILED(hr)) {
        m_pDirect3D->Release();
        m_pDirect3D = nullptr;
        return ShowErrorBox(hr, MSGERR_APPMUSTEXIT);
    }

    // Either marker file keeps the game from switching mode at start. The switch comes after
    // CreateDeviceForSelection because it changes a device that already exists.
    if (!FileExists("dat\\window.dat") && !FileExists("dat\\multi.dat")) {
        // A failed switch goes back to the window and carries on there.
        if (FAILED(ToggleWindowMode()) && !m_bWindowed) {
            DebugPrintf("Full screen could not be reached; staying in a window.\n");
            m_bWindowed = 1;
            FallBackToWindowed();
        }
    }

    // Only the presence of these files counts; their contents are not read.
    g_bDebugMode = FileExists("dat\\debug.dat") ? 1 : 0;
    g_bDevStats = FileExists("dat\\dev.dat") ? 1 : 0;
    SetDebugOutputEnabled(g_bDebugMode != 0);

    AppTimer(TIMER_START);

    *m_pbMultiTexture = m_Caps.MaxTextureBlendStages > 1 ? 1 : 0;

    // The window's arrow and hand are always loaded: without them a window would show no
    // hand over the buttons (dat\wincurs.dat used to be needed for any pointer at all).
    LoadWindowsCursors();

    ClearLoaderFlag();
    ShowArrowCursor();

    // Set near the end because PumpMessageLoop steps frames as soon as this and m_bAppActive are
    // both on.
    m_bDeviceReady = 1;

    g_iOptionsDepthFormat = *m_piDepthFormat;
    LoadOptions();
    return S_OK;
}

HRESULT CAppFramework::PrepareLoop()
{
    // Set before the work below, so a loop pass run from inside it would not prepare a second
    // time.
    m_bLoopPrepared = true;
    SetOpaqueBlending();
    LoadCursorSprites();
    SwitchScreen(SCREEN_TITLE);
    return S_OK;
}

// ---- The loop ----

bool CAppFramework::PumpMessageLoop(int* exitCode, bool mayWait)
{
    // A driver may call this directly without RunMessageLoop, so the preparation is checked here
    // too.
    if (!m_bLoopPrepared)
        PrepareLoop();

    PollSoundNotifications();
    if (g_pfnLoopPassHook)
        g_pfnLoopPassHook();

    MSG msg;
    // An active window only peeks, so an empty queue leaves the pass free for a frame. A minimised
    // one blocks until a message comes, unless mayWait is false.
    bool have = (m_bAppActive || !mayWait) ? WinPeekMessage(&msg) : WinWaitMessage(&msg);
    if (have) {
        // Tested before m_bShutDown, since CloseNow sets that flag and then posts this very
        // message; the other order would drop it and the loop would never end.
        if (msg.message == WM_QUIT) {
            if (exitCode)
                *exitCode = static_cast<int>(msg.wParam);
            return true;
        }
        // After the shut-down nothing reaches the game any more.
        if (m_bShutDown)
            return false;
        MSG command;
        // A keystroke taken as an accelerator is used up here: it arrives as its command, or goes
        // nowhere when the command's message is 0.
        if (WinTranslateAccelerator(msg, &command)) {
            if (command.message != 0)
                HandleMessage(command.hwnd, command.message, command.wParam, command.lParam);
        } else {
            HandleMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
        }
    } else if (m_bAppActive && m_bDeviceReady && !m_bShutDown) {
        // Any failure from the frame step closes the program; a lost device is not one, as
        // StepFrame answers S_OK for it.
        if (FAILED(StepFrame()))
            HandleMessage(m_hWnd, WM_CLOSE, 0, 0);
    }
    return false;
}

int CAppFramework::RunMessageLoop()
{
    if (!m_bLoopPrepared)
        PrepareLoop();
    int code = 0;
    while (!PumpMessageLoop(&code, true)) {
    }
    return code;
}

// ---- The frame step ----

HRESULT CAppFramework::StepFrame()
{
    if (!m_pDevice)
        return S_OK;
    ++m_nFrameSteps;
    HRESULT hr = m_pDevice->TestCooperativeLevel();
    if (FAILED(hr)) {
        // Nothing can be drawn or reset yet, so the frame is skipped and the loop keeps asking on
        // later passes.
        if (hr == D3DERR_DEVICELOST)
            return S_OK;
        if (hr == D3DERR_DEVICENOTRESET) {
            // A windowed back buffer has to match the desktop's format, which may have changed
            // while the device was lost, so it is read again before the reset.
            if (m_bWindowed) {
                AdapterEntry& a = m_aAdapters[m_iAdapter];
                m_pDirect3D->GetAdapterDisplayMode(m_iAdapter, &a.m_DesktopMode);
                m_PresentParams.BackBufferFormat = a.m_DesktopMode.Format;
            }
            return ResetDevice();
        }
        return hr;
    }

    float dt = AppTimer(TIMER_GETELAPSEDTIME);
    // With no time passed, the whole frame is skipped, drawing included. When the animation is
    // stopped a step of 0 is normal, and the scene is still drawn.
    if (dt == 0.0f && m_bAnimating)
        return S_OK;

    if (m_bAnimating || m_bStepOnce) {
        m_fFrameTime = dt;
        hr = UpdateFrame();
        if (FAILED(hr))
            return hr;
        // Cleared only after a successful update, so one single-step request gives exactly one
        // UpdateFrame.
        m_bStepOnce = 0;
    }

    hr = RenderFrame();
    if (FAILED(hr))
        return hr;

    float now = AppTimer(TIMER_GETABSOLUTETIME);
    ++g_iFpsFrames;
    // The rate is an average over slightly more than a second: 63 frames in 1.05 seconds give 60.
    // The statistics text is rebuilt only at these moments.
    if (now - g_fFpsLastTime > 1.0f) {
        m_fFps = static_cast<float>(g_iFpsFrames) / (now - g_fFpsLastTime);
        g_fFpsLastTime = now;
        g_iFpsFrames = 0;
        if (g_bDevStats) {
            snprintf(m_szFrameStats, sizeof m_szFrameStats,
                     "%.02f fps %d %d am %.02f, Objects:%d Polys:%d T:%d %d", m_fFps, g_iMouseX, g_iMouseY,
                     g_fSpeedScale, g_App.m_iObjectsDrawn, g_App.m_iPolysDrawn, g_iLastRandom,
                     g_iSharedRandomPos);
        }
    }

    // A device lost at this point is noticed by TestCooperativeLevel at the start of the next
    // step.
    m_pDevice->Present();
    return S_OK;
}

// ---- Base message handling ----

void CAppFramework::HandleSize(WPARAM kind)
{
    // While minimised no frame runs and the clock stands still, so the first frame after the
    // restore does not get the whole absence as its step.
    if (kind == SIZE_MINIMIZED) {
        // Repeated minimise messages change nothing. If the game is already paused the clock is
        // stopped, so only the active flag changes.
        if (m_bAppActive) {
            m_bAppActive = 0;
            if (m_bAnimating && g_iPauseCount == 0)
                AppTimer(TIMER_STOP);
        }
    } else if (!m_bAppActive) {
        m_bAppActive = 1;
        if (m_bAnimating && g_iPauseCount == 0)
            AppTimer(TIMER_START);
    }
}

LRESULT CAppFramework::HandleMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (m_bShutDown)
        return 0;
    switch (msg) {
    case WM_SIZE:
        HandleSize(wParam);
        break;
    case WM_PAINT:
        // While paused no frame step refreshes the window, so the repaint presents by itself;
        // otherwise the next frame does it.
        if (m_bWindowed && m_pDevice && !m_bDeviceReady)
            m_pDevice->Present();
        break;
    case WM_CLOSE:
        // Only a close marked as coming from the close box can be held back by the hook; others go
        // straight to CloseNow.
        if (lParam == CLOSE_FROM_CLOSE_BOX && g_pfnCloseBoxHook && g_pfnCloseBoxHook())
            return 0;
        CloseNow();
        return 0;
    case WM_COMMAND:
        switch (wParam) {
        case IDM_CHANGEDEVICE:
            if (m_bAppActive && m_bDeviceReady) {
                SetPaused(true);
                if (SUCCEEDED(RunDeviceDialog()))
                    SetPaused(false);
            }
            return 0;
        case IDM_TOGGLEFULLSCREEN:
            if (m_bAppActive && m_bDeviceReady) {
                if (FAILED(ToggleWindowMode()))
                    ShowErrorBox(D3DAPPERR_RESIZEFAILED, MSGERR_APPMUSTEXIT);
            }
            return 0;
        case IDM_EXIT:
            g_bScreenReady = 0;
            // Goes through the virtual HandleMessage, so a derived class sees this close like any
            // other.
            HandleMessage(m_hWnd, WM_CLOSE, 0, 0);
            return 0;
        case IDM_TOGGLESTART:
            m_bAnimating = !m_bAnimating;
            AppTimer(m_bAnimating ? TIMER_START : TIMER_STOP);
            return 0;
        case IDM_SINGLESTEP:
            // The first request freezes a running clock; later ones advance the stopped clock.
            // Either way animation ends up off with one update pending.
            if (m_bAnimating)
                AppTimer(TIMER_STOP);
            else
                AppTimer(TIMER_ADVANCE);
            m_bAnimating = 0;
            m_bStepOnce = 1;
            return 0;
        default:
            break;
        }
        break;
    case WM_MOUSEMOVE:
        if (m_bAppActive && m_bDeviceReady && m_pDevice)
            g_App.UpdateCursor();
        break;
    case WM_ENTERMENULOOP:
        SetPaused(true);
        break;
    case WM_EXITMENULOOP:
        SetPaused(false);
        break;
    default:
        break;
    }
    return 0;
}

// Calls must pair up. Two pauses raise the count to 2; the first resume leaves 1 and the game
// still held, and the second reaches 0 and lets frames run again.
void CAppFramework::SetPaused(bool pause)
{
    g_iPauseCount += pause ? 1 : -1;
    if (g_iPauseCount < 0)
        g_iPauseCount = 0;
    m_bDeviceReady = g_iPauseCount == 0 ? 1 : 0;
    // The clock stops on the first pause and starts on the last resume (a minimised window keeps
    // it stopped until the restore).
    if (pause && g_iPauseCount == 1 && m_bAnimating && m_bAppActive)
        AppTimer(TIMER_STOP);
    // When the last resume comes while minimised, HandleSize starts the clock at the restore
    // instead.
    if (!pause && g_iPauseCount == 0 && m_bAnimating && m_bAppActive)
        AppTimer(TIMER_START);
}

// ---- Shut-down ----

HRESULT CAppFramework::ShutDownDevice()
{
    m_bAppActive = 0;
    m_bDeviceReady = 0;
    if (m_pDevice) {
        // Release comes before destroy, and both run while the device still exists, since they
        // give up resources that belong to it.
        ReleaseDeviceResources();
        DestroyDeviceResources();
        UiSetDevice(nullptr);  // its textures go before the device
        m_pDevice->Release();
        m_pDevice = nullptr;
    }
    UiShutdown();
    if (m_pDirect3D) {
        m_pDirect3D->Release();
        m_pDirect3D = nullptr;
    }
    FinalShutdown();
    return S_OK;
}

void CAppFramework::CloseNow()
{
    if (m_bShutDown)
        return;
    // Set before any teardown, so messages raised during it are ignored by HandleMessage and a
    // second close returns at once.
    m_bShutDown = true;
    g_bScreenReady = 0;
    // From here on no handler may run: late messages (network notices) are dropped.
    ClearScreenHandlers();
    // Sounds, meshes and morph frames go while the device is still alive; ShutDownDevice follows,
    // and the window is destroyed last.
    StopAllSounds();
    EmptyMeshSlots();
    FreeMorphFrames();
    ShutDownDevice();
    if (m_hWnd) {
        WinDestroyWindow(m_hWnd);
        m_hWnd = nullptr;
        m_hWndFocus = nullptr;
    }
    // The code travels as the quit message's wParam, which PumpMessageLoop hands to its caller.
    WinPostQuitMessage(m_iExitCode);
}
