#include "platform/d3dx/d3dx_texture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_FAILURE_STRINGS
#include <stb/stb_image.h>

#include <climits>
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

bool D3DXDecodeImage(const uint8_t* pData, size_t uSize, D3DXImage* pOut)
{
    if (!pOut)
        return false;
    *pOut = D3DXImage();
    if (!pData || uSize == 0 || uSize > static_cast<size_t>(INT_MAX))
        return false;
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

void D3DXImage::Free::operator()(uint8_t* p) const { stbi_image_free(p); }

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
