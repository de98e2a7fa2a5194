// How a vertex program (the tokens CreateVertexShader receives, as the shader assembler wrote
// them) becomes GLSL for the OpenGL device. The assembler side installs the translator; header
// only, so the maths/loader library can install it without linking the device layer.
//
// The token stream starts with the version token (0xFFFE0101 for vs.1.1) and ends with
// D3DVS_END_TOKEN (0x0000FFFF); what lies between is the assembler's business.
//
// The text the translator returns is placed by the device after these declarations:
//     in vec4 v0; ... in vec4 v15;   input registers; an input the declaration does not feed
//                                    reads (0, 0, 0, 1); FLOAT3 inputs read w = 1
//     uniform vec4 c[96];            the constant registers, as SetVertexShaderConstant left them
//     vec4 oPos, oD0, oD1, oT0, oT1, oT2, oT3;  float oFog, oPts;
//                                    outputs, preset to (0,0,0,1), (1,1,1,1), (0,0,0,0),
//                                    (0,0,0,1) each, 1.0 and 1.0
// and must define `void VertexProgram()` writing the outputs (it may declare its own r0-r11 and
// a0 locals). oPos is Direct3D clip space (z from 0 to w); the device maps it to GL's, clamps
// oD0/oD1 to 0..1 and passes oT0-oT3 to the texture stages.
#pragma once
#include <cstddef>
#include <string>

#include "platform/win/wintypes.h"

// Answers false (with a reason in *error) for a program it cannot translate.
typedef bool (*GfxVertexProgramToGlsl)(const DWORD* tokens, size_t count, std::string* glsl,
                                       std::string* error);

inline GfxVertexProgramToGlsl g_pfnVertexProgramToGlsl = nullptr;

inline void GfxSetVertexProgramTranslator(GfxVertexProgramToGlsl fn) { g_pfnVertexProgramToGlsl = fn; }
