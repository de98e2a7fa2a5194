/*
 * Loads a small TGA picture into top-first BGRA rows in two steps: the file is read under a size
 * cap, then its bytes are decoded. Both functions empty the output first and fill it only on
 * success, so a caller never sees half a picture. The reason for a failure travels back through a
 * string pointer and ends up in the debug output.
 */
#include "platform/win/sdl/resource_picture.h"

#include <utility>

#include "platform/d3dx/tga_reader.h"
#include "platform/win/debug.h"
#include "platform/win/files.h"

bool DecodeResourcePicture(const uint8_t* pData, size_t uSize, ResourcePicture* pOut, const char** ppszWhy)
{
    const char* dummy = nullptr;
    const char*& why = ppszWhy ? *ppszWhy : dummy;
    *pOut = ResourcePicture();
    TgaInfo info;
    if (!pData || !TgaReadHeader(pData, uSize, &info, &why))
        return false;
    // Checked before the pixel buffer is allocated, so a header claiming huge sides costs no
    // memory. A side of exactly 256 passes.
    if (info.iWidth > RESOURCE_PICTURE_MAX_SIDE || info.iHeight > RESOURCE_PICTURE_MAX_SIDE) {
        why = "picture too large for a cursor or icon";
        return false;
    }
    // Decoded into a local and moved out at the end, so a failure in the texels leaves the output
    // empty.
    ResourcePicture pic;
    pic.iWidth = info.iWidth;
    pic.iHeight = info.iHeight;
    pic.bgra.assign(static_cast<size_t>(info.iWidth) * static_cast<size_t>(info.iHeight) * 4u, 0);
    if (!TgaWriteTexels(pData, uSize, info, pic.bgra.data(), info.iWidth * 4, info.iWidth, info.iHeight,
                        TGA_TEXFMT_A8R8G8B8, &why))
        return false;
    *pOut = std::move(pic);
    return true;
}

bool ReadResourcePicture(const char* pszWinPath, ResourcePicture* pOut)
{
    *pOut = ResourcePicture();
    // A missing file is no error and gives no debug line; callers have a fallback.
    if (!pszWinPath || !GamePathIsFile(pszWinPath))
        return false;
    // A cursor or icon picture is small; anything much bigger is not one.
    constexpr size_t kMaxFile = 18u + 255u + 65536u * 2u + RESOURCE_PICTURE_MAX_SIDE * RESOURCE_PICTURE_MAX_SIDE * 5u;
    // The cap above comes to 459025 bytes.
    std::vector<uint8_t> file;
    bool truncated = false;
    const char* why = nullptr;
    if (!ReadWholeFile(pszWinPath, file, kMaxFile, &truncated))
        why = "cannot be read";
    else if (truncated)
        why = "file too large for a cursor or icon";
    else if (DecodeResourcePicture(file.data(), file.size(), pOut, &why))
        return true;
    DebugPrintf("%s : %s\n", pszWinPath, why ? why : "not read");
    return false;
}
