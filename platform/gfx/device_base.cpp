/*
 * Turns Direct3D-style calls into a validity check, a change to CPU-side state and a dirty bit,
 * and leaves GPU work to the backend hooks such as DoDraw and DoForgetResource. While a state
 * block is open, setters write into m_pRecording instead of the live members, and getters go on
 * answering the live values. Draws fill a GfxDraw and reach DoDraw only when CheckDraw answers
 * S_OK. Objects bound to the device or held by a block carry a reference, whereas m_aResources is
 * a plain list that takes none. Dirty bits only accumulate here.
 */
#include "platform/gfx/device_base.h"

#include <algorithm>
#include <cstring>

#include "platform/win/debug.h"

namespace {

// The limit is 268,435,456 bytes; a buffer of exactly that size is still accepted.
constexpr UINT MAX_BUFFER_BYTES = 256u << 20;   // refuse absurd sizes instead of dying
// Bounds both token scans in CreateVertexShader, so a declaration or program without an end token
// is refused instead of being scanned on and on.
constexpr size_t MAX_SHADER_TOKENS = 65536;

// Clears everything first, so only the diagonal has to be written.
D3DMATRIX Identity()
{
    D3DMATRIX m;
    memset(&m, 0, sizeof m);
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Null stands for "nothing bound", so both helpers accept it. Where a binding is replaced, the new
// object is referenced before the old one is released: if both are the same object and this was
// its last reference, the other order would destroy it while still in use.
template <class T>
void Ref(T* p) { if (p) p->AddRef(); }
template <class T>
void Unref(T* p) { if (p) p->Release(); }

}  // namespace

// Gives back the references that recording or CaptureStateBlock took; entries may be null where an
// empty binding was recorded.
GfxStateBlock::~GfxStateBlock()
{
    for (auto& t : textures)
        Unref(t.second);
    for (auto& s : streams)
        Unref(s.vb);
    Unref(indices);
}

// Keeps one entry per state with the last value winning: recording state 7 as 1 and then as 0
// leaves the single pair (7, 0). ApplyStateBlock therefore never sets a state twice.
void GfxStateBlock::Set(int state, DWORD v)
{
    for (auto& r : renderStates)
        if (r.first == state) {
            r.second = v;
            return;
        }
    renderStates.emplace_back(state, v);
}

// ResetStateToDefaults reads m_Params, so the parameters must be stored before the body runs. The
// viewport is set separately because that method leaves it alone.
GfxDeviceBase::GfxDeviceBase(const D3DCAPS8& caps, const D3DPRESENT_PARAMETERS& params)
    : m_Caps(caps), m_Params(params)
{
    m_Viewport = {0, 0, GFX_TARGET_WIDTH, GFX_TARGET_HEIGHT, 0.0f, 1.0f};
    ResetStateToDefaults();
}

// The recording, the blocks and the bindings give up their references before m_aResources is
// walked. ForgetResource swaps and pops entries of that list, so it must not run during the walk.
GfxDeviceBase::~GfxDeviceBase()
{
    m_pRecording.reset();
    m_aBlocks.clear();
    for (int i = 0; i < GFX_MAX_STAGES; ++i) {
        Unref(m_apTexture[i]);
        m_apTexture[i] = nullptr;
    }
    for (Stream& s : m_aStreams) {
        Unref(s.vb);
        s.vb = nullptr;
    }
    Unref(m_pIndices);
    m_pIndices = nullptr;
    // Objects the game still holds outlive the device; they only lose their backend copies.
    for (GfxResource* r : m_aResources)
        r->m_pOwner = nullptr;
    m_aResources.clear();
}

// Covers render and stage states, transforms, material and lights only. Bound textures, buffers,
// shader, constants and viewport are left to ResetDeviceState, so calling this alone keeps them.
void GfxDeviceBase::ResetStateToDefaults()
{
    // In Direct3D the default depth test depends on whether the device was created with an
    // automatic depth buffer, so the default table has to be told.
    bool autoDepth = m_Params.EnableAutoDepthStencil != 0;
    for (int i = 0; i < GFX_RENDERSTATE_COUNT; ++i)
        m_adwRenderState[i] = GfxDefaultRenderState(i, autoDepth);
    for (int s = 0; s < GFX_MAX_STAGES; ++s) {
        for (int i = 0; i < GFX_STAGESTATE_COUNT; ++i)
            m_adwStageState[s][i] = GfxDefaultStageState(s, i);
        m_amTexture[s] = Identity();
    }
    m_mWorld = m_mView = m_mProjection = Identity();
    m_Material = {};
    // With no slots left, GetLight and GetLightEnable fail for any index until SetLight or
    // LightEnable creates it again.
    m_aLights.clear();
    // The tables above were written directly, without the setters that would mark each group, so
    // everything is marked at once.
    m_uDirty = GFX_DIRTY_ALL;
}

// Brings the bindings and states back to their starting values but keeps m_aBlocks, m_aShaders and
// m_aResources, so state-block tokens, shader handles and resources the game holds remain usable.
// A recording still open is thrown away along with its references.
void GfxDeviceBase::ResetDeviceState()
{
    m_pRecording.reset();
    ResetStateToDefaults();
    for (int i = 0; i < GFX_MAX_STAGES; ++i) {
        Unref(m_apTexture[i]);
        m_apTexture[i] = nullptr;
    }
    // SetStreamRef is used rather than SetStreamSource, so these unbindings leave no Trace
    // entries.
    for (int n = 0; n < GFX_MAX_STREAMS; ++n)
        SetStreamRef(n, nullptr, 0);
    Unref(m_pIndices);
    m_pIndices = nullptr;
    m_uBaseVertex = 0;
    // Shader handles are odd, so 0 can never name a program.
    m_dwShader = 0;
    memset(m_afConstants, 0, sizeof m_afConstants);
    m_Viewport = {0, 0, GFX_TARGET_WIDTH, GFX_TARGET_HEIGHT, 0.0f, 1.0f};
    m_uDirty = GFX_DIRTY_ALL;
}

// Makes the backend drop its copy of each resource while the resource stays registered, keeps its
// owner and keeps its CPU bytes. The name is zeroed after the hook, which therefore still sees the
// old value.
void GfxDeviceBase::DetachResources()
{
    for (GfxResource* r : m_aResources) {
        DoForgetResource(r);
        r->m_uName = 0;
    }
}

// Deleted blocks leave null slots behind, so the vector's size would count too many: after tokens
// 1, 2 and 3 are made and 2 is deleted, the size is 3 and the answer 2. A block still being
// recorded is not counted.
size_t GfxDeviceBase::LiveStateBlocks() const
{
    size_t n = 0;
    for (auto& b : m_aBlocks)
        n += b != nullptr;
    return n;
}

// Takes one resource out of the list by moving the last entry into its place, so the order
// changes: removing A from A, B, C leaves C, B. For a resource that is not listed, only the
// backend hook runs.
void GfxDeviceBase::ForgetResource(GfxResource* r)
{
    DoForgetResource(r);
    auto it = std::find(m_aResources.begin(), m_aResources.end(), r);
    if (it != m_aResources.end()) {
        *it = m_aResources.back();
        m_aResources.pop_back();
    }
}

HRESULT GfxDeviceBase::GetDeviceCaps(D3DCAPS8* caps)
{
    if (!caps)
        return D3DERR_INVALIDCALL;
    *caps = m_Caps;
    return S_OK;
}

// The fixed 800x600 target, described in the format the device was created with.
HRESULT GfxDeviceBase::GetBackBufferDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {};
    desc->Format = m_Params.BackBufferFormat;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = D3DUSAGE_RENDERTARGET;
    desc->Width = GFX_TARGET_WIDTH;
    desc->Height = GFX_TARGET_HEIGHT;
    // Comes to 1,920,000 bytes for a 32-bit back buffer and 960,000 for a 16-bit one.
    desc->Size = GFX_TARGET_WIDTH * GFX_TARGET_HEIGHT * (IsFormat32Bit(desc->Format) ? 4 : 2);
    return S_OK;
}

// Accepts a viewport that ends exactly at the target's edge: 640 wide at X 160 ends at 800 and
// passes, while at X 161 it is refused and the old viewport stays.
HRESULT GfxDeviceBase::SetViewport(const D3DVIEWPORT8* vp)
{
    if (!vp)
        return D3DERR_INVALIDCALL;
    // Packs the origin into one value, X in the low 16 bits and Y above. The null test has to come
    // first because the fields are read here.
    Trace(GfxOp::SetViewport, vp->Width, vp->Height, vp->X | vp->Y << 16);
    // A recorded viewport is stored as given; the test against the target happens when
    // ApplyStateBlock sends it through this method again.
    if (m_pRecording) {
        m_pRecording->hasViewport = true;
        m_pRecording->viewport = *vp;
        return S_OK;
    }
    // The viewport must lie inside the target.
    if (vp->Width == 0 || vp->Height == 0 || vp->X + vp->Width > GFX_TARGET_WIDTH ||
        vp->Y + vp->Height > GFX_TARGET_HEIGHT || vp->X >= GFX_TARGET_WIDTH || vp->Y >= GFX_TARGET_HEIGHT)
        return D3DERR_INVALIDCALL;
    m_Viewport = *vp;
    m_uDirty |= GFX_DIRTY_VIEWPORT;
    return S_OK;
}

// Answers the live viewport even while a recording is open.
HRESULT GfxDeviceBase::GetViewport(D3DVIEWPORT8* vp)
{
    if (!vp)
        return D3DERR_INVALIDCALL;
    *vp = m_Viewport;
    return S_OK;
}

// ---- Resources ----

HRESULT GfxDeviceBase::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, int32_t format,
                                     int32_t pool, GfxTexture** out)
{
    // Once the pointer is known to be usable it is nulled before any other test, so a refused
    // creation never leaves a stale pointer with the caller. The two buffer creators do the same.
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    Trace(GfxOp::CreateTexture, width | height << 16, static_cast<DWORD>(format), levels);
    UINT bpp = GfxFormatBytes(format);
    // A bpp of 0 means GfxFormatBytes has no size for the format. Render-target and depth-stencil
    // usage is refused.
    if (width == 0 || height == 0 || bpp == 0 || width > m_Caps.MaxTextureWidth ||
        height > m_Caps.MaxTextureHeight || (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)))
        return D3DERR_INVALIDCALL;
    // Counts the levels down to 1x1, halving both sides and holding the shorter one at 1: 8x2 goes
    // 8x2, 4x1, 2x1, 1x1, which makes 4.
    UINT full = 1;
    for (UINT w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2))
        ++full;
    // Asking for more levels than the chain has gives the full chain, not an error.
    if (levels == 0 || levels > full)
        levels = full;
    GfxTexture* t = new GfxTexture;
    t->m_pOwner = this;
    t->m_iPool = pool;
    t->m_dwUsage = usage;
    t->m_iFormat = format;
    t->m_uWidth = width;
    t->m_uHeight = height;
    t->m_aLevels.resize(levels);
    UINT w = width, h = height;
    for (UINT i = 0; i < levels; ++i) {
        GfxTexture::Level& l = t->m_aLevels[i];
        l.width = w;
        l.height = h;
        // Rows are rounded up to a multiple of 4 bytes: 5 pixels of 2 bytes take 10 and become 12,
        // before m_uExtraPitch is added. Code that walks rows must step by pitch, never by width
        // times pixel size.
        l.pitch = ((w * bpp + 3u) & ~3u) + m_uExtraPitch;
        // The widening to size_t keeps the product from wrapping in 32 bits.
        l.bits.assign(static_cast<size_t>(l.pitch) * h, 0);
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    // One bit per level, all set so that the new contents count as changed: 4 levels give 0xF.
    // Shifting a 32-bit value by 32 is undefined in C++, hence the separate case.
    t->m_uDirtyLevels = (levels >= 32) ? 0xFFFFFFFFu : ((1u << levels) - 1);
    // The list takes no reference of its own; it exists so that the device can reach its resources
    // in DetachResources and in the destructor.
    m_aResources.push_back(t);
    *out = t;
    return S_OK;
}

HRESULT GfxDeviceBase::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, int32_t pool, GfxVertexBuffer** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    Trace(GfxOp::CreateVertexBuffer, length, fvf, static_cast<DWORD>(pool));
    if (length == 0 || length > MAX_BUFFER_BYTES)
        return D3DERR_INVALIDCALL;
    GfxVertexBuffer* vb = new GfxVertexBuffer;
    vb->m_pOwner = this;
    vb->m_iPool = pool;
    vb->m_dwUsage = usage;
    vb->m_dwFVF = fvf;
    vb->m_aData.assign(length, 0);
    // The whole buffer starts dirty, because its zeroed bytes exist only on the CPU side so far.
    vb->MarkDirty(0, length);
    m_aResources.push_back(vb);
    *out = vb;
    return S_OK;
}

HRESULT GfxDeviceBase::CreateIndexBuffer(UINT length, DWORD usage, int32_t format, int32_t pool, GfxIndexBuffer** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    Trace(GfxOp::CreateIndexBuffer, length, static_cast<DWORD>(format), static_cast<DWORD>(pool));
    // Only the two index formats pass, which lets CheckDraw and the backend assume 2-byte or
    // 4-byte indices.
    if (length == 0 || length > MAX_BUFFER_BYTES || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    GfxIndexBuffer* ib = new GfxIndexBuffer;
    ib->m_pOwner = this;
    ib->m_iPool = pool;
    ib->m_dwUsage = usage;
    ib->m_iFormat = format;
    ib->m_aData.assign(length, 0);
    // The dirty range covers the entire new buffer, as with vertex buffers.
    ib->m_uDirtyLo = 0;
    ib->m_uDirtyHi = length;
    m_aResources.push_back(ib);
    *out = ib;
    return S_OK;
}

// ---- Bindings ----

HRESULT GfxDeviceBase::SetTexture(DWORD stage, GfxTexture* texture)
{
    // Only the low 32 bits of the pointer are traced, enough to tell objects apart in a log but
    // not to find them again.
    Trace(GfxOp::SetTexture, stage, static_cast<DWORD>(reinterpret_cast<uintptr_t>(texture)));
    if (stage >= GFX_MAX_STAGES)
        return D3DERR_INVALIDCALL;
    if (m_pRecording) {
        // A stage already in the recording is overwritten in place, so a block holds at most one
        // texture per stage.
        for (auto& t : m_pRecording->textures)
            if (t.first == static_cast<int>(stage)) {
                Ref(texture);
                Unref(t.second);
                t.second = texture;
                return S_OK;
            }
        // Null is recorded as well, so applying the block can unbind a stage; a stage that was
        // never recorded is left untouched.
        Ref(texture);
        m_pRecording->textures.emplace_back(static_cast<int>(stage), texture);
        return S_OK;
    }
    // Rebinding the same texture changes no reference count and sets no dirty bit.
    if (m_apTexture[stage] == texture)
        return S_OK;
    Ref(texture);
    Unref(m_apTexture[stage]);
    m_apTexture[stage] = texture;
    m_uDirty |= GFX_DIRTY_TEXTURES;
    return S_OK;
}

// The caller receives its own reference and must Release it. An empty stage succeeds with null.
HRESULT GfxDeviceBase::GetTexture(DWORD stage, GfxTexture** out)
{
    if (!out || stage >= GFX_MAX_STAGES)
        return D3DERR_INVALIDCALL;
    *out = m_apTexture[stage];
    Ref(*out);
    return S_OK;
}

// The shared way to change a live stream: it ignores any open recording, writes no Trace entry and
// checks nothing, so n must already be in range. It marks streams dirty even for the same buffer,
// since the stride may differ.
void GfxDeviceBase::SetStreamRef(int n, GfxVertexBuffer* vb, UINT stride)
{
    Ref(vb);
    Unref(m_aStreams[n].vb);
    m_aStreams[n].vb = vb;
    m_aStreams[n].stride = stride;
    m_uDirty |= GFX_DIRTY_STREAMS;
}

HRESULT GfxDeviceBase::SetStreamSource(UINT stream, GfxVertexBuffer* vb, UINT stride)
{
    Trace(GfxOp::SetStreamSource, stream, static_cast<DWORD>(reinterpret_cast<uintptr_t>(vb)), stride);
    // A stride of 0 is accepted here, but CheckDraw refuses a draw that reads such a stream.
    if (stream >= GFX_MAX_STREAMS || stride > 1024)
        return D3DERR_INVALIDCALL;
    if (m_pRecording) {
        for (auto& s : m_pRecording->streams)
            if (s.stream == static_cast<int>(stream)) {
                Ref(vb);
                Unref(s.vb);
                s.vb = vb;
                s.stride = stride;
                return S_OK;
            }
        Ref(vb);
        m_pRecording->streams.push_back({static_cast<int>(stream), vb, stride});
        return S_OK;
    }
    SetStreamRef(static_cast<int>(stream), vb, stride);
    return S_OK;
}

HRESULT GfxDeviceBase::SetIndices(GfxIndexBuffer* ib, UINT baseVertexIndex)
{
    Trace(GfxOp::SetIndices, static_cast<DWORD>(reinterpret_cast<uintptr_t>(ib)), baseVertexIndex);
    if (m_pRecording) {
        Ref(ib);
        Unref(m_pRecording->indices);
        // The flag tells "an unbound index buffer was recorded" from "no index buffer was
        // recorded", since the pointer is null in both cases.
        m_pRecording->hasIndices = true;
        m_pRecording->indices = ib;
        m_pRecording->baseVertex = baseVertexIndex;
        return S_OK;
    }
    Ref(ib);
    Unref(m_pIndices);
    m_pIndices = ib;
    m_uBaseVertex = baseVertexIndex;
    // Index changes share the stream bit, so a change to the base vertex alone also marks the
    // vertex streams.
    m_uDirty |= GFX_DIRTY_STREAMS;
    return S_OK;
}

// ---- Draws ----

const GfxVertexShader* GfxDeviceBase::FindShader(DWORD handle) const
{
    if (!IsShaderHandle(handle))
        return nullptr;
    // Handles are 2 * (slot + 1) + 1, so slot 0 has handle 3 and slot 1 has 5. Halving gives the
    // slot number plus one, and handle 1 is refused because it gives 0. A deleted shader's slot
    // holds null, which is the answer then.
    size_t i = handle / 2;
    if (i == 0 || i > m_aShaders.size())
        return nullptr;
    return m_aShaders[i - 1].get();
}

// Checks a draw against the bound shader and buffers, so no backend ever reads outside them.
HRESULT GfxDeviceBase::CheckDraw(GfxDraw* d)
{
    // While a block is open the live state is not what the game last set, so draws are refused.
    if (m_pRecording)
        return D3DERR_INVALIDCALL;
    d->vertexCount = GfxPrimitiveVertexCount(d->type, d->primitiveCount);
    // S_FALSE marks an empty draw, which the callers report as S_OK without reaching DoDraw. A
    // count of 0 although primitives were asked for is an error.
    if (d->vertexCount == 0)
        return d->primitiveCount == 0 ? S_FALSE : D3DERR_INVALIDCALL;
    const GfxVertexShader* vs = FindShader(m_dwShader);
    if (d->upVertices) {
        // Caller memory goes through an FVF, and the indices must stay inside the vertices given.
        GfxFvfLayout l = GfxDecodeFvf(m_dwShader);
        // The caller's stride may exceed what the FVF needs, leaving unused bytes between
        // vertices, but may not be smaller. A programmable shader is refused here.
        if (vs || !l.valid || d->upStride == 0 || l.stride > d->upStride)
            return D3DERR_INVALIDCALL;
        if (d->upIndices) {
            UINT isz = d->upIndexFormat == D3DFMT_INDEX32 ? 4 : 2;
            const uint8_t* p = static_cast<const uint8_t*>(d->upIndices);
            for (UINT i = 0; i < d->vertexCount; ++i) {
                // Must start at zero because a 16-bit index fills only two of its four bytes.
                // Copying with memcpy also lets the caller's indices sit at any alignment.
                uint32_t v = 0;
                memcpy(&v, p + i * isz, isz);
                // The sum is made in 64 bits so that it cannot wrap. With minIndex 10 and
                // numVertices 4, index 13 passes and 14 is refused.
                if (v >= uint64_t(d->minIndex) + d->numVertices)
                    return D3DERR_INVALIDCALL;
            }
        }
        return S_OK;
    }
    // Every stream the shader reads must hold vertex `last`.
    auto holds = [&](uint64_t last) {
        // Tests one stream: vertex `last` begins at last * stride and needs only `need` bytes, so
        // unused bytes after the final vertex may be absent. With stride 24, need 20 and last 3,
        // the buffer must hold 92 bytes, not 96. A missing or locked buffer fails.
        auto one = [&](int n, UINT need) {
            const Stream& s = m_aStreams[n];
            if (!s.vb || s.vb->m_bLocked || s.stride == 0 || s.stride < need)
                return false;
            return last * s.stride + need <= s.vb->m_aData.size();
        };
        // A program's streams each have their own byte count, built up in CreateVertexShader, and
        // those with 0 are not read. Without a program only stream 0 counts, laid out by the FVF.
        if (vs) {
            for (int n = 0; n < GFX_MAX_STREAMS; ++n)
                if (vs->streamStride[n] && !one(n, vs->streamStride[n]))
                    return false;
            return true;
        }
        GfxFvfLayout l = GfxDecodeFvf(m_dwShader);
        return l.valid && one(0, l.stride);
    };
    // The last vertex read is start + count - 1: two separate triangles from vertex 10 need
    // vertices 10 to 15.
    if (d->op == GfxOp::DrawPrimitive)
        return holds(uint64_t(d->startVertex) + d->vertexCount - 1) ? S_OK : D3DERR_INVALIDCALL;
    if (!m_pIndices || m_pIndices->m_bLocked ||
        uint64_t(d->startIndex) + d->vertexCount > m_pIndices->IndexCount())
        return D3DERR_INVALIDCALL;
    // Handed to the backend through the draw, which is why CheckDraw takes a pointer.
    d->baseVertex = static_cast<int>(m_uBaseVertex);
    // The whole buffer's largest index settles most draws; otherwise look at the range drawn.
    if (holds(uint64_t(m_uBaseVertex) + m_pIndices->m_uMaxAll))
        return S_OK;
    // Failing the quick test is not final, because the largest index may lie outside the range
    // drawn. If the buffer's largest index is 500, the range's largest is 90 and 100 vertices are
    // bound with base 0, the first test fails and this one passes.
    return holds(uint64_t(m_uBaseVertex) + m_pIndices->MaxIndex(d->startIndex, d->vertexCount)) ? S_OK
                                                                                                 : D3DERR_INVALIDCALL;
}

HRESULT GfxDeviceBase::DrawPrimitive(int32_t type, UINT startVertex, UINT primitiveCount)
{
    Trace(GfxOp::DrawPrimitive, static_cast<DWORD>(type), startVertex, primitiveCount);
    // Zeroing matters: a null upVertices is what sends CheckDraw to the bound buffers instead of
    // caller memory. The other draws rely on it too.
    GfxDraw d{};
    d.op = GfxOp::DrawPrimitive;
    d.type = type;
    d.startVertex = startVertex;
    d.primitiveCount = primitiveCount;
    HRESULT hr = CheckDraw(&d);
    if (hr != S_OK)
        return hr == S_FALSE ? S_OK : hr;
    return DoDraw(d);
}

// minIndex and numVertices go to the backend unchecked; CheckDraw judges this draw by the index
// values themselves.
HRESULT GfxDeviceBase::DrawIndexedPrimitive(int32_t type, UINT minIndex, UINT numVertices, UINT startIndex,
                                            UINT primitiveCount)
{
    Trace(GfxOp::DrawIndexedPrimitive, static_cast<DWORD>(type), startIndex, primitiveCount, static_cast<float>(numVertices));
    GfxDraw d{};
    d.op = GfxOp::DrawIndexedPrimitive;
    d.type = type;
    d.minIndex = minIndex;
    d.numVertices = numVertices;
    d.startIndex = startIndex;
    d.primitiveCount = primitiveCount;
    HRESULT hr = CheckDraw(&d);
    if (hr != S_OK)
        return hr == S_FALSE ? S_OK : hr;
    return DoDraw(d);
}

HRESULT GfxDeviceBase::DrawPrimitiveUP(int32_t type, UINT primitiveCount, const void* vertices, UINT stride)
{
    Trace(GfxOp::DrawPrimitiveUP, static_cast<DWORD>(type), primitiveCount, stride);
    // Returns before stream 0 is touched, unlike a draw that CheckDraw refuses.
    if (!vertices)
        return D3DERR_INVALIDCALL;
    GfxDraw d{};
    d.op = GfxOp::DrawPrimitiveUP;
    d.type = type;
    d.primitiveCount = primitiveCount;
    d.upVertices = vertices;
    d.upStride = stride;
    // Whatever the result, control goes on to the unbinding below, so the game must bind stream 0
    // again even after an empty or refused draw. Only an open recording leaves the live stream as
    // it was.
    HRESULT hr = CheckDraw(&d);
    if (hr == S_OK)
        hr = DoDraw(d);
    // Direct3D leaves stream 0 unset after a draw from caller memory.
    if (!m_pRecording)
        SetStreamRef(0, nullptr, 0);
    return hr == S_FALSE ? S_OK : hr;
}

HRESULT GfxDeviceBase::DrawIndexedPrimitiveUP(int32_t type, UINT minIndex, UINT numVertices, UINT primitiveCount,
                                              const void* indices, int32_t indexFormat, const void* vertices,
                                              UINT stride)
{
    Trace(GfxOp::DrawIndexedPrimitiveUP, static_cast<DWORD>(type), primitiveCount, stride, static_cast<float>(numVertices));
    if (!vertices || !indices || (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    GfxDraw d{};
    d.op = GfxOp::DrawIndexedPrimitiveUP;
    d.type = type;
    d.minIndex = minIndex;
    d.numVertices = numVertices;
    d.primitiveCount = primitiveCount;
    d.upVertices = vertices;
    d.upStride = stride;
    d.upIndices = indices;
    d.upIndexFormat = indexFormat;
    HRESULT hr = CheckDraw(&d);
    if (hr == S_OK)
        hr = DoDraw(d);
    // The indexed form unbinds the index buffer as well, so a following DrawIndexedPrimitive is
    // refused until SetIndices is called.
    if (!m_pRecording) {
        SetStreamRef(0, nullptr, 0);
        Unref(m_pIndices);
        m_pIndices = nullptr;
    }
    return hr == S_FALSE ? S_OK : hr;
}

// ---- States ----

HRESULT GfxDeviceBase::SetRenderState(int32_t state, DWORD value)
{
    Trace(GfxOp::SetRenderState, static_cast<DWORD>(state), value);
    if (state < 0 || state >= GFX_RENDERSTATE_COUNT)
        return D3DERR_INVALIDCALL;
    // Recorded even when equal to the live value, because the block may be applied when the device
    // holds something else.
    if (m_pRecording) {
        m_pRecording->Set(state, value);
        return S_OK;
    }
    // Setting a value already in force leaves the dirty bits alone, sparing the backend needless
    // work.
    if (m_adwRenderState[state] != value) {
        m_adwRenderState[state] = value;
        m_uDirty |= GFX_DIRTY_RENDER;
    }
    return S_OK;
}

HRESULT GfxDeviceBase::GetRenderState(int32_t state, DWORD* value)
{
    // On refusal *value is left untouched.
    if (!value || state < 0 || state >= GFX_RENDERSTATE_COUNT)
        return D3DERR_INVALIDCALL;
    *value = m_adwRenderState[state];
    return S_OK;
}

HRESULT GfxDeviceBase::SetTextureStageState(DWORD stage, int32_t type, DWORD value)
{
    Trace(GfxOp::SetTextureStageState, stage, static_cast<DWORD>(type), value);
    // Stage-state types count from 1, so 0 is refused although the table has a slot for it.
    if (stage >= GFX_MAX_STAGES || type <= 0 || type >= GFX_STAGESTATE_COUNT)
        return D3DERR_INVALIDCALL;
    if (m_pRecording) {
        for (auto& s : m_pRecording->stageStates)
            if (s.stage == static_cast<int>(stage) && s.type == type) {
                s.value = value;
                return S_OK;
            }
        m_pRecording->stageStates.push_back({static_cast<int>(stage), type, value});
        return S_OK;
    }
    if (m_adwStageState[stage][type] != value) {
        m_adwStageState[stage][type] = value;
        m_uDirty |= GFX_DIRTY_STAGES;
    }
    return S_OK;
}

HRESULT GfxDeviceBase::GetTextureStageState(DWORD stage, int32_t type, DWORD* value)
{
    if (!value || stage >= GFX_MAX_STAGES || type <= 0 || type >= GFX_STAGESTATE_COUNT)
        return D3DERR_INVALIDCALL;
    *value = m_adwStageState[stage][type];
    return S_OK;
}

// ---- State blocks ----

GfxStateBlock* GfxDeviceBase::Block(DWORD token)
{
    // Tokens are the slot number plus one, which leaves 0 free to mean no block. A deleted block
    // answers null like an unknown token.
    if (token == 0 || token > m_aBlocks.size())
        return nullptr;
    return m_aBlocks[token - 1].get();
}

HRESULT GfxDeviceBase::BeginStateBlock()
{
    Trace(GfxOp::BeginStateBlock);
    // Blocks do not nest; a second Begin fails and the first recording carries on.
    if (m_pRecording)
        return D3DERR_INVALIDCALL;
    m_pRecording = std::make_unique<GfxStateBlock>();
    return S_OK;
}

HRESULT GfxDeviceBase::EndStateBlock(DWORD* token)
{
    // A null token returns with the recording still open, so EndStateBlock can be called again.
    if (!token)
        return D3DERR_INVALIDCALL;
    *token = 0;
    if (!m_pRecording) {
        Trace(GfxOp::EndStateBlock);
        return D3DERR_INVALIDCALL;
    }
    // Reuse a deleted slot first, so tokens stay small over many restores.
    size_t slot = m_aBlocks.size();
    // If slots 0 and 2 are in use and 1 was deleted, the new block gets slot 1 and token 2.
    for (size_t i = 0; i < m_aBlocks.size(); ++i)
        if (!m_aBlocks[i]) {
            slot = i;
            break;
        }
    if (slot == m_aBlocks.size())
        m_aBlocks.emplace_back();
    // The move leaves m_pRecording null, and that alone ends recording: from here the setters
    // change the live state again.
    m_aBlocks[slot] = std::move(m_pRecording);
    *token = static_cast<DWORD>(slot + 1);
    Trace(GfxOp::EndStateBlock, *token);
    return S_OK;
}

HRESULT GfxDeviceBase::ApplyStateBlock(DWORD token)
{
    Trace(GfxOp::ApplyStateBlock, token);
    GfxStateBlock* b = Block(token);
    // Refused while recording, because the setters called below would write into the open block
    // instead of the device.
    if (!b || m_pRecording)
        return D3DERR_INVALIDCALL;
    // The numbers index the tables unchecked, which holds because SetRenderState and
    // SetTextureStageState tested them before recording.
    for (auto& r : b->renderStates)
        if (m_adwRenderState[r.first] != r.second) {
            m_adwRenderState[r.first] = r.second;
            m_uDirty |= GFX_DIRTY_RENDER;
        }
    for (auto& s : b->stageStates)
        if (m_adwStageState[s.stage][s.type] != s.value) {
            m_adwStageState[s.stage][s.type] = s.value;
            m_uDirty |= GFX_DIRTY_STAGES;
        }
    for (auto& t : b->textures)
        if (m_apTexture[t.first] != t.second) {
            // The device takes a reference of its own and the block keeps the one it has, so the
            // block can be applied again or deleted independently.
            Ref(t.second);
            Unref(m_apTexture[t.first]);
            m_apTexture[t.first] = t.second;
            m_uDirty |= GFX_DIRTY_TEXTURES;
        }
    // From here on mostly the public setters are used, so these changes also appear in the Trace;
    // the direct writes above do not.
    for (auto& t : b->transforms)
        SetTransform(t.first, &t.second);
    for (auto& l : b->lights)
        SetLight(l.first, &l.second);
    for (auto& l : b->lightEnables)
        LightEnable(l.first, l.second);
    if (b->hasMaterial)
        SetMaterial(&b->material);
    if (b->hasShader)
        SetVertexShader(b->shader);
    // Goes straight to the live stream, since the stream number and stride were checked when
    // recorded.
    for (auto& s : b->streams)
        SetStreamRef(s.stream, s.vb, s.stride);
    if (b->hasIndices)
        SetIndices(b->indices, b->baseVertex);
    if (b->hasViewport)
        SetViewport(&b->viewport);
    for (auto& c : b->constants)
        SetVertexShaderConstant(c.first, c.second.data(), 1);
    return S_OK;
}

// Refreshes only what was recorded and never adds an entry: a block made with one render state
// captures just that one, however much else has changed.
HRESULT GfxDeviceBase::CaptureStateBlock(DWORD token)
{
    Trace(GfxOp::CaptureStateBlock, token);
    GfxStateBlock* b = Block(token);
    if (!b || m_pRecording)
        return D3DERR_INVALIDCALL;
    for (auto& r : b->renderStates)
        r.second = m_adwRenderState[r.first];
    for (auto& s : b->stageStates)
        s.value = m_adwStageState[s.stage][s.type];
    for (auto& t : b->textures) {
        // References the live texture before releasing the block's old one, since they are often
        // the same object.
        Ref(m_apTexture[t.first]);
        Unref(t.second);
        t.second = m_apTexture[t.first];
    }
    for (auto& t : b->transforms)
        GetTransform(t.first, &t.second);
    // GetLight writes nothing when it fails, so a light the device does not have keeps the block's
    // earlier value. The enable flags below behave alike.
    for (auto& l : b->lights)
        GetLight(l.first, &l.second);
    for (auto& l : b->lightEnables)
        GetLightEnable(l.first, &l.second);
    if (b->hasMaterial)
        b->material = m_Material;
    if (b->hasShader)
        b->shader = m_dwShader;
    for (auto& s : b->streams) {
        Ref(m_aStreams[s.stream].vb);
        Unref(s.vb);
        s.vb = m_aStreams[s.stream].vb;
        s.stride = m_aStreams[s.stream].stride;
    }
    if (b->hasIndices) {
        Ref(m_pIndices);
        Unref(b->indices);
        b->indices = m_pIndices;
        b->baseVertex = m_uBaseVertex;
    }
    if (b->hasViewport)
        b->viewport = m_Viewport;
    for (auto& c : b->constants)
        memcpy(c.second.data(), m_afConstants[c.first], sizeof(float) * 4);
    return S_OK;
}

HRESULT GfxDeviceBase::DeleteStateBlock(DWORD token)
{
    Trace(GfxOp::DeleteStateBlock, token);
    if (!Block(token))
        return D3DERR_INVALIDCALL;
    // Empties the slot without removing it, so the tokens of later blocks keep their meaning.
    // Destroying the block releases the objects it held.
    m_aBlocks[token - 1].reset();
    return S_OK;
}

// ---- Transforms, lights, material ----

HRESULT GfxDeviceBase::SetTransform(int32_t state, const D3DMATRIX* m)
{
    Trace(GfxOp::SetTransform, static_cast<DWORD>(state));
    if (!m)
        return D3DERR_INVALIDCALL;
    // The target is looked up before the recording test, so an unsupported state is refused while
    // recording too. D3DTS_TEXTURE0 + 1 selects m_amTexture[1].
    D3DMATRIX* dst = nullptr;
    if (state == D3DTS_WORLD) dst = &m_mWorld;
    else if (state == D3DTS_VIEW) dst = &m_mView;
    else if (state == D3DTS_PROJECTION) dst = &m_mProjection;
    else if (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + GFX_MAX_STAGES) dst = &m_amTexture[state - D3DTS_TEXTURE0];
    if (!dst)
        return D3DERR_INVALIDCALL;
    if (m_pRecording) {
        for (auto& t : m_pRecording->transforms)
            if (t.first == state) {
                t.second = *m;
                return S_OK;
            }
        m_pRecording->transforms.emplace_back(state, *m);
        return S_OK;
    }
    *dst = *m;
    m_uDirty |= GFX_DIRTY_TRANSFORM;
    return S_OK;
}

HRESULT GfxDeviceBase::GetTransform(int32_t state, D3DMATRIX* m)
{
    if (!m)
        return D3DERR_INVALIDCALL;
    // Accepts the same states as SetTransform; CaptureStateBlock relies on that for the transforms
    // it refreshes. A new state must be added to both.
    if (state == D3DTS_WORLD) *m = m_mWorld;
    else if (state == D3DTS_VIEW) *m = m_mView;
    else if (state == D3DTS_PROJECTION) *m = m_mProjection;
    else if (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + GFX_MAX_STAGES) *m = m_amTexture[state - D3DTS_TEXTURE0];
    else return D3DERR_INVALIDCALL;
    return S_OK;
}

// The light table grows to the highest index used, so this limit bounds its memory. It also keeps
// index + 1 from wrapping in the resize.
constexpr DWORD MAX_LIGHT_INDEX = 4096;

HRESULT GfxDeviceBase::SetLight(DWORD index, const D3DLIGHT8* light)
{
    Trace(GfxOp::SetLight, index, light ? static_cast<DWORD>(light->Type) : 0);
    if (!light || index >= MAX_LIGHT_INDEX || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL)
        return D3DERR_INVALIDCALL;
    if (m_pRecording) {
        for (auto& l : m_pRecording->lights)
            if (l.first == index) {
                l.second = *light;
                return S_OK;
            }
        m_pRecording->lights.emplace_back(index, *light);
        return S_OK;
    }
    // Setting light 5 first creates slots 0 to 5, and the lower ones remain unset, so GetLight
    // still refuses them.
    if (index >= m_aLights.size())
        m_aLights.resize(index + 1);
    m_aLights[index].light = *light;
    // The enabled flag is not touched, so changing a light that is on keeps it on.
    m_aLights[index].set = true;
    m_uDirty |= GFX_DIRTY_LIGHTS;
    return S_OK;
}

HRESULT GfxDeviceBase::GetLight(DWORD index, D3DLIGHT8* light)
{
    if (!light || index >= m_aLights.size() || !m_aLights[index].set)
        return D3DERR_INVALIDCALL;
    *light = m_aLights[index].light;
    return S_OK;
}

// Direct3D's light when none was set: white, directional, shining along +z.
static D3DLIGHT8 DefaultLight()
{
    D3DLIGHT8 l{};
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = D3DXCOLOR(1, 1, 1, 0);
    l.Direction = D3DXVECTOR3(0, 0, 1);
    return l;
}

HRESULT GfxDeviceBase::LightEnable(DWORD index, BOOL enable)
{
    Trace(GfxOp::LightEnable, index, static_cast<DWORD>(enable));
    if (index >= MAX_LIGHT_INDEX)
        return D3DERR_INVALIDCALL;
    if (m_pRecording) {
        for (auto& l : m_pRecording->lightEnables)
            if (l.first == index) {
                l.second = enable;
                return S_OK;
            }
        m_pRecording->lightEnables.emplace_back(index, enable);
        return S_OK;
    }
    if (index >= m_aLights.size())
        m_aLights.resize(index + 1);
    LightSlot& s = m_aLights[index];
    // Even switching off an unset light gives it the default one, after which GetLight and
    // GetLightEnable succeed for that index.
    if (!s.set) {
        s.light = DefaultLight();
        s.set = true;
    }
    s.enabled = enable != 0;
    m_uDirty |= GFX_DIRTY_LIGHTS;
    return S_OK;
}

HRESULT GfxDeviceBase::GetLightEnable(DWORD index, BOOL* enable)
{
    if (!enable || index >= m_aLights.size() || !m_aLights[index].set)
        return D3DERR_INVALIDCALL;
    *enable = m_aLights[index].enabled ? TRUE : FALSE;
    return S_OK;
}

HRESULT GfxDeviceBase::SetMaterial(const D3DMATERIAL8* m)
{
    Trace(GfxOp::SetMaterial);
    if (!m)
        return D3DERR_INVALIDCALL;
    if (m_pRecording) {
        m_pRecording->hasMaterial = true;
        m_pRecording->material = *m;
        return S_OK;
    }
    m_Material = *m;
    m_uDirty |= GFX_DIRTY_MATERIAL;
    return S_OK;
}

HRESULT GfxDeviceBase::GetMaterial(D3DMATERIAL8* m)
{
    if (!m)
        return D3DERR_INVALIDCALL;
    *m = m_Material;
    return S_OK;
}

// ---- Vertex shaders ----

static UINT DeclTypeBytes(DWORD t)
{
    // The size fixes how far a register's data moves the offset in its stream. 0 means an unknown
    // type, which CreateVertexShader refuses.
    switch (t) {
    case D3DVSDT_FLOAT1: return 4;
    case D3DVSDT_FLOAT2: return 8;
    case D3DVSDT_FLOAT3: return 12;
    case D3DVSDT_FLOAT4: return 16;
    case D3DVSDT_D3DCOLOR: return 4;
    case D3DVSDT_UBYTE4: return 4;
    case D3DVSDT_SHORT2: return 4;
    case D3DVSDT_SHORT4: return 8;
    default: return 0;
    }
}

HRESULT GfxDeviceBase::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle,
                                          DWORD usage)
{
    (void)usage;
    Trace(GfxOp::CreateVertexShader);
    if (!handle)
        return D3DERR_INVALIDCALL;
    *handle = 0;
    // A declaration feeding the fixed-function pipeline (no program) is not offered: the game
    // always passes a program, and FVF codes cover its fixed-function layouts.
    if (!declaration || !function)
        return D3DERR_INVALIDCALL;
    // Held by a unique_ptr so that each early return below frees the half-built shader.
    auto sh = std::make_unique<GfxVertexShader>();
    // The declaration: stream selectors, then the registers each stream feeds, in order.
    int stream = -1;
    bool ended = false;
    for (size_t i = 0; i < MAX_SHADER_TOKENS; ++i) {
        DWORD t = declaration[i];
        sh->declaration.push_back(t);
        // Tested before the token kind is taken from the top bits, because the end marker is a
        // whole value and its kind is not among those handled below.
        if (t == D3DVSD_END()) {
            ended = true;
            break;
        }
        DWORD kind = t >> D3DVSD_TOKENTYPESHIFT;
        if (kind == D3DVSD_TOKEN_NOP)
            continue;
        if (kind == D3DVSD_TOKEN_STREAM) {
            if (t & 0x10000000u)   // tessellator stream: not supported
                return D3DERR_INVALIDCALL;
            stream = static_cast<int>(t & 0xFFFFu);
            if (stream >= GFX_MAX_STREAMS)
                return D3DERR_INVALIDCALL;
            continue;
        }
        if (kind == D3DVSD_TOKEN_STREAMDATA) {
            // Data must follow a stream selector; before the first one there is no stream to count
            // it in.
            if (stream < 0)
                return D3DERR_INVALIDCALL;
            if (t & 0x10000000u) {   // skip n DWORDs
                // A skip of 2 moves the next register's offset on by 8 bytes without feeding
                // anything.
                sh->streamStride[stream] += 4u * ((t >> D3DVSD_SKIPCOUNTSHIFT) & 0xFu);
                continue;
            }
            DWORD type = (t >> D3DVSD_DATATYPESHIFT) & 0xFu;
            int reg = static_cast<int>(t & 0x1Fu);
            UINT bytes = DeclTypeBytes(type);
            if (!bytes || reg >= GFX_VS_INPUTS)
                return D3DERR_INVALIDCALL;
            // The stride so far is this register's offset, so it is stored before being advanced.
            // FLOAT3, D3DCOLOR and FLOAT2 land at 0, 12 and 16 and leave a stride of 24, the byte
            // count CheckDraw later demands for each vertex.
            sh->inputs.push_back({reg, stream, sh->streamStride[stream], type});
            sh->streamStride[stream] += bytes;
            continue;
        }
        if (kind == D3DVSD_TOKEN_CONSTMEM) {
            // Constants loaded with the shader: count registers of four floats follow.
            DWORD count = (t >> D3DVSD_CONSTCOUNTSHIFT) & 0xFu;
            // The payload is copied here so that the outer loop does not take raw float bits for
            // tokens.
            for (DWORD k = 0; k < count * 4; ++k)
                sh->declaration.push_back(declaration[++i]);
            continue;
        }
        if (kind == D3DVSD_TOKEN_EXT) {
            DWORD count = (t >> 24) & 0x1Fu;
            for (DWORD k = 0; k < count; ++k)
                sh->declaration.push_back(declaration[++i]);
            continue;
        }
        return D3DERR_INVALIDCALL;
    }
    if (!ended)
        return D3DERR_INVALIDCALL;
    {
        bool fend = false;
        for (size_t i = 0; i < MAX_SHADER_TOKENS; ++i) {
            sh->function.push_back(function[i]);
            if (function[i] == D3DVS_END_TOKEN) {
                fend = true;
                break;
            }
        }
        // A vertex program begins with a version token whose high half is 0xFFFE; version 1.1, for
        // example, is 0xFFFE0101.
        if (!fend || (sh->function[0] & 0xFFFF0000u) != 0xFFFE0000u)
            return D3DERR_INVALIDCALL;
    }
    // The backend sees the program before any device state changes. If it fails, the constants are
    // as before, no slot is taken and *handle is still 0.
    HRESULT hr = DoCreateVertexShader(sh.get());
    if (FAILED(hr))
        return hr;
    // Constants the declaration carries are loaded now.
    for (size_t i = 0; i + 1 < sh->declaration.size(); ++i) {
        DWORD t = sh->declaration[i];
        if ((t >> D3DVSD_TOKENTYPESHIFT) == D3DVSD_TOKEN_CONSTMEM && t != D3DVSD_END()) {
            DWORD count = (t >> D3DVSD_CONSTCOUNTSHIFT) & 0xFu;
            DWORD reg = t & 0x7Fu;
            // A group that would run past the last register is left out as a whole, and the shader
            // is still created.
            if (reg + count <= GFX_VS_CONSTANTS)
                memcpy(m_afConstants[reg], &sh->declaration[i + 1], count * 16);
            // Jumps over the float payload; the loop's own step then passes the token itself.
            i += count * 4;
            m_uDirty |= GFX_DIRTY_CONSTANTS;
        }
    }
    // Freed slots are filled first, so a new shader can receive the same handle number as one
    // deleted earlier.
    size_t slot = m_aShaders.size();
    for (size_t i = 0; i < m_aShaders.size(); ++i)
        if (!m_aShaders[i]) {
            slot = i;
            break;
        }
    if (slot == m_aShaders.size())
        m_aShaders.emplace_back();
    m_aShaders[slot] = std::move(sh);
    *handle = static_cast<DWORD>((slot + 1) * 2 + 1);
    return S_OK;
}

HRESULT GfxDeviceBase::SetVertexShader(DWORD handleOrFvf)
{
    Trace(GfxOp::SetVertexShader, handleOrFvf);
    // A handle must name an existing shader, even while recording. An even value is taken as an
    // FVF code without a check; CheckDraw decodes it when a draw needs it.
    if (IsShaderHandle(handleOrFvf) && !FindShader(handleOrFvf))
        return D3DERR_INVALIDCALL;
    if (m_pRecording) {
        m_pRecording->hasShader = true;
        m_pRecording->shader = handleOrFvf;
        return S_OK;
    }
    if (m_dwShader != handleOrFvf) {
        m_dwShader = handleOrFvf;
        m_uDirty |= GFX_DIRTY_SHADER;
    }
    return S_OK;
}

HRESULT GfxDeviceBase::GetVertexShader(DWORD* handleOrFvf)
{
    if (!handleOrFvf)
        return D3DERR_INVALIDCALL;
    *handleOrFvf = m_dwShader;
    return S_OK;
}

HRESULT GfxDeviceBase::DeleteVertexShader(DWORD handle)
{
    Trace(GfxOp::DeleteVertexShader, handle);
    if (!FindShader(handle))
        return D3DERR_INVALIDCALL;
    size_t i = handle / 2 - 1;
    // The hook runs while the shader object still exists, and only then is it freed. The empty
    // slot stays, so other handles keep their meaning.
    DoDeleteVertexShader(m_aShaders[i].get());
    m_aShaders[i].reset();
    // Otherwise a later shader that reuses the slot would have the same handle and become current
    // without being set.
    if (m_dwShader == handle)
        m_dwShader = 0;
    return S_OK;
}

HRESULT GfxDeviceBase::SetVertexShaderConstant(DWORD reg, const void* data, DWORD count)
{
    Trace(GfxOp::SetVertexShaderConstant, reg, count);
    // Written as a subtraction because reg + count could wrap. The test on reg comes first, so the
    // subtraction cannot go below zero.
    if (!data || reg >= GFX_VS_CONSTANTS || count > GFX_VS_CONSTANTS - reg)
        return D3DERR_INVALIDCALL;
    const float* f = static_cast<const float*>(data);
    if (m_pRecording) {
        // Ranges are split into single registers so that overlapping calls merge: recording
        // registers 4 to 6 and then 5 leaves three entries, with 5 holding the newer value.
        for (DWORD k = 0; k < count; ++k) {
            std::array<float, 4> v;
            memcpy(v.data(), f + 4 * k, 16);
            bool found = false;
            for (auto& c : m_pRecording->constants)
                if (c.first == reg + k) {
                    c.second = v;
                    found = true;
                }
            if (!found)
                m_pRecording->constants.emplace_back(reg + k, v);
        }
        return S_OK;
    }
    // Registers lie one after another, 16 bytes each, so one copy can cover several rows.
    memcpy(m_afConstants[reg], f, count * 16);
    m_uDirty |= GFX_DIRTY_CONSTANTS;
    return S_OK;
}

HRESULT GfxDeviceBase::GetVertexShaderConstant(DWORD reg, void* data, DWORD count)
{
    if (!data || reg >= GFX_VS_CONSTANTS || count > GFX_VS_CONSTANTS - reg)
        return D3DERR_INVALIDCALL;
    memcpy(data, m_afConstants[reg], count * 16);
    return S_OK;
}

// ---- The device cursor ----

HRESULT GfxDeviceBase::CreateImageSurface(UINT width, UINT height, int32_t format, GfxTexture** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    // Follows CreateTexture's rules for size and format, and shows up in the Trace as a texture
    // creation.
    return CreateTexture(width, height, 1, 0, format, D3DPOOL_SYSTEMMEM, out);
}

HRESULT GfxDeviceBase::SetCursorProperties(UINT hotX, UINT hotY, GfxTexture* picture)
{
    // A cursor is a 32-bit picture of at most 256 pixels a side, its hot spot inside it.
    if (!picture || picture->m_iFormat != D3DFMT_A8R8G8B8 || picture->m_aLevels.empty())
        return D3DERR_INVALIDCALL;
    UINT w = picture->m_uWidth, h = picture->m_uHeight;
    // The hot spot counts from 0, so in a picture 32 wide hotX may be at most 31.
    if (w == 0 || h == 0 || w > 256 || h > 256 || hotX >= w || hotY >= h)
        return D3DERR_INVALIDCALL;
    const GfxTexture::Level& l = picture->m_aLevels[0];
    // The device keeps its own pixels and takes no reference, so the game may change or release
    // the picture afterwards.
    m_aCursorPixels.assign(static_cast<size_t>(w) * h, 0);
    // Copies row by row because the source rows are pitch bytes apart while the cursor's are
    // packed: a 32-pixel row is 128 bytes, and any padding after it is dropped.
    for (UINT y = 0; y < h; ++y)
        std::memcpy(&m_aCursorPixels[static_cast<size_t>(y) * w], l.bits.data() + static_cast<size_t>(y) * l.pitch, w * 4);
    m_uCursorWidth = w;
    m_uCursorHeight = h;
    m_uCursorHotX = hotX;
    m_uCursorHotY = hotY;
    return S_OK;
}

// Keeps a plain flag, not a counter like the Win32 function of the same name: one hide undoes any
// number of shows.
BOOL GfxDeviceBase::ShowCursor(BOOL show)
{
    BOOL was = m_bCursorShown;
    m_bCursorShown = show ? 1 : 0;
    return was;
}
