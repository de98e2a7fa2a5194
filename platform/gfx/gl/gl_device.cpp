// The OpenGL 3.3 core device (SDL2 context, libepoxy). Every frame is drawn into a fixed 800x600
// framebuffer object; Present shows it scaled and letterboxed in the window (or on the desktop in
// full screen) and swaps. The target keeps GL's orientation (its row 0 is the bottom of the
// screen); rectangles given top-left first, as the game gives them, are flipped here.
#include "platform/gfx/gl/gl_device.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/gfx/gl/gl_device_impl.h"
#include "platform/win/sdl/letterbox.h"
#include "platform/win/sdl/window.h"
#include "platform/win/sdl/window_sdl.h"

namespace {

// Caps reported before any device exists, so they can't be asked of a driver. The struct starts
// zeroed, so a capability not set here reads as absent. The GlDevice constructor replaces the
// three texture limits with the driver's own.
D3DCAPS8 GlBaseCaps()
{
    D3DCAPS8 c{};
    c.DeviceType = D3DDEVTYPE_HAL;
    c.Caps2 = D3DCAPS2_CANRENDERWINDOWED;
    c.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    // What every GL 3.3 context offers; the device reads the real figures once it exists.
    c.MaxTextureWidth = 2048;
    c.MaxTextureHeight = 2048;
    c.MaxTextureAspectRatio = 2048;
    // The combiner program draws two texture stages.
    c.MaxTextureBlendStages = GFX_DRAWN_STAGES;
    c.MaxSimultaneousTextures = GFX_DRAWN_STAGES;
    c.MaxActiveLights = 4;
    c.AlphaCmpCaps = 0xFF;   // every comparison
    c.ZCmpCaps = 0xFF;
    c.SrcBlendCaps = c.DestBlendCaps = 0x1FFF;
    c.MaxPrimitiveCount = 0xFFFFF;
    c.MaxVertexIndex = 0xFFFFF;
    c.MaxStreams = GFX_MAX_STREAMS;
    c.MaxStreamStride = 255;
    c.VertexShaderVersion = D3DVS_VERSION(1, 1);
    c.MaxVertexShaderConst = GFX_VS_CONSTANTS;
    c.PresentationIntervals = D3DPRESENT_INTERVAL_ONE;
    return c;
}

// GL storage for a Direct3D depth format. 0 means the format isn't supported, and MakeDepth then
// leaves the target without a depth buffer.
GLenum DepthInternalFormat(int32_t fmt)
{
    switch (fmt) {
    case D3DFMT_D16: return GL_DEPTH_COMPONENT16;
    case D3DFMT_D24X8: return GL_DEPTH_COMPONENT24;
    case D3DFMT_D24S8: return GL_DEPTH24_STENCIL8;
    case D3DFMT_D32: return GL_DEPTH_COMPONENT32F;
    default: return 0;
    }
}

// Must agree with DepthInternalFormat: MakeDepth picks the attachment point from this, and a
// depth-only format can't sit on the combined depth-stencil point.
bool DepthHasStencil(int32_t fmt) { return fmt == D3DFMT_D24S8; }

}  // namespace

// Expects the context to be current already and takes ownership of it. A constructor can't return
// an error, so failures clear m_bComplete, which CreateDevice checks through Complete().
GlDevice::GlDevice(SDL_Window* window, SDL_GLContext context, const D3DPRESENT_PARAMETERS& params,
                   const D3DCAPS8& caps)
    : GfxDeviceBase(caps, params), m_pWindow(window), m_Context(context)
{
    // If the query gives nothing the variable stays 0 and the 2048 from GlBaseCaps is kept.
    GLint maxTex = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
    if (maxTex > 0)
        m_Caps.MaxTextureWidth = m_Caps.MaxTextureHeight = m_Caps.MaxTextureAspectRatio = static_cast<DWORD>(maxTex);

    glGenFramebuffers(1, &m_uFbo);
    glGenTextures(1, &m_uColour);
    glBindTexture(GL_TEXTURE_2D, m_uColour);
    // The null pointer allocates storage without filling it; the contents are undefined until the
    // clear below.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GFX_TARGET_WIDTH, GFX_TARGET_HEIGHT, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    // The texture has a single level. GL's default minifying filter wants mipmaps and would leave
    // it incomplete for sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    // MakeDepth attaches to whatever framebuffer is bound, so this binding has to come before it,
    // and the completeness check after both attachments.
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_uColour, 0);
    MakeDepth();
    m_bComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glViewport(0, 0, GFX_TARGET_WIDTH, GFX_TARGET_HEIGHT);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Direct3D's clip z runs 0..1; GL 4.5 (or the extension) takes that as it is.
    m_bClipControl = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    // Where clip control is missing, GL keeps its own -1..1 clip z, so code that produces clip
    // positions has to consult m_bClipControl.
    if (m_bClipControl)
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL's offscreen driver needs special treatment in Present, which flushes by itself, and in
    // ApplyWindowMode, which doesn't ask for a retrace.
    m_bHeadless = driver && strcmp(driver, "offscreen") == 0;
    InitDrawState();
    if (!BuildFixedFunction())
        m_bComplete = false;
    ApplyViewport();
    ApplyWindowMode();
}

// Teardown order matters: GL objects can only be deleted while their context is current, so the
// context goes last. The base class destructor runs after this one, when no GL call is possible
// any more.
GlDevice::~GlDevice()
{
    // The default cursor is selected first so that SDL isn't left showing the one about to be
    // freed.
    if (m_pCursor) {
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(m_pCursor);
        m_pCursor = nullptr;
    }
    // Another context may be current on this thread, and the deletes below would then hit that
    // one's objects.
    SDL_GL_MakeCurrent(m_pWindow, m_Context);
    FlushDraws();
    for (GLsync& f : m_aFrameFence)
        if (f)
            glDeleteSync(f);
    // Objects the game still holds lose their GL copies (their CPU copies stay).
    DetachResources();
    FreeDrawState();
    if (m_uDepth)
        glDeleteRenderbuffers(1, &m_uDepth);
    if (m_uColour)
        glDeleteTextures(1, &m_uColour);
    if (m_uFbo)
        glDeleteFramebuffers(1, &m_uFbo);
    SDL_GL_MakeCurrent(m_pWindow, nullptr);
    SDL_GL_DeleteContext(m_Context);
}

// Both conditions are needed: the format field may still name a stencil format while the automatic
// depth buffer is switched off.
bool GlDevice::HasStencil() const
{
    return m_Params.EnableAutoDepthStencil && DepthHasStencil(m_Params.AutoDepthStencilFormat);
}

// Keeps the context and colour target and rebuilds only the depth buffer, and only if its settings
// changed. On E_FAIL the new parameters and the default state are already in force.
HRESULT GlDevice::Reset(D3DPRESENT_PARAMETERS* params)
{
    if (!params)
        return D3DERR_INVALIDCALL;
    FlushDraws();
    // Compared before m_Params is overwritten, while the old settings are still there. MakeDepth
    // afterwards reads the new ones from m_Params.
    bool depthChanged = params->AutoDepthStencilFormat != m_Params.AutoDepthStencilFormat ||
                        params->EnableAutoDepthStencil != m_Params.EnableAutoDepthStencil;
    m_Params = *params;
    if (depthChanged) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_uFbo);
        MakeDepth();
        m_bComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    // As in Direct3D, a reset puts every state back to its default; resources survive.
    ResetDeviceState();
    // A scene left open across the reset is dropped, so the next BeginScene succeeds.
    m_bInScene = false;
    m_bRasterDirty = m_bSamplersDirty = true;
    ApplyViewport();
    ApplyWindowMode();
    return m_bComplete ? S_OK : E_FAIL;
}

// Flushes the draws, blits the target to the window, swaps, limits how far the CPU runs ahead,
// paces, then puts back the framebuffer and viewport that drawing expects.
HRESULT GlDevice::Present()
{
    FlushDraws();
    int dw = 0, dh = 0;
    HWND wnd = WinGetMainWindow();
    if (wnd && WinSdlWindow(wnd) == m_pWindow)
        WinGetFrameSize(wnd, &dw, &dh);  // the size the window really has, as the mouse mapping
    else
        SDL_GL_GetDrawableSize(m_pWindow, &dw, &dh);
    // A window without a usable size is treated as 800x600, so the letterbox is never computed
    // from zero.
    if (dw <= 0 || dh <= 0) {
        dw = static_cast<int>(GFX_TARGET_WIDTH);
        dh = static_cast<int>(GFX_TARGET_HEIGHT);
    }
    Letterbox b = ComputeLetterbox(dw, dh);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor would cut both the bar clear and the blit, and the colour mask would restrict
    // the clear. Either may be left over from drawing.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, dw, dh);
    // Bars only where the frame does not cover the window.
    if (b.x > 0 || b.y > 0 || b.w < dw || b.h < dh) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_uFbo);
    // The window's y runs up in GL, so the letterbox's top offset is its bottom one too. The
    // offscreen driver's window is a real surface too, so its frames cost what a shown one does.
    glBlitFramebuffer(0, 0, GFX_TARGET_WIDTH, GFX_TARGET_HEIGHT, b.x, dh - b.y - b.h, b.x + b.w,
                      dh - b.y, GL_COLOR_BUFFER_BIT,
                      (b.w == static_cast<int>(GFX_TARGET_WIDTH) && b.h == static_cast<int>(GFX_TARGET_HEIGHT)) ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(m_pWindow);
    if (m_bHeadless)
        glFlush();
    // Two fences used in turn. The third Present finds the first one's fence in slot 0 and waits
    // for it, so the CPU stays at most about two frames ahead of the GPU.
    GLsync& slot = m_aFrameFence[m_iNextFence];
    if (slot) {
        glClientWaitSync(slot, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
        glDeleteSync(slot);
        // The GPU has passed the fence, so it's also done with the stream up to the position noted
        // with it. max keeps the mark from moving backwards.
        m_uStreamDone = std::max(m_uStreamDone, m_auFrameFenceStream[m_iNextFence]);
    }
    slot = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Stored under the same index as the fence, so the two have to be updated together.
    m_auFrameFenceStream[m_iNextFence] = StreamReached();
    m_iNextFence = (m_iNextFence + 1) % 2;
    PaceFrame();
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFbo);
    // The colour mask and scissor were changed above behind the draw state's back, so the next
    // draw must set them again.
    m_bRasterDirty = true;
    ApplyViewport();
    return S_OK;
}

// The device cursor is the window system's own colour cursor: it moves with the mouse at no
// cost to the frame.
HRESULT GlDevice::SetCursorProperties(UINT hotX, UINT hotY, GfxTexture* picture)
{
    // The base class goes first: it checks the picture and fills m_aCursorPixels and the size,
    // which the surface is built from.
    HRESULT hr = GfxDeviceBase::SetCursorProperties(hotX, hotY, picture);
    if (FAILED(hr))
        return hr;
    // The surface borrows the pixels of m_aCursorPixels instead of copying them, so the vector
    // must not change until the surface is freed.
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormatFrom(m_aCursorPixels.data(), static_cast<int>(m_uCursorWidth),
                                                           static_cast<int>(m_uCursorHeight), 32,
                                                           static_cast<int>(m_uCursorWidth * 4), SDL_PIXELFORMAT_ARGB8888);
    if (!surf)
        return E_FAIL;
    SDL_Cursor* c = SDL_CreateColorCursor(surf, static_cast<int>(hotX), static_cast<int>(hotY));
    SDL_FreeSurface(surf);
    if (!c)
        return E_FAIL;
    // The new cursor is selected before the old one is freed, so the shown cursor is never a freed
    // one. On the failures above the old cursor stays in use.
    if (m_bCursorShown)
        SDL_SetCursor(c);
    if (m_pCursor)
        SDL_FreeCursor(m_pCursor);
    m_pCursor = c;
    return S_OK;
}

// Returns the previous visibility from the base class. A cursor shown before any picture was set
// appears later, when SetCursorProperties sees m_bCursorShown.
BOOL GlDevice::ShowCursor(BOOL show)
{
    BOOL was = GfxDeviceBase::ShowCursor(show);
    if (show && m_pCursor) {
        SDL_SetCursor(m_pCursor);
        SDL_ShowCursor(SDL_ENABLE);
    }
    return was;
}

// Blocks until the GPU has done everything submitted. That makes the pending fences pointless, so
// they are deleted and their slots nulled, and Present then skips its wait.
HRESULT GlDevice::FinishFrames()
{
    FlushDraws();
    for (GLsync& f : m_aFrameFence)
        if (f) {
            glDeleteSync(f);
            f = nullptr;
        }
    glFinish();
    m_uStreamDone = StreamReached();
    return S_OK;
}

// Clears the requested buffers that exist; asking for depth or stencil the target lacks is
// ignored, not an error. Earlier draws are flushed first, or they would land on top of the cleared
// picture.
HRESULT GlDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil)
{
    FlushDraws();
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFbo);
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET) {
        // The colour is packed as ARGB while GL takes red, green, blue, alpha: 0xFF336699 becomes
        // 0.2, 0.4, 0.6, 1.0.
        glClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
                     (colour & 0xFF) / 255.0f, ((colour >> 24) & 0xFF) / 255.0f);
        // glClear obeys the write masks, so a mask left by the last draw would silently block the
        // clear. Depth and stencil below need the same.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_ZBUFFER) && m_uDepth) {
        glClearDepth(z);
        glDepthMask(GL_TRUE);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_STENCIL) && HasStencil()) {
        glClearStencil(static_cast<GLint>(stencil));
        glStencilMask(0xFF);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    if (!bits)
        return S_OK;
    // The masks above are the draw state's too: have the next draw set them again.
    m_bRasterDirty = true;
    // Direct3D clears the viewport, or the given rectangles inside it. The whole target is
    // cleared without a scissor: the software rasterizer then just marks its tiles cleared.
    bool scissor = false;
    // Clips one rectangle to the viewport and clears it. Right and bottom edges are exclusive, and
    // a rectangle with nothing left is skipped.
    auto clearRect = [&](int x1, int y1, int x2, int y2) {
        x1 = std::max<int>(x1, static_cast<int>(m_Viewport.X));
        y1 = std::max<int>(y1, static_cast<int>(m_Viewport.Y));
        x2 = std::min<int>(x2, static_cast<int>(m_Viewport.X + m_Viewport.Width));
        y2 = std::min<int>(y2, static_cast<int>(m_Viewport.Y + m_Viewport.Height));
        if (x2 <= x1 || y2 <= y1)
            return;
        bool whole = x1 == 0 && y1 == 0 && x2 == static_cast<int>(GFX_TARGET_WIDTH) && y2 == static_cast<int>(GFX_TARGET_HEIGHT);
        // Touches GL only when the need for a scissor changes; scissor mirrors the GL state, which
        // is taken to be off at the start.
        if (whole != !scissor) {
            scissor = !whole;
            if (scissor)
                glEnable(GL_SCISSOR_TEST);
            else
                glDisable(GL_SCISSOR_TEST);
        }
        // GL counts the scissor from the bottom: a rectangle from (10, 20) to (110, 70) becomes x
        // 10, y 600 - 70 = 530, size 100 by 50.
        if (scissor)
            glScissor(x1, static_cast<int>(GFX_TARGET_HEIGHT) - y2, x2 - x1, y2 - y1);
        glClear(bits);
    };
    if (count == 0 || !rects)
        clearRect(0, 0, GFX_TARGET_WIDTH, GFX_TARGET_HEIGHT);
    else
        for (DWORD i = 0; i < count; ++i)
            clearRect(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    if (scissor)
        glDisable(GL_SCISSOR_TEST);
    return S_OK;
}

HRESULT GlDevice::SetViewport(const D3DVIEWPORT8* vp)
{
    HRESULT hr = GfxDeviceBase::SetViewport(vp);
    // While a state block is being recorded, GL keeps the current viewport.
    if (SUCCEEDED(hr) && !Recording())
        ApplyViewport();
    return hr;
}

// Scenes don't nest: a second BeginScene without an EndScene fails, as does an EndScene without a
// BeginScene.
HRESULT GlDevice::BeginScene()
{
    if (m_bInScene)
        return D3DERR_INVALIDCALL;
    FlushDraws();
    m_bInScene = true;
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFbo);
    return S_OK;
}

HRESULT GlDevice::EndScene()
{
    if (!m_bInScene)
        return D3DERR_INVALIDCALL;
    FlushDraws();
    m_bInScene = false;
    return S_OK;
}

// Returns the frame as tightly packed RGBA, top row first. width and height may be null.
HRESULT GlDevice::ReadBackBuffer(std::vector<uint8_t>* rgba, UINT* width, UINT* height)
{
    if (!rgba)
        return D3DERR_INVALIDCALL;
    FlushDraws();
    const size_t row = GFX_TARGET_WIDTH * 4;
    std::vector<uint8_t> raw(row * GFX_TARGET_HEIGHT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_uFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GFX_TARGET_WIDTH, GFX_TARGET_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    rgba->resize(raw.size());
    // glReadPixels delivers the bottom row first, so output row 0 is taken from raw row 599.
    for (UINT y = 0; y < GFX_TARGET_HEIGHT; ++y)
        memcpy(rgba->data() + y * row, raw.data() + (GFX_TARGET_HEIGHT - 1 - y) * row, row);
    if (width)
        *width = GFX_TARGET_WIDTH;
    if (height)
        *height = GFX_TARGET_HEIGHT;
    return S_OK;
}

// Replaces the depth buffer according to m_Params. The caller must have m_uFbo bound and check
// completeness afterwards. m_uDepth stays 0 when there is no depth buffer, which Clear relies on.
void GlDevice::MakeDepth()
{
    if (m_uDepth) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        glDeleteRenderbuffers(1, &m_uDepth);
        m_uDepth = 0;
    }
    GLenum fmt = m_Params.EnableAutoDepthStencil ? DepthInternalFormat(m_Params.AutoDepthStencilFormat) : 0;
    if (!fmt)
        return;
    glGenRenderbuffers(1, &m_uDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_uDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, fmt, GFX_TARGET_WIDTH, GFX_TARGET_HEIGHT);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                              DepthHasStencil(m_Params.AutoDepthStencilFormat) ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, m_uDepth);
}

// Flips the viewport to GL's bottom-up y: Y 50 with height 300 starts at 600 - 350 = 250. Draws
// are flushed first because they belong to the old viewport.
void GlDevice::ApplyViewport()
{
    FlushDraws();
    glViewport(static_cast<GLint>(m_Viewport.X),
               static_cast<GLint>(GFX_TARGET_HEIGHT) - static_cast<GLint>(m_Viewport.Y + m_Viewport.Height),
               static_cast<GLsizei>(m_Viewport.Width), static_cast<GLsizei>(m_Viewport.Height));
    glDepthRange(m_Viewport.MinZ, m_Viewport.MaxZ);
    ++m_aGen[GL_GROUP_TRANSFORM];
}

// Full screen is the desktop with the frame scaled; a window is the 800x600 client area.
void GlDevice::ApplyWindowMode()
{
    HWND wnd = WinGetMainWindow();
    bool wantFull = !m_Params.Windowed;
    // The mode is switched only if this device draws into the main window and the mode really
    // differs.
    if (wnd && WinSdlWindow(wnd) == m_pWindow && WinIsFullscreen(wnd) != wantFull)
        WinSetFullscreen(wnd, wantFull);
    // Wait for the vertical retrace in both modes, so the loop does not spin; SDL's offscreen
    // driver has no retrace and never swaps.
    bool vsync = !m_bHeadless && SDL_GL_SetSwapInterval(1) == 0 && SDL_GL_GetSwapInterval() == 1;
    if (!vsync)
        SDL_GL_SetSwapInterval(0);
    // Without a retrace to wait for, frames are held to the display's refresh.
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(m_pWindow);
    // 0 stands for an unknown refresh rate, for which the pacer assumes 60.
    int hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
    // Even with vsync granted the pacer keeps watch: at 60 Hz, eight swaps in a row less than 8.3
    // ms apart make it start pacing by itself.
    m_Pacer.Configure(hz, vsync);
}

// Sleeps for what AfterPresent asks. At 60 Hz without vsync, a first present at 10.000 s sets the
// deadline to 10.0167; a second at 10.020 moves it to 10.0333 and waits 13.3 ms.
void GlDevice::PaceFrame()
{
    if (!GfxFramePacing())
        return;
    double now = static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
    double wait = m_Pacer.AfterPresent(now);
    if (wait > 0.0)
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

// Reports a single adapter with a single hardware device type. It also works before SDL's video is
// started, using fixed names and the fallback desktop mode.
void GlSystem::DescribeAdapters(std::vector<GfxAdapterDesc>* out)
{
    out->clear();
    GfxAdapterDesc a;
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    snprintf(a.identifier.Driver, sizeof a.identifier.Driver, "OpenGL 3.3");
    snprintf(a.identifier.Description, sizeof a.identifier.Description, "OpenGL 3.3 (%s)",
             driver ? driver : "SDL");
    GetAdapterDisplayMode(0, &a.desktopMode);
    // The frame is always 800x600 and shown scaled, so both depths are always on offer.
    a.modes = {{800, 600, 60, D3DFMT_R5G6B5}, {800, 600, 60, D3DFMT_X8R8G8B8}};
    GfxDeviceTypeDesc d;
    d.type = D3DDEVTYPE_HAL;
    d.caps = GlBaseCaps();
    d.displayFormats = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8};
    d.depthFormats = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D32};
    a.deviceTypes.push_back(d);
    out->push_back(a);
}

HRESULT GlSystem::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
{
    if (adapter != 0 || !mode)
        return D3DERR_INVALIDCALL;
    *mode = {800, 600, 60, D3DFMT_X8R8G8B8};
    SDL_DisplayMode dm;
    // The fallback filled in above stays if video isn't running or SDL can't tell the desktop
    // mode.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &dm) == 0) {
        mode->Width = static_cast<UINT>(dm.w);
        mode->Height = static_cast<UINT>(dm.h);
        mode->RefreshRate = static_cast<UINT>(dm.refresh_rate);
        mode->Format = SDL_BITSPERPIXEL(dm.format) <= 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
    }
    return S_OK;
}

// Checks the arguments, then the window, then the GL version, and only then builds the device.
// *out is nulled early, so later failures leave it null.
HRESULT GlSystem::CreateDevice(UINT adapter, int32_t type, HWND focus, DWORD behaviour,
                               D3DPRESENT_PARAMETERS* params, GfxDevice** out)
{
    (void)behaviour;
    if (!out || !params)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (adapter != 0 || type != D3DDEVTYPE_HAL)
        return D3DERR_NOTAVAILABLE;
    SDL_Window* w = WinSdlWindow(params->hDeviceWindow ? params->hDeviceWindow : focus);
    // The window must have been created with SDL's OpenGL flag, or no context can be made for it.
    if (!w || !(SDL_GetWindowFlags(w) & SDL_WINDOW_OPENGL))
        return D3DERR_INVALIDCALL;
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) {
        fprintf(stderr, "No OpenGL 3.3 context: %s\n", SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    SDL_GL_MakeCurrent(w, ctx);
    // epoxy gives the version as major * 10 + minor, so 3.2 reads as 32 and is refused. It asks
    // the current context, hence the MakeCurrent before it.
    if (epoxy_gl_version() < 33) {
        fprintf(stderr, "OpenGL %d.%d is below 3.3\n", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
        SDL_GL_DeleteContext(ctx);
        return D3DERR_NOTAVAILABLE;
    }
    // From here the device owns the context. If it turns out incomplete, Release lets its
    // destructor delete the context, which must not be deleted here as well.
    GlDevice* dev = new GlDevice(w, ctx, *params, GlBaseCaps());
    if (!dev->Complete()) {
        fprintf(stderr, "The 800x600 frame target or the drawing programs could not be made\n");
        dev->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = dev;
    return S_OK;
}

GfxSystem* CreateGlSystem() { return new GlSystem; }
