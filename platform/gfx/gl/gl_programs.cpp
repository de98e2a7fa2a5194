// The GLSL programs: one for the whole fixed-function subset (transform, one to four lights,
// material, pre-transformed vertices) and one per vertex shader, all sharing one fragment stage
// that combines two texture stages the Direct3D way and runs the alpha test.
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
uniform ivec2 uTexIndex;     // texture coordinate set of stages 0 and 1
out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vTex0;
out vec2 vTex1;
vec4 FinishPosition(vec4 p)
{
    p.x += p.w * uPixelFix.x;
    p.y += p.w * uPixelFix.y;
    if (uZRemap != 0)
        p.z = 2.0 * p.z - p.w;
    return p;
}
)";

const char* kFixedVertex = R"(
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aSpecular;
layout(location = 4) in vec4 aTex0;
layout(location = 5) in vec4 aTex1;
uniform mat4 uWVP;
uniform mat4 uWorld;
uniform mat3 uNormalMat;
uniform vec4 uViewport;      // x, y, width, height of the viewport in target pixels
uniform int uRhw;
uniform int uHasNormal, uHasDiffuse, uHasSpecular;
uniform int uLighting;
uniform vec4 uMatDiffuse, uMatAmbient, uMatEmissive, uGlobalAmbient;
uniform ivec3 uMatSource;    // diffuse, ambient, emissive: 0 material, 1 vertex diffuse, 2 vertex specular
uniform int uNumLights;
uniform vec4 uLightVec[4];   // directional: xyz towards the light, w 0; point: position, w 1
uniform vec4 uLightDiffuse[4];
uniform vec4 uLightAmbient[4];
uniform vec4 uLightAtt[4];   // attenuation 0, 1, 2, range
vec4 Source(int s, vec4 material, vec4 diffuse, vec4 specular)
{
    if (s == 1 && uHasDiffuse != 0) return diffuse;
    if (s == 2 && uHasSpecular != 0) return specular;
    return material;
}
void main()
{
    vec4 diffuse = uHasDiffuse != 0 ? aDiffuse : vec4(1.0);
    vec4 specular = uHasSpecular != 0 ? aSpecular : vec4(0.0);
    if (uRhw != 0) {
        // Screen pixels with centres on integers; z already 0..1; w = 1/rhw.
        float w = aPos.w > 0.0 ? 1.0 / aPos.w : 1.0;
        vec2 ndc = vec2((aPos.x + 0.5 - uViewport.x) / uViewport.z * 2.0 - 1.0,
                        1.0 - (aPos.y + 0.5 - uViewport.y) / uViewport.w * 2.0);
        float z = uZRemap != 0 ? aPos.z * 2.0 - 1.0 : aPos.z;
        gl_Position = vec4(ndc * w, z * w, w);
    } else {
        gl_Position = FinishPosition(uWVP * vec4(aPos.xyz, 1.0));
        if (uLighting != 0) {
            vec4 md = Source(uMatSource.x, uMatDiffuse, diffuse, specular);
            vec4 ma = Source(uMatSource.y, uMatAmbient, diffuse, specular);
            vec4 me = Source(uMatSource.z, uMatEmissive, diffuse, specular);
            vec3 n = uHasNormal != 0 ? uNormalMat * aNormal : vec3(0.0);
            float len = length(n);
            if (len > 0.0) n /= len;
            vec3 wp = (uWorld * vec4(aPos.xyz, 1.0)).xyz;
            vec3 amb = uGlobalAmbient.rgb;
            vec3 dif = vec3(0.0);
            for (int i = 0; i < uNumLights; ++i) {
                vec3 l = uLightVec[i].xyz;
                float att = 1.0;
                if (uLightVec[i].w != 0.0) {
                    vec3 d = l - wp;
                    float dist = length(d);
                    if (dist > uLightAtt[i].w) continue;
                    l = dist > 0.0 ? d / dist : vec3(0.0);
                    float k = uLightAtt[i].x + uLightAtt[i].y * dist + uLightAtt[i].z * dist * dist;
                    att = k > 0.0 ? 1.0 / k : 1.0;
                }
                amb += uLightAmbient[i].rgb * att;
                dif += uLightDiffuse[i].rgb * max(dot(n, l), 0.0) * att;
            }
            diffuse = clamp(vec4(me.rgb + ma.rgb * amb + md.rgb * dif, md.a), 0.0, 1.0);
            specular = vec4(0.0);
        }
    }
    vDiffuse = diffuse;
    vSpecular = specular;
    vTex0 = uTexIndex.x == 1 ? aTex1.xy : aTex0.xy;
    vTex1 = uTexIndex.y == 0 ? aTex0.xy : aTex1.xy;
}
)";

const char* kFragment = R"(#version 330 core
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vTex0;
in vec2 vTex1;
uniform sampler2D uTex0;
uniform sampler2D uTex1;
uniform ivec2 uHasTex;
uniform ivec3 uStage0[2];    // [0] colour op, arg1, arg2; [1] alpha op, arg1, arg2
uniform ivec3 uStage1[2];
uniform vec4 uTFactor;
uniform ivec3 uAlphaTest;    // enabled, comparison, reference 0..255
uniform int uSpecularOn;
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
    if (uStage0[0].x != 1) {
        vec4 t0 = uHasTex.x != 0 ? texture(uTex0, vTex0) : vec4(1.0);
        cur = Stage(uStage0[0], uStage0[1], cur, t0);
        if (uStage1[0].x != 1) {
            vec4 t1 = uHasTex.y != 0 ? texture(uTex1, vTex1) : vec4(1.0);
            cur = Stage(uStage1[0], uStage1[1], cur, t1);
        }
    }
    if (uSpecularOn != 0)
        cur.rgb = clamp(cur.rgb + vSpecular.rgb, 0.0, 1.0);
    if (uAlphaTest.x != 0 && !Compare(uAlphaTest.y, floor(cur.a * 255.0 + 0.5), float(uAlphaTest.z)))
        discard;
    fragColour = cur;
}
)";

// Declarations placed before a translated vertex program.
std::string ShaderProgramHeader()
{
    std::string s = kVertexCommon;
    for (int i = 0; i < GFX_VS_INPUTS; ++i)
        s += "layout(location = " + std::to_string(i) + ") in vec4 v" + std::to_string(i) + ";\n";
    s += "uniform vec4 c[96];\n"
         "vec4 oPos = vec4(0.0, 0.0, 0.0, 1.0);\n"
         "vec4 oD0 = vec4(1.0);\n"
         "vec4 oD1 = vec4(0.0);\n"
         "vec4 oT0 = vec4(0.0, 0.0, 0.0, 1.0), oT1 = vec4(0.0, 0.0, 0.0, 1.0), oT2 = vec4(0.0, 0.0, 0.0, 1.0), oT3 = vec4(0.0, 0.0, 0.0, 1.0);\n"
         "float oFog = 1.0, oPts = 1.0;\n";
    return s;
}

const char* kShaderMain = R"(
void main()
{
    VertexProgram();
    gl_Position = FinishPosition(oPos);
    vDiffuse = clamp(oD0, 0.0, 1.0);
    vSpecular = clamp(oD1, 0.0, 1.0);
    vTex0 = uTexIndex.x == 1 ? oT1.xy : uTexIndex.x == 2 ? oT2.xy : uTexIndex.x == 3 ? oT3.xy : oT0.xy;
    vTex1 = uTexIndex.y == 0 ? oT0.xy : uTexIndex.y == 2 ? oT2.xy : uTexIndex.y == 3 ? oT3.xy : oT1.xy;
}
)";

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

GLuint GlDevice::Link(const std::string& vs, const std::string& fs, std::string* log)
{
    GLuint v = Compile(GL_VERTEX_SHADER, vs, log);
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
    p->uRhw = at("uRhw");
    p->uHasNormal = at("uHasNormal");
    p->uHasDiffuse = at("uHasDiffuse");
    p->uHasSpecular = at("uHasSpecular");
    p->uTexIndex = at("uTexIndex");
    p->uLighting = at("uLighting");
    p->uMatDiffuse = at("uMatDiffuse");
    p->uMatAmbient = at("uMatAmbient");
    p->uMatEmissive = at("uMatEmissive");
    p->uGlobalAmbient = at("uGlobalAmbient");
    p->uMatSource = at("uMatSource");
    p->uNumLights = at("uNumLights");
    p->uLightVec = at("uLightVec");
    p->uLightDiffuse = at("uLightDiffuse");
    p->uLightAmbient = at("uLightAmbient");
    p->uLightAtt = at("uLightAtt");
    p->uHasTex = at("uHasTex");
    p->uStage0 = at("uStage0");
    p->uStage1 = at("uStage1");
    p->uTFactor = at("uTFactor");
    p->uAlphaTest = at("uAlphaTest");
    p->uSpecularOn = at("uSpecularOn");
    p->uConst = at("c");
    p->uTex0 = at("uTex0");
    p->uTex1 = at("uTex1");
    glUseProgram(g);
    glUniform1i(p->uTex0, 0);
    glUniform1i(p->uTex1, 1);
    m_uCurrentProgram = g;
}

bool GlDevice::BuildFixedFunction()
{
    m_sFragmentShader = kFragment;
    m_sShaderHeader = ShaderProgramHeader();
    std::string log;
    m_FixedProgram.program = Link(std::string(kVertexCommon) + kFixedVertex, m_sFragmentShader, &log);
    if (!m_FixedProgram.program) {
        DebugPrintf("The fixed-function program did not build: %s\n", log.c_str());
        return false;
    }
    m_FixedProgram.fixedFunction = true;
    FindUniforms(&m_FixedProgram);
    return true;
}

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
    std::string log;
    GLuint prog = Link(m_sShaderHeader + body + kShaderMain, m_sFragmentShader, &log);
    if (!prog) {
        DebugPrintf("Vertex shader did not build: %s\n", log.c_str());
        return D3DERR_INVALIDCALL;
    }
    GlProgram* p = new GlProgram;
    p->program = prog;
    p->fixedFunction = false;
    FindUniforms(p);
    m_aShaderPrograms.push_back(p);
    s->backend = static_cast<uint32_t>(m_aShaderPrograms.size());   // index + 1
    return S_OK;
}

void GlDevice::DoDeleteVertexShader(GfxVertexShader* s)
{
    if (s->backend == 0 || s->backend > m_aShaderPrograms.size())
        return;
    GlProgram*& p = m_aShaderPrograms[s->backend - 1];
    if (p) {
        if (m_uCurrentProgram == p->program) {
            glUseProgram(0);
            m_uCurrentProgram = 0;
        }
        glDeleteProgram(p->program);
        delete p;
        p = nullptr;
    }
    s->backend = 0;
}
