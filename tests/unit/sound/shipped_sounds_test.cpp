// Every sound the build ships loads through the game's own readers, and each is fit for the way
// the game plays it: the crowd loop joins without a click, one-shots start and end at rest, the
// tunes are written at the tempo the game forces and release every note before they end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/options.h"
#include "engine/sound.h"
#include "platform/audio/null_backend.h"
#include "platform/win/debug.h"
#include "platform/win/files.h"

namespace {

std::vector<std::string> g_lines;

struct ShippedSounds : ::testing::Test {
    std::filesystem::path old;
    void SetUp() override {
        old = std::filesystem::current_path();
        ASSERT_TRUE(std::filesystem::is_directory(KESTRANE_DATA_DIR)) << "build the gamedata target first";
        std::filesystem::current_path(KESTRANE_DATA_DIR);
    }
    void TearDown() override { std::filesystem::current_path(old); }

    static std::vector<uint8_t> Bytes(int index) {
        std::vector<uint8_t> b;
        EXPECT_TRUE(ReadWholeFile(SoundTable[index], b)) << SoundTable[index];
        return b;
    }
    static WavSound Wave(int index) {
        std::vector<uint8_t> b = Bytes(index);
        WavSound w;
        std::string why;
        EXPECT_TRUE(ReadWav(b.data(), b.size(), w, why)) << SoundTable[index] << ": " << why;
        return w;
    }
    static MidiSong Tune(int index) {
        std::vector<uint8_t> b = Bytes(index);
        MidiSong s;
        std::string why;
        EXPECT_TRUE(ReadMidi(b.data(), b.size(), s, why)) << SoundTable[index] << ": " << why;
        return s;
    }
};

TEST_F(ShippedSounds, EveryEntryLoadsThroughTheGame) {
    g_lines.clear();
    SetDebugOutputHook([](const char* t) { g_lines.push_back(t); });
    InitSoundWithBackend(std::make_unique<NullAudioBackend>());
    LoadSounds();
    for (int i = 0; i < SOUND_COUNT; ++i) EXPECT_NE(g_apSoundSegments[i], 0u) << SoundTable[i];
    auto* b = static_cast<NullAudioBackend*>(GetSoundBackend());
    ASSERT_EQ(b->m_isMidi.size(), 14u);
    for (int i = 0; i < SOUND_COUNT; ++i) EXPECT_EQ(b->m_isMidi[g_apSoundSegments[i] - 1], i >= SND_TITLEMUSIC) << i;
    ShutdownSound();
    SetDebugOutputHook(nullptr);
    for (const std::string& l : g_lines) EXPECT_EQ(l.find("Unable to load"), std::string::npos) << l;
}

// The game's own start-up loads on a thread: a tune asked for before the sound is ready is
// remembered and starts once it is; one stopped meanwhile does not.
TEST_F(ShippedSounds, StartUpLoadsBesideTheFramesAndTheTuneStartsWhenReady) {
    g_Options.m_bMusic = 1;
    g_Options.m_bSoundFx = 1;
    for (bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst ? "stopped before ready" : "played before ready");
        if (StartSound() != S_OK) GTEST_SKIP() << "no audio device";
        ASSERT_TRUE(SoundStarting());
        EXPECT_EQ(GetSoundBackend(), nullptr) << "nothing is handed over before it is all loaded";
        EXPECT_EQ(PlayMusic(SND_TITLEMUSIC, true), S_OK);
        EXPECT_EQ(PlaySound(SND_KICK, true), S_FALSE) << "effects meanwhile are silent";
        if (stopFirst) StopSound(SND_TITLEMUSIC);
        WaitForSoundStartUp();
        EXPECT_FALSE(SoundStarting());
        ASSERT_NE(GetSoundBackend(), nullptr);
        for (int i = 0; i < SOUND_COUNT; ++i) EXPECT_NE(g_apSoundSegments[i], 0u) << SoundTable[i];
        EXPECT_EQ(IsSoundPlaying(SND_TITLEMUSIC), !stopFirst);
        ShutdownSound();
    }
    // Shut down while still loading: the thread is waited for and nothing is left behind.
    if (StartSound() == S_OK) {
        ShutdownSound();
        EXPECT_FALSE(SoundStarting());
        EXPECT_EQ(GetSoundBackend(), nullptr);
    }
}

TEST_F(ShippedSounds, EffectsAreCleanAndShort) {
    for (int i = 0; i <= SND_FOUL; ++i) {
        SCOPED_TRACE(SoundTable[i]);
        WavSound w = Wave(i);
        ASSERT_GT(w.Frames(), 1000u);
        EXPECT_EQ(w.sampleRate, 44100);
        float peak = 0;
        double sum = 0;
        for (float v : w.samples) {
            peak = std::max(peak, std::fabs(v));
            sum += static_cast<double>(v) * v;
        }
        double rms = std::sqrt(sum / w.samples.size());
        EXPECT_GT(peak, 0.3f) << "audible";
        EXPECT_LT(peak, 0.999f) << "no clipping";
        EXPECT_GT(rms, 0.02);
        double seconds = static_cast<double>(w.Frames()) / w.sampleRate;
        if (i == SND_CROWD) {
            EXPECT_GE(seconds, 8.0) << "a long loop hides its repetition";
            continue;
        }
        // The game starts an effect again only after its end, so effects stay short.
        EXPECT_LT(seconds, i == SND_CHEER || i == SND_BOO || i == SND_GASP ? 4.0 : 2.0);
        for (int c = 0; c < w.channels; ++c) {
            EXPECT_LT(std::fabs(w.samples[static_cast<size_t>(c)]), 0.02f) << "starts at rest";
            EXPECT_LT(std::fabs(w.samples[w.samples.size() - static_cast<size_t>(w.channels - c)]), 0.002f) << "ends at rest";
        }
    }
}

TEST_F(ShippedSounds, CrowdLoopJoinsWithoutAClick) {
    WavSound w = Wave(SND_CROWD);
    ASSERT_EQ(w.channels, 2);
    size_t n = w.Frames();
    for (int c = 0; c < 2; ++c) {
        double sum = 0;
        float worst = 0;
        for (size_t i = 1; i < n; ++i) {
            float d = std::fabs(w.samples[2 * i + c] - w.samples[2 * (i - 1) + c]);
            sum += static_cast<double>(d) * d;
            worst = std::max(worst, d);
        }
        double rmsStep = std::sqrt(sum / (n - 1));
        float seam = std::fabs(w.samples[static_cast<size_t>(c)] - w.samples[2 * (n - 1) + c]);
        EXPECT_LT(seam, 4 * rmsStep) << "channel " << c;
        EXPECT_LE(seam, worst);
    }
}

TEST_F(ShippedSounds, TunesKeepTheGamesTempoAndReleaseEveryNote) {
    struct Case {
        int index;
        uint32_t tempo;    // microseconds a quarter
        double maxSeconds;  // at that tempo
        bool loops;
    };
    const Case cases[] = {
        {SND_TITLEMUSIC, 600000, 11.7, false},  // over before the logo gives way to the picture
        {SND_MUSIC2, 600000, 60, false},
        {SND_MUSIC3, 352941, 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SoundTable[c.index]);
        MidiSong s = Tune(c.index);
        ASSERT_EQ(s.ticksPerQuarter, 480);
        int tempos = 0;
        std::map<int, int> held;  // channel * 128 + key
        for (const MidiEvent& e : s.events) {
            if (e.status == 0xFF) {
                EXPECT_EQ(e.tempo, c.tempo);
                ++tempos;
                continue;
            }
            int kind = e.status & 0xF0, key = (e.status & 0x0F) * 128 + e.data1;
            if (kind == 0x90 && e.data2) ++held[key];
            if (kind == 0x80 || (kind == 0x90 && !e.data2)) --held[key];
            EXPECT_GE(held[key], 0);
            EXPECT_LE(held[key], 1) << "a key struck twice before its release";
        }
        EXPECT_EQ(tempos, 1) << "one constant tempo";
        for (const auto& [key, count] : held) EXPECT_EQ(count, 0) << "note " << key << " still held at the end";
        double seconds = s.lengthTicks / 480.0 * c.tempo / 1e6;
        EXPECT_LE(seconds, c.maxSeconds);
        EXPECT_GE(seconds, 8.0);
        if (c.loops) {
            EXPECT_EQ(s.lengthTicks % (4 * 480), 0u) << "the loop ends on a bar line";
        }
        // There is a tune in it: notes on several channels, drums among them for the two the game plays.
        std::map<int, int> perChannel;
        for (const MidiEvent& e : s.events)
            if ((e.status & 0xF0) == 0x90) ++perChannel[e.status & 0x0F];
        EXPECT_GE(perChannel.size(), 2u);
        if (c.index != SND_MUSIC2) {
            EXPECT_GT(perChannel[9], 8);
        }
    }
}

}  // namespace
