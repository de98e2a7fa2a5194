// Two game processes on this machine play a whole network match: this test process hosts, and
// starts itself a second time as the guest. Both run the real application headless, go through
// the connect wizard and the staging dialog (scripted in place of the dialogs), the set-up
// screen, both squad editors and the loading screen, and play a match of short halves. At every
// change of phase each machine notes a hash of the match state; the two lists must be equal.
// Once with the machines at different frame rates, once through a delaying relay.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/netconnect/netconnect.h"
#include "engine/app.h"
#include "engine/core/random.h"
#include "engine/screens.h"
#include "Game/frontend/squad_editor.h"
#include "Game/game_screens.h"
#include "Game/match/match_screen.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_hash.h"
#include "Game/match/sim/match_io.h"
#include "Game/match/sim/match_orders.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/squads.h"
#include "Game/match/sim/substitutions.h"
#include "Game/match/sim/turn_cycle.h"
#include "Game/match/match_input.h"
#include "Game/multi/net_game.h"
#include "Game/multi/net_session.h"
#include "Game/NetStage/netstage.h"
#include "tests/support/driver.h"
#include "tests/support/match_test.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int SETUP_MINUTES = 43;   // the set-up screen's minutes item
constexpr int SETUP_START = 120;
constexpr int RESULT_SCREEN = 25;
constexpr auto MATCH_LIMIT = 300s;

// ---- A delaying relay on loopback ----------------------------------------------------------------

// Accepts one connection and forwards both ways to the target, every chunk held back `delay`.
class DelayRelay {
public:
    DelayRelay(uint16_t target, std::chrono::milliseconds delay) : m_wTarget(target), m_Delay(delay)
    {
        m_iListen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        bind(m_iListen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_iListen, 1);
        socklen_t len = sizeof a;
        getsockname(m_iListen, reinterpret_cast<sockaddr*>(&a), &len);
        m_wPort = ntohs(a.sin_port);
        m_Thread = std::thread([this] { Run(); });
    }
    ~DelayRelay()
    {
        m_bStop = true;
        m_Thread.join();
        close(m_iListen);
    }
    uint16_t Port() const { return m_wPort; }

private:
    struct Chunk {
        Clock::time_point due;
        std::vector<uint8_t> bytes;
    };
    void Run()
    {
        pollfd p{m_iListen, POLLIN, 0};
        while (!m_bStop && poll(&p, 1, 50) == 0) {}
        if (m_bStop)
            return;
        const int in = accept(m_iListen, nullptr, nullptr);
        const int out = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(m_wTarget);
        if (in < 0 || connect(out, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(in);
            close(out);
            return;
        }
        const int one = 1;
        setsockopt(in, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        setsockopt(out, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::deque<Chunk> toHost, toGuest;
        bool open = true;
        while (!m_bStop && open) {
            pollfd fds[2] = {{in, POLLIN, 0}, {out, POLLIN, 0}};
            poll(fds, 2, 2);
            for (int i = 0; i < 2 && open; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                uint8_t buf[4096];
                const ssize_t n = recv(fds[i].fd, buf, sizeof buf, 0);
                if (n <= 0) {
                    open = false;
                    break;
                }
                (i == 0 ? toHost : toGuest).push_back({Clock::now() + m_Delay, {buf, buf + n}});
            }
            const auto now = Clock::now();
            for (auto* q : {&toHost, &toGuest}) {
                const int fd = q == &toHost ? out : in;
                while (!q->empty() && q->front().due <= now) {
                    const auto& b = q->front().bytes;
                    size_t sent = 0;
                    while (sent < b.size()) {
                        const ssize_t n = send(fd, b.data() + sent, b.size() - sent, MSG_NOSIGNAL);
                        if (n <= 0)
                            break;
                        sent += static_cast<size_t>(n);
                    }
                    q->pop_front();
                }
            }
        }
        close(in);
        close(out);
    }

    int m_iListen = -1;
    uint16_t m_wTarget;
    uint16_t m_wPort = 0;
    std::chrono::milliseconds m_Delay;
    std::atomic<bool> m_bStop{false};
    std::thread m_Thread;
};

// ---- The scripted dialogs --------------------------------------------------------------------------

struct Machine;

// The wizard's pages as a player clicks through them: the host creates a game, the guest asks
// the loopback address and joins the game it finds.
struct ScriptedWizard : INetConnectView {
    bool bHost = false;
    uint16_t wJoinPort = 0;   // the relay's port in place of the host's (0: the host's own)
    void RunPage(CNetConnect& w, NetConnectPage page) override
    {
        const auto end = Clock::now() + 20s;
        switch (page) {
        case PAGE_CONNECTIONS:
            w.ConnectionsDlgOnOK();
            break;
        case PAGE_CREATE:
            w.m_strSessionEdit = "Two Machines";
            w.CreateSessionDlgOnOK();
            break;
        case PAGE_SESSIONS:
            if (bHost) {
                w.SessionsDlgCreateGame();
                break;
            }
            w.m_strSearchAddress = "127.0.0.1";
            w.SessionsDlgToggleSearch(true);
            while (!w.m_bJoinEnabled && Clock::now() < end) {
                w.SessionsDlgTimer1(g_pfnNetConnectClock());
                std::this_thread::sleep_for(5ms);
            }
            if (wJoinPort) {
                std::lock_guard<std::mutex> lock(w.m_csHostList);
                for (auto& e : w.m_HostList)
                    e.host.desc.port = wJoinPort;
            }
            w.SessionsDlgJoinGame();
            while (!w.m_bClosed && Clock::now() < end) {
                w.SessionsDlgTimer2();
                std::this_thread::sleep_for(5ms);
            }
            break;
        default:
            break;
        }
        if (!w.m_bClosed) {
            ADD_FAILURE() << "wizard page " << page << " did not close";
            if (page == PAGE_SESSIONS)
                w.SessionsDlgOnClose();
            else if (page == PAGE_CONNECTIONS)
                w.ConnectionsDlgOnCancel();
            else
                w.CreateSessionDlgOnCancel();
        }
    }
};

// The staging dialog: both tick their ready box once the dialog shows; the host starts the game
// when it may. onFirstPass lets the host start the guest's process once it hosts.
struct ScriptedStage : INetStageView {
    std::function<void()> onFirstPass;
    void RunStageDialog(CNetStage& s) override
    {
        if (onFirstPass)
            onFirstPass();
        const auto end = Clock::now() + 60s;
        while (!s.Quitting() && Clock::now() < end) {
            s.PumpEvents();
            if (s.m_bVisible && !s.LocalReady() && s.LocalSlot() >= 0)
                s.OnReadyBox();
            if (s.IsHost() && s.m_bStartEnabled)
                s.OnStartGame();
            std::this_thread::sleep_for(2ms);
        }
        if (!s.Quitting()) {
            ADD_FAILURE() << "the staging area never started";
            s.OnClose();
        }
    }
};

// ---- The marks of the match state ----------------------------------------------------------------

struct PhaseMark {
    int phase;
    int minutes, seconds;
    uint64_t hash;
};
std::vector<PhaseMark> s_Marks;
void (*s_pfnShowPhaseText)() = nullptr;
int s_iMarkedPhase = -1;

// Wraps the phase line's sink: AdvancePhase shows it on every change of phase, at the same point
// of the change on both machines.
void NotePhaseAndShow()
{
    if (g_iPhase != s_iMarkedPhase) {
        s_iMarkedPhase = g_iPhase;
        s_Marks.push_back({g_iPhase, g_iClockMinutes, g_iClockSeconds, MatchStateHash()});
    }
    if (s_pfnShowPhaseText)
        s_pfnShowPhaseText();
}

// ---- One machine -----------------------------------------------------------------------------------

struct MachineSetup {
    bool bHost = false;
    double dt = 1.0 / 60.0;
    uint16_t wEnumPort = 0;      // the guest asks here
    uint16_t wJoinPort = 0;      // the guest joins here instead (the relay)
    std::string strMarks;        // where the guest writes its marks
};

struct Machine {
    MachineSetup setup;
    GameDriver driver;
    ScriptedWizard wizard;
    ScriptedStage stage;
    uint32_t uRoll = 12345;
    DebugLineWatch watch;

    CSprite* Sprite(int i) { return g_App.m_apSprites[i]; }
    bool Clickable(int i)
    {
        CSprite* s = Sprite(i);
        return s && s->IsLoaded() && s->m_bVisible && s->m_bClickable;
    }
    void ClickSprite(int i)
    {
        CSprite* s = Sprite(i);
        if (!s || !s->IsLoaded())
            return;
        driver.Click((s->m_rcBounds.left + s->m_rcBounds.right) / 2, (s->m_rcBounds.top + s->m_rcBounds.bottom) / 2);
    }
    int Roll(int n)
    {
        uRoll = uRoll * 1103515245u + 12345u;
        return static_cast<int>((uRoll >> 16) % static_cast<uint32_t>(n));
    }
    // Frames until the condition holds (bounded in wall time).
    template <class Pred>
    bool RunUntil(Pred pred, std::chrono::seconds limit)
    {
        const auto end = Clock::now() + limit;
        while (!pred()) {
            if (Clock::now() > end)
                return false;
            driver.RunFrame(setup.dt);
            std::this_thread::sleep_for(200us);
        }
        return true;
    }

    bool Start()
    {
        DriverOptions opts;
        opts.registerScreens = RegisterGameScreens;
        if (!driver.Start(opts))
            return false;
        watch.Start();
        SeedRandom(setup.bHost ? 7 : 8);
        g_iGameMode = 0;
        wizard.bHost = setup.bHost;
        wizard.wJoinPort = setup.wJoinPort;
        g_pNetConnectView = &wizard;
        g_pNetStageView = &stage;
        g_wNetSessionPort = 0;
        g_wNetEnumPort = setup.bHost ? 0 : setup.wEnumPort;
        s_Marks.clear();
        s_iMarkedPhase = -1;
        s_pfnShowPhaseText = nullptr;
        return true;
    }

    // This machine's planning: the players nearest the ball run at it, one more somewhere, the
    // owner shoots at the nearer goal (or passes ahead) now and then; the orders go to the other
    // machine, then the end of the turn as the space bar gives it.
    void Plan()
    {
        const int first = g_bIsHost ? 0 : TEAM_SIZE;
        const D3DXVECTOR3 ball = GetModelInstance(g_Ball.m_iModel)->m_vPos;
        int nearest[2] = {-1, -1};
        float dist[2] = {1e9f, 1e9f};
        for (int p = first; p < first + TEAM_SIZE; ++p) {
            const D3DXVECTOR3 pos = GetModelInstance(g_aPlayer[p].m_iModel)->m_vPos;
            const float d = (pos.x - ball.x) * (pos.x - ball.x) + (pos.z - ball.z) * (pos.z - ball.z);
            if (d < dist[0]) {
                nearest[1] = nearest[0]; dist[1] = dist[0];
                nearest[0] = p; dist[0] = d;
            } else if (d < dist[1]) {
                nearest[1] = p; dist[1] = d;
            }
        }
        // One substitution a side in the second minute, as the bench buttons make it.
        const int team = g_bIsHost ? 0 : 1;
        if (g_iClockMinutes >= 1 && g_aiSubstitutions[team] == 0) {
            g_iSelectedPlayer = first + 6;
            g_iBenchSlot = SQUAD_FIRST_BENCH + 1 + team;
            SubstitutePlayer();
        }
        const int owner = g_iBallOwner - 1;
        for (int p : nearest) {
            if (p >= 0 && p != owner && OrderMove(p, ball.x, ball.z))
                g_pfnSendPlayerOrders(p);
        }
        const int p = first + Roll(TEAM_SIZE);
        if (p != owner && OrderMove(p, 20.0f + (float)Roll(80), 10.0f + (float)Roll(60)))
            g_pfnSendPlayerOrders(p);
        if (owner >= first && owner < first + TEAM_SIZE && !g_bKickOffPending && Roll(3) != 0) {
            const float goalX = ball.x < PITCH_CENTRE_X ? PITCH_GOAL_LINE_LOW_X + 0.5f : PITCH_GOAL_LINE_HIGH_X - 0.5f;
            const float far = goalX - ball.x;
            const float aimX = std::fabs(far) < 45.0f ? goalX : ball.x + (far > 0 ? 25.0f : -25.0f);
            const float aimZ = PITCH_CENTRE_Z - 2.0f + (float)Roll(5);
            if (OrderKick(owner, aimX, aimZ, 0.1f * (float)Roll(3), 0.0f, 0.0f))
                g_pfnSendPlayerOrders(owner);
        }
        driver.Key(SDLK_SPACE);
    }

    // Plays from the set-up screen to the result screen.
    bool Play(std::string* pWhy)
    {
        g_bNetworkGame = 1;   // as the game-mode menu's network entry sets it
        SwitchScreen(SCREEN_NETSETUP);
        if (!g_bNetSessionOpen) {
            *pWhy = "no session";
            return false;
        }
        driver.RunFrames(2, setup.dt);
        // Set-up: the host makes the halves short, the guest starts when it sees that, the host
        // starts when the guest's ready came in.
        if (setup.bHost) {
            ClickSprite(SETUP_MINUTES);
            driver.RunFrames(2, setup.dt);
            if (!RunUntil([&] { return Clickable(SETUP_START) || g_iScreen != SCREEN_NETSETUP; }, 60s)) {
                *pWhy = "the guest's ready never came";
                return false;
            }
            ClickSprite(SETUP_START);
        } else {
            if (!RunUntil([] { return g_iMinutesPerHalf == 3; }, 60s)) {
                *pWhy = "the host's settings never came";
                return false;
            }
            ClickSprite(SETUP_START);
        }
        if (!RunUntil([] { return g_iScreen == SCREEN_SQUAD; }, 60s)) {
            *pWhy = "no squad editor";
            return false;
        }
        if (g_iMinutesPerHalf != 3) {
            *pWhy = "the halves are not the host's";
            return false;
        }
        // Squads: the guest sends first; the host goes on once it has the guest's.
        driver.RunFrames(2, setup.dt);
        if (setup.bHost && !RunUntil([] { return g_bPeerSquadReady != 0; }, 60s)) {
            *pWhy = "the guest's squad never came";
            return false;
        }
        ClickSprite(SQUAD_CONTINUE);
        if (!RunUntil([] { return g_iScreen == SCREEN_MATCH; }, 120s)) {
            *pWhy = "no match";
            return false;
        }
        const auto end = Clock::now() + MATCH_LIMIT;
        int planned = -1;
        auto turnStart = Clock::now();
        while (g_iScreen == SCREEN_MATCH) {
            if (Clock::now() > end) {
                *pWhy = "the match did not end in time";
                return false;
            }
            // The other machine may leave once full time is up (it reached its result screen).
            if ((!g_bNetSessionOpen || !IsNetworkMatch()) && g_iMatchState != STATE_FULL_TIME) {
                *pWhy = "the other machine left";
                return false;
            }
            if (g_MatchSinks.pfnShowPhaseText != NotePhaseAndShow) {
                s_pfnShowPhaseText = g_MatchSinks.pfnShowPhaseText;
                g_MatchSinks.pfnShowPhaseText = NotePhaseAndShow;
            }
            // One plan a turn; the end is asked again when the other machine was busy. Turns are
            // told apart by the changes of phase, not the clock: the clock stands still once a
            // restart has lasted five turns, and a taker still has to be told to take it.
            const int turn = static_cast<int>(s_Marks.size());
            if (PlansNow() && IsPlanningPhase() && g_iMatchState != STATE_WALK_BACK && !g_bTurnSyncPending) {
                if (planned != turn) {
                    planned = turn;
                    turnStart = Clock::now();
                    Plan();
                } else if (Clock::now() - turnStart > 500ms) {
                    turnStart = Clock::now();
                    driver.Key(SDLK_SPACE);
                }
            }
            driver.RunFrame(setup.dt);
            std::this_thread::sleep_for(100us);
        }
        if (g_iScreen != RESULT_SCREEN) {
            *pWhy = "the match ended on screen " + std::to_string(g_iScreen);
            return false;
        }
        return true;
    }

    void Stop()
    {
        // Neither machine ever had to drop a message of the other or failed a session call.
        watch.Check({"dropped", "failed", "Unexpected error"});
        if (g_bNetSessionOpen)
            StopMultiplayer();
        g_pNetConnectView = nullptr;
        g_pNetStageView = nullptr;
        g_wNetSessionPort = knet::DEFAULT_SESSION_PORT;
        g_wNetEnumPort = knet::DEFAULT_ENUM_PORT;
        g_bNetworkGame = 0;
        g_bIsHost = 0;
        ResetMatchSinks();
        FreeMatchScene();
        driver.Stop();
    }
};

std::string Describe(const std::vector<PhaseMark>& m, size_t i)
{
    if (i >= m.size())
        return "(none)";
    char buf[96];
    std::snprintf(buf, sizeof buf, "phase %d at %d:%02d hash %016llx", m[i].phase, m[i].minutes, m[i].seconds,
                  static_cast<unsigned long long>(m[i].hash));
    return buf;
}

bool WriteMarks(const std::string& path)
{
    std::ofstream f(path);
    for (const auto& m : s_Marks)
        f << m.phase << ' ' << m.minutes << ' ' << m.seconds << ' ' << m.hash << '\n';
    return static_cast<bool>(f);
}

std::vector<PhaseMark> ReadMarks(const std::string& path)
{
    std::vector<PhaseMark> out;
    std::ifstream f(path);
    PhaseMark m{};
    while (f >> m.phase >> m.minutes >> m.seconds >> m.hash)
        out.push_back(m);
    return out;
}

// The guest's process: the same test binary, asked for the guest's test by name.
pid_t StartGuest(const MachineSetup& guest)
{
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return -1;
    exe[n] = 0;
    std::string filter = "--gtest_filter=NetMatchE2E.GuestMachine";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    char setup[512];
    std::snprintf(setup, sizeof setup, "KESTRANE_NET_GUEST=%u %u %.9f %s", guest.wEnumPort, guest.wJoinPort, guest.dt,
                  guest.strMarks.c_str());
    env.emplace_back(setup);
    std::vector<char*> envp, argv{exe, filter.data(), nullptr};
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, exe, nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

// Waits for the guest's end (bounded); a guest that hangs is ended.
int WaitGuest(pid_t pid, std::chrono::seconds limit)
{
    const auto end = Clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(20ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void PlayTwoMachines(double hostDt, double guestDt, std::chrono::milliseconds delay)
{
    char marks[64];
    std::snprintf(marks, sizeof marks, "/tmp/kestrane_guest_marks_%d.txt", static_cast<int>(getpid()));
    std::remove(marks);
    Machine host;
    host.setup.bHost = true;
    host.setup.dt = hostDt;
    ASSERT_TRUE(host.Start());
    pid_t guest = -1;
    std::unique_ptr<DelayRelay> relay;
    host.stage.onFirstPass = [&] {
        if (guest > 0)
            return;
        MachineSetup g;
        g.dt = guestDt;
        g.wEnumPort = g_pPeer->EnumPort();
        if (delay.count() > 0) {
            relay = std::make_unique<DelayRelay>(g_pPeer->SessionPort(), delay);
            g.wJoinPort = relay->Port();
        }
        g.strMarks = marks;
        guest = StartGuest(g);
    };
    std::string why;
    const bool bPlayed = host.Play(&why);
    const std::vector<PhaseMark> hostMarks = s_Marks;
    const int hostScore[2] = {g_aiScore[0], g_aiScore[1]};
    const int hostSubs[2] = {g_aiSubstitutions[0], g_aiSubstitutions[1]};
    host.Stop();
    ASSERT_GT(guest, 0) << "the guest's process did not start";
    const int guestExit = WaitGuest(guest, 120s);
    relay.reset();
    EXPECT_TRUE(bPlayed) << why;
    EXPECT_EQ(guestExit, 0) << "the guest's process failed";
    const std::vector<PhaseMark> guestMarks = ReadMarks(marks);
    std::remove(marks);
    // A whole match: two halves of three minutes, twelve turns a minute.
    EXPECT_GT(hostMarks.size(), 2u * 3 * 12 * 2);
    ASSERT_EQ(hostMarks.size(), guestMarks.size());
    for (size_t i = 0; i < hostMarks.size(); ++i)
        ASSERT_EQ(hostMarks[i].hash, guestMarks[i].hash)
            << "first difference at change " << i << ": host " << Describe(hostMarks, i) << ", guest "
            << Describe(guestMarks, i) << "; before it " << Describe(hostMarks, i ? i - 1 : 0);
    EXPECT_EQ(hostSubs[0], 1);
    EXPECT_EQ(hostSubs[1], 1);   // the guest's came in
    std::printf("whole match: %zu changes of phase, score %d-%d\n", hostMarks.size(), hostScore[0], hostScore[1]);
}

}  // namespace

// Run by ctest without the variable: nothing to do. Started by the host test: the guest.
TEST(NetMatchE2E, GuestMachine)
{
    const char* setup = std::getenv("KESTRANE_NET_GUEST");
    if (!setup)
        GTEST_SKIP() << "started only by the two-machine tests";
    Machine guest;
    unsigned enumPort = 0, joinPort = 0;
    char marks[256] = {};
    ASSERT_EQ(std::sscanf(setup, "%u %u %lf %255s", &enumPort, &joinPort, &guest.setup.dt, marks), 4);
    guest.setup.wEnumPort = static_cast<uint16_t>(enumPort);
    guest.setup.wJoinPort = static_cast<uint16_t>(joinPort);
    ASSERT_TRUE(guest.Start());
    std::string why;
    const bool bPlayed = guest.Play(&why);
    EXPECT_TRUE(bPlayed) << why;
    EXPECT_TRUE(WriteMarks(marks));
    guest.Stop();
}

TEST(NetMatchE2E, TwoMachinesAtDifferentFrameRatesPlayTheSameMatch)
{
    PlayTwoMachines(1.0 / 60.0, 1.0 / 23.0, 0ms);
}

TEST(NetMatchE2E, TwoMachinesOverASlowNetworkPlayTheSameMatch)
{
    PlayTwoMachines(1.0 / 30.0, 1.0 / 45.0, 15ms);
}
