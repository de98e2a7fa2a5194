// The drawing device the game talks to, in place of the Direct3D 8 object and device.
//
// Conventions kept at this interface, whatever the backend does underneath:
//   - matrices are row-vector, left-handed (v' = v * M), as the D3DX maths builds them;
//   - clip-space z runs from 0 (near) to 1 (far);
//   - front faces wind clockwise on screen; pixel centres sit on integer coordinates;
//   - every call answers an HRESULT-style code, negative meaning failure.
//
// Two interfaces: GfxSystem (the "Direct3D object": adapters, modes, caps, device creation) and
// GfxDevice (one created device). Backends: NullSystem/NullDevice (recording, CPU copies, for
// headless tests) and the OpenGL one in gfx/gl.
//
// Both backends derive from GfxDeviceBase (device_base.h), which keeps the emulated Direct3D 8
// state, the state blocks, the resources' CPU copies and the checks of every draw; a backend only
// draws and looks after its own objects. Keep the Direct3D numbers (formats, states, flags) where
// game data or game logic holds them (gfx_types.h).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/gfx_types.h"
#include "platform/win/wintypes.h"

typedef uint32_t D3DCOLOR;

constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);

// Result codes the game tests.
constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
constexpr HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869u);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017Cu);

// Formats (the Direct3D codes; game logic compares them).
enum D3DFORMAT : int32_t {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_D32 = 71,
    D3DFMT_D15S1 = 73,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
    D3DFMT_D24X4S4 = 79,
    D3DFMT_D16 = 80,
};

// True for the 32-bit colour formats (the mode strings show 32 for these, 16 otherwise).
inline bool IsFormat32Bit(int32_t f) { return f == D3DFMT_R8G8B8 || f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8; }

enum D3DDEVTYPE : int32_t {
    D3DDEVTYPE_HAL = 1,
    D3DDEVTYPE_REF = 2,
    D3DDEVTYPE_SW = 3,
};

enum D3DRESOURCETYPE : int32_t {
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_TEXTURE = 3,
};

constexpr DWORD D3DUSAGE_RENDERTARGET = 0x00000001;
constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x00000002;

// Device creation behaviour.
constexpr DWORD D3DCREATE_MULTITHREADED = 0x00000004;
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x00000020;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x00000040;
constexpr DWORD D3DCREATE_PUREDEVICE = 0x00000010;
constexpr DWORD D3DCREATE_MIXED_VERTEXPROCESSING = 0x00000080;

// Capability bits the game reads.
constexpr DWORD D3DCAPS2_CANRENDERWINDOWED = 0x00080000;
constexpr DWORD D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x00010000;
constexpr DWORD D3DDEVCAPS_PUREDEVICE = 0x00100000;

inline constexpr DWORD D3DVS_VERSION(int major, int minor) { return 0xFFFE0000u | (DWORD(major) << 8) | DWORD(minor); }

enum D3DSWAPEFFECT : int32_t {
    D3DSWAPEFFECT_DISCARD = 1,
    D3DSWAPEFFECT_FLIP = 2,
    D3DSWAPEFFECT_COPY = 3,
};

constexpr DWORD D3DPRESENT_INTERVAL_DEFAULT = 0x00000000;
constexpr DWORD D3DPRESENT_INTERVAL_ONE = 0x00000001;
constexpr DWORD D3DPRESENT_RATE_DEFAULT = 0x00000000;

// Clear flags.
constexpr DWORD D3DCLEAR_TARGET = 0x00000001;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x00000002;
constexpr DWORD D3DCLEAR_STENCIL = 0x00000004;

// What a device can do. Only the members the game reads, under their Direct3D names.
struct D3DCAPS8 {
    int32_t DeviceType;        // D3DDEVTYPE
    UINT AdapterOrdinal;
    DWORD Caps;
    DWORD Caps2;               // D3DCAPS2_CANRENDERWINDOWED
    DWORD Caps3;
    DWORD PresentationIntervals;
    DWORD DevCaps;             // D3DDEVCAPS_*
    DWORD PrimitiveMiscCaps;
    DWORD RasterCaps;
    DWORD ZCmpCaps;
    DWORD SrcBlendCaps;
    DWORD DestBlendCaps;
    DWORD AlphaCmpCaps;
    DWORD TextureCaps;
    DWORD TextureFilterCaps;
    DWORD TextureAddressCaps;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
    DWORD MaxTextureAspectRatio;
    DWORD StencilCaps;
    DWORD FVFCaps;
    DWORD TextureOpCaps;
    DWORD MaxTextureBlendStages;
    DWORD MaxSimultaneousTextures;
    DWORD VertexProcessingCaps;
    DWORD MaxActiveLights;
    DWORD MaxUserClipPlanes;
    DWORD MaxVertexBlendMatrices;
    float MaxPointSize;
    DWORD MaxPrimitiveCount;
    DWORD MaxVertexIndex;
    DWORD MaxStreams;
    DWORD MaxStreamStride;
    DWORD VertexShaderVersion;
    DWORD MaxVertexShaderConst;
    DWORD PixelShaderVersion;
};

struct D3DDISPLAYMODE {
    UINT Width;
    UINT Height;
    UINT RefreshRate;
    int32_t Format;  // D3DFORMAT
};

struct D3DADAPTER_IDENTIFIER8 {
    char Driver[512];
    char Description[512];
    DWORD VendorId;
    DWORD DeviceId;
};

struct D3DSURFACE_DESC {
    int32_t Format;
    int32_t Type;
    DWORD Usage;
    int32_t Pool;
    UINT Size;
    int32_t MultiSampleType;
    UINT Width;
    UINT Height;
};

struct D3DPRESENT_PARAMETERS {
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    int32_t BackBufferFormat;
    UINT BackBufferCount;
    int32_t MultiSampleType;
    int32_t SwapEffect;
    HWND hDeviceWindow;
    BOOL Windowed;
    BOOL EnableAutoDepthStencil;
    int32_t AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT FullScreen_PresentationInterval;
};

struct D3DVIEWPORT8 {
    DWORD X;
    DWORD Y;
    DWORD Width;
    DWORD Height;
    float MinZ;
    float MaxZ;
};

struct D3DRECT {
    int32_t x1, y1, x2, y2;
};

// Everything a system knows about one adapter: what the enumeration asks of it, gathered once,
// so the device tables can be built by plain functions (and tests can describe machines).
struct GfxDeviceTypeDesc {
    int32_t type = D3DDEVTYPE_HAL;         // HAL or REF
    D3DCAPS8 caps{};
    std::vector<int32_t> displayFormats;   // formats the device type accepts full screen
    std::vector<int32_t> depthFormats;     // depth-stencil formats it accepts (for any target)
};

struct GfxAdapterDesc {
    D3DADAPTER_IDENTIFIER8 identifier{};
    D3DDISPLAYMODE desktopMode{};
    std::vector<D3DDISPLAYMODE> modes;     // all the adapter's display modes
    std::vector<GfxDeviceTypeDesc> deviceTypes;
};

class GfxDevice;
class GfxTexture;
class GfxVertexBuffer;
class GfxIndexBuffer;

// The "Direct3D object".
class GfxSystem {
public:
    virtual ~GfxSystem() = default;
    // The adapters, their modes and device types.
    virtual void DescribeAdapters(std::vector<GfxAdapterDesc>* out) = 0;
    // The desktop display mode now (the format a windowed back buffer takes).
    virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT CreateDevice(UINT adapter, int32_t type, HWND focus, DWORD behaviour,
                                 D3DPRESENT_PARAMETERS* params, GfxDevice** out) = 0;
    // Whether the main window must be made able to carry an OpenGL context.
    virtual bool WantsGlWindow() const { return false; }
    // Released like a COM object: answers the references left.
    virtual ULONG Release() { delete this; return 0; }
};

// One created device.
class GfxDevice {
public:
    virtual ~GfxDevice() = default;

    // D3D_OK, D3DERR_DEVICELOST (skip frames) or D3DERR_DEVICENOTRESET (reset now).
    virtual HRESULT TestCooperativeLevel() = 0;
    // New present parameters (window/full screen, back-buffer format, depth format). Device
    // objects survive: this device never loses the game's content on a reset.
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* params) = 0;
    // Shows the finished frame; the four Direct3D arguments are always null in the game.
    virtual HRESULT Present() = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS8* caps) = 0;
    // The back buffer's description (always the fixed 800x600 target).
    virtual HRESULT GetBackBufferDesc(D3DSURFACE_DESC* desc) = 0;

    virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                          DWORD stencil) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT8* vp) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT8* vp) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;

    // The current 800x600 target as RGBA bytes, top row first (screenshots, pixel tests).
    virtual HRESULT ReadBackBuffer(std::vector<uint8_t>* rgba, UINT* width, UINT* height) = 0;
    // Waits until every frame presented so far is drawn (benchmarks time finished frames).
    virtual HRESULT FinishFrames() { return S_OK; }

    // ---- Resources. Every pool keeps a CPU copy: nothing is lost over Reset. ----
    // levels 0 makes the whole chain down to 1x1. Formats: R5G6B5, A8R8G8B8, X8R8G8B8,
    // A1R5G5B5, X1R5G5B5, A4R4G4B4; new textures read as zero.
    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, int32_t format,
                                  int32_t pool, GfxTexture** out) { (void)width; (void)height; (void)levels; (void)usage; (void)format; (void)pool; if (out) *out = nullptr; return E_NOTIMPL; }
    // length in bytes (refused when 0); fvf is informational, as in Direct3D.
    virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, int32_t pool,
                                       GfxVertexBuffer** out) { (void)length; (void)usage; (void)fvf; (void)pool; if (out) *out = nullptr; return E_NOTIMPL; }
    // format D3DFMT_INDEX16 (or INDEX32); length in bytes, refused when 0.
    virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, int32_t format, int32_t pool,
                                      GfxIndexBuffer** out) { (void)length; (void)usage; (void)format; (void)pool; if (out) *out = nullptr; return E_NOTIMPL; }

    // ---- Bindings (the device holds a reference to what is bound). ----
    virtual HRESULT SetTexture(DWORD stage, GfxTexture* texture) { (void)stage; (void)texture; return E_NOTIMPL; }
    virtual HRESULT GetTexture(DWORD stage, GfxTexture** out) { (void)stage; if (out) *out = nullptr; return E_NOTIMPL; }  // AddRefs
    virtual HRESULT SetStreamSource(UINT stream, GfxVertexBuffer* vb, UINT stride) { (void)stream; (void)vb; (void)stride; return E_NOTIMPL; }
    virtual HRESULT SetIndices(GfxIndexBuffer* ib, UINT baseVertexIndex) { (void)ib; (void)baseVertexIndex; return E_NOTIMPL; }

    // ---- Draws. Ranges are checked against the buffers; a draw outside them is refused. ----
    virtual HRESULT DrawPrimitive(int32_t type, UINT startVertex, UINT primitiveCount) { (void)type; (void)startVertex; (void)primitiveCount; return E_NOTIMPL; }
    virtual HRESULT DrawIndexedPrimitive(int32_t type, UINT minIndex, UINT numVertices, UINT startIndex,
                                         UINT primitiveCount) { (void)type; (void)minIndex; (void)numVertices; (void)startIndex; (void)primitiveCount; return E_NOTIMPL; }
    // From caller memory (stream 0 with the current FVF shader); stream 0 is unbound afterwards.
    virtual HRESULT DrawPrimitiveUP(int32_t type, UINT primitiveCount, const void* vertices, UINT stride) { (void)type; (void)primitiveCount; (void)vertices; (void)stride; return E_NOTIMPL; }
    virtual HRESULT DrawIndexedPrimitiveUP(int32_t type, UINT minIndex, UINT numVertices, UINT primitiveCount,
                                           const void* indices, int32_t indexFormat, const void* vertices,
                                           UINT stride) { (void)type; (void)minIndex; (void)numVertices; (void)primitiveCount; (void)indices; (void)indexFormat; (void)vertices; (void)stride; return E_NOTIMPL; }

    // ---- States, with Direct3D 8's defaults on a new device. ----
    virtual HRESULT SetRenderState(int32_t state, DWORD value) { (void)state; (void)value; return E_NOTIMPL; }
    virtual HRESULT GetRenderState(int32_t state, DWORD* value) { (void)state; if (value) *value = 0; return E_NOTIMPL; }
    virtual HRESULT SetTextureStageState(DWORD stage, int32_t type, DWORD value) { (void)stage; (void)type; (void)value; return E_NOTIMPL; }
    virtual HRESULT GetTextureStageState(DWORD stage, int32_t type, DWORD* value) { (void)stage; (void)type; if (value) *value = 0; return E_NOTIMPL; }

    // State blocks: between Begin and End the Set* calls are recorded and NOT applied. Capture
    // refreshes a block's recorded states from the device; Apply sets them.
    virtual HRESULT BeginStateBlock() { return E_NOTIMPL; }
    virtual HRESULT EndStateBlock(DWORD* token) { if (token) *token = 0; return E_NOTIMPL; }
    virtual HRESULT ApplyStateBlock(DWORD token) { (void)token; return E_NOTIMPL; }
    virtual HRESULT CaptureStateBlock(DWORD token) { (void)token; return E_NOTIMPL; }
    virtual HRESULT DeleteStateBlock(DWORD token) { (void)token; return E_NOTIMPL; }

    // Row-vector, left-handed matrices; projection maps z to 0..1.
    virtual HRESULT SetTransform(int32_t state, const D3DMATRIX* m) { (void)state; (void)m; return E_NOTIMPL; }
    virtual HRESULT GetTransform(int32_t state, D3DMATRIX* m) { (void)state; (void)m; return E_NOTIMPL; }
    virtual HRESULT SetLight(DWORD index, const D3DLIGHT8* light) { (void)index; (void)light; return E_NOTIMPL; }
    virtual HRESULT GetLight(DWORD index, D3DLIGHT8* light) { (void)index; (void)light; return E_NOTIMPL; }
    virtual HRESULT LightEnable(DWORD index, BOOL enable) { (void)index; (void)enable; return E_NOTIMPL; }
    virtual HRESULT GetLightEnable(DWORD index, BOOL* enable) { (void)index; if (enable) *enable = 0; return E_NOTIMPL; }
    virtual HRESULT SetMaterial(const D3DMATERIAL8* m) { (void)m; return E_NOTIMPL; }
    virtual HRESULT GetMaterial(D3DMATERIAL8* m) { (void)m; return E_NOTIMPL; }

    // ---- Vertex shaders. A handle (odd, never an FVF code) or an FVF code for fixed function. ----
    virtual HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle,
                                       DWORD usage) { (void)declaration; (void)function; (void)usage; if (handle) *handle = 0; return E_NOTIMPL; }
    virtual HRESULT SetVertexShader(DWORD handleOrFvf) { (void)handleOrFvf; return E_NOTIMPL; }
    virtual HRESULT GetVertexShader(DWORD* handleOrFvf) { if (handleOrFvf) *handleOrFvf = 0; return E_NOTIMPL; }
    virtual HRESULT DeleteVertexShader(DWORD handle) { (void)handle; return E_NOTIMPL; }
    // count registers of four floats each, from register `reg`; one file shared by all shaders.
    virtual HRESULT SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) { (void)reg; (void)data; (void)count; return E_NOTIMPL; }
    virtual HRESULT GetVertexShaderConstant(DWORD reg, void* data, DWORD count) { (void)reg; (void)data; (void)count; return E_NOTIMPL; }

    // ---- The device cursor: a picture over everything, moved with the mouse. ----
    // A one-level picture in system memory (a texture the device never draws).
    virtual HRESULT CreateImageSurface(UINT width, UINT height, int32_t format, GfxTexture** out) { (void)width; (void)height; (void)format; if (out) *out = nullptr; return E_NOTIMPL; }
    // The cursor from an A8R8G8B8 picture with its hot spot.
    virtual HRESULT SetCursorProperties(UINT hotX, UINT hotY, GfxTexture* picture) { (void)hotX; (void)hotY; (void)picture; return E_NOTIMPL; }
    // Shows or hides it; answers whether it was shown.
    virtual BOOL ShowCursor(BOOL show) { (void)show; return 0; }

    // Released like a COM object: answers the references left (0 when the device is gone).
    virtual ULONG AddRef() { return ++m_nRefs; }
    virtual ULONG Release()
    {
        ULONG left = --m_nRefs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ULONG m_nRefs = 1;
};

// The fixed target every frame is drawn into; the window shows it scaled.
constexpr UINT GFX_TARGET_WIDTH = 800;
constexpr UINT GFX_TARGET_HEIGHT = 600;

#include "platform/gfx/resources.h"
