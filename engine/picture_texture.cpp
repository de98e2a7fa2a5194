/*
 * Turns a TGA or JPEG picture into a device texture and records what share of the texture the
 * picture covers. A load picks its reader, gets a locked texture from MakeTexture, writes the
 * texels, unlocks, and copies the result to the caller last, so a failure hands out no texture.
 * The sprite and mesh loaders drop their old texture before trying the new file, then become
 * owners of the result. Refilling takes another path: it overwrites the texels of a texture the
 * mesh already has. The loaders return 0 for success and 1 for failure.
 */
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
    // A reason too long for the 160 bytes is cut, with the terminating zero kept.
    snprintf(line, sizeof line, "LOAD_TGA_INTO_BUFFER : %s", why);
    DebugLog(line);
}

// Makes the texture of the picture's size as the device takes it, locked.
bool MakeTexture(GfxDevice* dev, int w, int h, int32_t fmt, PictureTexture* out, uint8_t** bits, int* pitch)
{
    // In and out values: the check below replaces the picture's size with one the device accepts,
    // for example a power of two where it needs that.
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
    // The size is read back from the texture itself, since the scales below must relate to what
    // was really created. On success the texture stays locked and the caller has to unlock it.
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
    // A 640 x 480 picture in a 1024 x 512 texture gives scales of 0.625 and 0.9375. A 300 wide
    // picture on a 256 wide texture gives 1.17, which is limited to 1.
    out->fVScale = static_cast<float>(h) / static_cast<float>(dh);
    if (out->fUScale > 1.0f)
        out->fUScale = 1.0f;
    if (out->fVScale > 1.0f)
        out->fVScale = 1.0f;
    return true;
}

int LoadTga(GfxDevice* dev, const uint8_t* data, size_t size, PictureTexture* out, bool b16Only = false)
{
    TgaInfo info;
    const char* why = nullptr;
    if (!TgaReadHeader(data, size, &info, &why)) {
        TgaDebug(why);
        return 1;
    }
    // Tested on the texel format chosen from the header, before a texture is made, so a refusal
    // has nothing to release.
    if (b16Only && info.iTexFormat != TGA_TEXFMT_R5G6B5) {
        TgaDebug("only 16 and 24 bits per pixel are read here");
        return 1;
    }
    uint8_t* bits = nullptr;
    int pitch = 0;
    // Filled locally; the caller's structure is written only after the texels are in.
    PictureTexture t;
    if (!MakeTexture(dev, info.iWidth, info.iHeight, info.iTexFormat, &t, &bits, &pitch))
        return 1;
    bool ok = TgaWriteTexels(data, size, info, bits, pitch, t.nTexWidth, t.nTexHeight, t.Format, &why);
    // Unlocked before the result is looked at, because both the release on failure and the use on
    // success need it unlocked.
    SprUnlockTexture(t.pTexture);
    if (!ok) {
        TgaDebug(why);
        SprReleaseTexture(&t.pTexture);
        return 1;
    }
    *out = t;
    return 0;
}

// The whole TGA file in memory, with the loader's messages.
bool ReadTgaFile(const char* pszFile, std::vector<uint8_t>* pFile)
{
    bool truncated = false;
    if (!pszFile || !ReadWholeFile(pszFile, *pFile, PICTURE_MAX_FILE, &truncated))
        return false;
    // A partial read is refused even though ReadWholeFile itself returned true.
    if (truncated) {
        TgaDebug("Not enough bytes read.");
        return false;
    }
    return true;
}

// Texture 0 of a slot's picture loaders, and the figures that go with it.
void SetMeshPicture(CMesh* m, const PictureTexture& t)
{
    // Overwrites the pointer without releasing it, so callers release texture 0 first.
    m->m_ppTextures[0] = t.pTexture;
    m->m_nTexWidth = t.nTexWidth;
    m->m_nTexHeight = t.nTexHeight;
    m->m_nMipLevels = t.nMipLevels;
    m->m_Format = t.Format;
    m->m_fUScale = t.fUScale;
    m->m_fVScale = t.fVScale;
    m->m_bOwnTexture = 1;
}

int WriteJpeg(GfxDevice* dev, const std::vector<uint8_t>& bgr, int w, int h, PictureTexture* out)
{
    uint8_t* bits = nullptr;
    int pitch = 0;
    PictureTexture t;
    if (!MakeTexture(dev, w, h, D3DFMT_R5G6B5, &t, &bits, &pitch))
        return 1;
    // Only the part common to picture and texture is copied. A larger picture loses its right and
    // bottom edges; with a smaller one the remaining texels are not written.
    int rows = h < t.nTexHeight ? h : t.nTexHeight;
    int cols = w < t.nTexWidth ? w : t.nTexWidth;
    for (int y = 0; y < rows; ++y) {
        // Source rows are packed at three bytes a pixel, while texture rows are pitch bytes apart.
        // For a width of 100, row 2 starts at byte 600 of the source.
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
    // The test is case-sensitive and looks at the whole name, folders included: "a.JPG" goes to
    // the TGA reader.
    if (strstr(pszFile, ".jpg")) {
        std::vector<uint8_t> bgr;
        int w = 0, h = 0;
        if (!DecodeJpegBGR(pszFile, &bgr, &w, &h))
            return 1;
        return WriteJpeg(pDevice, bgr, w, h, pOut);
    }
    std::vector<uint8_t> file;
    if (!ReadTgaFile(pszFile, &file))
        return 1;
    return LoadTga(pDevice, file.data(), file.size(), pOut);
}

int CSprite::LoadPictureTexture(GfxDevice* pDevice, const char* pszFile)
{
    // The flag and the old texture go before the file is tried, so a failed load leaves the sprite
    // owning nothing.
    m_bOwnTexture = 0;
    SprReleaseTexture(&m_pTexture);
    PictureTexture t;
    if (LoadPictureTextureFile(pDevice, pszFile, &t) != 0)
        return 1;
    m_pTexture = t.pTexture;
    // These are the texture's dimensions, not the picture's; the scales tell how much of it is
    // covered.
    m_nLoadedTexWidth = t.nTexWidth;
    m_nLoadedTexHeight = t.nTexHeight;
    m_nMipLevels = t.nMipLevels;
    m_Format = t.Format;
    m_fUScale = t.fUScale;
    m_fVScale = t.fVScale;
    m_bOwnTexture = 1;
    return 0;
}

int CMesh::LoadPictureTexture(GfxDevice* pDevice, const char* pszFile)
{
    InstallSceneDeviceHooks();
    m_bOwnTexture = 0;
    if (!m_ppTextures || m_nTextureSlots <= 0)
        return 1;
    // A failed load leaves no texture behind, as the sprite's loader does.
    ReleaseDeviceObject(&m_ppTextures[0]);
    PictureTexture t;
    if (LoadPictureTextureFile(pDevice, pszFile, &t) != 0)
        return 1;
    SetMeshPicture(this, t);
    return 0;
}

// Unlike LoadPictureTexture it has no JPEG branch and accepts only TGAs that become R5G6B5. The
// old texture is already gone when a file is refused.
int CMesh::LoadTga16(GfxDevice* pDevice, const char* pszFile)
{
    InstallSceneDeviceHooks();
    m_bOwnTexture = 0;
    if (!m_ppTextures || m_nTextureSlots <= 0 || !pDevice)
        return 1;
    ReleaseDeviceObject(&m_ppTextures[0]);
    std::vector<uint8_t> file;
    if (!ReadTgaFile(pszFile, &file))
        return 1;
    PictureTexture t;
    if (LoadTga(pDevice, file.data(), file.size(), &t, true) != 0)
        return 1;
    SetMeshPicture(this, t);
    return 0;
}

int CMesh::RefillTextureFromTga(const char* pszFile)
{
    // The texture object stays the same, so other holders of the pointer see the new picture. The
    // mesh's size and scale figures are not updated.
    GfxTexture* tex = static_cast<GfxTexture*>(GetTexture0());
    if (!tex)
        return 1;
    std::vector<uint8_t> file;
    if (!ReadTgaFile(pszFile, &file))
        return 1;
    TgaInfo info;
    const char* why = nullptr;
    if (!TgaReadHeader(file.data(), file.size(), &info, &why)) {
        TgaDebug(why);
        return 1;
    }
    // The texels are written in the existing texture's format, not the one the TGA header
    // suggests.
    UINT w = 0, h = 0;
    int32_t fmt = 0;
    if (FAILED(SprGetTextureDesc(tex, &w, &h, &fmt)) ||
        (fmt != TGA_TEXFMT_R5G6B5 && fmt != TGA_TEXFMT_A8R8G8B8)) {
        TgaDebug("texture format not written");
        return 1;
    }
    uint8_t* bits = nullptr;
    int pitch = 0;
    if (FAILED(SprLockTexture(tex, &bits, &pitch)))
        return 1;
    // The picture is cropped to the texture (its size is not compared with the picture's).
    bool ok = TgaWriteTexels(file.data(), file.size(), info, bits, pitch, static_cast<int>(w),
                             static_cast<int>(h), fmt, &why);
    SprUnlockTexture(tex);
    if (!ok) {
        TgaDebug(why);
        return 1;
    }
    return 0;
}

int MeshLoadPictureTexture(CMesh* pMesh, GfxDevice* pDevice, const char* pszFile)
{
    return pMesh ? pMesh->LoadPictureTexture(pDevice, pszFile) : 1;
}

void InstallPictureHooks()
{
    g_pfnLoadMeshPictureTexture = MeshLoadPictureTexture;
}

// The mesh slots' picture loader is this one (the application installs it again at start).
static const bool s_bMeshLoaderInstalled = (InstallPictureHooks(), true);
