// bench-libs: ktestsupport PkgConfig::EPOXY PkgConfig::SDL2
// What a player sees on the OpenGL device: every frame finished before it counts (the device
// waits for the rasterizer), the copy to the window-sized surface included. Each GL benchmark
// also runs a reference in the same run: a minimal program of ours, raw GL in the same SDL
// context, that draws the scene's own count of triangles and shaded pixels (the copy to the
// window not among them: both frames make that copy) in one draw with one texture, whose quads
// sample as many texels as the scene's textures hold, and so shows the software rasterizer's own
// limit for that work; "game_over_ref" is the game's frame time over the reference's. Every
// scene starts from an empty frame (no screen of an earlier one left). Start-up runs the game in
// a fresh process, the game's own screens registered, with an empty and with a warm shader
// cache, to the title's first finished frame.
#include <benchmark/benchmark.h>
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/screens_2d.h"
#include "engine/app.h"
#include "engine/scene3d.h"
#include "engine/screens.h"
#include "Game/game_screens.h"
#include "platform/gfx/device_base.h"
#include "platform/gfx/resources.h"
#include "platform/win/sdl/letterbox.h"
#include "platform/win/sdl/window.h"
#include "tests/support/driver.h"
#include "tests/support/level.h"

extern char** environ;

namespace {

// A line of /proc/self/status in MB: VmRSS (now) or VmHWM (the peak of this process image).
double StatusMb(const char* field)
{
    FILE* f = fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    double kb = 0;
    size_t n = strlen(field);
    while (fgets(line, sizeof line, f))
        if (strncmp(line, field, n) == 0 && line[n] == ':')
            kb = atof(line + n + 1);
    fclose(f);
    return kb / 1024.0;
}

// Page faults of this process so far (fresh memory touched for the first time among them).
double MinorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_minflt);
}

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---- The frame's work, as the rasterizer counts it ----

struct Work {
    double vertices = 0, triangles = 0, pixels = 0;
};

// Counts what the GL work between Begin and End submits and shades.
struct WorkCounter {
    GLuint q[3] = {};
    bool ok = false;
    void Begin()
    {
        ok = epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query");
        if (!ok)
            return;
        glGenQueries(3, q);
        glBeginQuery(GL_VERTICES_SUBMITTED_ARB, q[0]);
        glBeginQuery(GL_PRIMITIVES_SUBMITTED_ARB, q[1]);
        glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, q[2]);
    }
    Work End()
    {
        Work w;
        if (!ok)
            return w;
        glEndQuery(GL_VERTICES_SUBMITTED_ARB);
        glEndQuery(GL_PRIMITIVES_SUBMITTED_ARB);
        glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
        GLuint64 v[3] = {};
        for (int i = 0; i < 3; ++i)
            glGetQueryObjectui64v(q[i], GL_QUERY_RESULT, &v[i]);
        glDeleteQueries(3, q);
        w.vertices = static_cast<double>(v[0]);
        w.triangles = static_cast<double>(v[1]);
        w.pixels = static_cast<double>(v[2]);
        return w;
    }
};

Work Minus(Work a, const Work& b)
{
    a.vertices = std::max(0.0, a.vertices - b.vertices);
    a.triangles = std::max(0.0, a.triangles - b.triangles);
    a.pixels = std::max(0.0, a.pixels - b.pixels);
    return a;
}

void PutWork(benchmark::State& state, const Work& w)
{
    state.counters["vertices"] = w.vertices;
    state.counters["triangles"] = w.triangles;
    state.counters["pixels"] = w.pixels;
}

// The copy of an 800x600 frame to the window as the device's present makes it, from `fbo`: into
// the letterbox of the window's size, scaled where that differs (the rasterizer counts its
// pixels as shaded ones).
void CopyToWindow(GLuint fbo)
{
    int dw = 800, dh = 600;
    WinGetFrameSize(WinGetMainWindow(), &dw, &dh);
    if (dw <= 0 || dh <= 0) {
        dw = 800;
        dh = 600;
    }
    Letterbox b = ComputeLetterbox(dw, dh);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBlitFramebuffer(0, 0, 800, 600, b.x, dh - b.y - b.h, b.x + b.w, dh - b.y, GL_COLOR_BUFFER_BIT,
                      (b.w == 800 && b.h == 600) ? GL_NEAREST : GL_LINEAR);
}

// What that copy alone counts, so a frame's count can be told without it. The framebuffers
// bound before are bound again.
Work CopyWork()
{
    GLint draw = 0, read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    GLuint fbo = 0, colour = 0;
    glGenFramebuffers(1, &fbo);
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 800, 600, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    WorkCounter c;
    c.Begin();
    CopyToWindow(fbo);
    Work w = c.End();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    glDeleteTextures(1, &colour);
    glDeleteFramebuffers(1, &fbo);
    return w;
}

// The sizes of the textures the scene holds (one entry for each texture).
struct TexSize {
    int w, h;
};

std::vector<TexSize> SceneTextures()
{
    std::vector<TexSize> out;
    auto* dev = dynamic_cast<GfxDeviceBase*>(g_App.m_pDevice);
    if (dev)
        for (GfxResource* r : dev->Resources())
            if (r->m_bTexture) {
                auto* t = static_cast<GfxTexture*>(r);
                if (t->m_uWidth > 0 && t->m_uHeight > 0)
                    out.push_back({static_cast<int>(t->m_uWidth), static_cast<int>(t->m_uHeight)});
            }
    if (out.empty())
        out.push_back({256, 256});
    return out;
}

// ---- The reference ----

const char* kRefVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aTex;
layout(location = 2) in vec4 aColour;
out vec2 vTex;
out vec4 vColour;
void main() { gl_Position = vec4(aPos, 1.0); vTex = aTex; vColour = aColour; }
)";

const char* kRefFragment = R"(#version 330 core
in vec2 vTex;
in vec4 vColour;
uniform sampler2D uTex;
out vec4 fragColour;
void main()
{
    vec4 c = texture(uTex, vTex) * vColour;
    if (c.a < 8.0 / 255.0) discard;
    fragColour = c;
}
)";

GLuint RefShader(GLenum kind, const char* src)
{
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

struct RefVertex {
    float x, y, z, u, v;
    uint8_t rgba[4];
};

// Quads of one size over the target, as many as the frame has triangle pairs, each drawn as two
// triangles of their own (three vertices each, as the game's sprite quads are). The quads take
// the scene's textures in turn: each samples a region of the shared texture (`atlas` texels) as
// large as its own texture.
std::vector<RefVertex> RefQuads(const Work& w, double side, bool depth, const std::vector<TexSize>& sizes, TexSize atlas)
{
    size_t quads = std::max<size_t>(1, static_cast<size_t>(w.triangles / 2));
    std::vector<RefVertex> out;
    out.reserve(quads * 6);
    double sx = side / 400.0, sy = side / 300.0;
    int across = std::max(1, static_cast<int>(800.0 / std::max(1.0, side)));
    for (size_t i = 0; i < quads; ++i) {
        int cx = static_cast<int>(i % static_cast<size_t>(across));
        int cy = static_cast<int>((i / static_cast<size_t>(across)) % static_cast<size_t>(std::max(1, static_cast<int>(600.0 / std::max(1.0, side)))));
        float x0 = static_cast<float>(-1.0 + cx * sx), y0 = static_cast<float>(-1.0 + cy * sy);
        float x1 = static_cast<float>(x0 + sx), y1 = static_cast<float>(y0 + sy);
        // Later quads nearer, so a depth test passes them all, as a scene drawn back to front.
        float z = depth ? static_cast<float>(0.9 - 0.8 * static_cast<double>(i) / static_cast<double>(quads)) : 0.0f;
        uint8_t a = static_cast<uint8_t>(i % 2 ? 255 : 200);
        const TexSize& t = sizes[i % sizes.size()];
        float u = static_cast<float>(t.w) / static_cast<float>(atlas.w), v = static_cast<float>(t.h) / static_cast<float>(atlas.h);
        RefVertex c[4] = {{x0, y0, z, 0, 0, {255, 255, 255, a}}, {x1, y0, z, u, 0, {255, 255, 255, a}},
                          {x1, y1, z, u, v, {255, 255, 255, a}}, {x0, y1, z, 0, v, {255, 255, 255, a}}};
        for (int k : {0, 1, 2, 0, 2, 3})
            out.push_back(c[k]);
    }
    return out;
}

// Frames of the reference: one draw into an 800x600 target, the copy to the window's surface,
// the swap and a finish. Calibrated once so its draw's shaded pixels match the scene's.
void RunReference(benchmark::State& state, const Work& w, bool depth, double gameFrame, const std::vector<TexSize>& sizes)
{
    SDL_Window* win = SDL_GL_GetCurrentWindow();
    GLuint fbo = 0, colour = 0, depthRb = 0, tex = 0, vao = 0, vbo = 0;
    glGenFramebuffers(1, &fbo);
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 800, 600, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenRenderbuffers(1, &depthRb);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, 800, 600);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
    // One texture as large as the scene's largest, with some transparent texels, as the game's
    // pictures have.
    TexSize atlas{1, 1};
    for (const TexSize& t : sizes) {
        atlas.w = std::max(atlas.w, t.w);
        atlas.h = std::max(atlas.h, t.h);
    }
    const size_t texelCount = static_cast<size_t>(atlas.w) * static_cast<size_t>(atlas.h);
    std::vector<uint8_t> texels(texelCount * 4);
    for (size_t i = 0; i < texelCount; ++i) {
        texels[i * 4 + 0] = static_cast<uint8_t>(i);
        texels[i * 4 + 1] = static_cast<uint8_t>(i >> 8);
        texels[i * 4 + 2] = 160;
        texels[i * 4 + 3] = i % 7 ? 255 : 0;
    }
    glGenTextures(1, &tex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas.w, atlas.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLuint prog = glCreateProgram();
    GLuint vs = RefShader(GL_VERTEX_SHADER, kRefVertex), fs = RefShader(GL_FRAGMENT_SHADER, kRefFragment);
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    glDeleteShader(vs);
    glDeleteShader(fs);
    glUseProgram(prog);
    glUniform1i(glGetUniformLocation(prog, "uTex"), 0);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    for (GLuint i = 0; i < 8; ++i)
        glDisableVertexAttribArray(i);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(RefVertex), reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(RefVertex), reinterpret_cast<void*>(12));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RefVertex), reinterpret_cast<void*>(20));
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquation(GL_FUNC_ADD);
    if (depth) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    GLsizei count = 0;
    auto draw = [&]() {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, 800, 600);
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, count);
    };
    auto show = [&]() {
        CopyToWindow(fbo);
        SDL_GL_SwapWindow(win);
        glFinish();
    };
    // The draw alone counted: the copy is the same in both frames.
    auto counted = [&]() {
        WorkCounter c;
        c.Begin();
        draw();
        Work got = c.End();
        show();
        return got;
    };
    auto build = [&](double side) {
        std::vector<RefVertex> v = RefQuads(w, side, depth, sizes, atlas);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(RefVertex)), v.data(), GL_STATIC_DRAW);
        count = static_cast<GLsizei>(v.size());
    };
    double quads = std::max(1.0, std::floor(w.triangles / 2));
    double side = std::clamp(std::sqrt(std::max(1.0, w.pixels) / quads), 1.0, 600.0);
    build(side);
    // Calibrate: the shaded count of a small quad is not quite its area (the rasterizer shades
    // whole blocks), so the side is searched for until the count is within 1 % of the scene's:
    // scaled by the square root of the miss, then halved between the two nearest on either side.
    double lo = 0, hi = 0;
    for (int pass = 0; pass < 12 && w.pixels > 0; ++pass) {
        Work got = counted();
        if (got.pixels <= 0 || std::fabs(got.pixels - w.pixels) <= 0.01 * w.pixels)
            break;
        if (got.pixels < w.pixels)
            lo = side;
        else
            hi = side;
        side = (lo > 0 && hi > 0) ? (lo + hi) / 2 : std::clamp(side * std::sqrt(w.pixels / got.pixels), 1.0, 600.0);
        build(side);
    }
    Work ref = counted();
    int frames = 0;
    double start = Seconds();
    for (auto _ : state) {
        draw();
        show();
        ++frames;
    }
    double refFrame = (Seconds() - start) / std::max(1, frames);
    state.counters["fps"] = 1.0 / refFrame;
    PutWork(state, ref);
    state.counters["textures"] = static_cast<double>(sizes.size());
    state.counters["atlas_px"] = static_cast<double>(atlas.w) * atlas.h;
    if (gameFrame > 0)
        state.counters["game_over_ref"] = gameFrame / refFrame;
    glUseProgram(0);
    glBindVertexArray(0);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(prog);
    glDeleteTextures(1, &tex);
    glDeleteTextures(1, &colour);
    glDeleteRenderbuffers(1, &depthRb);
    glDeleteFramebuffers(1, &fbo);
}

// ---- The game's frames ----

enum class Scene { Sprites, Menu, Match };

bool g_bMenu = false;

void RegisterTwoD()
{
    ClearScreenBuilders();
    RegisterScreenBuilder(SCREEN_TITLE, g_bMenu ? BuildMenuScreen : BuildBusyScreen);
}

// The match scene alone: no screen of its own, nor one an earlier scene registered.
void RegisterNone() { ClearScreenBuilders(); }

// The game's frame time from the last run, for the reference's ratio, and its scene's work and
// textures.
double g_adGameFrame[3] = {};
Work g_aWork[3];
std::vector<TexSize> g_aTextures[3];

bool StartScene(GameDriver& d, Scene s)
{
    std::error_code ec;
    std::filesystem::current_path(KESTRANE_DATA_DIR, ec);
    DriverOptions o;
    o.nullDevice = false;
    o.registerScreens = RegisterNone;
    if (s != Scene::Match) {
        g_sPicture = WritePicture();
        g_bMenu = s == Scene::Menu;
        o.registerScreens = RegisterTwoD;
    }
    if (!d.Start(o))
        return false;
    if (s == Scene::Match) {
        BuildTestMatchScene();
        g_fSceneFrameTimeForTests = 0.02f;
    }
    d.RunFrame(0.02);
    return true;
}

void StopScene(GameDriver& d, Scene s)
{
    if (s == Scene::Match)
        FreeTestMatchScene();
    d.Stop();
}

void GameFrame(GameDriver& d, Scene s)
{
    if (s == Scene::Match)
        StepTestMatchScene();
    d.RunFrame(0.02);
    g_App.m_pDevice->FinishFrames();
}

// What one frame of the scene draws, the copy to the window left out: the least of three frames,
// since a loaded machine's window system now and then has a frame shown once more.
Work SceneWork(GameDriver& d, Scene s)
{
    Work least;
    for (int i = 0; i < 3; ++i) {
        WorkCounter c;
        c.Begin();
        GameFrame(d, s);
        Work w = c.End();
        if (i == 0 || w.pixels < least.pixels)
            least = w;
    }
    return Minus(least, CopyWork());
}

void RunGame(benchmark::State& state, Scene s)
{
    GameDriver d;
    if (!StartScene(d, s)) {
        state.SkipWithError("no GL device");
        return;
    }
    for (int i = 0; i < 3; ++i)
        GameFrame(d, s);
    Work w = SceneWork(d, s);
    int frames = 0;
    double faults = MinorFaults();
    double start = Seconds();
    for (auto _ : state) {
        GameFrame(d, s);
        ++frames;
    }
    double frame = (Seconds() - start) / std::max(1, frames);
    state.counters["faults_per_frame"] = (MinorFaults() - faults) / std::max(1, frames);
    g_adGameFrame[static_cast<int>(s)] = frame;
    g_aWork[static_cast<int>(s)] = w;
    g_aTextures[static_cast<int>(s)] = SceneTextures();
    state.counters["fps"] = 1.0 / frame;
    PutWork(state, w);
    state.counters["rss_mb"] = StatusMb("VmRSS");
    int ww = 0, wh = 0;
    WinGetFrameSize(WinGetMainWindow(), &ww, &wh);
    state.counters["window_px"] = static_cast<double>(ww) * wh;
    // The reference runs in the same context right after, before the device goes.
    StopScene(d, s);
}

void RunRef(benchmark::State& state, Scene s)
{
    GameDriver d;
    if (!StartScene(d, s)) {
        state.SkipWithError("no GL device");
        return;
    }
    // The game's frame counted here if its own benchmark was filtered out.
    Work w = g_aWork[static_cast<int>(s)];
    std::vector<TexSize> sizes = g_aTextures[static_cast<int>(s)];
    if (w.triangles == 0) {
        GameFrame(d, s);
        w = SceneWork(d, s);
        sizes = SceneTextures();
    }
    g_App.m_pDevice->FinishFrames();
    RunReference(state, w, s == Scene::Match, g_adGameFrame[static_cast<int>(s)], sizes);
    StopScene(d, s);
}

void BM_SyncedSprites1500(benchmark::State& st) { RunGame(st, Scene::Sprites); }
void BM_SyncedSprites1500Reference(benchmark::State& st) { RunRef(st, Scene::Sprites); }
void BM_SyncedMenuScreen(benchmark::State& st) { RunGame(st, Scene::Menu); }
void BM_SyncedMenuScreenReference(benchmark::State& st) { RunRef(st, Scene::Menu); }
void BM_SyncedMatchScene(benchmark::State& st) { RunGame(st, Scene::Match); }
void BM_SyncedMatchSceneReference(benchmark::State& st) { RunRef(st, Scene::Match); }

BENCHMARK(BM_SyncedSprites1500)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_SyncedSprites1500Reference)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_SyncedMenuScreen)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_SyncedMenuScreenReference)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_SyncedMatchScene)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_SyncedMatchSceneReference)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// ---- Start-up in a fresh process ----

constexpr const char* kFirstFrameArg = "--first-frame";

// The child: the game's start-up to the title's first finished frame, the game's screens
// registered as its main does; prints the clock on entering main, once started up (window,
// device, texts, fonts, the title built) and at the frame's end.
int FirstFrameChild()
{
    double tMain = Seconds();
    std::error_code ec;
    std::filesystem::current_path(KESTRANE_DATA_DIR, ec);
    GameDriver d;
    DriverOptions o;
    o.nullDevice = false;
    o.registerScreens = RegisterGameScreens;
    if (!d.Start(o))
        return 1;
    double tStarted = Seconds();
    WorkCounter c;
    c.Begin();
    d.RunFrame(0.02);
    g_App.m_pDevice->FinishFrames();
    double t = Seconds();
    // What the frame drew (read after the clock: the title is there, not an empty screen).
    Work w = c.End();
    printf("%.9f %.1f %.9f %.9f %.0f\n", t, StatusMb("VmHWM"), tMain, tStarted, w.pixels);
    fflush(stdout);
    // The measure is taken: no tear-down.
    _exit(0);
}

struct FirstFrameTimes {
    double total = 0, toMain = 0, startUp = 0, frame = 0, rssMb = 0, pixels = 0;
};

// Seconds from spawning a fresh process to its first finished frame, and its peak memory.
bool SpawnFirstFrame(const std::string& cacheDir, bool disableCache, FirstFrameTimes* out)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (strncmp(*e, "MESA_SHADER_CACHE", 17) != 0)
            env.emplace_back(*e);
    if (disableCache)
        env.emplace_back("MESA_SHADER_CACHE_DISABLE=true");
    else
        env.emplace_back("MESA_SHADER_CACHE_DIR=" + cacheDir);
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string arg = kFirstFrameArg;
    char* argv[] = {self.data(), arg.data(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    double t0 = Seconds();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, self.c_str(), &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    char buf[128] = {};
    size_t got = 0;
    ssize_t n;
    while (got < sizeof buf - 1 && (n = read(fds[0], buf + got, sizeof buf - 1 - got)) > 0)
        got += static_cast<size_t>(n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    double t1 = 0, tMain = 0, tStarted = 0;
    if (sscanf(buf, "%lf %lf %lf %lf %lf", &t1, &out->rssMb, &tMain, &tStarted, &out->pixels) != 5)
        return false;
    out->total = t1 - t0;
    out->toMain = tMain - t0;
    out->startUp = tStarted - tMain;
    out->frame = t1 - tStarted;
    return true;
}

void FirstFrame(benchmark::State& state, bool warm)
{
    std::string dir = "/tmp/kestrane-bench-shader-cache-" + std::to_string(getpid());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    FirstFrameTimes t, sum;
    if (warm && !SpawnFirstFrame(dir, false, &t)) {
        state.SkipWithError("the game did not start");
        return;
    }
    int runs = 0;
    for (auto _ : state) {
        if (!SpawnFirstFrame(dir, !warm, &t)) {
            state.SkipWithError("the game did not start");
            break;
        }
        state.SetIterationTime(t.total);
        sum.total += t.total;
        sum.toMain += t.toMain;
        sum.startUp += t.startUp;
        sum.frame += t.frame;
        ++runs;
    }
    std::filesystem::remove_all(dir, ec);
    double n = runs ? runs : 1;
    state.counters["first_frame_ms"] = sum.total / n * 1000.0;
    state.counters["to_main_ms"] = sum.toMain / n * 1000.0;
    state.counters["start_up_ms"] = sum.startUp / n * 1000.0;
    state.counters["frame_ms"] = sum.frame / n * 1000.0;
    state.counters["peak_rss_mb"] = t.rssMb;
    state.counters["pixels"] = t.pixels;   // the copy to the window included
}

void BM_FirstFrameColdShaderCache(benchmark::State& st) { FirstFrame(st, false); }
void BM_FirstFrameWarmShaderCache(benchmark::State& st) { FirstFrame(st, true); }
BENCHMARK(BM_FirstFrameColdShaderCache)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrameWarmShaderCache)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && strcmp(argv[1], kFirstFrameArg) == 0)
        return FirstFrameChild();
    // Settings of our own, empty: the window's size and the game's folder come from no one
    // else's (the children of the start-up benchmarks inherit it).
    std::string config = "/tmp/kestrane-bench-config-" + std::to_string(getpid());
    std::error_code ec;
    std::filesystem::create_directories(config, ec);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(config, ec);
    return 0;
}
