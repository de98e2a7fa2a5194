// fuzz-libs: kengine
// The short placement form (21 fields a record): any text places what it names, never more
// than the pool holds, and leaves the long form's objects alone.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/scene3d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool init = false;
    if (!init) {
        CreateMeshTable();
        g_apMeshes[0]->SetName("xdata\\a.x");
        g_apMeshes[1]->SetName("textures\\t.tga");
        g_nMeshCount = 2;
        init = true;
    }
    FreeAllModelInstances();
    int kept = CreateModelInstance("xdata\\a.x", "none", 0, 0, 0, 0, 0, 0, 1);
    if (IsModelIndex(kept))
        GetModelInstance(kept)->m_iObjectType = 3;
    std::vector<char> text(data, data + size);
    LoadShortPlacementText(text.data(), text.size());
    for (int i = 0; i < MAX_MODEL_INSTANCES; ++i) {
        ModelInstance* m = GetModelInstance(i);
        if (m->m_bInUse && (m->m_iMesh < 0 || m->m_iMesh >= MAX_MESHES)) __builtin_trap();
    }
    if (IsModelIndex(kept) && GetModelInstance(kept)->m_iObjectType == 3 && !GetModelInstance(kept)->m_bInUse)
        __builtin_trap();
    if (g_iShortSameZ < 0 || g_iShortZChanges < 0) __builtin_trap();
    return 0;
}
