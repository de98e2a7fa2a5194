// The options record: defaults, the byte layout, short files and the safe save.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/options.h"
#include "temp_dir.h"

namespace {

// Checks how the 56-byte options record gets its defaults, is laid out in bytes, and is read from
// and saved to saves/kestrane.opt. RecordBytes turns a record into its file form, so records and
// files compare as strings. The tests work on globals that outlive them: g_Options,
// g_iOptionsDepthFormat, which decides the default shadow mode in LoadOptions, and the volume
// callback, which is set back to null after use. This counter records how often that callback ran.
int g_iVolumeApplied = 0;
HRESULT CountVolume() {
    ++g_iVolumeApplied;
    return S_OK;
}

// Byte i is start + 7 * i modulo 256. As 7 is odd, no value repeats within 256 bytes, so a shifted
// or swapped byte shows up in a comparison.
std::string Pattern(size_t n, uint8_t start) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>(start + i * 7);
    return s;
}

std::string RecordBytes(const GameOptions& o) {
    uint8_t b[GAMEOPTIONS_SIZE];
    SerializeOptions(o, b);
    return std::string(reinterpret_cast<char*>(b), sizeof(b));
}

TEST(Options, Defaults) {
    struct Row {
        int32_t depth;
        int32_t shadow;
    };
    // Of these depth formats only 80 turns the default shadow mode off.
    for (Row r : {Row{80, 0}, Row{75, 1}, Row{71, 1}, Row{0, 1}}) {
        GameOptions o;
        // Garbage first, so a field that SetDefaultOptions forgot would keep 0xAB bytes and fail
        // its check, the padding byte included.
        std::memset(&o, 0xAB, sizeof(o));
        SetDefaultOptions(&o, r.depth);
        EXPECT_EQ(o.m_iShadowMode, r.shadow) << "depth format " << r.depth;
        EXPECT_EQ(o.m_bMusic, 1);
        EXPECT_EQ(o.m_bSoundFx, 1);
        EXPECT_EQ(o.m_bSpare08, 1);
        EXPECT_EQ(o.m_iSpare0C, 1);
        EXPECT_EQ(o.m_iSpare10, 0);
        EXPECT_EQ(o.m_iSpare14, 2);
        EXPECT_EQ(o.m_iVolume, 100);
        EXPECT_EQ(o.m_bTexture2Folder, 0);
        EXPECT_EQ(o.m_iSpare20, 0);
        EXPECT_EQ(o.m_bShowType31, 1);
        EXPECT_EQ(o.m_bOverheadView, 1);
        EXPECT_EQ(o.m_bFollowBall, 1);
        EXPECT_EQ(o.m_bCameraToSelected, 1);
        EXPECT_EQ(o.m_byPadding47, 0);
        EXPECT_EQ(o.m_bCameraBehindPlayer, 0);
        EXPECT_EQ(o.m_iInfoPanelSize, 1);
    }
}

TEST(Options, FieldOffsetsLittleEndian) {
    struct Field {
        size_t offset;
        size_t width;
        void (*set)(GameOptions&);
    };
    // The rows cover the record without gaps: eleven 4-byte fields up to byte 43, four single
    // bytes at 44 to 47, then two more 4-byte fields ending at 55.
    const Field kFields[] = {
        {0, 4, [](GameOptions& g) { g.m_bMusic = 0x11223344; }},
        {4, 4, [](GameOptions& g) { g.m_bSoundFx = 0x11223344; }},
        {8, 4, [](GameOptions& g) { g.m_bSpare08 = 0x11223344; }},
        {12, 4, [](GameOptions& g) { g.m_iSpare0C = 0x11223344; }},
        {16, 4, [](GameOptions& g) { g.m_iSpare10 = 0x11223344; }},
        {20, 4, [](GameOptions& g) { g.m_iSpare14 = 0x11223344; }},
        {24, 4, [](GameOptions& g) { g.m_iVolume = 0x11223344; }},
        {28, 4, [](GameOptions& g) { g.m_bTexture2Folder = 0x11223344; }},
        {32, 4, [](GameOptions& g) { g.m_iSpare20 = 0x11223344; }},
        {36, 4, [](GameOptions& g) { g.m_iShadowMode = 0x11223344; }},
        {40, 4, [](GameOptions& g) { g.m_bShowType31 = 0x11223344; }},
        {44, 1, [](GameOptions& g) { g.m_bOverheadView = 0x44; }},
        {45, 1, [](GameOptions& g) { g.m_bFollowBall = 0x44; }},
        {46, 1, [](GameOptions& g) { g.m_bCameraToSelected = 0x44; }},
        {47, 1, [](GameOptions& g) { g.m_byPadding47 = 0x44; }},
        {48, 4, [](GameOptions& g) { g.m_bCameraBehindPlayer = 0x11223344; }},
        {52, 4, [](GameOptions& g) { g.m_iInfoPanelSize = 0x11223344; }},
    };
    for (const Field& f : kFields) {
        // All other fields are zero, so a nonzero byte outside the expected range means a wrong
        // offset or width.
        GameOptions g{};
        f.set(g);
        std::string b = RecordBytes(g);
        for (size_t i = 0; i < GAMEOPTIONS_SIZE; ++i) {
            uint8_t want = 0;
            // 0x11223344 is stored lowest byte first as 44 33 22 11, which is 0x44 less 0x11 for
            // each step into the field. A one-byte field has only the 0x44.
            if (i >= f.offset && i < f.offset + f.width) want = static_cast<uint8_t>(0x44 - 0x11 * (i - f.offset));
            EXPECT_EQ(static_cast<uint8_t>(b[i]), want) << "field at " << f.offset << ", byte " << i;
        }
    }
}

TEST(Options, FileOfEverySizeOverlaysLeadingBytes) {
    TempCwd cwd;
    std::filesystem::create_directory("saves");
    GameOptions defaults;
    SetDefaultOptions(&defaults, 75);
    const std::string kDefaultBytes = RecordBytes(defaults);
    // Sizes around the edges: empty, part of the first field, exactly five fields, just without
    // and just with the padding byte at 47, one byte short, complete, and too long.
    for (size_t size : {0u, 1u, 20u, 47u, 48u, 55u, 56u, 60u}) {
        std::string file = Pattern(size, 3);
        TempCwd::Write("saves/kestrane.opt", file);
        g_iOptionsDepthFormat = 75;
        g_iVolumeApplied = 0;
        g_pfnApplyVolumeOption = CountVolume;
        SetDefaultOptions(&g_Options, 75);
        // Even an empty file counts as read, and the volume callback runs once although a short
        // file may end before the volume at offset 24.
        EXPECT_EQ(ReadOptionsFile(), 1) << size;
        g_pfnApplyVolumeOption = nullptr;
        EXPECT_EQ(g_iVolumeApplied, 1) << size;
        size_t used = size < GAMEOPTIONS_SIZE ? size : GAMEOPTIONS_SIZE;
        // A 1-byte file replaces only the low byte of the first field and leaves 55 default bytes;
        // of a 60-byte file the last four are ignored.
        std::string want = file.substr(0, used) + kDefaultBytes.substr(used);
        EXPECT_EQ(RecordBytes(g_Options), want) << "file of " << size << " bytes";
    }
}

TEST(Options, TwentyByteFileSetsOnlyTheFirstFiveFields) {
    TempCwd cwd;
    std::filesystem::create_directory("saves");
    std::string file(20, '\0');
    file[0] = 0;   // music off
    file[4] = 0;   // effects off
    file[8] = 9;
    TempCwd::Write("saves/kestrane.opt", file);
    g_iOptionsDepthFormat = 80;
    // g_Options is not prepared here, so the values expected beyond byte 19 must be defaults that
    // LoadOptions sets itself before the file goes over them.
    LoadOptions();
    EXPECT_EQ(g_Options.m_bMusic, 0);
    EXPECT_EQ(g_Options.m_bSoundFx, 0);
    EXPECT_EQ(g_Options.m_bSpare08, 9);
    EXPECT_EQ(g_Options.m_iSpare14, 2);  // offset 20: beyond the file
    EXPECT_EQ(g_Options.m_iVolume, 100);
    EXPECT_EQ(g_Options.m_iShadowMode, 0);
    EXPECT_EQ(g_Options.m_iInfoPanelSize, 1);
}

TEST(Options, MissingFileKeepsDefaultsAndSkipsVolume) {
    TempCwd cwd;
    g_iOptionsDepthFormat = 71;
    g_iVolumeApplied = 0;
    g_pfnApplyVolumeOption = CountVolume;
    LoadOptions();
    g_pfnApplyVolumeOption = nullptr;
    // Without a file the callback must not run, unlike with an empty file, while the defaults for
    // the depth format still arrive.
    EXPECT_EQ(g_iVolumeApplied, 0);
    GameOptions d;
    SetDefaultOptions(&d, 71);
    EXPECT_EQ(RecordBytes(g_Options), RecordBytes(d));
}

TEST(Options, RoundTripOfAll56BytesIncludingPadding) {
    TempCwd cwd;
    std::filesystem::create_directory("saves");
    std::string file = Pattern(GAMEOPTIONS_SIZE, 200);
    // Guards the point of the test: a zero here would hide a lost padding byte. The pattern gives
    // 200 + 47 * 7 = 529, which is 17 modulo 256.
    ASSERT_NE(file[47], 0);
    TempCwd::Write("saves/kestrane.opt", file);
    SetDefaultOptions(&g_Options, 0);
    ASSERT_EQ(ReadOptionsFile(), 1);
    // With the original gone, the bytes compared at the end can only come from the save.
    std::filesystem::remove("saves/kestrane.opt");
    ASSERT_EQ(SaveOptionsFile(), 1);
    EXPECT_EQ(TempCwd::Read("saves/kestrane.opt"), file);
}

TEST(Options, SaveReplacesTheFileAndLeavesNoTemporary) {
    TempCwd cwd;
    std::filesystem::create_directory("saves");
    TempCwd::Write("saves/kestrane.opt", std::string(56, 'x'));
    SetDefaultOptions(&g_Options, 0);
    ASSERT_EQ(SaveOptionsFile(), 1);
    EXPECT_EQ(TempCwd::Read("saves/kestrane.opt"), RecordBytes(g_Options));
    int n = 0;
    // Counts every entry, so a leftover temporary file would make it two.
    for (const auto& e : std::filesystem::directory_iterator("saves")) (void)e, ++n;
    EXPECT_EQ(n, 1);
}

TEST(Options, FailedSaveLosesNothing) {
    TempCwd cwd;
    SetDefaultOptions(&g_Options, 0);
    // No saves folder: nothing is written, the caller hears 0.
    EXPECT_EQ(SaveOptionsFile(), 0);
    // The save must not create the folder either.
    EXPECT_FALSE(std::filesystem::exists("saves"));
    // The target is a folder: the rename fails, the folder and its contents stay, no temporary.
    std::filesystem::create_directories("saves/kestrane.opt");
    // The file inside shows afterwards that the folder was neither emptied nor replaced.
    TempCwd::Write("saves/kestrane.opt/keep", "k");
    EXPECT_EQ(SaveOptionsFile(), 0);
    EXPECT_EQ(TempCwd::Read("saves/kestrane.opt/keep"), "k");
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("saves")) (void)e, ++n;
    // The single entry is the folder that stands in the target's place.
    EXPECT_EQ(n, 1);
}

}  // namespace
