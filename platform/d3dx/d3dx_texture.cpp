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
    stbi_uc* px = stbi_load_from_memory(pData, len, &w, &h, &n, 4);
    if (!px)
        return false;
    pOut->iWidth = w;
    pOut->iHeight = h;
    pOut->rgba.assign(px, px + static_cast<size_t>(w) * static_cast<size_t>(h) * 4u);
    stbi_image_free(px);
    return true;
}
