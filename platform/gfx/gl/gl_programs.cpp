// The GLSL programs: one for the whole fixed-function subset (transform, one to four lights,
// material, pre-transformed vertices) and one per vertex shader, all sharing one fragment stage
// that combines two texture stages the Direct3D way and runs the alpha test.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <string>

#include "platform/gfx/gl/gl_device_impl.h"
#include "platform/gfx/vertex_program.h"
#include "platform/win/debug.h"

namespace {

// Varyings and uniforms both vertex programs share.
const char* kVertexCommon = R"(#version 330 core
uniform vec2 uPixelFix;      // half a pixel, in clip units per w: Direct3D's pixel centres
uniform int uZRemap;         // 1 when GL's clip z runs -w..w
uniform vec2 uLayer;         // the layers of stages 0 and 1 in their array textures
// GL leaves out a top edge that runs through pixel centres, Direct3D keeps it (and leaves out the
// bottom one): lifting every edge by a fraction of a pixel gives Direct3D's rule.
const float kTopEdge = 1.0 / 128.0;
out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vTex0;
out vec2 vTex1;
flat out vec2 vLayer;
vec4 FinishPosition(vec4 p)
{
    p.x += p.w * uPixelFix.x;
    p.y += p.w * uPixelFix.y;
    if (uZRemap != 0)
        p.z = 2.0 * p.z - p.w;
    return p;
}
)";

// The fixed-function vertex stage, built for one combination of the vertex layout, lighting,
// the lights and the texture coordinate sets (GlVertexKey): what does not apply is not in the
// program at all, so the rasterizer's vertex stage runs only what the draw needs and each
// program compiles quickly. The arithmetic is the same in every combination.
const char* kFixedInputs = R"(
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aSpecular;
layout(location = 4) in vec4 aTex0;
layout(location = 5) in vec4 aTex1;
layout(location = 6) in vec2 aLayer;   // the stages' layers, a constant input
)";

// Pre-transformed vertices: screen pixels with centres on integers; z already 0..1; w = 1/rhw.
const char* kScreenSpacePosition = R"(
uniform vec4 uViewport;      // x, y, width, height of the viewport in target pixels
void Position()
{
    float w = aPos.w > 0.0 ? 1.0 / aPos.w : 1.0;
    vec2 ndc = vec2((aPos.x + 0.5 - uViewport.x) / uViewport.z * 2.0 - 1.0,
                    1.0 - (aPos.y + 0.5 - kTopEdge - uViewport.y) / uViewport.w * 2.0);
    float z = uZRemap != 0 ? aPos.z * 2.0 - 1.0 : aPos.z;
    gl_Position = vec4(ndc * w, z * w, w);
}
)";

// This block and the screen-space one both define Position(), so the generated main() calls one
// name whichever was pasted in. Here the half-pixel shift and the z remap come from
// FinishPosition, after the matrix; the screen-space block works them out itself.
const char* kTransformedPosition = R"(
uniform mat4 uWVP;
void Position() { gl_Position = FinishPosition(uWVP * vec4(aPos.xyz, 1.0)); }
)";

// Pasted in only for lit programs. In an unlit program these names do not exist, so FindUniforms
// gets location -1 for them and GL ignores uploads to it. The array size of 4 matches the cap in
// CollectLights, which fills one vec4 per light in each array.
const char* kLightingUniforms = R"(
uniform mat4 uWorld;
uniform mat3 uNormalMat;
uniform vec4 uMatDiffuse, uMatAmbient, uMatEmissive, uGlobalAmbient;
uniform vec4 uLightVec[4];   // directional: xyz towards the light, w 0; point: position, w 1
uniform vec4 uLightDiffuse[4];
uniform vec4 uLightAmbient[4];
uniform vec4 uLightAtt[4];   // attenuation 0, 1, 2, range
)";

// Builds the source purely from the bits of k, so equal keys give identical text. ProgramFor
// depends on that when it files programs by key: anything new that changes this text has to become
// part of the key as well.
std::string FixedVertexSource(uint32_t k)
{
    // Pre-transformed vertices are never lit: rhw overrides the lighting bit, and the screen-space
    // block does not declare the matrices that lighting reads.
    bool rhw = (k & GL_VK_RHW) != 0, normal = (k & GL_VK_NORMAL) != 0;
    bool hasDiffuse = (k & GL_VK_DIFFUSE) != 0, hasSpecular = (k & GL_VK_SPECULAR) != 0;
    bool lighting = !rhw && (k & GL_VK_LIGHTING) != 0;
    std::string s = kVertexCommon;
    s += kFixedInputs;
    s += rhw ? kScreenSpacePosition : kTransformedPosition;
    if (lighting)
        s += kLightingUniforms;
    s += "void main()\n{\n    Position();\n";
    // A colour missing from the vertex becomes opaque white for diffuse and black for specular, so
    // the later lines can use both variables for every layout.
    s += hasDiffuse ? "    vec4 diffuse = aDiffuse;\n" : "    vec4 diffuse = vec4(1.0);\n";
    s += hasSpecular ? "    vec4 specular = aSpecular;\n" : "    vec4 specular = vec4(0.0);\n";
    if (lighting) {
        // A material colour from the vertex only where the vertex has that colour.
        auto source = [&](int shift, const char* material) -> std::string {
            // Two-bit selector: 1 takes the vertex diffuse, 2 the vertex specular, anything else
            // the material uniform. A selector of 2 on a layout without specular also ends at the
            // uniform, not at the black default set above.
            uint32_t m = (k >> shift) & 3u;
            if (m == 1 && hasDiffuse)
                return "diffuse";
            if (m == 2 && hasSpecular)
                return "specular";
            return material;
        };
        // These copies must come before the lighting result is written to diffuse and specular,
        // because until then those variables still hold the vertex colours that a selector may
        // name.
        s += "    vec4 md = " + source(GL_VK_MATSOURCE_SHIFT, "uMatDiffuse") + ";\n";
        s += "    vec4 ma = " + source(GL_VK_MATSOURCE_SHIFT + 2, "uMatAmbient") + ";\n";
        s += "    vec4 me = " + source(GL_VK_MATSOURCE_SHIFT + 4, "uMatEmissive") + ";\n";
        // Without a normal n stays zero, every dot product is 0, and only emissive and ambient
        // light remain. The length test below keeps that zero vector from being divided by zero.
        s += normal ? "    vec3 n = uNormalMat * aNormal;\n" : "    vec3 n = vec3(0.0);\n";
        s += "    float len = length(n);\n"
             "    if (len > 0.0) n /= len;\n"
             "    vec3 wp = (uWorld * vec4(aPos.xyz, 1.0)).xyz;\n"
             "    vec3 amb = uGlobalAmbient.rgb;\n"
             "    vec3 dif = vec3(0.0);\n";
        int lights = static_cast<int>((k >> GL_VK_LIGHTS_SHIFT) & 7u);
        // The count field has three bits and could say up to 7, while the uniform arrays have four
        // elements; the second condition keeps the generated indices inside them.
        for (int i = 0; i < lights && i < 4; ++i) {
            std::string n = std::to_string(i);
            bool point = ((k >> (GL_VK_POINT_SHIFT + i)) & 1u) != 0;
            // Each light gets its own braces, so l, att, d, dist and k can be declared again for
            // the next one.
            s += "    {\n        vec3 l = uLightVec[" + n + "].xyz;\n        float att = 1.0;\n";
            if (point) {
                // A point light beyond its range adds nothing, not even ambient. Within range the
                // attenuation is 1 / (a0 + a1 * d + a2 * d * d): with factors 1, 0.5, 0 and a
                // distance of 2, k is 2 and att is 0.5. A vertex exactly at the light gets a zero
                // direction, so only the ambient part reaches it. The "if (lit) {" opened here is
                // closed after the two sums.
                s += "        vec3 d = l - wp;\n"
                     "        float dist = length(d);\n"
                     "        bool lit = dist <= uLightAtt[" + n + "].w;\n"
                     "        l = dist > 0.0 ? d / dist : vec3(0.0);\n"
                     "        float k = uLightAtt[" + n + "].x + uLightAtt[" + n + "].y * dist + uLightAtt[" + n + "].z * dist * dist;\n"
                     "        att = k > 0.0 ? 1.0 / k : 1.0;\n"
                     "        if (lit) {\n";
            }
            s += "        amb += uLightAmbient[" + n + "].rgb * att;\n"
                 "        dif += uLightDiffuse[" + n + "].rgb * max(dot(n, l), 0.0) * att;\n";
            if (point)
                s += "        }\n";
            s += "    }\n";
        }
        // Alpha comes from the diffuse material source alone; lights change only rgb. The clamp
        // comes after all lights are summed, so two lights of 0.7 saturate at 1 here and not one
        // by one.
        s += "    diffuse = clamp(vec4(me.rgb + ma.rgb * amb + md.rgb * dif, md.a), 0.0, 1.0);\n"
             "    specular = vec4(0.0);\n";
    }
    s += "    vDiffuse = diffuse;\n    vSpecular = specular;\n";
    // Only sets 0 and 1 are vertex inputs. Stage 0 uses set 1 just for index 1 and otherwise set
    // 0; stage 1 uses set 0 just for index 0 and otherwise set 1. Index 3 on both stages therefore
    // gives set 0 and set 1.
    s += ((k >> GL_VK_TEXINDEX_SHIFT) & 3u) == 1 ? "    vTex0 = aTex1.xy;\n" : "    vTex0 = aTex0.xy;\n";
    s += ((k >> (GL_VK_TEXINDEX_SHIFT + 2)) & 3u) == 0 ? "    vTex1 = aTex0.xy;\n" : "    vTex1 = aTex1.xy;\n";
    s += "    vLayer = aLayer;\n}\n";
    return s;
}

// The fragment stage; FragmentSource puts the key's values in front of it as constants.
const char* kFragmentBody = R"(
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vTex0;
in vec2 vTex1;
flat in vec2 vLayer;
uniform sampler2DArray uTex0;
uniform sampler2DArray uTex1;
uniform vec4 uTFactor;
uniform int uAlphaRef;       // 0..255
out vec4 fragColour;
vec4 Arg(int a, vec4 cur, vec4 tex)
{
    int s = a & 15;
    vec4 v = s == 0 ? vDiffuse : s == 2 ? tex : s == 3 ? uTFactor : s == 4 ? vSpecular : cur;
    if ((a & 16) != 0) v = vec4(1.0) - v;
    if ((a & 32) != 0) v = vec4(v.a);
    return v;
}
vec4 Op(int op, vec4 a1, vec4 a2, vec4 tex, vec4 cur)
{
    if (op == 2) return a1;
    if (op == 3) return a2;
    if (op == 4) return a1 * a2;
    if (op == 5) return a1 * a2 * 2.0;
    if (op == 6) return a1 * a2 * 4.0;
    if (op == 7) return a1 + a2;
    if (op == 8) return a1 + a2 - 0.5;
    if (op == 9) return (a1 + a2 - 0.5) * 2.0;
    if (op == 10) return a1 - a2;
    if (op == 11) return a1 + a2 - a1 * a2;
    if (op == 12) return mix(a2, a1, vDiffuse.a);
    if (op == 13) return mix(a2, a1, tex.a);
    if (op == 14) return mix(a2, a1, uTFactor.a);
    if (op == 15) return a1 + a2 * (1.0 - tex.a);
    if (op == 16) return mix(a2, a1, cur.a);
    if (op == 18) return vec4(a1.rgb + a1.a * a2.rgb, a1.a);
    if (op == 19) return vec4(a1.rgb * a2.rgb, a1.a);
    if (op == 24) return vec4(clamp(dot(a1.rgb * 2.0 - 1.0, a2.rgb * 2.0 - 1.0), 0.0, 1.0));
    return a1;
}
vec4 Stage(ivec3 c, ivec3 a, vec4 cur, vec4 tex)
{
    vec4 colour = clamp(Op(c.x, Arg(c.y, cur, tex), Arg(c.z, cur, tex), tex, cur), 0.0, 1.0);
    float alpha = a.x == 1 ? cur.a : clamp(Op(a.x, Arg(a.y, cur, tex), Arg(a.z, cur, tex), tex, cur).a, 0.0, 1.0);
    return vec4(colour.rgb, alpha);
}
bool Compare(int f, float a, float r)
{
    if (f == 1) return false;
    if (f == 2) return a < r;
    if (f == 3) return a == r;
    if (f == 4) return a <= r;
    if (f == 5) return a > r;
    if (f == 6) return a != r;
    if (f == 7) return a >= r;
    return true;
}
void main()
{
    vec4 cur = vDiffuse;
    // A stage with no texture reads opaque white.
    if (kStage0C.x != 1) {
        vec4 t0 = kHasTex.x != 0 ? texture(uTex0, vec3(vTex0, vLayer.x)) : vec4(1.0);
        cur = Stage(kStage0C, kStage0A, cur, t0);
        if (kStage1C.x != 1) {
            vec4 t1 = kHasTex.y != 0 ? texture(uTex1, vec3(vTex1, vLayer.y)) : vec4(1.0);
            cur = Stage(kStage1C, kStage1A, cur, t1);
        }
    }
    if (kSpecular != 0)
        cur.rgb = clamp(cur.rgb + vSpecular.rgb, 0.0, 1.0);
    if (kAlphaTest.x != 0 && !Compare(kAlphaTest.y, floor(cur.a * 255.0 + 0.5), float(uAlphaRef)))
        discard;
    fragColour = cur;
}
)";

// The reverse of CurrentFragmentKey: the two must agree on every bit position. The values become
// GLSL constants rather than uniforms, so the compiler can drop the branches a key does not need.
// The #version line has to come first in the text, which is why it is emitted here and not in
// kFragmentBody.
std::string FragmentSource(const GlFragmentKey& k)
{
    // Cuts one byte out of a key word. A v[0] of 0x02000204 gives kStage0C = (4, 2, 0), texture
    // times diffuse, and an alpha operation of 2, which takes the first alpha argument.
    auto b = [](uint32_t v, int shift) { return std::to_string((v >> shift) & 0xFFu); };
    std::string s = "#version 330 core\n";
    s += "const ivec3 kStage0C = ivec3(" + b(k.v[0], 0) + ", " + b(k.v[0], 8) + ", " + b(k.v[0], 16) + ");\n";
    // The alpha triple straddles two words: its operation is the top byte of one, its arguments
    // the low two bytes of the next.
    s += "const ivec3 kStage0A = ivec3(" + b(k.v[0], 24) + ", " + b(k.v[1], 0) + ", " + b(k.v[1], 8) + ");\n";
    s += "const ivec3 kStage1C = ivec3(" + b(k.v[2], 0) + ", " + b(k.v[2], 8) + ", " + b(k.v[2], 16) + ");\n";
    s += "const ivec3 kStage1A = ivec3(" + b(k.v[2], 24) + ", " + b(k.v[3], 0) + ", " + b(k.v[3], 8) + ");\n";
    // The upper half of v[1] holds flags for the whole draw: bits 16 and 17 say which stages have
    // a texture, 18 adds specular, 19 turns the alpha test on and 20 to 23 hold its comparison.
    s += "const ivec2 kHasTex = ivec2(" + std::to_string((k.v[1] >> 16) & 1u) + ", " + std::to_string((k.v[1] >> 17) & 1u) + ");\n";
    s += "const int kSpecular = " + std::to_string((k.v[1] >> 18) & 1u) + ";\n";
    s += "const ivec2 kAlphaTest = ivec2(" + std::to_string((k.v[1] >> 19) & 1u) + ", " + std::to_string((k.v[1] >> 20) & 15u) + ");\n";
    return s + kFragmentBody;
}

// Declarations placed before a translated vertex program.
std::string ShaderProgramHeader()
{
    // The inputs are named v0, v1 and so on, with the location equal to the register number, so a
    // translated program can use its register names directly.
    std::string s = kVertexCommon;
    for (int i = 0; i < GFX_VS_INPUTS; ++i)
        s += "layout(location = " + std::to_string(i) + ") in vec4 v" + std::to_string(i) + ";\n";
    // The output registers are globals with starting values, so one that the program never writes
    // still reaches kShaderMain defined: white diffuse, black specular, zero texture coordinates.
    s += "uniform ivec2 uTexIndex;     // texture coordinate set of stages 0 and 1\n"
         "uniform vec4 c[96];\n"
         "vec4 oPos = vec4(0.0, 0.0, 0.0, 1.0);\n"
         "vec4 oD0 = vec4(1.0);\n"
         "vec4 oD1 = vec4(0.0);\n"
         "vec4 oT0 = vec4(0.0, 0.0, 0.0, 1.0), oT1 = vec4(0.0, 0.0, 0.0, 1.0), oT2 = vec4(0.0, 0.0, 0.0, 1.0), oT3 = vec4(0.0, 0.0, 0.0, 1.0);\n"
         "float oFog = 1.0, oPts = 1.0;\n";
    return s;
}

// Goes after the translated body, which has to define VertexProgram(). That call fills the output
// registers, so it must come before they are read. The colours are clamped per vertex, before
// interpolation. A texture index outside 0..3 falls back to the stage's own set, oT0 or oT1.
const char* kShaderMain = R"(
void main()
{
    VertexProgram();
    gl_Position = FinishPosition(oPos);
    vDiffuse = clamp(oD0, 0.0, 1.0);
    vSpecular = clamp(oD1, 0.0, 1.0);
    vTex0 = uTexIndex.x == 1 ? oT1.xy : uTexIndex.x == 2 ? oT2.xy : uTexIndex.x == 3 ? oT3.xy : oT0.xy;
    vTex1 = uTexIndex.y == 0 ? oT0.xy : uTexIndex.y == 2 ? oT2.xy : uTexIndex.y == 3 ? oT3.xy : oT1.xy;
    vLayer = uLayer;
}
)";

// Returns a shader the caller must delete, or 0 after adding the compiler's message to log. The
// log is appended to, so one string can gather the messages of several steps.
GLuint Compile(GLenum kind, const std::string& src, std::string* log)
{
    GLuint s = glCreateShader(kind);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048] = {};
        glGetShaderInfoLog(s, sizeof buf - 1, nullptr, buf);
        *log += buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

// Returns a linked program owned by the caller, or 0 with the reason in log. No shader object
// outlives the call on any path.
GLuint GlDevice::Link(const std::string& vs, const std::string& fs, std::string* log)
{
    GLuint v = Compile(GL_VERTEX_SHADER, vs, log);
    // The fragment stage is not tried when the vertex stage failed, so on failure v is the only
    // shader that can be left to delete.
    GLuint f = v ? Compile(GL_FRAGMENT_SHADER, fs, log) : 0;
    if (!v || !f) {
        if (v)
            glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL frees it together with the program, so
    // deleting the program later is enough.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048] = {};
        glGetProgramInfoLog(p, sizeof buf - 1, nullptr, buf);
        *log += buf;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Looks up one list of names for both kinds of program. A name the program does not use yields -1,
// which glUniform calls ignore, so the code that uploads values need not know the kind. Leaves p
// as the current program.
void GlDevice::FindUniforms(GlProgram* p)
{
    GLuint g = p->program;
    auto at = [g](const char* n) { return glGetUniformLocation(g, n); };
    p->uWVP = at("uWVP");
    p->uWorld = at("uWorld");
    p->uNormalMat = at("uNormalMat");
    p->uViewport = at("uViewport");
    p->uPixelFix = at("uPixelFix");
    p->uZRemap = at("uZRemap");
    p->uTexIndex = at("uTexIndex");
    p->uMatDiffuse = at("uMatDiffuse");
    p->uMatAmbient = at("uMatAmbient");
    p->uMatEmissive = at("uMatEmissive");
    p->uGlobalAmbient = at("uGlobalAmbient");
    p->uLightVec = at("uLightVec");
    p->uLightDiffuse = at("uLightDiffuse");
    p->uLightAmbient = at("uLightAmbient");
    p->uLightAtt = at("uLightAtt");
    p->uTFactor = at("uTFactor");
    p->uAlphaRef = at("uAlphaRef");
    p->uConst = at("c");
    p->uTex0 = at("uTex0");
    p->uTex1 = at("uTex1");
    p->uLayer = at("uLayer");
    // glUniform1i writes to the current program, hence the bind first. Sampler units are stored in
    // the program, so setting them once here lasts for its lifetime: stage 0 reads unit 0, stage 1
    // unit 1.
    glUseProgram(g);
    glUniform1i(p->uTex0, 0);
    glUniform1i(p->uTex1, 1);
    // Keeps the device's record in step with the bind just made; FreePrograms compares against it
    // before deleting.
    m_uCurrentProgram = g;
}

// Packs the stage, specular and alpha-test state into the words FragmentSource unpacks. State that
// cannot affect the result is left out, so draws differing only in leftovers share one program.
GlFragmentKey GlDevice::CurrentFragmentKey() const
{
    // Each value gets one byte. Without the limit, 300 shifted by 8 would set bit 16 and corrupt
    // the neighbouring field; limited, it becomes 255.
    auto clip = [](DWORD v) { return std::min<DWORD>(v, 0xFF); };
    GlFragmentKey k;
    const DWORD* s0 = m_adwStageState[0];
    const DWORD* s1 = m_adwStageState[1];
    bool on0 = s0[D3DTSS_COLOROP] != D3DTOP_DISABLE;
    // A disabled stage 0 also ends stage 1, just as the shader nests the second stage inside the
    // first.
    bool on1 = on0 && s1[D3DTSS_COLOROP] != D3DTOP_DISABLE;
    if (on0) {
        k.v[0] = clip(s0[D3DTSS_COLOROP]) | clip(s0[D3DTSS_COLORARG1]) << 8 | clip(s0[D3DTSS_COLORARG2]) << 16 | clip(s0[D3DTSS_ALPHAOP]) << 24;
        // This assigns the whole word, so it has to run before the flags for stage 1, specular and
        // the alpha test are ORed in.
        k.v[1] = clip(s0[D3DTSS_ALPHAARG1]) | clip(s0[D3DTSS_ALPHAARG2]) << 8 | (m_apTexture[0] ? 1u : 0u) << 16;
    } else {
        // Only the operation is recorded; stale arguments of a disabled stage would otherwise
        // produce keys for identical shaders.
        k.v[0] = D3DTOP_DISABLE;
    }
    if (on1) {
        k.v[2] = clip(s1[D3DTSS_COLOROP]) | clip(s1[D3DTSS_COLORARG1]) << 8 | clip(s1[D3DTSS_COLORARG2]) << 16 | clip(s1[D3DTSS_ALPHAOP]) << 24;
        k.v[3] = clip(s1[D3DTSS_ALPHAARG1]) | clip(s1[D3DTSS_ALPHAARG2]) << 8;
        k.v[1] |= (m_apTexture[1] ? 1u : 0u) << 17;
    } else {
        k.v[2] = D3DTOP_DISABLE;
    }
    const DWORD* rs = m_adwRenderState;
    if (rs[D3DRS_SPECULARENABLE])
        k.v[1] |= 1u << 18;
    // With every alpha 1 (m_bAlphaOne) a test that 255 passes is no test.
    DWORD ref = rs[D3DRS_ALPHAREF] & 0xFF;
    bool passesAt255 = false;
    // Works out the comparison for an alpha of 255. GREATER with a reference of 128 passes, so
    // with every alpha 1 the test can be dropped; with a reference of 255 it fails and must stay.
    // LESS can never pass, as the reference is at most 255.
    switch (rs[D3DRS_ALPHAFUNC]) {
    case D3DCMP_EQUAL: passesAt255 = ref == 255; break;
    case D3DCMP_LESS: case D3DCMP_NEVER: passesAt255 = false; break;
    case D3DCMP_LESSEQUAL: passesAt255 = ref == 255; break;
    case D3DCMP_GREATER: case D3DCMP_NOTEQUAL: passesAt255 = ref != 255; break;
    case D3DCMP_GREATEREQUAL: passesAt255 = true; break;
    default: passesAt255 = true; break;
    }
    // The comparison is stored only together with the enable bit, so changing it while the test is
    // off does not change the key. The reference value itself stays a uniform.
    if (rs[D3DRS_ALPHATESTENABLE] && rs[D3DRS_ALPHAFUNC] != D3DCMP_ALWAYS && !(m_bAlphaOne && passesAt255))
        k.v[1] |= 1u << 19 | (std::min<DWORD>(rs[D3DRS_ALPHAFUNC], 15) << 20);
    return k;
}

// Packs the first four usable lights, in index order, into consecutive slots. With lights 0 and 5
// enabled they take slots 0 and 1, and if light 5 is a point light pointMask is 2. Slot numbers
// are what the generated shader indexes by, not the game's light numbers.
void GlDevice::CollectLights()
{
    GlLights& g = m_Lights;
    // Starts from empty, so no light or pointMask bit survives from the previous set.
    g = GlLights{};
    for (size_t i = 0; i < m_aLights.size() && g.count < 4; ++i) {
        const LightSlot& s = m_aLights[i];
        if (!s.set || !s.enabled)
            continue;
        const D3DLIGHT8& l = s.light;
        int n = g.count;
        if (l.Type == D3DLIGHT_DIRECTIONAL) {
            // Direct3D normalises the direction; the light shines along it.
            float len = std::sqrt(l.Direction.x * l.Direction.x + l.Direction.y * l.Direction.y + l.Direction.z * l.Direction.z);
            // A direction of zero length cannot be normalised. Skipping before count goes up
            // leaves the slot free for the next light.
            if (len <= 0.0f)
                continue;
            // Negated because the shader wants the vector towards the light: a direction of (0,
            // -2, 0) is stored as (0, 1, 0).
            g.vec[n * 4 + 0] = -l.Direction.x / len;
            g.vec[n * 4 + 1] = -l.Direction.y / len;
            g.vec[n * 4 + 2] = -l.Direction.z / len;
            g.vec[n * 4 + 3] = 0.0f;
        } else {
            g.vec[n * 4 + 0] = l.Position.x;
            g.vec[n * 4 + 1] = l.Position.y;
            g.vec[n * 4 + 2] = l.Position.z;
            g.vec[n * 4 + 3] = 1.0f;
            // This bit makes FixedVertexSource emit the distance and attenuation code for the
            // slot.
            g.pointMask |= 1u << n;
        }
        // Copies four floats starting at r, relying on r, g, b and a lying next to each other in
        // the Direct3D colour structure.
        memcpy(&g.diffuse[n * 4], &l.Diffuse.r, 16);
        memcpy(&g.ambient[n * 4], &l.Ambient.r, 16);
        // The order matters: the shader reads x, y and z as the constant, linear and quadratic
        // factors and w as the range.
        g.att[n * 4 + 0] = l.Attenuation0;
        g.att[n * 4 + 1] = l.Attenuation1;
        g.att[n * 4 + 2] = l.Attenuation2;
        g.att[n * 4 + 3] = l.Range;
        ++g.count;
    }
    // Marks the lights as matching this generation of the lighting state, so CurrentVertexKey
    // gathers them again only after it changes.
    m_uLightsGen = m_aGen[GL_GROUP_LIGHTING];
}

// Returns the cached key while the vertex format and the lighting and pixel generations are
// unchanged. Any state read below must therefore advance one of those two generations when it
// changes, or draws would go on using the old key.
uint32_t GlDevice::CurrentVertexKey()
{
    if (m_dwVertexKeyFvf == m_dwShader && m_uVertexKeyGen[0] == m_aGen[GL_GROUP_LIGHTING] &&
        m_uVertexKeyGen[1] == m_aGen[GL_GROUP_PIXEL])
        return m_uVertexKey;
    // Has to come before the key is built, since the light count and point mask go into it.
    if (m_uLightsGen != m_aGen[GL_GROUP_LIGHTING])
        CollectLights();
    GfxFvfLayout l = GfxDecodeFvf(m_dwShader);
    uint32_t k = 0;
    if (l.diffuse >= 0)
        k |= GL_VK_DIFFUSE;
    if (l.specular >= 0)
        k |= GL_VK_SPECULAR;
    // Normals and lighting are left out for pre-transformed vertices, so changing the lights does
    // not create further programs for them.
    if (l.rhw) {
        k |= GL_VK_RHW;
    } else {
        const DWORD* rs = m_adwRenderState;
        if (l.normal >= 0)
            k |= GL_VK_NORMAL;
        if (rs[D3DRS_LIGHTING]) {
            k |= GL_VK_LIGHTING;
            // Up to four lights are counted, so the field needs three bits, the width
            // FixedVertexSource masks with.
            k |= static_cast<uint32_t>(m_Lights.count) << GL_VK_LIGHTS_SHIFT;
            k |= m_Lights.pointMask << GL_VK_POINT_SHIFT;
            // With vertex colours switched off the selectors stay 0, which means the material's
            // own colours.
            if (rs[D3DRS_COLORVERTEX]) {
                auto src = [](DWORD v) { return std::min<DWORD>(v, 3); };
                k |= src(rs[D3DRS_DIFFUSEMATERIALSOURCE]) << GL_VK_MATSOURCE_SHIFT;
                k |= src(rs[D3DRS_AMBIENTMATERIALSOURCE]) << (GL_VK_MATSOURCE_SHIFT + 2);
                k |= src(rs[D3DRS_EMISSIVEMATERIALSOURCE]) << (GL_VK_MATSOURCE_SHIFT + 4);
            }
        }
    }
    // The index is the low half of the state value. It is limited to 3 to fit its two bits, so it
    // cannot spill into the field of the other stage.
    k |= std::min<DWORD>(m_adwStageState[0][D3DTSS_TEXCOORDINDEX] & 0xFFFF, 3) << GL_VK_TEXINDEX_SHIFT;
    k |= std::min<DWORD>(m_adwStageState[1][D3DTSS_TEXCOORDINDEX] & 0xFFFF, 3) << (GL_VK_TEXINDEX_SHIFT + 2);
    m_uVertexKey = k;
    m_dwVertexKeyFvf = m_dwShader;
    m_uVertexKeyGen[0] = m_aGen[GL_GROUP_LIGHTING];
    m_uVertexKeyGen[1] = m_aGen[GL_GROUP_PIXEL];
    return k;
}

// Tries the program of the last call, then the kind's map, and only then builds one. The program
// belongs to the kind and stays valid until FreePrograms. Returns null when it does not build.
GlProgram* GlDevice::ProgramFor(GlVertexKind* kind, const GlProgramKey& key)
{
    if (kind == m_pLastKind && key == m_LastKey && m_pLastProgram)
        return m_pLastProgram;
    // The lookup inserts a null entry for a new key, and the reference lets the new program be
    // stored straight into it.
    GlProgram*& slot = kind->programs[key];
    if (!slot) {
        FlushDraws();   // building one makes it current
        std::string log;
        // Only fixed-function kinds turn key.vertex into source; a translated shader has one
        // vertex source for every key.
        GLuint prog = Link(kind->fixedFunction ? FixedVertexSource(key.vertex) : kind->source, FragmentSource(key.fragment), &log);
        if (!prog) {
            DebugPrintf("A drawing program did not build: %s\n", log.c_str());
            // Removes the null entry the lookup made, because FreePrograms dereferences every
            // entry. A later draw with this key tries the build again.
            kind->programs.erase(key);
            return nullptr;
        }
        slot = new GlProgram;
        slot->program = prog;
        slot->fixedFunction = kind->fixedFunction;
        FindUniforms(slot);
    }
    m_pLastKind = kind;
    m_LastKey = key;
    m_pLastProgram = slot;
    return slot;
}

// Deletes the kind's programs but not the kind itself. Draws still waiting are flushed first, as
// they may need one of these programs.
void GlDevice::FreePrograms(GlVertexKind* kind)
{
    FlushDraws();
    for (auto& e : kind->programs) {
        // GL keeps a current program alive until it is unbound, and may later hand its number to a
        // new one. Unbinding and clearing the record stops that new program from being taken for
        // the one already bound.
        if (m_uCurrentProgram == e.second->program) {
            glUseProgram(0);
            m_uCurrentProgram = 0;
        }
        glDeleteProgram(e.second->program);
        delete e.second;
    }
    kind->programs.clear();
    // ProgramFor's shortcut would otherwise return a deleted program.
    if (m_pLastKind == kind) {
        m_pLastKind = nullptr;
        m_pLastProgram = nullptr;
    }
}

// Must run before any vertex shader is created: it builds the header they are assembled from and
// puts the fixed-function kind at index 0, which the create and delete functions keep reserved.
bool GlDevice::BuildFixedFunction()
{
    m_sShaderHeader = ShaderProgramHeader();
    GlVertexKind* ff = new GlVertexKind;
    ff->fixedFunction = true;
    m_aVertexKinds.push_back(ff);
    // Compile a screen-space vertex stage and a fragment stage now, so a broken driver shows at
    // creation; programs are linked (the costly part) only for what is drawn.
    std::string log;
    GLuint v = Compile(GL_VERTEX_SHADER, FixedVertexSource(GL_VK_RHW | GL_VK_DIFFUSE), &log);
    GLuint f = v ? Compile(GL_FRAGMENT_SHADER, FragmentSource(GlFragmentKey{}), &log) : 0;
    if (v)
        glDeleteShader(v);
    if (f)
        glDeleteShader(f);
    if (!v || !f)
        DebugPrintf("The drawing programs do not compile: %s\n", log.c_str());
    return v && f;
}

// Translates the program, wraps it, checks that it compiles and files it as a vertex kind.
// Everything that can fail comes before the kind is stored, so a refused shader leaves the list
// and s->backend untouched.
HRESULT GlDevice::DoCreateVertexShader(GfxVertexShader* s)
{
    // A declaration without a program is the fixed-function pipeline fed by the declaration.
    if (s->function.empty())
        return D3DERR_INVALIDCALL;
    if (!g_pfnVertexProgramToGlsl) {
        DebugPrintf("Vertex shader refused: no vertex-program translator is installed\n");
        return D3DERR_INVALIDCALL;
    }
    std::string body, error;
    if (!g_pfnVertexProgramToGlsl(s->function.data(), s->function.size(), &body, &error)) {
        DebugPrintf("Vertex shader refused: %s\n", error.c_str());
        return D3DERR_INVALIDCALL;
    }
    GlVertexKind* kind = new GlVertexKind;
    // The order is fixed by GLSL, which needs declarations before use: registers first, then the
    // body that uses them, then the main() that calls it.
    kind->source = m_sShaderHeader + body + kShaderMain;
    kind->fixedFunction = false;
    // Compiled now, so a program that does not compile is refused here, not at its first draw;
    // it is linked with a fragment stage only when first drawn with (the game creates its vertex
    // shaders at start-up, long before most are used).
    std::string log;
    GLuint check = Compile(GL_VERTEX_SHADER, kind->source, &log);
    if (!check) {
        DebugPrintf("Vertex shader refused: %s\n", log.c_str());
        delete kind;
        return D3DERR_INVALIDCALL;
    }
    // Only the result of the check was wanted; Link compiles the kept source again for each
    // program.
    glDeleteShader(check);
    // Reuses the first hole left by a deleted shader, starting at 1 because 0 is the
    // fixed-function kind. With entries 0, 1 and 3 in use the new one gets 2; without a hole it is
    // appended.
    size_t slot = m_aVertexKinds.size();
    for (size_t i = 1; i < m_aVertexKinds.size(); ++i)
        if (!m_aVertexKinds[i]) {
            slot = i;
            break;
        }
    if (slot == m_aVertexKinds.size())
        m_aVertexKinds.push_back(kind);
    else
        m_aVertexKinds[slot] = kind;
    s->backend = static_cast<uint32_t>(slot);
    return S_OK;
}

// Index 0 means no shader here, so it is ignored and the fixed-function kind cannot be deleted
// this way.
void GlDevice::DoDeleteVertexShader(GfxVertexShader* s)
{
    if (s->backend == 0 || s->backend >= m_aVertexKinds.size() || !m_aVertexKinds[s->backend])
        return;
    // The programs go first, while the kind still exists to list them and to be compared with
    // m_pLastKind.
    FreePrograms(m_aVertexKinds[s->backend]);
    delete m_aVertexKinds[s->backend];
    // The entry is cleared rather than removed, so the indices other shaders hold stay right.
    // Setting backend to 0 then makes a second delete do nothing.
    m_aVertexKinds[s->backend] = nullptr;
    s->backend = 0;
}
