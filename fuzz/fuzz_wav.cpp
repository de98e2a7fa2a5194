// fuzz-libs: kaudio
// The WAV reader on any bytes, and a sound it accepts through the mixer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WavSound w;
    std::string why;
    if (!ReadWav(data, size, w, why)) return 0;
    if (w.Frames() > 200000) return 0;  // long sounds only cost time, not coverage
    AudioMixer m(44100);
    SegmentId s = m.AddWave(w);
    m.SetRepeats(s, 3);
    m.Play(s, false);
    std::vector<float> out(2 * 512);
    m.Render(out.data(), 512);
    AudioNotification n;
    while (m.PollNotification(n)) {
    }
    return 0;
}
