// Plays one MIDI song into a synthesizer on its own block of sixteen channels, so several tunes
// can sound at once on one synth without touching each other's programs or notes. Time is counted
// in output frames; the tempo is either the song's own or the performance tempo that overrides it.
#pragma once
#include <cstdint>

#include "platform/audio/midi_reader.h"

// The synthesizer seen by the mixer: channel messages in, stereo frames out.
class MidiSynth {
public:
    virtual ~MidiSynth() = default;
    virtual int Channels() const = 0;
    // kind is the status byte's high nibble (0x80 note off .. 0xE0 pitch bend).
    virtual void Send(int channel, uint8_t kind, uint8_t data1, uint8_t data2) = 0;
    // Overwrites `frames` samples of each side.
    virtual void Render(float* left, float* right, int frames) = 0;
};

class MidiSequencer {
public:
    // repeats: plays after the first (0xFFFFFFFF: for ever). The block's channels are reset to
    // General MIDI defaults so nothing of an earlier tune leaks in.
    void Start(const MidiSong* song, int channelBase, uint32_t repeats, MidiSynth* synth);
    // Sends every event due within the next `frames`; false once the last repeat has ended.
    // tempoBpm > 0 replaces the song's own tempo changes.
    bool Advance(int frames, int rate, double tempoBpm, MidiSynth* synth);
    // Releases every note of the block (a stop): the notes fade with their own release.
    void Silence(MidiSynth* synth);
    // Seconds to the end of the last repeat at the current tempo; a large value while more
    // repeats follow.
    double SecondsLeft(int rate, double tempoBpm) const;
    int ChannelBase() const { return m_iChannelBase; }

private:
    double TicksPerFrame(int rate, double tempoBpm) const;

    const MidiSong* m_pSong = nullptr;
    int m_iChannelBase = 0;
    uint32_t m_uRepeatsLeft = 0;
    size_t m_iNext = 0;
    double m_fTick = 0;
    uint32_t m_uTempo = 500000;  // microseconds per quarter note; 120 BPM until the song says
};
