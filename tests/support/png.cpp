/*
 * Writes RGBA pixels as a PNG without a compression library. EncodePng builds the file in memory:
 * rows go into a zlib stream of stored blocks, and chunks with length and checksum wrap the
 * result. WritePngFile then puts those bytes on disk.
 */
#include <cstdio>

#include "tests/support/driver.h"

namespace {

// Returns the running value without the final inversion, which Chunk applies. The table is filled
// on the first call.
uint32_t Crc(const uint8_t* p, size_t n, uint32_t c = 0xFFFFFFFFu)
{
    static uint32_t table[256];
    static bool made = false;
    if (!made) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t v = i;
            for (int k = 0; k < 8; ++k)
                v = (v & 1) ? 0xEDB88320u ^ (v >> 1) : v >> 1;
            table[i] = v;
        }
        made = true;
    }
    for (size_t i = 0; i < n; ++i)
        c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c;
}

// Most significant byte first, as PNG wants: 800 goes out as 00 00 03 20.
void Put32(std::vector<uint8_t>& o, uint32_t v)
{
    o.push_back(static_cast<uint8_t>(v >> 24));
    o.push_back(static_cast<uint8_t>(v >> 16));
    o.push_back(static_cast<uint8_t>(v >> 8));
    o.push_back(static_cast<uint8_t>(v));
}

void Chunk(std::vector<uint8_t>& o, const char* type, const std::vector<uint8_t>& data)
{
    Put32(o, static_cast<uint32_t>(data.size()));
    // Taken after the length is written, because the checksum covers the type and data but not the
    // length.
    size_t start = o.size();
    o.insert(o.end(), type, type + 4);
    o.insert(o.end(), data.begin(), data.end());
    Put32(o, Crc(o.data() + start, o.size() - start) ^ 0xFFFFFFFFu);
}

}  // namespace

std::vector<uint8_t> EncodePng(const uint8_t* rgba, unsigned width, unsigned height)
{
    std::vector<uint8_t> raw;
    // Each row has one filter byte in front: 800 x 600 needs 3201 * 600 = 1920600 bytes.
    raw.reserve((width * 4 + 1) * height);
    for (unsigned y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        raw.insert(raw.end(), rgba + static_cast<size_t>(y) * width * 4, rgba + static_cast<size_t>(y + 1) * width * 4);
    }
    std::vector<uint8_t> z{0x78, 0x01};
    // The Adler-32 sum runs over the raw bytes, not the blocks; reducing at each step keeps both
    // halves below 65521.
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    size_t pos = 0;
    // Runs at least once, so even empty input gets the final block the stream needs.
    do {
        // A stored block's length has 16 bits, so 1920600 bytes take 29 full blocks and one of
        // 20085.
        size_t n = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
        bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        // The length is repeated inverted, low byte first, unlike the chunk fields.
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
    } while (pos < raw.size());
    Put32(z, (b << 16) | a);

    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    Put32(ihdr, width);
    Put32(ihdr, height);
    // Eight bits a channel, colour type 6 (RGBA), standard compression and filtering, no
    // interlace.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
}

bool WritePngFile(const std::string& path, const uint8_t* rgba, unsigned width, unsigned height)
{
    std::vector<uint8_t> png = EncodePng(rgba, width, height);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(png.data(), 1, png.size(), f) == png.size();
    // Buffered bytes may fail to reach the disk only at the close, so its result counts too;
    // calling fclose first closes the file even after a short write.
    ok = fclose(f) == 0 && ok;
    return ok;
}
