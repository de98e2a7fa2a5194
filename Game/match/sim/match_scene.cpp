// The match scene's models in their fixed creation order, the records' start values, the goal
// boxes and the kick-offs. Saved games store the model indices, so the order here is part of
// the save format: change nothing in it.
#include "Game/match/sim/match_scene.h"

#include <cstdio>
#include <cstring>

#include "engine/core/mathfn.h"
#include "engine/core/mesh.h"
#include "engine/core/model_instance.h"
#include "engine/core/options.h"
#include "engine/core/random.h"
#include "engine/core/utils.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/computer_opponent.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_orders.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/movement.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/sim_internal.h"
#include "Game/match/sim/substitutions.h"
#include "Game/match/sim/turn_cycle.h"

// Builds the match scene and puts both teams in place for a kick-off. MatchSceneInit clears the
// flow globals, creates the models in a fixed order, fills the player and ball records from them,
// then runs PrepareKickOff and LineUpForKickOff in that order. PrepareKickOff decides who plans
// and gives the players destinations, while LineUpForKickOff sets them on their places and hands
// the ball to the kicker. The two steps share g_iKickOffPhase, which carries the side kicking off
// from the first to the second. SceneModelsAfter works out by arithmetic the indices that the
// creation order gives, so it has to change whenever that order does.
const char* const MESH_PLAYER = "xdata\\player.x";
const char* const MESH_NUMBER = "xdata\\number.x";
const char* const MESH_ARROW_UP = "xdata\\arrowup.x";
const char* const MESH_ARROW = "xdata\\arrow.x";
const char* const MESH_BALL = "xdata\\ball.x";
const char* const MESH_ARROW_DOWN = "xdata\\arrowd.x";
const char* const MESH_SQUARE = "xdata\\squarecf.x";
const char* const MESH_ARROW_H = "xdata\\arrowh.x";
const char* const MESH_SKYDOME = "xdata\\skydome.x";
const char* const MESH_GOALBOX = "xdata\\goalbox.x";
const char* const MESH_POST_L = "xdata\\postl.x";
const char* const MESH_POST_R = "xdata\\postr.x";
const char* const MESH_CROSSBAR = "xdata\\crossbar.x";
const char* const LEVEL_PLACEMENT_FILE = "level\\football.obj";

int32_t g_iSkyDomeModel = MODEL_NONE;
int32_t g_iSelectionMarkerModel = MODEL_NONE;
int32_t g_iAimMarkerModel = MODEL_NONE;
// Eleven paths of 20 dots each, so the scene creates 220 of these models, all hidden at first.
int32_t g_aiPathDotModel[11][20];
int32_t g_aiPreviewDotModel[20];
int32_t g_aiPreviewTexture[3] = {MESH_NONE, MESH_NONE, MESH_NONE};
int32_t g_aiPathDotTexture[2] = {MESH_NONE, MESH_NONE};
uint8_t g_bKickOffPending = 0;
// Set to 1 at the end of model creation only when all 22 players and the ball got a valid model
// index. Missing markers, arrows or dots do not count against it.
uint8_t g_bSceneComplete = 0;

// The kicker stands on the centre spot and his mate 2 m beside him at the same x, on the halfway
// line.
static constexpr float KICK_OFF_SPOT_Z = 42.08f;
static constexpr float KICK_OFF_MATE_Z = 40.08f;
static constexpr float NUMBER_MARKER_HEIGHT = 1.27f;

// The teams face opposite ways and swap when g_iHalf is no longer 1. Player 9 gets 270 degrees in
// the first half and 90 afterwards; player 20 gets the reverse.
float KickOffHeading(int player)
{
    const bool bTeamA = player < TEAM_SIZE;
    if (g_iHalf == 1)
        return bTeamA ? 3.0f * K_HALF_PI : K_HALF_PI;
    return bTeamA ? K_HALF_PI : 3.0f * K_HALF_PI;
}

// "textures\noa.tga" with the letter a moved on by n.
static void NumberTextureName(char* out, size_t cap, int n)
{
    // n counts from 0, so 0 gives noa.tga and 10 gives nok.tga. The name takes 17 bytes with its
    // terminator, well inside the 32-byte buffers the callers pass.
    std::snprintf(out, cap, "textures\\no%c.tga", (char)('a' + n));
}

// Works one way only: true switches alpha blending or billboarding on, but false leaves the
// model's own setting alone. Likewise bVisible can hide a model but does not show one that is
// already hidden. An index outside the pool is skipped, so a marker that could not be created does
// no harm here.
static void SetFlags(int model, bool bAlpha, bool bBillboard, bool bVisible)
{
    if (!IsModelIndex(model))
        return;
    ModelInstance* m = GetModelInstance(model);
    if (bAlpha) m->m_bAlphaBlend = 1;
    if (bBillboard) m->m_bBillboard = 1;
    if (!bVisible) {
        m->m_bVisible = 0;
        m->m_bInView = 0;
    }
}

// Per-match flow state a previous match may have left behind: a new match starts from the values
// a fresh process has, so its play never depends on the match before it (and the two machines of
// a network match, which may have played different matches before, start alike).
static void ResetMatchFlow()
{
    g_iMatchState = STATE_OPEN_PLAY;
    g_bGoalPause = 0;
    g_fPhaseTimer = 0.0f;
    g_bMoveOvertime = 0;
    g_bKeepAway = 0;
    g_bRestartReady = 0;
    g_bRestartKickPending = 0;
    g_iPenaltySpot = 0;
    g_iLastZone = 0;
    g_iRestartTeam = 0;
    g_vRestartPoint = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    g_fKeepAwayRadius = 0.0f;
    g_iKeepAwayFirst = 0;
    g_iKeepAwayEnd = 0;
    g_bThrowIn = 0;
    g_bKickOrdered = 0;
    g_bKickAccurate = 0;
    g_iAimGoal = 0;
    // The same pair a player search answers when nobody qualifies, so no opponent counts as near
    // before the first real search.
    g_fNearestOpponentDist = SEARCH_NO_DISTANCE;
    g_iNearestOpponent = PLAYER_NONE;
    g_bAimMode = 0;
    g_bPowerDrag = 0;
    g_bFacingDrag = 0;
    // The owner and last touch are held as index + 1, so 0 means nobody. The last-selected entries
    // further down are plain indices instead: 9 and 20, the two sides' kick-off takers.
    g_iBallOwner = 0;
    g_iLastTouch = 0;
    g_iSetPieceTaker = 0;
    g_iPossession = 0;
    g_iLastKicker = 10;
    g_iLastScoringTeam = 0;
    g_aiScore[0] = g_aiScore[1] = 0;
    g_iAnimStartCursor = 0;
    g_aiLastSelected[0] = 9;
    g_aiLastSelected[1] = 20;
    g_fNetStepCarry = 0.0f;
    ResetComputerOpponent();
}

// Reads the indices the records hold now, in the same shape SceneModelsAfter fills by calculation,
// so the two results can be compared field by field.
void LiveSceneModels(SceneModels* pOut)
{
    for (int i = 0; i < MATCH_PLAYERS; ++i) {
        pOut->player[i] = g_aPlayer[i].m_iModel;
        pOut->number[i] = g_aPlayer[i].m_iNumberModel;
    }
    pOut->ball = g_Ball.m_iModel;
    pOut->marker = g_Ball.m_iMarkerModel;
}

// Assumes the level objects fill the indices below levelObjects and that each creation takes the
// next one. With 10 level objects the players are 10 to 31, the number markers 32, 35, 38 and so
// on up to 95, the ball 98 and its marker 99.
void SceneModelsAfter(int32_t levelObjects, SceneModels* pOut)
{
    // The order of the creations below: keep the two in step.
    constexpr int MODELS_PER_PLAYER = 3;   // number, jump arrow, facing arrow
    const int32_t first = levelObjects;
    for (int i = 0; i < MATCH_PLAYERS; ++i) {
        pOut->player[i] = first + i;
        // All 22 players come first, then three models per player with the number marker leading.
        // The two arrows that follow it are why the step is 3.
        pOut->number[i] = first + MATCH_PLAYERS + MODELS_PER_PLAYER * i;
    }
    pOut->ball = first + MATCH_PLAYERS * (1 + MODELS_PER_PLAYER);
    pOut->marker = pOut->ball + 1;
}

void MatchSceneInit()
{
    // Has to come first: the kick-off steps at the end of this function set the owner, possession
    // and selection again, and a later reset would wipe them.
    ResetMatchFlow();
    MATCH_SINK(pfnSceneView);
    g_Options.m_bTexture2Folder = 0;
    MATCH_SINK(pfnLoadLevelObjects);

    // The players.
    bool bComplete = true;
    for (int i = 0; i < MATCH_PLAYERS; ++i) {
        MatchPlayer& pl = g_aPlayer[i];
        const bool bTeamA = i < TEAM_SIZE;
        const char* tex = IsKeeper(i) ? "textures\\goaly.tga"
                        : (bTeamA ? "textures\\rplayer.tga" : "textures\\yplayer.tga");
        // Formations are stored as team A sees the pitch, so only x is mirrored for team B: a home
        // x of 20 becomes 98. The z value is used as it is for both sides.
        float x = bTeamA ? pl.m_fFormationX : FORMATION_MIRROR_X - pl.m_fFormationX;
        float h = bTeamA ? 3.0f * K_HALF_PI : K_HALF_PI;
        pl.m_iModel = CreateModelInstance(MESH_PLAYER, tex, x, 0.0f, pl.m_fFormationZ, 0.0f, h, 0.0f, MODEL_SCALE);
        if (!IsModelIndex(pl.m_iModel))
            bComplete = false;
    }

    MATCH_SINK(pfnLoadPlayerAnimations, GetModelInstance(g_aPlayer[0].m_iModel)->m_iMesh);

    // A second pass on purpose. Creating the markers inside the first loop would mix them with the
    // player models and shift every index after the first player.
    for (int i = 0; i < MATCH_PLAYERS; ++i) {
        MatchPlayer& pl = g_aPlayer[i];
        ModelInstance* m = PlayerModel(i);
        ResetPlayerMorphState(pl.m_iModel);
        m->m_iMorphSlot = ANIM_STAND;
        m->m_bCastShadow = 1;
        m->m_bShadowDirty = 1;
        m->m_fRadius *= 100.0f;
        pl.m_iPendingAction = 0;
        pl.m_iOrderKind = ORDER_NONE;
        // Destination and heading start equal to where he stands, so he has no move to make until
        // an order changes them.
        pl.m_vDestination = m->m_vPos;
        pl.m_fDestHeading = m->m_vRot.y;
        pl.m_vFacing = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        pl.m_fReserved = 0.0f;
        // At the normal scale of 0.027 the reach is 0.81 and the body height 1.647.
        pl.m_fReach = PLAYER_REACH_FACTOR * m->m_vScale.x;
        pl.m_fBodyHeight = PLAYER_HEIGHT_FACTOR * m->m_vScale.x;
        if (!IsModelIndex(pl.m_iModel)) {
            // Keep the rules' sizes even without a model.
            pl.m_fReach = PLAYER_REACH_FACTOR * MODEL_SCALE;
            pl.m_fBodyHeight = PLAYER_HEIGHT_FACTOR * MODEL_SCALE;
        }
        pl.m_iStunTurns = 0;
        pl.m_iContacts = 0;
        pl.m_iContactFrames = 0;
        pl.m_iSideStepCode = 0;
        pl.m_iWaitTurns = 0;
        std::memset(pl.m_abReserved200, 0, sizeof(pl.m_abReserved200));
        pl.m_bReserved204 = 1;
        std::memset(pl.m_abReserved205, 0, sizeof(pl.m_abReserved205));
        std::memset(pl.m_abReserved212, 0, sizeof(pl.m_abReserved212));
        pl.m_bOffside = 0;
        pl.m_fStamina = 100.0f;
        pl.m_fStaminaCap = 100.0f;
        // Each side starts with its first eleven squad slots: player 11 gets slot 0 and player 21
        // slot 10.
        pl.m_iSquadSlot = i < TEAM_SIZE ? i : i - TEAM_SIZE;

        char tex[32];
        NumberTextureName(tex, sizeof(tex), i % TEAM_SIZE);
        const D3DXVECTOR3 pos = m->m_vPos;
        // The marker is turned half a circle from the player's own heading and sits 1.27 above his
        // position.
        pl.m_iNumberModel = CreateModelInstance(MESH_NUMBER, tex, pos.x, pos.y + NUMBER_MARKER_HEIGHT, pos.z,
                                                0.0f, m->m_vRot.y + K_PI, 0.0f, 0.2f);
        pl.m_iNumberSlot = 0;
        if (IsKeeper(i))
            SetFlags(pl.m_iNumberModel, false, false, false);   // a keeper's number never shows
        g_aiJumpArrowModel[i] = CreateModelInstance(MESH_ARROW_UP, "textures\\markeru.tga", pos.x,
                                                    pl.m_fBodyHeight + 0.5f, pos.z, 0.0f, 0.0f, 0.0f, 0.37f);
        SetFlags(g_aiJumpArrowModel[i], true, true, false);
        g_aiFacingArrowModel[i] = CreateModelInstance(MESH_ARROW, "textures\\markeru.tga", pos.x,
                                                      pl.m_fBodyHeight + 0.2f, pos.z, 0.0f, 0.0f, 0.0f, 0.37f);
        SetFlags(g_aiFacingArrowModel[i], true, false, false);
    }

    // Covers the whole squad of both teams, so a substitute who comes on later also starts with
    // empty match figures.
    for (int t = 0; t < 2; ++t)
        for (int s = 0; s < SQUAD_SIZE; ++s)
            ClearPlayerStats(&g_aSquad[t][s].m_Match);

    // Indexed by squad slot rather than by player, so slot 3 finds nod.tga for either team.
    for (int j = 0; j < SQUAD_SIZE; ++j) {
        char tex[32];
        NumberTextureName(tex, sizeof(tex), j);
        g_aiNumberTexture[j] = FindMeshByName(tex);
    }

    // The ball and its marker.
    g_Ball.m_iModel = CreateModelInstance(MESH_BALL, "textures\\ball.tga", PITCH_CENTRE_X, BALL_REST_HEIGHT,
                                          PITCH_CENTRE_Z, 0.0f, 0.0f, 0.0f, MODEL_SCALE);
    if (!IsModelIndex(g_Ball.m_iModel))
        bComplete = false;
    {
        ModelInstance* b = BallModel();
        // The rules still read the ball's position and scale when its model is missing. Filling
        // them in by hand keeps the pickup radius at 4.9 x 0.027 = 0.1323 instead of depending on
        // whatever the instance holds.
        if (!IsModelIndex(g_Ball.m_iModel)) {
            b->m_vPos = D3DXVECTOR3(PITCH_CENTRE_X, BALL_REST_HEIGHT, PITCH_CENTRE_Z);
            b->m_vScale = D3DXVECTOR3(MODEL_SCALE, MODEL_SCALE, MODEL_SCALE);
        }
        b->m_bCastShadow = 1;
        b->m_bShadowDirty = 1;
        // Aim and destination both start at the ball itself and the curve and track at zero, so no
        // kick is described yet.
        g_Ball.m_vAim = b->m_vPos;
        g_Ball.m_vCurve = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        g_Ball.m_vDestination = b->m_vPos;
        g_Ball.m_vOrigin = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        g_Ball.m_vTrack = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        g_Ball.m_fBallHeading = b->m_vRot.y;
        g_Ball.m_fPickupRadius = BALL_RADIUS_FACTOR * b->m_vScale.x;
        g_Ball.m_iDragStartX = g_Ball.m_iDragStartY = 0;
        g_Ball.m_iDragEndX = g_Ball.m_iDragEndY = 0;
        g_Ball.m_iMarkerModel = CreateModelInstance(MESH_ARROW_DOWN, "textures\\markeru.tga", PITCH_CENTRE_X,
                                                    b->m_vPos.y + 2.5f, PITCH_CENTRE_Z, 0.0f, 0.0f, 0.0f, 0.5f);
        SetFlags(g_Ball.m_iMarkerModel, false, true, true);
    }

    // The order markers.
    g_iSelectionMarkerModel = CreateModelInstance(MESH_SQUARE, "textures\\marker.tga", g_afDefaultFormationX[0],
                                                  0.1f, g_afDefaultFormationZ[0], 0.0f, 0.0f, 0.0f, 1.0f);
    SetFlags(g_iSelectionMarkerModel, true, false, true);
    // These markers and dots are created after the ball and its arrow, so their number can change
    // without moving the indices SceneModelsAfter computes. Anything added before the ball would
    // move them.
    for (int k = 0; k < TEAM_SIZE; ++k) {
        g_aiDestMarkerModel[k] = CreateModelInstance(MESH_SQUARE, "textures\\markerx.tga", 0.0f, 0.1f, 0.0f,
                                                     0.0f, 0.0f, 0.0f, 1.0f);
        SetFlags(g_aiDestMarkerModel[k], true, false, false);
    }
    g_iAimMarkerModel = CreateModelInstance(MESH_SQUARE, "textures\\markerxr.tga", 0.0f, 0.1f, 0.0f,
                                            0.0f, 0.0f, 0.0f, 1.0f);
    SetFlags(g_iAimMarkerModel, true, false, false);
    for (int k = 0; k < 11; ++k)
        for (int j = 0; j < 20; ++j) {
            g_aiPathDotModel[k][j] = CreateModelInstance(MESH_SQUARE, "textures\\markerm.tga", 0.0f, 0.1f, 0.0f,
                                                         0.0f, 0.0f, 0.0f, 0.5f);
            SetFlags(g_aiPathDotModel[k][j], true, false, false);
        }
    for (int j = 0; j < 20; ++j) {
        g_aiPreviewDotModel[j] = CreateModelInstance(MESH_ARROW_H, "textures\\markermp.tga", 0.0f, 0.1f, 0.0f,
                                                     0.0f, 0.0f, 0.0f, 0.25f);
        SetFlags(g_aiPreviewDotModel[j], true, false, false);
    }

    // Texture slots, the sky and the goals.
    g_iShadowTextureMesh = FindMeshByName("textures\\shadow.tga");
    g_aiPreviewTexture[0] = FindMeshByName("textures\\markermq.tga");
    g_aiPreviewTexture[1] = FindMeshByName("textures\\markermr.tga");
    g_aiPreviewTexture[2] = FindMeshByName("textures\\markermp.tga");
    // Shares the third preview texture, so it must come after that lookup.
    g_aiPathDotTexture[0] = g_aiPreviewTexture[2];
    g_aiPathDotTexture[1] = FindMeshByName("textures\\markerm.tga");
    // Nothing in this function creates the sky or the goal parts. They are searched for by mesh
    // among the models already present, so the level objects have to be loaded by now.
    g_iSkyDomeModel = FindModelByMesh(MESH_SKYDOME);
    g_aiGoalModel[0] = FindModelByMesh(MESH_GOALBOX);
    g_aiGoalModel[1] = FindNthModelByMesh(MESH_GOALBOX, 2);
    // Entries 2 to 4 hold the first left post, right post and crossbar found, and 5 to 7 the
    // second of each. Entries 0 and 1 are the two goal boxes.
    g_aiGoalModel[2] = FindModelByMesh(MESH_POST_L);
    g_aiGoalModel[3] = FindModelByMesh(MESH_POST_R);
    g_aiGoalModel[4] = FindModelByMesh(MESH_CROSSBAR);
    g_aiGoalModel[5] = FindNthModelByMesh(MESH_POST_L, 2);
    g_aiGoalModel[6] = FindNthModelByMesh(MESH_POST_R, 2);
    g_aiGoalModel[7] = FindNthModelByMesh(MESH_CROSSBAR, 2);
    ComputeGoalBoxes();
    for (int i = 0; i < GOAL_MODELS; ++i)
        SetModelVisible(g_aiGoalModel[i], 0);

    // Clock and match flags.
    ResetMatchClock();
    g_iCoinToss = 0;
    g_iKickKind = -1;
    g_aiGoalTeam[0] = 0;
    g_aiGoalTeam[1] = TEAM_A;
    g_aiGoalTeam[2] = TEAM_B;

    // A missing model does not end the set-up early: the rest still runs, and this flag is what
    // records the failure.
    g_bSceneComplete = bComplete ? 1 : 0;
    if (!bComplete)
        DebugLog("Match scene: player or ball model missing; the match will not run");

    // The first kick-off: a friendly always starts with team A.
    int r = (g_iGameMode == 1 || g_iGameMode == 2) ? Random(2) : 0;
    if (r == 1) {
        // The argument names the side that scored, and the other side kicks off. Nobody has scored
        // here, so 0 is simply the way to give team B the first kick-off.
        PrepareKickOff(0);
        g_iKickOffPhase = PHASE_B_PLANS;
        g_iCoinToss = 1;
    } else {
        PrepareKickOff(1);
        g_iKickOffPhase = PHASE_A_PLANS;
        g_iCoinToss = 0;
    }
    // Must follow PrepareKickOff, which clears the ball owner and possession. In the reverse order
    // the match would start with nobody on the ball.
    LineUpForKickOff();

    g_iLastTouch = g_iBallOwner;
    if (g_iBallOwner > 0)
        PutBallAtFeet(g_iBallOwner - 1);
    SinkUpdatePassPreview(1);
    SinkUpdatePathMarkers(1);
    SinkForceViewRefresh();
    // The selection ends on player 9 even when team B kicks off and the line-up had selected 20.
    // The kick-off receiver was already worked out from the earlier selection and stays as it was.
    g_iSelectedPlayer = 9;
    MATCH_SINK(pfnShowSelectionMarker, 9);
    MATCH_SINK(pfnRefreshSelectedMarkers);
    SinkPlaceAllNumberMarkers(1);
    MATCH_SINK(pfnLoadKitTextures);
    MATCH_SINK(pfnApplyOptionalObjects);

    g_aiInjuries[0] = g_aiInjuries[1] = 0;
    ResetSubstitutions();
    SinkShowPhaseText();
}

// Takes 1 when team B scored, which gives team A the kick-off; any other value gives it to team B.
// The ball goes to the centre at once, but the players only get destinations here and keep their
// present positions until they walk or LineUpForKickOff places them.
void PrepareKickOff(int iScoringTeam)
{
    g_iPhase = iScoringTeam == 1 ? PHASE_A_PLANS : PHASE_B_PLANS;
    g_iKickOffPhase = g_iPhase;
    SinkShowPhaseText();
    SinkShowButtonPair(ITEM_PASS_CAPTION, 0);

    for (int i = 0; i < MATCH_PLAYERS; ++i) {
        MatchPlayer& pl = g_aPlayer[i];
        ModelInstance* m = PlayerModel(i);
        pl.m_vDestination = D3DXVECTOR3(GetFormationX(i), 0.0f, GetFormationZ(i));
        MarkModelMoved(m);
        pl.m_iPendingAction = 0;
        pl.m_fDestHeading = m->m_vRot.y;
    }

    ModelInstance* b = BallModel();
    b->m_vPos = D3DXVECTOR3(PITCH_CENTRE_X, BALL_REST_HEIGHT, PITCH_CENTRE_Z);
    b->m_vRot.y = 0.0f;
    MarkModelMoved(b);
    PlaceBallMarker();
    g_Ball.m_vAim = b->m_vPos;
    g_Ball.m_vDestination = b->m_vPos;
    g_Ball.m_fBallHeading = b->m_vRot.y;
    // The ball belongs to nobody between this step and the line-up, which names the kicker as
    // owner.
    g_iBallOwner = 0;
    g_iPossession = 0;

    const int kicker = g_iPhase == PHASE_A_PLANS ? 9 : 20;
    // Replaces the formation destinations the loop above gave these two, so it has to stay after
    // the loop.
    g_aPlayer[kicker].m_vDestination = D3DXVECTOR3(PITCH_CENTRE_X, 0.0f, KICK_OFF_SPOT_Z);
    g_aPlayer[kicker + 1].m_vDestination = D3DXVECTOR3(PITCH_CENTRE_X, 0.0f, KICK_OFF_MATE_Z);

    g_iLastTouch = 0;
    SinkUpdatePassPreview(1);
    SinkUpdatePathMarkers(1);
    SinkForceViewRefresh();

    g_aiLastSelected[0] = 9;
    g_aiLastSelected[1] = 20;
    g_iSelectedPlayer = 9;
    MATCH_SINK(pfnShowSelectionMarker, 9);
    MATCH_SINK(pfnRefreshSelectedMarkers);

    g_bGoalPause = 0;
    ResumeOpenPlay();
    g_bKickOffPending = 1;
    g_iKickOffReceiver = g_iSelectedPlayer + 2;
    ShowStateBanner();
    SinkPlaceAllNumberMarkers(1);
    g_fPhaseTimer = 0.0f;
    MATCH_SINK(pfnCameraKickOffTargets);
}

// Moves everyone straight to his place whatever distance is left to walk, and makes each
// destination equal to the position so that nobody sets off again. It reads g_iKickOffPhase, which
// must already hold the side kicking off.
void LineUpForKickOff()
{
    g_bKickOrdered = 0;
    for (int i = 0; i < MATCH_PLAYERS; ++i) {
        MatchPlayer& pl = g_aPlayer[i];
        ModelInstance* m = PlayerModel(i);
        // On the ground at the place: a jump left over from the walk back must not survive.
        m->m_vPos = D3DXVECTOR3(GetFormationX(i), 0.0f, GetFormationZ(i));
        m->m_vRot.y = KickOffHeading(i);
        MarkModelMoved(m);
        m->m_iMorphSlot = ANIM_STAND;
        pl.m_iPendingAction = 0;
        pl.m_vDestination = m->m_vPos;
        pl.m_fDestHeading = m->m_vRot.y;
    }

    int kicker;
    // Only this branch writes g_iPhase. For team A's kick-off the phase stays as it was on entry.
    if (g_iKickOffPhase == PHASE_B_PLANS) {
        g_iPhase = PHASE_B_PLANS;
        kicker = 20;
        g_iPossession = POSSESSION_B;
    } else {
        kicker = 9;
        g_iPossession = POSSESSION_A;
    }
    // Stored as index + 1: 10 for player 9, 21 for player 20.
    g_iBallOwner = kicker + 1;
    const D3DXVECTOR3 spots[2] = {D3DXVECTOR3(PITCH_CENTRE_X, 0.0f, KICK_OFF_SPOT_Z),
                                  D3DXVECTOR3(PITCH_CENTRE_X, 0.0f, KICK_OFF_MATE_Z)};
    // Overrides the formation places of the kicker and his mate. Their headings from the loop
    // above are kept.
    for (int k = 0; k < 2; ++k) {
        ModelInstance* m = PlayerModel(kicker + k);
        m->m_vPos = spots[k];
        MarkModelMoved(m);
        g_aPlayer[kicker + k].m_vDestination = spots[k];
    }

    SortByBallDistance();
    g_iLastTouch = g_iBallOwner;
    // Takes the plain player index, unlike g_iBallOwner, which is one higher.
    PutBallAtFeet(kicker);
    SinkUpdatePassPreview(1);
    SinkUpdatePathMarkers(1);
    SinkForceViewRefresh();

    g_iSelectedPlayer = kicker;
    MATCH_SINK(pfnShowSelectionMarker, kicker);
    MATCH_SINK(pfnRefreshSelectedMarkers);

    g_bKickOffPending = 1;
    // The receiver is the player after the kicker, held as index + 1, hence the 2: kicker 9 gives
    // 11, which is player 10, and kicker 20 gives 22, which is player 21. It depends on the
    // selection having just been set to the kicker.
    g_iKickOffReceiver = g_iSelectedPlayer + 2;
    SinkPlaceAllNumberMarkers(1);
    ShowStateBanner();
    SinkShowPhaseText();
    SinkPlaySound(MATCH_SOUND_WHISTLEL);

    // Team B's kick-off against the computer is its 0.25 s planning phase: the turn buttons are
    // off, as the phase change would have set them.
    if (g_iPhase == PHASE_B_PLANS && g_iHumanPlayers == 1) {
        SinkHideSprite(102);
        SinkHideSprite(100);
        SinkHideSprite(ITEM_SUB_CAPTION);
        SinkHideSprite(ITEM_SUB_PICTURE);
        SinkSetClickable(1002, 0);
        SinkSetClickable(1000, 0);
    }
}
