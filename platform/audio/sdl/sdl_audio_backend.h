// The real audio backend: SDL2's audio output fed by our mixer, tunes through libfluidsynth.
// The device callback only mixes; everything else happens on the caller's thread.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"

class AudioMixer;
class FluidMidiSynth;

class SdlAudioBackend : public AudioBackend {
public:
    static constexpr int kSampleRate = 44100;

    // Opens the default output device (stereo float at 44.1 kHz; SDL converts for the device).
    // Null when there is no audio device; `why` says so. soundFonts: where to look for the MIDI
    // instruments (empty: the system's usual places). Without one the backend still plays
    // effects, and tunes run silently for their length; `synthWhy` then says why.
    static std::unique_ptr<SdlAudioBackend> Open(std::string& why, std::string& synthWhy,
                                                 const std::vector<std::string>& soundFonts = {});
    // The same in two steps: the device alone (quick), then the synthesizer and its SoundFont,
    // which takes a while and may run on another thread (the mixer serialises every call, so
    // the device plays meanwhile). LoadSynth answers whether the tunes will sound.
    static std::unique_ptr<SdlAudioBackend> OpenDevice(std::string& why);
    bool LoadSynth(std::string& synthWhy, const std::vector<std::string>& soundFonts = {});
    ~SdlAudioBackend() override;

    bool HasSynth() const { return m_synth != nullptr; }
    const char* DriverName() const;

    SegmentId AddWave(WavSound sound) override;
    SegmentId AddMidi(MidiSong song) override;
    void UnloadSegment(SegmentId segment) override;
    void SetRepeats(SegmentId segment, uint32_t repeats) override;
    void DisableTempo(SegmentId segment) override;
    void SetTempo(double bpm) override;
    InstanceId Play(SegmentId segment, bool secondary) override;
    void Stop(SegmentId segment) override;
    void StopAll() override;
    bool IsPlaying(SegmentId segment) override;
    void SetVolume(int millibels) override;
    void FadeSegmentVolume(SegmentId segment, int millibels, int milliseconds) override;
    bool PollNotification(AudioNotification& out) override;

private:
    SdlAudioBackend();
    static void Callback(void* self, unsigned char* stream, int len);

    uint32_t m_device = 0;
    std::unique_ptr<AudioMixer> m_mixer;
    std::unique_ptr<FluidMidiSynth> m_synth;
};

// Sends the system sound library's own reports (a missing card) to the debug output instead of
// the terminal. Open does it first; exposed for tests.
void SdlQuietenSoundLibrary();
