// The WAV and MIDI readers: what they accept, and that damaged files are refused with a reason.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/audio/midi_reader.h"
#include "platform/audio/wav_reader.h"
#include "tests/unit/sound/audio_files.h"

namespace {

using namespace testaudio;

// Round trip: Wav encodes the same four samples in each layout and ReadWav must give them back. In
// the stereo cases they form two frames, so samples counts single values, not frames.
TEST(WavReader, ReadsEveryPcmLayout) {
    struct Case {
        int channels, rate, bits, format;
    };
    const Case cases[] = {{1, 22050, 16, 1}, {2, 44100, 16, 1}, {1, 8000, 8, 1}, {2, 48000, 24, 1}, {1, 96000, 32, 1}, {2, 44100, 32, 3}};
    const std::vector<float> s = {0.0f, 0.5f, -0.5f, 0.25f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        std::vector<uint8_t> f = Wav(c.channels, c.rate, c.bits, s, c.format);
        WavSound w;
        std::string why;
        ASSERT_TRUE(ReadWav(f.data(), f.size(), w, why)) << why;
        EXPECT_EQ(w.channels, c.channels);
        EXPECT_EQ(w.sampleRate, c.rate);
        ASSERT_EQ(w.samples.size(), s.size());
        // 8-bit steps are coarse: 0.5 is stored as 191, which is 63 / 128 = 0.492 from the centre,
        // so it needs the wider tolerance.
        for (size_t i = 0; i < s.size(); ++i) EXPECT_NEAR(w.samples[i], s[i], c.bits == 8 ? 0.01 : 0.0005);
    }
}

TEST(WavReader, SkipsUnknownChunksAndPadding) {
    std::vector<uint8_t> f = Wav(1, 44100, 16, {0.5f});
    // Put an odd-sized "LIST" chunk (padded to even) between the header and "fmt ".
    std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // Offset 12 is just past "RIFF", the length and "WAVE", where the first chunk starts.
    f.insert(f.begin() + 12, list.begin(), list.end());
    // The RIFF length has to grow with the 12 inserted bytes, or it would no longer match the
    // file.
    uint32_t riff = static_cast<uint32_t>(f.size() - 8);
    std::memcpy(&f[4], &riff, 4);
    WavSound w;
    std::string why;
    ASSERT_TRUE(ReadWav(f.data(), f.size(), w, why)) << why;
    EXPECT_EQ(w.Frames(), 1u);
}

TEST(WavReader, RefusesDamagedFiles) {
    // 52 bytes: a 44-byte header and 8 bytes of samples. Each damaged case changes or cuts a copy
    // of it.
    const std::vector<uint8_t> good = Wav(2, 44100, 16, {0.1f, 0.2f, 0.3f, 0.4f});
    // Overwrites bytes in place from offset at, so the file keeps its size; at plus the bytes must
    // stay within it.
    auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        std::vector<uint8_t> f = good;
        size_t i = at;
        for (uint8_t b : bytes) f[i++] = b;
        return f;
    };
    // Offsets: 20 format, 22 channels, 24 rate, 32 block align, 34 bits, 40 data length.
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* reason;
    };
    // The reasons are fragments searched for in the message. The huge data length, 0xFFFFFFF0,
    // catches 32-bit wrap-around: added to the data offset 44 it would come out as 28, which looks
    // as if it were inside the file.
    const Case cases[] = {
        {"empty", {}, "too short"},
        {"cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 10), "too short"},
        {"not RIFF", with(0, {'R', 'I', 'F', 'X'}), "not a RIFF"},
        {"compressed", with(20, {2, 0}), "compressed"},
        {"six channels", with(22, {6, 0}), "mono and stereo"},
        {"no channels", with(22, {0, 0}), "mono and stereo"},
        {"rate zero", with(24, {0, 0, 0, 0}), "sample rate"},
        {"absurd rate", with(24, {0xFF, 0xFF, 0xFF, 0x7F}), "sample rate"},
        {"12-bit", with(34, {12, 0}), "sample size"},
        {"block align lies", with(32, {7, 0}), "alignment"},
        {"data runs past the end", with(40, {0xFF, 0xFF, 0, 0}), "past the end"},
        {"data length huge", with(40, {0xF0, 0xFF, 0xFF, 0xFF}), "past the end"},
        {"data cut off", std::vector<uint8_t>(good.begin(), good.end() - 2), "past the end"},
        {"no data chunk", std::vector<uint8_t>(good.begin(), good.begin() + 36), "no data"},
        {"fmt chunk too short", with(16, {8, 0, 0, 0}), "too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WavSound w;
        // A channel count no case could yield, so that the check for 0 below proves the reader
        // cleared the result.
        w.channels = 9;
        std::string why;
        EXPECT_FALSE(ReadWav(c.file.data(), c.file.size(), w, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_EQ(w.channels, 0) << "nothing half-loaded";
        EXPECT_TRUE(w.samples.empty());
    }
}

// The mixer keeps each effect as 44.1 kHz stereo float: a long low-rate file within the byte
// limit would otherwise become gigabytes there.
TEST(WavReader, RefusesSoundsOfTenMinutesOrMore) {
    // Both sides of the limit: 599 seconds is accepted and exactly 600 is not. At 4000 Hz, 8-bit
    // mono, the longer file has only 2,400,000 sample bytes, but as 44.1 kHz stereo float it would
    // take 600 * 44100 * 8 = 211,680,000.
    for (int seconds : {599, 600}) {
        SCOPED_TRACE(seconds);
        std::vector<uint8_t> f = Wav(1, 4000, 8, std::vector<float>(static_cast<size_t>(seconds) * 4000, 0.0f));
        WavSound w;
        std::string why;
        bool ok = ReadWav(f.data(), f.size(), w, why);
        EXPECT_EQ(ok, seconds < 600) << why;
        if (!ok) {
            EXPECT_NE(why.find("ten minutes"), std::string::npos) << why;
            EXPECT_TRUE(w.samples.empty());
        }
    }
}

TEST(WavReader, FloatNaNBecomesSilence) {
    // The NaN must not reach the mixer, where it would spread through every sum it is added to;
    // 4.0 checks that float samples beyond full scale are clamped to 1.0.
    std::vector<float> s = {0.5f, __builtin_nanf(""), 4.0f};
    std::vector<uint8_t> f = Wav(1, 44100, 32, s, 3);
    WavSound w;
    std::string why;
    ASSERT_TRUE(ReadWav(f.data(), f.size(), w, why));
    EXPECT_FLOAT_EQ(w.samples[1], 0.0f);
    EXPECT_FLOAT_EQ(w.samples[2], 1.0f);
}

TEST(WavReader, ConvertKeepsLevelAcrossRates) {
    WavSound w;
    w.channels = 1;
    w.sampleRate = 22050;
    // One second of a 441 Hz sine at half scale, 50 samples to a cycle.
    for (int i = 0; i < 22050; ++i) w.samples.push_back(0.5f * static_cast<float>(std::sin(2 * 3.14159265358979 * 441.0 * i / 22050)));
    std::vector<float> st = ConvertToStereo(w, 44100);
    // One second at 44100 Hz is 44100 stereo frames, or 88200 floats. The slack of 4 allows two
    // frames of rounding at the ends.
    ASSERT_NEAR(static_cast<double>(st.size()), 2.0 * 44100, 4);
    float peak = 0;
    // Leaves out 500 frames at each end, where interpolation has no neighbours on one side and
    // could bend the peak.
    for (size_t i = 1000; i < st.size() - 1000; ++i) peak = std::max(peak, std::fabs(st[i]));
    EXPECT_NEAR(peak, 0.5f, 0.01f);
    // Left and right of frame 1000.
    EXPECT_EQ(st[2000], st[2001]) << "mono is copied to both sides";
}

TEST(MidiReader, MergesTracksInTimeOrder) {
    // Tempo and note-on at tick 0, note-off at tick 480.
    std::vector<uint8_t> t1 = TempoAndNote(600000, 60, 480);
    // Delta 0x60 is 96 ticks, so the note starts at 96 and ends at 192. The second message has no
    // status byte and takes over 0x91; its velocity 0 makes it a note-off.
    std::vector<uint8_t> t2 = {0x60, 0x91, 64, 90, 0x60, 64, 0};  // note on with running status off
    std::vector<uint8_t> f = Midi(1, 480, {t1, t2});
    MidiSong s;
    std::string why;
    ASSERT_TRUE(ReadMidi(f.data(), f.size(), s, why)) << why;
    EXPECT_EQ(s.ticksPerQuarter, 480);
    // The song is as long as its longest track: the second one ends at 192.
    EXPECT_EQ(s.lengthTicks, 480u);
    // A tempo, two note-ons and two note-offs; the end-of-track events that Midi adds are not
    // stored.
    ASSERT_EQ(s.events.size(), 5u);
    EXPECT_EQ(s.events[0].status, 0xFF);
    EXPECT_EQ(s.events[0].tempo, 600000u);
    EXPECT_EQ(s.events[1].status, 0x90);  // tick 0, track 1
    EXPECT_EQ(s.events[2].tick, 96u);     // track 2's note on
    EXPECT_EQ(s.events[2].status, 0x91);
    EXPECT_EQ(s.events[3].tick, 192u);
    EXPECT_EQ(s.events[3].data2, 0) << "running status kept the note-on status";
    EXPECT_EQ(s.events[4].tick, 480u);
}

TEST(MidiReader, AcceptsRmiSysExAndUnknownChunks) {
    // A SysEx of 3 bytes, a text event "hi" and a program change to 5. The first two must be
    // stepped over by their lengths, so a wrong skip would garble the last.
    std::vector<uint8_t> track = {0, 0xF0, 3, 1, 2, 0xF7, 0, 0xFF, 0x01, 2, 'h', 'i', 0, 0xC0, 5};
    std::vector<uint8_t> smf = Midi(0, 96, {track});
    std::vector<uint8_t> junk = {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 9, 9};
    // Offset 14 is the end of the MThd chunk, so the reader meets an unknown chunk before the
    // first MTrk.
    smf.insert(smf.begin() + 14, junk.begin(), junk.end());
    // An RMI file wraps the MIDI file in a RIFF data chunk, whose length is little-endian, unlike
    // those inside. The outer RIFF length stays 0, and the reader must accept that.
    std::vector<uint8_t> rmi = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a'};
    Put32(rmi, static_cast<uint32_t>(smf.size()));
    rmi.insert(rmi.end(), smf.begin(), smf.end());
    MidiSong s;
    std::string why;
    ASSERT_TRUE(ReadMidi(rmi.data(), rmi.size(), s, why)) << why;
    // Only the program change remains, and it has a single data byte.
    ASSERT_EQ(s.events.size(), 1u);
    EXPECT_EQ(s.events[0].status, 0xC0);
    EXPECT_EQ(s.events[0].data1, 5);
}

TEST(MidiReader, RefusesDamagedFiles) {
    // Offsets used below: 4 header length, 9 format, 10 track count, 12 division, 18 track length.
    const std::vector<uint8_t> good = Midi(0, 480, {TempoAndNote(500000, 60, 480)});
    auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        std::vector<uint8_t> f = good;
        size_t i = at;
        for (uint8_t b : bytes) f[i++] = b;
        return f;
    };
    // Leaves out the end-of-track event, since its bytes could complete a cut-off message: after
    // 0, 0x90, 60 its leading 0 would read as the missing velocity.
    auto track = [](std::vector<uint8_t> body) { return Midi(0, 480, {body}, false); };
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* reason;
    };
    // In the last case each delta, FF FF FF 7F, is a valid 268,435,455 ticks, but nine of them add
    // up to 2,415,919,095, more than a signed 32-bit tick can hold. The SMPTE case sets the top
    // bit of the division, which selects frame-based time, with a frame rate of 112 that the
    // standard does not have.
    const Case cases[] = {
        {"empty", {}, "too short"},
        {"not MIDI", with(0, {'M', 'T', 'h', 'x'}), "not a standard MIDI"},
        {"format 3", with(9, {3}), "format"},
        {"no tracks", with(10, {0, 0}), "track count"},
        {"more tracks than present", with(10, {0, 2}), "format 0"},
        {"division zero", with(12, {0, 0}), "division"},
        {"bad SMPTE", with(12, {0x90, 10}), "SMPTE"},
        {"track length past the end", with(18, {0, 0, 0x10, 0}), "past the end"},
        {"header length huge", with(4, {0x7F, 0, 0, 0}), "header length"},
        {"five-byte delta", track({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1}), "delta"},
        {"data byte without status", track({0, 60, 100}), "without a status"},
        {"note cut off", track({0, 0x90, 60}), "cut off"},
        {"data byte out of range", track({0, 0x90, 60, 0x80}), "out of range"},
        {"meta runs past the track", track({0, 0xFF, 0x01, 50, 'a'}), "past the track"},
        {"tempo of zero", track({0, 0xFF, 0x51, 3, 0, 0, 0}), "tempo of zero"},
        {"tempo of the wrong size", track({0, 0xFF, 0x51, 2, 1, 1}), "wrong size"},
        {"sysex cut off", track({0, 0xF0, 20, 1}), "system exclusive"},
        {"system realtime in file", track({0, 0xF8}), "not allowed"},
        {"song longer than time", track({0xFF, 0xFF, 0xFF, 0x7F, 0xC0, 1, 0xFF, 0xFF, 0xFF, 0x7F, 0xC0, 1, 0xFF, 0xFF, 0xFF, 0x7F, 0xC0, 1,
                                         0xFF, 0xFF, 0xFF, 0x7F, 0xC0, 1, 0xFF, 0xFF, 0xFF, 0x7F, 0xC0, 1, 0xFF, 0xFF, 0xFF, 0x7F, 0xC0, 1,
                                         0xFF, 0xFF, 0xFF, 0x7F, 0xC0, 1, 0xFF, 0xFF, 0xFF, 0x7F, 0xC0, 1, 0xFF, 0xFF, 0xFF, 0x7F, 0xC0, 1}),
         "too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MidiSong s;
        // A format no file here can leave behind, so that 0 afterwards proves a reset.
        s.format = 7;
        std::string why;
        EXPECT_FALSE(ReadMidi(c.file.data(), c.file.size(), s, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_TRUE(s.events.empty());
        EXPECT_EQ(s.format, 0) << "nothing half-loaded";
    }
}

// The event limit holds for tempo changes as for notes, so a file of nothing but tempo events
// cannot grow the song past it.
TEST(MidiReader, TempoChangesCountTowardsTheEventLimit) {
    const size_t limit = size_t{1} << 20;
    // 1,048,576 events are still accepted and one more is refused. The end-of-track event added by
    // Midi does not count.
    for (size_t count : {limit, limit + 1}) {
        SCOPED_TRACE(count);
        std::vector<uint8_t> body;
        body.reserve(count * 7);
        // Seven bytes an event: delta 0, FF 51 03, and 0x07A120 = 500,000 microseconds a quarter.
        for (size_t i = 0; i < count; ++i) body.insert(body.end(), {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20});
        std::vector<uint8_t> f = Midi(0, 480, {body});
        MidiSong s;
        std::string why;
        bool ok = ReadMidi(f.data(), f.size(), s, why);
        EXPECT_EQ(ok, count == limit) << why;
        // A refused song must come back empty, not cut at the limit.
        EXPECT_EQ(s.events.size(), ok ? count : 0u);
        if (!ok) {
            EXPECT_NE(why.find("too many events"), std::string::npos) << why;
        }
    }
}

TEST(MidiReader, MissingEndOfTrackIsTolerated) {
    std::vector<uint8_t> f = Midi(0, 480, {TempoAndNote(500000, 60, 960)}, false);
    MidiSong s;
    std::string why;
    ASSERT_TRUE(ReadMidi(f.data(), f.size(), s, why)) << why;
    // Without an end-of-track event the length comes from the last event, the note-off at 960.
    EXPECT_EQ(s.lengthTicks, 960u);
}

}  // namespace
