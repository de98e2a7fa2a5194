// The recording device: no GPU, no window. Every call is counted (and logged while logging is on),
// the target is kept as a CPU copy, results can be scripted, and everything is deterministic.
// Headless tests and benchmarks run the real game on it. Described as a REF-only machine it is
// the reference device (type 2), which gives the game's fixed 0.05 s step.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/device.h"

enum class NullOp : int32_t {
    CreateDevice,
    TestCooperativeLevel,
    Reset,
    Present,
    Clear,
    SetViewport,
    BeginScene,
    EndScene,
    Release,
    Count
};

struct NullCall {
    NullOp op;
    DWORD a;     // Clear: flags; Reset: windowed; SetViewport: width
    DWORD b;     // Clear: colour; SetViewport: height
    float f;     // Clear: z
};

// A machine as the tests describe it: by default one adapter with a HAL device that renders
// windowed, the desktop in X8R8G8B8, 800x600 modes in R5G6B5 and X8R8G8B8 (and 1024x768).
GfxAdapterDesc NullDefaultAdapter(int32_t deviceType = D3DDEVTYPE_HAL);
D3DCAPS8 NullDefaultCaps(int32_t deviceType);

class NullDevice;

class NullSystem : public GfxSystem {
public:
    explicit NullSystem(std::vector<GfxAdapterDesc> adapters = {NullDefaultAdapter()});
    void DescribeAdapters(std::vector<GfxAdapterDesc>* out) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CreateDevice(UINT adapter, int32_t type, HWND focus, DWORD behaviour,
                         D3DPRESENT_PARAMETERS* params, GfxDevice** out) override;

    std::vector<GfxAdapterDesc> m_aAdapters;
    // Scripted results: the next creations of a device type fail with this code while count > 0.
    int32_t m_iFailCreateType = 0;
    int m_nFailCreates = 0;
    HRESULT m_hrFailCreate = E_FAIL;
    int m_nCreates = 0;
    DWORD m_dwLastBehaviour = 0;
    int32_t m_iLastType = 0;
    NullDevice* m_pLastDevice = nullptr;  // borrowed; valid while that device lives
};

class NullDevice : public GfxDevice {
public:
    NullDevice(const D3DCAPS8& caps, const D3DPRESENT_PARAMETERS& params, NullSystem* owner);
    ~NullDevice() override;

    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT Present() override;
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT GetBackBufferDesc(D3DSURFACE_DESC* desc) override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                  DWORD stencil) override;
    HRESULT SetViewport(const D3DVIEWPORT8* vp) override;
    HRESULT GetViewport(D3DVIEWPORT8* vp) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT ReadBackBuffer(std::vector<uint8_t>* rgba, UINT* width, UINT* height) override;

    int Count(NullOp op) const { return m_anCalls[static_cast<int>(op)]; }
    void ResetCounts();

    // Scripted states: what TestCooperativeLevel answers, what the next Reset answers.
    HRESULT m_hrCooperative = S_OK;
    HRESULT m_hrReset = S_OK;
    HRESULT m_hrBeginScene = S_OK;
    // A reset answers DEVICENOTRESET until then; a successful reset clears a lost state.
    bool m_bLogCalls = false;
    std::vector<NullCall> m_aLog;

    D3DCAPS8 m_Caps;
    D3DPRESENT_PARAMETERS m_Params;
    D3DVIEWPORT8 m_Viewport;
    bool m_bInScene = false;
    // ARGB, 800x600, top row first. A clear of the whole target is kept as one colour and only
    // written out when a part of the target changes or the picture is read.
    std::vector<uint32_t> m_aTarget;
    std::vector<float> m_aDepth;
    const std::vector<uint32_t>& Target();
    int m_nPresentedFrames = 0;

private:
    void Note(NullOp op, DWORD a = 0, DWORD b = 0, float f = 0.0f);
    void Materialise();
    bool m_bSolidTarget = false, m_bSolidDepth = false;
    uint32_t m_dwSolidColour = 0;
    float m_fSolidDepth = 1.0f;
    int m_anCalls[static_cast<int>(NullOp::Count)] = {};
    NullSystem* m_pOwner;
};
