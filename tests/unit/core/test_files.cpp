// Game paths, whole-file reads, safe writes and the registry stand-in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/utils.h"
#include "platform/win/files.h"
#include "platform/win/registry.h"
#include "temp_dir.h"

namespace {

// Runs the file helpers and the registry functions against real files on disk. Each test builds
// what it needs under a TempCwd, passes game-style paths with backslashes and loose letter case,
// and compares the result with what the disk holds. The Registry fixture also points
// XDG_CONFIG_HOME at the temporary folder, so the registry file is created there and goes away
// with it.
TEST(Files, ResolveGamePath) {
    TempCwd cwd;
    TempCwd::Write("interface/Font1E.tga", "f");
    TempCwd::Write("Level/football.obj", "o");
    // Two names that differ only in case, so the file system must be case-sensitive. BALL.x
    // matches both when case is ignored; 'B' sorts before 'b', which makes Ball.x the lowest name.
    TempCwd::Write("xdata/Ball.x", "b1");
    TempCwd::Write("xdata/ball.X", "b2");
    std::filesystem::create_directory("saves");
    struct Row {
        const char* game;
        const char* want;
    };
    const Row kRows[] = {
        {"interface\\Font1E.tga", "interface/Font1E.tga"},   // exact
        {"INTERFACE\\font1e.TGA", "interface/Font1E.tga"},   // each component ignoring case
        {"level\\FOOTBALL.OBJ", "Level/football.obj"},
        {"xdata\\Ball.x", "xdata/Ball.x"},                   // exact beats the other spelling
        {"xdata\\BALL.x", "xdata/Ball.x"},                   // several matches: the lowest name
        {"SAVES\\kestrane.opt", "saves/kestrane.opt"},       // a new file in a known folder
        {"nofolder\\Sub\\x.txt", "nofolder/Sub/x.txt"},      // nothing to match: as written
        {".\\interface\\font1E.tga", "./interface/Font1E.tga"},
        {"", ""},
    };
    for (const Row& r : kRows) EXPECT_EQ(ResolveGamePath(r.game), r.want) << r.game;
    EXPECT_EQ(ResolveGamePath(nullptr), "");
    // An absolute path with forward slashes goes through the same matching: only the parts spelled
    // differently on disk change.
    EXPECT_EQ(ResolveGamePath((cwd.Dir() + "/INTERFACE/font1e.tga").c_str()), cwd.Dir() + "/interface/Font1E.tga");
}

TEST(Files, ExistenceIsForFilesOnly) {
    TempCwd cwd;
    TempCwd::Write("dat/debug.dat", "");
    // A folder with a file-like name, so existing as a file is told apart from merely existing.
    std::filesystem::create_directories("dat/window.dat");
    EXPECT_TRUE(FileExists("dat\\debug.dat"));
    EXPECT_TRUE(FileExists("DAT\\DEBUG.DAT"));
    EXPECT_FALSE(FileExists("dat\\window.dat"));
    EXPECT_FALSE(FileExists("dat\\low.dat"));
    EXPECT_FALSE(FileExists(nullptr));
}

TEST(Files, ReadWholeFileBounded) {
    TempCwd cwd;
    TempCwd::Write("a.bin", std::string("0123456789"));
    std::vector<uint8_t> out;
    // Starts as true so that the false expected below must have been written by the call.
    bool bCut = true;
    ASSERT_TRUE(ReadWholeFile("A.BIN", out, 100, &bCut));
    EXPECT_EQ(out.size(), 10u);
    EXPECT_FALSE(bCut);
    // A limit of 4 on a 10-byte file still succeeds: the first four bytes are delivered and only
    // the flag reports the cut.
    ASSERT_TRUE(ReadWholeFile("a.bin", out, 4, &bCut));
    EXPECT_EQ(std::string(out.begin(), out.end()), "0123");
    EXPECT_TRUE(bCut);
    EXPECT_FALSE(ReadWholeFile("missing.bin", out));
    // The vector held "0123" from the call before, so a failed read has to empty it.
    EXPECT_TRUE(out.empty());
}

TEST(Files, ReadWholeFileBlock) {
    TempCwd cwd;
    TempCwd::Write("list.txt", "abc");
    TempCwd::Write("empty.txt", "");
    // -7 can be no file's size, so it shows whether the call wrote the size at all. A missing file
    // sets 0 and an empty one leaves -7, though both return null.
    int32_t iSize = -7;
    char* p = static_cast<char*>(ReadWholeFile("list.txt", &iSize));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(iSize, 3);
    EXPECT_EQ(std::string(p, 3), "abc");
    EXPECT_EQ(p[3], 0);  // a terminator beyond the file's bytes, for the text parsers
    // The block belongs to the caller until it is handed back here.
    FreeWholeFile(p);
    iSize = -7;
    EXPECT_EQ(ReadWholeFile("missing.txt", &iSize), nullptr);
    EXPECT_EQ(iSize, 0);
    iSize = -7;
    EXPECT_EQ(ReadWholeFile("empty.txt", &iSize), nullptr);
    EXPECT_EQ(iSize, -7);  // left unchanged after failures other than opening

    // This variant returns its result through two globals, which stay set until FreeShaderFile;
    // that call also resets the pointer to null.
    ASSERT_TRUE(ReadShaderFile("list.txt"));
    EXPECT_EQ(g_iShaderFileSize, 3);
    EXPECT_EQ(std::string(g_pShaderFileData, 3), "abc");
    FreeShaderFile();
    EXPECT_EQ(g_pShaderFileData, nullptr);
    EXPECT_FALSE(ReadShaderFile("missing.txt"));
}

TEST(Files, WriteFileAtomic) {
    TempCwd cwd;
    std::filesystem::create_directory("Saves");
    ASSERT_TRUE(WriteFileAtomic("saves\\Sav1.sav", "new", 3));
    EXPECT_EQ(TempCwd::Read("Saves/Sav1.sav"), "new");
    ASSERT_TRUE(WriteFileAtomic("SAVES\\sav1.SAV", "newer", 5));  // replaces the same file
    EXPECT_EQ(TempCwd::Read("Saves/Sav1.sav"), "newer");
    // A missing folder is not created for the caller: the write fails.
    EXPECT_FALSE(WriteFileAtomic("nofolder\\x.sav", "x", 1));
    EXPECT_FALSE(WriteFileAtomic("", "x", 1));
    // One entry in the folder proves two things: the differently cased path reached the same file,
    // and no temporary file stayed behind.
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("Saves")) (void)e, ++n;
    EXPECT_EQ(n, 1);
}

TEST(Files, FindMediaFile) {
    TempCwd cwd;
    TempCwd::Write("xdata/dummy.x", "local");
    TempCwd::Write("media/xdata/dummy.x", "media");
    TempCwd::Write("media/xdata/only.x", "media");
    SetMediaRootForTests("media\\");
    char szPath[MAX_PATH_CHARS];
    // The local copy wins over the one under the media root, and the path comes back as it was
    // passed, not respelled for the disk.
    EXPECT_EQ(FindMediaFile(szPath, "xdata\\dummy.x"), S_OK);
    EXPECT_STREQ(szPath, "xdata\\dummy.x");
    EXPECT_EQ(FindMediaFile(szPath, "xdata\\only.x"), S_OK);
    EXPECT_STREQ(szPath, "media\\xdata\\only.x");
    // On failure the buffer still receives the requested name.
    EXPECT_EQ(FindMediaFile(szPath, "xdata\\none.x"), E_FAIL);
    EXPECT_STREQ(szPath, "xdata\\none.x");
    // A combined path that does not fit in 260 characters is not found.
    std::string longName(MAX_PATH_CHARS - 3, 'n');
    // 257 characters would fit alone, but with the 6 of "media\" they make 263, more than the 259
    // that leave room for the terminator.
    EXPECT_EQ(FindMediaFile(szPath, longName.c_str()), E_FAIL);
    std::string tooLong(400, 'n');
    EXPECT_EQ(FindMediaFile(szPath, tooLong.c_str()), E_FAIL);
    // A name of 400 characters is cut to 259 plus the terminator, even though the call fails.
    EXPECT_EQ(std::strlen(szPath), static_cast<size_t>(MAX_PATH_CHARS - 1));
    EXPECT_EQ(FindMediaFile(nullptr, "x"), E_INVALIDARG);
    EXPECT_EQ(FindMediaFile(szPath, nullptr), E_INVALIDARG);
    // The root outlives the test, so it is reset for the ones that follow.
    SetMediaRootForTests(nullptr);
}

// Redirects the config folder for one test and puts the variable back afterwards. m_cwd is a
// member, so its folder exists before SetUp and is deleted only after TearDown.
class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Kept apart from m_old because an unset variable and an empty one must be restored
        // differently.
        m_bHadOld = old != nullptr;
        // Copied, since the setenv below may invalidate the pointer getenv returned.
        if (old) m_old = old;
        setenv("XDG_CONFIG_HOME", m_cwd.Dir().c_str(), 1);
    }
    void TearDown() override {
        if (m_bHadOld) setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    }
    TempCwd m_cwd;
    bool m_bHadOld = false;
    std::string m_old;
};

TEST_F(Registry, InstallPathIsWrittenUnderTheConfigFolder) {
    EXPECT_EQ(RegistryFilePath(), m_cwd.Dir() + "/kestrane/registry");
    ASSERT_TRUE(RegWriteInstallPath("/games/kestrane\tdata"));
    ASSERT_TRUE(RegWriteInstallPath("/games/kestrane"));  // replaced, not added
    std::string file = TempCwd::Read(RegistryFilePath());
    EXPECT_NE(file.find("/games/kestrane"), std::string::npos);
    EXPECT_EQ(file.find("\tdata"), std::string::npos);
    char sz[64];
    // RegWriteInstallPath takes no key, so this read shows which key and value name it stores the
    // path under.
    EXPECT_TRUE(RegReadString("software\\quendrix\\KESTRANE", "path", sz, sizeof(sz), "none"));
    EXPECT_STREQ(sz, "/games/kestrane");
}

TEST_F(Registry, ValuesOfEachKindWithDefaults) {
    const uint8_t kGuid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 255};
    const uint8_t kZero[16] = {};
    ASSERT_TRUE(RegWriteDword("Software\\Test", "Count", 0xDEADBEEF));
    ASSERT_TRUE(RegWriteBinary16("Software\\Test", "Guid", kGuid));
    ASSERT_TRUE(RegWriteString("Software\\Test", "Name", "line1\nline2\\"));
    uint32_t u = 0;
    EXPECT_TRUE(RegReadDword("Software\\Test", "Count", &u, 5));
    EXPECT_EQ(u, 0xDEADBEEFu);
    EXPECT_FALSE(RegReadDword("Software\\Test", "Missing", &u, 5));
    EXPECT_EQ(u, 5u);
    EXPECT_FALSE(RegReadDword("Software\\Test", "Name", &u, 6));  // another kind
    EXPECT_EQ(u, 6u);
    uint8_t g[16];
    EXPECT_TRUE(RegReadBinary16("Software\\Test", "Guid", g, kZero));
    EXPECT_EQ(std::memcmp(g, kGuid, 16), 0);
    EXPECT_FALSE(RegReadBinary16("Software\\Test", "None", g, kGuid));
    EXPECT_EQ(std::memcmp(g, kGuid, 16), 0);
    char sz[8];
    EXPECT_TRUE(RegReadString("Software\\Test", "Name", sz, sizeof(sz), ""));
    // Eight bytes hold seven characters and the terminator: five of "line1", the line feed and one
    // "l". A cut string still counts as found.
    EXPECT_STREQ(sz, "line1\nl");  // cut to fit
    // The media folder is never there: it reads as empty.
    EXPECT_STREQ(GetMediaRootPath(), "");
}

}  // namespace
