/*
 * Turns a flexible-vertex-format word into byte offsets and supplies the power-on value of each
 * render state and texture-stage state. The three functions depend on their arguments alone, share
 * no state and may be called in any order. The decoder walks the flags once with a running offset,
 * while the two default lookups are plain switches that answer 0 for numbers they do not list.
 * Float-valued defaults come back as bit patterns in a DWORD, like the states themselves.
 */
#include "platform/gfx/gfx_types.h"

GfxFvfLayout GfxDecodeFvf(DWORD fvf)
{
    GfxFvfLayout l;
    if (fvf & D3DFVF_RESERVED0)
        return l;
    // The order of the tests below is the layout: elements sit in this sequence in memory however
    // the flags were ORed together, so the steps must not be rearranged.
    UINT off = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
    case 0: break;
    case D3DFVF_XYZ: l.position = 0; off = 12; break;
    case D3DFVF_XYZRHW: l.position = 0; l.rhw = true; off = 16; break;
    default:
        // XYZ followed by 1 to 5 blend weights.
        l.position = 0;
        // Position codes rise by two per weight: D3DFVF_XYZB1 gives (6 - 6) / 2 + 1 = 1 and
        // D3DFVF_XYZB5 gives (14 - 6) / 2 + 1 = 5, which moves the offset to 12 + 20 = 32.
        l.blendWeights = static_cast<int>(((fvf & D3DFVF_POSITION_MASK) - D3DFVF_XYZB1) / 2 + 1);
        off = 12 + 4 * static_cast<UINT>(l.blendWeights);
        break;
    }
    if (fvf & D3DFVF_NORMAL) { l.normal = static_cast<int>(off); off += 12; }
    if (fvf & D3DFVF_PSIZE) { l.psize = static_cast<int>(off); off += 4; }
    if (fvf & D3DFVF_DIFFUSE) { l.diffuse = static_cast<int>(off); off += 4; }
    if (fvf & D3DFVF_SPECULAR) { l.specular = static_cast<int>(off); off += 4; }
    l.texCount = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    // The four-bit field can say up to 15, but tex and texDims hold eight entries. Leaving here
    // keeps the loop inside them, with valid still false and stride still 0.
    if (l.texCount > 8)
        return l;
    for (int i = 0; i < l.texCount; ++i) {
        DWORD code = (fvf >> (16 + 2 * i)) & 3u;
        int dims = code == D3DFVF_TEXTUREFORMAT1 ? 1 : code == D3DFVF_TEXTUREFORMAT3 ? 3 : code == D3DFVF_TEXTUREFORMAT4 ? 4 : 2;
        l.tex[i] = static_cast<int>(off);
        l.texDims[i] = dims;
        off += 4 * static_cast<UINT>(dims);
    }
    // For 0x144 the position takes bytes 0 to 15, diffuse sits at 16, the one texture set at 20,
    // and the stride is 28.
    l.stride = off;
    l.valid = l.position >= 0;
    return l;
}

DWORD GfxDefaultRenderState(int state, bool autoDepth)
{
    switch (state) {
    // Depth testing starts enabled only when the device was made with its own depth buffer.
    case D3DRS_ZENABLE: return autoDepth ? D3DZB_TRUE : D3DZB_FALSE;
    case D3DRS_FILLMODE: return D3DFILL_SOLID;
    case D3DRS_SHADEMODE: return D3DSHADE_GOURAUD;
    case D3DRS_ZWRITEENABLE: return TRUE;
    case D3DRS_LASTPIXEL: return TRUE;
    case D3DRS_SRCBLEND: return D3DBLEND_ONE;
    case D3DRS_DESTBLEND: return D3DBLEND_ZERO;
    case D3DRS_CULLMODE: return D3DCULL_CCW;
    case D3DRS_ZFUNC: return D3DCMP_LESSEQUAL;
    case D3DRS_ALPHAFUNC: return D3DCMP_ALWAYS;
    case D3DRS_FOGEND: return FloatToDword(1.0f);
    case D3DRS_FOGDENSITY: return FloatToDword(1.0f);
    case D3DRS_STENCILFAIL: case D3DRS_STENCILZFAIL: case D3DRS_STENCILPASS: return D3DSTENCILOP_KEEP;
    case D3DRS_STENCILFUNC: return D3DCMP_ALWAYS;
    case D3DRS_STENCILMASK: case D3DRS_STENCILWRITEMASK: return 0xFFFFFFFFu;
    case D3DRS_TEXTUREFACTOR: return 0xFFFFFFFFu;
    case D3DRS_CLIPPING: return TRUE;
    case D3DRS_LIGHTING: return TRUE;
    case D3DRS_COLORVERTEX: return TRUE;
    case D3DRS_LOCALVIEWER: return TRUE;
    case D3DRS_DIFFUSEMATERIALSOURCE: return D3DMCS_COLOR1;
    case D3DRS_SPECULARMATERIALSOURCE: return D3DMCS_COLOR2;
    case D3DRS_AMBIENTMATERIALSOURCE: return D3DMCS_MATERIAL;
    case D3DRS_EMISSIVEMATERIALSOURCE: return D3DMCS_MATERIAL;
    case D3DRS_POINTSIZE: return FloatToDword(1.0f);
    case D3DRS_POINTSIZE_MIN: return FloatToDword(0.0f);
    case D3DRS_POINTSIZE_MAX: return FloatToDword(64.0f);
    case D3DRS_POINTSCALE_A: return FloatToDword(1.0f);
    case D3DRS_MULTISAMPLEANTIALIAS: return TRUE;
    case D3DRS_MULTISAMPLEMASK: return 0xFFFFFFFFu;
    case D3DRS_PATCHSEGMENTS: return FloatToDword(1.0f);
    case D3DRS_COLORWRITEENABLE: return 0x0000000Fu;
    case D3DRS_BLENDOP: return D3DBLENDOP_ADD;
    case D3DRS_POSITIONORDER: return 3;   // cubic
    case D3DRS_NORMALORDER: return 1;     // linear
    default: return 0;                    // FALSE, 0.0f, D3DFOG_NONE, D3DVBF_DISABLE ...
    }
}

DWORD GfxDefaultStageState(int stage, int state)
{
    switch (state) {
    // Only stage 0 combines anything at first, multiplying its texture by the current colour;
    // later stages start disabled.
    case D3DTSS_COLOROP: return stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    case D3DTSS_ALPHAOP: return stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    case D3DTSS_COLORARG1: case D3DTSS_ALPHAARG1: return D3DTA_TEXTURE;
    case D3DTSS_COLORARG2: case D3DTSS_ALPHAARG2: return D3DTA_CURRENT;
    case D3DTSS_COLORARG0: case D3DTSS_ALPHAARG0: case D3DTSS_RESULTARG: return D3DTA_CURRENT;
    case D3DTSS_TEXCOORDINDEX: return static_cast<DWORD>(stage);
    case D3DTSS_ADDRESSU: case D3DTSS_ADDRESSV: case D3DTSS_ADDRESSW: return D3DTADDRESS_WRAP;
    case D3DTSS_MAGFILTER: case D3DTSS_MINFILTER: return D3DTEXF_POINT;
    case D3DTSS_MIPFILTER: return D3DTEXF_NONE;
    case D3DTSS_MAXANISOTROPY: return 1;
    case D3DTSS_TEXTURETRANSFORMFLAGS: return D3DTTFF_DISABLE;
    default: return 0;   // bump matrix 0.0f, border colour 0, LOD bias 0, max mip level 0
    }
}
