// Vertex shaders, vs.1.1: the assembler (text to the token stream CreateVertexShader takes), the
// decoder of a token stream into a small program form, the GLSL translator the OpenGL device
// runs, and a CPU interpreter for tests and tools. One program form serves all three.
//
// Token stream (Direct3D 8's): the version token 0xFFFE0101, per instruction an opcode token
// followed by a destination parameter token and its source parameter tokens, comment blocks
// (0xFFFE | dwords << 16) anywhere, and the end token 0x0000FFFF.
//   parameter token: bit 31 set; register number bits 0-10; relative addressing (a0.x) bit 13;
//   register type bits 28-30 (0 r, 1 v, 2 c, 3 a, 4 oPos/oFog/oPts, 5 oD#, 6 oT#);
//   destination: write mask bits 16-19 (x y z w);
//   source: swizzle bits 16-23 (two bits per component, x first), negation bit 24.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx/xfile.h"   // D3DXBuffer
#include "platform/win/wintypes.h"

enum VsOpcode : uint32_t {
    VSIO_NOP = 0, VSIO_MOV = 1, VSIO_ADD = 2, VSIO_SUB = 3, VSIO_MAD = 4, VSIO_MUL = 5, VSIO_RCP = 6,
    VSIO_RSQ = 7, VSIO_DP3 = 8, VSIO_DP4 = 9, VSIO_MIN = 10, VSIO_MAX = 11, VSIO_SLT = 12, VSIO_SGE = 13,
    VSIO_EXP = 14, VSIO_LOG = 15, VSIO_LIT = 16, VSIO_DST = 17, VSIO_FRC = 19, VSIO_M4x4 = 20,
    VSIO_M4x3 = 21, VSIO_M3x4 = 22, VSIO_M3x3 = 23, VSIO_M3x2 = 24, VSIO_EXPP = 78, VSIO_LOGP = 79,
    VSIO_COMMENT = 0xFFFE, VSIO_END = 0xFFFF,
};

enum VsRegType : uint32_t {
    VSREG_TEMP = 0, VSREG_INPUT = 1, VSREG_CONST = 2, VSREG_ADDR = 3, VSREG_RASTOUT = 4, VSREG_ATTROUT = 5,
    VSREG_TEXCRDOUT = 6,
};
enum : uint32_t { VSRAST_POSITION = 0, VSRAST_FOG = 1, VSRAST_POINTSIZE = 2 };

constexpr DWORD VS_VERSION_11 = 0xFFFE0101u;
constexpr DWORD VS_END_TOKEN = 0x0000FFFFu;
constexpr int VS_MAX_INSTRUCTIONS = 128;
constexpr int VS_TEMPS = 12;
constexpr int VS_INPUTS = 16;
constexpr int VS_CONSTANTS = 96;
constexpr int VS_TEXCOORDS = 8;

struct VsDst {
    uint32_t type = VSREG_TEMP;
    uint32_t index = 0;
    uint32_t mask = 0xF;   // bit 0 x .. bit 3 w
};

struct VsSrc {
    uint32_t type = VSREG_TEMP;
    uint32_t index = 0;
    uint8_t swizzle[4] = {0, 1, 2, 3};
    bool negate = false;
    bool relative = false;   // c[a0.x + index]
};

struct VsInstruction {
    uint32_t op = VSIO_NOP;
    VsDst dst;
    VsSrc src[3];
    int nSrc = 0;
};

struct VsProgram {
    std::vector<VsInstruction> code;
};

// Source count of an opcode (-1 for one this layer does not know).
// Rows a matrix instruction (m4x4 ... m3x2) reads from its second source, from its index on;
// 0 for every other instruction.
int VsMatrixRows(uint32_t op);
// Whether every register an instruction's sources reach exists (a matrix's rows included; a0-
// relative constants are bounded when they are read).
bool VsSourcesInRange(const VsInstruction& in);
int VsSourceCount(uint32_t op);
const char* VsOpcodeName(uint32_t op);

// ---- Assembler ----
// Text to tokens. Accepts "vs.1.1" (or vs_1_1) first, one instruction a line, comments after ';'
// or "//", register names r0-r11, v0-v15, c0-c95 and c[a0.x + n], a0.x, oPos, oD0-oD1, oT0-oT7,
// oFog, oPts; write masks and swizzles in xyzw or rgba; '-' before a source. Checks the
// vs.1.1 rules (one constant register and one input register per instruction, register ranges,
// at most 128 instructions, a0 written only by mov). False with a message naming the line.
bool VsAssemble(const char* pText, size_t uLength, std::vector<DWORD>* pTokens, std::string* pError);

// The library's call: *ppTokens gets the token stream, *ppErrors (when asked) the error text on
// failure. flags and constants are accepted and not used.
HRESULT D3DXAssembleShader(const void* pSrcData, UINT srcDataLen, DWORD flags, ID3DXBuffer** ppConstants,
                           ID3DXBuffer** ppCompiledShader, ID3DXBuffer** ppCompilationErrors);

// ---- Decoder ----
// Tokens to the program form; false (with a reason) for a stream that is not a valid vs.1.1
// program: wrong version, unknown opcode, bad registers, a stream that ends early.
bool VsDecode(const DWORD* pTokens, size_t uCount, VsProgram* pOut, std::string* pError);

// ---- GLSL ----
// The body the OpenGL device puts after its declarations (see platform/gfx/vertex_program.h):
// `void VertexProgram()` with r0-r11 and a0 as locals.
bool VsProgramToGlsl(const VsProgram& prog, std::string* pGlsl, std::string* pError);
// The translator the GL device calls, with vertex_program.h's signature.
bool VertexProgramToGlsl(const DWORD* pTokens, size_t uCount, std::string* pGlsl, std::string* pError);
// Installs VertexProgramToGlsl as the device's translator.
void D3DXInstallVertexProgramTranslator();

// ---- Interpreter ----
struct VsOutputs {
    float oPos[4] = {0, 0, 0, 1};
    float oD[2][4] = {{1, 1, 1, 1}, {0, 0, 0, 0}};
    float oT[VS_TEXCOORDS][4] = {};
    float oFog = 1.0f;
    float oPts = 1.0f;
    VsOutputs()
    {
        for (auto& t : oT) t[3] = 1.0f;
    }
};

// Runs the program for one vertex. Inputs are v0-v15 (an input no stream feeds is (0,0,0,1)),
// constants c0-c95. oD0/oD1 come out clamped to 0..1, as the device clamps them. False when a
// relative constant address falls outside the file (the result is then undefined but bounded).
bool VsExecute(const VsProgram& prog, const float inputs[VS_INPUTS][4], const float constants[VS_CONSTANTS][4],
               VsOutputs* pOut);
