// Small helpers shared by the simulation's own files (not for the screen).
#pragma once

#include <cmath>

#include "engine/core/camera.h"
#include "engine/core/model_instance.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/squads.h"

// A player's and the ball's model records. An index outside the pool gets the pool's scratch
// record, so a missing model never writes into the table.
inline ModelInstance* PlayerModel(int player)
{
    if (player < 0 || player >= MATCH_PLAYERS)
        return GetModelInstance(MODEL_NONE);
    const int model = g_aPlayer[player].m_iModel;
    // The table entry directly when there is one (the hot path), else the scratch record.
    return (model >= 0 && model < MAX_MODEL_INSTANCES) ? &g_aModelInstances[model] : GetModelInstance(model);
}
// PlayerPos without the call, for the inner loops (the same answer: the origin without a model).
inline const D3DXVECTOR3& FastPlayerPos(int player)
{
    static const D3DXVECTOR3 s_vOrigin(0.0f, 0.0f, 0.0f);
    if (player < 0 || player >= MATCH_PLAYERS)
        return s_vOrigin;
    int model = g_aPlayer[player].m_iModel;
    return (model >= 0 && model < MAX_MODEL_INSTANCES) ? g_aModelInstances[model].m_vPos : s_vOrigin;
}
inline ModelInstance* BallModel() { return GetModelInstance(g_Ball.m_iModel); }
// BallPos without the call (the same answer: the origin without a model).
inline const D3DXVECTOR3& FastBallPos()
{
    static const D3DXVECTOR3 s_vOrigin(0.0f, 0.0f, 0.0f);
    int model = g_Ball.m_iModel;
    return (model >= 0 && model < MAX_MODEL_INSTANCES) ? g_aModelInstances[model].m_vPos : s_vOrigin;
}

inline void PlaySimSound(int id) { MATCH_SINK(pfnPlaySound, id); }

// Within 0.001 on each axis (inclusive), and on x and z only.
inline bool SimNear3(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::fabs(a.x - b.x) <= 0.001f && std::fabs(a.y - b.y) <= 0.001f &&
           std::fabs(a.z - b.z) <= 0.001f;
}
inline bool SimNearXZ(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::fabs(a.x - b.x) <= 0.001f && std::fabs(a.z - b.z) <= 0.001f;
}

// PointDistance(a, b) <= r, the same answer, without the square root when the two are further
// apart than r along one axis (the margin is far beyond rounding; NaN never culls).
inline bool SimWithin(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float r)
{
    const float cull = r * 1.001f + 1e-6f;
    if (std::fabs(b.x - a.x) > cull || std::fabs(b.z - a.z) > cull || std::fabs(b.y - a.y) > cull)
        return false;
    return PointDistance(a, b) <= r;
}

inline int TeamOf(int player) { return player < TEAM_SIZE ? TEAM_A : TEAM_B; }
inline int PossessionOf(int player) { return player < TEAM_SIZE ? POSSESSION_A : POSSESSION_B; }
inline bool IsKeeper(int player) { return player == GOALKEEPER_A || player == GOALKEEPER_B; }
inline bool IsPlayer(int player) { return player >= 0 && player < MATCH_PLAYERS; }

inline float Attr(int player, int attr) { return g_aPlayer[player].m_afAttribute[attr]; }

// Running slower when tired (stamina below 100 - fitness).
inline float TiredFactor(int player)
{
    const MatchPlayer& p = g_aPlayer[player];
    if (!(p.m_fStamina < 100.0f - p.m_afAttribute[ATTR_FITNESS]))
        return 1.0f;
    if (p.m_fStamina >= 50.0f) return 0.9f;
    if (p.m_fStamina >= 25.0f) return 0.75f;
    if (p.m_fStamina >= 10.0f) return 0.67f;
    return 0.5f;
}

// A player's match statistics; a record whose squad slot is damaged counts into a scratch block
// instead of past the squad table.
inline PlayerStats* StatsOf(int player)
{
    static PlayerStats s_Scratch;
    PlayerStats* p = IsPlayer(player) ? GetMatchStats(player) : nullptr;
    return p ? p : &s_Scratch;
}
