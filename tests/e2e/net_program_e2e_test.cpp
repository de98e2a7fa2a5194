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

#include <algorithm>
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
#include "Game/frontend/save_slots.h"
#include "Game/frontend/squad_editor.h"
#include "Game/match/sim/match_items.h"
#include "Game/match/sim/match_records.h"
#include "tests/support/driver.h"
#include "tests/support/frame_shot.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int GAMEMODE_NETWORK = 134;   // the game-mode menu's network match item
constexpr auto STEP_LIMIT = 30s;        // any one step of the road
constexpr int SETUP_MINUTES = 43;       // the network set-up screen's minutes per half
constexpr int SETUP_START = 120;        // and its start item
constexpr int TURNS_A_SIDE = 10;
constexpr const char* kHostName = "Hector";
constexpr const char* kGuestName = "Gwen";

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
    // Polls the state until pred holds or the time is up (no failure: the caller decides).
    bool Poll(const std::function<bool(const GameState&)>& pred, std::chrono::seconds limit)
    {
        const auto end = Clock::now() + limit;
        while (!Failed() && Clock::now() < end) {
            const GameState s = State();
            if (s.ok && pred(s))
                return true;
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

    // A dialog widget by its label, where the last frame drew it.
    bool Widget(const std::string& label, Rect* r = nullptr)
    {
        std::istringstream in(Ask("widget " + label));
        std::string word;
        int x = 0, y = 0, w = 0, h = 0;
        if (!(in >> word >> x >> y >> w >> h) || word != "widget")
            return false;
        if (r)
            *r = Rect{x, y, x + w, y + h};
        return true;
    }
    bool ClickAt(const std::string& step, int x, int y)
    {
        Do("click " + std::to_string(x) + " " + std::to_string(y));
        return Settle(step);
    }
    bool ClickWidget(const std::string& step, const std::string& label)
    {
        Rect r;
        if (!WaitFor(step + " (\"" + label + "\" shown)", [&](const GameState&) { return Widget(label, &r); }))
            return false;
        return ClickAt(step, r.Cx(), r.Cy());
    }
    // A text field clicked, its text selected and typed over.
    bool TypeInto(const std::string& step, const std::string& label, const std::string& text)
    {
        if (!ClickWidget(step, label))
            return false;
        Key(SDLK_a, KMOD_LCTRL);
        Type(text);
        return Settle(step);
    }
    // Where a match player (or the ball, -1) or a point of the pitch is seen.
    bool Where(const std::string& what, int* x, int* y, float* wx = nullptr, float* wz = nullptr)
    {
        std::istringstream in(Ask(what));
        std::string word;
        float a = 0, b = 0;
        if (!(in >> word >> *x >> *y) || word != "at")
            return false;
        if (wx && wz && (in >> a >> b)) {
            *wx = a;
            *wz = b;
        }
        return true;
    }
    // The hashes of the match state at each change of phase so far.
    std::vector<std::string> Marks()
    {
        std::istringstream in(Ask("marks 0"));
        std::string word, h;
        size_t n = 0;
        std::vector<std::string> out;
        if (!(in >> word >> n) || word != "marks")
            return out;
        while (in >> h)
            out.push_back(h);
        return out;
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


bool Bright(int r, int g, int b) { return r > 110 && g > 110 && b > 110; }

// A dialog page as its frame shows it: the dimmed game and the dialog, and every named widget
// drawn with its text or content in its place.
void ExpectPage(GameProcess& g, const std::string& tag, std::initializer_list<const char*> labels)
{
    const FrameShot f = g.Shot(tag);
    ASSERT_FALSE(f.rgba.empty()) << g.Why();
    EXPECT_GT(f.Colours(), 8u) << g.Name() << ": the frame of " << tag << " is blank";
    for (const char* label : labels) {
        Rect r;
        if (!g.Widget(label, &r)) {
            ADD_FAILURE() << g.Name() << ": \"" << label << "\" not drawn on " << tag;
            continue;
        }
        // A field or list may be empty; everything else has its text.
        if (label[0] != '#')
            EXPECT_GT(f.Count(r.l, r.t, r.r, r.b, Bright), 4u)
                << g.Name() << ": \"" << label << "\" on " << tag << " shows nothing at " << r.l << "," << r.t;
    }
}

// A screen as its frame shows it: a picture, and the named items' text drawn where they stand
// (light pixels of a letter's colour). A screen fades in: it shows so within a few seconds.
void ExpectScreen(GameProcess& g, const std::string& tag, std::initializer_list<int> items)
{
    FrameShot f;
    std::string missing;
    g.Poll([&](const GameState&) {
        f = g.Shot(tag);
        missing.clear();
        if (f.Colours() <= 50u)
            missing = "the picture";
        for (int item : items) {
            Rect r;
            std::string text;
            const auto ink = [](int cr, int cg, int cb) { return std::max({cr, cg, cb}) > 150; };
            if (!g.Sprite(item, &r, &text) || f.Count(r.l, r.t, r.r, r.b, ink) <= 10u)
                missing += " item " + std::to_string(item) + " (\"" + text + "\")";
        }
        return missing.empty();
    }, 10s);
    ASSERT_FALSE(f.rgba.empty()) << g.Why();
    EXPECT_EQ(missing, "") << g.Name() << ": not drawn on " << tag;
}

// Title, main menu, Play, the network match: the connect wizard's first page shows.
void ToTheWizard(GameProcess& g)
{
    // The logo, then the picture: a click skips each (the title also moves on by itself).
    ASSERT_TRUE(g.WaitFor("the title", [](const GameState& s) {
        return s.Screen() == SCREEN_TITLE || s.Screen() == SCREEN_MAINMENU;
    })) << g.Why();
    for (int i = 0; i < 2 && g.State().Screen() == SCREEN_TITLE; ++i)
        g.ClickAt("the title skipped", 400, 300);
    ASSERT_TRUE(g.WaitFor("the main menu", [](const GameState& s) { return s.Screen() == SCREEN_MAINMENU; }))
        << g.Why();
    ExpectScreen(g, "main_menu", {MAINMENU_PLAY, MAINMENU_QUIT});
    ASSERT_TRUE(g.ClickSprite("Play", MAINMENU_PLAY)) << g.Why();
    ASSERT_TRUE(g.WaitFor("the game-mode menu", [](const GameState& s) { return s.Screen() == SCREEN_GAMEMODE; }))
        << g.Why();
    ASSERT_TRUE(g.ClickSprite("network match", GAMEMODE_NETWORK)) << g.Why();
    ASSERT_TRUE(g.WaitFor("the connect wizard", [&](const GameState& s) { return s.InDialog() && g.Widget("OK"); }))
        << g.Why();
}

// The wizard's first page: the player's name typed, the connection type as it is.
void NameThePlayer(GameProcess& g, const std::string& name)
{
    ExpectPage(g, "wizard_connections", {"Player Name:", "##name", "##connections", "OK", "Cancel"});
    ASSERT_TRUE(g.TypeInto("the player's name", "##name", name)) << g.Why();
    ASSERT_TRUE(g.ClickWidget("the connection chosen", "OK")) << g.Why();
    ASSERT_TRUE(g.WaitFor("the games page", [&](const GameState&) { return g.Widget("Create"); })) << g.Why();
    ExpectPage(g, "wizard_sessions", {"##address", "Start Search", "##games", "Join", "Create", "Cancel"});
}

void CreateTheGame(GameProcess& host, const std::string& game)
{
    ASSERT_TRUE(host.ClickWidget("Create", "Create")) << host.Why();
    ASSERT_TRUE(host.WaitFor("the create page", [&](const GameState&) { return host.Widget("Game Name:"); }))
        << host.Why();
    ExpectPage(host, "wizard_create", {"Create Game", "Game Name:", "##game", "OK", "Cancel"});
    ASSERT_TRUE(host.TypeInto("the game's name", "##game", game)) << host.Why();
    ASSERT_TRUE(host.ClickWidget("the game created", "OK")) << host.Why();
    ASSERT_TRUE(host.WaitFor("the host's stage", [&](const GameState& s) {
        return s.InDialog() && host.Widget("Start Game");
    })) << host.Why();
}

// The guest searches (at a typed address, or the local network when none), picks the first game
// the list shows and joins it.
void JoinTheGame(GameProcess& guest, const std::string& address, const std::string& game)
{
    if (!address.empty())
        ASSERT_TRUE(guest.TypeInto("the host's address", "##address", address)) << guest.Why();
    ASSERT_TRUE(guest.ClickWidget("the search started", "Start Search")) << guest.Why();
    // A game came in when the list shows a row that is not the waiting hint.
    ASSERT_TRUE(guest.WaitFor("the game found", [&](const GameState&) {
        return guest.Widget("Searching...") && !guest.Widget("Looking for games...") && guest.Widget("##games");
    })) << guest.Why();
    ExpectPage(guest, "wizard_games_found", {"Searching...", "##games", "Join"});
    Rect list;
    ASSERT_TRUE(guest.Widget("##games", &list)) << guest.Why();
    bool joined = false;
    for (int attempt = 0; attempt < 3 && !joined && !guest.Failed(); ++attempt) {
        guest.ClickAt("the game selected", list.l + 60, list.t + 10);
        guest.ClickWidget("Join", "Join");
        joined = guest.Poll([&](const GameState& s) { return s.InDialog() && guest.Widget("Ready?"); }, 10s);
    }
    ASSERT_TRUE(joined) << guest.Name() << ": the game \"" << game << "\" was not joined; " << guest.Why();
}

void Say(GameProcess& from, const std::string& fromName, GameProcess& to, const std::string& text)
{
    ASSERT_TRUE(from.TypeInto("a chat line typed", "##say", text)) << from.Why();
    ASSERT_TRUE(from.ClickWidget("the chat line sent", "Send")) << from.Why();
    const std::string line = "<" + fromName + "> " + text;
    ASSERT_TRUE(to.WaitFor("the chat line \"" + line + "\" seen", [&](const GameState&) { return to.Widget(line); }))
        << to.Why();
}

// Both in the stage: each says something, each ticks his ready box, the host starts.
void ThroughTheStage(GameProcess& host, GameProcess& guest)
{
    ASSERT_TRUE(host.WaitFor("the guest in the host's stage", [&](const GameState&) { return host.Widget(kGuestName); }))
        << host.Why();
    ExpectPage(host, "stage_host", {"Ready?", "##ready0", "##ready1", "##chat", "##say", "Send",
                                    "Start Game", "Cancel", kGuestName});
    ExpectPage(guest, "stage_guest", {"Ready?", "##ready0", "##ready1", "##chat", "##say", "Send", "Cancel"});
    Say(host, kHostName, guest, "hello from the host");
    Say(guest, kGuestName, host, "hello from the guest");
    ASSERT_TRUE(host.ClickWidget("the host ready", "##ready0")) << host.Why();
    ASSERT_TRUE(guest.ClickWidget("the guest ready", "##ready1")) << guest.Why();
    ExpectPage(host, "stage_both_ready", {"Start Game", "<Gwen> hello from the guest"});
    bool started = false;
    for (int attempt = 0; attempt < 5 && !started && !host.Failed(); ++attempt) {
        host.ClickWidget("Start Game", "Start Game");
        started = host.Poll([](const GameState& s) { return !s.InDialog() && s.Screen() == SCREEN_NETSETUP; }, 5s);
    }
    ASSERT_TRUE(started) << host.Name() << ": Start Game never closed the stage; " << host.Why();
    ASSERT_TRUE(guest.WaitFor("the guest's set-up screen", [](const GameState& s) {
        return !s.InDialog() && s.Screen() == SCREEN_NETSETUP && s.Int("session") == 1;
    })) << guest.Why();
}

// The host changes the minutes per half, the guest sees the change and says he is ready, the
// host starts once the guest's ready came in.
void ThroughTheSetUp(GameProcess& host, GameProcess& guest)
{
    ExpectScreen(host, "setup_host", {SETUP_MINUTES, SETUP_START});
    Rect r;
    std::string before, after, seen;
    ASSERT_TRUE(host.Sprite(SETUP_MINUTES, &r, &before)) << host.Why();
    ASSERT_TRUE(host.ClickSprite("the minutes changed", SETUP_MINUTES)) << host.Why();
    ASSERT_TRUE(host.WaitFor("the host's new minutes", [&](const GameState&) {
        return host.Sprite(SETUP_MINUTES, &r, &after) && after != before;
    })) << host.Why();
    ASSERT_TRUE(guest.WaitFor("the host's minutes seen by the guest", [&](const GameState&) {
        return guest.Sprite(SETUP_MINUTES, &r, &seen) && seen == after;
    })) << guest.Why() << " (the host shows \"" << after << "\", the guest \"" << seen << "\")";
    ExpectScreen(guest, "setup_guest", {SETUP_MINUTES, SETUP_START});
    ASSERT_TRUE(guest.ClickSprite("the guest starts", SETUP_START)) << guest.Why();
    std::string start;
    ASSERT_TRUE(host.WaitFor("the guest's ready seen", [&](const GameState&) {
        return host.Sprite(SETUP_START, &r, &start) && start == "START MATCH";
    })) << host.Why();
    ASSERT_TRUE(host.ClickSprite("the host starts", SETUP_START)) << host.Why();
    for (GameProcess* g : {&host, &guest})
        ASSERT_TRUE(g->WaitFor("the squad editor", [](const GameState& s) { return s.Screen() == SCREEN_SQUAD; }))
            << g->Why();
}

// The guest goes on from his squad at once and waits; the host meanwhile visits the Save Team
// screen, comes back and goes on once the guest's squad is in. Both load the match.
void ThroughTheSquads(GameProcess& host, GameProcess& guest)
{
    ExpectScreen(host, "squad_host", {SQUAD_SAVE_TEAM});
    ExpectScreen(guest, "squad_guest", {SQUAD_CONTINUE, SQUAD_SAVE_TEAM});
    ASSERT_TRUE(guest.ClickSprite("the guest's squad done", SQUAD_CONTINUE)) << guest.Why();
    ASSERT_TRUE(host.ClickSprite("Save Team", SQUAD_SAVE_TEAM)) << host.Why();
    ASSERT_TRUE(host.WaitFor("the Save Team screen", [](const GameState& s) { return s.Screen() == SCREEN_SAVETEAM; }))
        << host.Why();
    ExpectScreen(host, "save_team", {SLOT_ITEM_BACK});
    ASSERT_TRUE(host.ClickSprite("back to the squad", SLOT_ITEM_BACK)) << host.Why();
    ASSERT_TRUE(host.WaitFor("the squad again", [](const GameState& s) { return s.Screen() == SCREEN_SQUAD; }))
        << host.Why();
    ASSERT_TRUE(host.ClickSprite("the host's squad done", SQUAD_CONTINUE)) << host.Why();
    for (GameProcess* g : {&host, &guest}) {
        ASSERT_TRUE(g->WaitFor("the match", [](const GameState& s) { return s.Screen() == SCREEN_MATCH; }, 60s))
            << g->Why();
    }
}

// One side's turn as its player plays it: the ball's owner (clicked once to select, again to aim)
// shoots until a shot has been seen, then puts the ball over the touch line until a stoppage
// has offered the bench, then passes to a mate; then Space.
struct Side {
    GameProcess* g;
    int first;        // the side's first player
    int turns = 0, passes = 0, shots = 0, shotTries = 0, passesOut = 0;
    bool substituted = false;
    std::string lastTurn;
    std::string cameOn;   // the ticker's line of his substitution, the same on both machines
};

constexpr int SHOT_TRIES = 12;       // turns on the ball both sides may take to get a shot away
constexpr int TURNS_FOR_A_SUB = 30;  // turns a side may wait for a stoppage to bring a man on

bool ClickPlayer(GameProcess& g, int player, const std::string& step)
{
    int x = 0, y = 0;
    return g.Where("where " + std::to_string(player), &x, &y) && g.ClickAt(step, x, y);
}

// The owner aimed: clicked until the aim shows (a first click selects him).
bool Aim(GameProcess& g, int owner)
{
    for (int i = 0; i < 2; ++i) {
        if (g.State().Int("aim") == 1)
            return true;
        if (!ClickPlayer(g, owner, "the owner clicked"))
            return false;
    }
    return g.State().Int("aim") == 1;
}

// Where a point of the pitch is seen (false: out of the picture).
bool SpotOf(GameProcess& g, float wx, float wz, int* x, int* y)
{
    char q[64];
    std::snprintf(q, sizeof q, "spot %.2f %.2f", wx, wz);
    return g.Where(q, x, y);
}

// Inside the pitch's picture, clear of the score line, the logo, the buttons, the info panel
// and the ticker.
bool InThePicture(int x, int y) { return x >= 150 && x <= 680 && y >= 80 && y <= 555; }

// The camera eased to where the last key sent it: a point of the pitch beside the player it
// looks at holds still on the screen (the player himself may stay in the middle while the eye
// swings round him).
void CameraAtRest(GameProcess& g, int player)
{
    int x = 0, y = 0, px = -1, py = -1;
    float wx = 0, wz = 0;
    if (!g.Where("where " + std::to_string(player), &x, &y, &wx, &wz))
        return;
    for (int i = 0; i < 120 && !g.Failed(); ++i) {
        g.Settle("the camera moving", 3);
        if (SpotOf(g, wx + 3.0f, wz + 3.0f, &x, &y) && x == px && y == py)
            return;
        px = x;
        py = y;
    }
}

// The camera swung behind the owner toward the goal his side attacks (an arrow key) and moved
// sideways a metre a key (keypad 4 / 6) until it looks at the line z = toZ. Looking toward the
// high goal keypad 4 goes toward the far touch line, looking toward the low goal keypad 6 does.
int LookAcrossTo(GameProcess& g, bool low, int owner, float wz, float toZ)
{
    g.Key(low ? SDLK_RIGHT : SDLK_LEFT);   // the eye on the far side of him from that goal
    CameraAtRest(g, owner);
    const int across = static_cast<int>(std::lround(toZ - wz));
    const SDL_Keycode toFar = low ? SDLK_KP_6 : SDLK_KP_4, toNear = low ? SDLK_KP_4 : SDLK_KP_6;
    for (int i = 0; i < std::abs(across); ++i)
        g.Key(across > 0 ? toFar : toNear, KMOD_NUM);
    return across;
}

// The owner aimed shoots at the goal his side attacks, as a person would bring it in view: the
// camera swung behind him toward that goal (an arrow key), moved across to the goal's line
// (keypad 4 / 6) and on toward it (keypad 8) until the goal mouth is inside the picture, then the
// mouse moved about the mouth until the aim says it is on the goal, and a click; the camera
// back on him afterwards (Enter). True when the kick ordered is a shot.
bool Shoot(GameProcess& g, const GameState& s, int owner)
{
    const bool low = s.Int("attack_low") == 1;
    const float midX = low ? (GOAL_BOX_LOW_MIN_X + GOAL_BOX_LOW_MAX_X) / 2 : (GOAL_BOX_HIGH_MIN_X + GOAL_BOX_HIGH_MAX_X) / 2;
    const float midZ = (GOAL_BOX_MIN_Z + GOAL_BOX_MAX_Z) / 2;
    int x = 0, y = 0;
    float wx = 0, wz = 0;
    if (!g.Where("where " + std::to_string(owner), &x, &y, &wx, &wz))
        return false;
    const int across = LookAcrossTo(g, low, owner, wz, midZ);
    bool inView = false;
    int ahead = 0;
    for (;;) {
        g.Settle("the camera moved");
        inView = SpotOf(g, midX, midZ, &x, &y) && InThePicture(x, y) && y >= 150;
        if (inView || ahead >= 200 || g.Failed())
            break;
        for (int i = 0; i < 4; ++i, ++ahead)
            g.Key(SDLK_KP_8, KMOD_NUM);
    }
    g.Shot("goal_in_view");
    bool onGoal = false;
    // Seen from behind the shooter the mouth is a band: the mouse tried on a few rows about it.
    for (int dy : {0, -1, 1, -2, 2, -3, 3, -5, 5}) {
        if (!inView || onGoal || g.Failed())
            break;
        g.Do("move " + std::to_string(x) + " " + std::to_string(y + dy));
        g.Settle("the goal aimed at");
        if (g.State().Int("aim_goal") != 0) {
            onGoal = true;
            y += dy;
        }
    }
    bool shot = false;
    if (onGoal) {
        g.ClickAt("a shot aimed", x, y);
        const GameState t = g.State();
        shot = t.Int("kicked") == 1 && t.Int("aim_goal") != 0;
    }
    g.Key(SDLK_RETURN);
    g.Settle("the camera on the player again");
    std::printf("%s: the goal in view %d at %d,%d after %d across and %d ahead, on the goal %d, shot %d\n",
                g.Name().c_str(), inView, x, y, across, ahead, onGoal, shot);
    return shot;
}

// The owner aimed puts the ball over the nearer touch line a few metres beyond it, as a person
// does for a stoppage: where that point is not in the picture, the camera is brought to look at
// it first (and back on him afterwards). True when the kick is ordered.
bool PassOut(GameProcess& g, const GameState& s, int owner)
{
    int x = 0, y = 0;
    float wx = 0, wz = 0;
    if (!g.Where("where " + std::to_string(owner), &x, &y, &wx, &wz))
        return false;
    const float outZ = wz < PITCH_CENTRE_Z ? PITCH_TOUCHLINE_LOW_Z - 5.0f : PITCH_TOUCHLINE_HIGH_Z + 5.0f;
    const auto clickOut = [&] {
        for (float dx : {0.0f, -8.0f, 8.0f, -16.0f, 16.0f}) {
            if (SpotOf(g, wx + dx, outZ, &x, &y) && InThePicture(x, y)) {
                g.ClickAt("a pass over the touch line", x, y);
                return true;
            }
        }
        return false;
    };
    if (clickOut())
        return g.State().Int("kicked") == 1;
    LookAcrossTo(g, s.Int("attack_low") == 1, owner, wz, outZ);
    g.Settle("the camera moved");
    const bool clicked = clickOut();
    g.Key(SDLK_RETURN);
    g.Settle("the camera on the player again");
    return clicked && g.State().Int("kicked") == 1;
}

// A loose ball: the side's player nearest to it (of those in view) sent to where it lies.
void RunToTheBall(GameProcess& g, int first)
{
    int bx = 0, by = 0, x = 0, y = 0;
    float wx = 0, wz = 0, px = 0, pz = 0;
    if (!g.Where("where -1", &bx, &by, &wx, &wz))
        return;
    int best = -1;
    float bestDist = 1e9f;
    for (int p = first; p < first + MATCH_PLAYERS / 2; ++p) {
        if (!g.Where("where " + std::to_string(p), &x, &y, &px, &pz))
            continue;
        const float d = (px - wx) * (px - wx) + (pz - wz) * (pz - wz);
        if (d < bestDist) {
            bestDist = d;
            best = p;
        }
    }
    if (best >= 0 && ClickPlayer(g, best, "the runner chosen"))
        g.ClickAt("his run to the ball", bx, by + 3);
}

// The ticker's lines that hold `text`, as the screen shows them.
std::vector<std::string> TickerLines(GameProcess& g, const std::string& text)
{
    std::vector<std::string> out;
    for (int i = ITEM_TICKER_FIRST; i < ITEM_TICKER_FIRST + 10; ++i) {
        Rect r;
        std::string line;
        g.Sprite(i, &r, &line);
        if (line.find(text) != std::string::npos)
            out.push_back(line);
    }
    return out;
}

// A team's substitutions so far ("subs=A-B").
int Substitutions(const GameState& s, int team)
{
    int a = -1, b = -1;
    if (std::sscanf(s.Str("subs").c_str(), "%d-%d", &a, &b) != 2)
        return -1;
    return team == 0 ? a : b;
}

// At a stoppage the bench may be used: one substitution a side, through the button, the bench
// panel's next bench player and Substitute. The other machine brings the same man on for the
// same player: its ticker says so, and its count of substitutions follows.
void Substitute(Side& side, GameProcess& other)
{
    GameProcess& g = *side.g;
    Rect sub, next, bench;
    bool clickable = false;
    // Not while the other machine has a dialog up (its ticker waits for the dialog): next time.
    if (side.substituted || !g.Sprite(ITEM_SUB_BUTTON_PICTURE, &sub, nullptr, &clickable) || !clickable ||
        other.State().InDialog())
        return;
    g.ClickAt("the bench opened", sub.Cx(), sub.Cy());
    if (!g.Poll([&](const GameState&) { return g.Sprite(ITEM_BENCH_SUBSTITUTE, &bench, nullptr, &clickable) && clickable; }, 5s)) {
        ADD_FAILURE() << g.Name() << ": the bench panel did not open";
        return;
    }
    if (g.Sprite(ITEM_BENCH_NEXT_SLOT, &next, nullptr, &clickable) && clickable)
        g.ClickAt("the next bench player", next.Cx(), next.Cy());
    const int team = side.first == 0 ? 0 : 1;
    const int before = Substitutions(g.State(), team);
    const std::vector<std::string> seen = TickerLines(g, "comes on");
    g.ClickAt("a player substituted", bench.Cx(), bench.Cy());
    side.substituted = true;
    ASSERT_EQ(Substitutions(g.State(), team), before + 1) << g.Name() << ": Substitute brought nobody on";
    for (const std::string& line : TickerLines(g, "comes on"))
        if (std::find(seen.begin(), seen.end(), line) == seen.end())
            side.cameOn = line;
    ASSERT_FALSE(side.cameOn.empty()) << g.Name() << ": the ticker did not name the man who came on";
    std::vector<std::string> there;
    ASSERT_TRUE(other.WaitFor("the substitution seen on the other machine", [&](const GameState& t) {
        there = TickerLines(other, side.cameOn);
        return !there.empty() && Substitutions(t, team) == before + 1;
    })) << other.Why() << " (\"" << side.cameOn << "\" on " << g.Name() << ")";
}

void PlayTurn(Side& side, GameProcess& other, const GameState& s, bool shoot, bool subSeen)
{
    GameProcess& g = *side.g;
    Substitute(side, other);
    if (::testing::Test::HasFatalFailure())
        return;
    const int owner = s.Int("owner") - 1;
    const bool ours = owner >= side.first && owner < side.first + MATCH_PLAYERS / 2;
    if (owner < 0)
        RunToTheBall(g, side.first);
    if (ours && s.Int("kickoff") == 0 && Aim(g, owner)) {
        int x = 0, y = 0;
        bool kicked = false;
        if (shoot) {
            ++side.shotTries;
            if (Shoot(g, s, owner)) {
                ++side.shots;
                kicked = true;
            }
        } else if (!subSeen && PassOut(g, s, owner)) {
            ++side.passesOut;
            ++side.passes;
            kicked = true;
        }
        if (!kicked && g.State().Int("aim") == 1) {
            // A pass to the first mate in view.
            for (int p = side.first; p < side.first + MATCH_PLAYERS / 2; ++p) {
                if (p != owner && g.Where("where " + std::to_string(p), &x, &y)) {
                    g.ClickAt("a pass aimed", x, y);
                    break;
                }
            }
            if (g.State().Int("kicked") == 1)
                ++side.passes;
        }
        // No kick came of it (the mate stood under a panel): the owner clicked again ends the
        // aim, and with it the end of the turn is offered again.
        if (g.State().Int("aim") == 1)
            ClickPlayer(g, owner, "the aim taken back");
    }
    g.Key(SDLK_SPACE);
    g.Settle("the turn ended");
    ++side.turns;
}

// Both sides plan their turns until each has ended enough of them, a shot has gone at a goal and
// a man has come on from the bench, the same on both machines; on the way the host types a chat
// line (F7) the guest's screen shows, and opens the device dialog (Ctrl+F2) while the guest ends
// a turn.
void PlayTheMatch(GameProcess& host, GameProcess& guest)
{
    ExpectScreen(host, "kick_off_host", {ITEM_END_TURN_CAPTION});
    ExpectScreen(guest, "kick_off_guest", {ITEM_PHASE_LINE});
    Side sides[2] = {{&host, 0}, {&guest, MATCH_PLAYERS / 2}};
    bool chatted = false, deviceDialog = false;
    // What each machine's ticker said of the shot and of the substitution.
    std::string shotLine[2];
    int shotAt = -1;   // the turns played when the last shot was ordered
    const auto shotSeen = [&] { return !shotLine[0].empty() && !shotLine[1].empty(); };
    const auto subSeen = [&] { return !sides[0].cameOn.empty() || !sides[1].cameOn.empty(); };
    // A shot is tried until one is seen; a shot ordered gets the turns it takes to be played
    // (the other side plans first) before another is tried.
    const auto shoot = [&] {
        return !shotSeen() && (shotAt < 0 || sides[0].turns + sides[1].turns > shotAt + 6);
    };
    const auto end = Clock::now() + 180s;
    // A substitution needs a stoppage in a side's planning; when play never stops in that many
    // turns a side, the run says so and goes on (each substitution made is checked on both
    // machines as it is made).
    const auto noStoppage = [&] {
        return sides[0].turns > TURNS_FOR_A_SUB && sides[1].turns > TURNS_FOR_A_SUB && !subSeen();
    };
    const auto done = [&] {
        return sides[0].turns >= TURNS_A_SIDE && sides[1].turns >= TURNS_A_SIDE &&
               sides[0].passes + sides[1].passes > 0 && shotSeen() && (subSeen() || noStoppage());
    };
    const auto playTurn = [&](Side& side, const GameState& s) {
        const int shots = sides[0].shots + sides[1].shots;
        PlayTurn(side, &side == &sides[0] ? guest : host, s, shoot(), subSeen());
        if (sides[0].shots + sides[1].shots > shots)
            shotAt = sides[0].turns + sides[1].turns;
    };
    const auto tally = [&] {
        std::ostringstream o;
        for (const Side& d : sides)
            o << "\n" << d.g->Name() << ": " << d.turns << " turns, " << d.passes << " passes (" << d.passesOut
              << " over the touch line), " << d.shots << " shots in " << d.shotTries << " tries, substituted "
              << d.substituted << "; " << d.g->Ask("state");
        o << "\nshot seen: \"" << shotLine[0] << "\" / \"" << shotLine[1] << "\"; came on: \"" << sides[0].cameOn
          << "\" / \"" << sides[1].cameOn << "\"";
        return o.str();
    };
    while (!done()) {
        ASSERT_LT(Clock::now(), end) << "the match did not get through " << TURNS_A_SIDE
                                     << " turns a side with a pass, a shot and a substitution" << tally();
        ASSERT_TRUE(shotSeen() || sides[0].shotTries + sides[1].shotTries < SHOT_TRIES || !shoot())
            << "no shot went at a goal in " << SHOT_TRIES << " turns on the ball" << tally();
        // Each machine's ticker looked at once a shot was ordered, until it tells of it.
        for (int m = 0; m < 2; ++m) {
            if (shotLine[m].empty() && shotAt >= 0) {
                const std::vector<std::string> l = TickerLines(*sides[m].g, "shoots!");
                if (!l.empty())
                    shotLine[m] = l.front();
            }
        }
        for (Side& side : sides) {
            GameProcess& g = *side.g;
            const GameState s = g.State();
            ASSERT_FALSE(g.Failed()) << g.Why();
            ASSERT_EQ(s.Screen(), SCREEN_MATCH) << g.Name() << " left the match";
            if (s.Int("plans") != 1 || s.Int("sync") != 0 || s.InDialog())
                continue;
            // A turn is told apart by the changes of phase seen so far: the clock stands still
            // while a restart waits for its taker, so the clock cannot tell two turns apart.
            const std::string turn = s.Str("phases");
            if (turn == side.lastTurn) {
                // The turn did not end: an aim still up hides the end of the turn (the aiming
                // player clicked again takes it back), or our end went out while the other side
                // was busy: ask again.
                if (s.Int("aim") == 1)
                    ClickPlayer(g, s.Int("selected"), "the aim taken back");
                g.Key(SDLK_SPACE);
                g.Settle("the end of the turn asked again");
                continue;
            }
            side.lastTurn = turn;
            if (&side == &sides[0] && !chatted && side.turns == 2) {
                g.Key(SDLK_F7);
                g.Type("well played");
                g.Key(SDLK_RETURN);
                Rect r;
                std::string line;
                ASSERT_TRUE(guest.WaitFor("the host's chat line on the guest's screen", [&](const GameState&) {
                    return guest.Sprite(ITEM_CHAT_LINE, &r, &line) && line.find("well played") != std::string::npos;
                })) << guest.Why() << " (the line shows \"" << line << "\")";
                ExpectScreen(guest, "chat_line_guest", {ITEM_CHAT_LINE});
                chatted = true;
            }
            if (&side == &sides[1] && !deviceDialog && side.turns == 4) {
                // The host opens the device dialog while the guest plans and ends his turn.
                host.Key(SDLK_F2, KMOD_LCTRL);
                ASSERT_TRUE(host.WaitFor("the device dialog", [&](const GameState& t) { return t.InDialog() && host.Widget("Cancel"); }))
                    << host.Why();
                ExpectPage(host, "device_dialog", {"OK", "Cancel"});
                playTurn(side, s);
                if (::testing::Test::HasFatalFailure())
                    return;
                ASSERT_TRUE(host.ClickWidget("the device dialog closed", "Cancel")) << host.Why();
                ASSERT_TRUE(host.WaitFor("the match again", [](const GameState& t) { return !t.InDialog(); })) << host.Why();
                deviceDialog = true;
                continue;
            }
            playTurn(side, s);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
    EXPECT_TRUE(chatted);
    EXPECT_TRUE(deviceDialog);
    // The shot and the man who came on are the same on both machines, and so are the
    // substitutions made.
    EXPECT_EQ(shotLine[0], shotLine[1]);
    const std::string subs = host.State().Str("subs");
    EXPECT_EQ(subs, guest.State().Str("subs"));
    EXPECT_EQ(Substitutions(host.State(), 0) + Substitutions(host.State(), 1),
              static_cast<int>(sides[0].substituted) + static_cast<int>(sides[1].substituted));
    std::printf("%d and %d turns, passes %d and %d (%d and %d over the touch line), shots %d and %d in %d and %d "
                "tries, substitutions %s\n\"%s\", \"%s\"\n",
                sides[0].turns, sides[1].turns, sides[0].passes, sides[1].passes, sides[0].passesOut,
                sides[1].passesOut, sides[0].shots, sides[1].shots, sides[0].shotTries, sides[1].shotTries,
                subs.c_str(), shotLine[0].c_str(), (sides[0].cameOn + " / " + sides[1].cameOn).c_str());
    if (!subSeen())
        std::printf("no stoppage offered the bench in %d turns a side: no substitution this run\n", TURNS_FOR_A_SUB);
    ExpectScreen(host, "match_host", {ITEM_END_TURN_CAPTION});
    // Every change of phase so far: the same state on both machines.
    const std::vector<std::string> h = host.Marks(), g = guest.Marks();
    const size_t n = std::min(h.size(), g.size());
    EXPECT_GE(n, static_cast<size_t>(2 * TURNS_A_SIDE));
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(h[i], g[i]) << "the match states differ at change of phase " << i << " of " << n;
    std::printf("%zu changes of phase with the same state on both machines\n", n);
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
        ASSERT_TRUE(m_Host.Start(m_Net, m_ShotDir)) << m_Host.Why();
        ASSERT_TRUE(m_Guest.Start(m_Net, m_ShotDir)) << m_Guest.Why();
    }
    // Both programs to their stage, the guest finding the game at `address` (empty: by search).
    void IntoTheStage(const std::string& address)
    {
        ToTheWizard(m_Host);
        ToTheWizard(m_Guest);
        NameThePlayer(m_Host, kHostName);
        NameThePlayer(m_Guest, kGuestName);
        CreateTheGame(m_Host, "Two Programs");
        JoinTheGame(m_Guest, address, "Two Programs");
    }
    fs::path m_ShotDir;
    std::string m_Net;
    GameProcess m_Host{"host"}, m_Guest{"guest"};
};

}  // namespace

TEST_F(NetProgram, AGuestWhoFoundTheGameByLocalSearchChatsInTheStageAndLeavesIt)
{
    IntoTheStage("");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(m_Host.WaitFor("the guest in the host's stage", [&](const GameState&) { return m_Host.Widget(kGuestName); }))
        << m_Host.Why();
    Say(m_Guest, kGuestName, m_Host, "found you");
    ASSERT_TRUE(m_Guest.ClickWidget("the guest leaves the stage", "Cancel")) << m_Guest.Why();
    // The host's second slot is open again.
    ASSERT_TRUE(m_Host.WaitFor("the guest gone from the stage", [&](const GameState&) {
        return !m_Host.Widget(kGuestName) && m_Host.Widget("Open");
    })) << m_Host.Why();
    ExpectPage(m_Host, "stage_guest_left", {"Open", "Start Game"});
}

TEST_F(NetProgram, TwoProgramsPlayANetworkMatchThroughTheirOwnDialogs)
{
    IntoTheStage("127.0.0.1");
    if (HasFatalFailure())
        return;
    ThroughTheStage(m_Host, m_Guest);
    if (HasFatalFailure())
        return;
    ThroughTheSetUp(m_Host, m_Guest);
    if (HasFatalFailure())
        return;
    ThroughTheSquads(m_Host, m_Guest);
    if (HasFatalFailure())
        return;
    PlayTheMatch(m_Host, m_Guest);
    if (HasFatalFailure())
        return;
    // The guest leaves with Alt+X: his program ends in order, the host is told.
    m_Guest.Key(SDLK_x, KMOD_LALT);
    const auto end = Clock::now() + STEP_LIMIT;
    while (!m_Guest.Exited() && Clock::now() < end)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(m_Guest.Exited()) << "the guest's program did not end after Alt+X";
    EXPECT_EQ(m_Guest.ExitCode(), 0);
    Rect r;
    ASSERT_TRUE(m_Host.WaitFor("the guest's leaving shown", [&](const GameState&) { return m_Host.Sprite(ITEM_PEER_LEFT, &r); }))
        << m_Host.Why();
    ExpectScreen(m_Host, "guest_left", {ITEM_PEER_LEFT});
    EXPECT_FALSE(m_Host.Widget("Unexpected error encountered"));
}
