/*
 * Packs the match state into little-endian bytes and runs them through one chained 64-bit hash:
 * player records, ball, model places, statistics, then loose globals. Each block continues from
 * the previous hash, so both machines must feed the same blocks in the same order.
 */
#include "Game/match/sim/match_hash.h"

#include <iterator>
#include <vector>

#include "engine/core/bytes.h"
#include "engine/core/model_instance.h"
#include "engine/core/random.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_io.h"
#include "Game/match/sim/match_orders.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/squads.h"
#include "Game/match/sim/turn_cycle.h"

namespace {
// Takes the running hash in h, so hashing two blocks in turn equals hashing them joined; an empty
// block returns h unchanged.
uint64_t Fnv(uint64_t h, const void* data, size_t n)
{
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}
}  // namespace

uint64_t MatchStateHash()
{
    std::vector<uint8_t> buf(MATCH_PLAYERS_BYTES);
    WriteAllMatchPlayers(buf.data());
    uint64_t h = Fnv(1469598103934665603ull, buf.data(), buf.size());
    uint8_t ball[MATCH_BALL_BYTES];
    WriteBall(ball);
    h = Fnv(h, ball, sizeof ball);
    // An invalid model index adds no bytes. Floats are hashed by their exact bits, so even a tiny
    // drift in position or rotation changes the result.
    auto model = [&](int m) {
        if (!IsModelIndex(m))
            return;
        const ModelInstance* mi = GetModelInstance(m);
        uint8_t b[24];
        const float f[6] = {mi->m_vPos.x, mi->m_vPos.y, mi->m_vPos.z, mi->m_vRot.x, mi->m_vRot.y, mi->m_vRot.z};
        for (int i = 0; i < 6; ++i)
            PutF32(b + 4 * i, f[i]);
        h = Fnv(h, b, sizeof b);
    };
    for (int p = 0; p < MATCH_PLAYERS; ++p)
        model(g_aPlayer[p].m_iModel);
    model(g_Ball.m_iModel);
    for (int p = 0; p < MATCH_PLAYERS; ++p) {
        uint8_t st[60];
        WritePlayerStats(*GetMatchStats(p), st);
        h = Fnv(h, st, sizeof st);
    }
    // The score, the clock, the shared table's place, and what a kick order leaves behind.
    const int32_t rest[] = {g_aiScore[0], g_aiScore[1], g_iClockMinutes, g_iClockSeconds, g_iHalf,
                            g_iSharedRandomPos, g_iPhase, g_iMatchState, g_iBallOwner, g_iLastTouch,
                            g_iSetPieceTaker, g_iPossession, g_iKickKind, g_iLastKicker, g_bKickAccurate,
                            g_bKickOrdered, g_iAimGoal, g_iRestartTeam};
    // Each value takes four bytes, flags widened to int32_t included: 18 values fill 72 bytes. A
    // new entry in rest enlarges the buffer and the loop by itself.
    uint8_t b[sizeof rest];
    for (size_t i = 0; i < std::size(rest); ++i)
        PutI32(b + 4 * i, rest[i]);
    return Fnv(h, b, sizeof b);
}
