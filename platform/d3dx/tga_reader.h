// The game's own TGA reader: the header, then the picture written straight into a locked texture
// of the size the device chose. Every size, packet and row is checked against the file and the
// texture, so a damaged or hostile file fails cleanly and nothing is written outside the texture.
#pragma once
#include <cstddef>
#include <cstdint>

// Texture formats the reader writes (the Direct3D codes).
constexpr int32_t TGA_TEXFMT_R5G6B5 = 23;
constexpr int32_t TGA_TEXFMT_A8R8G8B8 = 21;

// Largest side the reader accepts; anything bigger is a damaged header, not a picture.
constexpr int TGA_MAX_SIDE = 8192;

struct TgaInfo {
    int iType = 0;            // 2 raw true colour, 10 run-length true colour
    int iWidth = 0;
    int iHeight = 0;
    int iBitsPerPixel = 0;    // 15/16, 24 or 32
    int iBytesPerPixel = 0;   // 2, 3 or 4
    bool bTopDown = false;    // descriptor bit 5
    size_t uPixelOffset = 0;  // after header, image ID and colour map
    int32_t iTexFormat = 0;   // TGA_TEXFMT_*: what the picture needs
};

// Reads and checks the header. False with a reason for anything the reader cannot take: short
// file, image types other than 2 and 10, bit depths other than 15, 16, 24 and 32, zero or
// oversized sides, image ID or colour map beyond the end.
bool TgaReadHeader(const uint8_t* pData, size_t uSize, TgaInfo* pInfo, const char** ppszWhy);

// Writes the picture into the texture (bits at level 0, iPitch bytes a row, iTexWidth x
// iTexHeight texels of iTexFormat). The part of the picture beyond the texture is cropped;
// texels outside the picture are not touched. False with a reason when the pixel data is short
// or a run-length packet runs past the end of the file; rows written before that stay written.
bool TgaWriteTexels(const uint8_t* pData, size_t uSize, const TgaInfo& info, uint8_t* pBits, int iPitch,
                    int iTexWidth, int iTexHeight, int32_t iTexFormat, const char** ppszWhy);

// 8-bit blue, green, red to a 16-bit R5G6B5 texel, green in the upper five bits of its field.
inline uint16_t TgaBgrTo565(uint8_t b, uint8_t g, uint8_t r)
{
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 3) << 6) | (b >> 3));
}
// A 16-bit TGA pixel (X1R5G5B5) to R5G6B5 the same way.
inline uint16_t Tga555To565(uint16_t v)
{
    return static_cast<uint16_t>((((v >> 10) & 31) << 11) | (((v >> 5) & 31) << 6) | (v & 31));
}
