// The game's sound rules against the recording backend: gates, the playing flags, repeats,
// tempo, volume mapping and what notifications do.
#include <gtest/gtest.h>

#include <vector>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/sound_player.h"
#include "engine/sound_tracks.h"
#include "tests/unit/sound/audio_files.h"
#include "platform/audio/null_backend.h"

namespace {

using Op = NullAudioBackend::Op;

// A player with all fourteen entries loaded (segment id = index + 1).
struct Loaded : ::testing::Test {
    // Declared before the player, which keeps a pointer to it, so that it is destroyed after the
    // player.
    NullAudioBackend backend;
    SoundPlayer player;
    // Music on, effects on, full volume. The settings go in with each start, so a test can vary
    // them per call.
    SoundSettings on{true, true, 100};
    void SetUp() override {
        player.SetBackend(&backend);
        // Entries 0 to 10 are waves and 11 to 13 are tunes. They are written straight into the
        // player's table, so no files are needed, and the backend hands out ids from 1 in the same
        // order.
        for (int i = 0; i < SOUND_COUNT; ++i) player.m_apSoundSegments[i] = i < 11 ? backend.AddWave({}) : backend.AddMidi({});
        // Empties the call log, so that a test counts only what its own actions cause.
        backend.TakeCalls();
    }
    SegmentId Seg(int i) const { return player.m_apSoundSegments[i]; }
    size_t Plays() const { return backend.CountOf(Op::Play); }
};

// Index 5 and the tunes 11 to 13 follow the music gate, the other indices tried here the effects
// gate, whichever function starts them. For example, 13 through PlaySound with music off and
// effects on returns S_FALSE, reaches no Play and leaves its flag at 0.
TEST_F(Loaded, GateTable) {
    struct Case {
        const char* what;
        bool music, fx;
        bool viaPlayMusic;
        int index;
        bool starts;
    };
    const Case cases[] = {
        {"crowd as music, music off", false, true, true, 5, false},
        {"crowd as music, music on, effects off", true, false, true, 5, true},
        {"tune as secondary, music off", false, true, false, 13, false},
        {"tune as secondary, effects off", true, false, false, 13, true},
        {"effect, effects off", true, false, false, 8, false},
        {"effect, music off", false, true, false, 8, true},
        {"title tune, music on", true, false, true, 11, true},
        {"effect 10 is not music", false, true, false, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own player and backend, since a flag or a Play count left by one case
        // would falsify the next.
        SoundPlayer p;
        NullAudioBackend b;
        p.SetBackend(&b);
        // Even the tunes are loaded as waves here, so the gate has to come from the index and not
        // from the kind of segment.
        for (int i = 0; i < SOUND_COUNT; ++i) p.m_apSoundSegments[i] = b.AddWave({});
        SoundSettings s{c.music, c.fx, 80};
        // The second argument differs in meaning: for PlayMusic it asks for a loop, for PlaySound
        // it forces a restart.
        HRESULT hr = c.viaPlayMusic ? p.PlayMusic(c.index, true, s) : p.PlaySound(c.index, false, s);
        EXPECT_EQ(b.CountOf(Op::Play), c.starts ? 1u : 0u);
        EXPECT_EQ(hr, c.starts ? S_OK : S_FALSE);
        EXPECT_EQ(p.m_abSoundPlaying[c.index], c.starts ? 1 : 0);
    }
}

// The playing flag, not the backend, refuses the second start, and it stays up until a poll
// handles the end notice. Without that poll the effect would stay blocked.
TEST_F(Loaded, EffectStartsOnceUntilItsEnd) {
    player.PlaySound(3, false, on);
    player.PlaySound(3, false, on);
    EXPECT_EQ(Plays(), 1u);
    InstanceId first = backend.LastInstance(Seg(3));

    // Near the end is only news: the kick is still flagged and does not start again.
    backend.Notify(Seg(3), first, AUDIO_NOTIFY_NEAREND);
    // A null handler is allowed: the flags are still updated, only nobody is told.
    player.PollNotifications(nullptr);
    EXPECT_EQ(player.m_abSoundPlaying[3], 1);
    player.PlaySound(3, false, on);
    EXPECT_EQ(Plays(), 1u);

    backend.Notify(Seg(3), first, AUDIO_NOTIFY_END);
    EXPECT_TRUE(player.PollNotifications(nullptr));
    EXPECT_EQ(player.m_abSoundPlaying[3], 0);
    player.PlaySound(3, false, on);
    EXPECT_EQ(Plays(), 2u);
}

TEST_F(Loaded, RestartStartsAFurtherInstance) {
    player.PlaySound(3, false, on);
    // The restart argument overrides the playing flag that would otherwise refuse this start.
    player.PlaySound(3, true, on);
    EXPECT_EQ(Plays(), 2u);
}

TEST_F(Loaded, LateNoticeOfAnEarlierPlayKeepsTheNewFlag) {
    // Stop and start again in one frame: the old play's abort arrives after the new start.
    player.PlaySound(4, false, on);
    InstanceId old = backend.LastInstance(Seg(4));
    // The stop lowers the flag at once, which is why the next start is accepted before the abort
    // has been polled.
    player.StopSound(4);
    player.PlaySound(4, false, on);
    InstanceId now = backend.LastInstance(Seg(4));
    ASSERT_NE(old, now);
    player.PollNotifications(nullptr);  // the null backend queued the abort of `old`
    // The abort carries the old instance, which is no longer the entry's latest, so the flag stays
    // up. Matching by segment alone would clear it and let a second copy start.
    EXPECT_EQ(player.m_abSoundPlaying[4], 1);
    player.PlaySound(4, false, on);
    EXPECT_EQ(Plays(), 2u) << "a second instance must not start while the new one plays";
    backend.Notify(Seg(4), now, AUDIO_NOTIFY_END);
    player.PollNotifications(nullptr);
    EXPECT_EQ(player.m_abSoundPlaying[4], 0);
}

TEST_F(Loaded, NotificationsRaiseSoundNotifyInOrder) {
    // Static, because the handler below is a lambda without captures and can reach only objects of
    // static duration.
    static std::vector<std::pair<UINT, int>> seen;
    seen.clear();
    player.PlaySound(1, false, on);
    InstanceId id = backend.LastInstance(Seg(1));
    backend.Notify(Seg(1), id, AUDIO_NOTIFY_NEAREND);
    backend.Notify(Seg(1), id, AUDIO_NOTIFY_END);
    backend.Notify(0, 0, AUDIO_NOTIFY_END);    // no segment: skipped
    backend.Notify(Seg(1), id, 8);             // not a segment notice: skipped
    backend.Notify(999, 7, AUDIO_NOTIFY_ABORT);  // unknown segment: raised, no flag touched
    EXPECT_TRUE(player.PollNotifications([](UINT m, int p) { seen.push_back({m, p}); }));
    // Five notices are queued and three are raised, in queue order, with the notice code as the
    // parameter: 2 near the end, 1 at the end, 4 for the abort.
    std::vector<std::pair<UINT, int>> want = {{WM_SOUNDNOTIFY, 2}, {WM_SOUNDNOTIFY, 1}, {WM_SOUNDNOTIFY, 4}};
    EXPECT_EQ(seen, want);
    // The last notice raised belongs to no entry, so it replaces the index 1 left by the two
    // before it.
    EXPECT_EQ(player.m_iLastSoundNotified, SOUND_NONE);
    EXPECT_FALSE(player.PollNotifications(nullptr)) << "nothing left";
}

TEST_F(Loaded, PlayMusicWhilePlayingMakesNoCallAtAll) {
    player.PlayMusic(13, true, on);
    backend.TakeCalls();
    player.PlayMusic(13, true, on);
    // The refusal comes before the settings are sent; even the volume and the tempo of the running
    // tune are left alone.
    EXPECT_TRUE(backend.m_calls.empty());
}

// The order matters as well as the calls: everything that shapes the tune is in place before Play,
// so it starts with the right volume, tempo and loop. Volume 60 becomes (60 - 100) * 25 = -1000.
TEST_F(Loaded, PlayMusicSetsVolumeTempoRepeatsThenPrimary) {
    player.m_iMusicTempo = 170;
    player.PlayMusic(13, true, SoundSettings{true, true, 60});
    std::vector<NullAudioBackend::Call> c = backend.TakeCalls();
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0].op, Op::SetVolume);
    EXPECT_EQ(c[0].value, -1000);
    EXPECT_EQ(c[1].op, Op::DisableTempo);
    EXPECT_EQ(c[1].segment, Seg(13));
    EXPECT_EQ(c[2].op, Op::SetTempo);
    EXPECT_EQ(c[2].tempo, 170.0);
    EXPECT_EQ(c[3].op, Op::SetRepeats);
    EXPECT_EQ(c[3].value, kRepeatInfinite);
    EXPECT_EQ(c[4].op, Op::Play);
    EXPECT_EQ(c[4].value, 0) << "primary";
}

// The tempo depends on the entry being a tune. The crowd, index 5, gets none even through
// PlayMusic, while tune 13 gets it through PlaySound too.
TEST_F(Loaded, TempoGoesWithEveryTuneAndNoEffect) {
    struct Case {
        bool music;  // PlayMusic, else PlaySound
        int index;
        bool tempo;
    };
    const Case cases[] = {{true, 11, true}, {true, 12, true}, {true, 13, true}, {false, 13, true},
                          {true, 5, false}, {false, 3, false}, {false, 8, false}};
    for (int tempo : {100, 170}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.index);
            // Indices recur, 13 within a round and all of them in the second one, so the flags
            // must be down or the start would be refused and no tempo sent. The log is emptied
            // afterwards to drop the calls made by the stops.
            player.StopAll();
            backend.TakeCalls();
            player.m_iMusicTempo = tempo;
            if (c.music)
                player.PlayMusic(c.index, false, on);
            else
                player.PlaySound(c.index, false, on);
            std::vector<NullAudioBackend::Call> calls = backend.TakeCalls();
            int sent = 0;
            for (const auto& call : calls)
                if (call.op == Op::SetTempo) {
                    ++sent;
                    EXPECT_EQ(call.tempo, tempo);
                }
            EXPECT_EQ(sent, c.tempo ? 1 : 0);
        }
    }
}

TEST_F(Loaded, RepeatSettingSticksToTheSegment) {
    // The options screen's PlaySound(13) keeps the loop that PlayMusic(13, true) set earlier.
    player.PlayMusic(13, true, on);
    player.StopSound(13);
    backend.TakeCalls();
    player.PlaySound(13, false, on);
    // This has to come before the TakeCalls below, which empties the log that CountOf reads.
    EXPECT_EQ(backend.CountOf(Op::SetRepeats), 0u);
    EXPECT_EQ(backend.m_repeats[Seg(13) - 1], kRepeatInfinite);
    std::vector<NullAudioBackend::Call> c = backend.TakeCalls();
    EXPECT_EQ(c.back().op, Op::Play);
    EXPECT_EQ(c.back().value, 1) << "secondary";

    player.PlayMusic(11, false, on);
    // A start without a loop writes 0 explicitly, so a loop set earlier on the same segment would
    // not survive another PlayMusic.
    EXPECT_EQ(backend.m_repeats[Seg(11) - 1], 0u);
}

// The volume is clamped to 0 to 100, and each point below 100 takes off 25 millibels: 99 gives -25
// and 1 gives -2475. The bottom is -2500, so both 0 and -5 end there.
TEST(SoundVolume, MappingTable) {
    const int cases[][2] = {{150, 0}, {100, 0}, {99, -25}, {50, -1250}, {1, -2475}, {0, -2500}, {-5, -2500}};
    for (const auto& c : cases) EXPECT_EQ(SoundPlayer::VolumeToMillibels(c[0]), c[1]) << c[0];
}

// Each start sends the volume from the settings it was given. Volume 0 is no gate: the sound still
// starts, at the lowest level.
TEST_F(Loaded, VolumeIsSetAtEveryStart) {
    player.PlaySound(0, false, SoundSettings{true, true, 0});
    player.PlaySound(1, false, SoundSettings{true, true, 150});
    std::vector<int> mb;
    for (const auto& c : backend.TakeCalls())
        if (c.op == Op::SetVolume) mb.push_back(static_cast<int>(c.value));
    EXPECT_EQ(mb, (std::vector<int>{-2500, 0}));
}

// Valid indices run from 0 to 13. All entry points have to check both ends before they touch the
// table, and none may reach the backend.
TEST_F(Loaded, IndicesOutsideTheTableDoNothing) {
    for (int i : {-1, -100, 14, 15, 1000}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(player.PlayMusic(i, true, on), S_FALSE);
        EXPECT_EQ(player.PlaySound(i, true, on), S_FALSE);
        EXPECT_FALSE(player.StopSound(i));
        player.SendTempoMessage(i);
    }
    EXPECT_TRUE(backend.m_calls.empty());
}

// The result says whether the entry is loaded, not whether it was playing. An index past the table
// and an emptied entry both give false.
TEST_F(Loaded, StopSound) {
    EXPECT_FALSE(player.StopSound(14));
    player.PlaySound(7, false, on);
    EXPECT_TRUE(player.StopSound(7));
    EXPECT_EQ(player.m_abSoundPlaying[7], 0);
    EXPECT_TRUE(player.StopSound(7)) << "a loaded entry stops even when idle";
    player.m_apSoundSegments[7] = 0;
    EXPECT_FALSE(player.StopSound(7)) << "not loaded";
}

TEST_F(Loaded, ReplacedPrimaryIsFreedByItsAbort) {
    player.PlayMusic(5, true, on);
    player.PlayMusic(13, true, on);
    // Starting the second primary makes the backend queue an abort for the first; this poll is
    // what brings the crowd's flag down while the tune's stays up.
    player.PollNotifications(nullptr);
    EXPECT_EQ(player.m_abSoundPlaying[5], 0);
    EXPECT_EQ(player.m_abSoundPlaying[13], 1);
}

// Two separate guards are covered: first no backend at all, then a backend with an empty table.
TEST(SoundPlayerSilent, EverythingIsANoOpWithoutBackendOrEntries) {
    SoundPlayer p;
    SoundSettings on;
    EXPECT_EQ(p.PlayMusic(11, false, on), S_FALSE);
    EXPECT_EQ(p.PlaySound(3, false, on), S_FALSE);
    EXPECT_FALSE(p.StopSound(3));
    EXPECT_FALSE(p.PollNotifications(nullptr));
    EXPECT_EQ(p.m_abSoundPlaying[11], 0);

    NullAudioBackend b;
    p.SetBackend(&b);  // attached, but nothing loaded
    EXPECT_EQ(p.PlayMusic(11, false, on), S_FALSE);
    EXPECT_EQ(p.PlaySound(3, false, on), S_FALSE);
    EXPECT_TRUE(b.m_calls.empty());
}

// Zero marks an empty entry, so a search for it must be refused; a plain comparison would match
// the first unloaded entry.
TEST(SoundPlayerSilent, FindSoundBySegment) {
    SoundPlayer p;
    EXPECT_EQ(p.FindSoundBySegment(0), SOUND_NONE) << "an empty entry is not segment 0's owner";
    p.m_apSoundSegments[9] = 42;
    EXPECT_EQ(p.FindSoundBySegment(42), 9);
    EXPECT_EQ(p.FindSoundBySegment(43), SOUND_NONE);
}

}  // namespace

namespace {

TEST_F(Loaded, UnloadAndIsPlayingTheGameDoesNotCall) {
    player.PlaySound(2, false, on);
    EXPECT_TRUE(player.IsSoundPlaying(2));
    EXPECT_FALSE(player.IsSoundPlaying(3));
    EXPECT_FALSE(player.IsSoundPlaying(14));
    // Saved first, because unloading empties the entry and the backend is asked about the old id
    // afterwards.
    SegmentId s = Seg(2);
    EXPECT_TRUE(player.UnloadSound(2));
    EXPECT_EQ(backend.CountOf(Op::Unload), 1u);
    EXPECT_FALSE(backend.IsPlaying(s));
    EXPECT_FALSE(player.UnloadSound(2)) << "already gone";
    EXPECT_EQ(player.PlaySound(2, false, on), S_FALSE);
}

// With no file names in the table, loading, playing, fading and stopping all pass without a single
// backend call.
TEST(SoundTracks, OlderPlayerWithItsEmptyTable) {
    NullAudioBackend b;
    SoundTrackPlayer tracks;
    tracks.SetBackend(&b);
    tracks.Load();  // the shipped table names no file
    EXPECT_FALSE(tracks.IsLoaded(0));
    EXPECT_EQ(tracks.Play(0, false), S_FALSE);
    tracks.FadeTo(1, 1, 0, 1);
    tracks.Stop(1);
    EXPECT_TRUE(b.m_calls.empty());

    // The volume mapping of its fades.
    EXPECT_EQ(SoundTrackPlayer::VolumeToMillibels(100, 0, 100), 0);
    // This scale runs in a straight line from 0 at the top of the range to -3333 at the bottom, so
    // the middle is -1667. Values above the range are clamped.
    EXPECT_EQ(SoundTrackPlayer::VolumeToMillibels(50, 0, 100), -1667);
    EXPECT_EQ(SoundTrackPlayer::VolumeToMillibels(0, 0, 100), -3333);
    EXPECT_EQ(SoundTrackPlayer::VolumeToMillibels(200, 0, 100), 0);
    // Equal limits leave a range of zero that cannot be divided by, so the result is fixed at
    // -10000.
    EXPECT_EQ(SoundTrackPlayer::VolumeToMillibels(1, 5, 5), -10000) << "no scale";
}

TEST(SoundTracks, PlaysFadesAndRespectsNoRestart) {
    // A writable array, because mkdtemp replaces the X characters in place.
    char dir[] = "/tmp/kestrane_tracksXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string file = std::string(dir) + "/t.wav";
    std::vector<uint8_t> wav = testaudio::Wav(1, 44100, 16, {0.1f, 0.2f});
    FILE* f = fopen(file.c_str(), "wb");
    fwrite(wav.data(), 1, wav.size(), f);
    fclose(f);
    // Zero-filled, so all tracks but number 1 have an empty name and stay unloaded.
    char table[SOUND_TRACK_COUNT][SOUND_PATH_SIZE] = {};
    std::snprintf(table[1], SOUND_PATH_SIZE, "%s", file.c_str());
    NullAudioBackend b;
    SoundTrackPlayer tracks;
    tracks.SetBackend(&b);
    tracks.Load(table);
    EXPECT_FALSE(tracks.IsLoaded(0));
    ASSERT_TRUE(tracks.IsLoaded(1));
    EXPECT_EQ(tracks.Play(1, true), S_OK);
    // The second argument asks not to restart: with true a running track is refused, with false it
    // is started again.
    EXPECT_EQ(tracks.Play(1, true), S_FALSE) << "still playing";
    EXPECT_EQ(tracks.Play(1, false), S_OK);
    tracks.FadeTo(1, 25, 0, 100);
    auto calls = b.TakeCalls();
    ASSERT_EQ(calls.back().op, Op::FadeVolume);
    // 25 on a scale of 0 to 100 lies three quarters of the way down to -3333, which rounds to
    // -2500. The duration is not an argument of FadeTo; the player supplies it.
    EXPECT_EQ(calls.back().value, -2500);
    EXPECT_EQ(calls.back().duration, 3000);
    // The file goes first, since rmdir removes only an empty directory.
    std::remove(file.c_str());
    rmdir(dir);
}

}  // namespace
