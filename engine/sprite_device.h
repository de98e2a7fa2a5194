// The device calls of the 2D interface (sprites, fonts, the fade, picture textures) in one place.
// Every texture, buffer, state block and draw of the interface goes through these, so the rest
// of the interface code is plain logic over its own CPU copies. The vertex data of every sprite
// is kept on the CPU and uploaded again whenever its device buffer is made anew.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/device.h"

// The Direct3D numbers the interface uses.
enum : DWORD {
    KRS_ZENABLE = 7, KRS_FILLMODE = 8, KRS_ZWRITEENABLE = 14, KRS_ALPHATESTENABLE = 15, KRS_SRCBLEND = 19,
    KRS_DESTBLEND = 20, KRS_CULLMODE = 22, KRS_ALPHAREF = 24, KRS_ALPHAFUNC = 25, KRS_DITHERENABLE = 26,
    KRS_ALPHABLENDENABLE = 27, KRS_FOGENABLE = 28, KRS_SPECULARENABLE = 29, KRS_EDGEANTIALIAS = 40,
    KRS_STENCILENABLE = 52, KRS_CLIPPING = 136, KRS_VERTEXBLEND = 151, KRS_CLIPPLANEENABLE = 152,
    KRS_INDEXEDVERTEXBLENDENABLE = 167,
};
enum : DWORD {
    KTSS_COLOROP = 1, KTSS_COLORARG1 = 2, KTSS_COLORARG2 = 3, KTSS_ALPHAOP = 4, KTSS_ALPHAARG1 = 5,
    KTSS_ALPHAARG2 = 6, KTSS_TEXCOORDINDEX = 11, KTSS_ADDRESSU = 13, KTSS_ADDRESSV = 14, KTSS_MAGFILTER = 16,
    KTSS_MINFILTER = 17, KTSS_MIPFILTER = 18, KTSS_TEXTURETRANSFORMFLAGS = 24,
};
enum : DWORD {
    KTOP_DISABLE = 1, KTOP_SELECTARG1 = 2, KTOP_MODULATE = 4,
    KTA_DIFFUSE = 0, KTA_CURRENT = 1, KTA_TEXTURE = 2,
    KTEXF_NONE = 0, KTEXF_POINT = 1, KTEXF_LINEAR = 2, KTADDRESS_WRAP = 1,
    KBLEND_ONE = 2, KBLEND_SRCALPHA = 5, KBLEND_INVSRCALPHA = 6, KCMP_GREATEREQUAL = 7,
    KCULL_NONE = 1, KCULL_CCW = 3, KFILL_SOLID = 3, KTTFF_DISABLE = 0,
};
constexpr int32_t KPOOL_DEFAULT = 0;
constexpr int32_t KPOOL_MANAGED = 1;
constexpr DWORD KUSAGE_WRITEONLY = 0x8;
constexpr DWORD KUSAGE_DYNAMIC = 0x200;
constexpr DWORD KFVF_SCREENVERTEX = 0x144;
constexpr DWORD KFVF_TEXTVERTEX3D = 0x112;

// ---- Textures ----
HRESULT SprCreateTexture(GfxDevice* dev, UINT w, UINT h, int32_t format, GfxTexture** out);
// Level 0, the whole texture.
HRESULT SprLockTexture(GfxTexture* tex, uint8_t** bits, int* pitch);
void SprUnlockTexture(GfxTexture* tex);
HRESULT SprGetTextureDesc(GfxTexture* tex, UINT* w, UINT* h, int32_t* format);
void SprReleaseTexture(GfxTexture** tex);
// The general picture loader (D3DX's file loader): any picture the decoder knows, as an
// A8R8G8B8 texture of the picture's own size (or what the device allows). The name is used as
// given (the caller resolves it through the media search).
HRESULT D3DXCreateTextureFromFileA(GfxDevice* dev, const char* path, GfxTexture** out);
// Filters of the extended loader (the library's numbers). The mirror bits say how texels past
// an edge are read; the triangle filter, the only one that weighs several texels, never reads
// past an edge, so they change nothing here.
constexpr DWORD KFILTER_NONE = 1, KFILTER_POINT = 2, KFILTER_TRIANGLE = 4, KFILTER_MIRROR = 0x70000;
// The extended loader: the picture as a managed texture of width x height (0: the picture's
// own, then what the device allows), `levels` mip levels (0: the whole chain down to 1 x 1), in
// `format` (A8R8G8B8, X8R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5 or A4R4G4B4; 0 or any other
// becomes A8R8G8B8). filter makes level 0 from the picture, mipFilter each further level from
// the one before: none copies texels one to one (black and clear past the picture), point takes
// the nearest texel, triangle weighs every texel by how much of it the new texel covers.
// colourKey (0xAARRGGBB, 0 for none) makes matching picture texels clear black first.
HRESULT D3DXCreateTextureFromFileExA(GfxDevice* dev, const char* path, UINT width, UINT height, UINT levels,
                                     int32_t format, DWORD filter, DWORD mipFilter, DWORD colourKey, GfxTexture** out);

// ---- Vertex buffers ----
HRESULT SprCreateVertexBuffer(GfxDevice* dev, UINT bytes, DWORD usage, DWORD fvf, int32_t pool,
                              GfxVertexBuffer** out);
// Lock with discard, copy, unlock.
HRESULT SprFillVertexBuffer(GfxVertexBuffer* vb, const void* data, UINT bytes);
void SprReleaseVertexBuffer(GfxVertexBuffer** vb);

// ---- States ----
void SprSetRenderState(GfxDevice* dev, DWORD state, DWORD value);
void SprSetTextureStageState(GfxDevice* dev, DWORD stage, DWORD state, DWORD value);
void SprSetTexture(GfxDevice* dev, DWORD stage, GfxTexture* tex);
// Records the sprite state (with tex on stage 0) into a new state block; 0 when none was made.
DWORD SprRecordSpriteState(GfxDevice* dev, GfxTexture* tex);
void SprCaptureStateBlock(GfxDevice* dev, DWORD block);
void SprApplyStateBlock(GfxDevice* dev, DWORD block);
void SprDeleteStateBlock(GfxDevice* dev, DWORD* block);

// ---- A text font's device resources ----
// Its dynamic vertex buffer of `bytes` and its two state blocks (saved and drawing), made where
// missing; and all three released again (device reset, release).
HRESULT SprRestoreTextResources(GfxDevice* dev, GfxTexture* tex, UINT bytes, GfxVertexBuffer** vb, DWORD* saved,
                                DWORD* draw);
void SprInvalidateTextResources(GfxDevice* dev, GfxVertexBuffer** vb, DWORD* saved, DWORD* draw);

// ---- Drawing ----
// Vertex format, stream 0 with the stride, a triangle list of n triangles.
void SprDrawTriangles(GfxDevice* dev, DWORD fvf, GfxVertexBuffer* vb, UINT stride, UINT triangles);
void SprSetWorldTransform(GfxDevice* dev, const float* m16);

// A log of the interface's draws for tests: each draw with the texture bound on stage 0, the
// vertex format and the triangles, and the state calls made. Off by default.
struct SprDrawRecord {
    GfxTexture* texture;
    GfxVertexBuffer* vb;
    DWORD fvf;
    UINT triangles;
    DWORD alphaBlend;   // ALPHABLENDENABLE at the draw (as the interface last set it)
};
struct SprDeviceLog {
    bool bEnabled = false;
    std::vector<SprDrawRecord> draws;
    int nSetTexture = 0;
    int nStateCalls = 0;   // render and texture-stage states, captures and applies
    int nCaptures = 0;
    int nApplies = 0;
    void Clear() { draws.clear(); nSetTexture = nStateCalls = nCaptures = nApplies = 0; }
};
SprDeviceLog& SprLog();

// The device-side copy of a vertex buffer (for tests: what a draw would read).
const std::vector<uint8_t>* SprVertexBufferBytes(GfxVertexBuffer* vb);
// Bytes held by device-side stand-ins of textures and buffers (the memory figure).
size_t SprDeviceBytesHeld();
