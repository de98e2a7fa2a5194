// The game's own small mixer: stereo float output at a fixed rate, WAV segments mixed from memory,
// MIDI segments sequenced into one shared synthesizer (sixteen channels per playing tune), one
// master gain. Every public call is safe from any thread: the audio thread's Render and the main
// thread's controls share one lock, and notifications wait in a queue of their own.
#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/midi_sequencer.h"

class AudioMixer {
public:
    static constexpr int kMaxInstances = 64;
    static constexpr int kChunkFrames = 64;   // events and gain changes land on this grid
    static constexpr double kNearEndSeconds = 0.25;

    explicit AudioMixer(int sampleRate);
    ~AudioMixer();

    int SampleRate() const { return m_iRate; }
    // The synth stays owned by the caller; null plays tunes silently but still times their ends.
    void SetSynth(MidiSynth* synth);

    SegmentId AddWave(const WavSound& sound);
    SegmentId AddMidi(MidiSong song);
    void Unload(SegmentId segment);
    void SetRepeats(SegmentId segment, uint32_t repeats);
    void DisableTempo(SegmentId segment);
    void SetTempo(double bpm);
    InstanceId Play(SegmentId segment, bool secondary);
    void Stop(SegmentId segment);
    void StopAll();
    bool IsPlaying(SegmentId segment);
    void SetVolume(int millibels);
    // A WAV segment's own gain, moved linearly in decibels over the time given.
    void FadeSegmentVolume(SegmentId segment, int millibels, int milliseconds);

    // Audio thread: overwrites frames x 2 interleaved samples.
    void Render(float* out, int frames);

    bool PollNotification(AudioNotification& out);
    // Notifications lost because the main loop fell far behind (the queue is fixed-size so the
    // audio thread never allocates).
    int DroppedNotifications();

private:
    struct Segment;
    struct Instance;

    Segment* Find(SegmentId id);
    void Push(const AudioNotification& n);
    void BeginStop(Instance& inst);  // main thread, under the lock
    void MixWave(Instance& inst, float* out, int frames);
    int FreeChannelBlock() const;

    int m_iRate;
    MidiSynth* m_pSynth = nullptr;
    int m_iSynthTail = 0;  // frames left to render after the last tune, for its release and reverb
    std::vector<std::unique_ptr<Segment>> m_segments;
    std::vector<Instance> m_instances;
    InstanceId m_uNextInstance = 1;
    double m_fTempo = 120.0;
    float m_fGain = 1.0f;
    float m_fTargetGain = 1.0f;
    std::mutex m_lock;

    std::mutex m_queueLock;
    std::vector<AudioNotification> m_queue;  // ring
    size_t m_iQueueHead = 0, m_iQueueCount = 0;
    int m_iDropped = 0;
};

// Hundredths of a decibel to a linear gain.
float MillibelsToGain(int millibels);
