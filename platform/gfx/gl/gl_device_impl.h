// The OpenGL device's class, shared by its source files: the frame target and presentation
// (gl_device.cpp), drawing with the emulated Direct3D state (gl_draw.cpp) and the GLSL programs
// that stand in for the fixed-function pipeline and for vertex shaders (gl_programs.cpp).
#pragma once
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "platform/gfx/device_base.h"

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
    DWORD seenFvf = 0xFFFFFFFFu;
    // Uniform locations (-1 where a program lacks one).
    GLint uWVP = -1, uWorld = -1, uNormalMat = -1, uViewport = -1, uPixelFix = -1, uZRemap = -1;
    GLint uRhw = -1, uHasNormal = -1, uHasDiffuse = -1, uHasSpecular = -1, uTexIndex = -1;
    GLint uLighting = -1, uMatDiffuse = -1, uMatAmbient = -1, uMatEmissive = -1, uGlobalAmbient = -1;
    GLint uMatSource = -1, uNumLights = -1, uLightVec = -1, uLightDiffuse = -1, uLightAmbient = -1, uLightAtt = -1;
    GLint uHasTex = -1, uStage0 = -1, uStage1 = -1, uTFactor = -1, uAlphaTest = -1, uSpecularOn = -1;
    GLint uConst = -1, uTex0 = -1, uTex1 = -1;
};

class GlDevice : public GfxDeviceBase {
public:
    GlDevice(SDL_Window* window, SDL_GLContext context, const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps);
    ~GlDevice() override;
    bool Complete() const { return m_bComplete; }

    HRESULT TestCooperativeLevel() override { return S_OK; }
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT Present() override;
    HRESULT GetBackBufferDesc(D3DSURFACE_DESC* desc) override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override;
    HRESULT SetViewport(const D3DVIEWPORT8* vp) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT ReadBackBuffer(std::vector<uint8_t>* rgba, UINT* width, UINT* height) override;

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
    GLuint Link(const std::string& vs, const std::string& fs, std::string* log);
    void FindUniforms(GlProgram* p);
    // gl_draw.cpp
    void InitDrawState();
    void FreeDrawState();
    void TakeDirtyState();
    void ApplyRasterState();
    void ApplySamplers();
    void UploadTexture(GfxTexture* t);
    void UploadVertexBuffer(GfxVertexBuffer* vb);
    void UploadIndexBuffer(GfxIndexBuffer* ib);
    void SetUniforms(GlProgram* p);
    bool BindFvfInputs(DWORD fvf, GLuint buffer, UINT stride);
    bool BindShaderInputs(const GfxVertexShader* s);
    void SetAttrib(GLuint loc, GLint size, GLenum type, GLboolean norm, UINT stride, size_t offset);
    void DisableUnusedAttribs(uint32_t used);

    SDL_Window* m_pWindow;
    SDL_GLContext m_Context;
    GLuint m_uFbo = 0, m_uColour = 0, m_uDepth = 0;
    bool m_bInScene = false;
    bool m_bComplete = false;
    bool m_bClipControl = false;

    GLuint m_uVao = 0;
    GLuint m_uScratchVB = 0, m_uScratchIB = 0;
    GLuint m_auSampler[GFX_DRAWN_STAGES] = {};
    GlProgram m_FixedProgram;
    std::vector<GlProgram*> m_aShaderPrograms;
    GLuint m_uCurrentProgram = 0;
    unsigned m_aGen[GL_GROUP_COUNT] = {1, 1, 1, 1, 1};
    bool m_bRasterDirty = true;
    bool m_bSamplersDirty = true;
    uint32_t m_uEnabledAttribs = 0;
    GLuint m_uBoundArrayBuffer = 0;
    std::string m_sShaderHeader, m_sFragmentShader;
};
