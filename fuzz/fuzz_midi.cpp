// fuzz-libs: kaudio
// The MIDI reader on any bytes, and a song it accepts sequenced for a while, looping, at the
// file's tempo and at an overriding one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/midi_reader.h"
#include "platform/audio/mixer.h"

namespace {
// A synthesizer that only checks what it is sent.
class CheckingSynth : public MidiSynth {
public:
    int Channels() const override { return 64; }
    void Send(int channel, uint8_t kind, uint8_t d1, uint8_t d2) override {
        if (channel < 0 || channel >= 64 || kind < 0x80 || kind > 0xE0 || d1 > 127 || d2 > 127) __builtin_trap();
    }
    void Render(float* l, float* r, int n) override {
        for (int i = 0; i < n; ++i) l[i] = r[i] = 0;
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MidiSong song;
    std::string why;
    if (!ReadMidi(data, size, song, why)) return 0;
    CheckingSynth synth;
    AudioMixer m(44100);
    m.SetSynth(&synth);
    SegmentId a = m.AddMidi(song);
    SegmentId b = m.AddMidi(song);
    m.SetRepeats(a, kRepeatInfinite);
    m.DisableTempo(b);
    m.SetTempo(170);
    m.Play(a, false);
    m.Play(b, true);
    std::vector<float> out(2 * 1024);
    for (int i = 0; i < 8; ++i) m.Render(out.data(), 1024);
    AudioNotification n;
    while (m.PollNotification(n)) {
    }
    return 0;
}
