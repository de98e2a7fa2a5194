// The dialog layer on Dear ImGui: its input from SDL's events in layout pixels, its lists drawn
// as screen-space triangles through the device, clipped on the CPU (the device has no scissor).
#include <SDL2/SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <thread>

#include "platform/gfx/resources.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_internal.h"
#include "platform/win/sdl/letterbox.h"
#include "platform/win/sdl/messages.h"
#include "platform/win/sdl/msgbox.h"
#include "platform/win/sdl/window.h"

namespace {

GfxDevice* g_pUiDevice = nullptr;
std::thread::id g_DeviceThread;  // the thread that handed the device over: the one that draws
void (*g_pfnModalPassHook)() = nullptr;
ImGuiContext* g_pUiContext = nullptr;
GfxDevice* g_pTexturesOf = nullptr;  // the device the textures below belong to
GfxTexture* g_pFontTexture = nullptr;
GfxTexture* g_pBackdrop = nullptr;   // the game's last frame, shown dimmed behind a dialog
GfxTexture* g_pGameFrame = nullptr;  // the same frame as it was, put back when the dialog ends
bool g_bHaveBackdrop = false;
std::function<bool()> g_TestUser;  // a test's person at the dialogs
int g_iFrameDepth = 0;             // > 0 while a view builds its frame
// Passes a dialog may run for a test's user before it counts as given up.
constexpr int kTestUserPasses = 10000;

// The layout size in which views, mouse positions and vertices are all expressed; the viewport is
// set to the same size, so one layout pixel is one device pixel.
constexpr float kTargetW = 800.0f, kTargetH = 600.0f;
// A font from Debian's DejaVu family where it is installed; ImGui's own otherwise.
const char* const kFontFiles[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};

// A vertex already in screen space, so no transform is applied; rhw stays 1 because there is no
// perspective. The order and size of the fields must match FVF_SCREENVERTEX, which SetDrawStates
// selects.
struct UiVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
// Four position floats (16 bytes), the colour (4) and two texture coordinates (8) make 28; padding
// or an added field would shift what the device reads for each vertex.
static_assert(sizeof(UiVertex) == 28, "screen vertex");

// Can be called repeatedly and with any of the textures missing, since each pointer is tested and
// then cleared. Clearing g_pTexturesOf makes the next EnsureContext build the font texture again.
void ReleaseTextures()
{
    if (g_pFontTexture)
        g_pFontTexture->Release();
    if (g_pBackdrop)
        g_pBackdrop->Release();
    if (g_pGameFrame)
        g_pGameFrame->Release();
    g_pFontTexture = g_pBackdrop = g_pGameFrame = nullptr;
    g_pTexturesOf = nullptr;
    g_bHaveBackdrop = false;
}

// Turns tightly packed RGBA bytes into a one-level ARGB texture and returns null on failure. The
// low byte of tint scales red, green and blue alike and leaves alpha as it is: 0xFF keeps a
// colour, while 0x60 turns 200 into 200 * 96 / 255 = 75. The caller owns the one reference
// returned and must release it.
GfxTexture* MakeTexture(GfxDevice* dev, int w, int h, const uint8_t* rgba, uint32_t tint)
{
    GfxTexture* t = nullptr;
    if (FAILED(dev->CreateTexture(static_cast<UINT>(w), static_cast<UINT>(h), 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t)) || !t)
        return nullptr;
    D3DLOCKED_RECT lr{};
    if (FAILED(t->LockRect(0, &lr, nullptr, 0))) {
        t->Release();
        return nullptr;
    }
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by the locked pitch, which may be wider than w * 4; the source has no
        // such gap.
        uint8_t* row = static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch;
        for (int x = 0; x < w; ++x) {
            const uint8_t* s = rgba + (static_cast<size_t>(y) * w + x) * 4;
            uint32_t r = s[0] * (tint & 0xFF) / 255, g = s[1] * (tint & 0xFF) / 255, b = s[2] * (tint & 0xFF) / 255;
            uint32_t texel = static_cast<uint32_t>(s[3]) << 24 | r << 16 | g << 8 | b;
            std::memcpy(row + x * 4, &texel, 4);
        }
    }
    t->UnlockRect(0);
    return t;
}

// The current context's input set up as the dialogs use it.
void SetUpIo()
{
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written next to the game
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(kTargetW, kTargetH);
    io.KeyMap[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
    io.KeyMap[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
    io.KeyMap[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
    io.KeyMap[ImGuiKey_UpArrow] = SDL_SCANCODE_UP;
    io.KeyMap[ImGuiKey_DownArrow] = SDL_SCANCODE_DOWN;
    io.KeyMap[ImGuiKey_PageUp] = SDL_SCANCODE_PAGEUP;
    io.KeyMap[ImGuiKey_PageDown] = SDL_SCANCODE_PAGEDOWN;
    io.KeyMap[ImGuiKey_Home] = SDL_SCANCODE_HOME;
    io.KeyMap[ImGuiKey_End] = SDL_SCANCODE_END;
    io.KeyMap[ImGuiKey_Insert] = SDL_SCANCODE_INSERT;
    io.KeyMap[ImGuiKey_Delete] = SDL_SCANCODE_DELETE;
    io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
    io.KeyMap[ImGuiKey_Space] = SDL_SCANCODE_SPACE;
    io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
    io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
    io.KeyMap[ImGuiKey_KeyPadEnter] = SDL_SCANCODE_KP_ENTER;
    io.KeyMap[ImGuiKey_A] = SDL_SCANCODE_A;
    io.KeyMap[ImGuiKey_C] = SDL_SCANCODE_C;
    io.KeyMap[ImGuiKey_V] = SDL_SCANCODE_V;
    io.KeyMap[ImGuiKey_X] = SDL_SCANCODE_X;
    io.KeyMap[ImGuiKey_Y] = SDL_SCANCODE_Y;
    io.KeyMap[ImGuiKey_Z] = SDL_SCANCODE_Z;
}

void SetUpStyle()
{
    ImGuiStyle& style = ImGui::GetStyle();
    ImGui::StyleColorsDark(&style);
    style.WindowRounding = 3.0f;
    style.FrameRounding = 2.0f;
    style.WindowTitleAlign = ImVec2(0.0f, 0.5f);
}

bool EnsureContext(GfxDevice* dev)
{
    if (!g_pUiContext) {
        IMGUI_CHECKVERSION();
        g_pUiContext = ImGui::CreateContext();
        SetUpIo();
        SetUpStyle();
        ImGuiIO& io = ImGui::GetIO();
        bool loaded = false;
        for (const char* f : kFontFiles) {
            if (FILE* fp = fopen(f, "rb")) {
                fclose(fp);
                loaded = io.Fonts->AddFontFromFileTTF(f, 15.0f) != nullptr;
                if (loaded)
                    break;
            }
        }
        if (!loaded)
            io.Fonts->AddFontDefault();
    }
    if (g_pTexturesOf != dev)
        ReleaseTextures();
    if (!g_pFontTexture) {
        ImGuiIO& io = ImGui::GetIO();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        g_pFontTexture = MakeTexture(dev, w, h, pixels, 0xFF);
        if (!g_pFontTexture)
            return false;
        io.Fonts->SetTexID(static_cast<ImTextureID>(g_pFontTexture));
        g_pTexturesOf = dev;
    }
    return true;
}

// The game's frame as it stands, kept as a texture to draw behind the dialog.
void CaptureBackdrop(GfxDevice* dev)
{
    // The old picture goes first, so a failed read leaves no backdrop and DrawLists shows its
    // plain clear colour instead.
    if (g_pBackdrop) {
        g_pBackdrop->Release();
        g_pBackdrop = nullptr;
    }
    std::vector<uint8_t> rgba;
    UINT w = 0, h = 0;
    g_bHaveBackdrop = false;
    // The size test covers the w * h * 4 bytes MakeTexture will read, so a short buffer is turned
    // down here rather than overrun there.
    if (FAILED(dev->ReadBackBuffer(&rgba, &w, &h)) || w == 0 || h == 0 || rgba.size() < static_cast<size_t>(w) * h * 4)
        return;
    g_pBackdrop = MakeTexture(dev, static_cast<int>(w), static_cast<int>(h), rgba.data(), 0x60);  // dimmed
    g_bHaveBackdrop = g_pBackdrop != nullptr;
    // Opaque, as the screen shows it: a dialog that follows this one finds the game's frame, not
    // this dialog, behind it.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 0xFF;
    if (g_pGameFrame)
        g_pGameFrame->Release();
    // Made from the same pixels at full brightness; PutGameFrameBack later draws it and gives it
    // up.
    g_pGameFrame = MakeTexture(dev, static_cast<int>(w), static_cast<int>(h), rgba.data(), 0xFF);
}

// ---- Drawing ----

struct SavedStates {
    // The states SetDrawStates changes through SetRenderState. One added there must be added here
    // too, or the dialog's setting leaks into the game's drawing; the same holds for kStage and
    // stage 0.
    static constexpr int32_t kRender[] = {D3DRS_ZENABLE,        D3DRS_ZWRITEENABLE, D3DRS_ALPHABLENDENABLE,
                                          D3DRS_SRCBLEND,       D3DRS_DESTBLEND,    D3DRS_CULLMODE,
                                          D3DRS_LIGHTING,       D3DRS_ALPHATESTENABLE, D3DRS_FOGENABLE};
    static constexpr int32_t kStage[] = {D3DTSS_COLOROP,   D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAOP,
                                         D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, D3DTSS_MAGFILTER, D3DTSS_MINFILTER,
                                         D3DTSS_ADDRESSU,  D3DTSS_ADDRESSV};
    DWORD render[sizeof kRender / sizeof kRender[0]];
    DWORD stage[sizeof kStage / sizeof kStage[0]];
    // Of stage 1 just the two operations are kept, because disabling them is all SetDrawStates
    // does to that stage.
    DWORD stage1Colour = 0, stage1Alpha = 0, shader = 0;
    D3DVIEWPORT8 viewport{};

    void Save(GfxDevice* d)
    {
        for (size_t i = 0; i < sizeof kRender / sizeof kRender[0]; ++i) d->GetRenderState(kRender[i], &render[i]);
        for (size_t i = 0; i < sizeof kStage / sizeof kStage[0]; ++i) d->GetTextureStageState(0, kStage[i], &stage[i]);
        d->GetTextureStageState(1, D3DTSS_COLOROP, &stage1Colour);
        d->GetTextureStageState(1, D3DTSS_ALPHAOP, &stage1Alpha);
        d->GetVertexShader(&shader);
        d->GetViewport(&viewport);
    }
    void Restore(GfxDevice* d) const
    {
        for (size_t i = 0; i < sizeof kRender / sizeof kRender[0]; ++i) d->SetRenderState(kRender[i], render[i]);
        for (size_t i = 0; i < sizeof kStage / sizeof kStage[0]; ++i) d->SetTextureStageState(0, kStage[i], stage[i]);
        d->SetTextureStageState(1, D3DTSS_COLOROP, stage1Colour);
        d->SetTextureStageState(1, D3DTSS_ALPHAOP, stage1Alpha);
        // Zero is no vertex format or shader handle, so there is nothing to select again in that
        // case.
        if (shader)
            d->SetVertexShader(shader);
        d->SetViewport(&viewport);
        // The texture bound before is not saved. Stage 0 is left empty so that it does not go on
        // pointing at a dialog texture that may be released next; later drawing has to bind its
        // own.
        d->SetTexture(0, nullptr);
    }
};

void SetDrawStates(GfxDevice* d)
{
    D3DVIEWPORT8 vp{0, 0, static_cast<DWORD>(kTargetW), static_cast<DWORD>(kTargetH), 0.0f, 1.0f};
    d->SetViewport(&vp);
    // Depth is neither tested nor written, so what is drawn later lies on top. ImGui relies on
    // that order for overlapping windows.
    d->SetRenderState(D3DRS_ZENABLE, 0);
    d->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_LIGHTING, 0);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    d->SetRenderState(D3DRS_FOGENABLE, 0);
    // Texture times vertex colour, for alpha as well: glyphs take their colour from the vertices,
    // and a white vertex shows the texture unchanged.
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // Point sampling keeps glyphs and the backdrop sharp, given that texels fall exactly on
    // pixels; see the half-pixel shift in ToVertex and DrawFullScreen.
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    d->SetVertexShader(FVF_SCREENVERTEX);
}

UiVertex ToVertex(const ImDrawVert& v)
{
    // ImGui's colour is ABGR in memory order; the device's is ARGB. Pixel centres lie at whole
    // numbers on the device, at halves in ImGui.
    uint32_t c = v.col;
    // Alpha and green stay in place while red and blue change sides: 0x80112233 (blue 11, green
    // 22, red 33) becomes 0x80332211.
    uint32_t argb = (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
    return UiVertex{v.pos.x - 0.5f, v.pos.y - 0.5f, 0.0f, 1.0f, argb, v.uv.x, v.uv.y};
}

// The point at fraction t from a to b, with position, texture coordinates and each colour channel
// blended linearly. Since t lies between 0 and 1, a channel stays within its byte and cannot spill
// into its neighbour. The added half rounds: 10 to 20 at 0.25 gives 12.5, stored as 13.
UiVertex Lerp(const UiVertex& a, const UiVertex& b, float t)
{
    auto ch = [&](int shift) {
        float x = static_cast<float>((a.colour >> shift) & 0xFF), y = static_cast<float>((b.colour >> shift) & 0xFF);
        return static_cast<uint32_t>(x + (y - x) * t + 0.5f) << shift;
    };
    return UiVertex{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0.0f, 1.0f, ch(24) | ch(16) | ch(8) | ch(0),
                    a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
}

// One triangle cut to the clip rectangle (one edge at a time), appended as a fan.
void ClipTriangle(const UiVertex (&tri)[3], const float clip[4], std::vector<UiVertex>* out)
{
    // The bounds settle the common cases without cutting: a triangle wholly inside is copied as it
    // is, one wholly outside is dropped.
    float minX = std::min({tri[0].x, tri[1].x, tri[2].x}), maxX = std::max({tri[0].x, tri[1].x, tri[2].x});
    float minY = std::min({tri[0].y, tri[1].y, tri[2].y}), maxY = std::max({tri[0].y, tri[1].y, tri[2].y});
    if (minX >= clip[0] && maxX <= clip[2] && minY >= clip[1] && maxY <= clip[3]) {
        out->insert(out->end(), tri, tri + 3);
        return;
    }
    if (maxX <= clip[0] || minX >= clip[2] || maxY <= clip[1] || minY >= clip[3])
        return;
    std::vector<UiVertex> poly(tri, tri + 3), next;
    // Each pass keeps the part of the polygon on the inner side of one edge (left, top, right,
    // bottom) and feeds the next. With the right edge at 5, the triangle (0,0), (10,0), (0,10)
    // becomes (0,0), (5,0), (5,5), (0,10). An emptied polygon ends the loop early.
    for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
        auto inside = [&](const UiVertex& v) {
            switch (edge) {
            case 0: return v.x >= clip[0];
            case 1: return v.y >= clip[1];
            case 2: return v.x <= clip[2];
            default: return v.y <= clip[3];
            }
        };
        auto cut = [&](const UiVertex& a, const UiVertex& b) {
            // Called just for two points on different sides of the edge, so their coordinates
            // differ and the divisor is not zero.
            float t = edge == 0 ? (clip[0] - a.x) / (b.x - a.x)
                    : edge == 1 ? (clip[1] - a.y) / (b.y - a.y)
                    : edge == 2 ? (clip[2] - a.x) / (b.x - a.x)
                                : (clip[3] - a.y) / (b.y - a.y);
            return Lerp(a, b, t);
        };
        next.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            const UiVertex& a = poly[i];
            // The index wraps so that the side from the last point back to the first is cut as
            // well.
            const UiVertex& b = poly[(i + 1) % poly.size()];
            bool ia = inside(a), ib = inside(b);
            if (ia)
                next.push_back(a);
            if (ia != ib)
                next.push_back(cut(a, b));
        }
        poly.swap(next);
    }
    // The clipped shape is convex, so a fan from its first point covers it: n points give n - 2
    // triangles, and the four points of the example above give two. Fewer than three points add
    // nothing.
    for (size_t i = 1; i + 1 < poly.size(); ++i) {
        out->push_back(poly[0]);
        out->push_back(poly[i]);
        out->push_back(poly[i + 1]);
    }
}

// The full-screen quad of a texture, 1:1 on the 800x600 layout.
void DrawFullScreen(GfxDevice* d, GfxTexture* tex)
{
    // The corners sit half a pixel up and left, from -0.5 to 799.5, so that with an 800-wide
    // texture the centre of pixel 0 samples the centre of texel 0.
    float w = kTargetW - 0.5f, h = kTargetH - 0.5f;
    UiVertex q[6] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0}, {w, -0.5f, 0, 1, 0xFFFFFFFF, 1, 0},
                     {w, h, 0, 1, 0xFFFFFFFF, 1, 1},         {-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                     {w, h, 0, 1, 0xFFFFFFFF, 1, 1},         {-0.5f, h, 0, 1, 0xFFFFFFFF, 0, 1}};
    d->SetTexture(0, tex);
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, q, sizeof(UiVertex));
}

// The game's frame back in the back buffer (not presented).
void PutGameFrameBack(GfxDevice* d)
{
    // Nothing to do when the capture failed or the frame was already put back, as the texture is
    // given up at the end.
    if (!g_pGameFrame)
        return;
    d->BeginScene();
    SavedStates saved;
    saved.Save(d);
    SetDrawStates(d);
    DrawFullScreen(d, g_pGameFrame);
    saved.Restore(d);
    d->EndScene();
    g_pGameFrame->Release();
    g_pGameFrame = nullptr;
}

// Draws one whole frame: clear, backdrop, then ImGui's commands in their given order, with the
// game's device states saved before and restored after. The back buffer is left unpresented, so
// UiRunModal can present it and UiDrawOnce can leave it to be read.
void DrawLists(GfxDevice* d, ImDrawData* data)
{
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF202020, 1.0f, 0);
    d->BeginScene();
    SavedStates saved;
    saved.Save(d);
    SetDrawStates(d);
    if (g_bHaveBackdrop && g_pBackdrop)
        DrawFullScreen(d, g_pBackdrop);
    std::vector<UiVertex> verts;
    for (int n = 0; data && n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            // A callback entry carries no triangles to draw, and callbacks are not run by this
            // renderer.
            if (cmd.UserCallback)
                continue;
            // The clip rectangle takes the same half-pixel shift as the vertices in ToVertex: 100
            // to 300 becomes 99.5 to 299.5. Without it the cut would lie half a pixel off the
            // shapes it bounds.
            float clip[4] = {cmd.ClipRect.x - 0.5f, cmd.ClipRect.y - 0.5f, cmd.ClipRect.z - 0.5f, cmd.ClipRect.w - 0.5f};
            verts.clear();
            for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
                // Indices count from the command's own vertex offset, so both offsets must be
                // added to find the vertices in the list's shared buffers.
                const ImDrawIdx* idx = list->IdxBuffer.Data + cmd.IdxOffset + i;
                UiVertex tri[3] = {ToVertex(list->VtxBuffer[static_cast<int>(cmd.VtxOffset + idx[0])]),
                                   ToVertex(list->VtxBuffer[static_cast<int>(cmd.VtxOffset + idx[1])]),
                                   ToVertex(list->VtxBuffer[static_cast<int>(cmd.VtxOffset + idx[2])])};
                ClipTriangle(tri, clip, &verts);
            }
            // A command clipped away completely would otherwise ask the device for zero triangles.
            if (verts.empty())
                continue;
            d->SetTexture(0, static_cast<GfxTexture*>(cmd.GetTexID()));
            d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(verts.size() / 3), verts.data(), sizeof(UiVertex));
        }
    }
    saved.Restore(d);
    d->EndScene();
}

// ---- Input ----

void TakeEvent(const SDL_Event& ev, bool* closed, SDL_Event* closeEvent)
{
    ImGuiIO& io = ImGui::GetIO();
    // Mouse events come in window pixels; the letterbox for the current window size maps them to
    // the layout, so that hits match what is drawn in a window of any size.
    auto toLayout = [](int wx, int wy) {
        int w = 800, h = 600;
        WinGetFrameSize(WinGetMainWindow(), &w, &h);
        int lx = 0, ly = 0;
        WindowToLayout(ComputeLetterbox(w, h), wx, wy, &lx, &ly);
        return ImVec2(static_cast<float>(lx), static_cast<float>(ly));
    };
    switch (ev.type) {
    case SDL_MOUSEMOTION:
        io.MousePos = toLayout(ev.motion.x, ev.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        io.MousePos = toLayout(ev.button.x, ev.button.y);
        // Left is 0 and right is 1 in ImGui's numbering; every other button counts as 2.
        int b = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
        io.MouseDown[b] = ev.type == SDL_MOUSEBUTTONDOWN;
        break;
    }
    case SDL_MOUSEWHEEL:
        // Added up because several wheel events can arrive before one frame; ImGui resets the sum
        // when the frame ends.
        io.MouseWheel += static_cast<float>(ev.wheel.y);
        break;
    case SDL_TEXTINPUT:
        io.AddInputCharactersUTF8(ev.text.text);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int sc = ev.key.keysym.scancode;
        // Keeps a scancode beyond the table from writing past its end.
        if (sc >= 0 && sc < static_cast<int>(IM_ARRAYSIZE(io.KeysDown)))
            io.KeysDown[sc] = ev.type == SDL_KEYDOWN;
        uint16_t mod = ev.key.keysym.mod;
        io.KeyShift = (mod & KMOD_SHIFT) != 0;
        io.KeyCtrl = (mod & KMOD_CTRL) != 0;
        io.KeyAlt = (mod & KMOD_ALT) != 0;
        break;
    }
    case SDL_QUIT:
        *closed = true;
        *closeEvent = ev;
        break;
    case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
            *closed = true;
            *closeEvent = ev;
        }
        else if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            WinNoteFrameSize(WinGetMainWindow(), ev.window.data1, ev.window.data2);
        break;
    default:
        break;
    }
}

bool IsPostedMessage(const SDL_Event& ev) { return ev.type >= SDL_USEREVENT && ev.type < SDL_LASTEVENT; }

// Takes what waits for the next frame, from the front: a button or key that changes a second time
// waits for the frame after (ImGui sees only the state at a frame's start, so a press and its
// release in one poll would never click). The game's posted messages are kept for its loop.
void TakeWaitingEvents(std::deque<SDL_Event>* waiting, std::vector<SDL_Event>* kept, bool* closed,
                       SDL_Event* closeEvent)
{
    bool buttonChanged[3] = {};
    std::vector<int> keysChanged;
    while (!waiting->empty() && !*closed) {
        const SDL_Event& ev = waiting->front();
        if (ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP) {
            const int b = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
            if (buttonChanged[b])
                return;
            buttonChanged[b] = true;
        } else if (ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP) {
            const int sc = ev.key.keysym.scancode;
            if (std::find(keysChanged.begin(), keysChanged.end(), sc) != keysChanged.end())
                return;
            keysChanged.push_back(sc);
        }
        if (IsPostedMessage(ev))
            kept->push_back(ev);
        else
            TakeEvent(ev, closed, closeEvent);
        waiting->pop_front();
    }
}

int RunFrame(const UiView& view, float dt)
{
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(kTargetW, kTargetH);
    io.DeltaTime = dt > 0.0f ? dt : 1.0f / 60.0f;
    ImGui::NewFrame();
    UiWidgetsFrameBegun();
    ++g_iFrameDepth;
    int r = view();
    --g_iFrameDepth;
    ImGui::Render();
    UiWidgetsFrameEnded();
    DrawLists(g_pUiDevice, ImGui::GetDrawData());
    return r;
}

// A dialog opened while another's frame is being built (from its action or its timer) gets a
// context of its own, sharing the font, and a backdrop of its own: the other's last frame. The
// other's context and backdrop are put back when it closes; what the mouse and keys did
// meanwhile was this dialog's, so the other starts again with nothing held.
class NestedDialog {
public:
    NestedDialog() : m_bNested(g_iFrameDepth > 0 && g_pUiContext)
    {
        if (!m_bNested)
            return;
        m_pOuter = ImGui::GetCurrentContext();
        m_pOuterBackdrop = g_pBackdrop;
        m_pOuterGameFrame = g_pGameFrame;
        m_bOuterHadBackdrop = g_bHaveBackdrop;
        m_iOuterDepth = g_iFrameDepth;
        g_pBackdrop = g_pGameFrame = nullptr;
        g_bHaveBackdrop = false;
        g_iFrameDepth = 0;
        m_pInner = ImGui::CreateContext(ImGui::GetIO().Fonts);
        ImGui::SetCurrentContext(m_pInner);
        SetUpIo();
        SetUpStyle();
    }
    ~NestedDialog()
    {
        if (!m_bNested)
            return;
        if (g_pBackdrop)
            g_pBackdrop->Release();
        if (g_pGameFrame)
            g_pGameFrame->Release();
        ImGui::DestroyContext(m_pInner);
        ImGui::SetCurrentContext(m_pOuter);
        g_pBackdrop = m_pOuterBackdrop;
        g_pGameFrame = m_pOuterGameFrame;
        g_bHaveBackdrop = m_bOuterHadBackdrop;
        g_iFrameDepth = m_iOuterDepth;
        ImGuiIO& io = ImGui::GetIO();
        for (bool& down : io.KeysDown) down = false;
        for (bool& down : io.MouseDown) down = false;
    }
    NestedDialog(const NestedDialog&) = delete;
    NestedDialog& operator=(const NestedDialog&) = delete;

private:
    bool m_bNested;
    ImGuiContext* m_pOuter = nullptr;
    ImGuiContext* m_pInner = nullptr;
    GfxTexture* m_pOuterBackdrop = nullptr;
    GfxTexture* m_pOuterGameFrame = nullptr;
    bool m_bOuterHadBackdrop = false;
    int m_iOuterDepth = 0;
};

}  // namespace

void UiSetDevice(GfxDevice* pDevice)
{
    if (pDevice != g_pUiDevice)
        ReleaseTextures();
    g_pUiDevice = pDevice;
    g_DeviceThread = std::this_thread::get_id();
}

GfxDevice* UiGetDevice() { return g_pUiDevice; }

void UiShutdown()
{
    // The device pointer is kept, so a dialog opened later builds context and textures anew.
    ReleaseTextures();
    if (g_pUiContext)
        ImGui::DestroyContext(g_pUiContext);
    g_pUiContext = nullptr;
}

void UiSetTestUser(std::function<bool()> user) { g_TestUser = std::move(user); }

bool UiDialogsShown()
{
    // Another thread (a network thread) never draws: its boxes are the platform's.
    return g_pUiDevice && std::this_thread::get_id() == g_DeviceThread && WinGetMainWindow() &&
           (!WinMessageBoxesRecorded() || g_TestUser);
}

int UiDrawOnce(const UiView& view)
{
    if (!g_pUiDevice || !EnsureContext(g_pUiDevice))
        return UI_CLOSED;
    NestedDialog nested;
    if (!g_bHaveBackdrop)
        CaptureBackdrop(g_pUiDevice);
    // Two frames: ImGui lays a new window out in its first.
    RunFrame([] { return 0; }, 0.0f);
    return RunFrame(view, 0.0f);
}

void UiSetModalPassHook(void (*pfnHook)()) { g_pfnModalPassHook = pfnHook; }

int UiRunModal(const UiView& view)
{
    GfxDevice* dev = g_pUiDevice;
    if (!dev || std::this_thread::get_id() != g_DeviceThread || !EnsureContext(dev))
        return UI_CLOSED;
    // Headless runs have no one to answer: one frame is drawn and the dialog counts as closed.
    if (WinMessageBoxesRecorded() && !g_TestUser) {
        if (g_pfnModalPassHook)
            g_pfnModalPassHook();
        int r = UiDrawOnce(view);
        g_bHaveBackdrop = false;
        return r != 0 ? r : UI_CLOSED;
    }
    NestedDialog nested;
    CaptureBackdrop(dev);
    ImGuiIO& io = ImGui::GetIO();
    for (bool& down : io.KeysDown) down = false;
    for (bool& down : io.MouseDown) down = false;
    POINT pt{0, 0};
    WinGetCursorPos(WinGetMainWindow(), &pt);
    io.MousePos = ImVec2(static_cast<float>(pt.x), static_cast<float>(pt.y));
    // The dialog shows the system pointer, in a window or on the desktop.
    int cursorWas = SDL_ShowCursor(SDL_QUERY);
    SDL_ShowCursor(SDL_ENABLE);
    // A dialog opened from another leaves the text input on for the one it returns to.
    const bool typingWas = SDL_IsTextInputActive() == SDL_TRUE;
    SDL_StartTextInput();
    Uint64 last = SDL_GetPerformanceCounter();
    int result = 0;
    bool closed = false;
    SDL_Event closeEvent;
    SDL_zero(closeEvent);
    std::deque<SDL_Event> waiting;
    std::vector<SDL_Event> kept;
    int passes = 0;
    while (result == 0) {
        if (g_TestUser && (++passes > kTestUserPasses || !g_TestUser())) {
            result = UI_CLOSED;
            break;
        }
        SDL_Event ev;
        while (SDL_PollEvent(&ev))
            waiting.push_back(ev);
        TakeWaitingEvents(&waiting, &kept, &closed, &closeEvent);
        if (closed) {
            result = UI_CLOSED;
            break;
        }
        if (g_pfnModalPassHook)
            g_pfnModalPassHook();
        Uint64 now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>(static_cast<double>(now - last) / static_cast<double>(SDL_GetPerformanceFrequency()));
        last = now;
        result = RunFrame(view, dt);
        dev->Present();
    }
    if (!typingWas)
        SDL_StopTextInput();
    SDL_ShowCursor(cursorWas);
    // The game's own messages that came meanwhile are its, in their order; what else was waiting
    // belonged to the dialog.
    for (const SDL_Event& ev : waiting)
        if (IsPostedMessage(ev))
            kept.push_back(ev);
    for (SDL_Event& ev : kept)
        SDL_PushEvent(&ev);
    // The close box closes the dialog, then the game sees it too.
    if (closed)
        SDL_PushEvent(&closeEvent);
    // Keys held when the dialog closed are not held for the game.
    WinClearHeldKeys();
    g_bHaveBackdrop = false;
    PutGameFrameBack(dev);
    if (g_pBackdrop) {
        g_pBackdrop->Release();
        g_pBackdrop = nullptr;
    }
    return result;
}
