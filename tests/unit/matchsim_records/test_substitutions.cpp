// Substitution mode, the substitution itself, the shared bench slot, the computer's choice and
// substitutions received from the other machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/substitutions.h"
#include "engine/core/model_instance.h"
#include "engine/core/options.h"
#include "engine/core/random.h"
#include "records_fixture.h"

class SubsTest : public PitchTest {
protected:
    void SetUp() override
    {
        PitchTest::SetUp();
        CreateDefaultTeams();
        CopySquadToPitch(0, 0);
        CopySquadToPitch(1, 1);
        g_aSquad[0][13].m_afAttribute[ATTR_TACKLING] = 91.0f;
        strcpy(g_aSquad[0][13].m_szName, "A-very-long-substitute-name");
        g_aSquad[0][13].m_fFormationX = 33.0f;
        g_aSquad[0][13].m_fFormationZ = 44.0f;
        g_aSquad[0][13].m_iRole = ROLE_FORWARD;
    }
    static bool Called(const std::string& s)
    {
        return std::find(g_SinkLog.calls.begin(), g_SinkLog.calls.end(), s) != g_SinkLog.calls.end();
    }
    static void Substitute(int player, int slot)
    {
        g_iSelectedPlayer = player;
        g_iBenchSlot = slot;
        SubstitutePlayer();
    }
};

TEST_F(SubsTest, SubstituteTakesTheBenchEntryButKeepsTheShape)
{
    g_aPlayer[4].m_fStamina = 20.0f;
    g_aPlayer[4].m_fStaminaCap = 10.0f;
    g_iClockMinutes = 20;
    Substitute(4, 13);
    const MatchPlayer& mp = g_aPlayer[4];
    EXPECT_EQ(mp.m_iSquadSlot, 13);
    EXPECT_EQ(mp.m_afAttribute[ATTR_TACKLING], 91.0f);
    EXPECT_EQ(mp.m_fFormationX, 33.0f);
    EXPECT_EQ(mp.m_fFormationZ, 44.0f);
    EXPECT_STREQ(mp.m_szName, "A-very-long-su");         // bounded by the 15-byte field
    EXPECT_EQ(mp.m_iRole, ROLE_DEFENDER);                // the shape of the team holds
    EXPECT_EQ(mp.m_fStamina, 100.0f);
    EXPECT_EQ(mp.m_fStaminaCap, 100.0f);
    EXPECT_NE(mp.m_afAttribute[ATTR_CURVE], 1.0f);       // derived again
    EXPECT_EQ(g_aSquad[0][13].m_iAppearances, 1);
    EXPECT_EQ(g_aiSubstitutions[0], 1);
    EXPECT_EQ(g_aiBenchUsed[0][13], 1);
    EXPECT_EQ(mp.m_iNumberSlot, 13);
    EXPECT_EQ(g_aModelInstances[NUMBER_MODEL_BASE + 4].m_iTexture, 713);
    EXPECT_TRUE(Called("number 4,1"));
    ASSERT_EQ(g_SinkLog.messages.size(), 1u);
    EXPECT_EQ(g_SinkLog.messages[0][0], EVENT_SUBSTITUTION);
    EXPECT_EQ(g_SinkLog.messages[0][1], 4);
    EXPECT_EQ(g_iClockMinutes, 20);
    EXPECT_EQ(g_iClockSeconds, 30);
    EXPECT_EQ(g_iBenchSlot, 14);
    EXPECT_TRUE(g_SinkLog.sentSubs.empty());             // not a network match
}

TEST_F(SubsTest, KeepersNumberMarkerIsLeftAlone)
{
    g_aModelInstances[NUMBER_MODEL_BASE + 11].m_iTexture = 5;
    Substitute(11, 11);
    EXPECT_EQ(g_aModelInstances[NUMBER_MODEL_BASE + 11].m_iTexture, 5);
    EXPECT_EQ(g_aPlayer[11].m_iNumberSlot, 0);
    EXPECT_FALSE(Called("number 11,1"));
    EXPECT_EQ(g_aPlayer[11].m_iSquadSlot, 11);
}

TEST_F(SubsTest, ClockGainNeverPassesTheLimit)
{
    g_iClockMinutes = 42;
    g_iClockSeconds = 50;
    Substitute(5, 12);
    EXPECT_EQ(g_iClockMinutes, 43);
    EXPECT_EQ(g_iClockSeconds, 0);
    Substitute(6, 13);
    EXPECT_EQ(g_iClockMinutes, 43);
    EXPECT_EQ(g_iClockSeconds, 0);
}

TEST_F(SubsTest, EnteringTheModeOffersTheNextSlotThisSideHasNotUsed)
{
    g_Options.m_iInfoPanelSize = 2;
    g_aiBenchUsed[0][12] = 1;
    g_aiBenchUsed[0][13] = 1;
    g_aiBenchUsed[1][14] = 1;          // the other side's use does not matter
    g_iBenchSlot = 11;
    g_iSelectedPlayer = 3;
    SetSubstitutionMode(true);
    EXPECT_EQ(g_iBenchSlot, 14);
    EXPECT_EQ(g_bSubstitutionMode, 1);
    EXPECT_EQ(g_iSavedPanelSize, 2);
    EXPECT_EQ(g_Options.m_iInfoPanelSize, 3);
    EXPECT_TRUE(Called("hide 102"));
    EXPECT_TRUE(Called("hide 100"));
    EXPECT_TRUE(Called("click 1002=0"));
    EXPECT_TRUE(Called("click 1000=0"));
    EXPECT_TRUE(Called("info 3"));
    EXPECT_TRUE(Called("bench show"));
    EXPECT_TRUE(Called("bench fill"));

    g_SinkLog.calls.clear();
    SetSubstitutionMode(false);
    EXPECT_EQ(g_bSubstitutionMode, 0);
    EXPECT_EQ(g_Options.m_iInfoPanelSize, 2);
    EXPECT_TRUE(Called("show 102"));
    EXPECT_TRUE(Called("show 1000"));
    EXPECT_TRUE(Called("info 2"));
    EXPECT_TRUE(Called("bench hide"));

    // Team B from the shared slot 14: 15 is next, then round to 11.
    g_iSelectedPlayer = 15;
    g_aiBenchUsed[1][15] = 1;
    SetSubstitutionMode(true);
    EXPECT_EQ(g_iBenchSlot, 11);
}

TEST_F(SubsTest, AFourthSubstitutionIsRefused)
{
    g_Options.m_iInfoPanelSize = 1;
    Substitute(2, 11);
    Substitute(3, 12);
    Substitute(4, 13);
    EXPECT_EQ(g_aiSubstitutions[0], 3);
    g_SinkLog.messages.clear();
    g_iSelectedPlayer = 5;
    SetSubstitutionMode(true);
    EXPECT_EQ(g_bSubstitutionMode, 0);
    ASSERT_EQ(g_SinkLog.messages.size(), 1u);
    EXPECT_EQ(g_SinkLog.messages[0][0], EVENT_NO_SUBS_LEFT);
    EXPECT_EQ(g_Options.m_iInfoPanelSize, 1);    // the panel the player had, not a stale size
    EXPECT_TRUE(Called("info 1"));
    // Team B still has all three.
    g_iSelectedPlayer = 16;
    SetSubstitutionMode(true);
    EXPECT_EQ(g_bSubstitutionMode, 1);
}

TEST_F(SubsTest, BenchSlotSearchIsBounded)
{
    for (int s = 11; s <= 15; ++s)
        g_aiBenchUsed[0][s] = 1;
    EXPECT_EQ(NextFreeBenchSlot(0, 13), 14);    // all used: just the next one, no endless loop
    EXPECT_EQ(NextFreeBenchSlot(0, 15), 11);
    EXPECT_EQ(NextFreeBenchSlot(1, 15), 11);
    EXPECT_EQ(NextFreeBenchSlot(1, 99), 11);    // a damaged slot starts again at 11
    g_aiBenchUsed[0][12] = 0;
    EXPECT_EQ(NextFreeBenchSlot(0, 13), 12);
}

TEST_F(SubsTest, ComputerTakesTheInjuredFirstAtAnyMinute)
{
    g_iClockMinutes = 5;
    g_aPlayer[17].m_fStaminaCap = 10.0f;
    g_aPlayer[14].m_fStaminaCap = 10.0f;
    g_aPlayer[12].m_fStamina = 1.0f;             // tired, but the injured go first
    g_iSelectedPlayer = 3;
    g_iBenchSlot = 15;
    // Player 14 is a defender: bench slots of that role come first.
    g_aSquad[1][11].m_iRole = ROLE_GOALKEEPER;
    g_aSquad[1][12].m_iRole = ROLE_MIDFIELDER;
    g_aSquad[1][13].m_iRole = ROLE_DEFENDER;
    g_aSquad[1][14].m_iRole = ROLE_DEFENDER;
    MakeComputerSubstitution();
    EXPECT_EQ(g_aiSubstitutions[1], 1);
    EXPECT_EQ(g_aPlayer[14].m_iSquadSlot, 13);
    EXPECT_EQ(g_aPlayer[14].m_fStaminaCap, 100.0f);
    EXPECT_EQ(g_iSelectedPlayer, 3);              // put back exactly
    EXPECT_EQ(g_iBenchSlot, 15);
    MakeComputerSubstitution();
    EXPECT_EQ(g_aPlayer[17].m_iSquadSlot, 12);    // a midfielder: the bench midfielder
    EXPECT_EQ(g_aiSubstitutions[1], 2);
}

TEST_F(SubsTest, ComputerWaitsForTheClockThenTakesTheMostTired)
{
    // Fitness 90 (midfielders) means tired below 10; fitness 70 below 30.
    g_aPlayer[13].m_fStamina = 20.0f;   // defender, fitness 70: 50 below
    g_aPlayer[16].m_fStamina = 5.0f;    // midfielder, fitness 90: 85 below
    g_aPlayer[19].m_fStamina = 5.0f;    // equal: the lower index wins
    g_aPlayer[20].m_fStamina = 40.0f;   // not tired
    g_iClockMinutes = 69;
    MakeComputerSubstitution();
    EXPECT_EQ(g_aiSubstitutions[1], 0);
    g_iClockMinutes = 70;
    MakeComputerSubstitution();
    EXPECT_EQ(g_aiSubstitutions[1], 1);
    EXPECT_EQ(g_aPlayer[16].m_fStamina, 100.0f);
    // The second waits for minute 75.
    MakeComputerSubstitution();
    EXPECT_EQ(g_aiSubstitutions[1], 1);
    g_iClockMinutes = 75;
    MakeComputerSubstitution();
    EXPECT_EQ(g_aiSubstitutions[1], 2);
    EXPECT_EQ(g_aPlayer[19].m_fStamina, 100.0f);
    g_iClockMinutes = 80;
    MakeComputerSubstitution();
    EXPECT_EQ(g_aiSubstitutions[1], 3);
    EXPECT_EQ(g_aPlayer[13].m_fStamina, 100.0f);
    // Three made: nothing more, even for an injury.
    g_aPlayer[18].m_fStaminaCap = 10.0f;
    MakeComputerSubstitution();
    EXPECT_EQ(g_aiSubstitutions[1], 3);
}

TEST_F(SubsTest, ComputerBenchChoice)
{
    g_aPlayer[15].m_fStaminaCap = 10.0f;   // a defender
    for (int s = 11; s <= 15; ++s)
        g_aSquad[1][s].m_iRole = ROLE_MIDFIELDER;
    g_aiBenchUsed[1][15] = 1;
    MakeComputerSubstitution();
    EXPECT_EQ(g_aPlayer[15].m_iSquadSlot, 14);    // no defender: the highest unused slot
    // Against a human on team B, or with two humans, the computer does nothing.
    g_iHumanPlayers = 2;
    g_aPlayer[16].m_fStaminaCap = 10.0f;
    MakeComputerSubstitution();
    EXPECT_EQ(g_aiSubstitutions[1], 1);
}

TEST_F(SubsTest, ShorterHalvesScaleTheComputersWait)
{
    g_iMinutesPerHalf = 10;                  // minute 70 of 90 becomes minute 16 of 20
    g_aPlayer[16].m_fStamina = 5.0f;
    g_iClockMinutes = 15;
    MakeComputerSubstitution();
    EXPECT_EQ(g_aiSubstitutions[1], 0);
    g_iClockMinutes = 16;
    MakeComputerSubstitution();
    EXPECT_EQ(g_aiSubstitutions[1], 1);
}

TEST_F(SubsTest, NetworkSendsOnlyThisMachinesSide)
{
    g_bNetworkGame = 1;
    g_bIsHost = 1;
    Substitute(4, 12);
    ASSERT_EQ(g_SinkLog.sentSubs.size(), 1u);
    EXPECT_EQ(g_SinkLog.sentSubs[0], std::make_pair(4, 12));

    // The guest's substitution arrives: applied, not sent back, selection and slot restored.
    g_iSelectedPlayer = 7;
    g_iBenchSlot = 13;
    EXPECT_TRUE(ApplyReceivedSubstitution(18, 11));
    EXPECT_EQ(g_aPlayer[18].m_iSquadSlot, 11);
    EXPECT_EQ(g_SinkLog.sentSubs.size(), 1u);
    EXPECT_EQ(g_iSelectedPlayer, 7);
    EXPECT_EQ(g_iBenchSlot, 13);

    struct Case { int player, slot; const char* why; };
    const Case refused[] = {{4, 13, "host's own player"}, {18, 11, "slot used"},
                            {19, 10, "not a bench slot"}, {19, 16, "not a bench slot"},
                            {22, 12, "no such player"},   {-1, 12, "no such player"}};
    for (const Case& c : refused) {
        EXPECT_FALSE(ApplyReceivedSubstitution(c.player, c.slot)) << c.why;
    }
    EXPECT_EQ(g_aiSubstitutions[1], 1);
    EXPECT_TRUE(ApplyReceivedSubstitution(19, 12));
    EXPECT_TRUE(ApplyReceivedSubstitution(20, 13));
    EXPECT_FALSE(ApplyReceivedSubstitution(21, 14));   // a fourth
    EXPECT_EQ(g_aiSubstitutions[1], 3);
}
