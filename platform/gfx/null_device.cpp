/*
 * Implements a Direct3D 8 style device that does its work in CPU memory, along with the system
 * object that creates it. NullSystem answers adapter queries from a list of descriptions and hands
 * the matching caps to each NullDevice it makes. Device calls pass through Note, which counts them
 * and also logs them while logging is on, while DoDraw keeps its own totals and draw records. Only
 * clears change the picture: DoDraw checks and records a draw but writes no pixels. A clear of the
 * whole target is held as a single colour or depth until Materialise writes it out, so code in
 * this class must call Materialise before it reads or partly changes the buffers.
 */
#include "platform/gfx/null_device.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

D3DCAPS8 NullDefaultCaps(int32_t deviceType)
{
    // Value-initialised, so every cap not set below reads as zero, that is, as unsupported.
    D3DCAPS8 c{};
    c.DeviceType = deviceType;
    c.Caps2 = D3DCAPS2_CANRENDERWINDOWED;
    c.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    c.MaxTextureWidth = 2048;
    c.MaxTextureHeight = 2048;
    c.MaxTextureAspectRatio = 2048;
    c.MaxTextureBlendStages = 8;
    c.MaxSimultaneousTextures = 8;
    c.MaxActiveLights = 8;
    c.MaxPrimitiveCount = 0xFFFFF;
    c.MaxVertexIndex = 0xFFFFF;
    c.MaxStreams = 16;
    c.MaxStreamStride = 255;
    c.VertexShaderVersion = D3DVS_VERSION(1, 1);
    c.MaxVertexShaderConst = 96;
    c.PresentationIntervals = D3DPRESENT_INTERVAL_ONE;
    return c;
}

GfxAdapterDesc NullDefaultAdapter(int32_t deviceType)
{
    GfxAdapterDesc a;
    snprintf(a.identifier.Driver, sizeof a.identifier.Driver, "null");
    snprintf(a.identifier.Description, sizeof a.identifier.Description, "Null device");
    a.desktopMode = {1024, 768, 60, D3DFMT_X8R8G8B8};
    a.modes = {{800, 600, 60, D3DFMT_R5G6B5},
               {800, 600, 60, D3DFMT_X8R8G8B8},
               {1024, 768, 60, D3DFMT_X8R8G8B8}};
    GfxDeviceTypeDesc d;
    d.type = deviceType;
    // The same type goes into the caps, so d.type and caps.DeviceType agree.
    d.caps = NullDefaultCaps(deviceType);
    d.displayFormats = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8};
    d.depthFormats = {D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D32};
    a.deviceTypes.push_back(d);
    return a;
}

NullSystem::NullSystem(std::vector<GfxAdapterDesc> adapters) : m_aAdapters(std::move(adapters)) {}

void NullSystem::DescribeAdapters(std::vector<GfxAdapterDesc>* out) { *out = m_aAdapters; }

HRESULT NullSystem::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
{
    if (adapter >= m_aAdapters.size() || !mode)
        return D3DERR_INVALIDCALL;
    *mode = m_aAdapters[adapter].desktopMode;
    return S_OK;
}

HRESULT NullSystem::CreateDevice(UINT adapter, int32_t type, HWND focus, DWORD behaviour,
                                 D3DPRESENT_PARAMETERS* params, GfxDevice** out)
{
    if (!out || !params)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    // A bad adapter index returns before anything is recorded and does not use up a scripted
    // failure.
    if (adapter >= m_aAdapters.size())
        return D3DERR_INVALIDCALL;
    // Recorded ahead of the failure paths, so a test can see what was asked for even when creation
    // fails.
    m_iLastType = type;
    m_dwLastBehaviour = behaviour;
    // A fail type of 0 matches every device type. With m_nFailCreates = 2 and m_iFailCreateType =
    // 1, the next two requests for type 1 fail and the third goes on, while requests for type 2
    // pass and leave the count alone.
    if (m_nFailCreates > 0 && (m_iFailCreateType == 0 || m_iFailCreateType == type)) {
        --m_nFailCreates;
        return m_hrFailCreate;
    }
    const GfxDeviceTypeDesc* d = nullptr;
    // There is no early exit, so if a type is listed twice the last entry supplies the caps.
    for (const GfxDeviceTypeDesc& t : m_aAdapters[adapter].deviceTypes)
        if (t.type == type)
            d = &t;
    if (!d)
        return D3DERR_NOTAVAILABLE;
    ++m_nCreates;
    NullDevice* dev = new NullDevice(d->caps, *params, this);
    // A borrowed pointer to the newest device; the destructor of NullDevice clears it.
    m_pLastDevice = dev;
    *out = dev;
    return S_OK;
}

NullDevice::NullDevice(const D3DCAPS8& caps, const D3DPRESENT_PARAMETERS& params, NullSystem* owner)
    : GfxDeviceBase(caps, params), m_pOwner(owner)
{
    m_aTarget.assign(GFX_TARGET_WIDTH * GFX_TARGET_HEIGHT, 0);
    m_aDepth.assign(GFX_TARGET_WIDTH * GFX_TARGET_HEIGHT, 1.0f);
    // Logging is still off at this point, so the creation shows up in Count but not in m_aLog.
    Note(NullOp::CreateDevice);
}

NullDevice::~NullDevice()
{
    // A newer device may have taken the slot, in which case it must stay. The owner is
    // dereferenced here, so a NullSystem has to outlive its devices.
    if (m_pOwner && m_pOwner->m_pLastDevice == this)
        m_pOwner->m_pLastDevice = nullptr;
}

// Note takes the float before the third DWORD, hence the swapped order of f and c.
void NullDevice::Trace(GfxOp op, DWORD a, DWORD b, DWORD c, float f) { Note(op, a, b, f, c); }

std::vector<NullCall> NullDevice::Calls(NullOp op) const
{
    std::vector<NullCall> out;
    for (const NullCall& c : m_aLog)
        if (c.op == op)
            out.push_back(c);
    return out;
}

HRESULT NullDevice::DoDraw(const GfxDraw& d)
{
    // Direct3D draws only inside a scene.
    if (!m_bInScene)
        return D3DERR_INVALIDCALL;
    // Draws refused outside a scene are not counted; accepted ones are, with or without logging.
    ++m_nDraws;
    m_nPrimitives += d.primitiveCount;
    if (!m_bLogCalls)
        return S_OK;
    // Drops the oldest half in one go. After that m_aDraws holds fewer entries than m_nDraws, so
    // an index into it is no longer the draw's number.
    if (m_aDraws.size() >= 65536)
        m_aDraws.erase(m_aDraws.begin(), m_aDraws.begin() + 32768);
    const DWORD* rs = m_adwRenderState;
    const DWORD* s0 = m_adwStageState[0];
    // The values are copied at draw time, so later state changes do not alter the record. The
    // texture and stream entries are plain pointers that hold no reference. The order must match
    // the fields of NullDraw.
    m_aDraws.push_back({d.op, d.type, d.primitiveCount,
                        (d.op == GfxOp::DrawIndexedPrimitive) ? d.startIndex : d.startVertex, m_dwShader,
                        m_apTexture[0], m_aStreams[0].vb, rs[D3DRS_ALPHABLENDENABLE], rs[D3DRS_SRCBLEND],
                        rs[D3DRS_DESTBLEND], rs[D3DRS_ALPHATESTENABLE], rs[D3DRS_ALPHAREF], rs[D3DRS_ZENABLE],
                        rs[D3DRS_ZWRITEENABLE], rs[D3DRS_CULLMODE], rs[D3DRS_LIGHTING], s0[D3DTSS_COLOROP],
                        s0[D3DTSS_COLORARG1], s0[D3DTSS_COLORARG2], s0[D3DTSS_ALPHAOP], s0[D3DTSS_ALPHAARG1],
                        s0[D3DTSS_ALPHAARG2]});
    return S_OK;
}

void NullDevice::Note(NullOp op, DWORD a, DWORD b, float f, DWORD c)
{
    // Counted before the logging test, so Count covers calls that were never logged or have been
    // trimmed from the log.
    ++m_anCalls[static_cast<int>(op)];
    if (!m_bLogCalls)
        return;
    // Long runs keep the latest calls only.
    if (m_aLog.size() >= 65536)
        m_aLog.erase(m_aLog.begin(), m_aLog.begin() + 32768);
    m_aLog.push_back({op, a, b, f, c});
}

// Clears the counters and both logs only. Scripted results, the scene flag, the picture and
// m_nPresentedFrames carry on.
void NullDevice::ResetCounts()
{
    for (int& n : m_anCalls)
        n = 0;
    m_aLog.clear();
    m_aDraws.clear();
    m_nDraws = 0;
    m_nPrimitives = 0;
}

HRESULT NullDevice::TestCooperativeLevel()
{
    Note(NullOp::TestCooperativeLevel);
    return m_hrCooperative;
}

HRESULT NullDevice::Reset(D3DPRESENT_PARAMETERS* params)
{
    Note(NullOp::Reset, params ? static_cast<DWORD>(params->Windowed) : 0);
    if (!params)
        return D3DERR_INVALIDCALL;
    // The scripted failure is not used up: resets keep failing until m_hrReset is changed, and the
    // old parameters stay in force.
    if (FAILED(m_hrReset))
        return m_hrReset;
    m_Params = *params;
    ResetDeviceState();
    // Only DEVICENOTRESET turns into S_OK; any other scripted answer stays until the script
    // changes it.
    if (m_hrCooperative == D3DERR_DEVICENOTRESET)
        m_hrCooperative = S_OK;
    return S_OK;
}

HRESULT NullDevice::Present()
{
    Note(NullOp::Present);
    ++m_nPresentedFrames;
    return S_OK;
}

HRESULT NullDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                          DWORD stencil)
{
    Note(NullOp::Clear, flags, colour, z);
    // Cleared area: the viewport, or the given rectangles inside it.
    auto fill = [&](int x1, int y1, int x2, int y2) {
        // Clips to the viewport and the target. With a viewport at X = 100 and Width = 200, a
        // rectangle from 50 to 150 fills columns 100 to 149, since the right edge is exclusive.
        x1 = std::max<int>(x1, static_cast<int>(m_Viewport.X));
        y1 = std::max<int>(y1, static_cast<int>(m_Viewport.Y));
        x2 = std::min<int>(x2, static_cast<int>(std::min<DWORD>(m_Viewport.X + m_Viewport.Width, GFX_TARGET_WIDTH)));
        y2 = std::min<int>(y2, static_cast<int>(std::min<DWORD>(m_Viewport.Y + m_Viewport.Height, GFX_TARGET_HEIGHT)));
        for (int y = y1; y < y2; ++y) {
            size_t row = static_cast<size_t>(y) * GFX_TARGET_WIDTH;
            if (flags & D3DCLEAR_TARGET)
                std::fill(m_aTarget.begin() + row + x1, m_aTarget.begin() + row + x2, colour);
            if (flags & D3DCLEAR_ZBUFFER)
                std::fill(m_aDepth.begin() + row + x1, m_aDepth.begin() + row + x2, z);
        }
    };
    // Passing rectangles rules out the shortcut, even if they cover the whole target.
    bool whole = (count == 0 || !rects) && m_Viewport.X == 0 && m_Viewport.Y == 0 &&
                 m_Viewport.Width >= GFX_TARGET_WIDTH && m_Viewport.Height >= GFX_TARGET_HEIGHT;
    // Only the flagged buffers become solid, so a colour clear leaves the depth contents alone.
    // The vectors hold old data until Materialise runs.
    if (whole) {
        if (flags & D3DCLEAR_TARGET) {
            m_bSolidTarget = true;
            m_dwSolidColour = colour;
        }
        if (flags & D3DCLEAR_ZBUFFER) {
            m_bSolidDepth = true;
            m_fSolidDepth = z;
        }
        return S_OK;
    }
    // Pending solid values must be written first; otherwise a later Materialise would paint over
    // the part filled here.
    Materialise();
    if (count == 0 || !rects) {
        fill(0, 0, GFX_TARGET_WIDTH, GFX_TARGET_HEIGHT);
    } else {
        for (DWORD i = 0; i < count; ++i)
            fill(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    }
    return S_OK;
}

HRESULT NullDevice::BeginScene()
{
    Note(NullOp::BeginScene);
    // A scripted failure leaves the scene closed, so the draws and the EndScene that follow answer
    // INVALIDCALL too.
    if (FAILED(m_hrBeginScene))
        return m_hrBeginScene;
    if (m_bInScene)
        return D3DERR_INVALIDCALL;
    m_bInScene = true;
    return S_OK;
}

HRESULT NullDevice::EndScene()
{
    Note(NullOp::EndScene);
    if (!m_bInScene)
        return D3DERR_INVALIDCALL;
    m_bInScene = false;
    return S_OK;
}

void NullDevice::Materialise()
{
    if (m_bSolidTarget)
        std::fill(m_aTarget.begin(), m_aTarget.end(), m_dwSolidColour);
    if (m_bSolidDepth)
        std::fill(m_aDepth.begin(), m_aDepth.end(), m_fSolidDepth);
    // Dropping the flags makes repeated calls cheap and keeps later partial fills from being
    // overwritten.
    m_bSolidTarget = m_bSolidDepth = false;
}

// Returns the live buffer, not a copy. Reading m_aTarget directly can miss a pending whole clear.
const std::vector<uint32_t>& NullDevice::Target()
{
    Materialise();
    return m_aTarget;
}

HRESULT NullDevice::ReadBackBuffer(std::vector<uint8_t>* rgba, UINT* width, UINT* height)
{
    if (!rgba)
        return D3DERR_INVALIDCALL;
    Materialise();
    rgba->resize(m_aTarget.size() * 4);
    for (size_t i = 0; i < m_aTarget.size(); ++i) {
        // Reorders ARGB to RGBA bytes: 0x80FF4020 becomes FF, 40, 20, 80.
        uint32_t c = m_aTarget[i];
        (*rgba)[i * 4 + 0] = static_cast<uint8_t>(c >> 16);
        (*rgba)[i * 4 + 1] = static_cast<uint8_t>(c >> 8);
        (*rgba)[i * 4 + 2] = static_cast<uint8_t>(c);
        (*rgba)[i * 4 + 3] = static_cast<uint8_t>(c >> 24);
    }
    // The size outputs are optional; only rgba is required.
    if (width)
        *width = GFX_TARGET_WIDTH;
    if (height)
        *height = GFX_TARGET_HEIGHT;
    return S_OK;
}
