/*
 * Turns SDL events into the game's window messages and gives them out one at a time, by polling or
 * waiting. Both ways check for a posted quit first, then pull SDL events until one translates to a
 * message. Translation also updates the modifier, held-key and mouse state that the window layer
 * reads back, even for some events that yield no message. Accelerators are matched afterwards on a
 * message already taken, and leave a note here so that the matching key-up is dropped. Messages
 * posted by the program travel through the same SDL queue under one registered event type.
 */
#include "platform/win/sdl/messages.h"

#include <SDL2/SDL.h>

#include <atomic>

#include "platform/win/sdl/keymap.h"
#include "platform/win/sdl/letterbox.h"
#include "platform/win/sdl/window.h"
#include "platform/win/sdl/window_sdl.h"

namespace {
// Zero until WinInitMessages registers the type. Atomic because WinPostMessage reads it from any
// thread.
std::atomic<Uint32> g_uUserEvent{0};
HWND g_hMsgWindow = nullptr;
bool g_bQuitPosted = false;
int g_iQuitCode = 0;
// Window coordinates, not layout ones, so a later change of frame size still maps them correctly.
int g_iMouseWinX = 0, g_iMouseWinY = 0;
uint16_t g_uKeyMod = 0;
bool g_bKeyModSeen = false;
bool g_abHeld[256] = {};
int g_iSwallowKeyUp = 0;  // the key of a translated accelerator, whose key-up no screen sees

// With a 1000x600 window the frame is 800 wide and starts at x 100, so window x 100 becomes layout
// x 0 and window x 0 becomes -100.
LPARAM LayoutLParam(int wx, int wy)
{
    int w = 800, h = 600;
    WinGetFrameSize(g_hMsgWindow, &w, &h);
    int lx = 0, ly = 0;
    WindowToLayout(ComputeLetterbox(w, h), wx, wy, &lx, &ly);
    return MakeMouseLParam(lx, ly);
}

// Mouse events carry no modifiers, so Shift and Ctrl come from the tracked key state.
WPARAM MouseKeyFlags(Uint32 buttons)
{
    WPARAM f = 0;
    if (buttons & SDL_BUTTON_LMASK) f |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) f |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK) f |= MK_MBUTTON;
    uint16_t mod = WinCurrentKeyMod();
    if (mod & KMOD_SHIFT) f |= MK_SHIFT;
    if (mod & KMOD_CTRL) f |= MK_CONTROL;
    return f;
}
}  // namespace

void WinInitMessages()
{
    // Registers once only: a second type would orphan events already queued under the first. If
    // SDL has no types left, the value stays 0 and WinPostMessage returns false.
    if (g_uUserEvent.load() == 0) {
        Uint32 t = SDL_RegisterEvents(1);
        if (t != static_cast<Uint32>(-1))
            g_uUserEvent.store(t);
    }
}

void WinSetMessageWindow(HWND wnd) { g_hMsgWindow = wnd; }

bool WinTranslateEvent(const SDL_Event& ev, MSG* msg)
{
    *msg = MSG{g_hMsgWindow, 0, 0, 0, 0, false};
    switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = ev.type == SDL_KEYDOWN;
        uint16_t mod = ev.key.keysym.mod;
        // Stored before the key is mapped, so a key without a virtual-key code still updates the
        // modifiers.
        g_uKeyMod = mod;
        g_bKeyModSeen = true;
        int vk = MapSdlKey(ev.key.keysym.sym, ev.key.keysym.scancode, mod);
        if (vk == 0)
            return false;
        // Recorded before the swallow check below, so an accelerator's key does not stay held
        // after its hidden release.
        g_abHeld[vk & 0xFF] = down;
        if (!down && g_iSwallowKeyUp == vk) {
            g_iSwallowKeyUp = 0;
            return false;
        }
        bool sys = IsSystemKey(vk, mod);
        msg->message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        msg->wParam = vk;
        // Repeat count 1, Alt as the context code, the previous key state for repeats and ups.
        uint32_t l = 1;
        // Alt+X pressed gives 0x20000001; a plain key's release gives 0xC0000001.
        if (mod & KMOD_ALT) l |= 1u << 29;
        if (!down || ev.key.repeat) l |= 1u << 30;
        if (!down) l |= 1u << 31;
        msg->lParam = static_cast<LPARAM>(l);
        msg->keyMod = mod;
        msg->repeat = ev.key.repeat != 0;
        // Repeats are left out, so holding Insert flips the toggle once.
        if (down && !msg->repeat && vk == VK_INSERT && !sys)
            WinToggleInsert();
        return true;
    }
    case SDL_MOUSEMOTION:
        g_iMouseWinX = ev.motion.x;
        g_iMouseWinY = ev.motion.y;
        msg->message = WM_MOUSEMOVE;
        msg->wParam = MouseKeyFlags(ev.motion.state);
        msg->lParam = LayoutLParam(ev.motion.x, ev.motion.y);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bool down = ev.type == SDL_MOUSEBUTTONDOWN;
        g_iMouseWinX = ev.button.x;
        g_iMouseWinY = ev.button.y;
        // A double click arrives as a second ordinary press; the middle button is not the game's.
        if (ev.button.button == SDL_BUTTON_LEFT)
            msg->message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        else if (ev.button.button == SDL_BUTTON_RIGHT)
            msg->message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        else
            return false;
        // SDL's state covers everything pumped so far and may be ahead of this event. The event's
        // own button is therefore forced on or off: a quick click already released still reports
        // MK_LBUTTON on its press.
        Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
        Uint32 mask = SDL_BUTTON(ev.button.button);
        buttons = down ? (buttons | mask) : (buttons & ~mask);
        msg->wParam = MouseKeyFlags(buttons);
        msg->lParam = LayoutLParam(ev.button.x, ev.button.y);
        return true;
    }
    case SDL_WINDOWEVENT:
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            msg->message = WM_SIZE;
            msg->wParam = SIZE_MINIMIZED;
            return true;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            msg->message = WM_SIZE;
            msg->wParam = SIZE_RESTORED;
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            msg->message = WM_ACTIVATE;
            msg->wParam = WA_ACTIVE;
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            msg->message = WM_ACTIVATE;
            msg->wParam = WA_INACTIVE;
            return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SHOWN:
            // The mouse mapping follows the size the window really got.
            WinNoteFrameSize(g_hMsgWindow, ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ? ev.window.data1 : 0,
                             ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ? ev.window.data2 : 0);
            // Moves and shows pass 0, 0, which makes WinNoteFrameSize look up the size of an open
            // window itself.
            return false;
        case SDL_WINDOWEVENT_EXPOSED:
            msg->message = WM_PAINT;
            return true;
        case SDL_WINDOWEVENT_LEAVE:
            // No more moves come while the pointer is outside; the game is told it went.
            msg->message = WM_MOUSELEAVE;
            return true;
        case SDL_WINDOWEVENT_CLOSE:
            // The window manager's close box: a close request, marked so the game may ask first.
            msg->message = WM_CLOSE;
            msg->lParam = CLOSE_FROM_CLOSE_BOX;
            return true;
        default:
            return false;
        }
    case SDL_QUIT:
        // lParam stays 0 here, which tells this request from the close box.
        msg->message = WM_CLOSE;
        return true;
    default:
        if (g_uUserEvent.load() != 0 && ev.type == g_uUserEvent.load()) {
            msg->message = static_cast<UINT>(ev.user.code);
            msg->wParam = reinterpret_cast<WPARAM>(ev.user.data1);
            msg->lParam = reinterpret_cast<LPARAM>(ev.user.data2);
            return true;
        }
        return false;
    }
}

// The flag is not cleared, so each later call yields WM_QUIT again, ahead of anything queued,
// until WinFlushMessages.
static bool TakeQuit(MSG* msg)
{
    if (!g_bQuitPosted)
        return false;
    *msg = MSG{g_hMsgWindow, WM_QUIT, static_cast<WPARAM>(g_iQuitCode), 0, 0, false};
    return true;
}

bool WinPeekMessage(MSG* msg)
{
    if (TakeQuit(msg))
        return true;
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return false;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (WinTranslateEvent(ev, msg))
            return true;
    }
    return false;
}

bool WinWaitMessage(MSG* msg)
{
    if (TakeQuit(msg))
        return true;
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return false;
    SDL_Event ev;
    for (;;) {
        if (!SDL_WaitEvent(&ev))
            return false;
        if (WinTranslateEvent(ev, msg))
            return true;
        // The event just dropped may be the plain wake-up WinPostQuitMessage sends when no type is
        // registered; without this check the loop would go back to waiting.
        if (TakeQuit(msg))
            return true;
    }
}

bool WinTranslateAccelerator(const MSG& msg, MSG* command)
{
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)
        return false;
    WPARAM cmd = MatchAccelerator(static_cast<int>(msg.wParam), msg.keyMod);
    if (cmd == 0)
        return false;
    // Only Ctrl+F2's release would otherwise reach a screen; Alt combinations are system keys.
    g_iSwallowKeyUp = static_cast<int>(msg.wParam);
    *command = msg;
    command->message = WM_COMMAND;
    command->wParam = cmd;
    command->lParam = 0;
    // Holding the keys does not repeat the command.
    if (msg.repeat)
        command->message = 0;
    // True for a repeat as well, so the caller sees the key as translated but gets a command with
    // message 0.
    return true;
}

bool WinPostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    Uint32 type = g_uUserEvent.load();
    if (type == 0 || !SDL_WasInit(SDL_INIT_EVENTS))
        return false;
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = type;
    ev.user.code = static_cast<Sint32>(message);
    // The parameters travel as raw pointer-sized values. Whatever they point to must live until
    // the message is handled.
    ev.user.data1 = reinterpret_cast<void*>(wParam);
    ev.user.data2 = reinterpret_cast<void*>(lParam);
    return SDL_PushEvent(&ev) == 1;
}

void WinPostQuitMessage(int exitCode)
{
    // Set before the push, so the loop it wakes finds the quit.
    g_bQuitPosted = true;
    g_iQuitCode = exitCode;
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        // Wakes a waiting loop.
        SDL_Event ev;
        SDL_zero(ev);
        ev.type = SDL_USEREVENT + 0;
        if (g_uUserEvent.load() != 0) {
            ev.type = g_uUserEvent.load();
            ev.user.code = WM_QUIT;
        }
        SDL_PushEvent(&ev);
    }
}

void WinFlushMessages()
{
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        // Pumping first brings pending system input into the queue, so the flush drops that too.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    g_bQuitPosted = false;
    g_iQuitCode = 0;
    // A leftover key here would swallow a release in the next run.
    g_iSwallowKeyUp = 0;
}

void WinLastMousePosition(int* x, int* y)
{
    *x = g_iMouseWinX;
    *y = g_iMouseWinY;
}

// WinCentreCursor calls this after warping the pointer, so the position is right before any motion
// event is translated.
void WinNoteMousePosition(int x, int y)
{
    g_iMouseWinX = x;
    g_iMouseWinY = y;
}

uint16_t WinCurrentKeyMod()
{
    // Once a key event has been translated its modifiers win over SDL's live state, which may
    // already reflect keys still queued.
    if (g_bKeyModSeen)
        return g_uKeyMod;
    return SDL_WasInit(SDL_INIT_VIDEO) ? static_cast<uint16_t>(SDL_GetModState()) : 0;
}

bool WinIsVkHeld(int vk) { return vk >= 0 && vk < 256 && g_abHeld[vk]; }

void WinClearHeldKeys()
{
    for (bool& b : g_abHeld)
        b = false;
    g_uKeyMod = 0;
    // Until the next key event, WinCurrentKeyMod asks SDL again.
    g_bKeyModSeen = false;
}
