// The recording device: no GPU, no window. Every call is counted (and logged while logging is on),
// the target is kept as a CPU copy, results can be scripted, and everything is deterministic.
// Headless tests and benchmarks run the real game on it. Described as a REF-only machine it is
// the reference device (type 2), which gives the game's fixed 0.05 s step.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/device_base.h"

// The call kinds (shared with the device base).
using NullOp = GfxOp;

struct NullCall {
    NullOp op;
    DWORD a;     // Clear: flags; Reset: windowed; SetViewport: width; SetRenderState: state ...
    DWORD b;     // Clear: colour; SetViewport: height; SetRenderState: value ...
    float f;     // Clear: z
    DWORD c = 0; // a third argument where a call has one (see GfxDeviceBase's Trace calls)
};

// One draw as it reached the device, with what was bound for it.
struct NullDraw {
    NullOp op;
    int32_t type;
    UINT primitiveCount;
    UINT start;          // first vertex, or first index
    DWORD shader;        // FVF or handle
    GfxTexture* texture0;
    GfxVertexBuffer* stream0;
    DWORD alphaBlend, srcBlend, destBlend, alphaTest, alphaRef, zEnable, zWrite, cull, lighting;
    DWORD colorOp0, colorArg1_0, colorArg2_0, alphaOp0, alphaArg1_0, alphaArg2_0;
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

class NullDevice : public GfxDeviceBase {
public:
    NullDevice(const D3DCAPS8& caps, const D3DPRESENT_PARAMETERS& params, NullSystem* owner);
    ~NullDevice() override;

    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT Present() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                  DWORD stencil) override;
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
    std::vector<NullDraw> m_aDraws;   // kept while m_bLogCalls is on
    int m_nDraws = 0;                 // every draw that passed the checks
    uint64_t m_nPrimitives = 0;
    // The calls of one kind in the log, oldest first.
    std::vector<NullCall> Calls(NullOp op) const;

    bool m_bInScene = false;
    // ARGB, 800x600, top row first. A clear of the whole target is kept as one colour and only
    // written out when a part of the target changes or the picture is read.
    std::vector<uint32_t> m_aTarget;
    std::vector<float> m_aDepth;
    const std::vector<uint32_t>& Target();
    int m_nPresentedFrames = 0;

protected:
    HRESULT DoDraw(const GfxDraw& d) override;
    void Trace(GfxOp op, DWORD a, DWORD b, DWORD c, float f) override;

private:
    void Note(NullOp op, DWORD a = 0, DWORD b = 0, float f = 0.0f, DWORD c = 0);
    void Materialise();
    bool m_bSolidTarget = false, m_bSolidDepth = false;
    uint32_t m_dwSolidColour = 0;
    float m_fSolidDepth = 1.0f;
    int m_anCalls[static_cast<int>(NullOp::Count)] = {};
    NullSystem* m_pOwner;
};
