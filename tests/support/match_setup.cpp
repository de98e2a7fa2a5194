// The match's shared set-up and clean-up (no test framework here, so benchmarks use it too).
#include "tests/support/match_test.h"

#include "engine/app.h"
#include "engine/core/mesh.h"
#include "engine/core/model_instance.h"
#include "engine/core/options.h"
#include "engine/core/random.h"
#include "engine/scene3d.h"
#include "engine/screens.h"
#include "Game/match/match_screen.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/squads.h"

#include <cstring>

void PrepareTestFriendly()
{
    ResetMatchSinks();
    g_bNetworkGame = 0;
    g_bIsHost = 0;
    g_iHumanPlayers = 2;
    g_iGameMode = 0;
    g_bLoadOnStart = 0;
    g_bDebugFixedStep = 0;
    g_Options.m_bOverheadView = 0;
    // The default teams are made before their squads are copied to the pitch, one call a side.
    CreateDefaultTeams();
    CopySquadToPitch(0, 0);
    CopySquadToPitch(1, 1);
}

void FreeMatchScene()
{
    g_Options.m_bOverheadView = 0;
    // Assigning a fresh value clears all the hooks at once, including any added to the struct
    // later.
    g_MatchScreenHooks = MatchScreenHooks{};
    ResetMatchSinks();
    g_bScene3D = 0;
    // Instances refer to meshes by index, so they go before the mesh table.
    FreeAllModelInstances();
    FreeAllMorphFrames();
    ReleaseScene3D();
    FreeAllMeshes();
}


void UseTestKits()
{
    // Clearing the whole table keeps names of an earlier, longer list from staying behind the
    // third entry.
    std::memset(g_aszKitFile, 0, sizeof(g_aszKitFile));
    std::strcpy(g_aszKitFile[0], "kitbbpb.tga");
    std::strcpy(g_aszKitFile[1], "kitwwpw.tga");
    std::strcpy(g_aszKitFile[2], "kitrwpr.tga");
    g_iKitCount = 3;
    // Indices start at 0, so 2 picks kitrwpr.tga and 1 picks kitwwpw.tga.
    g_aiTeamKit[0] = 2;
    g_aiTeamKit[1] = 1;
}

void ForgetTestKits()
{
    // The names stay in g_aszKitFile; the zero count is what empties the list.
    g_iKitCount = 0;
    g_aiTeamKit[0] = 0;
    g_aiTeamKit[1] = 1;
}
