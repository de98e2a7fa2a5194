// The audio layer the game plays through, in place of DirectMusic: segments (a WAV effect or a
// MIDI tune) loaded once, started as the one primary segment or as secondaries mixed over it,
// with a sticky repeat count, a master volume in hundredths of a decibel, a performance tempo for
// tunes whose own tempo is switched off, and notifications of ends, near-ends and aborts queued by
// the audio thread for the main loop to poll.
#pragma once
#include <cstdint>
#include <string>

#include "platform/audio/midi_reader.h"
#include "platform/audio/wav_reader.h"

using SegmentId = uint32_t;   // 0: none
using InstanceId = uint32_t;  // one play of a segment; 0: none

constexpr uint32_t kRepeatInfinite = 0xFFFFFFFFu;

// Notification kinds, the values the game passes on with WM_SOUNDNOTIFY.
constexpr int AUDIO_NOTIFY_END = 1;
constexpr int AUDIO_NOTIFY_NEAREND = 2;
constexpr int AUDIO_NOTIFY_ABORT = 4;

struct AudioNotification {
    SegmentId segment = 0;
    InstanceId instance = 0;
    int option = 0;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Takes ownership of decoded data; 0 when the backend cannot hold it.
    virtual SegmentId AddWave(WavSound sound) = 0;
    virtual SegmentId AddMidi(MidiSong song) = 0;
    virtual void UnloadSegment(SegmentId segment) = 0;

    // Plays after the first: 0 plays once, kRepeatInfinite loops. Kept with the segment.
    virtual void SetRepeats(SegmentId segment, uint32_t repeats) = 0;
    // The tune follows the performance tempo instead of its own tempo changes.
    virtual void DisableTempo(SegmentId segment) = 0;
    // Performance tempo in beats per minute, at once, for every tune that follows it.
    virtual void SetTempo(double bpm) = 0;

    // A primary play replaces the current primary (which is aborted); secondaries mix over it.
    virtual InstanceId Play(SegmentId segment, bool secondary) = 0;
    // Every playing instance of the segment stops now (each reports an abort).
    virtual void Stop(SegmentId segment) = 0;
    virtual void StopAll() = 0;
    virtual bool IsPlaying(SegmentId segment) = 0;

    // Master gain in hundredths of a decibel (0 full, negative quieter), at once.
    virtual void SetVolume(int millibels) = 0;
    // One effect's own gain (its own audio path), moved there over `milliseconds`. Tunes share
    // the synthesizer and keep the master gain only.
    virtual void FadeSegmentVolume(SegmentId segment, int millibels, int milliseconds) = 0;

    // Main thread: takes the oldest queued notification.
    virtual bool PollNotification(AudioNotification& out) = 0;

    // Reads, checks and adds a sound file (a real filesystem path). A file that cannot be read
    // or is damaged gives 0 and the reason in `why`.
    SegmentId LoadSegmentFile(const std::string& path, bool midi, std::string& why);
};
