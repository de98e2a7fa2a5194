/*
 * Turns a whole WAV image in memory into float samples, and those samples into stereo at another
 * rate. ReadWav walks the chunk list once, noting the format fields and where the sample data
 * lies, and judges them only after the walk, so the two chunks may come in either order. Samples
 * are written only once every check has passed; until then the output stays empty. ConvertToStereo
 * takes the resulting WavSound and either copies it frame by frame or resamples it with a windowed
 * sinc filter. Neither function keeps state between calls.
 */
#include "platform/audio/wav_reader.h"

#include <cmath>
#include <cstring>

namespace {

// 64 MiB of file data. Samples become 4-byte floats, so 8-bit data takes four times its file size
// in memory.
constexpr size_t kMaxDataBytes = 64u << 20;
// The mixer holds every effect as stereo float at its own rate: the byte limit alone would let a
// long low-rate file (64 MB of 4 kHz 8-bit mono is over four hours) grow to gigabytes there.
constexpr size_t kMaxSeconds = 600;

// Built byte by byte, so neither the host's byte order nor the alignment of p matters.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
    // Each byte is widened to unsigned before shifting; a high top byte shifted by 24 as a plain
    // int would not fit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Returns false so that a check can set the reason and leave in one statement.
bool Fail(std::string& why, const char* text) {
    why = text;
    return false;
}

// The tail of the KSDATAFORMAT sub-format GUIDs; the first two bytes carry the format tag.
const uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

}  // namespace

bool ReadWav(const uint8_t* data, size_t size, WavSound& out, std::string& why) {
    out = WavSound{};
    if (!data || size < 12) return Fail(why, "file too short for a RIFF header");
    if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return Fail(why, "not a RIFF WAVE file");
    // The RIFF size may overstate a file cut short; the chunks themselves are checked below.
    size_t end = size;
    uint32_t riffSize = Le32(data + 4);
    // The sum is done in 64 bits because a size near 4 GB plus 8 would wrap in 32. Bytes after the
    // declared RIFF end are ignored.
    if (static_cast<uint64_t>(riffSize) + 8 < end) end = static_cast<size_t>(riffSize) + 8;

    bool haveFmt = false;
    int format = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    const uint8_t* pcm = nullptr;
    size_t pcmBytes = 0;

    size_t pos = 12;
    while (pos + 8 <= end) {
        const uint8_t* chunk = data + pos;
        uint32_t len = Le32(chunk + 4);
        size_t body = pos + 8;
        // Compared with what remains rather than by adding to body, so a huge len cannot overflow.
        // The loop condition guarantees body <= end.
        if (len > end - body) return Fail(why, "a chunk runs past the end of the file");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (haveFmt) return Fail(why, "two format chunks");
            if (len < 16) return Fail(why, "format chunk too short");
            const uint8_t* f = data + body;
            format = Le16(f);
            channels = Le16(f + 2);
            rate = Le32(f + 4);
            blockAlign = Le16(f + 12);
            bits = Le16(f + 14);
            // The extensible header keeps the real format tag in the first two bytes of the
            // 16-byte sub-format at offset 24, hence the 40-byte minimum.
            if (format == 0xFFFE) {
                if (len < 40) return Fail(why, "extensible format chunk too short");
                int validBits = Le16(f + 18);
                if (std::memcmp(f + 26, kGuidTail, sizeof kGuidTail) != 0 || Le16(f + 24) == 0)
                    return Fail(why, "unknown extensible sub-format");
                format = Le16(f + 24);
                if (validBits != 0 && validBits != bits) return Fail(why, "padded samples are not supported");
            }
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (pcm) return Fail(why, "two data chunks");
            pcm = data + body;
            pcmBytes = len;
        }
        // A 5-byte chunk advances by 6. This may step one past end when the last pad byte is
        // absent, which the loop condition tolerates.
        pos = body + len + (len & 1u);  // chunks are padded to even sizes
    }
    if (!haveFmt) return Fail(why, "no format chunk");
    if (!pcm) return Fail(why, "no data chunk");
    if (format != 1 && format != 3) return Fail(why, "not PCM or float samples (compressed formats are not supported)");
    if (channels < 1 || channels > 2) return Fail(why, "only mono and stereo are supported");
    if (rate < 4000 || rate > 192000) return Fail(why, "sample rate out of range");
    if (format == 1 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return Fail(why, "unsupported sample size");
    if (format == 3 && bits != 32) return Fail(why, "unsupported float sample size");
    int bytesPerSample = bits / 8;
    // 16-bit stereo must give 2 * 2 = 4. This also proves blockAlign is not zero before the
    // division below.
    if (blockAlign != bytesPerSample * channels) return Fail(why, "block alignment does not match the format");
    if (pcmBytes > kMaxDataBytes) return Fail(why, "sound data too large");
    // A trailing partial frame is dropped: 10 bytes at 4 per frame give 2 frames.
    size_t frames = pcmBytes / static_cast<size_t>(blockAlign);
    if (frames == 0) return Fail(why, "no samples");
    if (frames / rate >= kMaxSeconds) return Fail(why, "sound longer than ten minutes");

    out.channels = channels;
    out.sampleRate = static_cast<int>(rate);
    out.samples.resize(frames * static_cast<size_t>(channels));
    const uint8_t* p = pcm;
    for (float& s : out.samples) {
        // Float data is sent to the default case, since 32 bits alone could mean integer or float.
        switch (format == 3 ? 0 : bits) {
            // 8-bit samples are unsigned with silence at 128, so 0 becomes -1 and 255 about 0.992.
            case 8: s = (static_cast<int>(p[0]) - 128) / 128.0f; break;
            case 16: s = static_cast<int16_t>(Le16(p)) / 32768.0f; break;
            case 24: {
                // The three bytes go into the top of the word so that shifting back down by 8
                // extends the sign: FF FF FF becomes -1.
                int32_t v = static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 8) | (static_cast<uint32_t>(p[1]) << 16) |
                                                 (static_cast<uint32_t>(p[2]) << 24)) >> 8;
                s = v / 8388608.0f;
                break;
            }
            // Divided in double because a float cannot hold every 32-bit integer; rounding then
            // happens once.
            case 32: s = static_cast<float>(static_cast<int32_t>(Le32(p)) / 2147483648.0); break;
            default: {
                uint32_t u = Le32(p);
                float f;
                std::memcpy(&f, &u, 4);
                // A NaN or a wild value would poison the whole mix.
                s = std::isfinite(f) ? (f > 1.0f ? 1.0f : (f < -1.0f ? -1.0f : f)) : 0.0f;
                break;
            }
        }
        p += bytesPerSample;
    }
    return true;
}

std::vector<float> ConvertToStereo(const WavSound& sound, int rate) {
    size_t frames = sound.Frames();
    std::vector<float> out;
    if (frames == 0 || rate <= 0) return out;
    auto at = [&](size_t frame, int side) {
        return sound.samples[frame * static_cast<size_t>(sound.channels) + (sound.channels == 2 ? side : 0)];
    };
    if (sound.sampleRate == rate) {
        out.resize(frames * 2);
        for (size_t i = 0; i < frames; ++i) {
            out[2 * i] = at(i, 0);
            out[2 * i + 1] = at(i, 1);
        }
        return out;
    }
    // Windowed-sinc interpolation, done once at load: cutoff at the lower of the two Nyquist rates.
    double step = static_cast<double>(sound.sampleRate) / rate;
    // From 22050 to 44100 Hz step is 0.5, so 100 frames become 200.
    size_t outFrames = static_cast<size_t>(static_cast<double>(frames) / step);
    if (outFrames == 0) outFrames = 1;
    out.resize(outFrames * 2);
    // When the rate drops, the filter is widened to remove what the new rate cannot carry: at step
    // 2 the cutoff is 0.5 and the reach 32 input frames instead of 16.
    double cutoff = step > 1.0 ? 1.0 / step : 1.0;
    const int halfTaps = 16;
    double reach = halfTaps / cutoff;
    const double pi = 3.14159265358979323846;
    for (size_t i = 0; i < outFrames; ++i) {
        double centre = static_cast<double>(i) * step;
        long first = static_cast<long>(std::ceil(centre - reach));
        long last = static_cast<long>(std::floor(centre + reach));
        double acc[2] = {0, 0}, norm = 0;
        for (long k = first; k <= last; ++k) {
            if (k < 0 || k >= static_cast<long>(frames)) continue;
            double x = (static_cast<double>(k) - centre) * cutoff;
            // The limit at zero is given directly, as the formula would be 0/0.
            double sinc = x == 0 ? 1.0 : std::sin(pi * x) / (pi * x);
            double w = 0.5 + 0.5 * std::cos(pi * x / halfTaps);  // Hann window
            double h = sinc * w;
            acc[0] += h * at(static_cast<size_t>(k), 0);
            acc[1] += h * at(static_cast<size_t>(k), 1);
            norm += h;
        }
        if (norm != 0) {
            // Normalising keeps a constant level near the edges where taps fall off the end.
            out[2 * i] = static_cast<float>(acc[0] / norm);
            out[2 * i + 1] = static_cast<float>(acc[1] / norm);
        }
    }
    return out;
}
