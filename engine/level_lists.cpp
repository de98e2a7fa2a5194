// The level lists: "level\e_mesh.txt" (models) and "level\e_tex.txt" (pictures) fill the mesh
// table in order, one frame drawn after each file so the loading screen's progress moves.
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/app.h"
#include "engine/core/options.h"
#include "engine/core/texts.h"
#include "engine/core/utils.h"
#include "engine/scene3d.h"

static HRESULT DefaultStepFrame() { return GameAppExists() ? g_App.StepFrame() : S_OK; }
static void DefaultSleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

HRESULT (*g_pfnLevelStepFrame)() = DefaultStepFrame;
void (*g_pfnLevelSleep)(int ms) = DefaultSleep;

// Load counters: the application's, or these when there is none (tests, tools).
static int32_t s_iUnitsTotal, s_iUnitsDone, s_iListsLeft;
static uint8_t s_bComplete;
static int32_t& UnitsTotal() { return GameAppExists() ? g_App.m_iLoadUnitsTotal : s_iUnitsTotal; }
static int32_t& UnitsDone() { return GameAppExists() ? g_App.m_iLoadUnitsDone : s_iUnitsDone; }
static int32_t& ListsLeft() { return GameAppExists() ? g_App.m_iLoadListsLeft : s_iListsLeft; }
static uint8_t& LoadComplete() { return GameAppExists() ? g_App.m_bLoadComplete : s_bComplete; }

LevelLoadState GetLevelLoadState() { return {UnitsTotal(), UnitsDone(), ListsLeft(), LoadComplete()}; }

void SetLevelLoadState(const LevelLoadState& s)
{
    UnitsTotal() = s.total;
    UnitsDone() = s.done;
    ListsLeft() = s.listsLeft;
    LoadComplete() = s.complete;
}

int SplitLevelList(const char* pText, size_t uLength, void (*fn)(const char* name, void* user), void* user)
{
    int count = 0;
    size_t i = 0;
    while (i < uLength) {
        size_t s = i;
        while (i < uLength && pText[i] != '\r') ++i;
        if (i >= uLength) break;   // no CR after it: not a name
        size_t len = i - s;
        // Skip the run of line breaks after the name.
        while (i < uLength && (pText[i] == '\r' || pText[i] == '\n')) ++i;
        if (len >= MAX_PATH_CHARS) {
            std::string shown(pText + s, 40);
            DebugLogArg("Level list name too long:", shown.c_str());
            continue;
        }
        std::string name(pText + s, len);
        ++count;
        if (fn) fn(name.c_str(), user);
    }
    return count;
}

static void CollectName(const char* pszName, void* user)
{
    static_cast<std::vector<std::string>*>(user)->push_back(pszName);
}

bool LoadLevelListName(const char* pszName)
{
    if (g_nMeshCount < 0 || g_nMeshCount >= MAX_MESHES) {
        DebugLogArg("Mesh table full, not loaded:", pszName);
        return false;
    }
    CMesh* m = GetMesh(g_nMeshCount);
    if (!m) return false;
    size_t len = std::strlen(pszName);
    if (len == 0) return false;   // an empty first name loads nothing
    char name[MAX_PATH_CHARS];
    CopyString(name, pszName, sizeof name);
    bool model = name[len - 1] == 'x';
    HRESULT hr;
    if (model) {
        hr = m->LoadModelFile(SceneDevice(), name);
    } else {
        // The texture2 folder, by the same rule as the lookups.
        MeshLookupName(name, sizeof name, pszName);
        hr = m->LoadPictureMesh(SceneDevice(), name);
    }
    if (FAILED(hr)) {
        DebugLogArg(GetText(model ? 1 : 2), name);
        return false;
    }
    ++g_nMeshCount;
    ++UnitsDone();
    return true;
}

bool RestoreLevelSlot(int slot)
{
    CMesh* m = GetMesh(slot);
    if (!m || FAILED(m->RestoreDeviceMesh(SceneDevice())))
        return false;
    ++UnitsDone();
    return true;
}

bool ReadLevelListNames(const char* pszList, std::vector<std::string>* pNames)
{
    int32_t size = 0;
    void* block = ReadWholeFile(pszList, &size);
    if (!block || size <= 0) {
        if (block) FreeWholeFile(block);
        return false;
    }
    SplitLevelList(static_cast<const char*>(block), static_cast<size_t>(size), CollectName, pNames);
    FreeWholeFile(block);
    return true;
}

HRESULT LoadLevelList(const char* pszList, uint8_t bCountOnly)
{
    // The names are copied out first: the frames run while loading may read files of their own.
    std::vector<std::string> names;
    if (!ReadLevelListNames(pszList, &names))
        return FWERR_MEDIA_3D;
    if (bCountOnly) {
        UnitsTotal() += 2 * static_cast<int32_t>(names.size());
        return S_OK;
    }
    for (const std::string& name : names) {
        if (LoadLevelListName(name.c_str())) {
            g_pfnLevelSleep(10);
            g_pfnLevelStepFrame();
        }
    }
    if (--ListsLeft() > 0) return S_OK;
    for (int i = 0; i < MAX_MESHES; ++i) {
        if (RestoreLevelSlot(i)) {
            g_pfnLevelSleep(10);
            g_pfnLevelStepFrame();
        }
    }
    LoadComplete() = 1;
    return S_OK;
}
