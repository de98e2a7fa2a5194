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
// Running total behind SprDeviceBytesHeld. Successful creates add to it and the two Spr release
// functions subtract. A texture counts by its level 0 alone, so further mip levels do not show in
// the figure.
size_t g_uBytesHeld = 0;

size_t TextureBytes(UINT w, UINT h, int32_t format)
{
    return static_cast<size_t>(w) * h * GfxFormatBytes(format);
}
}  // namespace

SprDeviceLog& SprLog()
{
    // One log for the whole program, made on the first call. The counters run even while bEnabled
    // is false; that flag only gates the list of draws.
    static SprDeviceLog log;
    return log;
}

HRESULT SprCreateTexture(GfxDevice* dev, UINT w, UINT h, int32_t format, GfxTexture** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    // Only these two formats are accepted here; other formats go through the extended file loader.
    // *out is already null at this point, so a refused call leaves no stale pointer with the
    // caller.
    if (!dev || w == 0 || h == 0 || (format != D3DFMT_R5G6B5 && format != D3DFMT_A8R8G8B8))
        return D3DERR_INVALIDCALL;
    // One mip level in the managed pool, whose textures Direct3D keeps across a device reset.
    HRESULT hr = dev->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, out);
    if (FAILED(hr)) {
        *out = nullptr;
        return hr;
    }
    g_uBytesHeld += TextureBytes(w, h, format);
    return S_OK;
}

HRESULT SprLockTexture(GfxTexture* tex, uint8_t** bits, int* pitch)
{
    if (!tex || !bits || !pitch)
        return D3DERR_INVALIDCALL;
    D3DLOCKED_RECT lr{};
    HRESULT hr = tex->LockRect(0, &lr, nullptr, 0);
    // On failure bits and pitch keep their old values, so the caller must check the result before
    // writing. A successful lock has to be paired with SprUnlockTexture.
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
    // Each output is optional, and none is written unless the description was read.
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
    // The pointer is forgotten here so that a later logged draw does not name a texture already
    // given up.
    if (g_pBoundTexture == *tex)
        g_pBoundTexture = nullptr;
    // The size has to be read before Release, which may destroy the object.
    size_t bytes = TextureBytes((*tex)->m_uWidth, (*tex)->m_uHeight, (*tex)->m_iFormat);
    // The total is unsigned, so the subtraction is capped at what is left: taking 100 from 60
    // gives 0 instead of wrapping to a huge number.
    g_uBytesHeld -= std::min(g_uBytesHeld, bytes);
    (*tex)->Release();
    *tex = nullptr;
}

HRESULT D3DXCreateTextureFromFileA(GfxDevice* dev, const char* path, GfxTexture** out)
{
    // Size 0 x 0 asks for the picture's own size, and 1 for a single level, so the mip filter is
    // not used. At an unchanged size the point filter copies texel for texel.
    return D3DXCreateTextureFromFileExA(dev, path, 0, 0, 1, D3DFMT_A8R8G8B8, KFILTER_POINT, KFILTER_POINT, 0, out);
}

namespace {

// A picture level being built: RGBA floats 0..255, top row first.
struct RgbaLevel {
    UINT w = 0, h = 0;
    std::vector<float> px;
};

// For each texel of a row of dst texels over src: the src texels it reads and their weights.
struct Tap {
    UINT src;
    float weight;
};
// Builds the weights for one axis, so Resample can use the same table for every row or column.
// Source indices stay below src, and a dst texel with an empty list stays zero.
std::vector<std::vector<Tap>> Taps(UINT src, UINT dst, DWORD filter)
{
    std::vector<std::vector<Tap>> taps(dst);
    // Source texels per new texel: above 1 when shrinking, below 1 when enlarging.
    const double scale = static_cast<double>(src) / dst;
    for (UINT d = 0; d < dst; ++d) {
        if (filter == KFILTER_NONE) {
            // Past the end of the source no tap is added, which leaves those texels black and
            // clear.
            if (d < src) taps[d].push_back({d, 1.0f});
        } else if (filter == KFILTER_TRIANGLE) {
            // The part of each src texel that falls inside [lo, hi), the dst texel's span.
            const double lo = d * scale, hi = (d + 1) * scale;
            for (UINT s = static_cast<UINT>(lo); s < src && s < hi; ++s) {
                // Dividing the overlap by the span makes the weights of a texel sum to 1. From 3
                // texels to 2 the scale is 1.5: texel 0 spans 0 to 1.5 and takes 0.667 of source 0
                // and 0.333 of source 1.
                const double w = std::min<double>(hi, s + 1.0) - std::max<double>(lo, s);
                if (w > 0.0) taps[d].push_back({s, static_cast<float>(w / scale)});
            }
        } else {
            // Rounds down: from 4 texels to 2, the new texels read sources 0 and 2. The product is
            // formed in 64 bits so that large sizes cannot overflow it.
            taps[d].push_back({static_cast<UINT>(static_cast<uint64_t>(d) * src / dst), 1.0f});
        }
    }
    return taps;
}

// Resampled in two passes, across then down.
RgbaLevel Resample(const RgbaLevel& in, UINT w, UINT h, DWORD filter)
{
    filter &= 0xFF;
    // The mask above drops the mirror bits. What is then neither none nor point, 0 included, is
    // treated as triangle.
    if (filter != KFILTER_NONE && filter != KFILTER_POINT) filter = KFILTER_TRIANGLE;
    const auto across = Taps(in.w, w, filter), down = Taps(in.h, h, filter);
    auto at = [](auto& px, UINT rowWidth, UINT x, UINT y) {
        return &px[(static_cast<size_t>(y) * rowWidth + x) * 4];
    };
    // The intermediate picture has the new width but still the old height. It must start at zero
    // because the taps add into it.
    std::vector<float> mid(static_cast<size_t>(w) * in.h * 4, 0.0f);
    for (UINT y = 0; y < in.h; ++y)
        for (UINT x = 0; x < w; ++x)
            for (const Tap& t : across[x])
                for (int c = 0; c < 4; ++c) at(mid, w, x, y)[c] += t.weight * at(in.px, in.w, t.src, y)[c];
    RgbaLevel out;
    out.w = w;
    out.h = h;
    out.px.assign(static_cast<size_t>(w) * h * 4, 0.0f);
    for (UINT y = 0; y < h; ++y)
        for (const Tap& t : down[y])
            for (UINT x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) at(out.px, w, x, y)[c] += t.weight * at(mid, w, x, t.src)[c];
    return out;
}

// One texel of a level in the texture's format, from RGBA 0..255 (channels cut to their bits).
void PutTexel(uint8_t* dst, int32_t format, const float* rgba)
{
    uint32_t c[4];
    // Adds a half so the cut to an integer rounds to nearest: 127.5 becomes 128. The clamp keeps
    // small float errors from the weights from leaving 0..255 and spilling into a neighbouring
    // channel.
    for (int i = 0; i < 4; ++i) c[i] = static_cast<uint32_t>(std::clamp(rgba[i] + 0.5f, 0.0f, 255.0f));
    const uint32_t r = c[0], g = c[1], b = c[2], a = c[3];
    uint32_t v32 = 0;
    uint16_t v16 = 0;
    switch (format) {
    // The low bits are dropped, not rounded. For example 200, 100, 50 becomes 25, 25, 6, packed as
    // 0xCB26.
    case D3DFMT_R5G6B5: v16 = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3); break;
    case D3DFMT_X1R5G5B5: v16 = static_cast<uint16_t>(0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3); break;
    case D3DFMT_A1R5G5B5:
        // One bit of alpha: 128 and above is opaque, 127 and below is clear.
        v16 = static_cast<uint16_t>((a >= 128 ? 0x8000 : 0) | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
        break;
    case D3DFMT_A4R4G4B4: v16 = static_cast<uint16_t>((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4); break;
    case D3DFMT_X8R8G8B8: v32 = 0xFF000000u | r << 16 | g << 8 | b; break;
    default: v32 = a << 24 | r << 16 | g << 8 | b; break;
    }
    if (GfxFormatBytes(format) == 2)
        std::memcpy(dst, &v16, 2);
    else
        std::memcpy(dst, &v32, 4);
}

}  // namespace

HRESULT D3DXCreateTextureFromFileExA(GfxDevice* dev, const char* path, UINT width, UINT height, UINT levels,
                                     int32_t format, DWORD filter, DWORD mipFilter, DWORD colourKey, GfxTexture** out)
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
    RgbaLevel pic;
    pic.w = static_cast<UINT>(img.iWidth);
    pic.h = static_cast<UINT>(img.iHeight);
    pic.px.resize(img.Bytes());
    for (size_t i = 0; i < img.Bytes(); i += 4) {
        const uint8_t* s = img.Pixels() + i;
        // The decoder's bytes are in R, G, B, A order, while the key is 0xAARRGGBB. The match is
        // exact and includes alpha, so a key of 0xFF000000 clears opaque black but not
        // half-transparent black. It is done before resampling, so blended edge colours are never
        // compared.
        const uint32_t argb = uint32_t(s[3]) << 24 | uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2];
        for (int c = 0; c < 4; ++c) pic.px[i + c] = (colourKey != 0 && argb == colourKey) ? 0.0f : s[c];
    }
    D3DCAPS8 caps{};
    dev->GetDeviceCaps(&caps);
    UINT w = width ? width : pic.w, h = height ? height : pic.h;
    // May change w and h to what the device accepts. The picture is then stretched to that size,
    // so the texture can differ from the size asked for.
    D3DXCheckTextureRequirementsCaps(caps, &w, &h, nullptr, 0, nullptr);
    if (format == 0 || GfxFormatBytes(format) == 0)
        format = D3DFMT_A8R8G8B8;
    GfxTexture* tex = nullptr;
    HRESULT hr = dev->CreateTexture(w, h, levels, 0, format, D3DPOOL_MANAGED, &tex);
    if (FAILED(hr))
        return hr;
    g_uBytesHeld += TextureBytes(w, h, format);   // level 0, as SprReleaseTexture takes it off
    RgbaLevel level = Resample(pic, w, h, filter);
    // The count comes from the texture, since a request for 0 levels lets the device choose the
    // length of the chain.
    for (UINT n = 0; n < tex->GetLevelCount(); ++n) {
        // Each side halves, rounding down but never below 1, as Direct3D sizes its levels: 8 x 2
        // gives 4 x 1, 2 x 1, 1 x 1.
        if (n > 0)
            level = Resample(level, std::max(1u, level.w / 2), std::max(1u, level.h / 2), mipFilter);
        D3DLOCKED_RECT lr{};
        if (FAILED(tex->LockRect(n, &lr, nullptr, 0))) {
            // Goes through the counting release, which also takes back the bytes added above; *out
            // is still null.
            SprReleaseTexture(&tex);
            return E_FAIL;
        }
        const UINT bpp = GfxFormatBytes(format);
        for (UINT y = 0; y < level.h; ++y) {
            // Rows are stepped by the pitch, which can be wider than the texels of a row.
            uint8_t* row = static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch;
            const float* px = &level.px[static_cast<size_t>(y) * level.w * 4];
            for (UINT x = 0; x < level.w; ++x) PutTexel(row + x * bpp, format, px + x * 4);
        }
        tex->UnlockRect(n);
    }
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

HRESULT SprFillVertexBuffer(GfxVertexBuffer* vb, const void* data, UINT bytes)
{
    // A null data pointer is allowed only with zero bytes. The size check keeps the copy inside
    // the buffer.
    if (!vb || (bytes && !data) || bytes > vb->m_aData.size())
        return D3DERR_INVALIDCALL;
    if (bytes == 0)
        return S_OK;
    BYTE* p = nullptr;
    // Discard gives up the old contents, so each fill must carry everything the next draw will
    // read.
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
    // Only stage 0 is remembered, because that is the texture a draw record names.
    if (stage == 0)
        g_pBoundTexture = tex;
}

DWORD SprRecordSpriteState(GfxDevice* dev, GfxTexture*)
{
    // Between BeginStateBlock and EndStateBlock Direct3D records the states set and does not apply
    // them. A result of 0 means no block, which the capture, apply and delete calls below skip.
    if (!dev || FAILED(dev->BeginStateBlock()))
        return 0;
    int calls = SprLog().nStateCalls;
    // The texture is left out of the block: the batch and Render set it themselves, so a block
    // never holds a texture that may have been replaced since.
    SprSetRenderState(dev, KRS_ALPHABLENDENABLE, 1);
    SprSetRenderState(dev, KRS_SRCBLEND, KBLEND_SRCALPHA);
    SprSetRenderState(dev, KRS_DESTBLEND, KBLEND_INVSRCALPHA);
    SprSetRenderState(dev, KRS_ALPHATESTENABLE, 1);
    // With the comparison below, a pixel of alpha 7 is dropped and one of alpha 8 is drawn.
    SprSetRenderState(dev, KRS_ALPHAREF, 8);
    SprSetRenderState(dev, KRS_ALPHAFUNC, KCMP_GREATEREQUAL);
    SprSetRenderState(dev, KRS_FILLMODE, KFILL_SOLID);
    SprSetRenderState(dev, KRS_CULLMODE, KCULL_CCW);
    // Without a depth test the order of the draws alone decides which sprite covers which.
    SprSetRenderState(dev, KRS_ZENABLE, 0);
    SprSetRenderState(dev, KRS_STENCILENABLE, 0);
    SprSetRenderState(dev, KRS_CLIPPING, 1);
    SprSetRenderState(dev, KRS_EDGEANTIALIAS, 0);
    SprSetRenderState(dev, KRS_VERTEXBLEND, 0);
    SprSetRenderState(dev, KRS_INDEXEDVERTEXBLENDENABLE, 0);
    SprSetRenderState(dev, KRS_FOGENABLE, 0);
    SprSetRenderState(dev, KRS_CLIPPLANEENABLE, 0);
    // Texture times vertex colour, for colour and alpha alike: a white opaque vertex shows the
    // picture unchanged, and a lower vertex alpha fades it.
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
    // Ends the blending after stage 0, whatever an earlier draw left on stage 1.
    SprSetTextureStageState(dev, 1, KTSS_COLOROP, KTOP_DISABLE);
    SprSetTextureStageState(dev, 1, KTSS_ALPHAOP, KTOP_DISABLE);
    // Recording is not drawing: these do not count as state calls of a frame.
    SprLog().nStateCalls = calls;
    DWORD token = 0;
    if (FAILED(dev->EndStateBlock(&token)))
        return 0;
    return token;
}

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
    // The token is cleared even without a device, so an old number is not used again later.
    if (dev)
        dev->DeleteStateBlock(*block);
    *block = 0;
}

void SprDrawTriangles(GfxDevice* dev, DWORD fvf, GfxVertexBuffer* vb, UINT stride, UINT triangles)
{
    if (!dev || !vb || triangles == 0)
        return;
    // In Direct3D 8 a vertex format code is passed in place of a shader handle to select the fixed
    // pipeline.
    dev->SetVertexShader(fvf);
    dev->SetStreamSource(0, vb, stride);
    dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
    SprDeviceLog& log = SprLog();
    if (log.bEnabled) {
        DWORD blend = 0;
        // Read back from the device because a state block can change the value without passing
        // through SprSetRenderState.
        dev->GetRenderState(KRS_ALPHABLENDENABLE, &blend);
        log.draws.push_back({g_pBoundTexture, vb, fvf, triangles, blend});
    }
}

void SprSetWorldTransform(GfxDevice* dev, const float* m16)
{
    if (!dev || !m16)
        return;
    D3DXMATRIX m;
    // Copies 16 floats, so m16 must point to a whole matrix.
    memcpy(&m, m16, sizeof m);
    dev->SetTransform(D3DTS_WORLD, &m);
}

HRESULT SprRestoreTextResources(GfxDevice* dev, GfxTexture* tex, UINT bytes, GfxVertexBuffer** vb, DWORD* saved,
                                DWORD* draw)
{
    if (!dev)
        return E_FAIL;
    // Makes only what is missing, so repeated calls are harmless. If the buffer fails, the
    // function returns before recording any block.
    if (!*vb) {
        HRESULT hr = SprCreateVertexBuffer(dev, bytes, KUSAGE_WRITEONLY | KUSAGE_DYNAMIC, 0, KPOOL_DEFAULT, vb);
        if (FAILED(hr))
            return hr;
    }
    // Both blocks list the same states. A capture into the saved one therefore takes in exactly
    // the states that applying the drawing one changes.
    if (!*saved)
        *saved = SprRecordSpriteState(dev, tex);
    if (!*draw)
        *draw = SprRecordSpriteState(dev, tex);
    return S_OK;
}

void SprInvalidateTextResources(GfxDevice* dev, GfxVertexBuffer** vb, DWORD* saved, DWORD* draw)
{
    // Direct3D refuses a reset while default-pool buffers exist, so this has to run first. All
    // three handles end up empty, which is what makes SprRestoreTextResources build them again.
    SprReleaseVertexBuffer(vb);
    SprDeleteStateBlock(dev, saved);
    SprDeleteStateBlock(dev, draw);
}
