// vs.1.1 on the CPU, one vertex at a time. The rules match the GLSL translation exactly
// (special values included), so tests can hold one against the other.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "platform/d3dx/vshader.h"

namespace {

// Runs a vertex program on the CPU by stepping through its instructions over one shared register
// state. For each instruction the sources are copied out with swizzle and negation applied, the
// result is worked out in a local vector, and only then is it stored through the write mask.
// Inputs and constants are borrowed from the caller for the length of the run, and outputs go
// straight into the caller's structure. An out-of-range constant read is remembered in the state
// and reported at the end without stopping the run.
struct Machine {
    float r[VS_TEMPS][4] = {};
    int a0 = 0;
    const float (*v)[4];
    const float (*c)[4];
    VsOutputs* out;
    float oT[VS_TEXCOORDS][4];
    // Cleared by a constant read outside the file and not set again, so one bad read marks the
    // whole run.
    bool ok = true;
};

// Copies four floats out of a register. Temporary and input indexes are used as given, so the
// program must already keep them in range; only constants are checked here, because a0 can move
// them.
void ReadReg(Machine& m, uint32_t type, int index, bool relative, float out[4])
{
    const float* src = nullptr;
    static const float kZero[4] = {0, 0, 0, 0};
    switch (type) {
    case VSREG_TEMP: src = m.r[index]; break;
    case VSREG_INPUT: src = m.v[index]; break;
    case VSREG_CONST: {
        // With a0 = -3, c[a0.x + 2] gives n = -1, which reads zero and clears ok.
        int n = relative ? index + m.a0 : index;
        if (n < 0 || n >= VS_CONSTANTS) {
            m.ok = false;
            src = kZero;
        } else {
            src = m.c[n];
        }
        break;
    }
    default: src = kZero; break;
    }
    std::memcpy(out, src, sizeof(float) * 4);
}

// Swizzling needs the raw copy, since a component may be used several times or out of order;
// negation comes after it. indexOffset steps through matrix rows.
void Fetch(Machine& m, const VsSrc& s, int indexOffset, float out[4])
{
    float raw[4];
    ReadReg(m, s.type, static_cast<int>(s.index) + indexOffset, s.relative, raw);
    for (int i = 0; i < 4; ++i) {
        out[i] = raw[s.swizzle[i]];
        if (s.negate) out[i] = -out[i];
    }
}

float Dp3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Dp4(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }

// Zero of either sign gives positive FLT_MAX, so no infinity comes from dividing by zero.
float Rcp(float x) { return x == 1.0f ? 1.0f : (x == 0.0f ? FLT_MAX : 1.0f / x); }
// Works on the absolute value, so -4 gives 0.5 and not a NaN.
float Rsq(float x)
{
    x = std::fabs(x);
    return x == 1.0f ? 1.0f : (x == 0.0f ? FLT_MAX : 1.0f / std::sqrt(x));
}
float Log2(float x)
{
    x = std::fabs(x);
    return x == 0.0f ? -FLT_MAX : std::log2(x);
}

// a0.x from a float: floored, NaN gives 0, and anything past the constant file's size on either
// side stops there, so no offset reaches a constant through an out-of-range conversion (such
// an index reads zero, as any outside the file). The GLSL translation does the same.
int AddressFrom(float x)
{
    const float f = std::floor(x);
    const float lim = static_cast<float>(VS_CONSTANTS);
    // NaN fails both comparisons here and both below, ending at 0. A value of -0.5 floors to -1,
    // and 1e10 stops at 96. For an offset n of 0 to 95, a clamped a0 gives an index of at least 96
    // or at most -1, so clamping cannot bring a far address back into the file.
    if (f >= -lim && f <= lim)
        return static_cast<int>(f);
    return f > 0.0f ? VS_CONSTANTS : (f < 0.0f ? -VS_CONSTANTS : 0);
}

// Stores a result under the write mask; components not in the mask keep their old value. a0 takes
// x directly and returns early.
void Write(Machine& m, const VsDst& d, const float val[4])
{
    float* dst = nullptr;
    float scratch[4];
    switch (d.type) {
    case VSREG_TEMP: dst = m.r[d.index]; break;
    case VSREG_ADDR:
        m.a0 = AddressFrom(val[0]);
        return;
    case VSREG_RASTOUT:
        if (d.index == VSRAST_POSITION) dst = m.out->oPos;
        else {
            // Fog and point size are single floats, written only when the mask includes x.
            if (d.mask & 1) (d.index == VSRAST_FOG ? m.out->oFog : m.out->oPts) = val[0];
            return;
        }
        break;
    case VSREG_ATTROUT: dst = m.out->oD[d.index]; break;
    case VSREG_TEXCRDOUT: dst = m.out->oT[d.index]; break;
    // Register types that cannot be written go to a throwaway buffer.
    default: dst = scratch; break;
    }
    for (int i = 0; i < 4; ++i)
        if (d.mask & (1u << i)) dst[i] = val[i];
}

}  // namespace

// Resets *pOut first, so outputs the program never writes keep their defaults. False also for an
// unknown opcode, which stops the run at once.
bool VsExecute(const VsProgram& prog, const float inputs[VS_INPUTS][4], const float constants[VS_CONSTANTS][4],
               VsOutputs* pOut)
{
    *pOut = VsOutputs();
    Machine m;
    m.v = inputs;
    m.c = constants;
    m.out = pOut;
    for (const VsInstruction& in : prog.code) {
        // Sources are copies and res is separate, so an instruction may write a register it also
        // reads, as in mul r0, r0, r1.
        float a[4] = {}, b[4] = {}, c[4] = {}, res[4] = {};
        if (in.nSrc > 0) Fetch(m, in.src[0], 0, a);
        // The matrix opcodes are consecutive, 20 to 24, and fetch their second source row by row
        // in their own case.
        if (in.nSrc > 1 && (in.op < VSIO_M4x4 || in.op > VSIO_M3x2)) Fetch(m, in.src[1], 0, b);
        if (in.nSrc > 2) Fetch(m, in.src[2], 0, c);
        switch (in.op) {
        case VSIO_NOP: continue;
        case VSIO_MOV: for (int i = 0; i < 4; ++i) res[i] = a[i]; break;
        case VSIO_ADD: for (int i = 0; i < 4; ++i) res[i] = a[i] + b[i]; break;
        case VSIO_SUB: for (int i = 0; i < 4; ++i) res[i] = a[i] - b[i]; break;
        case VSIO_MUL: for (int i = 0; i < 4; ++i) res[i] = a[i] * b[i]; break;
        case VSIO_MAD: for (int i = 0; i < 4; ++i) res[i] = a[i] * b[i] + c[i]; break;
        case VSIO_MIN: for (int i = 0; i < 4; ++i) res[i] = a[i] < b[i] ? a[i] : b[i]; break;
        case VSIO_MAX: for (int i = 0; i < 4; ++i) res[i] = a[i] >= b[i] ? a[i] : b[i]; break;
        case VSIO_SLT: for (int i = 0; i < 4; ++i) res[i] = a[i] < b[i] ? 1.0f : 0.0f; break;
        case VSIO_SGE: for (int i = 0; i < 4; ++i) res[i] = a[i] >= b[i] ? 1.0f : 0.0f; break;
        case VSIO_FRC: for (int i = 0; i < 4; ++i) res[i] = a[i] - std::floor(a[i]); break;
        // Scalar operations take w after the swizzle and spread the result over all four
        // components for the mask to choose from.
        case VSIO_RCP: { float f = Rcp(a[3]); for (float& x : res) x = f; break; }
        case VSIO_RSQ: { float f = Rsq(a[3]); for (float& x : res) x = f; break; }
        case VSIO_EXP: { float f = std::exp2(a[3]); for (float& x : res) x = f; break; }
        case VSIO_LOG: { float f = Log2(a[3]); for (float& x : res) x = f; break; }
        case VSIO_DP3: { float f = Dp3(a, b); for (float& x : res) x = f; break; }
        case VSIO_DP4: { float f = Dp4(a, b); for (float& x : res) x = f; break; }
        case VSIO_EXPP: {
            float w = a[3], fl = std::floor(w);
            res[0] = std::exp2(fl); res[1] = w - fl; res[2] = std::exp2(w); res[3] = 1.0f;
            break;
        }
        // For 10, log2 is about 3.32, so the result is (3, 10 / 8 = 1.25, 3.32, 1). Zero is
        // handled apart because its logarithm has no finite exponent to split off.
        case VSIO_LOGP: {
            float x = std::fabs(a[3]);
            if (x == 0.0f) {
                res[0] = -FLT_MAX; res[1] = 1.0f; res[2] = -FLT_MAX;
            } else {
                float e = std::floor(std::log2(x));
                res[0] = e; res[1] = x / std::exp2(e); res[2] = std::log2(x);
            }
            res[3] = 1.0f;
            break;
        }
        // Lighting terms: x holds the diffuse factor, y the specular base and w the power, held to
        // -128..128. A surface facing away (x not above 0) gets neither term.
        case VSIO_LIT: {
            res[0] = 1.0f;
            res[1] = a[0] > 0.0f ? a[0] : 0.0f;
            float pw = a[3] < -128.0f ? -128.0f : (a[3] > 128.0f ? 128.0f : a[3]);
            res[2] = a[0] > 0.0f ? std::pow(a[1] > 0.0f ? a[1] : 0.0f, pw) : 0.0f;
            res[3] = 1.0f;
            break;
        }
        case VSIO_DST:
            res[0] = 1.0f; res[1] = a[1] * b[1]; res[2] = a[2]; res[3] = b[3];
            break;
        case VSIO_M4x4: case VSIO_M4x3: case VSIO_M3x4: case VSIO_M3x3: case VSIO_M3x2: {
            int rows = (in.op == VSIO_M4x4 || in.op == VSIO_M3x4) ? 4 : (in.op == VSIO_M3x2 ? 2 : 3);
            bool four = in.op == VSIO_M4x4 || in.op == VSIO_M4x3;
            for (int k = 0; k < rows; ++k) {
                float row[4];
                Fetch(m, in.src[1], k, row);
                // Rows collect in res and are stored after the loop, so a matrix multiply onto its
                // own vector source still uses the old vector for every row.
                res[k] = four ? Dp4(a, row) : Dp3(a, row);
            }
            VsDst d = in.dst;
            // Two rows give mask 3, so m3x2 leaves z and w of the destination alone.
            d.mask &= (1u << rows) - 1;
            Write(m, d, res);
            continue;
        }
        default: return false;
        }
        Write(m, in.dst, res);
    }
    // Colours are clamped once at the end, after every partial write, so the program itself works
    // with unclamped values.
    for (auto& col : pOut->oD)
        for (float& x : col) x = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
    return m.ok;
}
