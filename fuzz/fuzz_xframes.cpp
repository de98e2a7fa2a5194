// fuzz-libs: kengine
// The frame hierarchy through the .X object API: any bytes give a whole tree or a refusal that
// leaves the root as it was; every frame found by walking is found by name, and nothing is
// nested deeper than the loader allows.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/mesh_frame.h"

namespace {
int Depth(const CMeshFrame* f)
{
    int deepest = 0;
    for (; f; f = f->m_pNext) {
        int d = 1 + Depth(f->m_pChild);
        if (d > deepest) deepest = d;
    }
    return deepest;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMeshFrame root("");
    HRESULT hr = root.LoadMemory(nullptr, data, size);
    if (FAILED(hr)) {
        if (root.m_pChild || root.m_pMesh) __builtin_trap();
        return 0;
    }
    if (Depth(root.m_pChild) > MESH_FRAME_MAX_DEPTH) __builtin_trap();
    for (const CMeshFrame* f = root.m_pChild; f; f = f->m_pNext) {
        if (!root.FindFrame(f->m_szName)) __builtin_trap();
        if (f->m_pMesh && !f->m_pMesh->m_pSysMesh) __builtin_trap();
        for (const auto& row : f->m_matLocal.m)
            for (float x : row)
                if (!std::isfinite(x)) __builtin_trap();
    }
    return 0;
}
