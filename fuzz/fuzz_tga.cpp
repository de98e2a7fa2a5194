// fuzz-libs: kd3dx
// The game's own TGA reader on any bytes, written into a texture smaller or larger than the
// picture with canary bytes around every row, and the general picture decoder on the same bytes,
// which takes every JPEG of its size limits that the JPEG library's record read takes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/d3dx/d3dx_texture.h"
#include "platform/d3dx/tga_reader.h"
#include "platform/jpeg/jpeg_lib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TgaInfo info;
    if (TgaReadHeader(data, size, &info, nullptr)) {
        // A texture of at most 64x64 (cropping) with a padded pitch.
        int texW = info.iWidth < 64 ? info.iWidth : 64;
        int texH = info.iHeight < 64 ? info.iHeight : 64;
        if (size > 0 && (data[0] & 1)) {
            texW = info.iWidth + 3 < 64 ? info.iWidth + 3 : 64;
            texH = info.iHeight + 2 < 64 ? info.iHeight + 2 : 64;
        }
        int bpp = info.iTexFormat == TGA_TEXFMT_A8R8G8B8 ? 4 : 2;
        int pitch = texW * bpp + 8;
        std::vector<uint8_t> tex(static_cast<size_t>(pitch) * texH + 16, 0xA5);
        TgaWriteTexels(data, size, info, tex.data() + 8, pitch, texW, texH, info.iTexFormat, nullptr);
        // Canaries: the pad after each row and the bytes around the texture are untouched.
        for (int y = 0; y < texH; ++y)
            for (int i = texW * bpp; i < pitch; ++i)
                if (tex[8 + static_cast<size_t>(y) * pitch + i] != 0xA5)
                    abort();
        for (int i = 0; i < 8; ++i)
            if (tex[static_cast<size_t>(i)] != 0xA5)
                abort();
    }
    D3DXImage img;
    if (D3DXDecodeImage(data, size, &img) &&
        (!img.Pixels() || img.Bytes() != static_cast<size_t>(img.iWidth) * static_cast<size_t>(img.iHeight) * 4u))
        abort();
    std::vector<uint8_t> bgr;
    int w = 0, h = 0;
    if (!img.Pixels() && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF &&
        DecodeJpegBGRMemory(data, size, &bgr, &w, &h) && w <= D3DX_MAX_IMAGE_SIDE && h <= D3DX_MAX_IMAGE_SIDE &&
        D3DXFileCanHoldImage(data, size, w, h))
        abort();
    return 0;
}
