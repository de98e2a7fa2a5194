// The mixer: levels, loops, ends and aborts, the one primary, and tunes sequenced at the
// performance tempo on blocks of channels of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/mixer.h"

namespace {

// The mixer and the test sounds share this rate, so sounds play without resampling and output can
// be compared frame by frame.
constexpr int kRate = 44100;

// A flat level makes the output equal the gain times the level at any frame; frames counts per
// channel.
WavSound Constant(float level, size_t frames, int channels = 1) {
    WavSound w;
    w.channels = channels;
    w.sampleRate = kRate;
    w.samples.assign(frames * static_cast<size_t>(channels), level);
    return w;
}

// Renders `frames` and answers the output.
std::vector<float> RenderFor(AudioMixer& m, int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    m.Render(out.data(), frames);
    return out;
}

// from counts floats, not frames, so skipping n frames takes 2 * n.
float Peak(const std::vector<float>& v, size_t from = 0) {
    float p = 0;
    for (size_t i = from; i < v.size(); ++i) p = std::max(p, std::fabs(v[i]));
    return p;
}

// Empties the queue, so a later call shows only what has happened since.
std::vector<AudioNotification> Drain(AudioMixer& m) {
    std::vector<AudioNotification> out;
    AudioNotification n;
    while (m.PollNotification(n)) out.push_back(n);
    return out;
}

// An option value maps to hundredths of a decibel, 25 for each step below 100. At 50 that is
// -1250, or -12.5 dB, and 10^(-12.5 / 20) = 0.2371; at 0 it is -25 dB, or 0.0562.
TEST(Mixer, PeakOfAKnownWaveAtKnownVolumes) {
    const struct {
        int volume;  // the game's option value
        float gain;
    } cases[] = {{100, 1.0f}, {50, 0.2371374f}, {0, 0.0562341f}};
    for (const auto& c : cases) {
        AudioMixer m(kRate);
        // A full-scale sine, 441 Hz.
        WavSound w;
        w.channels = 1;
        w.sampleRate = kRate;
        for (int i = 0; i < kRate / 2; ++i) w.samples.push_back(0.8f * static_cast<float>(std::sin(2 * 3.14159265358979 * 441 * i / kRate)));
        SegmentId s = m.AddWave(w);
        m.SetVolume((100 - c.volume) * -25);
        m.Play(s, true);
        std::vector<float> out = RenderFor(m, 4096);
        // Skip the first block, where the gain ramps from its old value.
        EXPECT_NEAR(Peak(out, 2 * AudioMixer::kChunkFrames), 0.8f * c.gain, 0.002f) << c.volume;
    }
}

// All three play as secondaries (true), so none replaces another. 0.3 + 0.4 = 0.7 passes
// unchanged, while adding 0.9 gives 1.6, which is held at 1.0.
TEST(Mixer, SoundsAddAndClipAtFullScale) {
    AudioMixer m(kRate);
    SegmentId a = m.AddWave(Constant(0.3f, 1000)), b = m.AddWave(Constant(0.4f, 1000)), c = m.AddWave(Constant(0.9f, 1000));
    m.Play(a, true);
    m.Play(b, true);
    std::vector<float> out = RenderFor(m, 256);
    EXPECT_NEAR(out[100], 0.7f, 1e-6f);
    m.Play(c, true);
    out = RenderFor(m, 256);
    EXPECT_FLOAT_EQ(out[100], 1.0f);
}

TEST(Mixer, OnceEndsWithNearEndThenEnd) {
    AudioMixer m(kRate);
    SegmentId s = m.AddWave(Constant(0.5f, kRate));  // one second
    InstanceId id = m.Play(s, true);
    EXPECT_TRUE(m.IsPlaying(s));
    RenderFor(m, kRate / 2);
    EXPECT_TRUE(Drain(m).empty());
    // 44,000 of the 44,100 frames have now played, so the near-end notice must be out while the
    // sound still has 100 frames to go.
    RenderFor(m, kRate / 2 - 100);
    std::vector<AudioNotification> n = Drain(m);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].option, AUDIO_NOTIFY_NEAREND);
    EXPECT_EQ(n[0].instance, id);
    EXPECT_TRUE(m.IsPlaying(s));
    std::vector<float> out = RenderFor(m, 1000);
    n = Drain(m);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].option, AUDIO_NOTIFY_END);
    EXPECT_EQ(n[0].segment, s);
    EXPECT_FALSE(m.IsPlaying(s));
    // Frame 99 is the last one with sound and frame 100 the first one without.
    EXPECT_FLOAT_EQ(out[2 * 99], 0.5f);
    EXPECT_FLOAT_EQ(out[2 * 100], 0.0f) << "exactly one second of sound";
}

TEST(Mixer, RepeatsPlayTheCountThenEnd) {
    AudioMixer m(kRate);
    WavSound ramp;
    ramp.channels = 1;
    ramp.sampleRate = kRate;
    for (int i = 0; i < 100; ++i) ramp.samples.push_back(i / 100.0f);
    SegmentId s = m.AddWave(ramp);
    // The count is of extra plays: 2 repeats make 3 * 100 = 300 frames, and the 400 rendered run
    // past the end.
    m.SetRepeats(s, 2);  // three plays in all
    m.Play(s, true);
    std::vector<float> out = RenderFor(m, 400);
    for (int i = 0; i < 300; ++i) ASSERT_FLOAT_EQ(out[2 * i], (i % 100) / 100.0f) << i;
    EXPECT_FLOAT_EQ(out[2 * 300], 0.0f);
    std::vector<AudioNotification> n = Drain(m);
    // One near-end and one end for the whole run, not a pair for each repeat.
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[1].option, AUDIO_NOTIFY_END);
}

TEST(Mixer, InfiniteLoopJoinsSampleExactAndNeverEnds) {
    AudioMixer m(kRate);
    // 333 does not divide the block of 1000, so the loop joins fall at different places from block
    // to block; a dropped or doubled frame would shift every later value.
    WavSound ramp = Constant(0, 333);
    for (int i = 0; i < 333; ++i) ramp.samples[static_cast<size_t>(i)] = i / 333.0f;
    SegmentId s = m.AddWave(ramp);
    m.SetRepeats(s, kRepeatInfinite);
    m.Play(s, false);
    for (int block = 0; block < 50; ++block) {
        std::vector<float> out = RenderFor(m, 1000);
        for (int i = 0; i < 1000; ++i) ASSERT_FLOAT_EQ(out[2 * i], ((block * 1000 + i) % 333) / 333.0f);
    }
    EXPECT_TRUE(Drain(m).empty());
    EXPECT_TRUE(m.IsPlaying(s));
}

// Stop ends the sound for the caller at once: IsPlaying turns false and the aborts are queued
// before any further rendering. The audible fade goes on by itself afterwards and must add no
// notification.
TEST(Mixer, StopAbortsEveryInstanceAndFadesOut) {
    AudioMixer m(kRate);
    SegmentId s = m.AddWave(Constant(0.5f, kRate));
    InstanceId a = m.Play(s, true), b = m.Play(s, true);
    RenderFor(m, 128);
    m.Stop(s);
    EXPECT_FALSE(m.IsPlaying(s));
    std::vector<AudioNotification> n = Drain(m);
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[0].instance, a);
    EXPECT_EQ(n[1].instance, b);
    EXPECT_EQ(n[0].option, AUDIO_NOTIFY_ABORT);
    std::vector<float> out = RenderFor(m, 1024);
    // Two instances at 0.5 add up to 1.0, so the first frame is still close to full and frame 128
    // is half way down.
    EXPECT_GT(out[0], 0.9f) << "fading, not cut";
    EXPECT_NEAR(out[2 * 128], 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(out[2 * 600], 0.0f) << "and silent soon after";
    EXPECT_TRUE(Drain(m).empty()) << "no end after an abort";
}

TEST(Mixer, NewPrimaryAbortsTheOldOneButNotSecondaries) {
    AudioMixer m(kRate);
    SegmentId crowd = m.AddWave(Constant(0.1f, kRate)), tune = m.AddWave(Constant(0.2f, kRate)), fx = m.AddWave(Constant(0.3f, kRate));
    // false plays as the primary, of which there is one at a time. The tune below takes its place
    // and aborts it, while fx, started with true, goes on.
    InstanceId c = m.Play(crowd, false);
    m.Play(fx, true);
    m.Play(tune, false);
    std::vector<AudioNotification> n = Drain(m);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].instance, c);
    EXPECT_EQ(n[0].option, AUDIO_NOTIFY_ABORT);
    EXPECT_TRUE(m.IsPlaying(fx));
    EXPECT_TRUE(m.IsPlaying(tune));
    EXPECT_FALSE(m.IsPlaying(crowd));
}

TEST(Mixer, UnknownSegmentsAndUnloading) {
    AudioMixer m(kRate);
    // 0 is the answer for a play that did not start, so no valid instance may have it. Stop and
    // SetRepeats on an unknown segment must do nothing.
    EXPECT_EQ(m.Play(0, false), 0u);
    EXPECT_EQ(m.Play(77, true), 0u);
    m.Stop(77);
    m.SetRepeats(77, 3);
    SegmentId s = m.AddWave(Constant(0.5f, kRate));
    m.Play(s, true);
    m.Unload(s);
    EXPECT_FALSE(m.IsPlaying(s));
    EXPECT_EQ(m.Play(s, true), 0u);
    // Unlike Stop, Unload leaves no fade: the very first frames are silent, since the samples are
    // gone.
    EXPECT_EQ(Peak(RenderFor(m, 512)), 0.0f);
    EXPECT_EQ(m.AddWave(WavSound{}), 0u) << "an empty sound is refused";
}

// A synth that writes down what it is sent, with the output frame it arrived at, and plays a
// quiet constant while any note is held.
class RecordingSynth : public MidiSynth {
public:
    struct Msg {
        long frame;
        int channel;
        uint8_t kind, d1, d2;
    };
    // 64 channels make four blocks of 16, one block for each tune playing at a time.
    int Channels() const override { return 64; }
    void Send(int channel, uint8_t kind, uint8_t d1, uint8_t d2) override {
        // frames moves only in Render, so a message is stamped with the start of the audio
        // rendered after it. Times are therefore only as fine as the mixer's chunks, hence the
        // tolerances of kChunkFrames + 1 below.
        msgs.push_back({frames, channel, kind, d1, d2});
        if (kind == 0x90 && d2) ++held;
        // A note-on with velocity 0 counts as a note-off. The guard keeps held from going negative
        // when a release arrives with no note counted.
        if ((kind == 0x80 || (kind == 0x90 && !d2)) && held > 0) --held;
        // Controller 123 is "all notes off". held is one count for all channels, so this clears it
        // for every tune.
        if (kind == 0xB0 && d1 == 123) held = 0;
    }
    void Render(float* l, float* r, int n) override {
        for (int i = 0; i < n; ++i) l[i] = r[i] = held ? 0.25f : 0.0f;
        frames += n;
    }
    std::vector<Msg> NotesOn() const {
        std::vector<Msg> out;
        for (const Msg& m : msgs)
            if (m.kind == 0x90 && m.d2) out.push_back(m);
        return out;
    }
    std::vector<Msg> msgs;
    long frames = 0;
    int held = 0;
};

// Four quarter notes at 480 ticks a quarter, on channel 0, with a tempo of 60 BPM in the file.
MidiSong FourBeats(int channel = 0) {
    MidiSong s;
    s.ticksPerQuarter = 480;
    s.lengthTicks = 4 * 480;
    MidiEvent tempo;
    tempo.status = 0xFF;
    // Microseconds a quarter: one second a beat.
    tempo.tempo = 1000000;
    s.events.push_back(tempo);
    for (int b = 0; b < 4; ++b) {
        MidiEvent on{static_cast<uint32_t>(b * 480), static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(60 + b), 100, 0};
        // Each note ends 80 ticks before the next begins, so the events are already in tick order
        // as they are pushed.
        MidiEvent off{static_cast<uint32_t>(b * 480 + 400), static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(60 + b), 0, 0};
        s.events.push_back(on);
        s.events.push_back(off);
    }
    return s;
}

// DisableTempo makes a tune ignore the tempo events in its file and follow SetTempo: 100 gives 60
// / 100 = 0.6 seconds a beat. Without it the file's 60 BPM holds and the 170 has no effect.
TEST(MixerMidi, PerformanceTempoOverridesTheFileOnlyWhenDisabled) {
    struct Case {
        bool disable;
        double tempo;
        double secondsPerBeat;
    };
    const Case cases[] = {{true, 100, 0.6}, {true, 170, 60.0 / 170}, {false, 170, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tempo);
        AudioMixer m(kRate);
        RecordingSynth synth;
        m.SetSynth(&synth);
        SegmentId s = m.AddMidi(FourBeats());
        if (c.disable) m.DisableTempo(s);
        m.SetTempo(c.tempo);
        m.Play(s, false);
        // The tune is four beats long; the extra half beat lets its end notification arrive.
        RenderFor(m, static_cast<int>(kRate * c.secondsPerBeat * 4.5));
        std::vector<RecordingSynth::Msg> on = synth.NotesOn();
        ASSERT_EQ(on.size(), 4u);
        for (int b = 0; b < 4; ++b)
            EXPECT_NEAR(on[b].frame, b * c.secondsPerBeat * kRate, AudioMixer::kChunkFrames + 1) << b;
        std::vector<AudioNotification> n = Drain(m);
        ASSERT_EQ(n.size(), 2u);
        EXPECT_EQ(n[0].option, AUDIO_NOTIFY_NEAREND);
        EXPECT_EQ(n[1].option, AUDIO_NOTIFY_END);
    }
}

TEST(MixerMidi, TempoChangeReachesAPlayingTune) {
    AudioMixer m(kRate);
    RecordingSynth synth;
    m.SetSynth(&synth);
    SegmentId s = m.AddMidi(FourBeats());
    m.DisableTempo(s);
    m.SetTempo(60);
    m.Play(s, false);
    // Ends just before the second note. From there a beat takes half a second, so the third and
    // fourth notes fall at 1.5 and 2.0 seconds.
    RenderFor(m, kRate);  // the first beat at 60
    m.SetTempo(120);
    RenderFor(m, kRate * 2);
    std::vector<RecordingSynth::Msg> on = synth.NotesOn();
    ASSERT_EQ(on.size(), 4u);
    EXPECT_NEAR(on[2].frame, kRate * 1.5, AudioMixer::kChunkFrames + 1);
    EXPECT_NEAR(on[3].frame, kRate * 2.0, AudioMixer::kChunkFrames + 1);
}

// Each tune gets a block of 16 synth channels: the first keeps channel 0, and channel 9 of the
// second becomes 16 + 9 = 25. One second at the file's 60 BPM covers only the first note of each.
TEST(MixerMidi, TwoTunesKeepToTheirOwnChannels) {
    AudioMixer m(kRate);
    RecordingSynth synth;
    m.SetSynth(&synth);
    SegmentId a = m.AddMidi(FourBeats(0)), b = m.AddMidi(FourBeats(9));
    m.Play(a, false);
    m.Play(b, true);
    RenderFor(m, kRate);
    std::vector<int> channels;
    for (const auto& msg : synth.NotesOn()) channels.push_back(msg.channel);
    std::sort(channels.begin(), channels.end());
    EXPECT_EQ(channels, (std::vector<int>{0, 25}));
    // Stopping one releases only its block.
    synth.msgs.clear();
    m.Stop(a);
    for (const auto& msg : synth.msgs) EXPECT_LT(msg.channel, 16);
}

TEST(MixerMidi, LoopingTuneRestartsOnTheBeatAndStopsCleanly) {
    AudioMixer m(kRate);
    RecordingSynth synth;
    m.SetSynth(&synth);
    SegmentId s = m.AddMidi(FourBeats());
    m.DisableTempo(s);
    m.SetTempo(120);  // two seconds a loop
    m.SetRepeats(s, kRepeatInfinite);
    InstanceId id = m.Play(s, false);
    RenderFor(m, kRate * 5);
    std::vector<RecordingSynth::Msg> on = synth.NotesOn();
    // At 0.5 seconds a beat, notes start at 0, 0.5 and so on up to 4.5: ten in five seconds.
    // Indices 4 and 8 are the first notes of the second and third passes.
    ASSERT_GE(on.size(), 10u);
    EXPECT_NEAR(on[4].frame, kRate * 2, AudioMixer::kChunkFrames + 1);
    EXPECT_NEAR(on[8].frame, kRate * 4, AudioMixer::kChunkFrames + 1);
    EXPECT_TRUE(Drain(m).empty());
    m.Stop(s);
    std::vector<AudioNotification> n = Drain(m);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].instance, id);
    EXPECT_EQ(n[0].option, AUDIO_NOTIFY_ABORT);
    EXPECT_EQ(synth.held, 0) << "every note released";
}

TEST(MixerMidi, WithoutSynthATuneIsSilentButStillEnds) {
    AudioMixer m(kRate);
    SegmentId s = m.AddMidi(FourBeats());
    m.DisableTempo(s);
    m.SetTempo(120);
    m.Play(s, false);
    // The tune lasts two seconds; the 1000 extra frames let it end. Its clock must run on without
    // a synth, or the end notification would never come.
    std::vector<float> out = RenderFor(m, kRate * 2 + 1000);
    EXPECT_EQ(Peak(out), 0.0f);
    std::vector<AudioNotification> n = Drain(m);
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[1].option, AUDIO_NOTIFY_END);
}

TEST(MixerMidi, HostileSongsCannotStallTheMixer) {
    // A looping song of no length, and one with a million events on one tick.
    AudioMixer m(kRate);
    RecordingSynth synth;
    m.SetSynth(&synth);
    // Has no events and a length of 0, so each repeat begins and ends on the same tick; a loop
    // that waits for time to pass would never leave it.
    MidiSong empty;
    empty.ticksPerQuarter = 1;
    SegmentId e = m.AddMidi(empty);
    m.SetRepeats(e, kRepeatInfinite);
    m.Play(e, true);
    MidiSong dense;
    dense.ticksPerQuarter = 96;
    dense.lengthTicks = 1;
    // A million note-ons on tick 0 of a song one tick long, repeated for ever, so each pass brings
    // them all again.
    dense.events.assign(1000000, MidiEvent{0, 0x90, 60, 1, 0});
    SegmentId d = m.AddMidi(dense);
    m.SetRepeats(d, kRepeatInfinite);
    m.Play(d, true);
    RenderFor(m, 1024);
    // The bound is 66,536 messages, far below the million of even one pass.
    EXPECT_LT(synth.msgs.size(), 16u * 4096 + 1000) << "bounded work per block";
}

TEST(Mixer, GainRampsWithoutAJump) {
    AudioMixer m(kRate);
    SegmentId s = m.AddWave(Constant(0.5f, kRate));
    m.SetRepeats(s, kRepeatInfinite);
    m.Play(s, false);
    RenderFor(m, 256);
    m.SetVolume(-2500);
    std::vector<float> out = RenderFor(m, 256);
    // A straight ramp over one chunk moves at most 0.5 / kChunkFrames a frame, even if it went all
    // the way to silence; the 1e-6 is for float rounding.
    for (int i = 1; i < 256; ++i) EXPECT_LE(std::fabs(out[2 * i] - out[2 * (i - 1)]), 0.5f / AudioMixer::kChunkFrames + 1e-6f);
    // By frame 200 the ramp is done and the level is exactly that of -25 dB.
    EXPECT_NEAR(out[2 * 200], 0.5f * 0.0562341f, 1e-5f);
}

TEST(Mixer, OwnGainFadesOverItsTime) {
    AudioMixer m(kRate);
    SegmentId s = m.AddWave(Constant(0.5f, kRate * 4));
    SegmentId other = m.AddWave(Constant(0.25f, kRate * 4, 2));
    m.Play(s, true);
    // -2000 is -20 dB, and the time is in milliseconds.
    m.FadeSegmentVolume(s, -2000, 1000);  // to a tenth over one second
    std::vector<float> out = RenderFor(m, kRate / 2);
    // size() - 2 is the last left sample. Half the time gives -10 dB, a factor of 0.316 and a
    // level of 0.158; a fade straight in amplitude would be at 0.275 here.
    EXPECT_NEAR(out[out.size() - 2], 0.5f * std::pow(10.0f, -0.5f), 0.01f) << "half way in decibels";
    out = RenderFor(m, kRate);
    EXPECT_NEAR(out[out.size() - 2], 0.05f, 0.001f);
    m.Stop(s);
    m.Play(other, true);
    out = RenderFor(m, 1024);
    // Frame 1000 is late enough for the fade-out of the stopped sound to be over, so only the
    // other sound is measured.
    EXPECT_NEAR(out[2 * 1000], 0.25f, 1e-6f) << "another sound keeps its own gain";
}

}  // namespace
