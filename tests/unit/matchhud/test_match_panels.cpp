// The info panel (sizes, values, icons, the computer's phases) and the bench panel (the
// substitution mode's slot cycle), on the match screen built from the shipped level.
#include <cstring>
#include <string>

#include "engine/core/options.h"
#include "engine/core/random.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "Game/match/match_hud.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/squads.h"
#include "Game/match/sim/substitutions.h"
#include "Game/match/sim/turn_cycle.h"
#include "tests/unit/matchhud/hud_fixture.h"

namespace {

// Sets match globals directly, calls the HUD code that reads them, then reads back what the
// sprites show. Each test starts from a match freshly built in SetUp. The panels take their
// content from shared state such as the selected player, the phase, the ball owner, the bench slot
// and the options. A changed global therefore proves nothing until the matching refresh, fill or
// show call has run, and the order inside each test follows from that.
class MatchPanels : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        BuildMatch();
    }
    // Both ends are included. Each wrong sprite adds its own failure and the loop goes on, so a
    // caller may drop the result and the test still fails, with every offender named.
    bool AllVisible(int first, int last, bool want)
    {
        bool ok = true;
        for (int s = first; s <= last; ++s) {
            if (Visible(s) != want) {
                ADD_FAILURE() << "sprite " << s << (want ? " hidden" : " shown");
                ok = false;
            }
        }
        return ok;
    }
    // The name is copied at its full field length and ended by hand, so a name that fills the
    // field without a closing zero still gives a proper string.
    std::string SquadName(int team, int slot)
    {
        char buf[SQUAD_NAME_LEN + 1];
        std::memcpy(buf, g_aSquad[team][slot].m_szName, SQUAD_NAME_LEN);
        buf[SQUAD_NAME_LEN] = 0;
        return buf;
    }
};

TEST_F(MatchPanels, CreatedAtTheirPlacesFromTheLevelsPictures)
{
    float x = 0, y = 0;
    struct Place { int sprite; float x, y; };
    const Place places[] = {
        {1100, 10, 436}, {1104, 10, 468}, {1108, 10, 532}, {1109, 10, 267}, {1111, 10, 363},
        {1150, 14, 453}, {1155, 14, 535}, {1167, 379, 513}, {1170, 379, 535}, {1113, 121, 450},
        {1114, 111, 533}, {1250, 14, 284}, {1273, 204, 284}, {1276, 364, 284}, {1277, 204, 453},
        {1278, 234, 453},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.sprite);
        ASSERT_TRUE(Sprite(p.sprite) && Sprite(p.sprite)->IsLoaded());
        GetSpritePos(p.sprite, &x, &y);
        EXPECT_FLOAT_EQ(x, p.x);
        EXPECT_FLOAT_EQ(y, p.y);
    }
    for (int pic : {1100, 1105, 1107, 1110, 1113, 1114, 1115}) {
        EXPECT_TRUE(Sprite(pic)->m_bFromMemory) << pic << " borrows the level's picture";
        EXPECT_NE(Sprite(pic)->m_pMeshEntry, nullptr) << pic;
    }
    EXPECT_EQ(Text(1273), GetText(509));
    EXPECT_EQ(Text(1278), GetText(514));
    // The bench starts hidden; the info panel is up at the option's size.
    EXPECT_TRUE(AllVisible(1109, 1111, false));
    EXPECT_TRUE(AllVisible(1250, 1270, false));
    EXPECT_TRUE(AllVisible(1273, 1278, false));
    EXPECT_TRUE(AllVisible(1106, 1108, true));
    EXPECT_EQ(g_bInfoPanelShown, 1);
}

// A place saved lower, as an older game saved it, would put the panel under the chat row and the
// ticker: the panel stands no lower than its own place; a higher one is kept.
TEST_F(MatchPanels, ASavedPlaceBelowTheirOwnIsRaisedToIt)
{
    struct Case { float saved, shown; };
    const Case cases[] = {{467, 436}, {599, 436}, {436, 436}, {400, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        g_fInfoPanelY = c.saved;
        CreateMatchPanels();
        float x = 0, y = 0;
        for (int sprite : {1100, 1150, 1277}) {
            GetSpritePos(sprite, &x, &y);
            EXPECT_FLOAT_EQ(y, c.shown + (sprite == 1100 ? 0.0f : 17.0f)) << sprite;
        }
        EXPECT_FLOAT_EQ(g_fInfoPanelY, c.saved) << "the saved value itself is kept for the file";
    }
    g_fInfoPanelY = INFO_PANEL_LOWEST_Y;
}

TEST_F(MatchPanels, SizeChoosesTheBackgroundAndTheColumns)
{
    struct Case { int size; int background; int lastLabel; };
    // A background of 0 stands for no panel at all. Zero and negative sizes both hide it, and a
    // size above 3 behaves as 3, so 7 still gives background 1106 and labels up to 1170.
    const Case cases[] = {
        {0, 0, 0}, {-3, 0, 0}, {1, 1100, 1155}, {2, 1103, 1159}, {3, 1106, 1170}, {7, 1106, 1170},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        ShowInfoPanel(c.size);
        EXPECT_EQ(g_bInfoPanelShown, c.background ? 1 : 0);
        // A background is three sprites in a row, and only the chosen triple may be up. With
        // background 0 no triple matches, so all nine must be hidden.
        for (int bg : {1100, 1103, 1106})
            AllVisible(bg, bg + 2, bg == c.background);
        if (c.background) {
            // The labels shown run from 1150 without a gap, and the size only moves the end: 1155,
            // 1159 or 1170. At size 3 the hidden range would start at 1171, past its end, so the
            // second check has nothing to do.
            AllVisible(1150, c.lastLabel, true);
            AllVisible(c.lastLabel + 1, 1170, false);
        } else {
            AllVisible(1150, 1170, false);
        }
    }
}

TEST_F(MatchPanels, LabelsShowTheSelectedPlayersValuesAtEverySize)
{
    // The option is set along with the direct call because a refresh goes by the option, and a
    // different value there could bring back another size.
    g_Options.m_iInfoPanelSize = 1;
    ShowInfoPanel(1);
    const int p = 15;
    g_iSelectedPlayer = p;
    MatchPlayer& mp = g_aPlayer[p];
    mp.m_afAttribute[ATTR_RUN_SPEED] = 0.56f;
    mp.m_afAttribute[ATTR_HIGH_BALL] = 0.734f;
    mp.m_afAttribute[ATTR_SET_PIECE] = 61.0f;
    mp.m_fStamina = 87.6f;
    RefreshInfoPanel();
    char name[16];
    EXPECT_EQ(Text(1150), Formatted(516, 5, MatchPlayerName(p, name)));
    // Run speed is shown times 10 and high ball times 100, so 0.56 reads as 5.6 and 0.734 as 73.4,
    // while stamina and set piece go in unscaled. Widening the float itself keeps its rounding the
    // same as in the stored value.
    EXPECT_EQ(Text(1151), Formatted(521, (double)0.56f * 10));
    EXPECT_EQ(Text(1155), Formatted(517, (double)87.6f));
    EXPECT_EQ(Text(1157), Formatted(526, (double)0.734f * 100)) << "written though size 1 hides it";
    EXPECT_EQ(Text(1170), Formatted(520, 61.0));
    EXPECT_FALSE(Visible(1157));
    // The name line and the bottom row are black on the light bands, the values white.
    EXPECT_EQ(Sprite(1150)->m_dwTextColour & 0xFFFFFFu, 0x000000u);
    // The mask drops the top byte, so only the red, green and blue parts are compared.
    EXPECT_EQ(Sprite(1170)->m_dwTextColour & 0xFFFFFFu, 0x000000u);
    EXPECT_EQ(Sprite(1151)->m_dwTextColour & 0xFFFFFFu, 0xFFFFFFu);

    // A change shows on the next frame.
    mp.m_fStamina = 40.0f;
    RefreshInfoPanel();
    EXPECT_EQ(Text(1155), Formatted(517, 40.0));
}

TEST_F(MatchPanels, IconsForTheBallTheStunAndTiredness)
{
    const int p = 6;
    g_iSelectedPlayer = p;
    MatchPlayer& mp = g_aPlayer[p];
    struct Case { bool owner; int stun; float fitness, stamina; bool ball, stunIcon, tired; };
    // Tiredness shows when 100 minus fitness is strictly greater than stamina. At fitness 70 the
    // limit is 30, so 29.9 shows the icon and exactly 30 does not.
    const Case cases[] = {
        {true, 0, 90, 100, true, false, false},
        {true, 2, 90, 100, false, true, false},    // a stunned owner shows the stun only
        {false, 0, 70, 29.9f, false, false, true}, // 100 - 70 > 29.9
        {false, 0, 70, 30.0f, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamina);
        // The owner is stored as the player index plus one, so that 0 can mean nobody; player 6 is
        // written as 7.
        g_iBallOwner = c.owner ? p + 1 : 0;
        mp.m_iStunTurns = c.stun;
        mp.m_afAttribute[ATTR_FITNESS] = c.fitness;
        mp.m_fStamina = c.stamina;
        RefreshInfoPanel();
        EXPECT_EQ(Visible(ITEM_ICON_BALL), c.ball);
        EXPECT_EQ(Visible(ITEM_ICON_STUN), c.stunIcon);
        EXPECT_EQ(Visible(ITEM_ICON_TIRED), c.tired);
    }
    mp.m_iStunTurns = 0;
}

// Against the computer the panel belongs to team A's planning; the option's 0 hides it always.
TEST_F(MatchPanels, AgainstTheComputerThePanelComesAndGoesWithTeamAsPlanning)
{
    g_iHumanPlayers = 1;
    struct Step { int phase; bool shown; };
    // The last step goes back to the first phase to show that the panel returns after being
    // hidden, not just that it goes away.
    const Step steps[] = {{PHASE_A_PLANS, true}, {PHASE_A_MOVES, false}, {PHASE_B_PLANS, false},
                          {PHASE_B_MOVES, false}, {PHASE_A_PLANS, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.phase);
        g_iPhase = s.phase;
        RefreshInfoPanel();
        EXPECT_EQ(g_bInfoPanelShown, s.shown ? 1 : 0);
        EXPECT_EQ(Visible(1106), s.shown);
        EXPECT_EQ(Visible(1150), s.shown);
    }
    // Two humans: the panel stays through every phase.
    g_iHumanPlayers = 2;
    g_iPhase = PHASE_B_MOVES;
    RefreshInfoPanel();
    EXPECT_TRUE(Visible(1106));
    g_Options.m_iInfoPanelSize = 0;
    RefreshInfoPanel();
    EXPECT_FALSE(Visible(1106));
    EXPECT_FALSE(Visible(ITEM_ICON_BALL));
    EXPECT_EQ(g_bInfoPanelShown, 0);
}

// Substitution mode: the bench panel shows the slot on offer, the slot moves on past the used
// ones after a substitution, and leaving gives the info panel its size back.
TEST_F(MatchPanels, BenchPanelFollowsTheSlotCycle)
{
    // Size 1 is chosen because it differs from the large panel the mode brings up, so the return
    // to it at the end can be told apart.
    g_Options.m_iInfoPanelSize = 1;
    ShowInfoPanel(1);
    g_iSelectedPlayer = 5;
    SetSubstitutionMode(true);
    EXPECT_TRUE(AllVisible(1109, 1111, true));
    EXPECT_TRUE(AllVisible(1250, 1270, true));
    for (int b = 1273; b <= 1278; ++b) {
        EXPECT_TRUE(Visible(b)) << b;
        EXPECT_EQ(Sprite(b)->m_bClickable, 1) << b;
    }
    EXPECT_TRUE(Visible(1106)) << "the mode shows the large info panel";
    const int first = g_iBenchSlot;
    ASSERT_GE(first, SQUAD_FIRST_BENCH);
    ASSERT_LE(first, SQUAD_LAST_BENCH);
    // The slot is an index from zero and the text shows it one higher, so slot 11 reads as 12.
    EXPECT_EQ(Text(1250), Formatted(537, first + 1, SquadName(0, first).c_str()));
    EXPECT_EQ(Text(1255), GetText(538));
    EXPECT_EQ(Text(1251), Formatted(542, (double)g_aSquad[0][first].m_afAttribute[ATTR_RUN_SPEED] * 10));

    // The next slot, as the bench buttons step it.
    g_iBenchSlot = NextFreeBenchSlot(0, g_iBenchSlot);
    FillBenchPanel();
    EXPECT_EQ(Text(1250), Formatted(537, g_iBenchSlot + 1, SquadName(0, g_iBenchSlot).c_str()));

    // Bring him on: the slot moves past him, the panel shows the next.
    const int used = g_iBenchSlot;
    SubstitutePlayer();
    EXPECT_NE(g_iBenchSlot, used);
    FillBenchPanel();
    EXPECT_EQ(Text(1250), Formatted(537, g_iBenchSlot + 1, SquadName(0, g_iBenchSlot).c_str()));

    // A team B player's bench is team B's.
    g_iSelectedPlayer = 17;
    FillBenchPanel();
    EXPECT_EQ(Text(1250), Formatted(537, g_iBenchSlot + 1, SquadName(1, g_iBenchSlot).c_str()));

    // A bench slot that is none (a damaged save, a bad message) changes nothing.
    const std::string before = Text(1250);
    // 10 and 16 lie just outside the bench range of 11 to 15, and -1 would index before the squad.
    for (int bad : {10, 16, -1}) {
        g_iBenchSlot = bad;
        FillBenchPanel();
        EXPECT_EQ(Text(1250), before) << bad;
    }
    // A valid slot goes back in before the mode is left.
    g_iBenchSlot = 12;

    SetSubstitutionMode(false);
    EXPECT_TRUE(AllVisible(1109, 1111, false));
    EXPECT_TRUE(AllVisible(1273, 1278, false));
    EXPECT_EQ(g_Options.m_iInfoPanelSize, 1);
    EXPECT_TRUE(Visible(1100));
    EXPECT_FALSE(Visible(1106));
}

TEST_F(MatchPanels, NetworkGuestNeverShowsThePassButtonInTeamAsPlanning)
{
    g_bNetworkGame = 1;
    struct Case { bool host; int phase; bool shown; };
    // The host plays team A and the guest team B, so the button appears only while the player's
    // own side is planning.
    const Case cases[] = {{false, PHASE_A_PLANS, false}, {false, PHASE_B_PLANS, true},
                          {true, PHASE_B_PLANS, false}, {true, PHASE_A_PLANS, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.host) + "/" + std::to_string(c.phase));
        g_bIsHost = c.host ? 1 : 0;
        g_iPhase = c.phase;
        // Every call asks for the pair to be shown, so where it stays hidden the sink has refused.
        // The clickable flag must follow, or an unseen button would still take clicks.
        g_MatchSinks.pfnShowButtonPair(101, 1);
        EXPECT_EQ(Visible(101), c.shown);
        EXPECT_EQ(Visible(1001), c.shown);
        EXPECT_EQ(Sprite(1001)->m_bClickable, c.shown ? 1 : 0);
    }
}

}  // namespace
