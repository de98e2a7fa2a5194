// Builders of small WAV and MIDI files for the sound tests.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace testaudio {

// Appends the low 16 bits, low byte first, as RIFF files need; higher bits of v are dropped.
inline void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half first, which keeps the whole value little-endian.
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A WAV of integer PCM (format 1) or float (3); samples given as -1..1.
inline std::vector<uint8_t> Wav(int channels, int rate, int bits, const std::vector<float>& samples, int format = 1) {
    std::vector<uint8_t> data;
    for (float s : samples) {
        if (format == 3) {
            uint32_t u;
            static_assert(sizeof u == sizeof s);
            // Copies the float's bit pattern; a cast would convert the value to an integer
            // instead.
            __builtin_memcpy(&u, &s, 4);
            Put32(data, u);
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128: 0.5 gives 128 + 63 = 191.
            data.push_back(static_cast<uint8_t>(128 + static_cast<int>(s * 127)));
        } else if (bits == 16) {
            // Goes through int16_t so that negative samples keep their two's complement bits: -0.5
            // becomes -16383, stored as 0xC001.
            Put16(data, static_cast<uint16_t>(static_cast<int16_t>(s * 32767)));
        } else if (bits == 24) {
            int32_t v = static_cast<int32_t>(s * 8388607);
            data.push_back(static_cast<uint8_t>(v));
            data.push_back(static_cast<uint8_t>(v >> 8));
            data.push_back(static_cast<uint8_t>(v >> 16));
        } else {
            // The double constant keeps a sample of 1.0 at 2147483647; in float it would round up
            // to 2^31 and not fit an int32_t.
            Put32(data, static_cast<uint32_t>(static_cast<int32_t>(s * 2147483647.0)));
        }
    }
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
    // Counts what follows this field: 4 for "WAVE", 24 for the fmt chunk with its header, 8 for
    // the data header, then the data and its pad byte.
    Put32(b, static_cast<uint32_t>(4 + 24 + 8 + data.size() + (data.size() & 1)));
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 16);
    Put16(b, static_cast<uint32_t>(format));
    Put16(b, static_cast<uint32_t>(channels));
    Put32(b, static_cast<uint32_t>(rate));
    Put32(b, static_cast<uint32_t>(rate * channels * bits / 8));
    Put16(b, static_cast<uint32_t>(channels * bits / 8));
    Put16(b, static_cast<uint32_t>(bits));
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    // The chunk length leaves out the pad byte, which the RIFF length above includes.
    Put32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() & 1) b.push_back(0);
    return b;
}

// A format-0 or -1 MIDI file from raw track bodies (each without its end-of-track event).
inline std::vector<uint8_t> Midi(int format, int division, const std::vector<std::vector<uint8_t>>& tracks, bool endOfTrack = true) {
    // MIDI numbers are big-endian, unlike WAV. The track count is written as one byte, so at most
    // 255 tracks can be described.
    std::vector<uint8_t> b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<uint8_t>(format), 0,
                              static_cast<uint8_t>(tracks.size()), static_cast<uint8_t>(division >> 8),
                              static_cast<uint8_t>(division)};
    for (const auto& t : tracks) {
        std::vector<uint8_t> body = t;
        // Delta 0, then the end-of-track meta event FF 2F 00. Passing false leaves it out, for
        // tests of unfinished tracks.
        if (endOfTrack) body.insert(body.end(), {0, 0xFF, 0x2F, 0});
        b.insert(b.end(), {'M', 'T', 'r', 'k'});
        uint32_t n = static_cast<uint32_t>(body.size());
        b.insert(b.end(), {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
        b.insert(b.end(), body.begin(), body.end());
    }
    return b;
}

// A track body: tempo (microseconds a quarter), then one note of `ticks` length.
inline std::vector<uint8_t> TempoAndNote(uint32_t tempo, int key, uint32_t ticks) {
    std::vector<uint8_t> t = {0, 0xFF, 0x51, 3, static_cast<uint8_t>(tempo >> 16), static_cast<uint8_t>(tempo >> 8), static_cast<uint8_t>(tempo),
                              0, 0x90, static_cast<uint8_t>(key), 100};
    // delta as a variable-length quantity
    uint8_t tmp[5];
    // Splits ticks into 7-bit groups, lowest first, and then writes them in reverse; all but the
    // last byte sent carry the 0x80 continuation bit. 480 gives 0x60 and 0x83, written as 0x83
    // 0x60. Five bytes hold any 32-bit value.
    int n = 0;
    uint32_t v = ticks;
    tmp[n++] = v & 0x7F;
    while (v >>= 7) tmp[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
    while (n) t.push_back(tmp[--n]);
    t.insert(t.end(), {0x80, static_cast<uint8_t>(key), 0});
    return t;
}

}  // namespace testaudio
