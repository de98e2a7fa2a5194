// Little-endian field access for every record the game writes to a file or sends to the peer.
// Records are read and written field by field through these, never by copying a struct.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

inline void PutU8(uint8_t* p, uint8_t v) { p[0] = v; }
inline uint8_t GetU8(const uint8_t* p) { return p[0]; }

inline void PutI16(uint8_t* p, int16_t v)
{
    uint16_t u = static_cast<uint16_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
}

inline int16_t GetI16(const uint8_t* p)
{
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

inline void PutI32(uint8_t* p, int32_t v)
{
    uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 24);
}

inline int32_t GetI32(const uint8_t* p)
{
    uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                 (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<int32_t>(u);
}

inline void PutF32(uint8_t* p, float v)
{
    uint32_t u;
    std::memcpy(&u, &v, 4);
    PutI32(p, static_cast<int32_t>(u));
}

inline float GetF32(const uint8_t* p)
{
    uint32_t u = static_cast<uint32_t>(GetI32(p));
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}

// The first n characters of a text from a file or the peer, with its control codes made blanks.
// A saved time text ends in the line feed the game wrote after it, which may stay.
inline void BlankControlCodes(char* text, size_t n, bool bKeepFinalLineFeed = false)
{
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c < 32 || c == 127) && !(bKeepFinalLineFeed && c == '\n' && i + 1 == n))
            text[i] = ' ';
    }
}

// A character field of `width` bytes from a file or the peer: it must be terminated within its
// width (false otherwise); control codes become blanks, the rest of out is zeroed.
inline bool GetTextField(const uint8_t* p, size_t width, char* out)
{
    size_t n = 0;
    while (n < width && p[n] != 0)
        ++n;
    if (n == width)
        return false;
    std::memcpy(out, p, n);
    BlankControlCodes(out, n);
    std::memset(out + n, 0, width - n);
    return true;
}
