// Two copies of the built program, each in a data folder of its own, play a network match on
// this machine as two people would: everything goes in as mouse and keys through the program's
// test control line (the environment opens it), aimed at the dialogs' own widgets and the
// screens' own items, and the test only looks at what comes back: frames, the screen number and
// the match state's hash. Nothing leaves the loopback network: the host listens on ports the test
// chose and the local search broadcasts to 127.255.255.255.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/screens.h"
#include "Game/frontend/main_menu.h"
#include "tests/support/driver.h"
#include "tests/support/frame_shot.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int GAMEMODE_NETWORK = 134;   // the game-mode menu's network match item
constexpr auto STEP_LIMIT = 30s;        // any one step of the road

// A free port for TCP and UDP alike on the loopback network (the system's pick, let go again).
uint16_t FreePort()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int t = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        bind(t, reinterpret_cast<sockaddr*>(&a), sizeof a);
        getsockname(t, reinterpret_cast<sockaddr*>(&a), &len);
        const uint16_t port = ntohs(a.sin_port);
        const int u = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in b{};
        b.sin_family = AF_INET;
        b.sin_addr.s_addr = htonl(INADDR_ANY);
        b.sin_port = htons(port);
        const bool udpFree = bind(u, reinterpret_cast<sockaddr*>(&b), sizeof b) == 0;
        close(u);
        close(t);
        if (udpFree)
            return port;
    }
    return 0;
}

// What the program says about itself: "key=value" pairs.
struct GameState {
    std::map<std::string, std::string> v;
    bool ok = false;
    int Int(const std::string& k) const
    {
        auto it = v.find(k);
        return it == v.end() ? -1 : std::atoi(it->second.c_str());
    }
    std::string Str(const std::string& k) const
    {
        auto it = v.find(k);
        return it == v.end() ? std::string() : it->second;
    }
    int Screen() const { return Int("screen"); }
    bool InDialog() const { return Int("dialog") == 1; }
};

struct Rect {
    int l = 0, t = 0, r = 0, b = 0;
    int Cx() const { return (l + r) / 2; }
    int Cy() const { return (t + b) / 2; }
};

// One running copy of the program, with its own data folder and control line.
class GameProcess {
public:
    explicit GameProcess(std::string name) : m_Name(std::move(name)) {}
    ~GameProcess() { Stop(); }

    const std::string& Name() const { return m_Name; }
    const fs::path& Folder() const { return m_Folder; }
    bool Failed() const { return !m_Why.empty(); }
    const std::string& Why() const { return m_Why; }

    // The data folder: every shipped entry linked in, a dat folder of its own with the window
    // and network flags, an empty saves folder and a settings folder of its own.
    bool Start(const std::string& netSetting, const fs::path& shotDir)
    {
        m_ShotDir = shotDir;
        std::error_code ec;
        const fs::path shipped = fs::current_path(ec);
        std::string pattern = (fs::temp_directory_path() / ("kestrane_" + m_Name + "_XXXXXX")).string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        if (!mkdtemp(buf.data()))
            return Fail("no data folder");
        m_Folder = buf.data();
        for (const fs::directory_entry& e : fs::directory_iterator(shipped, ec)) {
            const std::string n = e.path().filename().string();
            if (n != "saves" && n != "dat")
                fs::create_symlink(e.path(), m_Folder / n, ec);
        }
        fs::create_directory(m_Folder / "dat", ec);
        for (const fs::directory_entry& e : fs::directory_iterator(shipped / "dat", ec))
            fs::create_symlink(e.path(), m_Folder / "dat" / e.path().filename(), ec);
        for (const char* flag : {"window.dat", "multi.dat"})
            std::fclose(std::fopen((m_Folder / "dat" / flag).c_str(), "w"));
        fs::create_directory(m_Folder / "saves", ec);
        fs::create_directory(m_Folder / "config", ec);

        const std::string sock = (m_Folder / "control").string();
        m_iListen = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock.c_str());
        if (bind(m_iListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(m_iListen, 1) != 0)
            return Fail("no control socket at " + sock);

        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string s = *e;
            if (s.rfind("KESTRANE_", 0) != 0 && s.rfind("XDG_CONFIG_HOME=", 0) != 0)
                env.push_back(s);
        }
        env.push_back("SDL_VIDEODRIVER=offscreen");
        env.push_back("SDL_AUDIODRIVER=dummy");
        env.push_back("XDG_CONFIG_HOME=" + (m_Folder / "config").string());
        env.push_back("KESTRANE_TEST_CONTROL=" + sock);
        env.push_back("KESTRANE_TEST_NET=" + netSetting);
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string exe = KESTRANE_PROGRAM;
        char* argv[] = {exe.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, m_Folder.c_str());
        const int rc = posix_spawn(&m_Pid, exe.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            return Fail("the program did not start: " + exe);
        pollfd p{m_iListen, POLLIN, 0};
        const auto end = Clock::now() + STEP_LIMIT;
        while (poll(&p, 1, 50) == 0) {
            if (Clock::now() > end || Exited())
                return Fail("the program never opened its control line");
        }
        m_iConn = accept(m_iListen, nullptr, nullptr);
        return m_iConn >= 0 || Fail("no control connection");
    }

    // True once the process has ended (its exit status kept).
    bool Exited()
    {
        if (m_Pid <= 0)
            return true;
        int status = 0;
        if (waitpid(m_Pid, &status, WNOHANG) == m_Pid) {
            m_Pid = -1;
            m_iExit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            return true;
        }
        return false;
    }
    int ExitCode() const { return m_iExit; }

    void Stop()
    {
        if (m_iConn >= 0)
            close(m_iConn);
        if (m_iListen >= 0)
            close(m_iListen);
        m_iConn = m_iListen = -1;
        if (m_Pid > 0 && !Exited()) {
            kill(m_Pid, SIGTERM);
            const auto end = Clock::now() + 5s;
            while (!Exited() && Clock::now() < end)
                std::this_thread::sleep_for(10ms);
            if (!Exited()) {
                kill(m_Pid, SIGKILL);
                waitpid(m_Pid, nullptr, 0);
                m_Pid = -1;
            }
        }
        std::error_code ec;
        if (!m_Folder.empty())
            fs::remove_all(m_Folder, ec);
        m_Folder.clear();
    }

    // One request, one answer line (empty on failure: the process is marked failed).
    std::string Ask(const std::string& line)
    {
        if (Failed() || m_iConn < 0)
            return std::string();
        const std::string out = line + "\n";
        if (send(m_iConn, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size())) {
            Fail("the control line closed at \"" + line + "\"");
            return std::string();
        }
        const auto end = Clock::now() + STEP_LIMIT;
        size_t eol;
        while ((eol = m_strIn.find('\n')) == std::string::npos) {
            pollfd p{m_iConn, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) {
                char buf[4096];
                const ssize_t n = recv(m_iConn, buf, sizeof buf, 0);
                if (n <= 0) {
                    Fail("the control line closed waiting for \"" + line + "\"");
                    return std::string();
                }
                m_strIn.append(buf, static_cast<size_t>(n));
            } else if (Clock::now() > end) {
                Fail("no answer to \"" + line + "\" (the program is stuck)");
                return std::string();
            }
        }
        std::string answer = m_strIn.substr(0, eol);
        m_strIn.erase(0, eol + 1);
        return answer;
    }

    GameState State()
    {
        GameState s;
        std::istringstream in(Ask("state"));
        std::string kv;
        while (in >> kv) {
            const size_t eq = kv.find('=');
            if (eq != std::string::npos)
                s.v[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        s.ok = !s.v.empty();
        if (s.ok)
            m_Last = s;
        return s;
    }
    const GameState& Last() const { return m_Last; }

    // Polls the state until pred holds; a miss marks the process failed with the step's name.
    bool WaitFor(const std::string& step, const std::function<bool(const GameState&)>& pred,
                 std::chrono::seconds limit = STEP_LIMIT)
    {
        const auto end = Clock::now() + limit;
        while (!Failed()) {
            const GameState s = State();
            if (s.ok && pred(s))
                return true;
            if (Clock::now() > end)
                return Fail("step \"" + step + "\" not reached");
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
    // Waits until everything sent went in and the frames after it were drawn.
    bool Settle(const std::string& step, int frames = 2)
    {
        const GameState s = State();
        const long long from = std::atoll(s.Str("frames").c_str());
        return WaitFor(step + " (input taken)", [&](const GameState& t) {
            return t.Int("pending") == 0 && std::atoll(t.Str("frames").c_str()) >= from + frames + 1;
        });
    }

    // A screen item: visible, its bounds and its text.
    bool Sprite(int i, Rect* r, std::string* text = nullptr, bool* clickable = nullptr)
    {
        std::istringstream in(Ask("sprite " + std::to_string(i)));
        std::string word;
        int vis = 0, click = 0;
        if (!(in >> word) || word != "sprite" || !(in >> vis >> click >> r->l >> r->t >> r->r >> r->b))
            return false;
        if (text) {
            std::getline(in, *text);
            if (!text->empty() && (*text)[0] == ' ')
                text->erase(0, 1);
        }
        if (clickable)
            *clickable = click != 0;
        return vis != 0;
    }
    bool ClickSprite(const std::string& step, int i)
    {
        Rect r;
        bool clickable = false;
        if (!WaitFor(step + " (item " + std::to_string(i) + " shown)",
                     [&](const GameState&) { return Sprite(i, &r, nullptr, &clickable) && clickable; }))
            return false;
        Do("click " + std::to_string(r.Cx()) + " " + std::to_string(r.Cy()));
        return Settle(step);
    }

    void Do(const std::string& line)
    {
        const std::string a = Ask(line);
        if (!Failed() && a != "ok")
            Fail("\"" + line + "\" answered \"" + a + "\"");
    }
    void Key(SDL_Keycode key, uint16_t mod = 0) { Do("key " + std::to_string(key) + " " + std::to_string(mod)); }
    void Type(const std::string& text) { Do("type " + text); }

    // The frame as it is now, also kept as a PNG beside the test's other pictures.
    FrameShot Shot(const std::string& tag)
    {
        FrameShot f;
        const fs::path raw = m_Folder / "shot.rgba";
        std::istringstream in(Ask("shot " + raw.string()));
        std::string word;
        if (!(in >> word >> f.w >> f.h) || word != "shot") {
            Fail("no frame for " + tag);
            return f;
        }
        f.rgba.resize(static_cast<size_t>(f.w) * f.h * 4);
        if (FILE* fp = std::fopen(raw.c_str(), "rb")) {
            const size_t n = std::fread(f.rgba.data(), 1, f.rgba.size(), fp);
            std::fclose(fp);
            if (n != f.rgba.size())
                f.rgba.clear();
        }
        for (size_t i = 3; i < f.rgba.size(); i += 4)
            f.rgba[i] = 255;
        if (!m_ShotDir.empty() && !f.rgba.empty())
            WritePngFile((m_ShotDir / (m_Name + "_" + tag + ".png")).string(), f.rgba.data(), f.w, f.h);
        return f;
    }

    bool Fail(const std::string& why)
    {
        if (m_Why.empty())
            m_Why = m_Name + ": " + why + " (last screen " + std::to_string(m_Last.Screen()) + ", in a dialog " +
                    std::to_string(m_Last.Int("dialog")) + ")";
        return false;
    }

private:
    std::string m_Name;
    fs::path m_Folder, m_ShotDir;
    pid_t m_Pid = -1;
    int m_iExit = -1;
    int m_iListen = -1, m_iConn = -1;
    std::string m_strIn, m_Why;
    GameState m_Last;
};

// A dialog's frame: the dimmed game behind it and the dialog's own panel, many colours.
void ExpectDialogDrawn(GameProcess& g, const std::string& tag)
{
    const FrameShot f = g.Shot(tag);
    ASSERT_FALSE(f.rgba.empty()) << g.Name() << ": no frame of " << tag;
    EXPECT_GT(f.Colours(), 8u) << g.Name() << ": the frame of " << tag << " is blank";
}

// Title, main menu, Play, the network match: the connect wizard's first page shows.
void ToTheWizard(GameProcess& g)
{
    // The logo, then the picture: a click skips each.
    ASSERT_TRUE(g.WaitFor("the title", [](const GameState& s) {
        return s.Screen() == SCREEN_TITLE || s.Screen() == SCREEN_MAINMENU;
    })) << g.Why();
    for (int i = 0; i < 2 && g.State().Screen() == SCREEN_TITLE; ++i) {
        g.Do("click 400 300");
        g.Settle("the title skipped");
    }
    ASSERT_TRUE(g.WaitFor("the main menu", [](const GameState& s) { return s.Screen() == SCREEN_MAINMENU; }))
        << g.Why();
    ASSERT_TRUE(g.ClickSprite("Play", MAINMENU_PLAY)) << g.Why();
    ASSERT_TRUE(g.WaitFor("the game-mode menu", [](const GameState& s) { return s.Screen() == SCREEN_GAMEMODE; }))
        << g.Why();
    ASSERT_TRUE(g.ClickSprite("network match", GAMEMODE_NETWORK)) << g.Why();
    ASSERT_TRUE(g.WaitFor("the connect wizard", [](const GameState& s) { return s.InDialog(); })) << g.Why();
}

class NetProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_ShotDir = fs::current_path().parent_path() / "net_program_shots";
        std::error_code ec;
        fs::create_directories(m_ShotDir, ec);
        const uint16_t session = FreePort(), enumPort = FreePort();
        ASSERT_TRUE(session && enumPort && session != enumPort) << "no free loopback ports";
        m_Net = std::to_string(session) + " " + std::to_string(enumPort) + " 127.255.255.255";
    }
    fs::path m_ShotDir;
    std::string m_Net;
};

}  // namespace

TEST_F(NetProgram, BothProgramsReachTheConnectWizardFromTheirMenus)
{
    GameProcess host("host"), guest("guest");
    ASSERT_TRUE(host.Start(m_Net, m_ShotDir)) << host.Why();
    ASSERT_TRUE(guest.Start(m_Net, m_ShotDir)) << guest.Why();
    ToTheWizard(host);
    ToTheWizard(guest);
    ExpectDialogDrawn(host, "wizard_connections");
    ExpectDialogDrawn(guest, "wizard_connections");
}
