/*
 * Lets a test program drive the game over a Unix socket. StartTestControlFromEnvironment connects
 * to the socket and hooks Poll into the passes of the main loop and of the dialogs' loops. Each
 * pass counts drawn frames, reads the commands that have come in and answers each with one line
 * through Handle and Reply. Input commands only fill a queue of SDL events, which Poll feeds to
 * the game one at a time as frames are drawn; queries answer at once from the current state.
 * During a match it also records a state hash at each phase change, so a test can compare two
 * machines.
 */
#include "Game/test_control.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/framework.h"
#include "engine/screens.h"
#include "engine/core/model_instance.h"
#include "engine/sprite.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/match_hash.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/squads.h"
#include "Game/match/sim/substitutions.h"
#include "Game/match/sim/turn_cycle.h"
#include "Game/multi/net_game.h"
#include "Game/multi/net_session.h"
#include "platform/net/peer.h"
#include "platform/ui/ui.h"
#include "platform/win/sdl/letterbox.h"
#include "platform/win/sdl/window.h"
#include "platform/win/sdl/window_sdl.h"

namespace {

int s_iSocket = -1;
// Received bytes that don't yet make a whole line; a command split over two reads is completed
// here.
std::string s_strIn;
std::deque<SDL_Event> s_Input;     // what the test sent, fed one event a drawn frame
uint64_t s_nFrames = 0;            // frames drawn, by the game's loop or a dialog's
uint64_t s_nFedAt = 0;             // the frame count when the last event went in
uint64_t s_nLastSteps = 0;
bool s_bInDialog = false;          // the last pass was a dialog's
void (*s_pfnPassBefore)() = nullptr;

// The match state's hash at every change of phase, taken where the phase line is shown: at the
// same point of the change on both machines of a network match.
std::vector<uint64_t> s_aMarks;
int s_iMarkedPhase = -1;
void (*s_pfnShowPhaseText)() = nullptr;

void MarkPhaseAndShow()
{
    // The phase line can be shown several times in one phase, but only a change of phase adds a
    // mark: phases 3, 3, 4 give two.
    if (g_iPhase != s_iMarkedPhase) {
        s_iMarkedPhase = g_iPhase;
        s_aMarks.push_back(MatchStateHash());
    }
    if (s_pfnShowPhaseText)
        s_pfnShowPhaseText();
}

// A match installs its sinks when its screen is built; the mark goes in front of the phase line's.
void WatchPhases()
{
    // The second test keeps an installed mark from being saved as its own successor, which would
    // make MarkPhaseAndShow call itself without end. When a new match has put its own sink back,
    // the chain is built again.
    if (g_iScreen != SCREEN_MATCH || g_MatchSinks.pfnShowPhaseText == MarkPhaseAndShow)
        return;
    s_pfnShowPhaseText = g_MatchSinks.pfnShowPhaseText;
    g_MatchSinks.pfnShowPhaseText = MarkPhaseAndShow;
}

// The number is the count of all marks, not of those listed, so it serves as the next from: with 5
// marks and from 3 the answer is "marks 5" and two hashes. A from beyond the end lists none.
std::string MarksAnswer(size_t from)
{
    std::string out = "marks " + std::to_string(s_aMarks.size());
    char buf[24];
    for (size_t i = from; i < s_aMarks.size(); ++i) {
        std::snprintf(buf, sizeof buf, " %016llx", static_cast<unsigned long long>(s_aMarks[i]));
        out += buf;
    }
    return out;
}

void Reply(const std::string& line)
{
    std::string out = line + "\n";
    size_t sent = 0;
    while (s_iSocket >= 0 && sent < out.size()) {
        // A send may take only part of the line, hence the loop. MSG_NOSIGNAL turns a vanished
        // reader into an error return where SIGPIPE would end the game.
        const ssize_t n = send(s_iSocket, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            SDL_Delay(1);
            continue;
        }
        if (n <= 0) {
            // The -1 also ends the command loop in Poll, so lines still buffered are not run.
            close(s_iSocket);
            s_iSocket = -1;
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

void QueueMouse(Uint32 type, int x, int y, int button, int clicks)
{
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = type;
    int wx = x, wy = y;
    // Tests give positions in the game's layout, while SDL events carry window positions, so a
    // test needn't know how the window is scaled.
    WinLayoutToMainWindow(x, y, &wx, &wy);
    if (type == SDL_MOUSEMOTION) {
        ev.motion.windowID = WinMainWindowId();
        ev.motion.x = wx;
        ev.motion.y = wy;
    } else {
        ev.button.windowID = WinMainWindowId();
        ev.button.button = static_cast<Uint8>(button);
        ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        ev.button.clicks = static_cast<Uint8>(clicks);
        ev.button.x = wx;
        ev.button.y = wy;
    }
    s_Input.push_back(ev);
}

void QueueKey(bool down, SDL_Keycode key, uint16_t mod)
{
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.windowID = WinMainWindowId();
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.sym = key;
    ev.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    ev.key.keysym.mod = mod;
    s_Input.push_back(ev);
}

// A printable character as a keyboard gives it: its key down, the text, its key up.
void QueueChar(char c)
{
    const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
    // The key is the lower-case one, with shift in the modifiers: 'A' queues key 'a' down with
    // KMOD_LSHIFT, the text "A", then 'a' up. That makes three events, hence at least three
    // frames.
    const SDL_Keycode key = static_cast<SDL_Keycode>(std::tolower(static_cast<unsigned char>(c)));
    const uint16_t mod = upper ? KMOD_LSHIFT : KMOD_NONE;
    QueueKey(true, key, mod);
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = SDL_TEXTINPUT;
    ev.text.windowID = WinMainWindowId();
    ev.text.text[0] = c;
    s_Input.push_back(ev);
    QueueKey(false, key, mod);
}

std::string Rest(std::istringstream& in)
{
    std::string rest;
    std::getline(in, rest);
    // Only the single space after the command word goes, so "type" followed by two spaces and "x"
    // types a space and then x.
    if (!rest.empty() && rest[0] == ' ')
        rest.erase(0, 1);
    return rest;
}

// One line of name=value pairs. The pending value counts events not yet given to SDL, so a test
// can wait for it to reach 0 after sending input; mine is the team of this machine, 0 for the host
// and 1 for the guest.
std::string State()
{
    const int team = g_bIsHost ? 0 : 1;
    char buf[640];
    std::snprintf(buf, sizeof buf,
                  "screen=%d frames=%llu pending=%zu dialog=%d session=%d host=%d players=%ld phase=%d "
                  "match=%d clock=%d:%02d half=%d plans=%d sync=%d score=%d-%d subs=%d-%d owner=%d mine=%d "
                  "selected=%d aim=%d aim_goal=%d kicked=%d kickoff=%d attack_low=%d phases=%zu hash=%016llx",
                  g_iScreen, static_cast<unsigned long long>(s_nFrames), s_Input.size(), s_bInDialog ? 1 : 0,
                  g_bNetSessionOpen, g_bIsHost, static_cast<long>(g_lNumPlayers.load()), g_iPhase, g_iMatchState,
                  g_iClockMinutes, g_iClockSeconds, g_iHalf, (PlansNow() && IsPlanningPhase()) ? 1 : 0,
                  g_bTurnSyncPending, g_aiScore[0], g_aiScore[1], g_aiSubstitutions[0], g_aiSubstitutions[1],
                  g_iBallOwner, team, g_iSelectedPlayer, g_bAimMode, g_iAimGoal, g_bKickOrdered, g_bKickOffPending,
                  g_aiGoalTeam[2] == team ? 1 : 0, s_aMarks.size(), static_cast<unsigned long long>(MatchStateHash()));
    return buf;
}

std::string SpriteAnswer(int i)
{
    CSprite* s = (i >= 0 && i < MAX_SPRITES && GameAppExists()) ? g_App.m_apSprites[i] : nullptr;
    if (!s || !s->IsLoaded())
        return "none";
    char buf[160];
    std::snprintf(buf, sizeof buf, "sprite %d %d %ld %ld %ld %ld ", s->m_bVisible ? 1 : 0, s->m_bClickable ? 1 : 0,
                  static_cast<long>(s->m_rcBounds.left), static_cast<long>(s->m_rcBounds.top),
                  static_cast<long>(s->m_rcBounds.right), static_cast<long>(s->m_rcBounds.bottom));
    // The label's text, as the screen shows it, ends the line.
    std::string text = s->m_bText ? s->m_szText : "";
    // An answer is exactly one line, so line breaks inside a label become spaces. The text comes
    // last because it may contain spaces itself.
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return buf + text;
}

// Where a match player (or the ball, -1) is seen on the screen now.
std::string WhereAnswer(int player)
{
    if (g_iScreen != SCREEN_MATCH)
        return "none";
    // Any negative number means the ball. A number of MATCH_PLAYERS or more becomes -1 and never
    // indexes g_aPlayer.
    const int model = player < 0 ? g_Ball.m_iModel : (player < MATCH_PLAYERS ? g_aPlayer[player].m_iModel : -1);
    if (!IsModelIndex(model))
        return "none";
    const ModelInstance* mi = GetModelInstance(model);
    int x = 0, y = 0;
    if (!WorldToScreen(mi->m_vPos.x, mi->m_vPos.y, mi->m_vPos.z, &x, &y))
        return "off";
    char buf[96];
    // The first two numbers are the screen position, the last two the model's x and z in the
    // world, the same pair the spot command takes.
    std::snprintf(buf, sizeof buf, "at %d %d %.2f %.2f", x, y, mi->m_vPos.x, mi->m_vPos.z);
    return buf;
}

// Where a point of the pitch is seen.
std::string SpotAnswer(float x, float z)
{
    int sx = 0, sy = 0;
    if (g_iScreen != SCREEN_MATCH || !WorldToScreen(x, 0.0f, z, &sx, &sy))
        return "off";
    return "at " + std::to_string(sx) + " " + std::to_string(sy);
}

std::string ShotAnswer(const std::string& path)
{
    GfxDevice* dev = GameAppExists() ? g_App.m_pDevice : nullptr;
    std::vector<uint8_t> rgba;
    UINT w = 0, h = 0;
    // The buffer must hold four bytes for each pixel. One factor is widened to size_t first, so
    // the product isn't computed in 32 bits.
    if (!dev || FAILED(dev->ReadBackBuffer(&rgba, &w, &h)) || rgba.size() < static_cast<size_t>(w) * h * 4)
        return "fail";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return "fail";
    const bool ok = std::fwrite(rgba.data(), 1, rgba.size(), f) == rgba.size();
    std::fclose(f);
    if (!ok)
        return "fail";
    // The file holds bare pixel bytes without a header, so the reader needs the width and height
    // from this answer.
    return "shot " + std::to_string(w) + " " + std::to_string(h);
}

// The conditions also parse the numbers, so a command with a missing or bad number falls through
// to the final error answer. An "ok" to an input command says that its events are queued, not that
// the game has seen them.
std::string Handle(const std::string& line)
{
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    int x = 0, y = 0, b = 1;
    if (cmd == "move" && in >> x >> y) {
        QueueMouse(SDL_MOUSEMOTION, x, y, 0, 0);
    } else if ((cmd == "click" || cmd == "rclick" || cmd == "dclick") && in >> x >> y) {
        const int button = cmd == "rclick" ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
        // The pointer moves there first, as a real one would. A click takes three events and a
        // double click five, the second press and release carrying a click count of 2.
        QueueMouse(SDL_MOUSEMOTION, x, y, 0, 0);
        QueueMouse(SDL_MOUSEBUTTONDOWN, x, y, button, 1);
        QueueMouse(SDL_MOUSEBUTTONUP, x, y, button, 1);
        if (cmd == "dclick") {
            QueueMouse(SDL_MOUSEBUTTONDOWN, x, y, button, 2);
            QueueMouse(SDL_MOUSEBUTTONUP, x, y, button, 2);
        }
    } else if ((cmd == "down" || cmd == "up") && in >> x >> y >> b) {
        QueueMouse(cmd == "down" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, x, y, b, 1);
    } else if (cmd == "key" || cmd == "keydown" || cmd == "keyup") {
        int key = 0, mod = 0;
        if (!(in >> key))
            return "error key";
        in >> mod;
        // "key 13" queues down and up, while keydown and keyup queue one half each, so a test can
        // hold a key across other commands. The modifier may be left out and is then 0.
        if (cmd != "keyup")
            QueueKey(true, key, static_cast<uint16_t>(mod));
        if (cmd != "keydown")
            QueueKey(false, key, static_cast<uint16_t>(mod));
    } else if (cmd == "type") {
        for (char c : Rest(in)) {
            // Bytes outside printable ASCII are dropped without an error.
            if (c >= 32 && c < 127)
                QueueChar(c);
        }
    } else if (cmd == "state") {
        return State();
    } else if (cmd == "sprite" && in >> x) {
        return SpriteAnswer(x);
    } else if (cmd == "where" && in >> x) {
        return WhereAnswer(x);
    } else if (cmd == "widget") {
        float wx = 0, wy = 0, ww = 0, wh = 0;
        if (!UiFindWidget(Rest(in).c_str(), &wx, &wy, &ww, &wh))
            return "none";
        char buf[96];
        std::snprintf(buf, sizeof buf, "widget %.0f %.0f %.0f %.0f", wx, wy, ww, wh);
        return buf;
    } else if (cmd == "spot") {
        float px = 0, pz = 0;
        if (!(in >> px >> pz))
            return "error spot";
        return SpotAnswer(px, pz);
    } else if (cmd == "marks" && in >> x) {
        return MarksAnswer(x < 0 ? 0 : static_cast<size_t>(x));
    } else if (cmd == "shot") {
        return ShotAnswer(Rest(in));
    } else {
        return "error " + line;
    }
    return "ok";
}

void Poll(bool bDialogPass)
{
    // Runs before the socket check, so the hook that was there earlier is called even after the
    // test has gone.
    if (s_pfnPassBefore)
        s_pfnPassBefore();
    s_bInDialog = bDialogPass;
    WatchPhases();
    if (bDialogPass) {
        ++s_nFrames;
    } else if (GameAppExists() && g_App.m_nFrameSteps != s_nLastSteps) {
        // The game's loop may draw several frames or none between passes, so the difference
        // counts: from 100 to 103 adds 3. A dialog's pass always counts as one.
        s_nFrames += g_App.m_nFrameSteps - s_nLastSteps;
        s_nLastSteps = g_App.m_nFrameSteps;
    }
    if (s_iSocket < 0)
        return;
    char buf[4096];
    for (;;) {
        // MSG_DONTWAIT keeps the game from stopping when no command is there; the loop reads until
        // nothing is left.
        const ssize_t n = recv(s_iSocket, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            s_strIn.append(buf, static_cast<size_t>(n));
            continue;
        }
        // A result of 0 means the other end has closed. An interrupted or empty read leaves the
        // socket open, and the next pass tries again.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            // The test has gone: nothing more comes.
            close(s_iSocket);
            s_iSocket = -1;
        }
        break;
    }
    size_t eol;
    // The socket is tested for each line, because Reply closes it when sending fails. Text after
    // the last line break waits for more.
    while (s_iSocket >= 0 && (eol = s_strIn.find('\n')) != std::string::npos) {
        const std::string line = s_strIn.substr(0, eol);
        s_strIn.erase(0, eol + 1);
        Reply(Handle(line));
    }
    // One event a drawn frame, as hands give them.
    if (!s_Input.empty() && s_nFrames > s_nFedAt) {
        SDL_PushEvent(&s_Input.front());
        s_Input.pop_front();
        s_nFedAt = s_nFrames;
    }
}

void LoopPass() { Poll(false); }
void DialogPass() { Poll(true); }

bool ApplyNetSettings(const char* text)
{
    unsigned session = 0, enumPort = 0;
    char address[64] = {};
    // All three fields must be there. The ports are checked as full unsigned numbers before they
    // are narrowed to 16 bits, so 65536 is refused and does not become 0; the address is set only
    // once both have passed.
    if (std::sscanf(text, "%u %u %63s", &session, &enumPort, address) != 3 || session > 65535 || enumPort > 65535 ||
        !knet::SetLocalSearchAddress(address)) {
        std::fprintf(stderr, "KESTRANE_TEST_NET: expected \"session-port enum-port search-address\"\n");
        return false;
    }
    g_wNetSessionPort = static_cast<uint16_t>(session);
    g_wNetEnumPort = static_cast<uint16_t>(enumPort);
    return true;
}

}  // namespace

bool StartTestControlFromEnvironment()
{
    if (const char* net = std::getenv("KESTRANE_TEST_NET")) {
        if (!ApplyNetSettings(net))
            return false;
    }
    // Without a path the game runs normally and the result is still true; false means that a given
    // setting could not be used.
    const char* path = std::getenv("KESTRANE_TEST_CONTROL");
    if (!path || !*path)
        return true;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too, since the terminator copied below needs a byte.
    if (std::strlen(path) >= sizeof addr.sun_path) {
        std::fprintf(stderr, "KESTRANE_TEST_CONTROL: the socket path is too long\n");
        return false;
    }
    std::strcpy(addr.sun_path, path);
    s_iSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The game is the connecting side, so the test has to be listening before the game starts. The
    // hooks below are installed only after this has succeeded.
    if (s_iSocket < 0 || connect(s_iSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        std::fprintf(stderr, "KESTRANE_TEST_CONTROL: no test listens at %s\n", path);
        if (s_iSocket >= 0)
            close(s_iSocket);
        s_iSocket = -1;
        return false;
    }
    // The game's own hooks run first, on every pass of the loop and of a dialog's loop alike.
    s_pfnPassBefore = g_pfnLoopPassHook;
    g_pfnLoopPassHook = LoopPass;
    UiSetModalPassHook(DialogPass);
    // The offscreen video driver counts as nobody at the screen; with the line open the test is
    // the person at the dialogs, as long as it stays connected.
    UiSetTestUser([] { return s_iSocket >= 0; });
    return true;
}
