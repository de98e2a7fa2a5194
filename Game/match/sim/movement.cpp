// One frame of movement: the moving side runs its orders, the other side's keeper reacts and its
// jumpers jump; contacts, pick-ups, tackles and fouls happen on the way. Every Random draw here
// is in a fixed order, because both machines of a network match run this same code.
#include "Game/match/sim/movement.h"

#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/camera.h"
#include "engine/core/mathfn.h"
#include "engine/core/random.h"
#include "engine/core/texts.h"
#include "engine/core/utils.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/ball_zones.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_orders.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/sim_internal.h"
#include "Game/match/sim/squads.h"
#include "Game/match/sim/turn_cycle.h"

const int32_t g_aiAnimStartFrame[ANIM_START_FRAMES] = {0, 3, 2, 1, 1, 2, 2, 0, 3, 2, 1, 1,
                                                       0, 0, 2, 1, 3, 0, 2, 1, 3, 1, 0, 3};
int32_t g_iAnimStartCursor = 0;
int32_t g_aiPickOrder[11] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
float g_afBallDistance[11] = {};
int32_t g_iPickCursor = 0;
int32_t g_aiJumpArrowModel[22] = {MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE,
    MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE,
    MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE,
    MODEL_NONE, MODEL_NONE, MODEL_NONE};
int32_t g_aiFacingArrowModel[22] = {MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE,
    MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE,
    MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE,
    MODEL_NONE, MODEL_NONE, MODEL_NONE};
int32_t g_aiDestMarkerModel[11] = {MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE,
    MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE};
int32_t g_iDebugTackle = 0;
int32_t g_bSkipSettled = 1;

// ---- Angles ----

float WrapAngle(float angle)
{
    // A remainder, not repeated adding: a huge or non-finite heading from a file or the peer
    // must not hang the frame.
    if (!std::isfinite(angle))
        return 0.0f;
    float r = KFmod(angle, K_TWO_PI);
    if (r < 0.0f)
        r += K_TWO_PI;
    if (r >= K_TWO_PI)
        r = 0.0f;
    return r;
}

float AngleBetween(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 ua = VecNormalize(a);
    D3DXVECTOR3 ub = VecNormalize(b);
    return KAcos(ua.x * ub.x + ua.y * ub.y + ua.z * ub.z);   // clamped inside
}

// AngleBetween(v, (0, 0, +-1)) without the work that cannot change it: the axis normalises to
// itself and its dot product with a unit vector is that vector's z (a zero of either sign gives
// pi/2 all the same).
static float AngleToAxisZ(const D3DXVECTOR3& v, float sign)
{
    return KAcos(VecNormalize(v).z * sign);
}

float HeadingToward(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    float a = AngleToAxisZ(to - from, 1.0f);
    return to.x > from.x ? a + K_PI : K_PI - a;
}

float ArrowHeading(const D3DXVECTOR3& dir)
{
    float a = AngleToAxisZ(dir, 1.0f);
    return dir.x <= 0.0f ? K_TWO_PI - a : a;
}

bool IsFromBehind(int tackler, int victim)
{
    // The difference itself is not wrapped: headings 0.1 and 6.2 count as face to face.
    return std::fabs(WrapAngle(PlayerHeading(tackler)) - WrapAngle(PlayerHeading(victim))) <
           K_HALF_PI;
}

// ---- Animation ----

void ResetPlayerMorphState(int model)
{
    static const int32_t s_aiNext[ANIM_COUNT] = {0, 1, 1, 0, 0, 1, 0, 1, 1, 0, 0, 1};
    static const float s_afScale[ANIM_COUNT] = {0.02f, 0.02f, 0.02f, 0.02f, 10.0f, 0.02f,
                                                0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.01f};
    ModelInstance* m = GetModelInstance(model);
    m->m_iRenderKind = 5;
    m->m_bMorph = 1;
    for (int s = 0; s < ANIM_COUNT; ++s) {
        m->m_aiFrame[s] = 0;
        m->m_aiNextFrame[s] = s_aiNext[s];
        m->m_afBlend[s] = 1.0f;
        m->m_afTime[s] = 0.0f;
        m->m_afFrameScale[s] = s_afScale[s];
    }
    m->m_fHeightAboveGround = 0.0f;
}

void SetPlayerAnimation(int player, int anim)
{
    if (!IsPlayer(player))
        return;
    if (anim < 0 || anim >= ANIM_COUNT)
        anim = ANIM_STAND;   // a pending action from outside that is no animation
    ModelInstance* m = PlayerModel(player);
    if (m->m_iMorphSlot == anim) {
        if (m->m_nLoopLimit > 0 && m->m_nLoopsDone >= m->m_nLoopLimit)
            g_aPlayer[player].m_iPendingAction = 0;   // the one-shot has finished
        return;
    }
    ResetPlayerMorphState(g_aPlayer[player].m_iModel);
    m->m_nLoopLimit = 0;
    m->m_nLoopsDone = 0;
    if (anim == ANIM_RUN || anim == ANIM_CELEBRATE || anim == ANIM_TURN) {
        int start = g_aiAnimStartFrame[g_iAnimStartCursor];
        m->m_aiFrame[anim] = start;
        m->m_aiNextFrame[anim] = start + 1;
        g_iAnimStartCursor = (g_iAnimStartCursor + 1) % ANIM_START_FRAMES;
    } else if (anim == ANIM_PASS || anim == ANIM_SHOOT || anim == ANIM_THROW_IN) {
        m->m_aiFrame[anim] = 0;
        m->m_aiNextFrame[anim] = 1;
        m->m_nLoopLimit = 1;
    }
    m->m_iMorphSlot = anim;
    MarkModelMoved(m);
}

// Both machines of a network match count down for themselves at the same phase change.
void CountDownStuns(int first, int end)
{
    if (first < 0) first = 0;
    if (end > MATCH_PLAYERS) end = MATCH_PLAYERS;
    for (int p = first; p < end; ++p) {
        MatchPlayer& pl = g_aPlayer[p];
        if (pl.m_iStunTurns > 0) {
            pl.m_iStunTurns -= 1;
            if (pl.m_iStunTurns == 0)
                SetPlayerAnimation(p, ANIM_STAND);
        } else if (PlayerModel(p)->m_iMorphSlot == ANIM_TACKLE) {
            SetPlayerAnimation(p, ANIM_STAND);
        }
    }
}

// ---- Contacts and the loose ball ----

// The players' bodies and reaches for the contact scans. Model indices and reaches never change
// inside a frame, so MovePlayers takes them once; the positions are read live through the
// pointers, so a player who has just moved is seen where he now stands.
static const D3DXVECTOR3* s_apBody[MATCH_PLAYERS];
static float s_afReach[MATCH_PLAYERS];
static float s_fMaxReach;

static void CacheBodies()
{
    float maxReach = g_aPlayer[0].m_fReach;
#pragma GCC unroll 22
    for (int i = 0; i < MATCH_PLAYERS; ++i) {
        const float reach = g_aPlayer[i].m_fReach;
        s_apBody[i] = &FastPlayerPos(i);
        s_afReach[i] = reach;
        if (reach > maxReach)
            maxReach = reach;   // a reach that is not a number only makes the cull looser
    }
    s_fMaxReach = maxReach;
}

// The first other player within touching distance of `who` standing at `me` (index + 1), or 0.
static int TouchingPlayer(int who, const D3DXVECTOR3& me)
{
    const float reachWho = s_afReach[who];
    // Cheap rejection first: a player further along any axis than the largest touch distance
    // (with a margin well beyond rounding) cannot be within his own, so the answer is the same.
    const float far = (s_fMaxReach + reachWho) * 0.5f * 1.001f + 1e-6f;
    // Unrolled: the loop's own counting is a third of this scan, the busiest of the frame.
#pragma GCC unroll 22
    for (int i = 0; i < MATCH_PLAYERS; ++i) {
        const D3DXVECTOR3& other = *s_apBody[i];
        if (std::fabs(other.x - me.x) > far || std::fabs(other.z - me.z) > far || i == who ||
            std::fabs(other.y - me.y) > far)
            continue;
        if (PointDistance(other, me) <= (s_afReach[i] + reachWho) * 0.5f)
            return i + 1;
    }
    return 0;
}

// FindContact for a player once the bodies are cached.
static int FindPlayerContact(int who)
{
    const D3DXVECTOR3& me = *s_apBody[who];
    int c = TouchingPlayer(who, me);
    if (c > 0)
        return c;
    if (who == g_iSetPieceTaker - 1)
        return 0;
    if (SimWithin(me, FastBallPos(), (g_Ball.m_fPickupRadius + s_afReach[who]) * 0.5f))
        return CAMERA_TARGET_BALL;
    return 0;
}

int FindContact(int who)
{
    if (who == CAMERA_TARGET_BALL) {
        const D3DXVECTOR3& ball = FastBallPos();
        const float r = g_Ball.m_fPickupRadius;
#pragma GCC unroll 22
        for (int i = 0; i < MATCH_PLAYERS; ++i) {
            if (i == g_iLastTouch - 1)
                continue;
            const MatchPlayer& pl = g_aPlayer[i];
            const D3DXVECTOR3& pos = FastPlayerPos(i);
            const float reachBall = (pl.m_fReach + r) * (IsKeeper(i) ? 0.75f : 0.5f);
            if (std::fabs(pos.x - ball.x) > reachBall * 1.001f + 1e-6f ||
                std::fabs(pos.z - ball.z) > reachBall * 1.001f + 1e-6f)
                continue;   // too far along one axis: the same answer, cheaper
            float d = PointDistanceXZ(pos, ball);
            if (IsKeeper(i)) {
                if (d <= (pl.m_fReach + r) * 0.75f &&
                    ball.y <= 1.71f * pl.m_fBodyHeight + pos.y + r)
                    return i + 1;
            } else if (d <= (pl.m_fReach + r) * 0.5f && ball.y <= pl.m_fBodyHeight + pos.y) {
                return i + 1;
            }
        }
        return 0;
    }
    if (!IsPlayer(who))
        return 0;
    CacheBodies();
    return FindPlayerContact(who);
}

static void MovingRange(int* pFirst, int* pEnd)
{
    if (g_iPhase == PHASE_A_MOVES) { *pFirst = 0; *pEnd = 11; }
    else if (g_iPhase == PHASE_B_MOVES) { *pFirst = 11; *pEnd = 22; }
    else { *pFirst = 0; *pEnd = 0; }
}

// Who touches whom during a checked movement frame: bit i of s_auTouch[p] is set when player i
// stands within touching distance of p, for the bodies the table last saw (the test is
// symmetric, so the table is too). A player's row is tested again only when his body (position
// or reach, to the bit) is not the one the table saw: at the start of the frame for everyone,
// and after each player's own step for him. Most players stand still, so the contacts counted
// at the end of the frame need no sweep of their own.
static uint32_t s_auTouch[MATCH_PLAYERS];
// The bodies the table saw, side by side for the cull below (two spare lanes that never touch
// anyone), and the bits they were seen with: x and y in one word, z and the reach in the other.
// Between a player's step and his row's retest everyone else stands where the table saw him.
constexpr int TOUCH_LANES = 24;
alignas(16) static float s_afSeenX[TOUCH_LANES] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                   0, 0, 0, 0, 0, 0, 1e30f, 1e30f};
alignas(16) static float s_afSeenZ[TOUCH_LANES] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                   0, 0, 0, 0, 0, 0, 1e30f, 1e30f};
static uint64_t s_auSeen[MATCH_PLAYERS][2];
static bool s_bTouchSeen = false;
static bool s_bTouchStale = false;            // a tackle's restart may have moved anyone

// Takes player i's body as the one the table sees; true when it is not the one it saw.
static inline bool SeeBody(int i)
{
    static_assert(sizeof(D3DXVECTOR3) == 3 * sizeof(float), "x, y and z side by side");
    const D3DXVECTOR3& body = *s_apBody[i];
    uint64_t xy;
    uint32_t z, reach;
    std::memcpy(&xy, &body, sizeof(xy));
    std::memcpy(&z, &body.z, sizeof(z));
    std::memcpy(&reach, &s_afReach[i], sizeof(reach));
    const uint64_t zr = (uint64_t)z | ((uint64_t)reach << 32);
    uint64_t* seen = s_auSeen[i];
    if (((xy ^ seen[0]) | (zr ^ seen[1])) == 0)
        return false;
    seen[0] = xy;
    seen[1] = zr;
    s_afSeenX[i] = body.x;
    s_afSeenZ[i] = body.z;
    return true;
}

// The players who may touch someone at (x, z) with cull distance `far`: a bit for each one no
// further than that along x and along z (a distance that is not a number culls no one). Along x
// four at a time, which leaves few; those few along z one by one.
static inline uint32_t TouchCandidates(float x, float z, float far)
{
    uint32_t cand;
#if defined(__SSE2__)
    const __m128 mx = _mm_set1_ps(x), mf = _mm_set1_ps(far);
    const __m128 abs = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    uint32_t culled = 0;
#pragma GCC unroll 6
    for (int k = 0; k < TOUCH_LANES; k += 4) {
        const __m128 dx = _mm_and_ps(_mm_sub_ps(_mm_load_ps(&s_afSeenX[k]), mx), abs);
        culled |= (uint32_t)_mm_movemask_ps(_mm_cmpgt_ps(dx, mf)) << k;
    }
    cand = ~culled & ((1u << MATCH_PLAYERS) - 1);
#else
    cand = 0;
    for (int i = 0; i < MATCH_PLAYERS; ++i)
        if (!(std::fabs(s_afSeenX[i] - x) > far))
            cand |= 1u << i;
#endif
    for (uint32_t c = cand; c; c &= c - 1) {
        const int i = __builtin_ctz(c);
        if (std::fabs(s_afSeenZ[i] - z) > far)
            cand &= ~(1u << i);
    }
    return cand;
}

// Player p's row tested again against everyone (TouchingPlayer's test and cull, every answer
// kept), and the column with it: where the row's answer changed, so does the partner's. Always
// inlined: once for each runner's step, and the call cost a tenth of it.
__attribute__((always_inline)) static inline void RetestTouchRow(int p)
{
    const D3DXVECTOR3& me = *s_apBody[p];
    const float reachP = s_afReach[p];
    const float far = (s_fMaxReach + reachP) * 0.5f * 1.001f + 1e-6f;
    uint32_t row = 0;
    for (uint32_t cand = TouchCandidates(me.x, me.z, far) & ~(1u << p); cand; cand &= cand - 1) {
        const int i = __builtin_ctz(cand);
        const D3DXVECTOR3& other = *s_apBody[i];
        if (std::fabs(other.y - me.y) > far)
            continue;
        if (PointDistance(other, me) <= (s_afReach[i] + reachP) * 0.5f)
            row |= 1u << i;
    }
    for (uint32_t diff = row ^ s_auTouch[p]; diff; diff &= diff - 1)
        s_auTouch[__builtin_ctz(diff)] ^= 1u << p;
    s_auTouch[p] = row;
}

// The whole table brought up to the bodies as they stand (the bodies cached first).
static void RefreshTouchTable()
{
    uint32_t changed = 0;
#pragma GCC unroll 22
    for (int i = 0; i < MATCH_PLAYERS; ++i)
        if (SeeBody(i))
            changed |= 1u << i;
    if (!s_bTouchSeen) {
        changed = (1u << MATCH_PLAYERS) - 1;   // nothing seen yet: the table starts empty
        std::memset(s_auTouch, 0, sizeof(s_auTouch));
        s_bTouchSeen = true;
    }
    s_bTouchStale = false;
    for (; changed; changed &= changed - 1)
        RetestTouchRow(__builtin_ctz(changed));
}

// After player p's step: his row follows his body (a tackle's restart refreshes everyone).
static inline void KeepTouchRow(int p)
{
    if (s_bTouchStale)
        RefreshTouchTable();
    else if (SeeBody(p))
        RetestTouchRow(p);
}

// FindPlayerContact from the table, for a player who has just stepped in a checked frame (the
// table is up to date for everyone else).
static int FindPlayerContactTracked(int who)
{
    KeepTouchRow(who);
    const uint32_t row = s_auTouch[who];
    if (row != 0)
        return __builtin_ctz(row) + 1;   // the lowest index, as TouchingPlayer finds first
    if (who == g_iSetPieceTaker - 1)
        return 0;
    if (SimWithin(*s_apBody[who], FastBallPos(), (g_Ball.m_fPickupRadius + s_afReach[who]) * 0.5f))
        return CAMERA_TARGET_BALL;
    return 0;
}

// The contacts of the moving side from the table (brought up to date by the caller).
static void CountContactsCached()
{
#pragma GCC unroll 22
    for (int i = 0; i < MATCH_PLAYERS; ++i)
        g_aPlayer[i].m_iContacts = 0;
    int first, end;
    MovingRange(&first, &end);
    for (int p = first; p < end; ++p) {
        if (g_aPlayer[p].m_iStunTurns > 0 || g_iBallOwner == p + 1)
            continue;
        // Only another player counts here, so the ball test of FindContact is not needed.
        const uint32_t row = s_auTouch[p];
        if (row != 0) {
            g_aPlayer[p].m_iContacts += 1;
            g_aPlayer[__builtin_ctz(row)].m_iContacts += 1;
        }
    }
}

void CountContacts()
{
    CacheBodies();
    RefreshTouchTable();
    CountContactsCached();
}

static void GainBall(int player)
{
    // A flying ball taken by anyone but the one it is leaving stops with him. Flying on, it would
    // leave him as if he had kicked it, and the ball's own search, which passes over the last to
    // touch it, would give it to whoever stood beside him: a short pass went back to the passer.
    const bool bStopsFlight = g_bKickOrdered && g_iBallOwner == 0 && player + 1 != g_iLastTouch;
    g_iBallOwner = player + 1;
    g_iSetPieceTaker = 0;
    g_iPossession = PossessionOf(player);
    g_iLastTouch = g_iBallOwner;
    if (bStopsFlight)
        SettleBallWith(player);
}

// TakeLooseBall inside the frame's own steps, where it is asked for every player standing at
// his destination while the ball is loose.
__attribute__((always_inline)) static inline bool TakeLooseBallInline(int player)
{
    if (!IsPlayer(player))
        return false;
    if (g_bKeepAway && player >= g_iKeepAwayFirst && player < g_iKeepAwayEnd)
        return false;
    if (SimWithin(FastBallPos(), FastPlayerPos(player), g_Ball.m_fPickupRadius + g_aPlayer[player].m_fReach)) {
        GainBall(player);
        return true;
    }
    return false;
}

bool TakeLooseBall(int player) { return TakeLooseBallInline(player); }

// ---- Reach, pick order, order display ----

static float TurnRate(int player)
{
    return g_iBallOwner == player + 1 ? Attr(player, ATTR_BALL_TURN_RATE) : Attr(player, ATTR_TURN_RATE);
}

float ComputeReach(int player)
{
    if (!IsPlayer(player))
        return 0.0f;
    const MatchPlayer& pl = g_aPlayer[player];
    const D3DXVECTOR3& pos = FastPlayerPos(player);
    if ((pl.m_vDestination.x == pos.x && pl.m_vDestination.z == pos.z) || pl.m_vDestination.y > 0.0f)
        return 0.0f;
    float t = g_afPhaseTime[1];
    float heading = PlayerHeading(player);
    float target = HeadingToward(pos, pl.m_vDestination);
    if (std::fabs(heading - target) > 0.001f) {
        float turn = std::fabs(heading - target);
        if (turn > K_PI)
            turn = K_TWO_PI - turn;
        float speed = TurnRate(player) * K_TWO_PI;
        if (!(speed > 0.0f) || t < turn / speed)
            return 0.0f;
        t -= turn / speed;
    }
    float d = g_iBallOwner == player + 1 ? Attr(player, ATTR_BALL_SPEED) * t * 0.7f
                                          : Attr(player, ATTR_RUN_SPEED) * t;
    return d * TiredFactor(player);
}

void SortByBallDistance()
{
    int first = (g_iPhase == PHASE_A_PLANS || g_iPhase == PHASE_A_MOVES) ? 0 : 11;
    const D3DXVECTOR3& ball = FastBallPos();
    for (int k = 0; k < 11; ++k) {
        g_aiPickOrder[k] = first + k;
        g_afBallDistance[k] = PointDistanceXZ(FastPlayerPos(first + k), ball);
    }
    for (int pass = 0; pass < 11; ++pass) {
#pragma GCC unroll 10
        for (int j = 0; j < 10; ++j) {
            if (g_afBallDistance[j + 1] < g_afBallDistance[j]) {
                float d = g_afBallDistance[j]; g_afBallDistance[j] = g_afBallDistance[j + 1]; g_afBallDistance[j + 1] = d;
                int i = g_aiPickOrder[j]; g_aiPickOrder[j] = g_aiPickOrder[j + 1]; g_aiPickOrder[j + 1] = i;
            }
        }
    }
    g_iPickCursor = 0;
}

static void PlaceMarker(int model, float x, float y, float z, bool bShow)
{
    if (!IsModelIndex(model))
        return;
    ModelInstance* m = GetModelInstance(model);
    m->m_vPos = D3DXVECTOR3(x, y, z);
    MarkModelMoved(m);
    if (bShow) {
        m->m_bVisible = 1;
        m->m_bInView = 0;
    }
}

void ShowJumpOrder(int player)
{
    if (!IsPlayer(player))
        return;
    MatchPlayer& pl = g_aPlayer[player];
    const D3DXVECTOR3 pos = FastPlayerPos(player);
    PlaceMarker(g_aiJumpArrowModel[player], pos.x, pl.m_fBodyHeight + 0.5f, pos.z, true);
    pl.m_vDestination.y = pl.m_afAttribute[ATTR_HIGH_BALL] * JUMP_HEIGHT_FACTOR;
    PlaceMarker(g_aiFacingArrowModel[player], pos.x, pl.m_fBodyHeight + 0.2f, pos.z, true);
    pl.m_iOrderKind = ORDER_JUMP;
    MATCH_SINK(pfnForceViewRefresh);
}

void ShowFacingOrder(int player)
{
    if (!IsPlayer(player))
        return;
    MatchPlayer& pl = g_aPlayer[player];
    const D3DXVECTOR3 pos = FastPlayerPos(player);
    int arrow = g_aiFacingArrowModel[player];
    PlaceMarker(arrow, pos.x, pl.m_fBodyHeight + 0.2f, pos.z, true);
    float h = AngleToAxisZ(pl.m_vFacing - pos, 1.0f);
    if (pl.m_vFacing.x <= pos.x)
        h = K_TWO_PI - h;
    if (IsModelIndex(arrow)) {
        ModelInstance* m = GetModelInstance(arrow);
        m->m_vRot.y = h;
        MarkModelMoved(m);
    }
    MATCH_SINK(pfnForceViewRefresh);
}

void ClearOrders(int player)
{
    if (!IsPlayer(player))
        return;
    MatchPlayer& pl = g_aPlayer[player];
    SetModelVisible(g_aiJumpArrowModel[player], 0);
    SetModelVisible(g_aiFacingArrowModel[player], 0);
    pl.m_vDestination.y = 0.0f;
    ModelInstance* m = PlayerModel(player);
    m->m_vPos.y = 0.0f;
    MarkModelMoved(m);
    SetPlayerAnimation(player, ANIM_STAND);
    MATCH_SINK(pfnForceViewRefresh);
    g_bFacingDrag = 0;
    pl.m_iOrderKind = ORDER_NONE;
}

void ReapplyJumps()
{
    for (int p = 0; p < MATCH_PLAYERS; ++p) {
        MatchPlayer& pl = g_aPlayer[p];
        if (pl.m_iOrderKind != ORDER_JUMP)
            continue;
        pl.m_vDestination.y = pl.m_afAttribute[ATTR_HIGH_BALL] * JUMP_HEIGHT_FACTOR;
        ModelInstance* m = PlayerModel(p);
        m->m_vPos.y = 0.0f;
        MarkModelMoved(m);
    }
}

void ClearAirborneOrders()
{
    for (int p = 0; p < MATCH_PLAYERS; ++p)
        if (FastPlayerPos(p).y > 0.0f || g_aPlayer[p].m_vDestination.y > 0.0f)
            ClearOrders(p);
}

int TracePointSide(int player, const D3DXVECTOR3& pt)
{
    if (!IsPlayer(player))
        return 0;
    // The surface through the player, a quarter turn from his heading: its normal is his facing.
    float h = PlayerHeading(player);
    D3DXVECTOR3 n(-KSin(h), 0.0f, -KCos(h));
    D3DXVECTOR3 d = pt - FastPlayerPos(player);
    float s = n.x * d.x + n.z * d.z;
    int side = s > 0.001f ? 1 : (s < -0.001f ? -1 : 0);
    DebugInt(side >= 0 ? GetText(431) : GetText(432), side);
    return side;
}

// ---- The tackle ----

static void Tackle(int p, int v, int* pAnimCode)
{
    *pAnimCode = ANIM_TACKLE;
    s_bTouchStale = true;
    float score = 150.0f + Attr(p, ATTR_TACKLING) - Attr(v, ATTR_RESISTANCE);
    bool bBehind = IsFromBehind(p, v);
    if (bBehind)
        score *= 0.25f;
    int roll = Random(300);   // always drawn first
    if (g_iDebugTackle == 1) roll = 10000;
    else if (g_iDebugTackle == 2) roll = 0;
    if (IsKeeper(p)) {
        // Only the zone is wanted here: no goal is scored from inside a tackle.
        ClassifyPitchPosition(FastBallPos(), false);
        if (g_iLastZone == ZONE_LOW_AREA || g_iLastZone == ZONE_HIGH_AREA)
            roll = 0;
    }
    if ((v == GOALKEEPER_A && ShootingZoneRating(GOALKEEPER_A, TEAM_B) > 0) ||
        (v == GOALKEEPER_B && ShootingZoneRating(GOALKEEPER_B, TEAM_A) > 0))
        roll = 10000;

    if ((int)score >= roll) {
        MATCH_SINK(pfnShowMatchMessage, EVENT_TACKLE, v, p);
        PlaySimSound(MATCH_SOUND_KICK);
        PlaySimSound(p < TEAM_SIZE ? MATCH_SOUND_CHEER : MATCH_SOUND_GASP);
        StatsOf(p)->m_iTacklesWon += 1;
        StatsOf(v)->m_iDispossessed += 1;
        g_iBallOwner = p + 1;
        g_iLastTouch = g_iBallOwner;
        g_iPossession = PossessionOf(p);
        g_aPlayer[v].m_iStunTurns = 2;
        return;
    }
    StatsOf(p)->m_iTacklesFailed += 1;
    StatsOf(v)->m_iTacklesEvaded += 1;
    PlaySimSound(MATCH_SOUND_HEAD);
    bool bFoul = roll == 10000;
    if (!bFoul && bBehind) {
        int roll2 = Random(200);
        bFoul = (float)roll2 > 100.0f + Attr(p, ATTR_TACKLING) - Attr(v, ATTR_RESISTANCE);
    }
    if (bFoul) {
        MATCH_SINK(pfnShowMatchMessage, EVENT_FOUL, v, p);
        StartFoulRestart(p, v);
    }
}

// ---- One player's step ----

// The keeper's own goal line lies behind him: a ball beyond his x toward that line is behind.
static bool IsBallBehindKeeper(int keeper, const D3DXVECTOR3& ball, const D3DXVECTOR3& pos)
{
    // A side that attacks the low-x goal defends the high-x one.
    return SideAttacksLowX(TeamOf(keeper)) ? ball.x > pos.x : ball.x < pos.x;
}

static void KeeperReaction(int p, int* pAnimCode)
{
    if (g_iBallOwner != 0)
        return;
    const D3DXVECTOR3& ball = FastBallPos();
    const D3DXVECTOR3& pos = FastPlayerPos(p);
    if (!(std::fabs(g_Ball.m_vDestination.x - ball.x) > 0.001f ||
          std::fabs(g_Ball.m_vDestination.z - ball.z) > 0.001f))
        return;   // the ball lies still
    float d = PointDistanceXZ(ball, pos);
    if (d > KEEPER_REACTION_DISTANCE || IsBallBehindKeeper(p, ball, pos))
        return;
    MatchPlayer& pl = g_aPlayer[p];
    float z = ball.z;
    if (z < KEEPER_REACH_MIN_Z) z = KEEPER_REACH_MIN_Z;
    if (z > KEEPER_REACH_MAX_Z) z = KEEPER_REACH_MAX_Z;
    pl.m_vDestination = D3DXVECTOR3(pos.x, 0.0f, z);
    if (d <= KEEPER_DIVE_DISTANCE) {
        pl.m_vDestination = D3DXVECTOR3(ball.x, 0.0f, ball.z);
        if (ball.y > BALL_REST_HEIGHT)
            *pAnimCode = ball.z > pos.z ? ANIM_DIVE_RIGHT : ANIM_DIVE_LEFT;
    }
}

// KAcos of a player's way to his destination. A player turning on the spot asks with the same
// direction frame after frame; the answer of the last question is kept (the function is pure, so
// the same argument gives the same bits).
static float CachedAcos(int p, float z)
{
    static uint32_t s_auLastZ[MATCH_PLAYERS];
    static float s_afLastAcos[MATCH_PLAYERS];
    static uint8_t s_abValid[MATCH_PLAYERS];
    uint32_t bits;
    std::memcpy(&bits, &z, sizeof(bits));
    if (s_abValid[p] && s_auLastZ[p] == bits)
        return s_afLastAcos[p];
    const float a = KAcos(z);
    s_auLastZ[p] = bits;
    s_afLastAcos[p] = a;
    s_abValid[p] = 1;
    return a;
}

// Turns the heading toward the target by at most one frame's turn; true when it got there.
// Always inlined: asked for every runner every frame, where the call cost a fifth of its work.
__attribute__((always_inline)) static inline bool TurnToward(int p, ModelInstance* m, float target,
                                                             float dt, bool bInstant)
{
    float diff = target - m->m_vRot.y;
    if (diff > K_PI) diff -= K_TWO_PI;
    else if (diff < -K_PI) diff += K_TWO_PI;
    if (g_iBallOwner == p + 1)
        g_iLastKicker = p;
    float step = K_TWO_PI * dt * TurnRate(p);
    if (diff < 0.0f) step = -step;
    if (std::fabs(step) < std::fabs(diff) && !bInstant) {
        m->m_vRot.y += step;
        return false;
    }
    m->m_vRot.y = target;
    return true;
}

static void StopPlayer(int p, ModelInstance* m, const D3DXVECTOR3& oldPos)
{
    m->m_vPos = oldPos;
    g_aPlayer[p].m_vDestination = oldPos;
    MATCH_SINK(pfnShowDestinationMarker, g_iSelectedPlayer);
}

// SetPlayerAnimation for a player of the frame: most frames ask for the animation he already
// shows, which changes nothing unless a one-shot has just finished, so that is answered here
// without the call.
static inline void KeepAnimation(int p, int anim)
{
    const ModelInstance* m = PlayerModel(p);
    if (anim >= 0 && anim < ANIM_COUNT && m->m_iMorphSlot == anim &&
        !(m->m_nLoopLimit > 0 && m->m_nLoopsDone >= m->m_nLoopLimit))
        return;
    SetPlayerAnimation(p, anim);
}

// A player of the moving side for whom MovePlayer would change nothing: not stunned, standing
// on his destination to the bit, no kick or facing order, the standing animation shown and no
// one-shot to finish, and no loose ball within his reach. His arrival would set the position he
// has and ask for the animation he shows, and his touch row still holds.
static inline bool IsSettled(int p, int state)
{
    const MatchPlayer& pl = g_aPlayer[p];
    if (pl.m_iStunTurns > 0 || pl.m_iPendingAction > 0 || pl.m_iOrderKind == ORDER_FACING)
        return false;
    const ModelInstance* m = PlayerModel(p);
    if (m->m_iMorphSlot != ANIM_STAND || (m->m_nLoopLimit > 0 && m->m_nLoopsDone >= m->m_nLoopLimit))
        return false;
    // Equal bits, and no NaN (which is never near anything and so takes the running path).
    if (std::memcmp(&m->m_vPos, &pl.m_vDestination, sizeof(D3DXVECTOR3)) != 0 ||
        !SimNear3(m->m_vPos, pl.m_vDestination))
        return false;
    // A loose ball he would be asked to take: only out of his reach (or while he is kept away)
    // does the taking change nothing.
    if (g_iBallOwner == 0 && !g_bAimMode && !(state == STATE_OPEN_PLAY && p == g_iSetPieceTaker - 1) &&
        !(g_bKeepAway && p >= g_iKeepAwayFirst && p < g_iKeepAwayEnd) &&
        SimWithin(FastBallPos(), m->m_vPos, g_Ball.m_fPickupRadius + pl.m_fReach))
        return false;
    return true;
}

// Returns true when an offside whistle ends the whole frame's movement.
static bool MovePlayer(int p, int pass, float dt, bool bCheck)
{
    MatchPlayer& pl = g_aPlayer[p];
    ModelInstance* m = PlayerModel(p);
    const D3DXVECTOR3 startPos = m->m_vPos;
    int animCode = -1;
    bool bReacting = false;
    const int state = g_iMatchState;

    if (pl.m_iStunTurns > 0) {
        KeepAnimation(p, ANIM_TACKLE);
        goto finish;
    }
    if (pass == 1) {
        if (state != STATE_OPEN_PLAY)
            return false;
        if (IsKeeper(p)) {
            bReacting = true;
            KeeperReaction(p, &animCode);
        } else if (pl.m_iOrderKind != ORDER_JUMP) {
            return false;
        }
    }

    // Arrived.
    if (SimNear3(m->m_vPos, pl.m_vDestination)) {
        if (pl.m_iPendingAction == ANIM_PASS) {
            float h = AngleToAxisZ(g_Ball.m_vAim - m->m_vPos, -1.0f);
            if (g_Ball.m_vAim.x >= m->m_vPos.x)
                h = K_TWO_PI - h;
            m->m_vRot.y = h;
        }
        m->m_vPos = pl.m_vDestination;
        if (g_iBallOwner == 0 && !g_bAimMode &&
            !(state == STATE_OPEN_PLAY && p == g_iSetPieceTaker - 1))
            TakeLooseBallInline(p);
        if (m->m_iMorphSlot == ANIM_TACKLE) {
            if (g_iBallOwner == p + 1)
                KeepAnimation(p, ANIM_STAND);
        } else if (pl.m_iPendingAction > 0) {
            KeepAnimation(p, IsValidPendingAction(pl.m_iPendingAction) ? pl.m_iPendingAction : ANIM_STAND);
        } else {
            KeepAnimation(p, ANIM_STAND);
        }
        if (pl.m_iOrderKind == ORDER_FACING) {
            float target = WrapAngle(GetModelInstance(g_aiFacingArrowModel[p])->m_vRot.y + K_PI);
            if (TurnToward(p, m, target, dt, false))
                ClearOrders(p);
            else
                KeepAnimation(p, ANIM_TURN);
            goto finish;
        }
        return false;
    }

    // Waiting on the ground for the ball to come within reach of a jump.
    if (m->m_vPos.y == 0.0f && pl.m_vDestination.y > 0.0f && state != STATE_WALK_BACK) {
        const D3DXVECTOR3& ball = FastBallPos();
        float d = PointDistanceXZ(m->m_vPos, ball);
        if (g_iBallOwner == 0 && ball.y <= BALL_REST_HEIGHT)
            TakeLooseBallInline(p);
        if (d > JUMP_TRIGGER_DISTANCE || ball.y <= BALL_REST_HEIGHT) {
            KeepAnimation(p, ANIM_STAND);
            return false;
        }
    }

    {
        // The length of the way serves both the arrival test and the step's direction below
        // (PointDistance and VecNormalize take the same length of the same difference).
        const D3DXVECTOR3 toDest = pl.m_vDestination - m->m_vPos;
        const float dist =
            std::sqrt(toDest.x * toDest.x + toDest.y * toDest.y + toDest.z * toDest.z);   // VecLength
        float s;
        if (g_iBallOwner == p + 1) {
            s = Attr(p, ATTR_BALL_SPEED) * dt * 0.7f;
            g_iLastKicker = p;
        } else if (pl.m_vDestination.y > 0.0f) {
            s = JUMP_RISE_SPEED * dt;
        } else {
            s = Attr(p, ATTR_RUN_SPEED) * dt;
        }
        s *= TiredFactor(p);

        if (dist <= s) {
            m->m_vPos = pl.m_vDestination;
            SetModelVisible(g_aiDestMarkerModel[p % TEAM_SIZE], 0);
            if (pl.m_vDestination.y > 0.0f && std::fabs(pl.m_vDestination.y - m->m_vPos.y) <= 0.001f)
                pl.m_vDestination.y = 0.01f;   // the top of the jump: come down again
        } else {
            // The way to the destination, for both the heading and the step (turning leaves the
            // position as it is).
            const D3DXVECTOR3 way = dist > 0.0f && std::isfinite(dist)
                                        ? D3DXVECTOR3(toDest.x / dist, toDest.y / dist, toDest.z / dist)
                                        : VecNormalize(toDest);
            float target = m->m_vRot.y;
            if (!(pl.m_vDestination.y > 0.0f)) {
                const float a = CachedAcos(p, way.z);   // HeadingToward from the same direction
                target = pl.m_vDestination.x > m->m_vPos.x ? a + K_PI : K_PI - a;
            }
            if (!TurnToward(p, m, target, dt, bReacting)) {
                animCode = ANIM_TURN;
            } else {
                const D3DXVECTOR3 oldPos = m->m_vPos;
                // Only asked for while the restart keeps players away (the test is pure).
                const bool bWasClose = g_bKeepAway && IsTooCloseToRestart(p);
                m->m_vPos += way * s;
                if (g_bKeepAway && !bWasClose && IsTooCloseToRestart(p)) {
                    StopPlayer(p, m, oldPos);
                    goto finish;
                }
                int c = 0;
                if (bCheck) {
                    c = FindPlayerContactTracked(p);
                    if (c >= 1 && c <= MATCH_PLAYERS && pl.m_iContacts > 0 && c != g_iBallOwner)
                        c = 0;   // in a scrum he only stops for the ball carrier
                    if (c == 0 || c == CAMERA_TARGET_BALL) {
                        pl.m_iContactFrames = 0;
                    } else {
                        pl.m_iContactFrames += 1;
                        pl.m_iSideStepCode += 1;
                        if (pl.m_iSideStepCode > 12)
                            pl.m_iSideStepCode = 0;
                    }
                } else {
                    pl.m_iContactFrames = 0;
                }
                if (c == CAMERA_TARGET_BALL && state > STATE_OPEN_PLAY && IsTooCloseToRestart(p))
                    c = 0;
                if (c == CAMERA_TARGET_BALL) {
                    GainBall(p);
                    if (WhistleOffside(p))
                        return true;
                } else if (c >= 1 && c <= MATCH_PLAYERS) {
                    StopPlayer(p, m, oldPos);
                    int other = c - 1;
                    if (!IsSameTeam(p, other) && g_iBallOwner == c)
                        Tackle(p, other, &animCode);
                }
            }
        }

        // The animation after moving.
        if (pl.m_vDestination.y == 0.0f) {
            if (animCode >= 0)
                KeepAnimation(p, animCode);
            else if (g_iMatchState == STATE_WALK_BACK)
                KeepAnimation(p, ((g_iKickOffPhase == PHASE_A_PLANS) == (p >= TEAM_SIZE)) ? ANIM_CELEBRATE : ANIM_RUN);
            else
                KeepAnimation(p, ANIM_RUN);
        } else {
            KeepAnimation(p, FastBallPos().y >= 0.5f * pl.m_fBodyHeight ? ANIM_JUMP : ANIM_VOLLEY);
        }
    }

finish:
    MarkModelMoved(m);
    if (p == g_iSelectedPlayer)
        MATCH_SINK(pfnShowSelectionMarker, p);
    if (g_iBallOwner == p + 1 && !g_bKickOrdered && !IsRestartState(g_iMatchState)) {
        PutBallAtFeet(p);
        ModelInstance* b = BallModel();
        if (b->m_vPos.x > startPos.x)
            b->m_vRot.z -= 10.0f * dt;
        else
            b->m_vRot.z += 10.0f * dt;
        MarkModelMoved(b);
    }
    return false;
}

void MovePlayers(bool bCheck)
{
    int first, end;
    MovingRange(&first, &end);
    if (first == end)
        return;
    CacheBodies();
    if (bCheck)
        RefreshTouchTable();
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0 && g_bMoveOvertime)
            continue;
        int pFirst = pass == 0 ? first : (first == 0 ? TEAM_SIZE : 0);
        float dt = g_fMatchFrameTime;
        if (pass == 0 && g_fPhaseTimer + g_fMatchFrameTime >= g_afPhaseTime[1] &&
            g_iMatchState != STATE_GOAL && g_iMatchState != STATE_WALK_BACK &&
            g_iMatchState != STATE_FULL_TIME)
            dt = g_afPhaseTime[1] - g_fPhaseTimer;
        if (!(dt >= 0.0f))
            dt = 0.0f;   // a timer already past the phase (a game saved in overtime)
        // In the second pass (the side not moving) only the stunned, the goalkeeper and a
        // player waiting to jump have anything to do, and only in open play; MovePlayer would
        // return at once for everyone else.
        for (int p = pFirst; p < pFirst + TEAM_SIZE; ++p) {
            if (pass == 1 && !(g_aPlayer[p].m_iStunTurns > 0) &&
                (g_iMatchState != STATE_OPEN_PLAY || (!IsKeeper(p) && g_aPlayer[p].m_iOrderKind != ORDER_JUMP)))
                continue;
            if (pass == 0 && g_bSkipSettled && IsSettled(p, g_iMatchState)) {
                if (bCheck && s_bTouchStale)
                    RefreshTouchTable();   // a tackle's restart may have moved him
                continue;
            }
            if (MovePlayer(p, pass, dt, bCheck))
                return;
            if (bCheck)
                KeepTouchRow(p);   // his arrival, a stop or a landing may have moved him
        }
    }
    if (bCheck)
        CountContactsCached();   // the table follows every body the frame has moved
}
