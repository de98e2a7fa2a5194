// A backend that plays nothing and writes down every call, for tests of the game's sound logic.
// Tests queue notifications by hand; a segment counts as playing from its start until it is
// stopped, replaced as primary, or a queued end or abort for it has been polled.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"

class NullAudioBackend : public AudioBackend {
public:
    enum class Op { AddWave, AddMidi, Unload, SetRepeats, DisableTempo, SetTempo, Play, Stop, StopAll, SetVolume, FadeVolume };
    struct Call {
        Op op;
        SegmentId segment = 0;
        int64_t value = 0;  // repeats, millibels, or secondary (1) for Play
        double tempo = 0;
        int64_t duration = 0;  // a fade's milliseconds
    };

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

    // Test side.
    void Notify(SegmentId segment, InstanceId instance, int option) { m_pending.push_back({segment, instance, option}); }
    InstanceId LastInstance(SegmentId segment) const;
    std::vector<Call> TakeCalls();
    size_t CountOf(Op op) const;
    // Refuse every new segment, as a backend that could not start would.
    bool m_bRefuseSegments = false;

    std::vector<Call> m_calls;
    std::vector<bool> m_isMidi;  // per segment id - 1
    std::vector<uint32_t> m_repeats;

private:
    struct Playing {
        SegmentId segment;
        InstanceId instance;
        bool secondary;
    };
    std::vector<Playing> m_playing;
    std::deque<AudioNotification> m_pending;
    InstanceId m_uNextInstance = 1;
};
