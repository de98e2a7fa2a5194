// fuzz-libs: kcore kd3dx kwin_base
// The two .X readers: the library stand-in and the game's own text scan, over the same bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/mesh.h"
#include "platform/d3dx/xfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XMeshData mesh;
    std::string err;
    if (XFileParse(data, size, &mesh, &err)) {
        for (uint32_t i : mesh.indices)
            if (i >= mesh.vertices.size()) __builtin_trap();
        for (uint32_t a : mesh.attributes)
            if (!mesh.materials.empty() && a >= mesh.materials.size()) __builtin_trap();
        for (const D3DXMeshVertex& v : mesh.vertices)
            for (float f : {v.px, v.py, v.pz, v.nx, v.ny, v.nz, v.u, v.v})
                if (!std::isfinite(f)) __builtin_trap();
    }
    // An exact-size copy, so any read past the text is caught.
    std::vector<char> text(data, data + size);
    CMesh m;
    if (m.ReadTextXGeometryText(text.data(), text.size(), "fuzz.x") == 1) {
        for (int i = 0; i < m.m_nIndexCount; ++i)
            if (m.m_pIndices[i] >= m.m_nVertexCount) __builtin_trap();
    } else if (m.m_nVertexCount != 0) {
        __builtin_trap();
    }
    return 0;
}
