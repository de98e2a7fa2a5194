// Little-endian byte writing and bounded reading for the session layer's frames and datagrams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace knet {

struct WireWriter {
    std::vector<uint8_t> bytes;

    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v)
    {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Bytes(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    // A name: one length byte, then at most `max` bytes.
    void Name(const std::string& s, size_t max)
    {
        const size_t n = s.size() < max ? s.size() : max;
        U8(static_cast<uint8_t>(n));
        Bytes(s.data(), n);
    }
};

// Every read checks what is left; a short or malformed input clears ok and reads zeros.
struct WireReader {
    const uint8_t* p;
    size_t size;
    size_t pos = 0;
    bool ok = true;

    WireReader(const uint8_t* data, size_t n) : p(data), size(n) {}

    bool Need(size_t n)
    {
        if (!ok || size - pos < n) {
            ok = false;
            return false;
        }
        return true;
    }
    uint8_t U8() { return Need(1) ? p[pos++] : 0; }
    uint16_t U16()
    {
        if (!Need(2))
            return 0;
        const uint16_t v = static_cast<uint16_t>(p[pos] | (p[pos + 1] << 8));
        pos += 2;
        return v;
    }
    uint32_t U32()
    {
        if (!Need(4))
            return 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(p[pos + i]) << (8 * i);
        pos += 4;
        return v;
    }
    void Bytes(void* out, size_t n)
    {
        if (!Need(n)) {
            std::memset(out, 0, n);
            return;
        }
        std::memcpy(out, p + pos, n);
        pos += n;
    }
    // A name of at most `max` bytes with no control codes (a longer or odd one fails the read).
    std::string Name(size_t max)
    {
        const size_t n = U8();
        if (n > max || !Need(n)) {
            ok = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(p + pos), n);
        pos += n;
        for (unsigned char c : s)
            if (c < 32 || c == 127)
                ok = false;
        return ok ? s : std::string{};
    }
    bool AtEnd() const { return ok && pos == size; }
};

}  // namespace knet
