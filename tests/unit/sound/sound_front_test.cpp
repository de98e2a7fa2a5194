// The game's sound functions as the screens call them: the options record gates and sets the
// volume, notices reach the installed handler, missing files leave entries empty and silent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/options.h"
#include "engine/sound.h"
#include "platform/audio/null_backend.h"
#include "platform/win/debug.h"

namespace {

using Op = NullAudioBackend::Op;

// The debug and notice handlers installed in SetUp are lambdas without captures, so what they
// record has to live at file scope. SetUp empties both lists, or one test would count the lines
// and notices of the test before it.
std::vector<std::string> g_debugLines;
std::vector<std::pair<UINT, int>> g_events;

// Runs the engine's sound functions against a recording backend, with a temporary folder as the
// current directory. A test puts down the files it wants, calls LoadSounds, then reads the
// backend's calls, the debug lines and the notices.
struct SoundFront : ::testing::Test {
    // Not owned: InitSoundWithBackend takes the object over, so this pointer must not be used once
    // a test has called ShutdownSound.
    NullAudioBackend* backend = nullptr;
    std::filesystem::path oldDir, dir;

    void SetUp() override {
        g_debugLines.clear();
        g_events.clear();
        SetDebugOutputHook([](const char* text) { g_debugLines.push_back(text); });
        g_Options.m_bMusic = 1;
        g_Options.m_bSoundFx = 1;
        g_Options.m_iVolume = 100;
        g_iMusicTempo = 100;
        auto b = std::make_unique<NullAudioBackend>();
        // The raw pointer is taken before the move, which leaves b empty.
        backend = b.get();
        ASSERT_EQ(InitSoundWithBackend(std::move(b)), S_OK);
        SetSoundNotifyHandler([](UINT m, int p) { g_events.push_back({m, p}); });
        // A little install folder with only some of the files, one of them damaged.
        oldDir = std::filesystem::current_path();
        // The process id keeps test processes that run side by side out of each other's folders.
        dir = std::filesystem::temp_directory_path() / ("kestrane_sound_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "wav");
        std::filesystem::current_path(dir);
    }
    // The sound is shut down while the handlers are still installed, and the old directory is
    // restored before the temporary one is deleted, so the process is never left in a removed
    // folder.
    void TearDown() override {
        ShutdownSound();
        SetSoundNotifyHandler(nullptr);
        SetDebugOutputHook(nullptr);
        std::filesystem::current_path(oldDir);
        std::filesystem::remove_all(dir);
    }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when LoadSounds reads it. The folder must exist already.
    static void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<uint8_t> TinyWav() {
        std::vector<uint8_t> w = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
                                  0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0, 0, 0x10, 0, 0xF0};
        return w;
    }
    // One note; the damaged one is cut off inside its end-of-track event.
    static std::vector<uint8_t> TinyMidi(bool good = true) {
        std::vector<uint8_t> m = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 13,
                                  0, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0, 0, 0xFF, 0x2F, 0};
        if (!good) {
            // Dropping the last byte and lowering the stated track length from 13 to 12 go
            // together: the length still matches the bytes present, so the fault lies in the cut
            // event and not in a short track.
            m.pop_back();
            m[21] = 12;
        }
        return m;
    }
};

TEST_F(SoundFront, LoadsWhatIsThereAndReportsTheRest) {
    Put("wav/kick.wav", TinyWav());
    Put("wav/WHISTLE.wav", TinyWav());  // case differs from the table: still found
    Put("wav/gasp.wav", {'R', 'I', 'F', 'F', 0, 0});
    Put("wav/ke003.mid", TinyMidi());
    Put("wav/qdxtitle.mid", TinyMidi(false));
    LoadSounds();
    EXPECT_NE(g_apSoundSegments[SND_KICK], 0u);
    EXPECT_NE(g_apSoundSegments[SND_WHISTLE], 0u);
    EXPECT_NE(g_apSoundSegments[SND_MUSIC3], 0u);
    // A damaged wave, a damaged tune and a missing file all end the same way, with an empty entry.
    EXPECT_EQ(g_apSoundSegments[SND_GASP], 0u);
    EXPECT_EQ(g_apSoundSegments[SND_TITLEMUSIC], 0u);
    EXPECT_EQ(g_apSoundSegments[SND_CROWD], 0u);
    // Only the three good files reach the backend. Its segment ids count from 1, hence the minus
    // one when an id indexes m_isMidi.
    ASSERT_EQ(backend->m_isMidi.size(), 3u);
    EXPECT_TRUE(backend->m_isMidi[g_apSoundSegments[SND_MUSIC3] - 1]);
    EXPECT_FALSE(backend->m_isMidi[g_apSoundSegments[SND_KICK] - 1]);
    int unable = 0;
    bool namedGasp = false;
    for (const std::string& l : g_debugLines)
        if (l.rfind("Unable to load ", 0) == 0) {
            ++unable;
            // The report names the file as the table spells it, with a backslash, although it lies
            // under a forward slash on disk.
            namedGasp = namedGasp || l.find("wav\\gasp.wav") != std::string::npos;
        }
    // Fourteen entries less the three that loaded; damaged and missing files count alike.
    EXPECT_EQ(unable, 11);
    EXPECT_TRUE(namedGasp);

    // An entry that failed plays and stops nothing.
    backend->TakeCalls();
    EXPECT_EQ(PlaySound(SND_GASP, false), S_FALSE);
    EXPECT_FALSE(StopSound(SND_GASP));
    EXPECT_TRUE(backend->m_calls.empty());
}

// The sound's own index picks the option that gates it, not the function called: the crowd through
// PlayMusic and a tune through PlaySound both obey the music option.
TEST_F(SoundFront, OptionsGateAndVolume) {
    Put("wav/crowd.wav", TinyWav());
    Put("wav/whistlel.wav", TinyWav());
    Put("wav/ke003.mid", TinyMidi());
    LoadSounds();
    g_Options.m_bMusic = 0;
    PlayMusic(SND_CROWD, true);
    PlaySound(SND_MUSIC3, false);
    EXPECT_EQ(backend->CountOf(Op::Play), 0u);
    g_Options.m_bMusic = 1;
    g_Options.m_bSoundFx = 0;
    PlaySound(SND_WHISTLEL, false);
    EXPECT_EQ(backend->CountOf(Op::Play), 0u);
    PlaySound(SND_MUSIC3, false);
    EXPECT_EQ(backend->CountOf(Op::Play), 1u);

    // The volume option is read raw and clamped at use.
    backend->TakeCalls();
    // 250 is clamped to 100 and gives 0; 50 gives (50 - 100) * 25 = -1250.
    g_Options.m_iVolume = 250;
    ApplyVolumeOption();
    g_Options.m_iVolume = 50;
    ASSERT_NE(g_pfnApplyVolumeOption, nullptr) << "reading the options file applies the volume";
    g_pfnApplyVolumeOption();
    std::vector<NullAudioBackend::Call> c = backend->TakeCalls();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].value, 0);
    EXPECT_EQ(c[1].value, -1250);
}

TEST_F(SoundFront, TitleSequenceTempoAndNotices) {
    Put("wav/qdxtitle.mid", TinyMidi());
    Put("wav/ke003.mid", TinyMidi());
    Put("wav/whistlel.wav", TinyWav());
    LoadSounds();
    backend->TakeCalls();
    PlayMusic(SND_TITLEMUSIC, false);
    // The title picture replaces the logo.
    StopSound(SND_TITLEMUSIC);
    // The tempo is read at each start: the title tune went out with the 100 from SetUp, and this
    // change reaches only the next one. The whistle sends no tempo, so exactly two are recorded.
    g_iMusicTempo = 170;
    PlayMusic(SND_MUSIC3, true);
    PlaySound(SND_WHISTLEL, false);
    std::vector<double> tempos;
    for (const auto& call : backend->TakeCalls())
        if (call.op == Op::SetTempo) tempos.push_back(call.tempo);
    EXPECT_EQ(tempos, (std::vector<double>{100, 170}));
    EXPECT_EQ(g_SoundPlayer.m_iMusicTempo, 170);

    // The test has to post the end itself, and with the latest instance, because a notice from an
    // earlier play would leave the playing flag set.
    backend->Notify(g_apSoundSegments[SND_WHISTLEL], backend->LastInstance(g_apSoundSegments[SND_WHISTLEL]), AUDIO_NOTIFY_END);
    EXPECT_TRUE(PollSoundNotifications());
    // The title tune's abort (from the stop) comes first, then the whistle's end.
    std::vector<std::pair<UINT, int>> want = {{WM_SOUNDNOTIFY, 4}, {WM_SOUNDNOTIFY, 1}};
    EXPECT_EQ(g_events, want);
    EXPECT_EQ(g_iLastSoundNotified, SND_WHISTLEL);
    EXPECT_EQ(g_abSoundPlaying[SND_WHISTLEL], 0);
    EXPECT_EQ(g_abSoundPlaying[SND_MUSIC3], 1);
    EXPECT_FALSE(PollSoundNotifications());

    // The flags are checked without another poll: stopping clears them at once and does not wait
    // for the aborts.
    StopAllSounds();
    for (int i = 0; i < SOUND_COUNT; ++i) EXPECT_EQ(g_abSoundPlaying[i], 0) << i;
}

TEST_F(SoundFront, ShutdownLeavesEverythingSilent) {
    Put("wav/kick.wav", TinyWav());
    LoadSounds();
    PlaySound(SND_KICK, false);
    // TearDown shuts down a second time after this, so ShutdownSound has to tolerate having no
    // backend.
    ShutdownSound();
    EXPECT_EQ(GetSoundBackend(), nullptr);
    EXPECT_EQ(g_apSoundSegments[SND_KICK], 0u);
    EXPECT_EQ(PlaySound(SND_KICK, false), S_FALSE);
    EXPECT_FALSE(StopSound(SND_KICK));
    EXPECT_FALSE(PollSoundNotifications());
    LoadSounds();  // no backend: nothing to load into, nothing reported
    EXPECT_EQ(g_apSoundSegments[SND_KICK], 0u);
}

}  // namespace
