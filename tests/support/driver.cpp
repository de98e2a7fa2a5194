/*
 * Runs the application under a clock and a device factory that the test controls, and turns input
 * into SDL events. Start puts these hooks in place before start-up, and Stop takes them out after
 * the application is destroyed. Input calls only queue events; the game sees them when RunFrame or
 * Pump next passes through the message loop. The clock and the adapter list are statics of this
 * file, so all drivers in the process share them.
 */
#include "tests/support/driver.h"

#include <cmath>
#include <cstdlib>

#include "engine/app.h"
#include "engine/core/camera.h"
#include "engine/core/timer.h"
#include "engine/screens.h"
#include "platform/gfx/frame_pacer.h"
#include "platform/gfx/null_device.h"
#include "platform/win/sdl/letterbox.h"
#include "platform/win/sdl/messages.h"
#include "platform/win/sdl/msgbox.h"
#include "platform/win/sdl/window.h"
#include "platform/win/sdl/window_sdl.h"

namespace {
double s_dNow = 1.0;
double TestClock() { return s_dNow; }

std::vector<GfxAdapterDesc> s_aNextAdapters;
NullSystem* s_pCreatedNull = nullptr;
// The factory takes no arguments, so the adapters come in and the new system goes out through
// statics. Start fills the first and reads the second around KestraneStartUp.
GfxSystem* MakeNullSystem()
{
    s_pCreatedNull = new NullSystem(s_aNextAdapters.empty() ? std::vector<GfxAdapterDesc>{NullDefaultAdapter()}
                                                            : s_aNextAdapters);
    return s_pCreatedNull;
}

Uint32 WindowId()
{
    SDL_Window* w = WinSdlWindow(WinGetMainWindow());
    return w ? SDL_GetWindowID(w) : 0;
}

// Input is given in the 800 x 600 layout, but SDL events carry window pixels. At exactly that size
// the two agree; otherwise the point goes through the letterbox mapping.
void ToWindow(int x, int y, int* wx, int* wy)
{
    int w = 800, h = 600;
    WinGetFrameSize(WinGetMainWindow(), &w, &h);
    if (w == 800 && h == 600) {
        *wx = x;
        *wy = y;
        return;
    }
    LayoutToWindow(ComputeLetterbox(w, h), x, y, wx, wy);
}
}  // namespace

double GameDriver::Now() { return s_dNow; }
void GameDriver::SetNow(double t) { s_dNow = t; }
void GameDriver::AdvanceClock(double seconds) { s_dNow += seconds; }

bool GameDriver::Start(const DriverOptions& options)
{
    if (m_bRunning)
        Stop();
    // The last argument 0 keeps a value already in the environment, so a run can choose another
    // driver from outside. SDL reads these when it opens video and audio, so they must be set
    // before start-up.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    WinRecordMessageBoxes(true);
    WinClearBoxRecord();
    GfxSetFramePacing(false);  // tests run as fast as the machine draws
    // Messages and held keys left by an earlier run in the same process would otherwise reach the
    // new application.
    WinFlushMessages();
    WinResetKeyState();

    s_dNow = options.startTime;
    SetTimerClockForTests(TestClock);

    m_pNullSystem = nullptr;
    // Cleared so that NullSys gives null after an OpenGL start, where MakeNullSystem does not run.
    s_pCreatedNull = nullptr;
    if (options.nullDevice) {
        s_aNextAdapters = options.adapters;
        SetGfxSystemFactory(MakeNullSystem);
    } else {
        SetGfxSystemFactory(nullptr);
    }
    ClearScreenHandlers();
    if (options.registerScreens)
        options.registerScreens();

    m_bQuit = false;
    m_iExitCode = 0;
    bool ok = KestraneStartUp();
    m_pNullSystem = s_pCreatedNull;
    if (!ok) {
        m_bQuit = true;
        DestroyGameApp();
        return false;
    }
    m_bRunning = true;
    g_App.PrepareLoop();
    return true;
}

void GameDriver::Stop()
{
    if (!GameAppExists())
        return;
    if (m_bRunning && !g_App.IsShutDown()) {
        g_bScreenReady = 0;
        g_App.HandleMessage(g_App.m_hWnd, WM_CLOSE, 0, 0);
    }
    // The close message only starts the shutdown; the loop must still run until it reports its
    // end. The limit keeps a loop that does not end from hanging the test.
    for (int i = 0; i < 100000 && !m_bQuit; ++i)
        m_bQuit = g_App.PumpMessageLoop(&m_iExitCode, false) || m_bQuit;
    WinFlushMessages();
    DestroyGameApp();
    SetGfxSystemFactory(nullptr);
    SetTimerClockForTests(nullptr);
    m_pNullSystem = nullptr;
    m_bRunning = false;
}

bool GameDriver::RunFrame(double dt)
{
    if (!m_bRunning || m_bQuit)
        return false;
    s_dNow += dt;
    // A pass may handle messages without stepping the game, so the step counter, not the number of
    // passes, tells when a frame ran.
    uint64_t before = g_App.m_nFrameSteps;
    for (int i = 0; i < 100000; ++i) {
        if (g_App.PumpMessageLoop(&m_iExitCode, false)) {
            m_bQuit = true;
            return false;
        }
        if (g_App.m_nFrameSteps != before)
            return true;
        if (!g_App.m_bAppActive || !g_App.m_bDeviceReady || g_App.IsShutDown()) {
            // No frame can run: only drain what waits.
            SDL_PumpEvents();
            // With a null buffer this counts the waiting events and removes none. While some
            // remain, the passes go on, since one of them may make the application active again.
            if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0)
                return false;
        }
    }
    return false;
}

void GameDriver::RunFrames(int count, double dt)
{
    for (int i = 0; i < count; ++i)
        RunFrame(dt);
}

void GameDriver::Pump()
{
    if (!m_bRunning)
        return;
    // The queue is checked before each pass because a pass with nothing waiting could run a frame.
    for (int i = 0; i < 100000 && !m_bQuit; ++i) {
        SDL_PumpEvents();
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0)
            break;
        if (g_App.PumpMessageLoop(&m_iExitCode, false))
            m_bQuit = true;
    }
}

void GameDriver::PushEvent(SDL_Event ev) { SDL_PushEvent(&ev); }

void GameDriver::PushWindowEvent(uint8_t windowEvent)
{
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = SDL_WINDOWEVENT;
    ev.window.windowID = WindowId();
    ev.window.event = windowEvent;
    SDL_PushEvent(&ev);
}

void GameDriver::MouseMove(int x, int y)
{
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = SDL_MOUSEMOTION;
    ev.motion.windowID = WindowId();
    ToWindow(x, y, &ev.motion.x, &ev.motion.y);
    SDL_PushEvent(&ev);
}

void GameDriver::MouseButton(int x, int y, uint8_t button, bool down)
{
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.windowID = WindowId();
    ev.button.button = button;
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Each press reports one click, so calling Click twice sends two single clicks rather than an
    // SDL double-click.
    ev.button.clicks = 1;
    ToWindow(x, y, &ev.button.x, &ev.button.y);
    SDL_PushEvent(&ev);
}

void GameDriver::Click(int x, int y)
{
    MouseMove(x, y);
    MouseButton(x, y, SDL_BUTTON_LEFT, true);
    MouseButton(x, y, SDL_BUTTON_LEFT, false);
}

void GameDriver::RightClick(int x, int y)
{
    MouseMove(x, y);
    MouseButton(x, y, SDL_BUTTON_RIGHT, true);
    MouseButton(x, y, SDL_BUTTON_RIGHT, false);
}

void GameDriver::KeyDown(SDL_Keycode key, uint16_t mod, bool repeat)
{
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = SDL_KEYDOWN;
    ev.key.windowID = WindowId();
    ev.key.state = SDL_PRESSED;
    ev.key.repeat = repeat ? 1 : 0;
    ev.key.keysym.sym = key;
    ev.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    ev.key.keysym.mod = mod;
    SDL_PushEvent(&ev);
}

void GameDriver::KeyUp(SDL_Keycode key, uint16_t mod)
{
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = SDL_KEYUP;
    ev.key.windowID = WindowId();
    ev.key.state = SDL_RELEASED;
    ev.key.keysym.sym = key;
    ev.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    ev.key.keysym.mod = mod;
    SDL_PushEvent(&ev);
}

void GameDriver::Key(SDL_Keycode key, uint16_t mod)
{
    KeyDown(key, mod);
    KeyUp(key, mod);
}

void GameDriver::TypeText(const std::string& text)
{
    // As the keyboard gives it: no text while the window takes none.
    if (!SDL_IsTextInputActive())
        return;
    // Each event carries one byte, and SDL_zero has already put the terminating null after it.
    for (char c : text) {
        SDL_Event ev;
        SDL_zero(ev);
        ev.type = SDL_TEXTINPUT;
        ev.text.windowID = WindowId();
        ev.text.text[0] = c;
        SDL_PushEvent(&ev);
    }
}

NullDevice* GameDriver::Null() const
{
    if (!m_bRunning || !GameAppExists())
        return nullptr;
    // The cast gives null when the game runs on the OpenGL device.
    return dynamic_cast<NullDevice*>(g_App.m_pDevice);
}

bool GameDriver::ReadFrame(std::vector<uint8_t>* rgba, unsigned* width, unsigned* height)
{
    if (!m_bRunning || !g_App.m_pDevice)
        return false;
    UINT w = 0, h = 0;
    if (FAILED(g_App.m_pDevice->ReadBackBuffer(rgba, &w, &h)))
        return false;
    // The window shows no alpha: whatever the clear colour or a blend left there, the picture is
    // opaque (a viewer would otherwise show a cleared black frame as white).
    for (size_t i = 3; i < rgba->size(); i += 4)
        (*rgba)[i] = 255;
    *width = w;
    *height = h;
    return true;
}

bool GameDriver::SaveFramePng(const std::string& path)
{
    std::vector<uint8_t> rgba;
    unsigned w = 0, h = 0;
    if (!ReadFrame(&rgba, &w, &h))
        return false;
    return WritePngFile(path, rgba.data(), w, h);
}

// Follows a world point through the camera to layout pixels. It returns false for a point at or
// before the near plane or outside the picture, and then leaves px and py untouched.
bool WorldToScreen(float x, float y, float z, int* px, int* py)
{
    D3DXMATRIX view, proj;
    BuildCameraView(&view);
    BuildCameraProjection(&proj);
    const D3DXVECTOR3 world(x, y, z);
    D3DXVECTOR3 eye;
    D3DXVec3TransformCoord(&eye, &world, &view);
    // Written as a negated test so that a NaN depth is rejected too.
    if (!(eye.z > CAMERA_NEAR_PLANE))
        return false;
    // Perspective divide by the view depth (the projection's w), then the 800 x 600 layout.
    const float width = g_Viewport.Width ? (float)g_Viewport.Width : 800.0f;
    const float nx = eye.x / eye.z * proj._11;
    const float ny = eye.y / eye.z * proj._22;
    // Maps -1..1 to pixels, with y turned over because rows count downwards. At width 800, nx =
    // 0.5 gives 1.5 * 0.5 * 800 = 600, and ny = 0.5 gives 0.5 * 0.5 * 600 = 150.
    const float sx = (nx + 1.0f) * 0.5f * width;
    const float sy = (1.0f - ny) * 0.5f * 600.0f;
    if (sx < 0.0f || sx >= width || sy < 0.0f || sy >= 600.0f)
        return false;
    *px = (int)std::lround(sx);
    *py = (int)std::lround(sy);
    return true;
}
