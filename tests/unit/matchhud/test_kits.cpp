// Kits on the two outfield textures (cycling, wrapping, bad indices), the substitutes' shirt
// numbers and the level's optional objects.
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/mesh.h"
#include "engine/core/model_instance.h"
#include "engine/core/options.h"
#include "platform/gfx/resources.h"
#include "Game/match/match_hud.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/substitutions.h"
#include "tests/unit/matchhud/hud_fixture.h"

namespace {

const char* const kKits[] = {"kitbbpb.tga", "kitwwpw.tga", "kitrwpr.tga", "kitgwsw.tga"};

class Kits : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        std::memset(g_aszKitFile, 0, sizeof(g_aszKitFile));
        for (int i = 0; i < 4; ++i)
            std::strcpy(g_aszKitFile[i], kKits[i]);
        g_iKitCount = 4;
        BuildMatch();
        m_iTeamSlot[0] = FindMeshByName("textures\\rplayer.tga");
        m_iTeamSlot[1] = FindMeshByName("textures\\yplayer.tga");
        m_iKeeperSlot = FindMeshByName("textures\\goaly.tga");
        ASSERT_NE(GetMesh(m_iTeamSlot[0]), nullptr);
        ASSERT_NE(GetMesh(m_iTeamSlot[1]), nullptr);
        ASSERT_NE(GetMesh(m_iKeeperSlot), nullptr);
    }
    // What the slot's texture shows (its top level's texels); a replaced texture may well sit at
    // the address of the one it replaced, so pointers prove nothing.
    size_t Texture(int slot)
    {
        const auto* t = static_cast<const GfxTexture*>(GetMesh(slot)->GetTexture0());
        if (!t || t->m_aLevels.empty())
            return 0;
        const std::vector<uint8_t>& bits = t->m_aLevels[0].bits;
        return std::hash<std::string_view>()(std::string_view((const char*)bits.data(), bits.size()));
    }

    int m_iTeamSlot[2] = {};
    int m_iKeeperSlot = 0;
};

// The match set-up put both listed kits on: no longer the level's own pictures.
TEST_F(Kits, TheMatchStartsInTheTeamsKits)
{
    for (int t = 0; t < 2; ++t) {
        CMesh* m = GetMesh(m_iTeamSlot[t]);
        EXPECT_NE(m->GetTexture0(), nullptr) << t;
        EXPECT_EQ(m->m_bOwnTexture, 0) << t << ": the kit came through the general file loader";
    }
    EXPECT_EQ(GetMesh(m_iKeeperSlot)->m_bOwnTexture, 1) << "the goalkeepers keep goaly.tga";
}

// Y and U step round the list and past the other side's kit: the teams never wear the same.
TEST_F(Kits, CyclingWrapsRoundTheListPastTheOtherSidesKit)
{
    struct Step { int team, step, want; };
    std::map<int, size_t> seen;
    ASSERT_EQ(g_aiTeamKit[0], 0);
    ASSERT_EQ(g_aiTeamKit[1], 1);
    const Step steps[] = {
        {1, +1, 2}, {1, +1, 3}, {1, +1, 1}, {1, -1, 3}, {0, -1, 2}, {0, +1, 0}, {0, -1, 2}, {1, +1, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.team) + " " + std::to_string(s.step));
        const size_t before = Texture(m_iTeamSlot[s.team]);
        const size_t other = Texture(m_iTeamSlot[1 - s.team]);
        const size_t keeper = Texture(m_iKeeperSlot);
        CycleKit(s.team, s.step);
        EXPECT_EQ(g_aiTeamKit[s.team], s.want);
        const size_t now = Texture(m_iTeamSlot[s.team]);
        EXPECT_NE(now, 0u);
        EXPECT_NE(now, before) << "a new picture on that side's texture";
        if (seen.count(s.want)) {
            EXPECT_EQ(now, seen[s.want]) << "the same kit looks the same";
        }
        seen[s.want] = now;
        EXPECT_EQ(Texture(m_iTeamSlot[1 - s.team]), other) << "the other side keeps its kit";
        EXPECT_EQ(Texture(m_iKeeperSlot), keeper);
        EXPECT_NE(g_aiTeamKit[0], g_aiTeamKit[1]);
    }
    // With a single kit in the list both sides wear it.
    g_iKitCount = 1;
    g_aiTeamKit[0] = g_aiTeamKit[1] = 0;
    CycleKit(1, +1);
    EXPECT_EQ(g_aiTeamKit[1], 0);
}

// A kit index that names no kit (a save made with other kit files, a bad message) never reads
// outside the list and leaves both shirts as they are; cycling brings it back into the list.
TEST_F(Kits, BadKitIndicesChangeNothing)
{
    struct Case { int a, b; };
    const Case cases[] = {{4, 1}, {0, 50}, {-1, 1}, {0, -2147483647 - 1}, {2147483647, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
        const size_t before[2] = {Texture(m_iTeamSlot[0]), Texture(m_iTeamSlot[1])};
        g_aiTeamKit[0] = c.a;
        g_aiTeamKit[1] = c.b;
        LoadKitTextures();
        EXPECT_EQ(Texture(m_iTeamSlot[0]), before[0]);
        EXPECT_EQ(Texture(m_iTeamSlot[1]), before[1]);
    }
    g_aiTeamKit[0] = 2147483647;
    g_aiTeamKit[1] = 2;
    CycleKit(0, +1);
    EXPECT_EQ(g_aiTeamKit[0], 0);
    g_aiTeamKit[1] = -2147483647 - 1;
    CycleKit(1, -1);
    EXPECT_EQ(g_aiTeamKit[1], 3);
    // No team, an empty list, a missing kit file: nothing happens.
    CycleKit(2, 1);
    CycleKit(-1, 1);
    g_iKitCount = 0;
    const int kit = g_aiTeamKit[0];
    CycleKit(0, 1);
    EXPECT_EQ(g_aiTeamKit[0], kit);
    g_iKitCount = 4;
    std::strcpy(g_aszKitFile[2], "kitnothere.tga");
    const size_t before = Texture(m_iTeamSlot[0]);
    g_aiTeamKit[0] = 2;
    EXPECT_FALSE(ApplyKit(0));
    EXPECT_EQ(Texture(m_iTeamSlot[0]), before);
}

// A substitute from bench slot 13 wears the number of entry 13; a damaged number slot or a
// missing marker is left alone, and the goalkeepers' markers never change.
TEST_F(Kits, SubstitutesShowTheirBenchSlotsNumber)
{
    g_aPlayer[4].m_iNumberSlot = 13;
    g_aPlayer[16].m_iNumberSlot = 11;
    g_aPlayer[0].m_iNumberSlot = 12;   // a goalkeeper
    g_aPlayer[7].m_iNumberSlot = 16;   // no such slot
    const int keeperTexture = GetModelInstance(g_aPlayer[0].m_iNumberModel)->m_iTexture;
    const int sevenTexture = GetModelInstance(g_aPlayer[7].m_iNumberModel)->m_iTexture;
    const int savedModel = g_aPlayer[9].m_iNumberModel;
    g_aPlayer[9].m_iNumberSlot = 14;
    g_aPlayer[9].m_iNumberModel = MODEL_NONE;
    static int s_iPlaced;
    s_iPlaced = 0;
    g_MatchSinks.pfnPlaceNumberMarker = [](int, uint8_t bForce) { s_iPlaced += bForce; };
    ApplyNumberTextures();
    EXPECT_EQ(GetModelInstance(g_aPlayer[4].m_iNumberModel)->m_iTexture, g_aiNumberTexture[13]);
    EXPECT_EQ(g_aiNumberTexture[13], FindMeshByName("textures\\non.tga"));
    EXPECT_EQ(GetModelInstance(g_aPlayer[16].m_iNumberModel)->m_iTexture, g_aiNumberTexture[11]);
    EXPECT_EQ(GetModelInstance(g_aPlayer[0].m_iNumberModel)->m_iTexture, keeperTexture);
    EXPECT_EQ(GetModelInstance(g_aPlayer[7].m_iNumberModel)->m_iTexture, sevenTexture);
    EXPECT_EQ(s_iPlaced, 2);
    g_aPlayer[9].m_iNumberModel = savedModel;
}

TEST_F(Kits, OptionalObjectsFollowTheOption)
{
    int optional = 0;
    for (const ModelInstance& m : g_aModelInstances)
        if (m.m_bInUse && m.m_iObjectType == OBJECT_TYPE_OPTIONAL)
            ++optional;
    ASSERT_GT(optional, 0) << "the level places objects of type 31";
    // A freed record of that type is not brought back.
    ModelInstance* freed = nullptr;
    for (ModelInstance& m : g_aModelInstances)
        if (!m.m_bInUse) {
            freed = &m;
            break;
        }
    ASSERT_NE(freed, nullptr);
    freed->m_iObjectType = OBJECT_TYPE_OPTIONAL;
    freed->m_bVisible = 0;
    static int s_iRefreshes;
    s_iRefreshes = 0;
    g_MatchSinks.pfnForceViewRefresh = [] { ++s_iRefreshes; };
    for (int on : {0, 1}) {
        SCOPED_TRACE(on);
        g_Options.m_bShowType31 = on;
        ApplyOptionalObjects();
        for (const ModelInstance& m : g_aModelInstances) {
            if (!m.m_bInUse || m.m_iObjectType != OBJECT_TYPE_OPTIONAL)
                continue;
            EXPECT_EQ(m.m_bVisible, on);
            if (on) {
                EXPECT_EQ(m.m_bMoved, 1);
                EXPECT_EQ(m.m_bWorldValid, 0);
            }
        }
        EXPECT_EQ(freed->m_bVisible, 0);
    }
    EXPECT_EQ(s_iRefreshes, 2);
    freed->m_iObjectType = 0;
}

}  // namespace
