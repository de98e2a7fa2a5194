// Morph animations: the engine's own ".anx" files (version 7) in 17 slots of at most 100 frames,
// each frame a full set of vertex positions for the players' model, drawn blended two at a time
// by the morph vertex shader.
//
// A file is checked whole before anything changes (version, frame count, sizes, the vertex count
// against the model); a failed load leaves the slot empty and clean.
#include <cstring>
#include <vector>

#include "engine/core/utils.h"
#include "engine/scene3d.h"
#include "platform/win/files.h"

// Vertices per frame of the loaded animation, 0 in a cleared slot. DrawWithShader draws nothing
// when it differs from the vertex count of the mesh whose indices it uses.
int32_t g_anMorphVertices[MORPH_SLOTS];
int32_t g_anMorphReserved1[MORPH_SLOTS];
int32_t g_anMorphReserved2[MORPH_SLOTS];
// Indexed by frame first, then slot. The slot owns both the memory copy and the device buffer of a
// frame; FreeMorphSlot gives them back.
MeshVertex* g_apMorphVertices[MORPH_MAX_FRAMES][MORPH_SLOTS];
GfxVertexBuffer* g_apMorphVB[MORPH_MAX_FRAMES][MORPH_SLOTS];

// Row s holds the start values InitModelMorphState copies into slot s of a model: the next frame
// to blend towards and the time scale.
const MorphSlotStart g_aMorphSlotStart[12] = {
    {"xdata\\stand.anx", 0, 0.02f},   {"xdata\\prun.anx", 1, 0.02f},    {"xdata\\pass.anx", 1, 0.02f},
    {"xdata\\jump.anx", 0, 0.02f},    {"xdata\\tackle.anx", 0, 10.0f},  {"xdata\\shoot.anx", 1, 0.02f},
    {"xdata\\volley.anx", 0, 0.02f},  {"xdata\\celeb.anx", 1, 0.02f},   {"xdata\\throwin.anx", 1, 0.02f},
    {"xdata\\gjumpr.anx", 0, 0.02f},  {"xdata\\gjumpl.anx", 0, 0.02f},  {"xdata\\pturn.anx", 1, 0.01f},
};

// Least significant byte first, whatever the alignment of p: 07 00 00 00 gives 7, FF FF FF FF
// gives -1. The bytes are widened to unsigned before shifting so that a high top byte does not
// shift into a sign bit.
static int32_t ReadI32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

static float ReadF32(const uint8_t* p)
{
    uint32_t u = static_cast<uint32_t>(ReadI32(p));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// On success pOut->positions points into pData, so the caller must keep the bytes alive while it
// uses the image.
bool ParseAnx(const uint8_t* pData, size_t uSize, AnxImage* pOut, const char** pWhy)
{
    auto fail = [&](const char* why) {
        if (pWhy) *pWhy = why;
        return false;
    };
    *pOut = AnxImage();
    if (!pData || uSize < 20) return fail("file too short");
    // Stored before the test because LoadAnxAnimationBytes reads it after a refusal to decide
    // whether the slot is cleared.
    pOut->version = ReadI32(pData);
    if (pOut->version != ANX_VERSION) return fail("not version 7");
    pOut->nVertices = ReadI32(pData + 4);
    pOut->reserved1 = ReadI32(pData + 8);
    pOut->nFrames = ReadI32(pData + 12);
    if (pOut->nFrames < 0 || pOut->nFrames > MORPH_MAX_FRAMES) return fail("frame count outside 0-100");
    if (pOut->nVertices <= 0 || pOut->nVertices > 65536) return fail("vertex count outside 1-65536");
    const uint64_t F = static_cast<uint64_t>(pOut->nFrames);
    // Five 4-byte fields, one duration per frame and 12 bytes per vertex position. A count of 0
    // still carries one set of positions: 2 frames of 100 vertices need 20 + 8 + 2400 = 2428
    // bytes, 0 frames need 1220.
    const uint64_t need = 20 + 4 * F + 12ull * static_cast<uint64_t>(pOut->nVertices) * (F ? F : 1);
    if (uSize < need) return fail("file shorter than its header says");
    if (uSize > need) return fail("file longer than its header says");
    for (int f = 0; f < pOut->nFrames; ++f) {
        pOut->aDurations[f] = ReadI32(pData + 16 + 4 * f);
        if (pOut->aDurations[f] < 0) return fail("negative frame duration");
    }
    pOut->reserved2 = ReadI32(pData + 16 + 4 * F);
    pOut->positions = pData + 20 + 4 * F;
    if (pWhy) *pWhy = nullptr;
    return true;
}

void FreeMorphSlot(int animSlot)
{
    if (animSlot < 0 || animSlot >= MORPH_SLOTS) return;
    // Walks the whole frame range rather than the stored count, so a load that stopped halfway is
    // freed too. Null entries make a second call harmless.
    for (int f = 0; f < MORPH_MAX_FRAMES; ++f) {
        delete[] g_apMorphVertices[f][animSlot];
        g_apMorphVertices[f][animSlot] = nullptr;
        if (g_apMorphVB[f][animSlot]) g_apMorphVB[f][animSlot]->Release();
        g_apMorphVB[f][animSlot] = nullptr;
    }
}

// An empty slot: no frames, nothing to advance or draw.
static void ClearSlot(int s)
{
    FreeMorphSlot(s);
    g_anMorphFrames[s] = 0;
    g_anMorphVertices[s] = 0;
    for (int f = 0; f < MORPH_MAX_FRAMES; ++f) g_aiMorphDuration[f][s] = 0;
}

void FreeAllMorphFrames()
{
    for (int s = 0; s < MORPH_SLOTS; ++s) ClearSlot(s);
}

void ClearMorphFrameTables()
{
    // What the tables held is freed rather than forgotten.
    FreeAllMorphFrames();
}

int LoadAnxAnimation(const char* pszFile, int meshSlot, int animSlot)
{
    if (animSlot < 0 || animSlot >= MORPH_SLOTS || !pszFile) return 0;
    std::vector<uint8_t> bytes;
    // An unreadable file returns here before the slot is touched, so an earlier animation stays in
    // place.
    if (!ReadWholeFile(pszFile, bytes)) return 0;
    return LoadAnxAnimationBytes(bytes.data(), bytes.size(), pszFile, meshSlot, animSlot);
}

int LoadAnxAnimationBytes(const uint8_t* pData, size_t uSize, const char* pszFile, int meshSlot, int animSlot)
{
    if (animSlot < 0 || animSlot >= MORPH_SLOTS || !pszFile) return 0;
    AnxImage img;
    const char* why = nullptr;
    if (!ParseAnx(pData, uSize, &img, &why)) {
        DebugLogArg(why, pszFile);
        // A wrong version leaves the slot as it was; every other refusal empties it.
        if (img.version == ANX_VERSION) ClearSlot(animSlot);
        return 0;
    }
    CMesh* mesh = GetMesh(meshSlot);
    if (!mesh || !mesh->m_pVertices || mesh->m_nVertexCount != img.nVertices) {
        DebugLogArg("Animation does not fit its model:", pszFile);
        ClearSlot(animSlot);
        return 0;
    }
    ClearSlot(animSlot);
    // A still file loads its one frame here, yet its stored count stays 0. DrawWithShader and
    // UpdateMorphAnimations tell it from an empty slot by its buffer.
    const int nFrames = img.nFrames ? img.nFrames : 1;
    const int V = img.nVertices;
    GfxDevice* dev = SceneDevice();
    for (int f = 0; f < nFrames; ++f) {
        MeshVertex* copy = new MeshVertex[V];
        const uint8_t* src = img.positions + static_cast<size_t>(f) * 12 * V;
        for (int i = 0; i < V; ++i) {
            copy[i] = mesh->m_pVertices[i];   // normal and texture coordinate of the base mesh
            copy[i].p = D3DXVECTOR3(ReadF32(src + 12 * i), ReadF32(src + 12 * i + 4), ReadF32(src + 12 * i + 8));
        }
        // Entered in the table before the buffer is made, so that ClearSlot frees this copy if the
        // next step fails.
        g_apMorphVertices[f][animSlot] = copy;
        GfxVertexBuffer* vb = nullptr;
        BYTE* data = nullptr;
        UINT bytesV = static_cast<UINT>(V) * sizeof(MeshVertex);
        if (!dev || FAILED(dev->CreateVertexBuffer(bytesV, D3DUSAGE_WRITEONLY, MESH_VERTEX_FVF, D3DPOOL_MANAGED, &vb)) ||
            FAILED(vb->Lock(0, 0, &data, 0))) {
            // Set when creation worked but the lock failed. The buffer is not in the table yet, so
            // ClearSlot would not release it.
            if (vb) vb->Release();
            ClearSlot(animSlot);
            return 0;
        }
        std::memcpy(data, copy, bytesV);
        vb->Unlock();
        g_apMorphVB[f][animSlot] = vb;
    }
    // The counts and durations are published last, once every frame has its buffer.
    g_anMorphVertices[animSlot] = V;
    g_anMorphReserved1[animSlot] = img.reserved1;
    g_anMorphReserved2[animSlot] = img.reserved2;
    g_anMorphFrames[animSlot] = img.nFrames;
    for (int f = 0; f < img.nFrames; ++f) g_aiMorphDuration[f][animSlot] = img.aDurations[f];
    return 1;
}

void InitModelMorphState(int instance)
{
    if (!IsModelIndex(instance)) return;
    ModelInstance* r = GetModelInstance(instance);
    // Kind 5 selects the morph shader in DrawWithShader, which reads the frame, next frame and
    // blend set below for the model's current slot.
    r->m_iRenderKind = 5;
    r->m_bMorph = 1;
    for (int s = 0; s < 12; ++s) {
        r->m_aiFrame[s] = 0;
        r->m_aiNextFrame[s] = g_aMorphSlotStart[s].nextFrame;
        r->m_afBlend[s] = 1.0f;
        r->m_afTime[s] = 0.0f;
        r->m_afFrameScale[s] = g_aMorphSlotStart[s].frameScale;
    }
    r->m_fHeightAboveGround = 0.0f;
}
