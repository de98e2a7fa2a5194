// vs.1.1 program form to GLSL (the body the OpenGL device compiles after its declarations).
// Special values follow the CPU interpreter: rcp/rsq of 0 give the largest float, log of 0 its
// negative, relative constant reads outside the file give zero.
#include <cstdio>

#include "platform/d3dx/vshader.h"
#include "platform/gfx/vertex_program.h"

namespace {

// Turns a decoded vertex program into GLSL text in one pass, building each instruction as a single
// assignment string. Sources become four-component expressions, the opcode joins them into one
// vec4 expression, and the destination decides which components are stored or whether the
// statement is dropped. Helper functions come first in the output and carry the special-value
// rules, then VertexProgram() with its locals and the statements in program order. The token entry
// point decodes first and then runs the same translation.
const char kSwz[] = "xyzw";

std::string RegName(uint32_t type, uint32_t index, bool relative)
{
    char buf[48];
    switch (type) {
    case VSREG_TEMP: std::snprintf(buf, sizeof buf, "r%u", index); break;
    case VSREG_INPUT: std::snprintf(buf, sizeof buf, "v%u", index); break;
    case VSREG_CONST:
        if (relative) std::snprintf(buf, sizeof buf, "vs_c(a0 + %u)", index);
        else std::snprintf(buf, sizeof buf, "c[%u]", index);
        break;
    default: std::snprintf(buf, sizeof buf, "vec4(0.0)"); break;
    }
    return buf;
}

// Text of one source operand, always four components wide, so a swizzle of {0,0,0,0} on r2 gives
// r2.xxxx. indexOffset picks a later matrix row: c4 with offset 2 reads c[6]. The parentheses
// around a negated operand let callers splice it after any operator, as in r0.xyzw - (-c[1].xyzw).
std::string Src(const VsSrc& s, int indexOffset = 0)
{
    std::string r = RegName(s.type, s.index + static_cast<uint32_t>(indexOffset), s.relative);
    r += '.';
    for (int i = 0; i < 4; ++i) r += kSwz[s.swizzle[i]];
    return s.negate ? "(-" + r + ")" : r;
}

// False for register types that cannot be written, and Assign then emits nothing. scalar is set
// for oFog and oPts, which are plain floats and take no component mask.
bool DstTarget(const VsDst& d, std::string* name, bool* scalar)
{
    char buf[32];
    *scalar = false;
    switch (d.type) {
    case VSREG_TEMP: std::snprintf(buf, sizeof buf, "r%u", d.index); break;
    case VSREG_ADDR: std::snprintf(buf, sizeof buf, "a0"); break;
    case VSREG_RASTOUT:
        if (d.index == VSRAST_POSITION) std::snprintf(buf, sizeof buf, "oPos");
        else { std::snprintf(buf, sizeof buf, d.index == VSRAST_FOG ? "oFog" : "oPts"); *scalar = true; }
        break;
    case VSREG_ATTROUT: std::snprintf(buf, sizeof buf, "oD%u", d.index); break;
    case VSREG_TEXCRDOUT:
        // The device carries oT0-oT3; the others have nowhere to go.
        std::snprintf(buf, sizeof buf, d.index < 4 ? "oT%u" : "vs_oT%u", d.index);
        break;
    default: return false;
    }
    *name = buf;
    return true;
}

// Builds one GLSL statement, or an empty string when nothing would be stored. The expression must
// be vec4-typed; wrapping it in parentheses makes the mask apply to the whole of it. With mask 5
// on r1, v0.xyzw + c[3].xyzw becomes r1.xz = (v0.xyzw + c[3].xyzw).xz.
std::string Assign(const VsDst& d, const std::string& vec4expr)
{
    std::string name;
    bool scalar;
    if (!DstTarget(d, &name, &scalar)) return "";
    if (d.mask == 0) return "";
    // a0 is an int in the generated code, so the value goes through vs_a0 for flooring and
    // clamping, and x is the component used.
    if (d.type == VSREG_ADDR) return "    a0 = vs_a0((" + vec4expr + ").x);\n";
    // A scalar output takes x; a mask without x leaves it as it was.
    if (scalar) return (d.mask & 1) ? "    " + name + " = (" + vec4expr + ").x;\n" : "";
    std::string m;
    for (int i = 0; i < 4; ++i)
        if (d.mask & (1u << i)) m += kSwz[i];
    return "    " + name + "." + m + " = (" + vec4expr + ")." + m + ";\n";
}

}  // namespace

// Fails only on an opcode the switch does not handle, and *pGlsl is assigned only on success.
// pError may be null, pGlsl may not.
bool VsProgramToGlsl(const VsProgram& prog, std::string* pGlsl, std::string* pError)
{
    std::string s;
    s += "float vs_rcp(float x) { return x == 1.0 ? 1.0 : (x == 0.0 ? 3.40282347e38 : 1.0 / x); }\n";
    s += "float vs_rsq(float x) { x = abs(x); return x == 1.0 ? 1.0 : (x == 0.0 ? 3.40282347e38 : 1.0 / sqrt(x)); }\n";
    s += "float vs_log(float x) { x = abs(x); return x == 0.0 ? -3.40282347e38 : log2(x); }\n";
    s += "vec4 vs_slt(vec4 a, vec4 b) { return vec4(lessThan(a, b)); }\n";
    s += "vec4 vs_sge(vec4 a, vec4 b) { return vec4(greaterThanEqual(a, b)); }\n";
    // Spelled out as comparisons in the interpreter's form, so operand order settles ties and
    // unordered values the same way in both.
    s += "vec4 vs_min(vec4 a, vec4 b) { return vec4(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y,"
         " a.z < b.z ? a.z : b.z, a.w < b.w ? a.w : b.w); }\n";
    s += "vec4 vs_max(vec4 a, vec4 b) { return vec4(a.x >= b.x ? a.x : b.x, a.y >= b.y ? a.y : b.y,"
         " a.z >= b.z ? a.z : b.z, a.w >= b.w ? a.w : b.w); }\n";
    // For w = 2.5 this gives (4, 0.5, about 5.657, 1): the power of the whole part, the fraction,
    // the full power and one.
    s += "vec4 vs_expp(float w) { float f = floor(w); return vec4(exp2(f), w - f, exp2(w), 1.0); }\n";
    s += "vec4 vs_logp(float w) { float x = abs(w); if (x == 0.0) return vec4(-3.40282347e38, 1.0, -3.40282347e38, 1.0);"
         " float e = floor(log2(x)); return vec4(e, x / exp2(e), log2(x), 1.0); }\n";
    s += "vec4 vs_lit(vec4 a) { float p = clamp(a.w, -128.0, 128.0);"
         " return vec4(1.0, max(a.x, 0.0), a.x > 0.0 ? pow(max(a.y, 0.0), p) : 0.0, 1.0); }\n";
    // a0 as the interpreter loads it: NaN 0, clamped to the file's size, never an int conversion
    // out of range (undefined on the GPU as on the CPU). NaN is told by its bits, which no
    // compiler's assumptions about comparisons can fold away.
    s += "int vs_a0(float x) { if ((floatBitsToInt(x) & 0x7FFFFFFF) > 0x7F800000) return 0;"
         " return int(clamp(floor(x), -96.0, 96.0)); }\n";
    // Bounds relative reads at run time, because a0 is not known while translating; indexing the
    // array outside its size would be undefined in GLSL.
    s += "vec4 vs_c(int n) { return (n >= 0 && n < 96) ? c[n] : vec4(0.0); }\n";
    s += "void VertexProgram()\n{\n";
    // Temporaries start at zero, as in the interpreter, so reading one before it is written gives
    // the same result in both.
    s += "    vec4 r0 = vec4(0.0), r1 = vec4(0.0), r2 = vec4(0.0), r3 = vec4(0.0), r4 = vec4(0.0), r5 = vec4(0.0);\n";
    s += "    vec4 r6 = vec4(0.0), r7 = vec4(0.0), r8 = vec4(0.0), r9 = vec4(0.0), r10 = vec4(0.0), r11 = vec4(0.0);\n";
    // Sinks for the texture outputs that are not carried, so a program writing oT4 to oT7 still
    // compiles.
    s += "    vec4 vs_oT4 = vec4(0.0), vs_oT5 = vec4(0.0), vs_oT6 = vec4(0.0), vs_oT7 = vec4(0.0);\n";
    s += "    int a0 = 0;\n";
    for (const VsInstruction& in : prog.code) {
        // Operands the instruction does not have stay empty strings and are not used by its case.
        std::string a = in.nSrc > 0 ? Src(in.src[0]) : "";
        std::string b = in.nSrc > 1 ? Src(in.src[1]) : "";
        std::string c = in.nSrc > 2 ? Src(in.src[2]) : "";
        std::string e;
        switch (in.op) {
        // Skips the assignment below, since there is no expression to store.
        case VSIO_NOP: continue;
        case VSIO_MOV: e = a; break;
        case VSIO_ADD: e = a + " + " + b; break;
        case VSIO_SUB: e = a + " - " + b; break;
        case VSIO_MUL: e = a + " * " + b; break;
        case VSIO_MAD: e = a + " * " + b + " + " + c; break;
        case VSIO_MIN: e = "vs_min(" + a + ", " + b + ")"; break;
        case VSIO_MAX: e = "vs_max(" + a + ", " + b + ")"; break;
        case VSIO_SLT: e = "vs_slt(" + a + ", " + b + ")"; break;
        case VSIO_SGE: e = "vs_sge(" + a + ", " + b + ")"; break;
        // The fraction is measured from the floor, so -1.25 gives 0.75, not -0.25.
        case VSIO_FRC: e = "(" + a + " - floor(" + a + "))"; break;
        // The scalar operations read w after the swizzle, so a source with swizzle .xxxx feeds its
        // x. The vec4 constructor repeats the result so that any write mask finds it.
        case VSIO_RCP: e = "vec4(vs_rcp((" + a + ").w))"; break;
        case VSIO_RSQ: e = "vec4(vs_rsq((" + a + ").w))"; break;
        case VSIO_EXP: e = "vec4(exp2((" + a + ").w))"; break;
        case VSIO_LOG: e = "vec4(vs_log((" + a + ").w))"; break;
        case VSIO_EXPP: e = "vs_expp((" + a + ").w)"; break;
        case VSIO_LOGP: e = "vs_logp((" + a + ").w)"; break;
        case VSIO_DP3: e = "vec4(dot((" + a + ").xyz, (" + b + ").xyz))"; break;
        case VSIO_DP4: e = "vec4(dot(" + a + ", " + b + "))"; break;
        case VSIO_LIT: e = "vs_lit(" + a + ")"; break;
        case VSIO_DST: e = "vec4(1.0, (" + a + ").y * (" + b + ").y, (" + a + ").z, (" + b + ").w)"; break;
        // A matrix multiply is one dot product per row, with rows in consecutive registers from
        // the second source on. m4x3 with c4 uses c[4], c[5] and c[6]. All rows sit in one
        // expression, so a destination that is also the vector source is read in full before it
        // changes.
        case VSIO_M4x4: case VSIO_M4x3: case VSIO_M3x4: case VSIO_M3x3: case VSIO_M3x2: {
            int rows = (in.op == VSIO_M4x4 || in.op == VSIO_M3x4) ? 4 : (in.op == VSIO_M3x2 ? 2 : 3);
            bool four = in.op == VSIO_M4x4 || in.op == VSIO_M4x3;
            e = "vec4(";
            for (int k = 0; k < 4; ++k) {
                if (k) e += ", ";
                // Pads the constructor to four components; the mask below keeps this filler from
                // being stored.
                if (k >= rows) { e += "0.0"; continue; }
                std::string row = Src(in.src[1], k);
                e += four ? "dot(" + a + ", " + row + ")" : "dot((" + a + ").xyz, (" + row + ").xyz)";
            }
            e += ")";
            VsDst d = in.dst;
            // Three rows give (1 << 3) - 1 = 7, so m4x3 leaves the destination's w unchanged
            // whatever mask it carries.
            d.mask &= (1u << rows) - 1;
            s += Assign(d, e);
            continue;
        }
        // One such opcode fails the whole translation rather than leaving a gap in the program.
        default:
            if (pError) *pError = "instruction the translator does not know";
            return false;
        }
        s += Assign(in.dst, e);
    }
    s += "}\n";
    *pGlsl = s;
    return true;
}

// A decoding failure returns before any GLSL is built, with the decoder's own message in pError.
bool VertexProgramToGlsl(const DWORD* pTokens, size_t uCount, std::string* pGlsl, std::string* pError)
{
    VsProgram prog;
    if (!VsDecode(pTokens, uCount, &prog, pError)) return false;
    return VsProgramToGlsl(prog, pGlsl, pError);
}

void D3DXInstallVertexProgramTranslator() { GfxSetVertexProgramTranslator(&VertexProgramToGlsl); }
