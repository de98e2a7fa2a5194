// The interface's device calls, on the device layer's textures, vertex buffers, state blocks and
// draws. The log beside them is for tests: what the interface bound and drew, in order.
#include "engine/sprite_device.h"

#include <algorithm>
#include <cstring>

#include "platform/d3dx/d3dx_texture.h"
#include "platform/gfx/resources.h"
#include "platform/win/files.h"

namespace {
// The texture the interface last put on stage 0 (what a logged draw samples).
GfxTexture* g_pBoundTexture = nullptr;
// Running total: the create functions add to it and the release functions subtract the same size
// again.
size_t g_uBytesHeld = 0;

// Counts a single level without pitch padding: 256 by 128 is 131072 bytes in A8R8G8B8 and 65536 in
// the 16-bit format. The cast comes first so the product is formed in size_t.
size_t TextureBytes(UINT w, UINT h, int32_t format)
{
    return static_cast<size_t>(w) * h * (format == D3DFMT_A8R8G8B8 ? 4u : 2u);
}
}  // namespace

SprDeviceLog& SprLog()
{
    static SprDeviceLog log;
    return log;
}

// Makes one-level managed textures in the two formats that TextureBytes can size. On failure *out
// is null, so a caller may pass it to SprReleaseTexture regardless.
HRESULT SprCreateTexture(GfxDevice* dev, UINT w, UINT h, int32_t format, GfxTexture** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!dev || w == 0 || h == 0 || (format != D3DFMT_R5G6B5 && format != D3DFMT_A8R8G8B8))
        return D3DERR_INVALIDCALL;
    HRESULT hr = dev->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, out);
    if (FAILED(hr)) {
        *out = nullptr;
        return hr;
    }
    g_uBytesHeld += TextureBytes(w, h, format);
    return S_OK;
}

// Each successful lock needs a matching SprUnlockTexture. On failure bits and pitch are left as
// they were.
HRESULT SprLockTexture(GfxTexture* tex, uint8_t** bits, int* pitch)
{
    if (!tex || !bits || !pitch)
        return D3DERR_INVALIDCALL;
    D3DLOCKED_RECT lr{};
    HRESULT hr = tex->LockRect(0, &lr, nullptr, 0);
    if (FAILED(hr))
        return hr;
    *bits = static_cast<uint8_t*>(lr.pBits);
    *pitch = static_cast<int>(lr.Pitch);
    return S_OK;
}

void SprUnlockTexture(GfxTexture* tex)
{
    if (tex)
        tex->UnlockRect(0);
}

HRESULT SprGetTextureDesc(GfxTexture* tex, UINT* w, UINT* h, int32_t* format)
{
    if (!tex)
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC d{};
    HRESULT hr = tex->GetLevelDesc(0, &d);
    if (FAILED(hr))
        return hr;
    if (w)
        *w = d.Width;
    if (h)
        *h = d.Height;
    if (format)
        *format = d.Format;
    return S_OK;
}

void SprReleaseTexture(GfxTexture** tex)
{
    if (!tex || !*tex)
        return;
    // Without this the draw log could go on recording a texture that has been released.
    if (g_pBoundTexture == *tex)
        g_pBoundTexture = nullptr;
    // The size is read from the object, so it must be taken before Release. The min below keeps
    // the unsigned total from wrapping under zero.
    size_t bytes = TextureBytes((*tex)->m_uWidth, (*tex)->m_uHeight, (*tex)->m_iFormat);
    g_uBytesHeld -= std::min(g_uBytesHeld, bytes);
    (*tex)->Release();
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
    // May change w and h to a size the device accepts. The texture is still created as A8R8G8B8,
    // because the copy below writes four bytes per pixel.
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
        // Maps a target row to a source row, rounding down: with 300 source rows in a 256-row
        // texture, row 255 reads row 298. The result stays below the image height, and the 64-bit
        // product cannot overflow.
        UINT sy = static_cast<UINT>(static_cast<uint64_t>(y) * img.iHeight / h);
        // Rows are stepped by the locked pitch, which may be larger than w * 4.
        uint8_t* row = bits + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        for (UINT x = 0; x < w; ++x) {
            UINT sx = static_cast<UINT>(static_cast<uint64_t>(x) * img.iWidth / w);
            const uint8_t* s = img.Pixels() + (static_cast<size_t>(sy) * img.iWidth + sx) * 4;
            // Decoded pixels are red, green, blue, alpha; A8R8G8B8 lies in memory as blue, green,
            // red, alpha, so the first and third bytes swap.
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

HRESULT SprCreateVertexBuffer(GfxDevice* dev, UINT bytes, DWORD usage, DWORD fvf, int32_t pool, GfxVertexBuffer** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!dev || bytes == 0)
        return D3DERR_INVALIDCALL;
    HRESULT hr = dev->CreateVertexBuffer(bytes, usage, fvf, pool, out);
    if (FAILED(hr)) {
        *out = nullptr;
        return hr;
    }
    g_uBytesHeld += bytes;
    return S_OK;
}

// Data larger than the buffer is refused, and zero bytes succeed without a lock. Discard gives up
// the previous contents, so the caller must supply every vertex it will draw, not just the changed
// ones.
HRESULT SprFillVertexBuffer(GfxVertexBuffer* vb, const void* data, UINT bytes)
{
    if (!vb || (bytes && !data) || bytes > vb->m_aData.size())
        return D3DERR_INVALIDCALL;
    if (bytes == 0)
        return S_OK;
    BYTE* p = nullptr;
    HRESULT hr = vb->Lock(0, bytes, &p, D3DLOCK_DISCARD);
    if (FAILED(hr))
        return hr;
    memcpy(p, data, bytes);
    return vb->Unlock();
}

void SprReleaseVertexBuffer(GfxVertexBuffer** vb)
{
    if (!vb || !*vb)
        return;
    g_uBytesHeld -= std::min(g_uBytesHeld, (*vb)->m_aData.size());
    (*vb)->Release();
    *vb = nullptr;
}

const std::vector<uint8_t>* SprVertexBufferBytes(GfxVertexBuffer* vb) { return vb ? &vb->m_aData : nullptr; }

size_t SprDeviceBytesHeld() { return g_uBytesHeld; }

// The counters run whether or not the log is enabled; bEnabled governs only the list of draws.
void SprSetRenderState(GfxDevice* dev, DWORD state, DWORD value)
{
    if (!dev)
        return;
    SprLog().nStateCalls++;
    dev->SetRenderState(static_cast<int32_t>(state), value);
}

void SprSetTextureStageState(GfxDevice* dev, DWORD stage, DWORD state, DWORD value)
{
    if (!dev)
        return;
    SprLog().nStateCalls++;
    dev->SetTextureStageState(stage, static_cast<int32_t>(state), value);
}

void SprSetTexture(GfxDevice* dev, DWORD stage, GfxTexture* tex)
{
    if (!dev)
        return;
    SprLog().nSetTexture++;
    dev->SetTexture(stage, tex);
    // Only stage 0 is remembered, as a plain pointer without a reference; SprReleaseTexture clears
    // it when that texture goes.
    if (stage == 0)
        g_pBoundTexture = tex;
}

// Between BeginStateBlock and EndStateBlock the device records these settings instead of applying
// them. The result 0 means no block, which the capture, apply and delete calls accept and ignore.
DWORD SprRecordSpriteState(GfxDevice* dev, GfxTexture*)
{
    if (!dev || FAILED(dev->BeginStateBlock()))
        return 0;
    int calls = SprLog().nStateCalls;
    // The texture is left out of the block: the batch and Render set it themselves, so a block
    // never holds a texture that may have been replaced since.
    SprSetRenderState(dev, KRS_ALPHABLENDENABLE, 1);
    // Ordinary transparency: a source alpha of 128 mixes about half of the sprite with half of
    // what is behind it.
    SprSetRenderState(dev, KRS_SRCBLEND, KBLEND_SRCALPHA);
    SprSetRenderState(dev, KRS_DESTBLEND, KBLEND_INVSRCALPHA);
    SprSetRenderState(dev, KRS_ALPHATESTENABLE, 1);
    // Pixels whose final alpha is below 8 of 255 are dropped before blending.
    SprSetRenderState(dev, KRS_ALPHAREF, 8);
    SprSetRenderState(dev, KRS_ALPHAFUNC, KCMP_GREATEREQUAL);
    SprSetRenderState(dev, KRS_FILLMODE, KFILL_SOLID);
    SprSetRenderState(dev, KRS_CULLMODE, KCULL_CCW);
    // With the depth test off, a later draw covers an earlier one, so the order of the draws alone
    // decides the layering.
    SprSetRenderState(dev, KRS_ZENABLE, 0);
    SprSetRenderState(dev, KRS_STENCILENABLE, 0);
    SprSetRenderState(dev, KRS_CLIPPING, 1);
    SprSetRenderState(dev, KRS_EDGEANTIALIAS, 0);
    SprSetRenderState(dev, KRS_VERTEXBLEND, 0);
    SprSetRenderState(dev, KRS_INDEXEDVERTEXBLENDENABLE, 0);
    SprSetRenderState(dev, KRS_FOGENABLE, 0);
    SprSetRenderState(dev, KRS_CLIPPLANEENABLE, 0);
    // Texel times vertex colour, and likewise for alpha: a white opaque vertex leaves the picture
    // unchanged, while other colours tint or fade it.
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
    // Ends the texture cascade after stage 0, so a second stage left on by other drawing cannot
    // affect sprites.
    SprSetTextureStageState(dev, 1, KTSS_COLOROP, KTOP_DISABLE);
    SprSetTextureStageState(dev, 1, KTSS_ALPHAOP, KTOP_DISABLE);
    // Recording is not drawing: these do not count as state calls of a frame.
    SprLog().nStateCalls = calls;
    DWORD token = 0;
    if (FAILED(dev->EndStateBlock(&token)))
        return 0;
    return token;
}

// Overwrites the values in the block with the device's current ones, for just the states that were
// recorded in it. Applying the block later puts those values back.
void SprCaptureStateBlock(GfxDevice* dev, DWORD block)
{
    if (!dev || !block)
        return;
    SprLog().nCaptures++;
    SprLog().nStateCalls++;
    dev->CaptureStateBlock(block);
}

void SprApplyStateBlock(GfxDevice* dev, DWORD block)
{
    if (!dev || !block)
        return;
    SprLog().nApplies++;
    SprLog().nStateCalls++;
    dev->ApplyStateBlock(block);
}

void SprDeleteStateBlock(GfxDevice* dev, DWORD* block)
{
    if (!block || !*block)
        return;
    // The handle is zeroed even without a device, so a later restore sees it as missing and
    // records a new one.
    if (dev)
        dev->DeleteStateBlock(*block);
    *block = 0;
}

// Draws from the start of the buffer, which must hold three vertices of the given stride per
// triangle. In Direct3D 8 SetVertexShader also takes a vertex format code, which selects the fixed
// pipeline.
void SprDrawTriangles(GfxDevice* dev, DWORD fvf, GfxVertexBuffer* vb, UINT stride, UINT triangles)
{
    if (!dev || !vb || triangles == 0)
        return;
    dev->SetVertexShader(fvf);
    dev->SetStreamSource(0, vb, stride);
    dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
    SprDeviceLog& log = SprLog();
    if (log.bEnabled) {
        DWORD blend = 0;
        dev->GetRenderState(KRS_ALPHABLENDENABLE, &blend);
        log.draws.push_back({g_pBoundTexture, vb, fvf, triangles, blend});
    }
}

void SprSetWorldTransform(GfxDevice* dev, const float* m16)
{
    if (!dev || !m16)
        return;
    D3DXMATRIX m;
    memcpy(&m, m16, sizeof m);
    dev->SetTransform(D3DTS_WORLD, &m);
}

// Makes only what is missing, so it can be called again after a partial failure. A block that
// could not be recorded stays 0 and the call still returns S_OK; only a missing device or a failed
// buffer is an error.
HRESULT SprRestoreTextResources(GfxDevice* dev, GfxTexture* tex, UINT bytes, GfxVertexBuffer** vb, DWORD* saved,
                                DWORD* draw)
{
    if (!dev)
        return E_FAIL;
    if (!*vb) {
        HRESULT hr = SprCreateVertexBuffer(dev, bytes, KUSAGE_WRITEONLY | KUSAGE_DYNAMIC, 0, KPOOL_DEFAULT, vb);
        if (FAILED(hr))
            return hr;
    }
    // Both blocks list the same states: one can then be captured to hold the device's previous
    // values while the other keeps the sprite values.
    if (!*saved)
        *saved = SprRecordSpriteState(dev, tex);
    if (!*draw)
        *draw = SprRecordSpriteState(dev, tex);
    return S_OK;
}

// Direct3D 8 refuses a device reset while default-pool buffers or state blocks exist, so all three
// must go first. The zeroed handles let SprRestoreTextResources make them again.
void SprInvalidateTextResources(GfxDevice* dev, GfxVertexBuffer** vb, DWORD* saved, DWORD* draw)
{
    SprReleaseVertexBuffer(vb);
    SprDeleteStateBlock(dev, saved);
    SprDeleteStateBlock(dev, draw);
}
