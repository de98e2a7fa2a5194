#include "platform/win/sdl/window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win/sdl/keymap.h"
#include "platform/win/sdl/letterbox.h"
#include "platform/win/sdl/messages.h"
#include "platform/win/sdl/resource_picture.h"
#include "platform/win/sdl/window_sdl.h"

struct WinWindow {
    SDL_Window* window = nullptr;
    int clientWidth = 800;
    int clientHeight = 600;
    // The size the window really has on the screen. Without a window manager a full-screen
    // request may leave the window as it was while SDL believes it covers the desktop.
    int frameWidth = 0;
    int frameHeight = 0;
};

struct WinCursor {
    // May be null when the video driver has no cursors; the bitmaps are still valid then.
    SDL_Cursor* cursor = nullptr;
    WinIconInfo bitmaps;  // what the cursor was made from (none for the system's own)
    bool haveBitmaps = false;
};

namespace {
WinWindow g_MainWindow;
bool g_bMainWindowOpen = false;
bool g_bInsertToggled = false;
// The pointer of our own last set over the window, shown again when full screen is left.
WinCursor* g_pWindowCursor = nullptr;
// A frame size noted from window events when there is no window (tests).
int g_iNotedFrameW = 0, g_iNotedFrameH = 0;

// Asks the display server for the window's real size; false where SDL's word is all there is.
bool RealWindowSize(SDL_Window* w, int* width, int* height)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL checks this version before it fills the structure, so it must be set first.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11) {
        XWindowAttributes a;
        if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a) && a.width > 0 &&
            a.height > 0) {
            *width = a.width;
            *height = a.height;
            return true;
        }
    }
#endif
    // The outputs are untouched here, and WinNoteFrameSize relies on that to keep the size it was
    // given.
    return false;
}

// A resource picture of the data folder as an SDL surface (freed by the caller), or null.
SDL_Surface* ResourceSurface(const char* pszWinPath, ResourcePicture* pic)
{
    if (!ReadResourcePicture(pszWinPath, pic))
        return nullptr;
    // The surface only points at the picture's pixels, so pic must outlive it. ARGB8888 matches
    // the B, G, R, A byte order on a little-endian machine.
    return SDL_CreateRGBSurfaceWithFormatFrom(pic->bgra.data(), pic->iWidth, pic->iHeight, 32, pic->iWidth * 4,
                                              SDL_PIXELFORMAT_ARGB8888);
}
}  // namespace

bool WinInitVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The close box is the window's own event, which the game may answer with a question; SDL's
    // quit after the last window's close would end it without asking.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        fprintf(stderr, "SDL video could not start: %s\n", SDL_GetError());
        return false;
    }
    // With no driver asked for, SDL falls back to one that shows nothing when there is no
    // display: the game would run unseen for ever. Asked for (the tests' offscreen), it is meant.
    const char* asked = getenv("SDL_VIDEODRIVER");
    const char* got = SDL_GetCurrentVideoDriver();
    if ((!asked || !*asked) && got && (strcmp(got, "offscreen") == 0 || strcmp(got, "dummy") == 0)) {
        const char* x11 = getenv("DISPLAY");
        const char* wayland = getenv("WAYLAND_DISPLAY");
        fprintf(stderr,
                "Kestrane needs a display to show its window, and none could be opened (DISPLAY %s, "
                "WAYLAND_DISPLAY %s); the game cannot start.\n",
                x11 && *x11 ? x11 : "not set", wayland && *wayland ? wayland : "not set");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    WinInitMessages();
    return true;
}

HWND WinCreateMainWindow(const char* title, int clientWidth, int clientHeight, bool opengl)
{
    // There is only one window: a second call returns the open one and ignores its arguments.
    if (g_bMainWindowOpen)
        return &g_MainWindow;
    if (!WinInitVideo())
        return nullptr;
    // Created hidden and shown only after the icon is set, so it does not appear with the default
    // one first.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (opengl) {
        // SDL applies these attributes when the window is created, so they must be set before
        // that. The reset clears values left from an earlier window.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // The game draws into its own target with its own depth buffer; the window needs none.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        flags |= SDL_WINDOW_OPENGL;
    }
    SDL_Window* w = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     clientWidth, clientHeight, flags);
    if (!w) {
        fprintf(stderr, "The window could not be created: %s\n", SDL_GetError());
        return nullptr;
    }
    g_MainWindow.window = w;
    g_MainWindow.clientWidth = clientWidth;
    g_MainWindow.clientHeight = clientHeight;
    // Forgets the size of an earlier window, as the static object is reused.
    g_MainWindow.frameWidth = 0;
    g_MainWindow.frameHeight = 0;
    g_bMainWindowOpen = true;
    // The program's icon from the data folder; without it the system's default stays.
    ResourcePicture icon;
    if (SDL_Surface* surf = ResourceSurface("resources\\kestrane.tga", &icon)) {
        SDL_SetWindowIcon(w, surf);
        // The window keeps its own copy of the icon, so the surface can go, and it goes before the
        // pixels in icon do.
        SDL_FreeSurface(surf);
    }
    SDL_ShowWindow(w);
    WinSetMessageWindow(&g_MainWindow);
    return &g_MainWindow;
}

void WinDestroyWindow(HWND wnd)
{
    if (!wnd || !g_bMainWindowOpen)
        return;
    SDL_DestroyWindow(wnd->window);
    // The handle is a static object and is not freed. Clearing the pointer makes later calls with
    // the same handle do nothing.
    wnd->window = nullptr;
    g_bMainWindowOpen = false;
    WinSetMessageWindow(nullptr);
}

HWND WinGetMainWindow() { return g_bMainWindowOpen ? &g_MainWindow : nullptr; }

// A null handle gives a null SDL window, which for a message box means one without a parent.
SDL_Window* WinSdlWindow(HWND wnd) { return wnd ? wnd->window : nullptr; }

void WinSetWindowTitle(HWND wnd, const char* title)
{
    if (wnd && wnd->window)
        SDL_SetWindowTitle(wnd->window, title ? title : "");
}

void WinSetFullscreen(HWND wnd, bool fullscreen)
{
    if (!wnd || !wnd->window)
        return;
    SDL_SetWindowFullscreen(wnd->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!fullscreen) {
        // Returns to the size asked for at creation, whatever the window was resized to before.
        SDL_SetWindowSize(wnd->window, wnd->clientWidth, wnd->clientHeight);
        // Full screen hid the system pointer; a window shows it again, ours or the default.
        SDL_SetCursor(g_pWindowCursor ? g_pWindowCursor->cursor : SDL_GetDefaultCursor());
        SDL_ShowCursor(SDL_ENABLE);
    }
    // Zero by zero means the size is not known, so it is measured again.
    WinNoteFrameSize(wnd, 0, 0);
}

void WinNoteFrameSize(HWND wnd, int width, int height)
{
    // Without a window the numbers are simply stored, and noting 0x0 brings back the 800x600
    // default.
    if (!wnd || !wnd->window) {
        g_iNotedFrameW = width;
        g_iNotedFrameH = height;
        return;
    }
    int w = width, h = height;
    // The display server's answer wins over the size passed in, and SDL is asked only when neither
    // gives a usable one.
    if (!RealWindowSize(wnd->window, &w, &h) && (w <= 0 || h <= 0))
        SDL_GetWindowSize(wnd->window, &w, &h);
    wnd->frameWidth = w;
    wnd->frameHeight = h;
}

void WinGetFrameSize(HWND wnd, int* width, int* height)
{
    *width = 800;
    *height = 600;
    if (!wnd || !wnd->window) {
        if (g_iNotedFrameW > 0 && g_iNotedFrameH > 0) {
            *width = g_iNotedFrameW;
            *height = g_iNotedFrameH;
        }
        return;
    }
    // The noted size is preferred to SDL's, which may be wrong about full screen.
    if (wnd->frameWidth > 0 && wnd->frameHeight > 0) {
        *width = wnd->frameWidth;
        *height = wnd->frameHeight;
        return;
    }
    SDL_GetWindowSize(wnd->window, width, height);
}

bool WinIsCursorShown()
{
    // SDL_QUERY reads the state without changing it.
    return SDL_WasInit(SDL_INIT_VIDEO) && SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

bool WinIsFullscreen(HWND wnd)
{
    // The desktop full-screen flag contains this bit, so the test covers both kinds.
    return wnd && wnd->window && (SDL_GetWindowFlags(wnd->window) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool WinIsMinimized(HWND wnd)
{
    return wnd && wnd->window && (SDL_GetWindowFlags(wnd->window) & SDL_WINDOW_MINIMIZED) != 0;
}

void WinGetWindowRect(HWND wnd, RECT* rc)
{
    *rc = {0, 0, 0, 0};
    if (!wnd || !wnd->window)
        return;
    int x = 0, y = 0, w = 0, h = 0;
    // Right and bottom are exclusive: a window of 800x600 at (100, 50) gives 100, 50, 900, 650.
    SDL_GetWindowPosition(wnd->window, &x, &y);
    SDL_GetWindowSize(wnd->window, &w, &h);
    *rc = {x, y, x + w, y + h};
}

void WinGetClientRect(HWND wnd, RECT* rc)
{
    *rc = {0, 0, 0, 0};
    if (!wnd || !wnd->window)
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(wnd->window, &w, &h);
    *rc = {0, 0, w, h};
}

void WinSetWindowRect(HWND wnd, const RECT& rc)
{
    // In full screen the window has to go on covering the desktop, so the request is dropped.
    if (!wnd || !wnd->window || WinIsFullscreen(wnd))
        return;
    SDL_SetWindowSize(wnd->window, rc.right - rc.left, rc.bottom - rc.top);
    SDL_SetWindowPosition(wnd->window, rc.left, rc.top);
}

void WinShowWindow(HWND wnd)
{
    if (wnd && wnd->window)
        SDL_ShowWindow(wnd->window);
}

void WinCentreWindow(HWND wnd)
{
    if (!wnd || !wnd->window)
        return;
    SDL_Rect desk;
    int display = SDL_GetWindowDisplayIndex(wnd->window);
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &desk) != 0)
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(wnd->window, &w, &h);
    // A window larger than the usable area stays where it is; centring would push its top-left
    // corner off the area.
    if (w > desk.w || h > desk.h)
        return;
    // On a usable area of 1920x1040 at the origin, an 800x600 window goes to (560, 220).
    SDL_SetWindowPosition(wnd->window, desk.x + (desk.w - w) / 2, desk.y + (desk.h - h) / 2);
}

void WinCentreCursor(HWND wnd)
{
    if (!wnd || !wnd->window)
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(wnd->window, &w, &h);
    SDL_WarpMouseInWindow(wnd->window, w / 2, h / 2);
    // The warp's own motion event is translated only later, so the position is noted now for
    // anyone asking before that.
    WinNoteMousePosition(w / 2, h / 2);
}

void WinGetCursorPos(HWND wnd, POINT* pt)
{
    int wx = 0, wy = 0;
    WinLastMousePosition(&wx, &wy);
    int w = 800, h = 600;
    // A null handle stands for the main window.
    WinGetFrameSize(wnd ? wnd : WinGetMainWindow(), &w, &h);
    Letterbox b = ComputeLetterbox(w, h);
    int lx = 0, ly = 0;
    // Over the bars the result lies outside the layout. With 1920x1080 the frame starts at 240, so
    // window x 0 gives -134, while x 960 gives 400.
    WindowToLayout(b, wx, wy, &lx, &ly);
    pt->x = lx;
    pt->y = ly;
}

// The hand: a pointing hand in 32x32 monochrome, hotspot at the top-left corner. '#' black,
// '.' white, anything else transparent.
static const char* const kHandCursor[32] = {
    "##..............................",
    "#.#.............................",
    "#..#............................",
    "#...#...........................",
    "#....#..........................",
    "#.....#.........................",
    "#......#........................",
    "#.......#.......................",
    "#........#......................",
    "#.........#.....................",
    "#..........#....................",
    "#......#####....................",
    "#...#..#........................",
    "#..##..#........................",
    "#.#  #..#.......................",
    "##   #..#.......................",
    "#     #..#......................",
    "      #..#......................",
    "       #..#.....................",
    "       #..#.....................",
    "        ##......................",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
};

// The caller owns the cursor and gives it back with WinFreeCursor. Null comes back only when video
// cannot start.
HCURSOR WinLoadHandCursor()
{
    if (!WinInitVideo())
        return nullptr;
    // The data folder's hand, hotspot at the top-left corner; the built-in one when it is
    // missing or the system takes no colour cursors.
    ResourcePicture pic;
    if (SDL_Surface* surf = ResourceSurface("resources\\hand.tga", &pic)) {
        SDL_Cursor* c = SDL_CreateColorCursor(surf, 0, 0);
        // The cursor has its own copy of the image, so the surface is done with whether or not the
        // cursor was made.
        SDL_FreeSurface(surf);
        if (c) {
            WinCursor* wc = new WinCursor{c, {}, true};
            WinIconInfo& b = wc->bitmaps;
            b.maskWidth = b.colourWidth = pic.iWidth;
            b.maskHeight = b.colourHeight = pic.iHeight;
            b.hasColour = true;
            b.mask.assign(static_cast<size_t>(pic.iWidth) * pic.iHeight, 0);
            b.colour.assign(b.mask.size(), 0);
            for (int y = 0; y < pic.iHeight; ++y) {
                // The picture's rows run top first but the bitmaps bottom-up: in a picture 32
                // high, row 0 lands at offset 31 * 32 = 992.
                size_t row = static_cast<size_t>(pic.iHeight - 1 - y) * pic.iWidth;  // bottom-up
                for (int x = 0; x < pic.iWidth; ++x) {
                    const uint8_t* px = &pic.bgra[(static_cast<size_t>(y) * pic.iWidth + x) * 4];
                    // Bytes 0x10, 0x20, 0x30 (blue, green, red) become 0x302010.
                    b.colour[row + x] = static_cast<uint32_t>(px[2]) << 16 | static_cast<uint32_t>(px[1]) << 8 | px[0];
                    // White in the mask means transparent. Alpha is cut at half, so 127 is clear
                    // and 128 is solid.
                    b.mask[row + x] = px[3] < 128 ? 0xFFFFFFu : 0u;
                }
            }
            return wc;
        }
    }
    Uint8 data[32 * 4] = {};
    Uint8 mask[32 * 4] = {};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            char c = kHandCursor[y][x];
            // Only the drawn outline and its inside count; the right-hand filler stays clear.
            bool inside = c == '#' || (c == '.' && x < 12);
            if (!inside)
                continue;
            // One bit a pixel, leftmost pixel in the highest bit: x 10, y 2 is bit 0x20 of byte 9.
            int byte = y * 4 + x / 8;
            Uint8 bit = static_cast<Uint8>(0x80 >> (x % 8));
            // SDL draws a pixel black when both bits are set, white with only the mask bit, and
            // leaves it transparent with neither.
            mask[byte] |= bit;
            if (c == '#')
                data[byte] |= bit;
        }
    }
    // A video driver without cursors (headless) still gives the cursor its bitmaps.
    SDL_Cursor* c = SDL_CreateCursor(data, mask, 32, 32, 0, 0);
    // Its bitmaps as the system keeps a monochrome cursor's: the AND mask above the XOR image
    // in one bitmap twice the cursor's height, rows bottom-up.
    WinCursor* wc = new WinCursor{c, {}, true};
    WinIconInfo& b = wc->bitmaps;
    b.maskWidth = 32;
    b.maskHeight = 64;
    b.mask.assign(32 * 64, 0);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            int byte = y * 4 + x / 8;
            Uint8 bit = static_cast<Uint8>(0x80 >> (x % 8));
            bool inside = (mask[byte] & bit) != 0, black = (data[byte] & bit) != 0;
            // Top row 0 is stored as row 63 here and as row 31 in the XOR half below. A black
            // pixel is 0 in both, a white one 0 then 0xFFFFFF, and a transparent one 0xFFFFFF then
            // 0, which keeps the screen as it is.
            b.mask[static_cast<size_t>(63 - y) * 32 + x] = inside ? 0u : 0xFFFFFFu;             // AND, rows 0-31
            b.mask[static_cast<size_t>(31 - y) * 32 + x] = inside && !black ? 0xFFFFFFu : 0u;  // XOR, rows 32-63
        }
    }
    return wc;
}

bool WinGetIconInfo(HCURSOR cursor, WinIconInfo* pInfo)
{
    // The system arrow carries no bitmaps, so it gives false and leaves the output alone.
    if (!cursor || !pInfo || !cursor->haveBitmaps)
        return false;
    *pInfo = cursor->bitmaps;
    return true;
}

HCURSOR WinLoadArrowCursor()
{
    if (!WinInitVideo())
        return nullptr;
    SDL_Cursor* c = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (!c)
        return nullptr;
    return new WinCursor{c, {}, false};
}

void WinFreeCursor(HCURSOR cursor)
{
    if (!cursor)
        return;
    // The remembered pointer must be dropped before the delete, or leaving full screen would use a
    // freed cursor. SDL is moved to its default first so that it does not hold the one being
    // freed.
    if (g_pWindowCursor == cursor) {
        g_pWindowCursor = nullptr;
        if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_SetCursor(SDL_GetDefaultCursor());
    }
    if (cursor->cursor)
        SDL_FreeCursor(cursor->cursor);
    delete cursor;
}

void WinSetCursor(HCURSOR cursor)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    bool full = WinIsFullscreen(WinGetMainWindow());
    // Remembered even in full screen, for the return to a window. Only the pointer is kept; the
    // caller still owns the cursor.
    g_pWindowCursor = cursor && cursor->cursor ? cursor : nullptr;
    if (cursor && cursor->cursor) {
        SDL_SetCursor(cursor->cursor);
        SDL_ShowCursor(SDL_ENABLE);
    } else if (full) {
        // Without a cursor of its own, full screen shows no system pointer at all.
        SDL_ShowCursor(SDL_DISABLE);
    } else {
        // No cursor of our own in a window: the pointer stays visible as the system's arrow.
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_ShowCursor(SDL_ENABLE);
    }
}

bool WinIsKeyDown(int vk)
{
    uint16_t mod = WinCurrentKeyMod();
    switch (vk) {
    // Both Shift keys share one slot in the held table, which the release of either clears. The
    // modifier bits stay set while one of them is still down.
    case VK_SHIFT: return (mod & KMOD_SHIFT) != 0;
    case VK_CONTROL: return (mod & KMOD_CTRL) != 0;
    case VK_MENU: return (mod & KMOD_ALT) != 0;
    default: break;
    }
    return WinIsVkHeld(vk);
}

bool WinIsKeyToggled(int vk)
{
    uint16_t mod = WinCurrentKeyMod();
    switch (vk) {
    case VK_CAPITAL: return (mod & KMOD_CAPS) != 0;
    case VK_NUMLOCK: return (mod & KMOD_NUM) != 0;
    // SDL has no modifier bit for Insert, so the state is kept here and flipped by the key
    // translation.
    case VK_INSERT: return g_bInsertToggled;
    default: return false;
    }
}

void WinToggleInsert() { g_bInsertToggled = !g_bInsertToggled; }

void WinResetKeyState()
{
    g_bInsertToggled = false;
    // Also drops the stored modifiers, so Shift, Ctrl and Alt are read from SDL again until the
    // next key event.
    WinClearHeldKeys();
}

void WinAllowScreenSaver(bool allow)
{
    // Before video is up the call does nothing, and the request is not remembered for later.
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    if (allow)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

Uint32 WinMainWindowId()
{
    SDL_Window* w = WinSdlWindow(WinGetMainWindow());
    return w ? SDL_GetWindowID(w) : 0;
}

void WinLayoutToMainWindow(int x, int y, int* wx, int* wy)
{
    int w = 800, h = 600;
    WinGetFrameSize(WinGetMainWindow(), &w, &h);
    if (w == 800 && h == 600) {
        *wx = x;
        *wy = y;
        return;
    }
    LayoutToWindow(ComputeLetterbox(w, h), x, y, wx, wy);
}
