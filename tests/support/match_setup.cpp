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
#include "Game/match/sim/squads.h"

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
    CreateDefaultTeams();
    CopySquadToPitch(0, 0);
    CopySquadToPitch(1, 1);
}

void FreeMatchScene()
{
    g_Options.m_bOverheadView = 0;
    g_MatchScreenHooks = MatchScreenHooks{};
    ResetMatchSinks();
    g_bScene3D = 0;
    FreeAllModelInstances();
    FreeAllMorphFrames();
    ReleaseScene3D();
    FreeAllMeshes();
}

