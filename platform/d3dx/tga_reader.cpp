/*
 * Turns a TGA image held in memory into texels of a 16-bit or 32-bit texture. TgaReadHeader runs
 * first and fills a TgaInfo with the size, pixel layout and data offset; TgaWriteTexels takes that
 * same TgaInfo and walks the raw or run-length pixels in file order. TexelSink maps each running
 * pixel number to a texture row and column, dropping those outside, and PutTexel converts the
 * colour. Both entry points report failure through a false result and a fixed reason string.
 */
#include "platform/d3dx/tga_reader.h"

#include <cstring>

namespace {

// TGA stores its 16-bit fields low byte first, and reading by bytes works at odd addresses too.
// The result is 0 to 65535, never negative.
inline int Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }

// One file pixel into one texel of the target format.
inline void PutTexel(uint8_t* row, int x, const uint8_t* px, int bytesPerPixel, int32_t texFormat)
{
    if (texFormat == TGA_TEXFMT_A8R8G8B8) {
        uint8_t* t = row + x * 4;
        if (bytesPerPixel == 4) {
            // A 32-bit file pixel is already in blue, green, red, alpha byte order, which is how
            // A8R8G8B8 lies in little-endian memory, so it is copied as it is.
            memcpy(t, px, 4);
        } else if (bytesPerPixel == 3) {
            t[0] = px[0]; t[1] = px[1]; t[2] = px[2]; t[3] = 0xFF;
        } else {
            uint16_t v = static_cast<uint16_t>(px[0] | (px[1] << 8));
            // Stretches five bits to eight so that both ends are exact: 0 gives 0, 31 gives 255,
            // and 16 gives 4080 / 31 = 131.
            uint8_t r = static_cast<uint8_t>(((v >> 10) & 31) * 255 / 31);
            uint8_t g = static_cast<uint8_t>(((v >> 5) & 31) * 255 / 31);
            uint8_t b = static_cast<uint8_t>((v & 31) * 255 / 31);
            t[0] = b; t[1] = g; t[2] = r; t[3] = 0xFF;
        }
        return;
    }
    uint16_t texel;
    // Four-byte pixels also take the else branch; their alpha byte is dropped because R5G6B5 has
    // no place for it.
    if (bytesPerPixel == 2)
        texel = Tga555To565(static_cast<uint16_t>(px[0] | (px[1] << 8)));
    else
        texel = TgaBgrTo565(px[0], px[1], px[2]);
    memcpy(row + x * 2, &texel, 2);
}

struct TexelSink {
    const TgaInfo& info;
    uint8_t* bits;
    int pitch, texW, texH;
    int32_t fmt;

    // Pixel number p of the file (rows in file order) lands at its texture row, if inside.
    void Put(long long p, const uint8_t* px) const
    {
        int fileRow = static_cast<int>(p / info.iWidth);
        int x = static_cast<int>(p % info.iWidth);
        // Bottom-up files store the lowest row first. With width 4 and height 3, pixel 5 is file
        // row 1, column 1, and pixel 0 goes to texture row 2.
        int y = info.bTopDown ? fileRow : info.iHeight - 1 - fileRow;
        if (x >= texW || y < 0 || y >= texH)
            return;
        PutTexel(bits + static_cast<size_t>(y) * static_cast<size_t>(pitch), x, px, info.iBytesPerPixel, fmt);
    }
};

}  // namespace

bool TgaReadHeader(const uint8_t* pData, size_t uSize, TgaInfo* pInfo, const char** ppszWhy)
{
    const char* dummy;
    // Binds to the caller's pointer or to a local one, so the failure paths below need no null
    // test. On success the caller's reason is left unchanged.
    const char*& why = ppszWhy ? *ppszWhy : dummy;
    if (!pData || uSize < 18) {
        why = "file shorter than its header";
        return false;
    }
    TgaInfo in;
    in.iType = pData[2];
    if (in.iType != 2 && in.iType != 10) {
        why = "image type not read (only true colour, raw or run-length)";
        return false;
    }
    in.iWidth = Le16(pData + 12);
    in.iHeight = Le16(pData + 14);
    in.iBitsPerPixel = pData[16];
    in.bTopDown = (pData[17] & 0x20) != 0;
    switch (in.iBitsPerPixel) {
    case 15:
    case 16:
        in.iBytesPerPixel = 2;
        in.iTexFormat = TGA_TEXFMT_R5G6B5;
        break;
    case 24:
        in.iBytesPerPixel = 3;
        in.iTexFormat = TGA_TEXFMT_R5G6B5;
        break;
    case 32:
        in.iBytesPerPixel = 4;
        in.iTexFormat = TGA_TEXFMT_A8R8G8B8;
        break;
    default:
        why = "bits per pixel not read (only 15, 16, 24 and 32)";
        return false;
    }
    // The upper limit also keeps the size products small: 8192 x 8192 x 4 is 2^28, which fits a
    // 32-bit size_t.
    if (in.iWidth <= 0 || in.iHeight <= 0 || in.iWidth > TGA_MAX_SIDE || in.iHeight > TGA_MAX_SIDE) {
        why = "picture size out of range";
        return false;
    }
    size_t offset = 18u + pData[0];
    if (pData[1] != 0) {
        size_t mapLen = static_cast<size_t>(Le16(pData + 5));
        // Entry sizes are given in bits and rounded up to whole bytes, so a 15-bit entry takes (15
        // + 7) / 8 = 2.
        size_t entryBytes = (static_cast<size_t>(pData[7]) + 7u) / 8u;
        offset += mapLen * entryBytes;
    }
    if (offset > uSize) {
        why = "image ID or colour map beyond the end of the file";
        return false;
    }
    in.uPixelOffset = offset;
    if (in.iType == 2) {
        size_t need = static_cast<size_t>(in.iWidth) * static_cast<size_t>(in.iHeight) *
                      static_cast<size_t>(in.iBytesPerPixel);
        if (uSize - offset < need) {
            why = "pixel data beyond the end of the file";
            return false;
        }
    } else {
        // A run-length packet covers at most 128 pixels, so the file must hold that many packets.
        size_t pixels = static_cast<size_t>(in.iWidth) * static_cast<size_t>(in.iHeight);
        // The smallest packet is a head byte and one pixel. A 100 x 3 picture at 24 bits has 300
        // pixels, so at least 3 packets of 4 bytes, 12 in all. This is only a lower bound;
        // TgaWriteTexels checks each packet as it reads it.
        size_t need = (pixels + 127u) / 128u * (1u + static_cast<size_t>(in.iBytesPerPixel));
        if (uSize - offset < need) {
            why = "fewer run-length packets than the picture needs";
            return false;
        }
    }
    *pInfo = in;
    return true;
}

bool TgaWriteTexels(const uint8_t* pData, size_t uSize, const TgaInfo& info, uint8_t* pBits, int iPitch,
                    int iTexWidth, int iTexHeight, int32_t iTexFormat, const char** ppszWhy)
{
    const char* dummy;
    const char*& why = ppszWhy ? *ppszWhy : dummy;
    if (!pData || !pBits || iTexWidth <= 0 || iTexHeight <= 0 ||
        (iTexFormat != TGA_TEXFMT_R5G6B5 && iTexFormat != TGA_TEXFMT_A8R8G8B8) ||
        iPitch < iTexWidth * (iTexFormat == TGA_TEXFMT_A8R8G8B8 ? 4 : 2)) {
        why = "texture not usable";
        return false;
    }
    TexelSink sink{info, pBits, iPitch, iTexWidth, iTexHeight, iTexFormat};
    const int bpp = info.iBytesPerPixel;
    const long long total = static_cast<long long>(info.iWidth) * info.iHeight;
    size_t pos = info.uPixelOffset;
    if (info.iType == 2) {
        if (pos > uSize || uSize - pos < static_cast<size_t>(total) * static_cast<size_t>(bpp)) {
            why = "pixel data beyond the end of the file";
            return false;
        }
        for (long long p = 0; p < total; ++p, pos += static_cast<size_t>(bpp))
            sink.Put(p, pData + pos);
        return true;
    }
    // Run-length: packets fill the picture pixel after pixel; a packet that crosses a row end
    // goes on in the next row, and one that would run past the last pixel is cut there.
    long long p = 0;
    while (p < total) {
        // Past this test pos is below uSize, and later steps never move it beyond uSize, so the
        // unsigned subtractions below cannot wrap.
        if (pos >= uSize) {
            why = "run-length data ends early";
            return false;
        }
        uint8_t head = pData[pos++];
        // The low seven bits hold the count less one: 0x82 repeats one pixel three times, 0x02 is
        // followed by three separate pixels.
        long long count = (head & 0x7F) + 1;
        if (count > total - p)
            count = total - p;
        if (head & 0x80) {
            if (uSize - pos < static_cast<size_t>(bpp)) {
                why = "run-length data ends early";
                return false;
            }
            for (long long i = 0; i < count; ++i)
                sink.Put(p + i, pData + pos);
            pos += static_cast<size_t>(bpp);
        } else {
            size_t need = static_cast<size_t>(((head & 0x7F) + 1)) * static_cast<size_t>(bpp);
            // Tests only the pixels that will be used, so a last packet cut at the picture's end
            // may lack its unused tail.
            if (uSize - pos < static_cast<size_t>(count) * static_cast<size_t>(bpp)) {
                why = "run-length data ends early";
                return false;
            }
            for (long long i = 0; i < count; ++i)
                sink.Put(p + i, pData + pos + static_cast<size_t>(i) * static_cast<size_t>(bpp));
            pos += need < uSize - pos ? need : uSize - pos;
        }
        p += count;
    }
    return true;
}
