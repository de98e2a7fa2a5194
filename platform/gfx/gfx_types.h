// The Direct3D 8 vocabulary the game speaks to its device: pools, usages, lock flags, vertex
// formats, primitive types, transform, render and texture-stage state numbers with their values,
// lights, materials and vertex-shader declaration tokens. The numbers are Direct3D's own, because
// game code and data hold them.
#pragma once
#include <cstdint>
#include <cstring>

#include "platform/d3dx/d3dx_math.h"
#include "platform/win/wintypes.h"

// These names are aliases of the D3DX math types, so matrices, colours and vectors pass between
// the math code and the device without conversion.
typedef uint8_t BYTE;
typedef D3DXMATRIX D3DMATRIX;
typedef D3DXCOLOR D3DCOLORVALUE;
typedef D3DXVECTOR3 D3DVECTOR;


// Memory pools. MANAGED resources keep a CPU copy and survive a reset; here every pool does.
enum D3DPOOL : int32_t {
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
    D3DPOOL_SCRATCH = 3,
};

constexpr DWORD D3DUSAGE_WRITEONLY = 0x00000008;
constexpr DWORD D3DUSAGE_SOFTWAREPROCESSING = 0x00000010;
constexpr DWORD D3DUSAGE_DONOTCLIP = 0x00000020;
constexpr DWORD D3DUSAGE_POINTS = 0x00000040;
constexpr DWORD D3DUSAGE_DYNAMIC = 0x00000200;

constexpr DWORD D3DLOCK_READONLY = 0x00000010;
constexpr DWORD D3DLOCK_NOSYSLOCK = 0x00000800;
constexpr DWORD D3DLOCK_NOOVERWRITE = 0x00001000;
constexpr DWORD D3DLOCK_DISCARD = 0x00002000;
constexpr DWORD D3DLOCK_NO_DIRTY_UPDATE = 0x00008000;

// Buffer formats (the texture formats are in device.h).
constexpr int32_t D3DFMT_VERTEXDATA = 100;
constexpr int32_t D3DFMT_INDEX16 = 101;
constexpr int32_t D3DFMT_INDEX32 = 102;

// Bytes per texel of a texture format, 0 for formats a texture cannot have here.
inline UINT GfxFormatBytes(int32_t f)
{
    switch (f) {
    case 21: case 22: return 4;                 // A8R8G8B8, X8R8G8B8
    case 23: case 24: case 25: case 26: return 2; // R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4
    // Zero doubles as the test for an unsupported format, so check it before using the result to
    // work out a pitch or a size.
    default: return 0;
    }
}

// Flexible vertex format bits.
constexpr DWORD D3DFVF_RESERVED0 = 0x001;
// This is a three-bit code and not a set of flags: D3DFVF_XYZB1 (6) has the bits of both
// D3DFVF_XYZ and D3DFVF_XYZRHW. Mask first and compare for equality; testing a single bit gives
// wrong matches.
constexpr DWORD D3DFVF_POSITION_MASK = 0x00E;
constexpr DWORD D3DFVF_XYZ = 0x002;
constexpr DWORD D3DFVF_XYZRHW = 0x004;
constexpr DWORD D3DFVF_XYZB1 = 0x006;
constexpr DWORD D3DFVF_XYZB2 = 0x008;
constexpr DWORD D3DFVF_XYZB3 = 0x00A;
constexpr DWORD D3DFVF_XYZB4 = 0x00C;
constexpr DWORD D3DFVF_XYZB5 = 0x00E;
constexpr DWORD D3DFVF_NORMAL = 0x010;
constexpr DWORD D3DFVF_PSIZE = 0x020;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_SPECULAR = 0x080;
// The field holds a number of texture sets, so 0x300 means three sets, not set 1 together with set
// 2.
constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;
constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;
constexpr DWORD D3DFVF_TEX0 = 0x000;
constexpr DWORD D3DFVF_TEX1 = 0x100;
constexpr DWORD D3DFVF_TEX2 = 0x200;
constexpr DWORD D3DFVF_LASTBETA_UBYTE4 = 0x1000;
// Per texture set size codes at bits 16 + 2*set: 0 two floats, 1 three, 2 four, 3 one.
constexpr DWORD D3DFVF_TEXTUREFORMAT2 = 0;
// A code must be shifted to its set's position before it is ORed in: one float for set 1 is 3 <<
// 18, or 0xC0000. Sets of two floats need nothing, since their code is 0.
constexpr DWORD D3DFVF_TEXTUREFORMAT1 = 3;
constexpr DWORD D3DFVF_TEXTUREFORMAT3 = 1;
constexpr DWORD D3DFVF_TEXTUREFORMAT4 = 2;

// The game's vertex layouts.
constexpr DWORD FVF_SCREENVERTEX = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x144, 28 bytes
// Position at 0, normal at 12, texture coordinates at 24. A vertex struct filled for this format
// must keep that order with no padding.
constexpr DWORD FVF_MESHVERTEX = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;       // 0x112, 32 bytes
constexpr DWORD FVF_COLOURVERTEX3D = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x142, 24 bytes

// Where each element of an FVF vertex sits (offsets in bytes, -1 when absent).
struct GfxFvfLayout {
    // Test this before any other field. It stays false for a reserved bit, a missing position or
    // more than eight texture sets, and some offsets may already be filled in by then.
    bool valid = false;
    bool rhw = false;
    // blendWeights is a count, so its absent value is 0 and not -1; the weights themselves start
    // 12 bytes after the position.
    int position = -1, blendWeights = 0, normal = -1, psize = -1, diffuse = -1, specular = -1;
    int texCount = 0;
    int tex[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // Entries at or past texCount keep the default of 2, so a size here does not show that the set
    // exists; use texCount or the offset in tex.
    int texDims[8] = {2, 2, 2, 2, 2, 2, 2, 2};
    UINT stride = 0;
};
GfxFvfLayout GfxDecodeFvf(DWORD fvf);

enum D3DPRIMITIVETYPE : int32_t {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};
// Vertices (or indices) a draw of n primitives reads; 0 for an unknown type.
inline UINT GfxPrimitiveVertexCount(int32_t type, UINT n)
{
    // Without this test an empty line strip would claim one vertex and an empty triangle strip
    // two.
    if (n == 0)
        return 0;
    switch (type) {
    case D3DPT_POINTLIST: return n;
    case D3DPT_LINELIST: return n * 2;
    case D3DPT_LINESTRIP: return n + 1;
    case D3DPT_TRIANGLELIST: return n * 3;
    // The first triangle takes three vertices and each later one adds a single vertex, so two
    // triangles read four.
    case D3DPT_TRIANGLESTRIP: case D3DPT_TRIANGLEFAN: return n + 2;
    default: return 0;
    }
}

enum D3DTRANSFORMSTATETYPE : int32_t {
    // The numbers are sparse, from 2 up to 256, so they need mapping before they can index a small
    // table.
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
    D3DTS_TEXTURE0 = 16,
    D3DTS_TEXTURE1 = 17,
    D3DTS_WORLD = 256,
};

// Render states (Direct3D 8 numbering).
enum D3DRENDERSTATETYPE : int32_t {
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_SHADEMODE = 9,
    D3DRS_LINEPATTERN = 10,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_LASTPIXEL = 16,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_DITHERENABLE = 26,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_FOGENABLE = 28,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_ZVISIBLE = 30,
    D3DRS_FOGCOLOR = 34,
    D3DRS_FOGTABLEMODE = 35,
    // The fog start, end and density values are floats carried as bits; write them with
    // FloatToDword, because a plain integer would be read as a tiny number.
    D3DRS_FOGSTART = 36,
    D3DRS_FOGEND = 37,
    D3DRS_FOGDENSITY = 38,
    D3DRS_EDGEANTIALIAS = 40,
    D3DRS_ZBIAS = 47,
    D3DRS_RANGEFOGENABLE = 48,
    D3DRS_STENCILENABLE = 52,
    D3DRS_STENCILFAIL = 53,
    D3DRS_STENCILZFAIL = 54,
    D3DRS_STENCILPASS = 55,
    D3DRS_STENCILFUNC = 56,
    D3DRS_STENCILREF = 57,
    D3DRS_STENCILMASK = 58,
    D3DRS_STENCILWRITEMASK = 59,
    D3DRS_TEXTUREFACTOR = 60,
    // The wrap states are consecutive, one for each of eight texture coordinate sets: set n is
    // D3DRS_WRAP0 + n, ending at 135.
    D3DRS_WRAP0 = 128,
    D3DRS_WRAP7 = 135,
    D3DRS_CLIPPING = 136,
    D3DRS_LIGHTING = 137,
    D3DRS_AMBIENT = 139,
    D3DRS_FOGVERTEXMODE = 140,
    D3DRS_COLORVERTEX = 141,
    D3DRS_LOCALVIEWER = 142,
    D3DRS_NORMALIZENORMALS = 143,
    D3DRS_DIFFUSEMATERIALSOURCE = 145,
    D3DRS_SPECULARMATERIALSOURCE = 146,
    D3DRS_AMBIENTMATERIALSOURCE = 147,
    D3DRS_EMISSIVEMATERIALSOURCE = 148,
    D3DRS_VERTEXBLEND = 151,
    D3DRS_CLIPPLANEENABLE = 152,
    D3DRS_SOFTWAREVERTEXPROCESSING = 153,
    D3DRS_POINTSIZE = 154,
    D3DRS_POINTSIZE_MIN = 155,
    D3DRS_POINTSPRITEENABLE = 156,
    D3DRS_POINTSCALEENABLE = 157,
    D3DRS_POINTSCALE_A = 158,
    D3DRS_POINTSCALE_B = 159,
    D3DRS_POINTSCALE_C = 160,
    D3DRS_MULTISAMPLEANTIALIAS = 161,
    D3DRS_MULTISAMPLEMASK = 162,
    D3DRS_PATCHEDGESTYLE = 163,
    D3DRS_PATCHSEGMENTS = 164,
    D3DRS_DEBUGMONITORTOKEN = 165,
    // The upper limit on point size is numbered apart from D3DRS_POINTSIZE_MIN (155), so the point
    // states cannot be handled as one unbroken range.
    D3DRS_POINTSIZE_MAX = 166,
    D3DRS_INDEXEDVERTEXBLENDENABLE = 167,
    D3DRS_COLORWRITEENABLE = 168,
    D3DRS_TWEENFACTOR = 170,
    D3DRS_BLENDOP = 171,
    D3DRS_POSITIONORDER = 172,
    D3DRS_NORMALORDER = 173,
};
// One more than D3DRS_NORMALORDER (173), so an array of this length can be indexed directly by
// state number. The numbering has gaps, and a higher state would need this raised.
constexpr int GFX_RENDERSTATE_COUNT = 174;   // state numbers run below this

// Render-state values.
enum : DWORD { D3DZB_FALSE = 0, D3DZB_TRUE = 1, D3DZB_USEW = 2 };
enum : DWORD { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum : DWORD { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2, D3DSHADE_PHONG = 3 };
enum : DWORD {
    // Numbering starts at 1, so even D3DBLEND_ZERO is not 0 and a zero-filled state table does not
    // hold usable blend factors.
    D3DBLEND_ZERO = 1, D3DBLEND_ONE = 2, D3DBLEND_SRCCOLOR = 3, D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5, D3DBLEND_INVSRCALPHA = 6, D3DBLEND_DESTALPHA = 7, D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9, D3DBLEND_INVDESTCOLOR = 10, D3DBLEND_SRCALPHASAT = 11,
    D3DBLEND_BOTHSRCALPHA = 12, D3DBLEND_BOTHINVSRCALPHA = 13,
};
enum : DWORD { D3DBLENDOP_ADD = 1, D3DBLENDOP_SUBTRACT = 2, D3DBLENDOP_REVSUBTRACT = 3, D3DBLENDOP_MIN = 4, D3DBLENDOP_MAX = 5 };
// The mode names the winding that is thrown away: with D3DCULL_CCW, the default, clockwise
// triangles are the ones that remain.
enum : DWORD { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum : DWORD {
    // Less one, the value is a three-bit set of less (1), equal (2) and greater (4):
    // D3DCMP_LESSEQUAL is 4, and 4 - 1 = 3. OpenGL lists its comparisons in the same order
    // starting from GL_NEVER.
    D3DCMP_NEVER = 1, D3DCMP_LESS = 2, D3DCMP_EQUAL = 3, D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5, D3DCMP_NOTEQUAL = 6, D3DCMP_GREATEREQUAL = 7, D3DCMP_ALWAYS = 8,
};
enum : DWORD {
    // The SAT forms stop at the ends of the stencil range, while D3DSTENCILOP_INCR and
    // D3DSTENCILOP_DECR wrap around.
    D3DSTENCILOP_KEEP = 1, D3DSTENCILOP_ZERO = 2, D3DSTENCILOP_REPLACE = 3, D3DSTENCILOP_INCRSAT = 4,
    D3DSTENCILOP_DECRSAT = 5, D3DSTENCILOP_INVERT = 6, D3DSTENCILOP_INCR = 7, D3DSTENCILOP_DECR = 8,
};
enum : DWORD { D3DFOG_NONE = 0, D3DFOG_EXP = 1, D3DFOG_EXP2 = 2, D3DFOG_LINEAR = 3 };
enum : DWORD { D3DMCS_MATERIAL = 0, D3DMCS_COLOR1 = 1, D3DMCS_COLOR2 = 2 };
enum : DWORD { D3DVBF_DISABLE = 0 };
constexpr DWORD D3DCOLORWRITEENABLE_RED = 1, D3DCOLORWRITEENABLE_GREEN = 2,
                D3DCOLORWRITEENABLE_BLUE = 4, D3DCOLORWRITEENABLE_ALPHA = 8;

// Texture-stage states (Direct3D 8 numbering; filters and addressing are stage states here).
enum D3DTEXTURESTAGESTATETYPE : int32_t {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_BUMPENVMAT00 = 7,
    D3DTSS_BUMPENVMAT01 = 8,
    D3DTSS_BUMPENVMAT10 = 9,
    D3DTSS_BUMPENVMAT11 = 10,
    D3DTSS_TEXCOORDINDEX = 11,
    // U and V are neighbours but the W addressing mode is number 25, so the third axis is not
    // D3DTSS_ADDRESSU + 2; that is the border colour.
    D3DTSS_ADDRESSU = 13,
    D3DTSS_ADDRESSV = 14,
    D3DTSS_BORDERCOLOR = 15,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
    D3DTSS_MIPFILTER = 18,
    D3DTSS_MIPMAPLODBIAS = 19,
    D3DTSS_MAXMIPLEVEL = 20,
    D3DTSS_MAXANISOTROPY = 21,
    D3DTSS_BUMPENVLSCALE = 22,
    D3DTSS_BUMPENVLOFFSET = 23,
    D3DTSS_TEXTURETRANSFORMFLAGS = 24,
    D3DTSS_ADDRESSW = 25,
    D3DTSS_COLORARG0 = 26,
    D3DTSS_ALPHAARG0 = 27,
    D3DTSS_RESULTARG = 28,
};
// One past D3DTSS_RESULTARG (28), for tables indexed by stage-state number; 0 and 12 are unused
// slots.
constexpr int GFX_STAGESTATE_COUNT = 29;
constexpr int GFX_MAX_STAGES = 8;      // stages whose states are kept
// Keep this apart from GFX_MAX_STAGES: states can be stored for stages 2 to 7, but those stages do
// not take part in drawing.
constexpr int GFX_DRAWN_STAGES = 2;    // stages the backends combine (the caps say so)

enum : DWORD {
    D3DTOP_DISABLE = 1, D3DTOP_SELECTARG1 = 2, D3DTOP_SELECTARG2 = 3, D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5, D3DTOP_MODULATE4X = 6, D3DTOP_ADD = 7, D3DTOP_ADDSIGNED = 8,
    D3DTOP_ADDSIGNED2X = 9, D3DTOP_SUBTRACT = 10, D3DTOP_ADDSMOOTH = 11,
    D3DTOP_BLENDDIFFUSEALPHA = 12, D3DTOP_BLENDTEXTUREALPHA = 13, D3DTOP_BLENDFACTORALPHA = 14,
    D3DTOP_BLENDTEXTUREALPHAPM = 15, D3DTOP_BLENDCURRENTALPHA = 16, D3DTOP_PREMODULATE = 17,
    D3DTOP_MODULATEALPHA_ADDCOLOR = 18, D3DTOP_MODULATECOLOR_ADDALPHA = 19,
    D3DTOP_MODULATEINVALPHA_ADDCOLOR = 20, D3DTOP_MODULATEINVCOLOR_ADDALPHA = 21,
    D3DTOP_BUMPENVMAP = 22, D3DTOP_BUMPENVMAPLUMINANCE = 23, D3DTOP_DOTPRODUCT3 = 24,
    D3DTOP_MULTIPLYADD = 25, D3DTOP_LERP = 26,
};
// An argument is a source in the low four bits plus optional modifier flags. Mask before
// comparing: 0x12 is the complement of the texture, not a source of its own.
constexpr DWORD D3DTA_SELECTMASK = 0x0000000F;
constexpr DWORD D3DTA_DIFFUSE = 0x00000000;
// The result of the stage before; at stage 0, which has none, Direct3D takes the diffuse colour.
constexpr DWORD D3DTA_CURRENT = 0x00000001;
constexpr DWORD D3DTA_TEXTURE = 0x00000002;
constexpr DWORD D3DTA_TFACTOR = 0x00000003;
constexpr DWORD D3DTA_SPECULAR = 0x00000004;
constexpr DWORD D3DTA_TEMP = 0x00000005;
constexpr DWORD D3DTA_COMPLEMENT = 0x00000010;
constexpr DWORD D3DTA_ALPHAREPLICATE = 0x00000020;

enum : DWORD { D3DTADDRESS_WRAP = 1, D3DTADDRESS_MIRROR = 2, D3DTADDRESS_CLAMP = 3, D3DTADDRESS_BORDER = 4, D3DTADDRESS_MIRRORONCE = 5 };
enum : DWORD { D3DTEXF_NONE = 0, D3DTEXF_POINT = 1, D3DTEXF_LINEAR = 2, D3DTEXF_ANISOTROPIC = 3, D3DTEXF_FLATCUBIC = 4, D3DTEXF_GAUSSIANCUBIC = 5 };
enum : DWORD { D3DTTFF_DISABLE = 0 };
constexpr DWORD D3DTSS_TCI_PASSTHRU = 0x00000000;

// Direct3D 8's device defaults: render state n, and state s of a stage.
DWORD GfxDefaultRenderState(int state, bool autoDepth);
DWORD GfxDefaultStageState(int stage, int state);
// Float-valued states travel as their bits.
inline DWORD FloatToDword(float f) { DWORD d; std::memcpy(&d, &f, 4); return d; }
// Copying the bytes keeps the pattern, where a cast would convert the number: 0x3F800000 becomes
// 1.0f and not 1065353216.0f.
inline float DwordToFloat(DWORD d) { float f; std::memcpy(&f, &d, 4); return f; }

// Lights and materials.
enum D3DLIGHTTYPE : int32_t { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };

// The order and widths of the fields are part of the interface, as for the other Direct3D
// structures here; adding or moving one would shift the data that callers fill in.
struct D3DLIGHT8 {
    int32_t Type;            // D3DLIGHTTYPE
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Ambient;
    D3DVECTOR Position;
    D3DVECTOR Direction;     // the way the light travels; need not be unit length
    float Range;
    float Falloff;
    // The three attenuation factors divide the light by a0 + a1 * d + a2 * d * d at distance d, so
    // all three at zero leave nothing to divide by.
    float Attenuation0;
    float Attenuation1;
    float Attenuation2;
    // Theta is the full angle of a spotlight's bright inner cone and Phi that of its outer cone,
    // both in radians.
    float Theta;
    float Phi;
};

struct D3DMATERIAL8 {
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Ambient;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Emissive;
    float Power;
};
constexpr int GFX_MAX_LIGHTS = 8;   // light indices the device keeps (the game uses 0)

// Vertex-shader declarations: DWORD tokens, the top three bits naming the kind.
constexpr DWORD D3DVSD_TOKEN_NOP = 0;
constexpr DWORD D3DVSD_TOKEN_STREAM = 1;
constexpr DWORD D3DVSD_TOKEN_STREAMDATA = 2;
constexpr DWORD D3DVSD_TOKEN_TESSELLATOR = 3;
constexpr DWORD D3DVSD_TOKEN_CONSTMEM = 4;
constexpr DWORD D3DVSD_TOKEN_EXT = 5;
constexpr DWORD D3DVSD_TOKEN_END = 7;
constexpr DWORD D3DVSD_TOKENTYPESHIFT = 29;
// Within a stream-data token this bit tells a skip (1) from a register load (0). The field at bit
// 16 is a data type or a skip count accordingly, so read this bit first.
constexpr DWORD D3DVSD_DATALOADTYPESHIFT = 28;
constexpr DWORD D3DVSD_DATATYPESHIFT = 16;
constexpr DWORD D3DVSD_SKIPCOUNTSHIFT = 16;
constexpr DWORD D3DVSD_CONSTCOUNTSHIFT = 25;
enum : DWORD {
    D3DVSDT_FLOAT1 = 0, D3DVSDT_FLOAT2 = 1, D3DVSDT_FLOAT3 = 2, D3DVSDT_FLOAT4 = 3,
    D3DVSDT_D3DCOLOR = 4, D3DVSDT_UBYTE4 = 5, D3DVSDT_SHORT2 = 6, D3DVSDT_SHORT4 = 7,
};
// Register numbers the fixed-function declarations use.
enum : DWORD { D3DVSDE_POSITION = 0, D3DVSDE_BLENDWEIGHT = 1, D3DVSDE_NORMAL = 3, D3DVSDE_DIFFUSE = 5, D3DVSDE_SPECULAR = 6, D3DVSDE_TEXCOORD0 = 7, D3DVSDE_TEXCOORD1 = 8 };
// Selects the stream that the following load and skip tokens describe; stream 0 gives 0x20000000.
inline constexpr DWORD D3DVSD_STREAM(DWORD n) { return (D3DVSD_TOKEN_STREAM << D3DVSD_TOKENTYPESHIFT) | n; }
// No byte offset is stored: an element starts where the earlier loads and skips of its stream end,
// so token order matters. A three-float normal is D3DVSD_REG(3, 2), which is 0x40020003.
inline constexpr DWORD D3DVSD_REG(DWORD reg, DWORD type) { return (D3DVSD_TOKEN_STREAMDATA << D3DVSD_TOKENTYPESHIFT) | (type << D3DVSD_DATATYPESHIFT) | reg; }
// The count is in DWORDs, not bytes. Stepping over eight bytes is D3DVSD_SKIP(2), or 0x50020000.
inline constexpr DWORD D3DVSD_SKIP(DWORD dwords) { return (D3DVSD_TOKEN_STREAMDATA << D3DVSD_TOKENTYPESHIFT) | 0x10000000u | (dwords << D3DVSD_SKIPCOUNTSHIFT); }
// The count has four bits below the token kind, so it must not exceed 15; 16 would carry into the
// kind. Four DWORDs of data per register follow the token, and a reader has to step over them.
inline constexpr DWORD D3DVSD_CONST(DWORD reg, DWORD count) { return (D3DVSD_TOKEN_CONSTMEM << D3DVSD_TOKENTYPESHIFT) | (count << D3DVSD_CONSTCOUNTSHIFT) | reg; }
inline constexpr DWORD D3DVSD_NOP() { return 0x00000000u; }
// All bits set, so the top three read 7, which is D3DVSD_TOKEN_END.
inline constexpr DWORD D3DVSD_END() { return 0xFFFFFFFFu; }
// A program's token stream ends with this token (as Direct3D's does).
constexpr DWORD D3DVS_END_TOKEN = 0x0000FFFF;
constexpr int GFX_VS_CONSTANTS = 96;   // vs.1.1 constant registers
constexpr int GFX_VS_INPUTS = 16;      // v0..v15

struct D3DLOCKED_RECT {
    // Bytes from one row to the next, which can be more than the width times the texel size; step
    // through rows with this.
    int Pitch;
    void* pBits;
};

struct D3DVERTEXBUFFER_DESC {
    int32_t Format;
    int32_t Type;
    DWORD Usage;
    int32_t Pool;
    UINT Size;
    DWORD FVF;
};

struct D3DINDEXBUFFER_DESC {
    int32_t Format;
    int32_t Type;
    DWORD Usage;
    int32_t Pool;
    UINT Size;
};

constexpr int32_t D3DRTYPE_VERTEXBUFFER = 6;
constexpr int32_t D3DRTYPE_INDEXBUFFER = 7;
