// A headless match for tests and the benchmark: mesh slots with the boxes the scene looks up, the
// level's goal objects placed by hand (nets, posts and bars where the real level must put them),
// the engine's morph timing over the frame counts and durations of the game's player animations,
// and either the computer opponent planning both sides (the game's own planning and kick-off
// pass) or a scripted planner that gives both sides orders through the order entry points, as the
// mouse would. Header-only so the benchmark can use it too.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/mesh.h"
#include "engine/core/model_instance.h"
#include "engine/core/morph_timing.h"
#include "engine/core/random.h"
#include "engine/core/texts.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/ball_zones.h"
#include "Game/match/sim/computer_carrier.h"
#include "Game/match/sim/computer_opponent.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_io.h"
#include "Game/match/sim/match_orders.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/movement.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/squads.h"
#include "Game/match/sim/substitutions.h"
#include "Game/match/sim/turn_cycle.h"

namespace headless {

constexpr float STEP = 1.0f / 30.0f;

// A box-shaped mesh slot (8 corner vertices) under the given name.
inline int AddBoxMesh(const char* name, D3DXVECTOR3 lo, D3DXVECTOR3 hi)
{
    int slot = g_nMeshCount++;
    CMesh* m = g_apMeshes[slot];
    m->SetName(name);
    MeshVertex v[8];
    for (int c = 0; c < 8; ++c)
        v[c] = MeshVertex(D3DXVECTOR3((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z),
                          D3DXVECTOR3(0, 1, 0), 0, 0);
    m->SetOwnGeometry(v, 8, nullptr, 0);
    return slot;
}

// Every model and texture name the match scene asks for.
inline void RegisterMeshes()
{
    DeleteMeshTable();
    CreateMeshTable();
    g_nMeshCount = 0;
    const D3DXVECTOR3 z(0, 0, 0);
    AddBoxMesh("xdata\\player.x", D3DXVECTOR3(-10, 0, -10), D3DXVECTOR3(10, 61, 10));
    for (const char* n : {"xdata\\number.x", "xdata\\arrowup.x", "xdata\\arrow.x", "xdata\\arrowd.x",
                          "xdata\\squarecf.x", "xdata\\arrowh.x", "xdata\\skydome.x"})
        AddBoxMesh(n, D3DXVECTOR3(-1, 0, -1), D3DXVECTOR3(1, 1, 1));
    AddBoxMesh("xdata\\ball.x", D3DXVECTOR3(-4.9f, -4.9f, -4.9f), D3DXVECTOR3(4.9f, 4.9f, 4.9f));
    // Goal pieces in their own frame; the level places them (see PlaceGoals).
    AddBoxMesh("xdata\\goalbox.x", z, D3DXVECTOR3(2.04f, 2.56f, 7.34f));
    AddBoxMesh("xdata\\postl.x", D3DXVECTOR3(-0.06f, 0, -0.12f), D3DXVECTOR3(0.06f, 2.56f, 0));
    AddBoxMesh("xdata\\postr.x", D3DXVECTOR3(-0.06f, 0, 0), D3DXVECTOR3(0.06f, 2.56f, 0.12f));
    AddBoxMesh("xdata\\crossbar.x", D3DXVECTOR3(-0.06f, 2.44f, 0), D3DXVECTOR3(0.06f, 2.56f, 7.34f));
    for (const char* n : {"textures\\goaly.tga", "textures\\rplayer.tga", "textures\\yplayer.tga",
                          "textures\\markeru.tga", "textures\\ball.tga", "textures\\marker.tga",
                          "textures\\markerx.tga", "textures\\markerxr.tga", "textures\\markerm.tga",
                          "textures\\markermp.tga", "textures\\markermq.tga", "textures\\markermr.tga",
                          "textures\\shadow.tga"})
        AddBoxMesh(n, z, z);
    for (int j = 0; j < 16; ++j) {
        char n[32];
        std::snprintf(n, sizeof(n), "textures\\no%c.tga", 'a' + j);
        AddBoxMesh(n, z, z);
    }
}

// The level's goal objects: nets behind the lines (x 2.43-4.47 and 114.51-116.58, z 38.31-45.65),
// posts at z 38.31 and 45.65 on the lines, bars on top.
inline void PlaceGoals()
{
    CreateModelInstance("xdata\\skydome.x", "", 59.47f, 0, 42.08f, 0, 0, 0, 1.0f);
    CreateModelInstance("xdata\\goalbox.x", "", 2.43f, 0, 38.31f, 0, 0, 0, 1.0f);
    CreateModelInstance("xdata\\goalbox.x", "", 114.54f, 0, 38.31f, 0, 0, 0, 1.0f);
    for (float x : {4.5f, 114.55f}) {
        CreateModelInstance("xdata\\postl.x", "", x, 0, 38.31f, 0, 0, 0, 1.0f);
        CreateModelInstance("xdata\\postr.x", "", x, 0, 45.65f, 0, 0, 0, 1.0f);
        CreateModelInstance("xdata\\crossbar.x", "", x, 0, 38.31f, 0, 0, 0, 1.0f);
    }
}

// The frame counts and durations (in units of the slot's frame scale) of the twelve player
// animations as tools/assetgen writes them into xdata\*.anx, which the game loads into the
// morph tables.
inline void LoadPlayerMorphTiming()
{
    static const std::vector<int> s_aDurations[12] = {
        {12, 12, 12, 12, 12, 12, 12, 12},            // stand
        {4, 4, 4, 4, 4, 4, 4, 4},                    // run
        {3, 3, 3, 3, 3, 3, 3, 3},                    // pass
        {3, 3, 40},                                  // jump
        {1},                                         // tackle
        {3, 3, 3, 3, 3, 3, 3, 3, 3, 3},              // shoot
        {4, 40},                                     // volley
        {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},        // celebrate
        {4, 4, 4, 4, 4, 4, 4, 4, 4, 4},              // throw-in
        {2, 3, 10, 60},                              // goalkeeper dives
        {2, 3, 10, 60},
        {6, 6, 6, 6, 6, 6, 6, 6}};                   // turn
    for (int s = 0; s < MORPH_SLOTS; ++s) {
        g_anMorphFrames[s] = s < 12 ? (int)s_aDurations[s].size() : 0;
        for (int f = 0; f < MORPH_MAX_FRAMES; ++f)
            g_aiMorphDuration[f][s] = (s < 12 && f < (int)s_aDurations[s].size()) ? s_aDurations[s][f] : 0;
    }
}

// The engine's morph step on the match's frame time, over the models that morph in a match (the
// 22 players), as the match screen's effects step runs it over the whole pool.
inline void AdvanceMorphs()
{
    const float dt = g_fMatchFrameTime;
#pragma GCC unroll 22
    for (int p = 0; p < MATCH_PLAYERS; ++p) {
        const int model = g_aPlayer[p].m_iModel;
        if (model >= 0 && model < MAX_MODEL_INSTANCES)
            AdvanceMorphInstance(&g_aModelInstances[model], dt);
    }
}

struct Counters {
    int turns[2] = {};          // planning turns each side has had
    int sounds[16] = {};
    int events[32] = {};
    int screen = -1;
    int frames = 0;
    int movementFrames = 0;     // frames run in phase 1 or 3 (the walk back's included)
    int movementPhases = 0;     // movement phases begun (the walk back's not counted)
    int lastPhase = -1;
    int goals = 0, throwIns = 0, corners = 0, goalKicks = 0, offsides = 0, fouls = 0;
    int lastState = 0;
    int64_t planNs = 0;         // time spent in the computer's planning (both sides)
    int planTurns = 0;
};
inline Counters g_Count;

// The computer's turn for a side, its time counted (figures only; nothing depends on it).
inline void TimedComputerTurn(int side)
{
    const auto t0 = std::chrono::steady_clock::now();
    PlanComputerTurnFor(AiSideOf(side));
    g_Count.planNs += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
    g_Count.planTurns++;
}

inline void InstallRecorders()
{
    ResetMatchSinks();
    g_MatchSinks.pfnPlaySound = [](int s) { if (s >= 0 && s < 16) g_Count.sounds[s]++; };
    g_MatchSinks.pfnShowMatchMessage = [](int e, int, int) { if (e >= 0 && e < 32) g_Count.events[e]++; };
    g_MatchSinks.pfnSwitchScreen = [](int s) { g_Count.screen = s; };
    g_MatchSinks.pfnLoadLevelObjects = PlaceGoals;
    g_MatchSinks.pfnAdvanceEffects = AdvanceMorphs;
    // The computer opponent's steps of the turn cycle, as the game installs them.
    g_MatchSinks.pfnPlanComputerTurn = [] { TimedComputerTurn(TEAM_B); };
    g_MatchSinks.pfnExecuteQueuedPass = ExecuteQueuedPass;
    g_MatchSinks.pfnLandAllPlayers = LandAllPlayers;
}

// The language texts the simulation fetches on every turn and kick (the clock, the kick traces),
// at their numbers, as the game has them loaded; the rest of the table is empty texts.
inline void LoadMatchTexts()
{
    static const std::pair<int, const char*> s_aTexts[] = {
        {485, "Kick kind"}, {486, "Kick accurate"}, {487, "Kick inaccurate"}, {488, "00"},
        {489, "0"}, {490, ":"}, {491, "00"}, {492, "0"}, {493, "AI shot, rating 3"},
        {494, "AI shot, rating 2, forward"}, {495, "AI shot, rating 2, midfielder"},
        {496, "AI shot, rating 2, other"}, {497, "AI shot, rating 1, forward"},
        {498, "AI shot, rating 1, midfielder"}, {499, "AI shot, rating 1, other"},
        {500, "AI pass from the goal line"}, {501, "AI defender passes in own half"},
        {502, "AI dribble, space ahead"}, {503, "AI shot under pressure"}, {504, "AI pass under pressure"},
        {505, "AI shot after waiting"}, {506, "AI pass after waiting"}, {507, "AI dribble and side step"},
        {508, "AI pass line blocked"}};
    std::string buf;
    for (int id = 0; id <= 508; ++id) {
        const char* text = "";
        for (const auto& t : s_aTexts)
            if (t.first == id) text = t.second;
        buf += "T" + std::to_string(id) + " \"" + text + "\"\n";
    }
    InitTextResources();
    LoadTextResourceFromMemory(buf.data(), buf.size(), "match texts");
}

// Who plans: the computer opponent for both sides (team B through the turn cycle, as against one
// human; team A by the same planner at once), or the script below for both.
enum class Planner { Computer, Scripted };
inline Planner g_Planner = Planner::Computer;

// A fresh match: squads, scene, kick-off.
inline void SetUpMatch(uint32_t seed, int minutesPerHalf, Planner planner = Planner::Computer)
{
    g_Count = Counters{};
    g_Planner = planner;
    LoadPlayerMorphTiming();
    LoadMatchTexts();
    RegisterMeshes();
    InstallRecorders();
    SeedRandom(seed);
    g_bNetworkGame = 0;
    g_bSharedRandom = 0;
    g_iHumanPlayers = planner == Planner::Computer ? 1 : 2;
    g_iGameMode = 0;
    g_iMinutesPerHalf = minutesPerHalf;
    CreateDefaultTeams();
    CopySquadToPitch(0, 0);
    CopySquadToPitch(1, 1);
    FreeAllModelInstances();
    MatchSceneInit();
    ResetMatchClocks();
    g_bInMatch = 1;
    g_bMatchRunning = 1;
}

// ---- The scripted planner ----

inline float GoalLineX(int side) { return SideAttacksLowX(side) ? PITCH_GOAL_LINE_LOW_X : PITCH_GOAL_LINE_HIGH_X; }

// A move order that does not walk into a body: every contact stops a runner where he was, so a
// player heading straight at one who stands in his way (or who walks the other way into him)
// would stop there turn after turn. Like a human, the script goes round: the first body within
// touching distance of the path gets a waypoint beside it, or a step aside when it is already
// close. The other side's ball carrier is run at, not round.
inline void SteerMove(int p, float tx, float tz, int turn)
{
    SteerRoundBodies(p, &tx, &tz, turn);
    OrderMove(p, tx, tz);
}

inline void PlanSide(int side, int turn)
{
    const int first = side * 11;
    const D3DXVECTOR3 ball = BallPos();
    const float goalX = GoalLineX(side);
    const float dirX = goalX < PITCH_CENTRE_X ? -1.0f : 1.0f;
    const int owner = g_iBallOwner - 1;

    // The two nearest chase the ball (tackles and pick-ups), the rest hold a shape around it.
    int nearest[2] = {-1, -1};
    float best[2] = {1e9f, 1e9f};
    for (int p = first + 1; p < first + 11; ++p) {
        float d = PointDistanceXZ(PlayerPos(p), ball);
        if (d < best[0]) { best[1] = best[0]; nearest[1] = nearest[0]; best[0] = d; nearest[0] = p; }
        else if (d < best[1]) { best[1] = d; nearest[1] = p; }
    }
    // At a restart the side that must keep away goes home instead of blocking the taker, and the
    // side awarded it sends its nearest player to take it.
    const bool bRestart = IsRestartState(g_iMatchState);
    const bool bKeepAway = bRestart && g_iRestartTeam != side;
    for (int p = first; p < first + 11; ++p) {
        if (p == owner)
            continue;
        float hx = GetFormationX(p), hz = GetFormationZ(p);
        if (bKeepAway) {
            SteerMove(p, hx, hz, turn);
        } else if (p == nearest[0] || (p == nearest[1] && (turn & 1) && !bRestart)) {
            // Approach from a slightly different side each turn.
            const float ox[4] = {0.0f, 0.3f, 0.0f, -0.3f}, oz[4] = {0.3f, 0.0f, -0.3f, 0.0f};
            SteerMove(p, ball.x + ox[turn & 3], ball.z + oz[turn & 3], turn);
        } else if (p == first) {
            SteerMove(p, hx, hz * 0.7f + ball.z * 0.3f, turn);
        } else if ((turn + p) % 7 == 0 && !bRestart) {
            OrderJump(p, goalX, 42.08f);
        } else {
            float x = hx * 0.6f + ball.x * 0.4f + dirX * 3.0f;
            float z = hz * 0.8f + ball.z * 0.2f;
            SteerMove(p, x, z, turn);
        }
    }
    if (owner >= first && owner < first + 11) {
        const D3DXVECTOR3 pos = PlayerPos(owner);
        float toGoal = std::fabs(goalX - pos.x);
        if (!bRestart && toGoal < 45.0f) {
            float aimX = goalX + dirX * 0.8f;
            float aimZ = 39.5f + (float)((turn * 7 + owner) % 6);
            OrderKick(owner, aimX, aimZ, (turn % 3) * 0.6f, 0.0f, (turn % 2) ? 0.8f : -0.8f);
        } else if (!bRestart && (turn + owner) % 3 == 0) {
            SteerMove(owner, pos.x + dirX * 8.0f, pos.z + ((turn % 2) ? 2.0f : -2.0f), turn);
        } else {
            // Pass to the most advanced team-mate.
            int mate = -1;
            float bestX = -1e9f;
            for (int p = first + 1; p < first + 11; ++p) {
                if (p == owner) continue;
                float adv = dirX * PlayerPos(p).x;
                if (adv > bestX) { bestX = adv; mate = p; }
            }
            const D3DXVECTOR3 mp = PlayerPos(mate);
            float ax = mp.x + dirX * 3.0f, az = mp.z;
            if (turn % 4 == 1) {
                ax = pos.x + dirX * 25.0f;   // a long ball down the wing
                az = pos.z < PITCH_CENTRE_Z ? 6.0f : 78.0f;
            } else if (PointDistanceXZ(D3DXVECTOR3(ax, 0, az), pos) < 4.0f) {
                ax = pos.x + dirX * 12.0f;   // nobody ahead worth the pass: play it forward
                az = pos.z + ((turn % 2) ? 6.0f : -6.0f);
            }
            int dy = (turn % 4 == 0) ? -40 : 0;
            OrderKickDrag(owner, ax, az, 400, 300, 400 + ((turn % 5) - 2) * 10, 300 + dy);
        }
    }
}

// One frame plus the scripted humans: a planning phase is planned and ended at once.
inline void Step(int* pTurn)
{
    OnMatchFrame(STEP);
    g_Count.frames++;
    if (g_iPhase == PHASE_A_MOVES || g_iPhase == PHASE_B_MOVES)
        g_Count.movementFrames++;
    if (g_iMatchState != g_Count.lastState) {
        switch (g_iMatchState) {
        case STATE_GOAL: g_Count.goals++; break;
        case STATE_THROW_IN: g_Count.throwIns++; break;
        case STATE_CORNER: g_Count.corners++; break;
        case STATE_GOAL_KICK: g_Count.goalKicks++; break;
        case STATE_OFFSIDE: g_Count.offsides++; break;
        case STATE_FOUL: g_Count.fouls++; break;
        default: break;
        }
        g_Count.lastState = g_iMatchState;
    }
    if (!g_bMatchRunning || g_iMatchState == STATE_WALK_BACK || g_iMatchState == STATE_FULL_TIME || g_bGoalPause)
        return;
    if (g_Planner == Planner::Computer) {
        // Team A's turn planned at once; team B's by the turn cycle after its think delay.
        if (g_iPhase == PHASE_A_PLANS) {
            (*pTurn)++;
            g_Count.turns[0]++;
            TimedComputerTurn(TEAM_A);
            EndTurn();
        } else if (g_iPhase == PHASE_B_PLANS && g_iPhase != g_Count.lastPhase) {
            (*pTurn)++;
            g_Count.turns[1]++;
        }
    } else if (g_iPhase == PHASE_A_PLANS || g_iPhase == PHASE_B_PLANS) {
        // Each side counts its own turns, so the alternating choices alternate for both.
        const int side = g_iPhase == PHASE_A_PLANS ? 0 : 1;
        (*pTurn)++;
        PlanSide(side, g_Count.turns[side]++);
        EndTurn();
    }
    if (g_iPhase != g_Count.lastPhase) {
        if ((g_iPhase == PHASE_A_MOVES || g_iPhase == PHASE_B_MOVES) && g_iMatchState != STATE_WALK_BACK)
            g_Count.movementPhases++;
        g_Count.lastPhase = g_iPhase;
    }
}

// Runs to the result screen (or the frame limit); the number of frames run.
inline int RunMatch(int maxFrames)
{
    int turn = 0;
    int n = 0;
    while (g_bMatchRunning && n < maxFrames) {
        Step(&turn);
        ++n;
    }
    return n;
}

// FNV-1a over the records through their serializers, the ball's and players' bodies and the
// flow globals.
inline uint64_t HashMatch()
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* p, size_t n) {
        const uint8_t* b = (const uint8_t*)p;
        for (size_t i = 0; i < n; ++i) { h ^= b[i]; h *= 1099511628211ull; }
    };
    std::vector<uint8_t> buf(MATCH_PLAYER_BYTES * MATCH_PLAYERS);
    WriteAllMatchPlayers(buf.data());
    mix(buf.data(), buf.size());
    uint8_t ball[MATCH_BALL_BYTES];
    WriteBall(ball);
    mix(ball, sizeof(ball));
    std::vector<uint8_t> squads(288 * 32);
    WriteSquadTable(squads.data());
    mix(squads.data(), squads.size());
    for (int p = 0; p < MATCH_PLAYERS; ++p) {
        mix(&PlayerPos(p), sizeof(D3DXVECTOR3));
        float hd = PlayerHeading(p);
        mix(&hd, 4);
    }
    mix(&BallPos(), sizeof(D3DXVECTOR3));
    int32_t g[] = {g_iMatchState, g_iPhase, g_aiScore[0], g_aiScore[1], g_iClockMinutes, g_iClockSeconds,
                   g_iHalf, g_iBallOwner, g_iPossession, g_iLastKicker};
    mix(g, sizeof(g));
    return h;
}

// Everything a frame of the match leaves for the next: the records through their serializers,
// the squads, the players' and ball's models (body and animation state), every flow global of
// the match, the computer's working values and the random generator. A match set up in a process
// that has played others must give the same values, frame by frame, as in a fresh one.
inline uint64_t HashFrameState()
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* p, size_t n) {
        const uint8_t* b = (const uint8_t*)p;
        for (size_t i = 0; i < n; ++i) { h ^= b[i]; h *= 1099511628211ull; }
    };
    auto mixv = [&](const auto&... v) { (mix(&v, sizeof(v)), ...); };
    uint8_t players[MATCH_PLAYERS_BYTES];
    WriteAllMatchPlayers(players);
    mix(players, sizeof(players));
    uint8_t ball[MATCH_BALL_BYTES];
    WriteBall(ball);
    mix(ball, sizeof(ball));
    std::vector<uint8_t> squads(SQUAD_TABLE_BYTES);
    WriteSquadTable(squads.data());
    mix(squads.data(), squads.size());
    auto model = [&](const ModelInstance* m) {
        mixv(m->m_vPos, m->m_vRot, m->m_vScale, m->m_iMorphSlot, m->m_aiFrame, m->m_aiNextFrame, m->m_afBlend,
             m->m_afTime, m->m_nLoopLimit, m->m_nLoopsDone, m->m_bVisible, m->m_bMorph);
    };
    for (int p = 0; p < MATCH_PLAYERS; ++p)
        model(GetModelInstance(g_aPlayer[p].m_iModel));
    model(GetModelInstance(g_Ball.m_iModel));
    mixv(g_iMatchState, g_iPhase, g_fPhaseTimer, g_bGoalPause, g_iKickOffPhase, g_iCoinToss, g_iBallOwner,
         g_iLastTouch, g_iSetPieceTaker, g_iKickOffReceiver, g_iPossession, g_iLastKicker, g_iSelectedPlayer);
    mixv(g_bKickOrdered, g_iKickKind, g_bKickAccurate, g_iAimGoal, g_bAimMode, g_bThrowIn, g_fNearestOpponentDist,
         g_iNearestOpponent, g_bFacingDrag, g_bPowerDrag, g_bKickOffPending, g_bSceneComplete);
    mixv(g_iClockMinutes, g_iClockSeconds, g_iHalf, g_iStoppageTurns, g_szClockText, g_bMatchRunning, g_bInMatch, g_fNetStepCarry);
    mixv(g_aiGoalTeam, g_iAnimStartCursor, g_aiPickOrder, g_afBallDistance, g_iPickCursor);
    mixv(g_iRestartTeam, g_vRestartPoint, g_fKeepAwayRadius, g_iKeepAwayFirst, g_iKeepAwayEnd, g_bKeepAway,
         g_bRestartReady, g_bRestartKickPending, g_iPenaltySpot, g_iLastZone, g_iLastScoringTeam, g_aiScore,
         g_aiInjuries);
    mixv(g_bSubstitutionMode, g_iBenchSlot, g_aiSubstitutions, g_aiBenchUsed);
    mixv(g_afPhaseTime, g_bMoveOvertime, g_aiLastSelected);
    mixv(g_iAiNearest, g_iAiNearestOwn, g_iAiNearestBehind, g_fOrderParam, g_aPassCandidate);
    const uint32_t random = GetRandomState();
    mixv(random, g_iLastRandom);
    return h;
}

}  // namespace headless
