// Dressing the match scene: the two teams' kits on the outfield player textures, the shirt
// numbers a substitute brings on, and the level's optional objects.
#include <cstdio>
#include <cstring>

#include "engine/core/mesh.h"
#include "engine/core/model_instance.h"
#include "engine/core/options.h"
#include "engine/core/utils.h"
#include "engine/scene3d.h"
#include "Game/match/match_hud.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/substitutions.h"
#include "platform/win/debug.h"

namespace {

// The texture every outfield player of a team wears (the goalkeepers wear their own).
const char* const kKitSlot[2] = {"textures\\rplayer.tga", "textures\\yplayer.tga"};

}  // namespace

bool ApplyKit(int team)
{
    if (team != TEAM_A && team != TEAM_B)
        return false;
    const int kit = g_aiTeamKit[team];
    if (!IsValidKit(kit)) {
        DebugPrintf("Kits: team %d has kit %d, not one of the %d listed\n", team, kit, g_iKitCount);
        return false;
    }
    const char* file = g_aszKitFile[kit];
    const size_t len = strnlen(file, KIT_NAME_SIZE);
    char path[MAX_PATH_CHARS];
    if (len == 0 || len >= KIT_NAME_SIZE || std::snprintf(path, sizeof(path), "kit\\%s", file) >= (int)sizeof(path)) {
        DebugPrintf("Kits: kit %d has no usable file name\n", kit);
        return false;
    }
    // A kit that went missing leaves the shirts as they are rather than bare.
    if (!FileExists(path)) {
        DebugPrintf("Kits: %s is missing; team %d keeps its shirts\n", path, team);
        return false;
    }
    CMesh* slot = GetMesh(FindMeshByName(kKitSlot[team]));
    if (!slot)
        return false;   // the level has no such texture: nothing wears it
    slot->ReplaceTexture(SceneDevice(), path);
    return true;
}

void LoadKitTextures()
{
    if (!IsValidKit(g_aiTeamKit[0]) || !IsValidKit(g_aiTeamKit[1])) {
        DebugPrintf("Kits: kits %d and %d are not both among the %d listed; the shirts stay\n", g_aiTeamKit[0],
                    g_aiTeamKit[1], g_iKitCount);
        return;
    }
    ApplyKit(TEAM_A);
    ApplyKit(TEAM_B);
}

void CycleKit(int team, int step)
{
    if (KitListLength() == 0 || (team != TEAM_A && team != TEAM_B))
        return;
    // Never into the other side's kit: the two teams must tell apart on the pitch.
    g_aiTeamKit[team] = StepKitIndex(g_aiTeamKit[team], step, g_aiTeamKit[1 - team]);
    ApplyKit(team);
    SinkForceViewRefresh();
}

void ApplyNumberTextures()
{
    for (int p = 0; p < MATCH_PLAYERS; ++p) {
        if (p == GOALKEEPER_A || p == GOALKEEPER_B)
            continue;   // the goalkeepers' numbers are never shown
        const int slot = g_aPlayer[p].m_iNumberSlot;
        if (slot <= 0)
            continue;
        if (slot >= SQUAD_SIZE) {
            DebugPrintf("Numbers: player %d has number slot %d; his marker keeps its number\n", p, slot);
            continue;
        }
        if (!IsModelIndex(g_aPlayer[p].m_iNumberModel))
            continue;
        g_aModelInstances[g_aPlayer[p].m_iNumberModel].m_iTexture = g_aiNumberTexture[slot];
        SinkPlaceNumberMarker(p, 1);
    }
}

void ApplyOptionalObjects()
{
    const bool bShow = g_Options.m_bShowType31 != 0;
    for (ModelInstance& m : g_aModelInstances) {
        if (!m.m_bInUse || m.m_iObjectType != OBJECT_TYPE_OPTIONAL)
            continue;
        if (bShow) {
            m.m_bVisible = 1;
            MarkModelMoved(&m);
        } else {
            m.m_bVisible = 0;
        }
    }
    SinkForceViewRefresh();
}
