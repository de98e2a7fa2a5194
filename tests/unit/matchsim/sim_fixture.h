// A set-up match with every body placed by hand, and a scripted random table.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/mathfn.h"
#include "Game/match/sim/sim_internal.h"
#include "tests/unit/matchsim/headless_match.h"

class SimTest : public ::testing::Test {
protected:
    void SetUp() override { headless::SetUpMatch(1234, 45, headless::Planner::Scripted); }
    void TearDown() override
    {
        g_bNetworkGame = 0;
        g_bSharedRandom = 0;
        ResetMatchSinks();
    }

    // Random(n) answers exactly the given values in order (through the shared table).
    static void ScriptRandom(std::initializer_list<std::pair<int, int>> draws)
    {
        int32_t table[SHARED_RANDOM_COUNT] = {};
        int i = 0;
        for (auto [value, n] : draws) {
            int r = (value * 32768 + n - 1) / n;
            table[i++] = r;
        }
        SetSharedRandomTable(table);
        g_bNetworkGame = 1;
        g_bSharedRandom = 1;
    }
    static int Draws() { return g_iSharedRandomPos; }

    static void PutPlayer(int p, float x, float z, float heading = 0.0f)
    {
        ModelInstance* m = GetModelInstance(g_aPlayer[p].m_iModel);
        m->m_vPos = D3DXVECTOR3(x, 0.0f, z);
        m->m_vRot.y = heading;
        g_aPlayer[p].m_vDestination = m->m_vPos;
    }
    static void PutBall(float x, float y, float z)
    {
        ModelInstance* b = GetModelInstance(g_Ball.m_iModel);
        b->m_vPos = D3DXVECTOR3(x, y, z);
        g_Ball.m_vDestination = b->m_vPos;
    }
    // Everybody far from everything: off to the side of the pitch.
    static void ClearPitch()
    {
        for (int p = 0; p < MATCH_PLAYERS; ++p)
            PutPlayer(p, 10.0f + p * 4.5f, 75.0f);
        g_iBallOwner = 0;
        g_bKickOffPending = 0;
        g_iMatchState = STATE_OPEN_PLAY;
    }
};
