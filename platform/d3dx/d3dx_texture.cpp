#include "platform/d3dx/d3dx_texture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_FAILURE_STRINGS
#include <stb/stb_image.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/jpeg/jpeg_lib.h"
#include <cstring>


namespace {
UINT NextPow2(UINT v)
{
    UINT p = 1;
    while (p < v && p < 0x80000000u)
        p <<= 1;
    return p;
}
}  // namespace

HRESULT D3DXCheckTextureRequirementsCaps(const D3DCAPS8& caps, UINT* pWidth, UINT* pHeight, UINT* pNumMipLevels,
                                         DWORD, int32_t* pFormat)
{
    UINT w = pWidth && *pWidth ? *pWidth : 1;
    UINT h = pHeight && *pHeight ? *pHeight : 1;
    if (caps.TextureCaps & D3DPTEXTURECAPS_POW2) {
        w = NextPow2(w);
        h = NextPow2(h);
    }
    if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY)
        w = h = (w > h ? w : h);
    UINT maxW = caps.MaxTextureWidth ? caps.MaxTextureWidth : 2048;
    UINT maxH = caps.MaxTextureHeight ? caps.MaxTextureHeight : maxW;
    if (w > maxW)
        w = maxW;
    if (h > maxH)
        h = maxH;
    if (pWidth)
        *pWidth = w;
    if (pHeight)
        *pHeight = h;
    if (pNumMipLevels && *pNumMipLevels == 0)
        *pNumMipLevels = 1;
    if (pFormat && *pFormat != D3DFMT_R5G6B5 && *pFormat != D3DFMT_A8R8G8B8)
        *pFormat = D3DFMT_A8R8G8B8;
    return S_OK;
}

HRESULT D3DXCheckTextureRequirements(GfxDevice* pDevice, UINT* pWidth, UINT* pHeight, UINT* pNumMipLevels,
                                     DWORD usage, int32_t* pFormat, int32_t)
{
    if (!pDevice)
        return D3DERR_INVALIDCALL;
    D3DCAPS8 caps{};
    if (FAILED(pDevice->GetDeviceCaps(&caps)))
        return D3DERR_INVALIDCALL;
    return D3DXCheckTextureRequirementsCaps(caps, pWidth, pHeight, pNumMipLevels, usage, pFormat);
}

namespace {

// The size a JPEG's frame header claims, from its markers (bounded by the data). Markers are
// found as the JPEG library finds them: bytes before an 0xFF are skipped as stray data, fill
// bytes 0xFF are skipped, an 0xFF 0x00 pair is stuffed data and skipped too, the restart and
// TEM markers carry no length, and a length below two covers only itself.
bool JpegFrameSize(const uint8_t* p, size_t n, int* pW, int* pH)
{
    size_t i = 2;   // after the start-of-image marker
    for (;;) {
        while (i < n && p[i] != 0xFF)
            ++i;
        while (i < n && p[i] == 0xFF)
            ++i;
        if (i >= n)
            return false;
        const uint8_t marker = p[i++];
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA)
            return false;   // a second image start, or the data begins (or ends) before any frame header
        if (i + 2 > n)
            return false;
        const size_t len = static_cast<size_t>(p[i]) << 8 | p[i + 1];
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (i + 7 > n)
                return false;
            *pH = p[i + 3] << 8 | p[i + 4];
            *pW = p[i + 5] << 8 | p[i + 6];
            return true;
        }
        i += len < 2 ? 2 : len;   // the library skips no data for a length below two
    }
}

// A JPEG as 8-bit RGBA, opaque, in a block the image's own release frees.
bool DecodeJpegImage(const uint8_t* pData, size_t uSize, D3DXImage* pOut)
{
    int fw = 0, fh = 0;
    if (!JpegFrameSize(pData, uSize, &fw, &fh) || fw <= 0 || fh <= 0 || fw > D3DX_MAX_IMAGE_SIDE ||
        fh > D3DX_MAX_IMAGE_SIDE || !D3DXFileCanHoldImage(pData, uSize, fw, fh))
        return false;
    std::vector<uint8_t> bgr;
    int w = 0, h = 0;
    if (!DecodeJpegPictureBGRMemory(pData, uSize, &bgr, &w, &h))
        return false;
    if (w <= 0 || h <= 0 || w > D3DX_MAX_IMAGE_SIDE || h > D3DX_MAX_IMAGE_SIDE ||
        bgr.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 3u)
        return false;
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    auto* rgba = static_cast<uint8_t*>(std::malloc(pixels * 4u));
    if (!rgba)
        return false;
    for (size_t i = 0; i < pixels; ++i) {
        rgba[i * 4 + 0] = bgr[i * 3 + 2];
        rgba[i * 4 + 1] = bgr[i * 3 + 1];
        rgba[i * 4 + 2] = bgr[i * 3 + 0];
        rgba[i * 4 + 3] = 0xFF;
    }
    pOut->m_pPixels.reset(rgba);
    pOut->iWidth = w;
    pOut->iHeight = h;
    return true;
}

}  // namespace

bool D3DXDecodeImage(const uint8_t* pData, size_t uSize, D3DXImage* pOut)
{
    if (!pOut)
        return false;
    *pOut = D3DXImage();
    if (!pData || uSize == 0 || uSize > static_cast<size_t>(INT_MAX))
        return false;
    // JPEG goes through the JPEG library, which refuses damaged files cleanly (the general
    // decoder's own JPEG reader reads out of its tables on some of them).
    if (uSize >= 3 && pData[0] == 0xFF && pData[1] == 0xD8 && pData[2] == 0xFF)
        return DecodeJpegImage(pData, uSize, pOut);
    int w = 0, h = 0, n = 0;
    int len = static_cast<int>(uSize);
    if (!stbi_info_from_memory(pData, len, &w, &h, &n))
        return false;
    if (w <= 0 || h <= 0 || w > D3DX_MAX_IMAGE_SIDE || h > D3DX_MAX_IMAGE_SIDE)
        return false;
    if (!D3DXFileCanHoldImage(pData, uSize, w, h))
        return false;
    int dw = 0, dh = 0;
    stbi_uc* px = stbi_load_from_memory(pData, len, &dw, &dh, &n, 4);
    if (!px)
        return false;
    pOut->m_pPixels.reset(px);
    if (dw != w || dh != h) {
        pOut->m_pPixels.reset();
        return false;
    }
    pOut->iWidth = w;
    pOut->iHeight = h;
    return true;
}

// stb_image allocates with malloc, as the JPEG path does.
void D3DXImage::Free::operator()(uint8_t* p) const { std::free(p); }

bool D3DXFileCanHoldImage(const uint8_t* pData, size_t uSize, int width, int height)
{
    if (!pData || width <= 0 || height <= 0)
        return false;
    uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    uint64_t need = 0;
    if (uSize >= 8 && std::memcmp(pData, "\x89PNG", 4) == 0) {
        // Deflate packs at most 258 bytes into one code of at least two bits: about 1032 to 1.
        need = pixels / 1100u;
    } else if (uSize >= 2 && pData[0] == 0xFF && pData[1] == 0xD8) {
        // Every 8x8 block costs at least one bit, even in the first scan of a progressive file.
        need = pixels / 512u;
    } else if (uSize >= 54 && pData[0] == 'B' && pData[1] == 'M') {
        auto le32 = [&](size_t i) {
            return pData[i] | pData[i + 1] << 8 | pData[i + 2] << 16 | static_cast<uint32_t>(pData[i + 3]) << 24;
        };
        uint32_t offset = le32(10);
        bool core = le32(14) == 12;  // the old header: 16-bit sides, no compression
        int bits = core ? (pData[24] | pData[25] << 8) : (pData[28] | pData[29] << 8);
        uint32_t compression = core ? 0 : le32(30);
        if (compression == 1 || compression == 2) {
            need = pixels / 255u * 2u;  // run-length: two bytes give at most 255 pixels
        } else {
            uint64_t row = (static_cast<uint64_t>(width) * static_cast<uint64_t>(bits > 0 ? bits : 1) + 31u) / 32u * 4u;
            need = static_cast<uint64_t>(offset) + row * static_cast<uint64_t>(height);
        }
    } else {
        // TGA: 18 header bytes, then raw pixels or packets of at most 128 pixels.
        if (uSize < 18)
            return false;
        int type = pData[2] & ~8;
        int bytesPer = (pData[16] + 7) / 8;
        if (type == 1)
            bytesPer = 1;
        if (bytesPer <= 0)
            bytesPer = 1;
        uint64_t head = 18u + pData[0];
        if (pData[2] & 8)
            need = head + (pixels + 127u) / 128u * (1u + static_cast<uint64_t>(bytesPer));
        else
            need = head + pixels * static_cast<uint64_t>(bytesPer);
    }
    return need <= uSize;
}
