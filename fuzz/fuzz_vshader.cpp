// fuzz-libs: kd3dx
// Vertex shaders: any text through the assembler, any tokens through the decoder; whatever is
// accepted translates to GLSL and runs on the CPU interpreter inside its register files.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3dx/vshader.h"

namespace {
void RunAccepted(const VsProgram& prog)
{
    std::string glsl, err;
    VsProgramToGlsl(prog, &glsl, &err);
    static float inputs[VS_INPUTS][4];
    static float constants[VS_CONSTANTS][4];
    VsOutputs out;
    VsExecute(prog, inputs, constants, &out);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    // The first byte chooses: text for the assembler, or raw tokens for the decoder.
    if (data[0] & 1) {
        std::vector<DWORD> tokens;
        std::string err;
        if (VsAssemble(reinterpret_cast<const char*>(data + 1), size - 1, &tokens, &err)) {
            VsProgram prog;
            // What the assembler writes, the decoder takes.
            if (!VsDecode(tokens.data(), tokens.size(), &prog, &err)) __builtin_trap();
            RunAccepted(prog);
        } else if (err.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    std::vector<DWORD> tokens((size - 1) / 4);
    if (!tokens.empty()) std::memcpy(tokens.data(), data + 1, tokens.size() * 4);
    VsProgram prog;
    if (VsDecode(tokens.data(), tokens.size(), &prog, nullptr)) {
        for (const VsInstruction& in : prog.code)
            if (!VsSourcesInRange(in)) __builtin_trap();
        RunAccepted(prog);
    }
    return 0;
}
