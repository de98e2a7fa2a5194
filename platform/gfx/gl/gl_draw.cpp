// Drawing on the OpenGL device: the emulated Direct3D state becomes GL state and uniforms (only
// what changed since the last draw), resources are uploaded from their CPU copies when they
// changed, and the checked draw is issued.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/gl/gl_device_impl.h"

// Textures up to this size share array textures; larger ones are few and switched rarely. The
// glyph sheets (up to 1024x256) are pooled too: labels in different fonts follow one another
// all the time, and sheets of one size then bind nothing when the font changes.
constexpr UINT kPoolMaxSide = 256;
// A texture wider or taller than kPoolMaxSide can still share an array if neither side exceeds
// this and its area stays within kPoolMaxTexels.
constexpr UINT kPoolMaxWideSide = 1024;
// 1024 x 256 and 512 x 512 both come to 262,144 texels and just fit; 1024 x 512 does not and gets
// an array of its own.
constexpr UINT kPoolMaxTexels = 1024 * 256;
// The stream buffer for small draws, and the largest draw it takes.
constexpr size_t kStreamBytes = 4u << 20;
// At 28 bytes a vertex this admits 2,340 vertices; a larger draw from a vertex buffer uses that
// buffer's own GL object.
constexpr size_t kStreamMaxDraw = 64u << 10;
// The fixed-function program's vertex input that carries the stages' layers (never an array).
constexpr GLuint kLayerAttrib = 6;
// The driver's limit can be lower, so the pool code takes the smaller of this and m_iMaxLayers.
constexpr GLint kPoolMaxLayers = 256;
// The layer stream holds a pair for every vertex index the stream buffer can address.
constexpr size_t kLayerBytes = (kStreamBytes / 12 + 1) * 8;
// Merged draws stop at about a hundred quads: the rasterizer's vertex stage handles much larger
// single draws markedly slower per vertex (measured: the 1,500-sprite frame's main thread takes
// twice as long with one draw of the 500 labels as with draws of 600 vertices).
constexpr GLsizei kMaxMergedVertices = 600;

namespace {

// Serves the depth and stencil tests. D3DCMP_ALWAYS and values outside the enumeration both land
// on the default.
GLenum Comparison(DWORD f)
{
    switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// The two BOTH...ALPHA factors fall to the default here, because each sets source and destination
// together; ApplyRasterState replaces both results for them.
GLenum BlendFactor(DWORD b)
{
    switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
    }
}

// GL_MIN and GL_MAX ignore the blend factors. D3DBLENDOP_ADD goes through the default.
GLenum BlendEquation(DWORD op)
{
    switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// The names cross over: GL_INCR and GL_DECR clamp, so they match Direct3D's SAT forms, while its
// plain INCR and DECR wrap and need the _WRAP enums.
GLenum StencilOp(DWORD op)
{
    switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

// Mirror-once is drawn as an endless mirror, which agrees with it for coordinates from -1 to 1.
// Wrap and unknown values use the default.
GLenum Address(DWORD a)
{
    switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
    }
}

// The result also decides merging in DoDraw, where only GL_TRIANGLES may be joined.
GLenum Mode(int32_t type)
{
    switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

// internal is how GL stores the texels and also part of a pool's identity; format and type
// describe the CPU copy handed to glTexSubImage3D.
struct TexFormat {
    GLenum internal, format, type;
};

// The X formats are stored as GL_RGB8 so that their unused bits are dropped and alpha samples as
// 1. The _REV types put the first component, blue, in the lowest bits, which leaves alpha at the
// top as in Direct3D's 16-bit layouts.
TexFormat GlFormat(int32_t f)
{
    switch (f) {
    case D3DFMT_R5G6B5: return {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case D3DFMT_A8R8G8B8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    case D3DFMT_X8R8G8B8: return {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE};
    case D3DFMT_A1R5G5B5: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case D3DFMT_X1R5G5B5: return {GL_RGB8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case D3DFMT_A4R4G4B4: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    default: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    }
}

// Unpacks ARGB into red, green, blue, alpha order: 0x80FF0000 gives 1, 0, 0 and 128 / 255, about
// 0.502.
void ColourToVec(DWORD argb, float* v)
{
    v[0] = ((argb >> 16) & 0xFF) / 255.0f;
    v[1] = ((argb >> 8) & 0xFF) / 255.0f;
    v[2] = (argb & 0xFF) / 255.0f;
    v[3] = ((argb >> 24) & 0xFF) / 255.0f;
}

// a * b for row-vector matrices.
D3DMATRIX Mul(const D3DMATRIX& a, const D3DMATRIX& b)
{
    // With row vectors the left factor acts first, so world, view and projection are multiplied in
    // that order. The result is built in a local, so neither operand is altered.
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// The inverse of the upper 3x3 (row-major out), identity when singular.
void Inverse3(const D3DMATRIX& m, float out[9])
{
    float a = m._11, b = m._12, c = m._13, d = m._21, e = m._22, f = m._23, g = m._31, h = m._32, i = m._33;
    // Cofactors of the first row. They give the determinant and then, divided by it, become the
    // first column of the inverse.
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float det = a * A + b * B + c * C;
    // A world matrix that flattens an axis to zero has no inverse; identity keeps the division
    // below from producing infinities.
    if (std::fabs(det) < 1e-30f) {
        const float id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        memcpy(out, id, sizeof id);
        return;
    }
    // For a scale of 2, 1, 1 the determinant is 2, so out[0] becomes 1 * 0.5 = 0.5.
    float k = 1.0f / det;
    out[0] = A * k; out[1] = -(b * i - c * h) * k; out[2] = (b * f - c * e) * k;
    out[3] = B * k; out[4] = (a * i - c * g) * k;   out[5] = -(a * f - c * d) * k;
    out[6] = C * k; out[7] = -(a * h - b * g) * k;  out[8] = (a * e - b * d) * k;
}

}  // namespace

void GlDevice::InitDrawState()
{
    glGenVertexArrays(1, &m_uVao);
    glBindVertexArray(m_uVao);
    glGenBuffers(1, &m_uScratchIB);
    // Storage that stays mapped where the driver offers it; else plain storage mapped per write
    // (never replaced: fresh storage costs a page fault for every page written).
    const bool persistent = epoxy_has_gl_extension("GL_ARB_buffer_storage");
    auto makeStream = [&](GLuint* name, size_t bytes, uint8_t** map) {
        glGenBuffers(1, name);
        glBindBuffer(GL_ARRAY_BUFFER, *name);
        *map = nullptr;
        if (persistent) {
            const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
            glBufferStorage(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, flags);
            *map = static_cast<uint8_t*>(glMapBufferRange(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), flags));
        }
        if (!*map) {
            if (persistent) {   // immutable storage that would not map: a plain buffer instead
                glDeleteBuffers(1, name);
                glGenBuffers(1, name);
                glBindBuffer(GL_ARRAY_BUFFER, *name);
            }
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
        }
    };
    makeStream(&m_uStreamVB, kStreamBytes, &m_pStreamMap);
    makeStream(&m_uLayerVB, 2 * kLayerBytes, &m_pLayerMap);
    glBindBuffer(GL_ARRAY_BUFFER, m_uStreamVB);
    m_uBoundArrayBuffer = m_uStreamVB;
    m_uStreamPos = 0;
    m_uStreamLap = 0;
    m_uStreamDone = 0;
    m_uLayerBase = m_uLayerNext = 0;
    glGenSamplers(GFX_DRAWN_STAGES, m_auSampler);
    for (int s = 0; s < GFX_DRAWN_STAGES; ++s)
        glBindSampler(static_cast<GLuint>(s), m_auSampler[s]);
    glFrontFace(GL_CW);   // Direct3D's front faces wind clockwise on screen
    glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &m_iMaxLayers);
    if (m_iMaxLayers < 1)
        m_iMaxLayers = 1;
    m_bRasterDirty = m_bSamplersDirty = true;
}

void GlDevice::FreeDrawState()
{
    FlushDraws();
    for (GlVertexKind* k : m_aVertexKinds)
        if (k) {
            FreePrograms(k);
            delete k;
        }
    m_aVertexKinds.clear();
    for (GlTexturePool* pool : m_aPools) {
        for (GfxTexture* t : pool->layers)
            if (t) {
                t->m_pBackendPool = nullptr;
                t->m_bAllocated = false;
            }
        glDeleteTextures(1, &pool->name);
        delete pool;
    }
    m_aPools.clear();
    glDeleteSamplers(GFX_DRAWN_STAGES, m_auSampler);
    glDeleteBuffers(1, &m_uScratchIB);
    glDeleteBuffers(1, &m_uStreamVB);   // deleting unmaps
    glDeleteBuffers(1, &m_uLayerVB);
    m_pStreamMap = m_pLayerMap = nullptr;
    glDeleteVertexArrays(1, &m_uVao);
}

void GlDevice::DoForgetResource(GfxResource* r)
{
    // Called from ~GfxResource too, where a dynamic_cast no longer sees a texture.
    FlushDraws();
    // This comes before the name test because a pooled texture normally has no GL name of its own,
    // and its slot would otherwise keep pointing at a dead object.
    ReleasePoolLayer(r);
    if (!r->m_uName)
        return;
    if (r->m_bTexture) {
        // GL may hand the deleted name out again. A stale entry would then match the new texture
        // and its bind would be skipped.
        for (GLuint& b : m_auBoundTexture)
            if (b == r->m_uName)
                b = 0;
        glDeleteTextures(1, &r->m_uName);
    } else {
        // The same danger of a reused name applies to the array buffer binding and to the
        // remembered vertex layout.
        if (m_uBoundArrayBuffer == r->m_uName)
            m_uBoundArrayBuffer = 0;
        if (m_uInputBuffer == r->m_uName)
            m_bFvfInputsKnown = false;
        glDeleteBuffers(1, &r->m_uName);
    }
    // Zero means no GL object, so the resource can be uploaded again from its CPU copy if it is
    // still in use.
    r->m_uName = 0;
}

// Turns the base's dirty bits into GL work to do.
void GlDevice::TakeDirtyState()
{
    // The bits are taken and cleared together. Raising a group's generation does not touch the
    // programs: each compares the number with the one it last saw, so a program that was idle
    // during the change still catches up when next used.
    uint32_t d = m_uDirty;
    if (!d)
        return;
    m_uDirty = 0;
    if (d & GFX_DIRTY_RENDER) {
        m_bRasterDirty = true;
        // The pixel uniforms include the texture factor and the alpha reference, and the lighting
        // uniforms include the ambient colour. All three are render states, so both groups move.
        ++m_aGen[GL_GROUP_PIXEL];
        ++m_aGen[GL_GROUP_LIGHTING];
    }
    if (d & GFX_DIRTY_STAGES) {
        m_bSamplersDirty = true;
        // Stage state feeds the fragment key and the texture coordinate indices as well as the
        // samplers.
        ++m_aGen[GL_GROUP_PIXEL];
    }
    if (d & GFX_DIRTY_TEXTURES)
        m_bKeyDirty = true;   // only which stages have a texture matters to the programs
    // The viewport belongs to this group because its size enters the pixel offset sent along with
    // the matrices.
    if (d & (GFX_DIRTY_TRANSFORM | GFX_DIRTY_VIEWPORT))
        ++m_aGen[GL_GROUP_TRANSFORM];
    if (d & (GFX_DIRTY_LIGHTS | GFX_DIRTY_MATERIAL))
        ++m_aGen[GL_GROUP_LIGHTING];
    if (d & GFX_DIRTY_CONSTANTS)
        ++m_aGen[GL_GROUP_CONSTANTS];
}

// Sends the whole raster state in one go. It depends on m_bAlphaOne, so DoDraw settles that for
// the current draw before calling it.
void GlDevice::ApplyRasterState()
{
    FlushDraws();
    const DWORD* rs = m_adwRenderState;
    // Without a depth attachment the test is switched off whatever the game asked for.
    bool depth = rs[D3DRS_ZENABLE] != D3DZB_FALSE && m_uDepth != 0;
    if (depth) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(Comparison(rs[D3DRS_ZFUNC]));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // GL writes depth only while the depth test is enabled, so with ZENABLE off this mask has no
    // effect, as in Direct3D.
    glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    // ZBIAS 0..16 pulls a polygon towards the eye.
    if (rs[D3DRS_ZBIAS]) {
        // A bias of 3 gives -3 offset units plus the slope factor of -1; values above 16 count as
        // 16. Negative offsets reduce depth, which brings the polygon nearer.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -static_cast<float>(std::min<DWORD>(rs[D3DRS_ZBIAS], 16)));
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // Clockwise faces are GL's front faces here, so culling clockwise means culling GL_FRONT. The
    // default is Direct3D's counter-clockwise culling.
    switch (rs[D3DRS_CULLMODE]) {
    case D3DCULL_NONE: glDisable(GL_CULL_FACE); break;
    case D3DCULL_CW: glEnable(GL_CULL_FACE); glCullFace(GL_FRONT); break;
    default: glEnable(GL_CULL_FACE); glCullFace(GL_BACK); break;
    }
    // With source alpha 1 the usual blend is source * 1 + destination * 0, a plain copy. Blending
    // is then left off, but only for exactly this pair of factors with addition.
    if (rs[D3DRS_ALPHABLENDENABLE] && !(m_bAlphaOne && rs[D3DRS_SRCBLEND] == D3DBLEND_SRCALPHA &&
                                         rs[D3DRS_DESTBLEND] == D3DBLEND_INVSRCALPHA && rs[D3DRS_BLENDOP] == D3DBLENDOP_ADD)) {
        glEnable(GL_BLEND);
        GLenum src = BlendFactor(rs[D3DRS_SRCBLEND]), dst = BlendFactor(rs[D3DRS_DESTBLEND]);
        // These source modes dictate the destination factor too, so whatever DESTBLEND holds is
        // overridden.
        if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHSRCALPHA) {
            src = GL_SRC_ALPHA;
            dst = GL_ONE_MINUS_SRC_ALPHA;
        } else if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHINVSRCALPHA) {
            src = GL_ONE_MINUS_SRC_ALPHA;
            dst = GL_SRC_ALPHA;
        }
        glBlendFunc(src, dst);
        glBlendEquation(BlendEquation(rs[D3DRS_BLENDOP]));
    } else {
        glDisable(GL_BLEND);
    }
    DWORD cw = rs[D3DRS_COLORWRITEENABLE];
    // The mask bits are 1 for red, 2 for green, 4 for blue and 8 for alpha.
    glColorMask((cw & 1) != 0, (cw & 2) != 0, (cw & 4) != 0, (cw & 8) != 0);
    // HasStencil is asked as well as the render state, so a request for stencilling without a
    // stencil buffer turns the test off.
    if (rs[D3DRS_STENCILENABLE] && HasStencil()) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(Comparison(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF]), rs[D3DRS_STENCILMASK]);
        glStencilOp(StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]), StencilOp(rs[D3DRS_STENCILPASS]));
        glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    GLenum fill = rs[D3DRS_FILLMODE] == D3DFILL_POINT ? GL_POINT : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL;
    glPolygonMode(GL_FRONT_AND_BACK, fill);
    m_bRasterDirty = false;
}

// Translates each stage's filter, wrap, border and level settings and compares them with what its
// sampler object already holds.
void GlDevice::ApplySamplers()
{
    FlushDraws();
    // Only what differs from the sampler's present settings goes to GL: a state block applied
    // around every sprite batch sets the same filters again and again.
    for (int s = 0; s < GFX_DRAWN_STAGES; ++s) {
        const DWORD* ts = m_adwStageState[s];
        GLuint smp = m_auSampler[s];
        // Comparing with >= lets the filters numbered above linear, such as anisotropic, count as
        // linear too.
        bool linMin = ts[D3DTSS_MINFILTER] >= D3DTEXF_LINEAR;
        GLenum minf;
        // GL folds the filter within a level and the filter between levels into one enum, so the
        // two Direct3D states are combined. With no mip filter the smaller levels are not sampled.
        switch (ts[D3DTSS_MIPFILTER]) {
        case D3DTEXF_NONE: minf = linMin ? GL_LINEAR : GL_NEAREST; break;
        case D3DTEXF_POINT: minf = linMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST; break;
        default: minf = linMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR; break;
        }
        // Border colour and level bias are kept as raw bits, so they compare exactly; they are
        // converted when sent.
        GLint want[7] = {static_cast<GLint>(minf),
                         ts[D3DTSS_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST,
                         static_cast<GLint>(Address(ts[D3DTSS_ADDRESSU])),
                         static_cast<GLint>(Address(ts[D3DTSS_ADDRESSV])),
                         static_cast<GLint>(ts[D3DTSS_BORDERCOLOR]),
                         static_cast<GLint>(ts[D3DTSS_MIPMAPLODBIAS]),
                         static_cast<GLint>(ts[D3DTSS_MAXMIPLEVEL])};
        GLint* have = m_aiSamplerParams[s];
        // On the first pass the remembered values are zeros that GL was never given, so everything
        // is sent regardless of the comparison.
        bool known = m_bSamplerParamsKnown;
        if (!known || have[0] != want[0])
            glSamplerParameteri(smp, GL_TEXTURE_MIN_FILTER, want[0]);
        if (!known || have[1] != want[1])
            glSamplerParameteri(smp, GL_TEXTURE_MAG_FILTER, want[1]);
        if (!known || have[2] != want[2])
            glSamplerParameteri(smp, GL_TEXTURE_WRAP_S, want[2]);
        if (!known || have[3] != want[3])
            glSamplerParameteri(smp, GL_TEXTURE_WRAP_T, want[3]);
        if (!known || have[4] != want[4]) {
            float border[4];
            ColourToVec(ts[D3DTSS_BORDERCOLOR], border);
            glSamplerParameterfv(smp, GL_TEXTURE_BORDER_COLOR, border);
        }
        // Direct3D passes the bias as a float's bits inside a DWORD, so it is reinterpreted and
        // not converted by value.
        if (!known || have[5] != want[5])
            glSamplerParameterf(smp, GL_TEXTURE_LOD_BIAS, DwordToFloat(ts[D3DTSS_MIPMAPLODBIAS]));
        // MAXMIPLEVEL names the largest level that may be used.
        if (!known || have[6] != want[6])
            glSamplerParameterf(smp, GL_TEXTURE_MIN_LOD, static_cast<float>(ts[D3DTSS_MAXMIPLEVEL]));
        // Records what GL now holds, for the next comparison.
        memcpy(have, want, sizeof want);
    }
    m_bSamplerParamsKnown = true;
    m_bSamplersDirty = false;
}

namespace {

// Storage for `layers` layers of every level, contents undefined.
void AllocateArray(GLenum internal, UINT width, UINT height, UINT levels, UINT layers)
{
    // Works on the array bound to the active unit. Each level halves both sides, and a side that
    // reaches 1 stays there: 8 x 2, 4 x 1, 2 x 1, 1 x 1.
    UINT w = width, h = height;
    for (UINT i = 0; i < levels; ++i) {
        // With no data pointer the format and type only have to be a valid pair; the real ones
        // come with the upload.
        glTexImage3D(GL_TEXTURE_2D_ARRAY, static_cast<GLint>(i), static_cast<GLint>(internal), static_cast<GLsizei>(w),
                     static_cast<GLsizei>(h), static_cast<GLsizei>(layers), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    // A chain that stops before 1 x 1 counts as incomplete when a mipmap filter is used. Limiting
    // the range to the levels that exist makes it complete.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels) - 1);
}

// Whether every texel of every level has alpha 1 (formats without alpha always do).
bool TexelsOpaque(const GfxTexture* t)
{
    // The scan stops at the first texel that is not opaque, so fully opaque textures cost the most
    // to check.
    UINT bpp = GfxFormatBytes(t->m_iFormat);
    for (const GfxTexture::Level& l : t->m_aLevels)
        for (UINT y = 0; y < l.height; ++y) {
            const uint8_t* row = l.bits.data() + static_cast<size_t>(y) * l.pitch;
            for (UINT x = 0; x < l.width; ++x) {
                const uint8_t* p = row + static_cast<size_t>(x) * bpp;
                switch (t->m_iFormat) {
                // Texels are little-endian. Alpha is byte 3 of a 32-bit texel, the top bit of byte
                // 1 in 1-5-5-5 and the high four bits of byte 1 in 4-4-4-4.
                case D3DFMT_A8R8G8B8: if (p[3] != 0xFF) return false; break;
                case D3DFMT_A1R5G5B5: if (!(p[1] & 0x80)) return false; break;
                case D3DFMT_A4R4G4B4: if ((p[1] & 0xF0) != 0xF0) return false; break;
                default: return true;   // no alpha: GL reads 1
                }
            }
        }
    return true;
}

// Size alone decides, apart from a texture without levels, which is refused because there would be
// nothing to store in a layer.
bool Poolable(const GfxTexture* t)
{
    bool small = t->m_uWidth <= kPoolMaxSide && t->m_uHeight <= kPoolMaxSide;
    bool sheet = t->m_uWidth <= kPoolMaxWideSide && t->m_uHeight <= kPoolMaxWideSide &&
                 t->m_uWidth * t->m_uHeight <= kPoolMaxTexels;
    return (small || sheet) && !t->m_aLevels.empty();
}

}  // namespace

// Writes the levels of t (all, or the changed ones) into one layer of the array bound to the
// spare unit.
void GlDevice::UploadLevels(GfxTexture* t, GLuint name, UINT layer, bool allLevels)
{
    (void)name;
    TexFormat f = GlFormat(t->m_iFormat);
    UINT bpp = GfxFormatBytes(t->m_iFormat);
    // Rows of 16-bit texels need not end on GL's default four-byte boundary, so rows are taken at
    // byte alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> packed;
    for (size_t i = 0; i < t->m_aLevels.size(); ++i) {
        // Bit i of the mask stands for level i.
        if (!allLevels && !(t->m_uDirtyLevels & (1u << i)))
            continue;
        const GfxTexture::Level& l = t->m_aLevels[i];
        const void* data = l.bits.data();
        // GL takes the row length in texels. Five 16-bit texels in a 12-byte pitch give a row
        // length of 6, and GL skips the padding itself.
        if (l.pitch % bpp == 0) {
            glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(l.pitch / bpp));
        } else {
            // A pitch that is no whole number of texels cannot be expressed as a row length, so
            // the rows are copied together without gaps first.
            packed.resize(static_cast<size_t>(l.width) * bpp * l.height);
            for (UINT y = 0; y < l.height; ++y)
                memcpy(packed.data() + static_cast<size_t>(y) * l.width * bpp, l.bits.data() + static_cast<size_t>(y) * l.pitch, l.width * bpp);
            data = packed.data();
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        }
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, static_cast<GLint>(i), 0, 0, static_cast<GLint>(layer), static_cast<GLsizei>(l.width),
                        static_cast<GLsizei>(l.height), 1, f.format, f.type, data);
    }
    // Unpack state belongs to the context, not the texture, so it is put back for the next upload.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    t->m_uDirtyLevels = 0;
    // Every level is examined even after a partial upload, because the flag speaks for the whole
    // texture. AlphaIsOne relies on it.
    t->m_bOpaque = TexelsOpaque(t);
}

// Gives the texture's slot back for reuse; the array keeps its size and its old texels. It does
// nothing for a resource outside a pool.
void GlDevice::ReleasePoolLayer(GfxResource* t)
{
    auto* pool = static_cast<GlTexturePool*>(t->m_pBackendPool);
    if (!pool)
        return;
    // The slot is cleared only if it still names this resource, so another occupant is not
    // evicted. The comparison uses base pointers because the caller may be partway through
    // destruction.
    if (t->m_uLayer < pool->layers.size() && static_cast<GfxResource*>(pool->layers[t->m_uLayer]) == t)
        pool->layers[t->m_uLayer] = nullptr;
    t->m_pBackendPool = nullptr;
    t->m_uLayer = 0;
}

// Gives t a layer and uploads it, together with every other small texture not yet uploaded:
// writing into an array the frame already draws from waits for those draws, so new textures
// go in at once rather than one draw at a time.
void GlDevice::UploadPoolTexture(GfxTexture* first)
{
    // A held-back draw may sample the arrays written or replaced below, so it has to be issued
    // first.
    FlushDraws();
    glActiveTexture(GL_TEXTURE0 + GFX_DRAWN_STAGES);   // a spare unit: the stages' bindings stay
    // Finds or makes a slot without writing the texture's texels. The first pool that matches in
    // size, level count and format is used if it has a free slot or may still grow.
    auto place = [&](GfxTexture* t) {
        GLenum internal = GlFormat(t->m_iFormat).internal;
        UINT levels = static_cast<UINT>(t->m_aLevels.size());
        GlTexturePool* pool = nullptr;
        for (GlTexturePool* p : m_aPools)
            if (p->width == t->m_uWidth && p->height == t->m_uHeight && p->levels == levels && p->internal == internal &&
                (std::find(p->layers.begin(), p->layers.end(), nullptr) != p->layers.end() ||
                 static_cast<GLint>(p->capacity) < std::min(kPoolMaxLayers, m_iMaxLayers))) {
                pool = p;
                break;
            }
        // A new pool has no layers and no capacity, so the search below finds no slot and the
        // growth branch creates a one-layer array.
        if (!pool) {
            pool = new GlTexturePool;
            pool->width = t->m_uWidth;
            pool->height = t->m_uHeight;
            pool->levels = levels;
            pool->internal = internal;
            m_aPools.push_back(pool);
        }
        auto freeLayer = std::find(pool->layers.begin(), pool->layers.end(), nullptr);
        if (freeLayer == pool->layers.end()) {
            // Full: a larger array, and every member written into it again from its CPU copy.
            UINT capacity = pool->capacity ? std::min<UINT>(pool->capacity * 2, static_cast<UINT>(std::min(kPoolMaxLayers, m_iMaxLayers)))
                                           : 1u;
            // Capacity doubles from 1 up to the layer limit. A fifth texture in a full array of 4
            // leads to 8 layers: slots 0 to 3 are rewritten and the newcomer takes slot 4.
            GLuint name = 0;
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D_ARRAY, name);
            AllocateArray(internal, pool->width, pool->height, levels, capacity);
            // Members placed in this same batch but not yet written are skipped; the upload pass
            // fills them. A rewritten member's dirty levels are included and cleared here.
            for (UINT i = 0; i < pool->layers.size(); ++i)
                if (pool->layers[i] && pool->layers[i]->m_bAllocated)
                    UploadLevels(pool->layers[i], name, i, true);
            // Stages bound to the old array must bind the new one, so their cache entries are
            // cleared before the name is deleted.
            if (pool->name) {
                for (GLuint& b : m_auBoundTexture)
                    if (b == pool->name)
                        b = 0;
                glDeleteTextures(1, &pool->name);
            }
            pool->name = name;
            pool->capacity = capacity;
            // The old size is the index of the first new slot. The iterator is made again because
            // resizing may move the vector's storage.
            size_t used = pool->layers.size();
            pool->layers.resize(capacity, nullptr);
            freeLayer = pool->layers.begin() + static_cast<std::ptrdiff_t>(used);
        }
        *freeLayer = t;
        // The texture now has a place but no contents, which a set pool pointer with m_bAllocated
        // false expresses.
        t->m_pBackendPool = pool;
        t->m_uLayer = static_cast<uint32_t>(freeLayer - pool->layers.begin());
        t->m_bAllocated = false;
    };
    // The pool's name is read here, after all placing is done, since growth may have replaced the
    // array several times.
    auto upload = [&](GfxTexture* t) {
        auto* pool = static_cast<GlTexturePool*>(t->m_pBackendPool);
        glBindTexture(GL_TEXTURE_2D_ARRAY, pool->name);
        UploadLevels(t, pool->name, t->m_uLayer, true);
        t->m_bAllocated = true;
    };
    // Every layer is placed before any is written, so an array that grows for the newcomers
    // copies only the members it already had, not each newcomer again at every doubling.
    std::vector<GfxTexture*> batch{first};
    // Gathers the poolable textures still waiting for a first upload. Those with an array of their
    // own or already written into a pool are passed over.
    for (GfxResource* r : Resources()) {
        auto* t = r->m_bTexture ? static_cast<GfxTexture*>(r) : nullptr;
        if (!t || t == first || t->m_uName || (t->m_pBackendPool && t->m_bAllocated) || !Poolable(t))
            continue;
        batch.push_back(t);
    }
    for (GfxTexture* t : batch)
        if (!t->m_pBackendPool)
            place(t);
    for (GfxTexture* t : batch)
        upload(t);
    // Leaves the spare unit empty and unit 0 active, which the rest of the drawing code restores
    // as well.
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    glActiveTexture(GL_TEXTURE0);
}

// Brings GL up to date with a texture's CPU copy, and returns early if nothing changed. A poolable
// texture starts in a shared array; once it has been rewritten it has a name of its own and no
// longer qualifies for a pool.
void GlDevice::UploadTexture(GfxTexture* t)
{
    if (t->m_pBackendPool) {
        if (!t->m_uDirtyLevels && t->m_bAllocated)
            return;
        // It has a layer but no contents yet, so it goes through the batch upload instead of
        // leaving the pool.
        if (!t->m_bAllocated) {
            UploadPoolTexture(t);
            return;
        }
        // Its texels changed after the first upload: it gets an array of its own.
        ReleasePoolLayer(t);
        t->m_bAllocated = false;
        // The new array starts out undefined, so the untouched levels have to be written too.
        t->m_uDirtyLevels = 0xFFFFFFFFu;
    } else if (!t->m_uName && Poolable(t)) {
        UploadPoolTexture(t);
        return;
    }
    if (t->m_uName && t->m_bAllocated && !t->m_uDirtyLevels)
        return;
    FlushDraws();
    glActiveTexture(GL_TEXTURE0 + GFX_DRAWN_STAGES);
    // Fresh storage receives every level; storage that already exists receives just the dirty
    // ones.
    bool fresh = !t->m_uName || !t->m_bAllocated;
    if (!t->m_uName)
        glGenTextures(1, &t->m_uName);
    glBindTexture(GL_TEXTURE_2D_ARRAY, t->m_uName);
    if (fresh)
        AllocateArray(GlFormat(t->m_iFormat).internal, t->m_uWidth, t->m_uHeight, static_cast<UINT>(t->m_aLevels.size()), 1);
    UploadLevels(t, t->m_uName, 0, fresh);
    t->m_bAllocated = true;
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    glActiveTexture(GL_TEXTURE0);
}

// The changed bytes are the range from m_uDirtyLo up to, but not including, m_uDirtyHi; an empty
// range means GL's copy is current. In that case the buffer is not bound, so callers cannot count
// on the binding.
void GlDevice::UploadVertexBuffer(GfxVertexBuffer* vb)
{
    bool dirty = vb->m_uDirtyLo < vb->m_uDirtyHi;
    if (vb->m_uName && vb->m_bAllocated && !dirty)
        return;
    FlushDraws();
    if (!vb->m_uName) {
        glGenBuffers(1, &vb->m_uName);
        vb->m_bAllocated = false;
    }
    glBindBuffer(GL_ARRAY_BUFFER, vb->m_uName);
    // The bind above bypasses the cache, so the cache is told.
    m_uBoundArrayBuffer = vb->m_uName;
    GLsizeiptr size = static_cast<GLsizeiptr>(vb->m_aData.size());
    // A rewrite of the whole buffer gets new storage, so no earlier draw is waited for.
    if (!vb->m_bAllocated || (vb->m_uDirtyLo == 0 && vb->m_uDirtyHi >= vb->m_aData.size()))
        glBufferData(GL_ARRAY_BUFFER, size, vb->m_aData.data(), (vb->m_dwUsage & D3DUSAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    else
        glBufferSubData(GL_ARRAY_BUFFER, vb->m_uDirtyLo, vb->m_uDirtyHi - vb->m_uDirtyLo, vb->m_aData.data() + vb->m_uDirtyLo);
    vb->m_bAllocated = true;
    // An empty range marks the buffer as uploaded until it is written again.
    vb->m_uDirtyLo = vb->m_uDirtyHi = 0;
}

// Unlike the vertex version this binds even when nothing changed: an indexed draw reads the
// current element buffer, and UP draws leave the scratch buffer bound there.
void GlDevice::UploadIndexBuffer(GfxIndexBuffer* ib)
{
    bool dirty = ib->m_uDirtyLo < ib->m_uDirtyHi;
    FlushDraws();
    if (!ib->m_uName) {
        glGenBuffers(1, &ib->m_uName);
        ib->m_bAllocated = false;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->m_uName);
    if (ib->m_bAllocated && !dirty)
        return;
    // A rewrite of the full range replaces the storage; a partial one updates the bytes in place
    // and keeps the rest.
    GLsizeiptr size = static_cast<GLsizeiptr>(ib->m_aData.size());
    if (!ib->m_bAllocated || (ib->m_uDirtyLo == 0 && ib->m_uDirtyHi >= ib->m_aData.size()))
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, size, ib->m_aData.data(), (ib->m_dwUsage & D3DUSAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    else
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, ib->m_uDirtyLo, ib->m_uDirtyHi - ib->m_uDirtyLo, ib->m_aData.data() + ib->m_uDirtyLo);
    ib->m_bAllocated = true;
    ib->m_uDirtyLo = ib->m_uDirtyHi = 0;
}

// Sends the uniform groups that changed since this program last received them. The glUniform calls
// act on the program in use, so DoDraw selects p first.
void GlDevice::SetUniforms(GlProgram* p)
{
    const DWORD* rs = m_adwRenderState;
    if (p->seen[GL_GROUP_TRANSFORM] != m_aGen[GL_GROUP_TRANSFORM]) {
        FlushDraws();
        p->seen[GL_GROUP_TRANSFORM] = m_aGen[GL_GROUP_TRANSFORM];
        // The location test saves computing a matrix the program has no use for. GL itself ignores
        // a location of -1, so the calls below without a test are harmless for programs lacking
        // the uniform.
        if (p->uWVP >= 0) {
            D3DMATRIX wvp = Mul(Mul(m_mWorld, m_mView), m_mProjection);
            // No transpose is needed: a row-vector matrix stored by rows has the same memory
            // layout as the matching column-vector matrix stored by columns.
            glUniformMatrix4fv(p->uWVP, 1, GL_FALSE, &wvp.m[0][0]);
        }
        if (p->uWorld >= 0)
            glUniformMatrix4fv(p->uWorld, 1, GL_FALSE, &m_mWorld.m[0][0]);
        if (p->uNormalMat >= 0) {
            float inv[9];
            Inverse3(m_mWorld, inv);
            // Here the transpose flag is on, so GLSL sees the inverse itself. Multiplying it by a
            // column normal equals applying the inverse transpose under the row-vector convention,
            // which keeps normals perpendicular under uneven scaling.
            glUniformMatrix3fv(p->uNormalMat, 1, GL_TRUE, inv);
        }
        // The shift that follows is in clip units, which span 2 across the viewport: for a width
        // of 800, 1 / 800 is half a pixel.
        glUniform4f(p->uViewport, static_cast<float>(m_Viewport.X), static_cast<float>(m_Viewport.Y),
                    static_cast<float>(m_Viewport.Width), static_cast<float>(m_Viewport.Height));
        // Half a pixel right and down (Direct3D's centres), less the top-edge lift (see the programs).
        glUniform2f(p->uPixelFix, 1.0f / static_cast<float>(m_Viewport.Width),
                    (-1.0f + 2.0f / 128.0f) / static_cast<float>(m_Viewport.Height));
        // Direct3D depth runs from 0 to 1 and GL's default clip range from -1 to 1, so the shader
        // is told to convert unless m_bClipControl is set.
        glUniform1i(p->uZRemap, m_bClipControl ? 0 : 1);
    }
    if (p->seen[GL_GROUP_PIXEL] != m_aGen[GL_GROUP_PIXEL]) {
        FlushDraws();
        p->seen[GL_GROUP_PIXEL] = m_aGen[GL_GROUP_PIXEL];
        float tf[4];
        ColourToVec(rs[D3DRS_TEXTUREFACTOR], tf);
        glUniform4fv(p->uTFactor, 1, tf);
        // Only the low byte counts, so the reference stays within 0 to 255.
        glUniform1i(p->uAlphaRef, static_cast<GLint>(rs[D3DRS_ALPHAREF] & 0xFF));
        // The low 16 bits carry the coordinate set and the high ones carry generation flags, which
        // are masked off. Sets above 3 are limited to 3.
        if (p->uTexIndex >= 0)
            glUniform2i(p->uTexIndex, static_cast<GLint>(std::min<DWORD>(m_adwStageState[0][D3DTSS_TEXCOORDINDEX] & 0xFFFF, 3)),
                        static_cast<GLint>(std::min<DWORD>(m_adwStageState[1][D3DTSS_TEXCOORDINDEX] & 0xFFFF, 3)));
    }
    // A program without the light uniforms is passed over and its seen number stays old, which
    // does no harm since it has nothing to receive.
    if (p->fixedFunction && p->uLightVec >= 0 && p->seen[GL_GROUP_LIGHTING] != m_aGen[GL_GROUP_LIGHTING]) {
        FlushDraws();
        p->seen[GL_GROUP_LIGHTING] = m_aGen[GL_GROUP_LIGHTING];
        // Each colour is four consecutive floats, so the address of its red member serves as a
        // whole vec4.
        glUniform4fv(p->uMatDiffuse, 1, &m_Material.Diffuse.r);
        glUniform4fv(p->uMatAmbient, 1, &m_Material.Ambient.r);
        glUniform4fv(p->uMatEmissive, 1, &m_Material.Emissive.r);
        float amb[4];
        ColourToVec(rs[D3DRS_AMBIENT], amb);
        glUniform4fv(p->uGlobalAmbient, 1, amb);
        // The collected lights are shared by the programs, so they are gathered again only when
        // they lag behind the lighting generation.
        if (m_uLightsGen != m_aGen[GL_GROUP_LIGHTING])
            CollectLights();
        // Four vectors go out whatever the number of enabled lights.
        glUniform4fv(p->uLightVec, 4, m_Lights.vec);
        glUniform4fv(p->uLightDiffuse, 4, m_Lights.diffuse);
        glUniform4fv(p->uLightAmbient, 4, m_Lights.ambient);
        glUniform4fv(p->uLightAtt, 4, m_Lights.att);
    }
    if (!p->fixedFunction && p->seen[GL_GROUP_CONSTANTS] != m_aGen[GL_GROUP_CONSTANTS]) {
        FlushDraws();
        p->seen[GL_GROUP_CONSTANTS] = m_aGen[GL_GROUP_CONSTANTS];
        glUniform4fv(p->uConst, GFX_VS_CONSTANTS, &m_afConstants[0][0]);
    }
}

// GL records the buffer bound to GL_ARRAY_BUFFER along with the pointer, so the caller must bind
// the right one first.
void GlDevice::SetAttrib(GLuint loc, GLint size, GLenum type, GLboolean norm, UINT stride, size_t offset)
{
    FlushDraws();
    // m_uEnabledAttribs mirrors GL's enabled arrays, one bit per location, and saves repeated
    // enable calls.
    if (!(m_uEnabledAttribs & (1u << loc))) {
        glEnableVertexAttribArray(loc);
        m_uEnabledAttribs |= 1u << loc;
    }
    glVertexAttribPointer(loc, size, type, norm, static_cast<GLsizei>(stride), reinterpret_cast<const void*>(offset));
}

// An array left enabled from an earlier layout could make a draw read past the end of an unrelated
// buffer. With locations 0, 2, 4 and 6 enabled and 0, 2 and 4 in use, only location 6 is turned
// off.
void GlDevice::DisableUnusedAttribs(uint32_t used)
{
    uint32_t off = m_uEnabledAttribs & ~used;
    if (off)
        FlushDraws();
    for (GLuint i = 0; off; ++i, off >>= 1)
        if (off & 1u)
            glDisableVertexAttribArray(i);
    m_uEnabledAttribs &= used;
}

uint64_t GlDevice::StreamReached() const
{
    return static_cast<uint64_t>(m_uStreamLap) * kStreamBytes + m_uStreamPos;
}

// Until every draw that read the stream before `upTo` (counted over all rounds) is done: the
// presented frames' fences, oldest first, then, for a frame that alone fills the ring, a fence
// of its own.
void GlDevice::WaitForStream(uint64_t upTo)
{
    for (int k = 0; k < 2 && m_uStreamDone < upTo; ++k) {
        const int slot = (m_iNextFence + k) % 2;
        GLsync& f = m_aFrameFence[slot];
        if (!f)
            continue;
        glClientWaitSync(f, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
        glDeleteSync(f);
        f = nullptr;
        m_uStreamDone = std::max(m_uStreamDone, m_auFrameFenceStream[slot]);
    }
    if (m_uStreamDone < upTo) {
        FlushDraws();
        GLsync f = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glClientWaitSync(f, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
        glDeleteSync(f);
        m_uStreamDone = StreamReached();
    }
}

// Where `bytes` at `at` of a stream buffer are written: the kept mapping, or a mapping of just
// that range that does not wait (the frames' fences keep the draws in flight safe).
void* GlDevice::MapStream(GLuint buffer, uint8_t* map, size_t at, size_t bytes)
{
    if (map)
        return map + at;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    return glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes),
                            GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
}

void GlDevice::UnmapStream(uint8_t* map)
{
    if (!map)
        glUnmapBuffer(GL_ARRAY_BUFFER);
}

// Copies vertices into the stream buffer at a multiple of the stride (so a draw addresses them
// by its first vertex and the attribute offsets stay put); a full buffer starts its next round.
bool GlDevice::StreamVertices(const void* data, size_t bytes, UINT stride, GLint* first)
{
    if (bytes == 0 || bytes > kStreamBytes || stride == 0)
        return false;
    if (m_uBoundArrayBuffer != m_uStreamVB) {
        glBindBuffer(GL_ARRAY_BUFFER, m_uStreamVB);
        m_uBoundArrayBuffer = m_uStreamVB;
    }
    size_t at = (m_uStreamPos + stride - 1) / stride * stride;
    if (at + bytes > kStreamBytes) {
        // The next round, and the other half of the layers (the first write's wait below
        // covers every draw of the round before last, the half's last readers).
        ++m_uStreamLap;
        m_uStreamPos = 0;
        m_uLayerBase = m_uLayerNext = 0;
        at = 0;
    }
    // The bytes about to be written held the last round's vertices there.
    const uint64_t end = static_cast<uint64_t>(m_uStreamLap) * kStreamBytes + at + bytes;
    if (end > kStreamBytes && m_uStreamDone < end - kStreamBytes)
        WaitForStream(end - kStreamBytes);
    void* p = MapStream(m_uStreamVB, m_pStreamMap, at, bytes);
    if (!p)
        return false;
    memcpy(p, data, bytes);
    UnmapStream(m_pStreamMap);
    m_uStreamPos = at + bytes;
    *first = static_cast<GLint>(at / stride);
    return true;
}

bool GlDevice::BindFvfInputs(DWORD fvf, GLuint buffer, UINT stride)
{
    // The same layout from the same buffer as the last draw: nothing to tell GL.
    if (m_bFvfInputsKnown && m_dwInputFvf == fvf && m_uInputBuffer == buffer && m_uInputStride == stride)
        return true;
    GfxFvfLayout l = GfxDecodeFvf(fvf);
    if (!l.valid)
        return false;
    // The layout is remembered only once it has proved valid, so a bad one is not taken for known
    // on the next call.
    m_bFvfInputsKnown = true;
    m_dwInputFvf = fvf;
    m_uInputBuffer = buffer;
    m_uInputStride = stride;
    if (m_uBoundArrayBuffer != buffer) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        m_uBoundArrayBuffer = buffer;
    }
    uint32_t used = 1u;
    // A pre-transformed position brings its fourth component, the reciprocal w; otherwise GL fills
    // in 1.
    SetAttrib(0, l.rhw ? 4 : 3, GL_FLOAT, GL_FALSE, stride, static_cast<size_t>(l.position));
    if (l.normal >= 0) {
        SetAttrib(1, 3, GL_FLOAT, GL_FALSE, stride, static_cast<size_t>(l.normal));
        used |= 2u;
    }
    if (l.diffuse >= 0) {
        // A Direct3D colour lies in memory as blue, green, red, alpha. GL_BGRA in place of a
        // component count swaps it back, and normalizing maps 255 to 1.
        SetAttrib(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, static_cast<size_t>(l.diffuse));
        used |= 4u;
    }
    if (l.specular >= 0) {
        SetAttrib(3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, static_cast<size_t>(l.specular));
        used |= 8u;
    }
    // Two stages are drawn, so at most two coordinate sets are passed, at locations 4 and 5.
    for (int t = 0; t < std::min(l.texCount, 2); ++t) {
        SetAttrib(static_cast<GLuint>(4 + t), l.texDims[t], GL_FLOAT, GL_FALSE, stride, static_cast<size_t>(l.tex[t]));
        used |= 1u << (4 + t);
    }
    // The layer array is managed by StreamLayers and UseConstantLayer. Leaving its bit out would
    // disable it here while m_bLayerArray still said it was on.
    if (m_bLayerArray)
        used |= 1u << kLayerAttrib;
    DisableUnusedAttribs(used);
    return true;
}

// Points each register the translated shader reads at its own stream. A missing stream makes it
// return false, and DoDraw then refuses the draw.
bool GlDevice::BindShaderInputs(const GfxVertexShader* s)
{
    uint32_t used = 0;
    // Drawing with an array at location 6 leaves that location's constant undefined, so the
    // remembered value is set to one no real layer has.
    m_afCurrentLayer[0] = m_afCurrentLayer[1] = -1.0f;
    m_bFvfInputsKnown = false;
    m_bLayerArray = false;   // location 6 is the shader's own input now
    for (const GfxVsInput& in : s->inputs) {
        const Stream& st = m_aStreams[in.stream];
        if (!st.vb)
            return false;
        UploadVertexBuffer(st.vb);
        // A buffer that was already up to date returned from the upload without being bound.
        if (m_uBoundArrayBuffer != st.vb->m_uName) {
            glBindBuffer(GL_ARRAY_BUFFER, st.vb->m_uName);
            m_uBoundArrayBuffer = st.vb->m_uName;
        }
        GLuint loc = static_cast<GLuint>(in.reg);
        switch (in.type) {
        // Components an input does not supply are filled by GL with 0, 0, 1, the same defaults
        // Direct3D uses.
        case D3DVSDT_FLOAT1: SetAttrib(loc, 1, GL_FLOAT, GL_FALSE, st.stride, in.offset); break;
        case D3DVSDT_FLOAT2: SetAttrib(loc, 2, GL_FLOAT, GL_FALSE, st.stride, in.offset); break;
        case D3DVSDT_FLOAT3: SetAttrib(loc, 3, GL_FLOAT, GL_FALSE, st.stride, in.offset); break;
        case D3DVSDT_FLOAT4: SetAttrib(loc, 4, GL_FLOAT, GL_FALSE, st.stride, in.offset); break;
        case D3DVSDT_D3DCOLOR: SetAttrib(loc, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, st.stride, in.offset); break;
        // These bytes reach the shader as 0.0 to 255.0, unlike the colour above, which is scaled
        // to 0 to 1.
        case D3DVSDT_UBYTE4: SetAttrib(loc, 4, GL_UNSIGNED_BYTE, GL_FALSE, st.stride, in.offset); break;
        case D3DVSDT_SHORT2: SetAttrib(loc, 2, GL_SHORT, GL_FALSE, st.stride, in.offset); break;
        default: SetAttrib(loc, 4, GL_SHORT, GL_FALSE, st.stride, in.offset); break;
        }
        used |= 1u << loc;
    }
    DisableUnusedAttribs(used);
    return true;
}

// Whether every fragment of this draw has alpha exactly 1: pre-transformed vertices whose
// diffuse alphas are all 255, and a first stage that takes its alpha from the texture and/or
// the diffuse colour with an opaque texture. Blending by source alpha is then a plain write and
// an alpha test a constant, so the rasterizer gets the simpler state (the pixels are the same).
bool GlDevice::AlphaIsOne(const GfxDraw& d) const
{
    const DWORD* rs = m_adwRenderState;
    // The answer matters only if it would remove a blend or an alpha test, so other draws leave
    // before the costly vertex check. Indexed draws leave too, since the scan below walks vertices
    // in sequence.
    bool blendIsCopy = rs[D3DRS_ALPHABLENDENABLE] && rs[D3DRS_SRCBLEND] == D3DBLEND_SRCALPHA &&
                       rs[D3DRS_DESTBLEND] == D3DBLEND_INVSRCALPHA && rs[D3DRS_BLENDOP] == D3DBLENDOP_ADD;
    bool test = rs[D3DRS_ALPHATESTENABLE] && rs[D3DRS_ALPHAFUNC] != D3DCMP_ALWAYS;
    if ((!blendIsCopy && !test) || d.op == GfxOp::DrawIndexedPrimitive || d.op == GfxOp::DrawIndexedPrimitiveUP)
        return false;
    if (FindShader(m_dwShader))
        return false;
    // With no shader under this handle, the value is itself a vertex format code.
    GfxFvfLayout l = GfxDecodeFvf(m_dwShader);
    if (!l.valid || !l.rhw)
        return false;
    const DWORD* s0 = m_adwStageState[0];
    if (s0[D3DTSS_COLOROP] == D3DTOP_DISABLE)
        return false;   // diffuse passes straight through: checked below like an argument
    // Returns 0 for not known to be one, 1 for certainly one and 2 for one if the vertex colours
    // agree. An argument with a modifier flag, such as complement, matches neither test and gives
    // 0.
    auto argIsOne = [&](DWORD a) -> int {
        if (a == D3DTA_TEXTURE)
            return !m_apTexture[0] || m_apTexture[0]->m_bOpaque ? 1 : 0;
        if (a == D3DTA_DIFFUSE)
            return 2;   // the vertices say
        return 0;
    };
    int need = 0;
    switch (s0[D3DTSS_ALPHAOP]) {
    case D3DTOP_SELECTARG1: need = argIsOne(s0[D3DTSS_ALPHAARG1]); break;
    case D3DTOP_SELECTARG2: need = argIsOne(s0[D3DTSS_ALPHAARG2]); break;
    case D3DTOP_MODULATE: {
        int a = argIsOne(s0[D3DTSS_ALPHAARG1]), b = argIsOne(s0[D3DTSS_ALPHAARG2]);
        // A product is 1 when both factors are. Texture 1 and diffuse 2 combine to 3, whose bit 2
        // still calls for the vertex check; a single 0 spoils the result.
        need = (a && b) ? (a | b) : 0;
        break;
    }
    default: return false;
    }
    if (!need)
        return false;
    // A second stage that runs may change the alpha.
    if (m_adwStageState[1][D3DTSS_COLOROP] != D3DTOP_DISABLE)
        return false;
    if (need & 2) {
        if (l.diffuse < 0)
            return true;   // no diffuse colour: white
        const uint8_t* base = nullptr;
        UINT stride = 0, first = 0;
        // The vertices are read from the caller's memory or the buffer's CPU copy, so nothing is
        // fetched back from GL.
        if (d.upVertices) {
            base = static_cast<const uint8_t*>(d.upVertices);
            stride = d.upStride;
        } else {
            const GfxVertexBuffer* vb = m_aStreams[0].vb;
            if (!vb)
                return false;
            base = vb->m_aData.data();
            stride = m_aStreams[0].stride;
            first = d.startVertex;
        }
        // Bounds the time spent on the scan; a larger draw simply keeps its blending.
        if (d.vertexCount > 4096)
            return false;
        // Alpha is the highest byte of the colour, hence the extra offset of 3.
        for (UINT i = 0; i < d.vertexCount; ++i)
            if (base[static_cast<size_t>(first + i) * stride + static_cast<size_t>(l.diffuse) + 3] != 0xFF)
                return false;
    }
    return true;
}

// Brings state, textures, program and uniforms up to date in that order, then picks a route. UP
// vertices and small unindexed fixed-function draws go through the stream buffer, where triangle
// lists may be held back for merging. Shader draws, indexed buffer draws and larger ones read
// their own buffers and are issued at once.
HRESULT GlDevice::DoDraw(const GfxDraw& d)
{
    // Direct3D draws only inside a scene.
    if (!m_bInScene)
        return D3DERR_INVALIDCALL;
    // Comes first because the steps below test the dirty flags and generations it sets.
    TakeDirtyState();
    for (int s = 0; s < GFX_DRAWN_STAGES; ++s)
        if (m_apTexture[s])
            UploadTexture(m_apTexture[s]);   // first: the upload finds out whether it is opaque
    bool alphaOne = AlphaIsOne(d);
    // The flag feeds both the blend state and the fragment program's key, so a change has to
    // refresh both.
    if (alphaOne != m_bAlphaOne) {
        m_bAlphaOne = alphaOne;
        m_bRasterDirty = true;
        m_bKeyDirty = true;
    }
    if (m_bRasterDirty)
        ApplyRasterState();
    if (m_bSamplersDirty)
        ApplySamplers();
    float layer[GFX_DRAWN_STAGES] = {};
    // A second pass is needed because uploading one stage's texture can replace the array another
    // stage uses. Names and layers are read after all uploads; the repeated call normally returns
    // at once.
    for (int s = 0; s < GFX_DRAWN_STAGES; ++s) {
        GfxTexture* t = m_apTexture[s];
        if (!t)
            continue;
        UploadTexture(t);
        auto* pool = static_cast<GlTexturePool*>(t->m_pBackendPool);
        GLuint name = pool ? pool->name : t->m_uName;
        layer[s] = pool ? static_cast<float>(t->m_uLayer) : 0.0f;
        // Two textures in the same array have the same name, so switching between them changes
        // only the layer and binds nothing.
        if (m_auBoundTexture[s] != name) {
            FlushDraws();
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(s));
            glBindTexture(GL_TEXTURE_2D_ARRAY, name);
            glActiveTexture(GL_TEXTURE0);
            m_auBoundTexture[s] = name;
        }
    }

    const GfxVertexShader* vs = FindShader(m_dwShader);
    GlVertexKind* kind = m_aVertexKinds[0];
    if (vs) {
        // Index 0 belongs to the fixed-function kind, so a shader holding it has no translated
        // program and cannot be drawn.
        if (vs->backend == 0 || vs->backend >= m_aVertexKinds.size() || !m_aVertexKinds[vs->backend])
            return D3DERR_INVALIDCALL;
        kind = m_aVertexKinds[vs->backend];
    }
    // The fragment key is rebuilt only if pixel state, the set of textures or the alpha result
    // changed; otherwise the last one is reused.
    if (m_uKeyGen != m_aGen[GL_GROUP_PIXEL] || m_bKeyDirty) {
        m_Key = CurrentFragmentKey();
        m_uKeyGen = m_aGen[GL_GROUP_PIXEL];
        m_bKeyDirty = false;
    }
    GlProgramKey pk;
    pk.vertex = vs ? 0u : CurrentVertexKey();
    pk.fragment = m_Key;
    GlProgram* p = ProgramFor(kind, pk);
    if (!p)
        return D3DERR_INVALIDCALL;
    if (m_uCurrentProgram != p->program) {
        FlushDraws();
        glUseProgram(p->program);
        m_uCurrentProgram = p->program;
    }
    SetUniforms(p);
    // The layer is a vertex input (fixed function: streamed with the vertices, or a constant for
    // vertices drawn from their own buffer) or a vertex-stage uniform (vertex shaders): either
    // way the fragment stage's state stays as it is.
    if (!p->fixedFunction && (p->seenLayer[0] != layer[0] || p->seenLayer[1] != layer[1])) {
        FlushDraws();
        p->seenLayer[0] = layer[0];
        p->seenLayer[1] = layer[1];
        glUniform2f(p->uLayer, layer[0], layer[1]);
    }

    GLenum mode = Mode(d.type);
    GLsizei count = static_cast<GLsizei>(d.vertexCount);
    // Vertices copied into the stream buffer: their layers go beside them, and a triangle list
    // that starts where the held-back one ends joins it.
    auto drawStreamed = [&](GLint first, UINT verts) {
        if (p->fixedFunction && !StreamLayers(first, verts, layer))
            UseConstantLayer(layer);
        if (mode == GL_TRIANGLES && p->fixedFunction && m_bLayerArray) {
            // A held-back draw from vertex 100 with 6 vertices ends at 106, so a list starting at
            // 106 makes it 12. State changes in between have already flushed, which leaves the
            // pending count at 0 and prevents a false join.
            if (m_iPendingCount && m_iPendingFirst + m_iPendingCount == first && m_iPendingCount + count <= kMaxMergedVertices) {
                m_iPendingCount += count;
                return;
            }
            // It does not continue the held-back draw, or would make it too long, so that one is
            // issued and this one takes its place.
            FlushDraws();
            m_iPendingFirst = first;
            m_iPendingCount = count;
            return;
        }
        // Strips and fans would be linked to their neighbours by extra triangles, so they are
        // drawn separately.
        FlushDraws();
        glDrawArrays(mode, first, count);
    };
    if (d.upVertices) {
        // Indices count from the start of the caller's array, so everything up to the highest
        // index used is copied, including the vertices below minIndex.
        UINT verts = d.upIndices ? d.minIndex + d.numVertices : d.vertexCount;
        GLint first = 0;
        if (!StreamVertices(d.upVertices, static_cast<size_t>(verts) * d.upStride, d.upStride, &first))
            return D3DERR_INVALIDCALL;
        BindFvfInputs(m_dwShader, m_uStreamVB, d.upStride);
        if (d.upIndices) {
            if (p->fixedFunction && !StreamLayers(first, verts, layer))
                UseConstantLayer(layer);
            FlushDraws();
            UINT isz = d.upIndexFormat == D3DFMT_INDEX32 ? 4 : 2;
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_uScratchIB);
            // New storage for each draw means that earlier draws still reading their indices are
            // not waited for.
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertexCount) * isz, d.upIndices, GL_STREAM_DRAW);
            // The indices start at 0 while the copied vertices start at first, so GL adds first to
            // each index.
            glDrawElementsBaseVertex(mode, count, isz == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr, first);
        } else {
            drawStreamed(first, d.vertexCount);
        }
        return S_OK;
    }
    if (vs) {
        if (!BindShaderInputs(vs))
            return D3DERR_INVALIDCALL;
    } else if (d.op != GfxOp::DrawIndexedPrimitive) {
        GfxVertexBuffer* vb = m_aStreams[0].vb;
        UINT stride = m_aStreams[0].stride;
        size_t bytes = static_cast<size_t>(d.vertexCount) * stride;
        // A few vertices out of their own small buffer (a sprite, a label) go through the stream
        // buffer: one buffer for all such draws keeps the vertex state the same from draw to draw.
        GLint first = 0;
        // The vertices are taken from the CPU copy, so the GL buffer need not be uploaded for this
        // draw. If streaming is ruled out or fails, the draw goes on from the buffer below.
        if (bytes <= kStreamMaxDraw && stride > 0 &&
            StreamVertices(vb->m_aData.data() + static_cast<size_t>(d.startVertex) * stride, bytes, stride, &first)) {
            BindFvfInputs(m_dwShader, m_uStreamVB, stride);
            drawStreamed(first, d.vertexCount);
            return S_OK;
        }
        UploadVertexBuffer(vb);
        BindFvfInputs(m_dwShader, vb->m_uName, stride);
        // Vertex numbers in a buffer of its own do not correspond to the layer stream, so one
        // constant pair serves the whole draw.
        UseConstantLayer(layer);
    } else {
        GfxVertexBuffer* vb = m_aStreams[0].vb;
        UploadVertexBuffer(vb);
        BindFvfInputs(m_dwShader, vb->m_uName, m_aStreams[0].stride);
        UseConstantLayer(layer);
    }
    // Both routes that reach this point draw immediately, and the held-back triangles must appear
    // beneath them.
    FlushDraws();
    if (d.op == GfxOp::DrawIndexedPrimitive) {
        UploadIndexBuffer(m_pIndices);
        UINT isz = m_pIndices->IndexSize();
        // GL wants the start as a byte offset: index 30 of a 16-bit buffer is 60. The base vertex
        // is added to each index read.
        glDrawElementsBaseVertex(mode, count, isz == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                 reinterpret_cast<const void*>(static_cast<size_t>(d.startIndex) * isz), d.baseVertex);
    } else {
        glDrawArrays(mode, static_cast<GLint>(d.startVertex), count);
    }
    return S_OK;
}

// Writes the layers of `count` streamed vertices from `first` on, and points the layer input at
// them (once, unless the base had to move on). False when they do not fit (the constant is used
// then).
bool GlDevice::StreamLayers(GLint first, UINT count, const float layer[2])
{
    if (first < 0 || count == 0)
        return false;
    size_t base = m_uLayerBase;
    if (base + static_cast<size_t>(first) < m_uLayerNext)
        base = m_uLayerNext - static_cast<size_t>(first);   // those slots hold this round's layers
    const size_t slot = base + static_cast<size_t>(first);
    if ((slot + count) * 8 > kLayerBytes)
        return false;
    const size_t half = (m_uStreamLap & 1u) * kLayerBytes;
    void* p = MapStream(m_uLayerVB, m_pLayerMap, half + slot * 8, static_cast<size_t>(count) * 8);
    if (p) {
        auto* f = static_cast<float*>(p);
        for (UINT i = 0; i < count; ++i) {
            f[i * 2] = layer[0];
            f[i * 2 + 1] = layer[1];
        }
        UnmapStream(m_pLayerMap);
        m_uLayerBase = base;
        m_uLayerNext = slot + count;
    }
    const size_t pointer = half + base * 8;
    if (p && (!m_bLayerArray || m_uLayerPointer != pointer)) {
        FlushDraws();
        if (!(m_uEnabledAttribs & (1u << kLayerAttrib))) {
            glEnableVertexAttribArray(kLayerAttrib);
            m_uEnabledAttribs |= 1u << kLayerAttrib;
        }
        glBindBuffer(GL_ARRAY_BUFFER, m_uLayerVB);
        glVertexAttribPointer(kLayerAttrib, 2, GL_FLOAT, GL_FALSE, 8, reinterpret_cast<void*>(pointer));
        m_uLayerPointer = pointer;
        m_bLayerArray = true;
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_uBoundArrayBuffer);
    return p != nullptr;
}

// Supplies one layer pair for all vertices of a draw through the attribute's constant value, which
// GL uses while the array at that location is disabled.
void GlDevice::UseConstantLayer(const float layer[2])
{
    if (m_bLayerArray) {
        FlushDraws();
        glDisableVertexAttribArray(kLayerAttrib);
        m_uEnabledAttribs &= ~(1u << kLayerAttrib);
        m_bLayerArray = false;
        // The constant is undefined after draws that used the array, so -1 forces it to be sent
        // again below.
        m_afCurrentLayer[0] = m_afCurrentLayer[1] = -1.0f;
    }
    if (m_afCurrentLayer[0] != layer[0] || m_afCurrentLayer[1] != layer[1]) {
        FlushDraws();
        m_afCurrentLayer[0] = layer[0];
        m_afCurrentLayer[1] = layer[1];
        glVertexAttrib2f(kLayerAttrib, layer[0], layer[1]);
    }
}
