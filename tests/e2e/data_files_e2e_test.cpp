// A game that cannot run says so and ends: the shipped program started with no display, from a
// wrong folder, or with a data file it needs missing or damaged, must exit with a failure code
// and name what is wrong on standard error instead of running on unseen or half drawn. A level
// file (the players' model) is only read on the way into a match, so that case is played in
// this process up to the loading screen with real clicks.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/core/random.h"
#include "engine/interface_items.h"
#include "engine/screens.h"
#include "Game/frontend/main_menu.h"
#include "Game/frontend/squad_editor.h"
#include "Game/game_screens.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_state.h"
#include "platform/win/sdl/msgbox.h"
#include "tests/support/driver.h"
#include "tests/support/frame_shot.h"
#include "tests/support/match_test.h"

namespace {

namespace fs = std::filesystem;

// A copy of the shipped data folder made of links, in which one file (a path below the folder,
// '/'-separated) is missing or holds garbage; the folders on its way are real folders, so the
// shipped files are never touched. An empty name gives an empty folder (a wrong folder).
class DamagedDataFolder {
public:
    enum Damage { MISSING, GARBAGE };
    DamagedDataFolder(const std::string& rel, Damage damage)
    {
        const fs::path shipped = fs::absolute(KESTRANE_DATA_DIR);
        std::string pattern = (fs::temp_directory_path() / "kestrane_damaged_XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        if (!mkdtemp(buf.data()))
            return;
        m_Path = buf.data();
        if (rel.empty())
            return;
        const fs::path target(rel);
        fs::path from = shipped, to = m_Path;
        for (auto part = target.begin(); part != target.end(); ++part) {
            std::error_code ec;
            for (const fs::directory_entry& e : fs::directory_iterator(from, ec)) {
                const std::string name = e.path().filename().string();
                if (name == part->string() || name == "saves")
                    continue;
                fs::create_symlink(e.path(), to / name, ec);
            }
            if (std::next(part) == target.end())
                break;
            from /= *part;
            to /= *part;
            fs::create_directory(to, ec);
        }
        fs::create_directory(m_Path / "saves");
        if (damage == GARBAGE)
            std::ofstream(m_Path / target, std::ios::binary) << "\x01\x02 this is no data file \xff\xfe\x7f";
    }
    ~DamagedDataFolder()
    {
        std::error_code ec;
        if (!m_Path.empty())
            fs::remove_all(m_Path, ec);
    }
    const fs::path& Path() const { return m_Path; }

private:
    fs::path m_Path;
};

struct RunResult {
    bool exited = false;   // ended on its own (not killed by the guard)
    int code = -1;
    std::string err;
};

// Runs the shipped program in `dir` with the environment changed as given (a null value unsets
// the name). The guard stops a program that is still running after a minute: it carried on.
RunResult RunGame(const fs::path& dir, const std::vector<std::pair<const char*, const char*>>& env)
{
    RunResult r;
    const fs::path errFile = dir / "stderr.txt";
    const fs::path config = dir / "config";
    fs::create_directories(config);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(120);
        int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int nul = open("/dev/null", O_RDWR);
        if (fd < 0 || nul < 0)
            _exit(121);
        dup2(fd, 2);
        dup2(nul, 1);
        dup2(nul, 0);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        for (const auto& [name, value] : env) {
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
        execl(KESTRANE_GAME_BIN, KESTRANE_GAME_BIN, (char*)nullptr);
        _exit(122);
    }
    if (pid < 0)
        return r;
    int status = 0;
    for (int i = 0; i < 600; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            r.exited = true;
            break;
        }
        usleep(100 * 1000);
    }
    if (!r.exited) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    } else if (WIFEXITED(status)) {
        r.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        r.code = 128 + WTERMSIG(status);
    }
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    return r;
}

TEST(ShippedProgram, WithNoDisplayItSaysSoAndEnds)
{
    DamagedDataFolder folder("no-such-file", DamagedDataFolder::MISSING);   // the whole data, linked
    ASSERT_FALSE(folder.Path().empty());
    RunResult r = RunGame(folder.Path(), {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr}});
    ASSERT_TRUE(r.exited) << "the game ran on with no display to show it";
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("needs a display"), std::string::npos) << r.err;
}

// Each file the game cannot start without, missing and damaged, and the game started from a
// folder that is not its data folder: a failure code, the file's name on standard error.
TEST(ShippedProgram, AMissingOrDamagedStartUpFileIsNamedAndTheGameEnds)
{
    struct Case {
        const char* file;   // '/'-separated, "" for an empty folder
        DamagedDataFolder::Damage damage;
        const char* named;  // as the game names it
    };
    const Case cases[] = {
        {"english.txt", DamagedDataFolder::MISSING, "english.txt"},
        {"english.txt", DamagedDataFolder::GARBAGE, "english.txt"},
        {"", DamagedDataFolder::MISSING, "english.txt"},
        {"interface/Font1E.tga", DamagedDataFolder::MISSING, "interface\\Font1E.tga"},
        {"interface/Font1G.tga", DamagedDataFolder::GARBAGE, "interface\\Font1G.tga"},
        {"shader/morph.nvv", DamagedDataFolder::MISSING, "shader\\morph.nvv"},
        {"shader/morph.nvv", DamagedDataFolder::GARBAGE, "shader\\morph.nvv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.damage == DamagedDataFolder::MISSING ? " missing" : " damaged"));
        DamagedDataFolder folder(c.file, c.damage);
        ASSERT_FALSE(folder.Path().empty());
        RunResult r = RunGame(folder.Path(), {{"SDL_VIDEODRIVER", "offscreen"}});
        ASSERT_TRUE(r.exited) << "the game carried on: " << r.err;
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find(std::string("the data file ") + c.named + " is missing or damaged"), std::string::npos)
            << r.err;
    }
}

// The game walked to the loading screen by a player's clicks, in a data folder whose players'
// model is missing or damaged: the framework's error box names the file and the game ends
// instead of starting a match with nobody on the pitch.
class LevelFileTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_Driver.Running() || GameAppExists())
            m_Driver.Stop();
        std::error_code ec;
        if (!m_Previous.empty())
            fs::current_path(m_Previous, ec);
    }

    GameDriver m_Driver;
    fs::path m_Previous = fs::current_path();
};

TEST_F(LevelFileTest, AMissingOrDamagedPlayerModelIsNamedAndTheGameEnds)
{
    for (DamagedDataFolder::Damage damage : {DamagedDataFolder::MISSING, DamagedDataFolder::GARBAGE}) {
        SCOPED_TRACE(damage == DamagedDataFolder::MISSING ? "missing" : "damaged");
        DamagedDataFolder folder("xdata/player.x", damage);
        ASSERT_FALSE(folder.Path().empty());
        fs::current_path(folder.Path());
        ASSERT_TRUE(StartTheGame(m_Driver));
        ASSERT_TRUE(SkipTitleToMainMenu(m_Driver));
        ASSERT_TRUE(MainMenuToFriendlyLoading(m_Driver));
        bool reachedMatch = false;
        for (int f = 0; f < 3000 && !m_Driver.Quit(); ++f) {
            if (!m_Driver.RunFrame(1.0 / 25.0))
                m_Driver.Pump();
            reachedMatch = reachedMatch || g_iScreen == SCREEN_MATCH;
        }
        EXPECT_FALSE(reachedMatch) << "a match started without its players";
        EXPECT_TRUE(m_Driver.Quit()) << "the game went on";
        EXPECT_EQ(m_Driver.ExitCode(), 1);
        bool named = false;
        for (const RecordedBox& b : WinRecordedBoxes())
            named = named || b.text.find("xdata\\player.x is missing or damaged") != std::string::npos;
        EXPECT_TRUE(named) << "no error box named the file";
        m_Driver.Stop();
        fs::current_path(m_Previous);
    }
}

}  // namespace
