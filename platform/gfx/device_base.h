// What both devices share: the emulated Direct3D 8 state (render and stage states with their
// defaults, transforms, lights, material, bindings, the vertex-shader constant file), state
// blocks, resource creation with CPU copies, vertex-shader declarations, and the checks of every
// draw. A backend only draws (DoDraw) and looks after its own objects.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/device.h"

// Every kind of call, for the recording device's log and counts.
enum class GfxOp : int32_t {
    CreateDevice,
    TestCooperativeLevel,
    Reset,
    Present,
    Clear,
    SetViewport,
    BeginScene,
    EndScene,
    Release,
    CreateTexture,
    CreateVertexBuffer,
    CreateIndexBuffer,
    SetTexture,
    SetStreamSource,
    SetIndices,
    DrawPrimitive,
    DrawIndexedPrimitive,
    DrawPrimitiveUP,
    DrawIndexedPrimitiveUP,
    SetRenderState,
    SetTextureStageState,
    BeginStateBlock,
    EndStateBlock,
    ApplyStateBlock,
    CaptureStateBlock,
    DeleteStateBlock,
    SetTransform,
    SetLight,
    LightEnable,
    SetMaterial,
    CreateVertexShader,
    SetVertexShader,
    DeleteVertexShader,
    SetVertexShaderConstant,
    Count
};

constexpr int GFX_MAX_STREAMS = 4;

// One element the vertex declaration feeds: input register, stream, byte offset, data type.
struct GfxVsInput {
    int reg;
    int stream;
    UINT offset;
    DWORD type;
};

struct GfxVertexShader {
    std::vector<DWORD> declaration;   // up to and with D3DVSD_END
    std::vector<DWORD> function;      // up to and with D3DVS_END_TOKEN
    std::vector<GfxVsInput> inputs;
    UINT streamStride[GFX_MAX_STREAMS] = {};  // bytes the declaration reads per vertex
    uint32_t backend = 0;             // the backend's program
};

// A recorded state block: only what was set while recording, in the order first set.
struct GfxStateBlock {
    std::vector<std::pair<int, DWORD>> renderStates;
    struct Stage { int stage, type; DWORD value; };
    std::vector<Stage> stageStates;
    std::vector<std::pair<int, GfxTexture*>> textures;          // referenced
    std::vector<std::pair<int, D3DMATRIX>> transforms;
    std::vector<std::pair<DWORD, D3DLIGHT8>> lights;
    std::vector<std::pair<DWORD, BOOL>> lightEnables;
    bool hasMaterial = false;
    D3DMATERIAL8 material{};
    bool hasShader = false;
    DWORD shader = 0;
    struct StreamSet { int stream; GfxVertexBuffer* vb; UINT stride; };
    std::vector<StreamSet> streams;                              // referenced
    bool hasIndices = false;
    GfxIndexBuffer* indices = nullptr;                           // referenced
    UINT baseVertex = 0;
    bool hasViewport = false;
    D3DVIEWPORT8 viewport{};
    std::vector<std::pair<DWORD, std::array<float, 4>>> constants;
    ~GfxStateBlock();
    void Set(int state, DWORD v);
};

// A draw as the backend receives it (already checked).
struct GfxDraw {
    GfxOp op;
    int32_t type;
    UINT primitiveCount;
    UINT vertexCount;          // vertices (or indices) the primitives read
    UINT startVertex;          // non-indexed: first vertex
    UINT minIndex, numVertices, startIndex;  // indexed
    int baseVertex;
    const void* upVertices;    // the UP draws
    UINT upStride;
    const void* upIndices;
    int32_t upIndexFormat;
};

// Dirty bits a backend clears once it has taken the state over.
enum : uint32_t {
    GFX_DIRTY_RENDER = 1u << 0,
    GFX_DIRTY_STAGES = 1u << 1,
    GFX_DIRTY_TRANSFORM = 1u << 2,
    GFX_DIRTY_LIGHTS = 1u << 3,
    GFX_DIRTY_MATERIAL = 1u << 4,
    GFX_DIRTY_SHADER = 1u << 5,
    GFX_DIRTY_CONSTANTS = 1u << 6,
    GFX_DIRTY_TEXTURES = 1u << 7,
    GFX_DIRTY_STREAMS = 1u << 8,
    GFX_DIRTY_VIEWPORT = 1u << 9,
    GFX_DIRTY_ALL = 0xFFFFFFFFu,
};

class GfxDeviceBase : public GfxDevice {
public:
    GfxDeviceBase(const D3DCAPS8& caps, const D3DPRESENT_PARAMETERS& params);
    ~GfxDeviceBase() override;

    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT GetBackBufferDesc(D3DSURFACE_DESC* desc) override;
    HRESULT SetViewport(const D3DVIEWPORT8* vp) override;
    HRESULT GetViewport(D3DVIEWPORT8* vp) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, int32_t format, int32_t pool,
                          GfxTexture** out) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, int32_t pool, GfxVertexBuffer** out) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, int32_t format, int32_t pool, GfxIndexBuffer** out) override;

    HRESULT SetTexture(DWORD stage, GfxTexture* texture) override;
    HRESULT GetTexture(DWORD stage, GfxTexture** out) override;
    HRESULT SetStreamSource(UINT stream, GfxVertexBuffer* vb, UINT stride) override;
    HRESULT SetIndices(GfxIndexBuffer* ib, UINT baseVertexIndex) override;

    HRESULT DrawPrimitive(int32_t type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(int32_t type, UINT minIndex, UINT numVertices, UINT startIndex,
                                 UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(int32_t type, UINT primitiveCount, const void* vertices, UINT stride) override;
    HRESULT DrawIndexedPrimitiveUP(int32_t type, UINT minIndex, UINT numVertices, UINT primitiveCount,
                                   const void* indices, int32_t indexFormat, const void* vertices,
                                   UINT stride) override;

    HRESULT SetRenderState(int32_t state, DWORD value) override;
    HRESULT GetRenderState(int32_t state, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, int32_t type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, int32_t type, DWORD* value) override;

    HRESULT BeginStateBlock() override;
    HRESULT EndStateBlock(DWORD* token) override;
    HRESULT ApplyStateBlock(DWORD token) override;
    HRESULT CaptureStateBlock(DWORD token) override;
    HRESULT DeleteStateBlock(DWORD token) override;

    HRESULT SetTransform(int32_t state, const D3DMATRIX* m) override;
    HRESULT GetTransform(int32_t state, D3DMATRIX* m) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetMaterial(const D3DMATERIAL8* m) override;
    HRESULT GetMaterial(D3DMATERIAL8* m) override;

    HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle,
                               DWORD usage) override;
    HRESULT SetVertexShader(DWORD handleOrFvf) override;
    HRESULT GetVertexShader(DWORD* handleOrFvf) override;
    HRESULT DeleteVertexShader(DWORD handle) override;
    HRESULT SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) override;
    HRESULT GetVertexShaderConstant(DWORD reg, void* data, DWORD count) override;

    // Called by a resource's destructor.
    void ForgetResource(GfxResource* r);

    // ---- The emulated state, readable by tests and by the backends. ----
    D3DCAPS8 m_Caps;
    D3DPRESENT_PARAMETERS m_Params;
    D3DVIEWPORT8 m_Viewport;
    DWORD m_adwRenderState[GFX_RENDERSTATE_COUNT];
    DWORD m_adwStageState[GFX_MAX_STAGES][GFX_STAGESTATE_COUNT];
    GfxTexture* m_apTexture[GFX_MAX_STAGES] = {};
    D3DMATRIX m_mWorld, m_mView, m_mProjection;
    D3DMATRIX m_amTexture[GFX_MAX_STAGES];
    struct LightSlot { D3DLIGHT8 light; bool set = false; bool enabled = false; };
    std::vector<LightSlot> m_aLights;
    D3DMATERIAL8 m_Material{};
    DWORD m_dwShader = 0;
    struct Stream { GfxVertexBuffer* vb = nullptr; UINT stride = 0; };
    Stream m_aStreams[GFX_MAX_STREAMS];
    GfxIndexBuffer* m_pIndices = nullptr;
    UINT m_uBaseVertex = 0;
    float m_afConstants[GFX_VS_CONSTANTS][4] = {};
    uint32_t m_uDirty = GFX_DIRTY_ALL;
    bool Recording() const { return m_pRecording != nullptr; }
    HRESULT CreateImageSurface(UINT width, UINT height, int32_t format, GfxTexture** out) override;
    HRESULT SetCursorProperties(UINT hotX, UINT hotY, GfxTexture* picture) override;
    BOOL ShowCursor(BOOL show) override;
    // The cursor as last set: its picture (ARGB, top row first), size and hot spot.
    std::vector<uint32_t> m_aCursorPixels;
    UINT m_uCursorWidth = 0, m_uCursorHeight = 0, m_uCursorHotX = 0, m_uCursorHotY = 0;
    BOOL m_bCursorShown = 0;

    // The shader a handle names, or null (FVF codes and unknown handles).
    const GfxVertexShader* FindShader(DWORD handle) const;
    static bool IsShaderHandle(DWORD v) { return (v & 1u) != 0; }
    size_t LiveResources() const { return m_aResources.size(); }
    const std::vector<GfxResource*>& Resources() const { return m_aResources; }
    size_t LiveStateBlocks() const;
    // Extra bytes added to every texture row (tests of callers that must honour the pitch).
    UINT m_uExtraPitch = 0;

protected:
    // The backend's part of each call. DoDraw gets only checked draws.
    virtual HRESULT DoDraw(const GfxDraw& d) = 0;
    virtual HRESULT DoCreateVertexShader(GfxVertexShader* s) { (void)s; return S_OK; }
    virtual void DoDeleteVertexShader(GfxVertexShader* s) { (void)s; }
    virtual void DoForgetResource(GfxResource* r) { (void)r; }
    // Every call that reaches the device, for the recording device.
    virtual void Trace(GfxOp op, DWORD a = 0, DWORD b = 0, DWORD c = 0, float f = 0.0f)
    {
        (void)op; (void)a; (void)b; (void)c; (void)f;
    }
    // Puts every state back to the defaults (a new device).
    void ResetStateToDefaults();
    // What a successful Reset does to the state: defaults, nothing bound, fixed function, the
    // constants zero. Resources and state blocks survive.
    void ResetDeviceState();
    // Drops every resource's backend name (the backend is going away).
    void DetachResources();

private:
    HRESULT CheckDraw(GfxDraw* d);
    void SetStreamRef(int n, GfxVertexBuffer* vb, UINT stride);
    GfxStateBlock* Block(DWORD token);
    std::vector<GfxResource*> m_aResources;
    std::vector<std::unique_ptr<GfxStateBlock>> m_aBlocks;   // token = index + 1
    std::unique_ptr<GfxStateBlock> m_pRecording;
    std::vector<std::unique_ptr<GfxVertexShader>> m_aShaders; // handle = (index + 1) * 2 + 1
};
