// fuzz-libs: kengine
// The .anx loader: a checked image or a refusal, never a read outside the bytes; an accepted
// file loads its frames into a slot over a model of as many vertices, on the recording device.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/mesh.h"
#include "engine/scene3d.h"
#include "platform/gfx/null_device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static NullSystem s_System;
    static GfxDevice* s_pDevice = nullptr;
    if (!s_pDevice) {
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 800;
        pp.BackBufferHeight = 600;
        pp.Windowed = 1;
        if (FAILED(s_System.CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &s_pDevice))) __builtin_trap();
        SetSceneDevice(s_pDevice);
        CreateMeshTable();
    }
    std::vector<uint8_t> bytes(data, data + size);
    AnxImage img;
    const char* why = nullptr;
    if (!ParseAnx(bytes.data(), bytes.size(), &img, &why)) {
        if (LoadAnxAnimationBytes(bytes.data(), bytes.size(), "f.anx", 0, 1) != 0) __builtin_trap();
        return 0;
    }
    if (img.nFrames < 0 || img.nFrames > MORPH_MAX_FRAMES || img.nVertices <= 0) __builtin_trap();
    size_t frames = img.nFrames ? static_cast<size_t>(img.nFrames) : 1;
    const uint8_t* last = img.positions + frames * 12 * static_cast<size_t>(img.nVertices);
    if (last != bytes.data() + bytes.size()) __builtin_trap();
    for (int f = 0; f < img.nFrames; ++f)
        if (img.aDurations[f] < 0) __builtin_trap();
    // A model of exactly that many vertices takes the frames; one vertex more refuses them.
    CMesh* mesh = GetMesh(0);
    bool fits = data[size - 1] & 1;
    int v = img.nVertices + (fits ? 0 : 1);
    delete[] mesh->m_pVertices;
    mesh->m_pVertices = new MeshVertex[static_cast<size_t>(v)]();
    mesh->m_nVertexCount = v;
    int r = LoadAnxAnimationBytes(bytes.data(), bytes.size(), "f.anx", 0, 1);
    if (r != (fits ? 1 : 0)) __builtin_trap();
    if (r == 1) {
        if (g_anMorphFrames[1] != img.nFrames || !g_apMorphVB[0][1]) __builtin_trap();
        for (size_t f = 0; f < frames; ++f)
            if (!g_apMorphVertices[f][1]) __builtin_trap();
    }
    FreeAllMorphFrames();
    return 0;
}
