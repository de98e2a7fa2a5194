// fuzz-libs: kengine
// The placement file: any text places what it names and never more than the pool holds.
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
    std::vector<char> text(data, data + size);
    LoadLevelObjectsText(text.data(), text.size());
    for (int i = 0; i < MAX_MODEL_INSTANCES; ++i) {
        ModelInstance* m = GetModelInstance(i);
        // A record may name any slot (a picture slot, even an empty slot by its default name),
        // but never one outside the table.
        if (m->m_bInUse && (m->m_iMesh < 0 || m->m_iMesh >= MAX_MESHES)) __builtin_trap();
    }
    // The level lists' name splitter over the same bytes.
    SplitLevelList(text.data(), text.size(), nullptr, nullptr);
    return 0;
}
