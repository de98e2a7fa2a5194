#include "tests/support/level.h"

#include "engine/core/mesh.h"
#include "engine/core/model_instance.h"
#include "engine/scene3d.h"

void LoadMatchLevelLists()
{
    g_pfnLevelStepFrame = []() -> HRESULT { return S_OK; };
    g_pfnLevelSleep = [](int) {};
    FreeAllModelInstances();
    FreeAllMeshes();
    SetLevelLoadState({0, 0, 2, 0});
    LoadLevelList("level\\e_mesh.txt", 1);
    LoadLevelList("level\\e_tex.txt", 1);
    LevelLoadState st = GetLevelLoadState();
    st.done = 0;
    SetLevelLoadState(st);
    g_nMeshCount = 0;
    LoadLevelList("level\\e_mesh.txt", 0);
    LoadLevelList("level\\e_tex.txt", 0);
}
