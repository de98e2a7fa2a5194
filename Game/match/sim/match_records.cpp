// The player and ball records, the goal mouths, the player searches and the team predicates.
#include "Game/match/sim/match_records.h"

#include "Game/match/sim/match_state.h"
#include "engine/core/camera.h"
#include "engine/core/model_instance.h"

// Keeps the match's player and ball records and answers questions of place and team about them.
// The queries take no position from the records themselves: they follow a record's model index
// into the model-instance pool, so a caller sees where the model stands now. The nearest-player
// searches share one loop that takes a filter, while the furthest-forward search has its own
// because it ranks by x and not by distance. Team membership comes from the index, split at 11,
// but attacking direction comes from g_aiGoalTeam, which must be up to date before a directional
// search runs.
MatchPlayer g_aPlayer[MATCH_PLAYERS];
MatchBall g_Ball;
int32_t g_aiGoalTeam[3] = {0, 0, 1};

const D3DXVECTOR3 g_avGoalTriangleLow[3] = {
    D3DXVECTOR3(4.5f, 0.0f, 45.65f), D3DXVECTOR3(4.5f, 0.0f, 38.31f), D3DXVECTOR3(4.5f, 5.0f, 38.31f)};
const D3DXVECTOR3 g_avGoalTriangleHigh[3] = {
    D3DXVECTOR3(114.55f, 0.0f, 45.65f), D3DXVECTOR3(114.55f, 0.0f, 38.31f),
    D3DXVECTOR3(114.55f, 5.0f, 38.31f)};

// The position getters return references, so their fallback must outlive the call.
static const D3DXVECTOR3 s_vOrigin(0.0f, 0.0f, 0.0f);

static const D3DXVECTOR3& ModelPos(int model)
{
    if (model < 0 || model >= MAX_MODEL_INSTANCES)
        return s_vOrigin;
    return g_aModelInstances[model].m_vPos;
}

const D3DXVECTOR3& PlayerPos(int player)
{
    if (player < 0 || player >= MATCH_PLAYERS)
        return s_vOrigin;
    return ModelPos(g_aPlayer[player].m_iModel);
}

float PlayerHeading(int player)
{
    if (player < 0 || player >= MATCH_PLAYERS)
        return 0.0f;
    int model = g_aPlayer[player].m_iModel;
    if (model < 0 || model >= MAX_MODEL_INSTANCES)
        return 0.0f;
    return g_aModelInstances[model].m_vRot.y;
}

const D3DXVECTOR3& BallPos()
{
    return ModelPos(g_Ball.m_iModel);
}

// ---- Goal mouths -------------------------------------------------------------------------------

bool IsInHighGoal(const D3DXVECTOR3& pt)
{
    // Height is ignored, so a point far above the bar still counts.
    return pt.x >= GOAL_BOX_HIGH_MIN_X && pt.x <= GOAL_BOX_HIGH_MAX_X && pt.z >= GOAL_BOX_MIN_Z &&
           pt.z <= GOAL_BOX_MAX_Z;
}

bool IsInLowGoal(const D3DXVECTOR3& pt)
{
    // Not a mirror of the high box: this one ends at 4.47, behind the line at 4.5, while the high
    // one begins at 114.51, just in front of the line at 114.55.
    return pt.x >= GOAL_BOX_LOW_MIN_X && pt.x <= GOAL_BOX_LOW_MAX_X && pt.z >= GOAL_BOX_MIN_Z &&
           pt.z <= GOAL_BOX_MAX_Z;
}

int GetGoalAtPoint(const D3DXVECTOR3& pt)
{
    if (IsInHighGoal(pt))
        return 1;
    if (IsInLowGoal(pt))
        return 2;
    return 0;
}

// ---- Searches -----------------------------------------------------------------------------------

static void ClipRange(int* pFirst, int* pEnd)
{
    // A range of -3 to 30 becomes 0 to 22. A first at or past end is left alone and simply makes
    // an empty range.
    if (*pFirst < 0)
        *pFirst = 0;
    if (*pEnd > MATCH_PLAYERS)
        *pEnd = MATCH_PLAYERS;
}

bool SideAttacksLowX(int side)
{
    return side == g_aiGoalTeam[2];
}

// The one nearest search; pQualifies filters candidates.
template <typename Qualifies>
static void NearestWhere(const D3DXVECTOR3& pt, float* pfDist, int* piIndex, int first, int end,
                         Qualifies qualifies)
{
    // Clipping comes before the loop because a filter may index g_aPlayer with no check of its
    // own.
    ClipRange(&first, &end);
    float best = SEARCH_NO_DISTANCE;
    int bestIndex = PLAYER_NONE;
    for (int i = first; i < end; ++i) {
        if (!qualifies(i))
            continue;
        float d = PointDistance(pt, PlayerPos(i));
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    *pfDist = best;
    *piIndex = bestIndex;
}

void FindNearestPlayer(const D3DXVECTOR3& pt, float* pfDist, int* piIndex)
{
    NearestWhere(pt, pfDist, piIndex, 0, MATCH_PLAYERS, [](int) { return true; });
}

void FindNearestPlayerIn(const D3DXVECTOR3& pt, float* pfDist, int* piIndex, int first, int end)
{
    NearestWhere(pt, pfDist, piIndex, first, end, [](int) { return true; });
}

void FindNearestPlayerExcept(const D3DXVECTOR3& pt, float* pfDist, int* piIndex, int first, int end,
                             int excluded)
{
    // An excluded index outside the range leaves every candidate in.
    NearestWhere(pt, pfDist, piIndex, first, end, [excluded](int i) { return i != excluded; });
}

void FindNearestPlayerBehind(const D3DXVECTOR3& pt, float* pfDist, int* piIndex, int first, int end,
                             int side, float margin)
{
    bool bLow = SideAttacksLowX(side);
    NearestWhere(pt, pfDist, piIndex, first, end, [&](int i) {
        float x = PlayerPos(i).x;
        // With the point at x 50 and margin 2, a side attacking low x accepts x above 48 and the
        // other side x below 52, so men level with the point qualify too.
        return bLow ? x + margin > pt.x : x - margin < pt.x;
    });
}

void FindNearestActivePlayerAhead(const D3DXVECTOR3& pt, float* pfDist, int* piIndex, int first,
                                  int end, int side, float margin, bool bSkipStunned)
{
    bool bLow = SideAttacksLowX(side);
    NearestWhere(pt, pfDist, piIndex, first, end, [&](int i) {
        if (bSkipStunned && g_aPlayer[i].m_iStunTurns > 0)
            return false;
        float x = PlayerPos(i).x;
        // With the point at x 50 and margin 2, this accepts x below 48 or above 52. A man exactly
        // on the margin passes neither this test nor the one in FindNearestPlayerBehind.
        return bLow ? x + margin < pt.x : x - margin > pt.x;
    });
}

void FindExtremePlayerExcept(const D3DXVECTOR3& pt, float* pfDist, int* piIndex, int first, int end,
                             int side, int excluded)
{
    ClipRange(&first, &end);
    // Without this exit an empty range would answer with first, which may not be a player at all.
    if (first >= end) {
        *pfDist = SEARCH_NO_DISTANCE;
        *piIndex = PLAYER_NONE;
        return;
    }
    bool bLow = SideAttacksLowX(side);
    // Starts from the first of the range whoever he is: he may be the excluded one.
    int bestIndex = first;
    float bestX = PlayerPos(first).x;
    for (int i = first + 1; i < end; ++i) {
        if (i == excluded)
            continue;
        float x = PlayerPos(i).x;
        // The point plays no part in the choice; it only serves for the distance reported at the
        // end.
        if (bLow ? x < bestX : x > bestX) {
            bestX = x;
            bestIndex = i;
        }
    }
    *piIndex = bestIndex;
    *pfDist = PointDistance(pt, PlayerPos(bestIndex));
}

void FindExtremePlayer(const D3DXVECTOR3& pt, float* pfDist, int* piIndex, int first, int end,
                       int side)
{
    // PLAYER_NONE is 22, an index the clipped loop cannot reach, so nobody is excluded.
    FindExtremePlayerExcept(pt, pfDist, piIndex, first, end, side, PLAYER_NONE);
}

// ---- Predicates ---------------------------------------------------------------------------------

bool IsControllable(int player)
{
    if (g_iPhase == PHASE_A_PLANS)
        return player >= 0 && player < TEAM_SIZE;
    if (g_iPhase == PHASE_B_PLANS)
        return player >= TEAM_SIZE && player < MATCH_PLAYERS;
    return false;
}

bool IsSameTeam(int a, int b)
{
    // There is no range check: a negative index counts as team A and 22 or more as team B.
    return (a < TEAM_SIZE && b < TEAM_SIZE) || (a >= TEAM_SIZE && b >= TEAM_SIZE);
}

bool IsPlayerOnTeam(int teamFlag, int player)
{
    return teamFlag == 0 ? player < TEAM_SIZE : player >= TEAM_SIZE;
}

bool CanCameraFollow()
{
    return g_iHumanPlayers == 2 || g_iPhase == PHASE_A_PLANS || g_iPhase == PHASE_A_MOVES;
}

int GetPlayerTeam(int player)
{
    return player < TEAM_SIZE ? TEAM_A : TEAM_B;
}

int GetSquadSlot(int player)
{
    // Slot 0 is also a real answer, so callers cannot tell a bad index from it.
    if (player < 0 || player >= MATCH_PLAYERS)
        return 0;
    return g_aPlayer[player].m_iSquadSlot;
}

bool IsPlayerIndex(int player)
{
    return player >= 0 && player < MATCH_PLAYERS;
}
