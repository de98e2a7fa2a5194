// The OpenGL device's class, shared by its source files: the frame target and presentation
// (gl_device.cpp), drawing with the emulated Direct3D state (gl_draw.cpp) and the GLSL programs
// that stand in for the fixed-function pipeline and for vertex shaders (gl_programs.cpp).
#pragma once
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <map>
#include <string>
#include <vector>

#include "platform/gfx/device_base.h"
#include "platform/gfx/frame_pacer.h"

// Uniform groups: each program remembers the generation of each group it last received.
enum GlGroup : int {
    GL_GROUP_TRANSFORM,
    GL_GROUP_LIGHTING,
    GL_GROUP_PIXEL,
    GL_GROUP_FORMAT,
    GL_GROUP_CONSTANTS,
    GL_GROUP_COUNT
};

struct GlProgram {
    GLuint program = 0;
    bool fixedFunction = true;
    unsigned seen[GL_GROUP_COUNT] = {};
    // Uniform locations (-1 where a program lacks one).
    GLint uWVP = -1, uWorld = -1, uNormalMat = -1, uViewport = -1, uPixelFix = -1, uZRemap = -1;
    GLint uTexIndex = -1;
    GLint uMatDiffuse = -1, uMatAmbient = -1, uMatEmissive = -1, uGlobalAmbient = -1;
    GLint uLightVec = -1, uLightDiffuse = -1, uLightAmbient = -1, uLightAtt = -1;
    GLint uTFactor = -1, uAlphaRef = -1;
    GLint uConst = -1, uTex0 = -1, uTex1 = -1, uLayer = -1;
    float seenLayer[2] = {-1.0f, -1.0f};
};

// Every texture is a GL array texture. Small ones of one size, level count and format share an
// array, a layer each: on the software rasterizer a texture binding that changes between draws
// costs far more than the vertex-stage uniform that picks the layer. A texture whose texels
// change after its first upload moves out to its own array, so rewriting it never waits for
// draws of its neighbours.
struct GlTexturePool {
    GLuint name = 0;
    UINT width = 0, height = 0, levels = 0, capacity = 0;
    GLenum internal = 0;
    std::vector<GfxTexture*> layers;   // nullptr: a free layer
    bool pending = false;              // some member waits for its upload
};

// What the fragment stage is built for: the two stages' ops and arguments, which stages have a
// texture, the alpha test's comparison and the specular add. Each combination in use gets its own
// program with these as constants, so the software rasterizer runs straight-line code.
struct GlFragmentKey {
    uint32_t v[4] = {};
    bool operator<(const GlFragmentKey& o) const
    {
        for (int i = 0; i < 4; ++i)
            if (v[i] != o.v[i])
                return v[i] < o.v[i];
        return false;
    }
    bool operator==(const GlFragmentKey& o) const
    {
        return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2] && v[3] == o.v[3];
    }
};

// What the fixed-function vertex stage is built for (a translated vertex shader has 0): the
// vertex layout, lighting, the lights in use and which are point lights, the material sources,
// and the texture coordinate set of each stage.
enum GlVertexKeyBits : uint32_t {
    GL_VK_RHW = 1u << 0,
    GL_VK_NORMAL = 1u << 1,
    GL_VK_DIFFUSE = 1u << 2,
    GL_VK_SPECULAR = 1u << 3,
    GL_VK_LIGHTING = 1u << 4,
    GL_VK_LIGHTS_SHIFT = 5,       // 3 bits: 0..4 lights
    GL_VK_POINT_SHIFT = 8,        // 4 bits: light i is a point light
    GL_VK_MATSOURCE_SHIFT = 12,   // 3 x 2 bits: diffuse, ambient, emissive
    GL_VK_TEXINDEX_SHIFT = 18,    // 2 x 2 bits: stages 0 and 1
};

struct GlProgramKey {
    uint32_t vertex = 0;
    GlFragmentKey fragment;
    bool operator<(const GlProgramKey& o) const
    {
        if (vertex != o.vertex)
            return vertex < o.vertex;
        return fragment < o.fragment;
    }
    bool operator==(const GlProgramKey& o) const { return vertex == o.vertex && fragment == o.fragment; }
};

// One vertex stage (the fixed-function one, or a translated vertex shader) and the programs
// built from it so far.
struct GlVertexKind {
    std::string source;   // a vertex shader's; the fixed-function one is built per key
    bool fixedFunction = true;
    std::map<GlProgramKey, GlProgram*> programs;
};

// The enabled lights as the fixed-function program takes them (at most four).
struct GlLights {
    int count = 0;
    uint32_t pointMask = 0;
    float vec[16] = {}, diffuse[16] = {}, ambient[16] = {}, att[16] = {};
};

class GlDevice : public GfxDeviceBase {
public:
    GlDevice(SDL_Window* window, SDL_GLContext context, const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps);
    ~GlDevice() override;
    bool Complete() const { return m_bComplete; }

    HRESULT TestCooperativeLevel() override { return S_OK; }
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT Present() override;
    HRESULT SetCursorProperties(UINT hotX, UINT hotY, GfxTexture* picture) override;
    BOOL ShowCursor(BOOL show) override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override;
    HRESULT SetViewport(const D3DVIEWPORT8* vp) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT ReadBackBuffer(std::vector<uint8_t>* rgba, UINT* width, UINT* height) override;
    HRESULT FinishFrames() override;

protected:
    HRESULT DoDraw(const GfxDraw& d) override;
    HRESULT DoCreateVertexShader(GfxVertexShader* s) override;
    void DoDeleteVertexShader(GfxVertexShader* s) override;
    void DoForgetResource(GfxResource* r) override;

private:
    // gl_device.cpp
    void MakeDepth();
    void ApplyViewport();
    void ApplyWindowMode();
    bool HasStencil() const;
    // gl_programs.cpp
    bool BuildFixedFunction();
    GlFragmentKey CurrentFragmentKey() const;
    uint32_t CurrentVertexKey();
    void CollectLights();
    GlProgram* ProgramFor(GlVertexKind* kind, const GlProgramKey& key);
    void FreePrograms(GlVertexKind* kind);
    GLuint Link(const std::string& vs, const std::string& fs, std::string* log);
    void FindUniforms(GlProgram* p);
    // gl_draw.cpp
    void InitDrawState();
    void FreeDrawState();
    void TakeDirtyState();
    void ApplyRasterState();
    void ApplySamplers();
    void UploadTexture(GfxTexture* t);
    void UploadPoolTexture(GfxTexture* t);
    void UploadLevels(GfxTexture* t, GLuint name, UINT layer, bool allocate);
    void ReleasePoolLayer(GfxResource* t);
    void UploadVertexBuffer(GfxVertexBuffer* vb);
    void UploadIndexBuffer(GfxIndexBuffer* ib);
    void SetUniforms(GlProgram* p);
    bool AlphaIsOne(const GfxDraw& d) const;
    bool StreamVertices(const void* data, size_t bytes, UINT stride, GLint* first);
    bool BindFvfInputs(DWORD fvf, GLuint buffer, UINT stride);
    bool BindShaderInputs(const GfxVertexShader* s);
    void SetAttrib(GLuint loc, GLint size, GLenum type, GLboolean norm, UINT stride, size_t offset);
    bool StreamLayers(GLint first, UINT count, const float layer[2]);
    void UseConstantLayer(const float layer[2]);
    // Issues the draw held back for merging; called before anything that changes GL's state.
    void FlushDraws()
    {
        if (m_iPendingCount) {
            glDrawArrays(GL_TRIANGLES, m_iPendingFirst, m_iPendingCount);
            m_iPendingCount = 0;
        }
    }
    void DisableUnusedAttribs(uint32_t used);

    SDL_Window* m_pWindow;
    SDL_GLContext m_Context;
    GLuint m_uFbo = 0, m_uColour = 0, m_uDepth = 0;
    bool m_bInScene = false;
    bool m_bComplete = false;
    bool m_bClipControl = false;
    bool m_bHeadless = false;   // SDL's offscreen video driver: nothing is ever shown
    GfxFramePacer m_Pacer;
    SDL_Cursor* m_pCursor = nullptr;  // the device cursor, as the window system shows it
    void PaceFrame();
    // A fence after each presented frame; a third frame waits for the oldest, so the driver
    // never queues more than two frames (nor the memory they hold). Each also tells how far
    // into the vertex stream (counted over all its rounds) the frame's draws reached.
    GLsync m_aFrameFence[2] = {};
    uint64_t m_auFrameFenceStream[2] = {};
    int m_iNextFence = 0;

    GLuint m_uVao = 0;
    GLuint m_uScratchIB = 0;   // indices of the UP draws
    // The stream buffer is a ring that keeps its storage: writes never wait for the draws in
    // flight, only for those of the round before that read the bytes about to be written, which
    // the frames' fences tell (a frame longer than the whole ring waits for its own first
    // draws). Mapped once where the driver can keep a mapping.
    GLuint m_uStreamVB = 0;
    size_t m_uStreamPos = 0;
    unsigned m_uStreamLap = 0;
    uint64_t m_uStreamDone = 0;   // the stream, over all rounds, whose draws are all done
    uint8_t* m_pStreamMap = nullptr;   // the persistent mapping, or null (mapped per write)
    uint8_t* m_pLayerMap = nullptr;
    uint64_t StreamReached() const;
    void WaitForStream(uint64_t upTo);
    void* MapStream(GLuint buffer, uint8_t* map, size_t at, size_t bytes);
    void UnmapStream(uint8_t* map);
    // The stages' layers of each streamed vertex, at the vertex's own index from a base: the
    // layer goes with the vertices, so a draw with another texture of the same array changes no
    // state at all. Each round of the stream takes the other half of the buffer, and within a
    // round no slot is written twice (the base moves on where a wider vertex would reuse one).
    GLuint m_uLayerVB = 0;
    bool m_bLayerArray = false;   // the layer input reads m_uLayerVB (else a constant)
    size_t m_uLayerBase = 0, m_uLayerNext = 0;   // in slots, within this round's half
    size_t m_uLayerPointer = 0;                  // the byte offset the layer input reads from
    // Streamed triangle lists that follow one another in the stream with nothing changed in
    // between are drawn as one.
    GLint m_iPendingFirst = 0;
    GLsizei m_iPendingCount = 0;
    bool m_bFvfInputsKnown = false;
    DWORD m_dwInputFvf = 0;
    GLuint m_uInputBuffer = 0;
    UINT m_uInputStride = 0;
    GLuint m_auSampler[GFX_DRAWN_STAGES] = {};
    GLint m_aiSamplerParams[GFX_DRAWN_STAGES][12] = {};
    bool m_bSamplerParamsKnown = false;
    GLuint m_auBoundTexture[GFX_DRAWN_STAGES] = {};
    std::vector<GlTexturePool*> m_aPools;
    GLint m_iMaxLayers = 256;
    float m_afCurrentLayer[2] = {-1.0f, -1.0f};
    std::vector<GlVertexKind*> m_aVertexKinds;   // [0] fixed function; a shader's backend is its index
    GlVertexKind* m_pLastKind = nullptr;
    GlProgramKey m_LastKey;
    GlLights m_Lights;
    unsigned m_uLightsGen = 0;
    uint32_t m_uVertexKey = 0;
    unsigned m_uVertexKeyGen[2] = {0, 0};   // lighting and pixel generations it was made for
    DWORD m_dwVertexKeyFvf = 0xFFFFFFFFu;
    GlProgram* m_pLastProgram = nullptr;
    GlFragmentKey m_Key;
    unsigned m_uKeyGen = 0;
    bool m_bKeyDirty = true;
    bool m_bAlphaOne = false;   // this draw's fragments all have alpha 1 (see AlphaIsOne)
    GLuint m_uCurrentProgram = 0;
    unsigned m_aGen[GL_GROUP_COUNT] = {1, 1, 1, 1, 1};
    bool m_bRasterDirty = true;
    bool m_bSamplersDirty = true;
    uint32_t m_uEnabledAttribs = 0;
    GLuint m_uBoundArrayBuffer = 0;
    std::string m_sShaderHeader;
};
