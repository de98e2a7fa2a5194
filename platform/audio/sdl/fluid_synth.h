// The General MIDI synthesizer: libfluidsynth with a SoundFont from the system's packages,
// rendered on demand into the mixer's buffers (no audio driver of its own). 64 channels, so four
// tunes can sound at once in blocks of sixteen.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/midi_sequencer.h"

class FluidMidiSynth : public MidiSynth {
public:
    // The SoundFonts looked for, in order, when no path is given.
    static std::vector<std::string> DefaultSoundFonts();
    // Null when no SoundFont can be loaded; `why` then says what was tried.
    static std::unique_ptr<FluidMidiSynth> Create(int sampleRate, const std::vector<std::string>& soundFonts, std::string& why);
    ~FluidMidiSynth() override;

    int Channels() const override { return 64; }
    void Send(int channel, uint8_t kind, uint8_t data1, uint8_t data2) override;
    void Render(float* left, float* right, int frames) override;
    const std::string& SoundFontPath() const { return m_path; }

private:
    FluidMidiSynth() = default;
    struct Impl;
    std::unique_ptr<Impl> m_p;
    std::string m_path;
};
