// The interface's device calls. The device layer does not offer textures, vertex buffers, state
// blocks or draws yet, so this keeps stand-ins of its own: textures and buffers as CPU memory,
// the render and texture-stage states as an emulated table with Direct3D's defaults, state
// blocks as recorded lists over it. Nothing is drawn on screen until the device takes over
// here; everything above this file is unchanged when it does.
#include "engine/sprite_device.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "platform/d3dx/d3dx_texture.h"
#include "platform/win/files.h"

namespace {

struct CpuTexture {
    UINT w = 0, h = 0;
    int32_t format = 0;
    int pitch = 0;
    std::vector<uint8_t> bits;
};

struct CpuVertexBuffer {
    UINT capacity = 0;
    std::vector<uint8_t> bytes;   // grows to what was written, never beyond capacity
};

size_t g_uBytesHeld = 0;

CpuTexture* AsCpu(GfxTexture* t) { return reinterpret_cast<CpuTexture*>(t); }
CpuVertexBuffer* AsCpu(GfxVertexBuffer* b) { return reinterpret_cast<CpuVertexBuffer*>(b); }

// The emulated state: (kind << 24 | stage << 16 | state) -> value.
using StateKey = uint32_t;
constexpr uint32_t KIND_RS = 1, KIND_TSS = 2;
StateKey Key(uint32_t kind, DWORD stage, DWORD state) { return (kind << 24) | (stage << 16) | (state & 0xFFFF); }

std::map<StateKey, DWORD>& States()
{
    static std::map<StateKey, DWORD> s;
    return s;
}

DWORD DefaultOf(StateKey k)
{
    uint32_t kind = k >> 24, stage = (k >> 16) & 0xFF, state = k & 0xFFFF;
    if (kind == KIND_RS) {
        switch (state) {
        case KRS_ZENABLE: return 1;
        case KRS_FILLMODE: return KFILL_SOLID;
        case KRS_ZWRITEENABLE: return 1;
        case KRS_SRCBLEND: return 2;   // ONE
        case KRS_DESTBLEND: return 1;  // ZERO
        case KRS_CULLMODE: return KCULL_CCW;
        case KRS_ALPHAFUNC: return 8;  // ALWAYS
        case KRS_CLIPPING: return 1;
        default: return 0;
        }
    }
    switch (state) {
    case KTSS_COLOROP: return stage == 0 ? KTOP_MODULATE : KTOP_DISABLE;
    case KTSS_ALPHAOP: return stage == 0 ? KTOP_SELECTARG1 : KTOP_DISABLE;
    case KTSS_COLORARG1:
    case KTSS_ALPHAARG1: return KTA_TEXTURE;
    case KTSS_COLORARG2:
    case KTSS_ALPHAARG2: return KTA_CURRENT;
    case KTSS_TEXCOORDINDEX: return stage;
    case KTSS_ADDRESSU:
    case KTSS_ADDRESSV: return KTADDRESS_WRAP;
    case KTSS_MAGFILTER:
    case KTSS_MINFILTER: return KTEXF_POINT;
    default: return 0;
    }
}

DWORD Current(StateKey k)
{
    auto it = States().find(k);
    return it == States().end() ? DefaultOf(k) : it->second;
}

struct Block {
    std::vector<std::pair<StateKey, DWORD>> states;
    bool hasTexture = false;
    GfxTexture* texture = nullptr;
};
std::map<DWORD, Block>& Blocks()
{
    static std::map<DWORD, Block> b;
    return b;
}
DWORD g_dwNextBlock = 1;
Block* g_pRecording = nullptr;
GfxTexture* g_pBoundTexture = nullptr;

void SetState(StateKey k, DWORD v)
{
    SprLog().nStateCalls++;
    if (g_pRecording) {
        g_pRecording->states.emplace_back(k, v);
        return;
    }
    States()[k] = v;
}

}  // namespace

SprDeviceLog& SprLog()
{
    static SprDeviceLog log;
    return log;
}

HRESULT SprCreateTexture(GfxDevice* dev, UINT w, UINT h, int32_t format, GfxTexture** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!dev || w == 0 || h == 0 || w > 8192 || h > 8192 ||
        (format != D3DFMT_R5G6B5 && format != D3DFMT_A8R8G8B8))
        return D3DERR_INVALIDCALL;
    auto* t = new CpuTexture;
    t->w = w;
    t->h = h;
    t->format = format;
    t->pitch = static_cast<int>(w) * (format == D3DFMT_A8R8G8B8 ? 4 : 2);
    t->bits.assign(static_cast<size_t>(t->pitch) * h, 0);
    g_uBytesHeld += t->bits.size();
    *out = reinterpret_cast<GfxTexture*>(t);
    return S_OK;
}

HRESULT SprLockTexture(GfxTexture* tex, uint8_t** bits, int* pitch)
{
    CpuTexture* t = AsCpu(tex);
    if (!t || !bits || !pitch)
        return D3DERR_INVALIDCALL;
    *bits = t->bits.data();
    *pitch = t->pitch;
    return S_OK;
}

void SprUnlockTexture(GfxTexture*) {}

HRESULT SprGetTextureDesc(GfxTexture* tex, UINT* w, UINT* h, int32_t* format)
{
    CpuTexture* t = AsCpu(tex);
    if (!t)
        return D3DERR_INVALIDCALL;
    if (w)
        *w = t->w;
    if (h)
        *h = t->h;
    if (format)
        *format = t->format;
    return S_OK;
}

void SprReleaseTexture(GfxTexture** tex)
{
    if (!tex || !*tex)
        return;
    CpuTexture* t = AsCpu(*tex);
    if (g_pBoundTexture == *tex)
        g_pBoundTexture = nullptr;
    g_uBytesHeld -= std::min(g_uBytesHeld, t->bits.size());
    delete t;
    *tex = nullptr;
}

HRESULT D3DXCreateTextureFromFileA(GfxDevice* dev, const char* path, GfxTexture** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    std::vector<uint8_t> bytes;
    if (!dev || !path || !ReadWholeFile(path, bytes))
        return D3DERR_NOTAVAILABLE;
    D3DXImage img;
    if (!D3DXDecodeImage(bytes.data(), bytes.size(), &img))
        return D3DERR_INVALIDCALL;
    D3DCAPS8 caps{};
    dev->GetDeviceCaps(&caps);
    UINT w = static_cast<UINT>(img.iWidth), h = static_cast<UINT>(img.iHeight), levels = 1;
    int32_t fmt = D3DFMT_A8R8G8B8;
    D3DXCheckTextureRequirementsCaps(caps, &w, &h, &levels, 0, &fmt);
    GfxTexture* tex = nullptr;
    HRESULT hr = SprCreateTexture(dev, w, h, D3DFMT_A8R8G8B8, &tex);
    if (FAILED(hr))
        return hr;
    uint8_t* bits = nullptr;
    int pitch = 0;
    if (FAILED(SprLockTexture(tex, &bits, &pitch))) {
        SprReleaseTexture(&tex);
        return E_FAIL;
    }
    // Stretched to the texture by point sampling when the device changed the size.
    for (UINT y = 0; y < h; ++y) {
        UINT sy = static_cast<UINT>(static_cast<uint64_t>(y) * img.iHeight / h);
        uint8_t* row = bits + static_cast<size_t>(y) * pitch;
        for (UINT x = 0; x < w; ++x) {
            UINT sx = static_cast<UINT>(static_cast<uint64_t>(x) * img.iWidth / w);
            const uint8_t* s = img.rgba.data() + (static_cast<size_t>(sy) * img.iWidth + sx) * 4;
            row[x * 4 + 0] = s[2];
            row[x * 4 + 1] = s[1];
            row[x * 4 + 2] = s[0];
            row[x * 4 + 3] = s[3];
        }
    }
    SprUnlockTexture(tex);
    *out = tex;
    return S_OK;
}

HRESULT SprCreateVertexBuffer(GfxDevice* dev, UINT bytes, DWORD, DWORD, int32_t, GfxVertexBuffer** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!dev || bytes == 0)
        return D3DERR_INVALIDCALL;
    auto* b = new CpuVertexBuffer;
    b->capacity = bytes;
    *out = reinterpret_cast<GfxVertexBuffer*>(b);
    return S_OK;
}

HRESULT SprFillVertexBuffer(GfxVertexBuffer* vb, const void* data, UINT bytes)
{
    CpuVertexBuffer* b = AsCpu(vb);
    if (!b || bytes > b->capacity || (bytes && !data))
        return D3DERR_INVALIDCALL;
    g_uBytesHeld -= std::min(g_uBytesHeld, b->bytes.capacity());
    b->bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
    g_uBytesHeld += b->bytes.capacity();
    return S_OK;
}

void SprReleaseVertexBuffer(GfxVertexBuffer** vb)
{
    if (!vb || !*vb)
        return;
    CpuVertexBuffer* b = AsCpu(*vb);
    g_uBytesHeld -= std::min(g_uBytesHeld, b->bytes.capacity());
    delete b;
    *vb = nullptr;
}

const std::vector<uint8_t>* SprVertexBufferBytes(GfxVertexBuffer* vb)
{
    CpuVertexBuffer* b = AsCpu(vb);
    return b ? &b->bytes : nullptr;
}

size_t SprDeviceBytesHeld() { return g_uBytesHeld; }

void SprSetRenderState(GfxDevice* dev, DWORD state, DWORD value)
{
    if (dev)
        SetState(Key(KIND_RS, 0, state), value);
}

void SprSetTextureStageState(GfxDevice* dev, DWORD stage, DWORD state, DWORD value)
{
    if (dev)
        SetState(Key(KIND_TSS, stage, state), value);
}

void SprSetTexture(GfxDevice* dev, DWORD stage, GfxTexture* tex)
{
    if (!dev || stage != 0)
        return;
    SprLog().nSetTexture++;
    if (g_pRecording) {
        g_pRecording->hasTexture = true;
        g_pRecording->texture = tex;
        return;
    }
    g_pBoundTexture = tex;
}

DWORD SprRecordSpriteState(GfxDevice* dev, GfxTexture* tex)
{
    if (!dev)
        return 0;
    Block b;
    g_pRecording = &b;
    // The texture is left out of the block: the batch and Render set it themselves, so a block
    // never holds a texture that may have been replaced since.
    (void)tex;
    SprSetRenderState(dev, KRS_ALPHABLENDENABLE, 1);
    SprSetRenderState(dev, KRS_SRCBLEND, KBLEND_SRCALPHA);
    SprSetRenderState(dev, KRS_DESTBLEND, KBLEND_INVSRCALPHA);
    SprSetRenderState(dev, KRS_ALPHATESTENABLE, 1);
    SprSetRenderState(dev, KRS_ALPHAREF, 8);
    SprSetRenderState(dev, KRS_ALPHAFUNC, KCMP_GREATEREQUAL);
    SprSetRenderState(dev, KRS_FILLMODE, KFILL_SOLID);
    SprSetRenderState(dev, KRS_CULLMODE, KCULL_CCW);
    SprSetRenderState(dev, KRS_ZENABLE, 0);
    SprSetRenderState(dev, KRS_STENCILENABLE, 0);
    SprSetRenderState(dev, KRS_CLIPPING, 1);
    SprSetRenderState(dev, KRS_EDGEANTIALIAS, 0);
    SprSetRenderState(dev, KRS_VERTEXBLEND, 0);
    SprSetRenderState(dev, KRS_INDEXEDVERTEXBLENDENABLE, 0);
    SprSetRenderState(dev, KRS_FOGENABLE, 0);
    SprSetRenderState(dev, KRS_CLIPPLANEENABLE, 0);
    SprSetTextureStageState(dev, 0, KTSS_COLOROP, KTOP_MODULATE);
    SprSetTextureStageState(dev, 0, KTSS_COLORARG1, KTA_TEXTURE);
    SprSetTextureStageState(dev, 0, KTSS_COLORARG2, KTA_DIFFUSE);
    SprSetTextureStageState(dev, 0, KTSS_ALPHAOP, KTOP_MODULATE);
    SprSetTextureStageState(dev, 0, KTSS_ALPHAARG1, KTA_TEXTURE);
    SprSetTextureStageState(dev, 0, KTSS_ALPHAARG2, KTA_DIFFUSE);
    SprSetTextureStageState(dev, 0, KTSS_MINFILTER, KTEXF_POINT);
    SprSetTextureStageState(dev, 0, KTSS_MAGFILTER, KTEXF_POINT);
    SprSetTextureStageState(dev, 0, KTSS_MIPFILTER, KTEXF_NONE);
    SprSetTextureStageState(dev, 0, KTSS_TEXCOORDINDEX, 0);
    SprSetTextureStageState(dev, 0, KTSS_TEXTURETRANSFORMFLAGS, KTTFF_DISABLE);
    SprSetTextureStageState(dev, 1, KTSS_COLOROP, KTOP_DISABLE);
    SprSetTextureStageState(dev, 1, KTSS_ALPHAOP, KTOP_DISABLE);
    g_pRecording = nullptr;
    DWORD h = g_dwNextBlock++;
    Blocks()[h] = std::move(b);
    return h;
}

void SprCaptureStateBlock(GfxDevice* dev, DWORD block)
{
    auto it = Blocks().find(block);
    if (!dev || it == Blocks().end())
        return;
    SprLog().nCaptures++;
    SprLog().nStateCalls++;
    for (auto& [k, v] : it->second.states)
        v = Current(k);
    if (it->second.hasTexture)
        it->second.texture = g_pBoundTexture;
}

void SprApplyStateBlock(GfxDevice* dev, DWORD block)
{
    auto it = Blocks().find(block);
    if (!dev || it == Blocks().end())
        return;
    SprLog().nApplies++;
    SprLog().nStateCalls++;
    for (auto& [k, v] : it->second.states)
        States()[k] = v;
    if (it->second.hasTexture)
        g_pBoundTexture = it->second.texture;
}

void SprDeleteStateBlock(GfxDevice*, DWORD* block)
{
    if (!block || !*block)
        return;
    Blocks().erase(*block);
    *block = 0;
}

void SprDrawTriangles(GfxDevice* dev, DWORD fvf, GfxVertexBuffer* vb, UINT, UINT triangles)
{
    if (!dev || !vb || triangles == 0)
        return;
    SprDeviceLog& log = SprLog();
    if (log.bEnabled)
        log.draws.push_back({g_pBoundTexture, vb, fvf, triangles, Current(Key(KIND_RS, 0, KRS_ALPHABLENDENABLE))});
}

void SprSetWorldTransform(GfxDevice*, const float*) {}
