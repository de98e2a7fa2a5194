// The real backend: it opens on SDL's dummy driver (as in CI) and runs silently, its audio thread
// delivers the ends, and without a SoundFont tunes still run their length. The General MIDI
// synthesizer itself is checked where the SoundFont is installed.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/audio/mixer.h"
#include "platform/audio/sdl/fluid_synth.h"
#include "platform/audio/sdl/sdl_audio_backend.h"

namespace {

// Waits for a notification of `option` for `segment`, polling like the main loop does. The
// deadline only guards against a hang; nothing here measures time.
bool WaitFor(AudioBackend& b, SegmentId segment, int option) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        AudioNotification n;
        while (b.PollNotification(n))
            if (n.segment == segment && n.option == option) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

WavSound Beep(double seconds) {
    WavSound w;
    w.channels = 1;
    w.sampleRate = 22050;
    for (int i = 0; i < static_cast<int>(seconds * 22050); ++i) w.samples.push_back(0.3f * static_cast<float>(std::sin(i * 0.1)));
    return w;
}

MidiSong OneBeat() {
    MidiSong s;
    s.ticksPerQuarter = 96;
    s.lengthTicks = 96;
    s.events.push_back(MidiEvent{0, 0x90, 60, 100, 0});
    s.events.push_back(MidiEvent{90, 0x80, 60, 0, 0});
    return s;
}

struct DummyDriver : ::testing::Test {
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(DummyDriver, OpensAndDeliversEndsOnTheMainThread) {
    std::string why, synthWhy;
    std::unique_ptr<SdlAudioBackend> b = SdlAudioBackend::Open(why, synthWhy);
    ASSERT_NE(b, nullptr) << why;
    EXPECT_STREQ(b->DriverName(), "dummy");
    SegmentId fx = b->AddWave(Beep(0.05));
    ASSERT_NE(fx, 0u);
    b->SetVolume(-1000);
    InstanceId id = b->Play(fx, true);
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(WaitFor(*b, fx, AUDIO_NOTIFY_END));
    EXPECT_FALSE(b->IsPlaying(fx));

    SegmentId tune = b->AddMidi(OneBeat());
    b->DisableTempo(tune);
    b->SetTempo(600);  // a tenth of a second
    b->Play(tune, false);
    EXPECT_TRUE(WaitFor(*b, tune, AUDIO_NOTIFY_END));

    b->SetRepeats(fx, kRepeatInfinite);
    b->Play(fx, false);
    b->Stop(fx);
    EXPECT_TRUE(WaitFor(*b, fx, AUDIO_NOTIFY_ABORT));
}

TEST_F(DummyDriver, WithoutASoundFontTunesAreSilentButRun) {
    std::string why, synthWhy;
    std::unique_ptr<SdlAudioBackend> b = SdlAudioBackend::Open(why, synthWhy, {"/nonexistent/none.sf2"});
    ASSERT_NE(b, nullptr) << why;
    EXPECT_FALSE(b->HasSynth());
    EXPECT_NE(synthWhy.find("/nonexistent/none.sf2"), std::string::npos) << synthWhy;
    SegmentId tune = b->AddMidi(OneBeat());
    b->DisableTempo(tune);
    b->SetTempo(600);
    b->Play(tune, false);
    EXPECT_TRUE(WaitFor(*b, tune, AUDIO_NOTIFY_END));
}

TEST(NoAudioDriver, OpenFailsCleanly) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string why, synthWhy;
    std::unique_ptr<SdlAudioBackend> b = SdlAudioBackend::Open(why, synthWhy);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(b, nullptr);
    EXPECT_FALSE(why.empty());
}

// On a machine without a sound card the system's sound library stays off the terminal: the
// backend is opened on it in a child whose standard error is kept.
TEST(NoSoundCard, TheTerminalStaysQuiet) {
    int pipeFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(pipeFd[1], 2);
        close(pipeFd[0]);
        setenv("SDL_AUDIODRIVER", "alsa", 1);
        setenv("ALSA_CONFIG_PATH", "/nonexistent-kestrane-alsa.conf", 0);
        std::string why, synthWhy;
        std::unique_ptr<SdlAudioBackend> b = SdlAudioBackend::Open(why, synthWhy, {"/nonexistent.sf2"});
        b.reset();
        _exit(0);
    }
    close(pipeFd[1]);
    std::string err;
    char buf[256];
    ssize_t n;
    while ((n = read(pipeFd[0], buf, sizeof buf)) > 0) err.append(buf, static_cast<size_t>(n));
    close(pipeFd[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(err.find("ALSA"), std::string::npos) << err;
}

TEST(FluidSynth, PlaysAGeneralMidiNote) {
    std::string why;
    std::unique_ptr<FluidMidiSynth> synth = FluidMidiSynth::Create(44100, FluidMidiSynth::DefaultSoundFonts(), why);
    if (!synth) GTEST_SKIP() << why;
    AudioMixer m(44100);
    m.SetSynth(synth.get());
    SegmentId s = m.AddMidi(OneBeat());
    m.Play(s, false);
    std::vector<float> out(2 * 22050);
    m.Render(out.data(), 22050);
    double sum = 0;
    for (float v : out) sum += static_cast<double>(v) * v;
    double rms = std::sqrt(sum / out.size());
    EXPECT_GT(rms, 0.003) << "a piano note is heard";
    EXPECT_LT(rms, 0.5);
}

}  // namespace
