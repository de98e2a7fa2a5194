// RIFF WAVE reader for the sound effects. Takes the whole file, checks every chunk and field
// before trusting it, and hands back float samples; a file it cannot vouch for is refused with a
// reason, never half-loaded.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct WavSound {
    int channels = 0;      // 1 or 2
    int sampleRate = 0;    // frames per second
    std::vector<float> samples;  // interleaved, -1..1

    size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// Accepts integer PCM of 8, 16, 24 or 32 bits and 32-bit float, mono or stereo, 4 to 192 kHz,
// including the extensible header with a PCM or float sub-format. On failure `out` is left empty
// and `why` says what was wrong.
bool ReadWav(const uint8_t* data, size_t size, WavSound& out, std::string& why);

// Mixer-side helper: the sound as interleaved stereo at `rate` (band-limited resampling when the
// rates differ, mono copied to both sides).
std::vector<float> ConvertToStereo(const WavSound& sound, int rate);
