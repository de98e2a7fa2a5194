#include "engine/picture_texture.h"

#include <cstring>
#include <vector>

#include "engine/core/mesh.h"
#include "engine/scene3d.h"
#include "engine/core/utils.h"
#include "engine/sprite.h"
#include "engine/sprite_device.h"
#include "platform/gfx/resources.h"
#include "platform/d3dx/d3dx_texture.h"
#include "platform/d3dx/tga_reader.h"
#include "platform/jpeg/jpeg_lib.h"
#include "platform/win/debug.h"
#include "platform/win/files.h"

namespace {

// Largest picture file the loader reads into memory.
constexpr size_t PICTURE_MAX_FILE = 64u * 1024u * 1024u;

void TgaDebug(const char* why)
{
    char line[160];
    snprintf(line, sizeof line, "LOAD_TGA_INTO_BUFFER : %s", why);
    DebugLog(line);
}

// Makes the texture of the picture's size as the device takes it, locked.
bool MakeTexture(GfxDevice* dev, int w, int h, int32_t fmt, PictureTexture* out, uint8_t** bits, int* pitch)
{
    UINT tw = static_cast<UINT>(w), th = static_cast<UINT>(h), levels = 1;
    int32_t f = fmt;
    if (FAILED(D3DXCheckTextureRequirements(dev, &tw, &th, &levels, 0, &f, KPOOL_MANAGED)))
        return false;
    // Only the two texel layouts the loader writes.
    if (f != fmt)
        return false;
    GfxTexture* tex = nullptr;
    if (FAILED(SprCreateTexture(dev, tw, th, f, &tex)))
        return false;
    UINT dw = 0, dh = 0;
    int32_t df = 0;
    if (FAILED(SprGetTextureDesc(tex, &dw, &dh, &df)) || df != f || FAILED(SprLockTexture(tex, bits, pitch))) {
        SprReleaseTexture(&tex);
        return false;
    }
    out->pTexture = tex;
    out->nTexWidth = static_cast<int32_t>(dw);
    out->nTexHeight = static_cast<int32_t>(dh);
    out->nMipLevels = static_cast<int32_t>(levels);
    out->Format = f;
    // A picture larger than the texture is cropped to it: the kept part fills it.
    out->fUScale = static_cast<float>(w) / static_cast<float>(dw);
    out->fVScale = static_cast<float>(h) / static_cast<float>(dh);
    if (out->fUScale > 1.0f)
        out->fUScale = 1.0f;
    if (out->fVScale > 1.0f)
        out->fVScale = 1.0f;
    return true;
}

int LoadTga(GfxDevice* dev, const uint8_t* data, size_t size, PictureTexture* out)
{
    TgaInfo info;
    const char* why = nullptr;
    if (!TgaReadHeader(data, size, &info, &why)) {
        TgaDebug(why);
        return 1;
    }
    uint8_t* bits = nullptr;
    int pitch = 0;
    PictureTexture t;
    if (!MakeTexture(dev, info.iWidth, info.iHeight, info.iTexFormat, &t, &bits, &pitch))
        return 1;
    bool ok = TgaWriteTexels(data, size, info, bits, pitch, t.nTexWidth, t.nTexHeight, t.Format, &why);
    SprUnlockTexture(t.pTexture);
    if (!ok) {
        TgaDebug(why);
        SprReleaseTexture(&t.pTexture);
        return 1;
    }
    *out = t;
    return 0;
}

int WriteJpeg(GfxDevice* dev, const std::vector<uint8_t>& bgr, int w, int h, PictureTexture* out)
{
    uint8_t* bits = nullptr;
    int pitch = 0;
    PictureTexture t;
    if (!MakeTexture(dev, w, h, D3DFMT_R5G6B5, &t, &bits, &pitch))
        return 1;
    int rows = h < t.nTexHeight ? h : t.nTexHeight;
    int cols = w < t.nTexWidth ? w : t.nTexWidth;
    for (int y = 0; y < rows; ++y) {
        const uint8_t* s = bgr.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 3u;
        uint8_t* d = bits + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        for (int x = 0; x < cols; ++x) {
            uint16_t texel = TgaBgrTo565(s[x * 3], s[x * 3 + 1], s[x * 3 + 2]);
            memcpy(d + x * 2, &texel, 2);
        }
    }
    SprUnlockTexture(t.pTexture);
    *out = t;
    return 0;
}

}  // namespace

int LoadPictureTextureBytes(GfxDevice* pDevice, const uint8_t* pData, size_t uSize, bool bJpeg, PictureTexture* pOut)
{
    if (!pOut)
        return 1;
    *pOut = PictureTexture();
    if (!pDevice || !pData)
        return 1;
    if (!bJpeg)
        return LoadTga(pDevice, pData, uSize, pOut);
    std::vector<uint8_t> bgr;
    int w = 0, h = 0;
    if (!DecodeJpegBGRMemory(pData, uSize, &bgr, &w, &h))
        return 1;
    return WriteJpeg(pDevice, bgr, w, h, pOut);
}

int LoadPictureTextureFile(GfxDevice* pDevice, const char* pszFile, PictureTexture* pOut)
{
    if (!pOut)
        return 1;
    *pOut = PictureTexture();
    if (!pDevice || !pszFile)
        return 1;
    if (strstr(pszFile, ".jpg")) {
        std::vector<uint8_t> bgr;
        int w = 0, h = 0;
        if (!DecodeJpegBGR(pszFile, &bgr, &w, &h))
            return 1;
        return WriteJpeg(pDevice, bgr, w, h, pOut);
    }
    std::vector<uint8_t> file;
    bool truncated = false;
    if (!ReadWholeFile(pszFile, file, PICTURE_MAX_FILE, &truncated))
        return 1;
    if (truncated) {
        TgaDebug("Not enough bytes read.");
        return 1;
    }
    return LoadTga(pDevice, file.data(), file.size(), pOut);
}

int CSprite::LoadPictureTexture(GfxDevice* pDevice, const char* pszFile)
{
    m_bOwnTexture = 0;
    SprReleaseTexture(&m_pTexture);
    PictureTexture t;
    if (LoadPictureTextureFile(pDevice, pszFile, &t) != 0)
        return 1;
    m_pTexture = t.pTexture;
    m_nLoadedTexWidth = t.nTexWidth;
    m_nLoadedTexHeight = t.nTexHeight;
    m_nMipLevels = t.nMipLevels;
    m_Format = t.Format;
    m_fUScale = t.fUScale;
    m_fVScale = t.fVScale;
    m_bOwnTexture = 1;
    return 0;
}

int MeshLoadPictureTexture(CMesh* pMesh, GfxDevice* pDevice, const char* pszFile)
{
    if (!pMesh)
        return 1;
    pMesh->m_bOwnTexture = 0;
    if (!pMesh->m_ppTextures || pMesh->m_nTextureSlots <= 0)
        return 1;
    PictureTexture t;
    if (LoadPictureTextureFile(pDevice, pszFile, &t) != 0)
        return 1;
    ReleaseDeviceObject(&pMesh->m_ppTextures[0]);
    pMesh->m_ppTextures[0] = t.pTexture;
    pMesh->m_nTexWidth = t.nTexWidth;
    pMesh->m_nTexHeight = t.nTexHeight;
    pMesh->m_nMipLevels = t.nMipLevels;
    pMesh->m_Format = t.Format;
    pMesh->m_fUScale = t.fUScale;
    pMesh->m_fVScale = t.fVScale;
    pMesh->m_bOwnTexture = 1;
    return 0;
}

// The mesh slots' picture loader is this one.
static const bool s_bMeshLoaderInstalled = (g_pfnLoadMeshPictureTexture = MeshLoadPictureTexture, true);
