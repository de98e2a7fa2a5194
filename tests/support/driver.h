// The end-to-end driver: runs the real application object headless (SDL's offscreen video
// driver, the dummy audio driver, a clock the test moves), one frame at a time, feeding input
// through the platform's own event path, and saves frames as PNG pictures.
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/app.h"   // WorldToScreen
#include "platform/gfx/device.h"

class NullDevice;
class NullSystem;

struct DriverOptions {
    // Run on the recording device (default) or on the OpenGL one.
    bool nullDevice = true;
    // The machine the null device describes (empty: one adapter with a HAL device). A REF-only
    // machine gives the reference device and its fixed 0.05 s step.
    std::vector<GfxAdapterDesc> adapters;
    // Registers the game's screens before start-up (the game's own table, or a test's).
    void (*registerScreens)() = nullptr;
    // Seconds on the clock at start.
    double startTime = 1.0;
};

class GameDriver {
public:
    // Starts the game up to the title screen (the loop prepared, no frame run yet).
    bool Start(const DriverOptions& options = DriverOptions());
    // Closes the game as Alt+X does and lets the loop reach its end; frees the application.
    void Stop();
    bool Running() const { return m_bRunning; }
    // The loop ended (quit message seen).
    bool Quit() const { return m_bQuit; }
    // The quit message's code once the loop has ended (1 after an error box ended the game).
    int ExitCode() const { return m_iExitCode; }

    // The test's clock.
    static double Now();
    static void SetNow(double t);
    void AdvanceClock(double seconds);

    // Moves the clock on by dt, then runs loop passes until one frame step ran (messages first).
    // False when no frame could run (minimised, paused, closed).
    bool RunFrame(double dt = 1.0 / 60.0);
    void RunFrames(int count, double dt = 1.0 / 60.0);
    // Runs loop passes until the queue is empty, without a frame.
    void Pump();

    // Input, in 800x600 layout pixels, through SDL's event queue.
    void MouseMove(int x, int y);
    void MouseButton(int x, int y, uint8_t button, bool down);
    void Click(int x, int y);            // left down and up
    void RightClick(int x, int y);
    void KeyDown(SDL_Keycode key, uint16_t mod = 0, bool repeat = false);
    void KeyUp(SDL_Keycode key, uint16_t mod = 0);
    void Key(SDL_Keycode key, uint16_t mod = 0);  // down and up
    void TypeText(const std::string& text);        // as typed (text input events, while the window takes text)
    void PushEvent(SDL_Event ev);
    void PushWindowEvent(uint8_t windowEvent);

    // The current frame (what the last present showed) as RGBA, alpha 255 as the window shows
    // it, and as a PNG file.
    bool ReadFrame(std::vector<uint8_t>* rgba, unsigned* width, unsigned* height);
    bool SaveFramePng(const std::string& path);

    NullDevice* Null() const;
    NullSystem* NullSys() const { return m_pNullSystem; }

private:
    bool m_bRunning = false;
    bool m_bQuit = false;
    int m_iExitCode = 0;
    NullSystem* m_pNullSystem = nullptr;
};

// PNG bytes of an RGBA picture (stored deflate blocks: big but exact and dependency-free).
std::vector<uint8_t> EncodePng(const uint8_t* rgba, unsigned width, unsigned height);
bool WritePngFile(const std::string& path, const uint8_t* rgba, unsigned width, unsigned height);
