// Every key of the match screen, one row each, and the events around the keys: the end of the
// turn, the chat entry and the other machine's notices.
#include "tests/unit/matchinput/match_input_fixture.h"

#include <functional>
#include <string>

#include "engine/framework.h"
#include "engine/text_entry.h"

namespace matchinput {
namespace {

// Keys, clicks and network notices go into the match screen, and the tests look at the phase,
// selection, options and messages that result. Most events are handed straight to the handler; the
// chat test sends them through the driver instead, so that text entry takes part. Effects that
// leave the input code are caught by replaced hooks, which write to these variables or to the
// fixture's records. Within a test the state runs on from step to step, so the order of the steps
// matters.
int g_iKitTeam = -1, g_iKitStep = 0, g_iInfoPanel = -1, g_iOptional = 0;

TEST_F(MatchInput, EachKeyDoesWhatItSays)
{
    // The lambdas capture nothing and write to the variables above. They are set after SetUp,
    // which resets the sinks, and TearDown puts hooks and sinks back.
    g_MatchScreenHooks.pfnCycleKit = [](int team, int step) { g_iKitTeam = team; g_iKitStep = step; };
    g_MatchSinks.pfnShowInfoPanel = [](int size) { g_iInfoPanel = size; };
    g_MatchSinks.pfnApplyOptionalObjects = [] { ++g_iOptional; };
    // One key with its preparation, which may be null, and the condition that must hold once the
    // key has been handled.
    struct Row {
        int vk;
        std::function<void()> before;
        std::function<bool()> check;
        const char* what;
    };
    // Digits 2 to 9 select the player one lower, 0 gives 9, 1 gives 10 and G gives 0. Team B adds
    // 11, so 4 gives 3 + 11 = 14. F and T share two camera flags: F off keeps the camera behind
    // the player, while T off clears both. Sixty turns of five seconds are 300 seconds, which is
    // the 5 minutes expected of F6. Rows run in this order, and what the loop does not set back
    // carries over to the next row.
    const Row rows[] = {
        {VK_BACK, [] { g_vLookAtTarget = D3DXVECTOR3(0, 0, 0); },
         [] { return g_vLookAtTarget.x == BallPos().x; }, "Backspace: the ball"},
        {VK_RETURN, [] { g_iSelectedPlayer = 3; },
         [] { return g_vLookAtTarget.x == PlayerPos(3).x; }, "Enter: the selected player"},
        {'0', nullptr, [] { return g_iSelectedPlayer == 9; }, "0: player 9"},
        {'1', nullptr, [] { return g_iSelectedPlayer == 10; }, "1: player 10"},
        {'2', nullptr, [] { return g_iSelectedPlayer == 1; }, "2: player 1"},
        {'9', nullptr, [] { return g_iSelectedPlayer == 8; }, "9: player 8"},
        {'G', nullptr, [] { return g_iSelectedPlayer == 0; }, "G: the goalkeeper"},
        {'4', [] { g_iHumanPlayers = 2; g_iPhase = PHASE_B_PLANS; },
         [] { return g_iSelectedPlayer == 14; }, "two humans, team B plans: 11 higher"},
        {'G', [] { g_iHumanPlayers = 2; g_iPhase = PHASE_B_PLANS; },
         [] { return g_iSelectedPlayer == 11; }, "team B's goalkeeper"},
        {'3', [] { g_iHumanPlayers = 1; g_iPhase = PHASE_B_PLANS; },
         [] { return g_iSelectedPlayer == 2; }, "against the computer always team A"},
        {'M', [] { g_Options.m_bOverheadView = 1; g_iSelectedPlayer = 0; },
         [] { return g_iSelectedPlayer == 10; }, "M: previous"},
        {'N', [] { g_Options.m_bOverheadView = 1; g_iSelectedPlayer = 10; },
         [] { return g_iSelectedPlayer == 0; }, "N: next"},
        {'D', [] { g_Options.m_bFollowBall = 1; }, [] { return g_Options.m_bFollowBall == 0; }, "D: follow"},
        {'F', [] { g_Options.m_bCameraToSelected = 0; g_Options.m_bCameraBehindPlayer = 0; },
         [] { return g_Options.m_bCameraToSelected == 1 && g_Options.m_bCameraBehindPlayer == 1; }, "F on"},
        {'F', [] { g_Options.m_bCameraToSelected = 1; g_Options.m_bCameraBehindPlayer = 1; },
         [] { return g_Options.m_bCameraToSelected == 0 && g_Options.m_bCameraBehindPlayer == 1; }, "F off"},
        {'T', [] { g_Options.m_bCameraBehindPlayer = 1; g_Options.m_bCameraToSelected = 1; },
         [] { return g_Options.m_bCameraBehindPlayer == 0 && g_Options.m_bCameraToSelected == 0; }, "T off"},
        {'T', [] { g_Options.m_bCameraBehindPlayer = 0; g_Options.m_bCameraToSelected = 0; },
         [] { return g_Options.m_bCameraBehindPlayer == 1 && g_Options.m_bCameraToSelected == 0; }, "T on"},
        {'I', [] { g_Options.m_iInfoPanelSize = 2; },
         [] { return g_Options.m_iInfoPanelSize == 3 && g_iInfoPanel == 3; }, "I: bigger"},
        {'I', [] { g_Options.m_iInfoPanelSize = 3; },
         [] { return g_Options.m_iInfoPanelSize == 0 && g_iInfoPanel == 0; }, "I: 3 wraps to 0"},
        {'I', [] { g_Options.m_iInfoPanelSize = 77; },
         [] { return g_Options.m_iInfoPanelSize == 0; }, "I: a size from a damaged file"},
        {'C', [] { g_Options.m_bShowType31 = 0; g_iOptional = 0; },
         [] { return g_Options.m_bShowType31 == 1 && g_iOptional == 1; }, "C: optional objects"},
        {'U', [] { g_iKitTeam = -1; }, [] { return g_iKitTeam == TEAM_B && g_iKitStep == 1; }, "U: team B's kit"},
        {'Y', [] { g_iKitTeam = -1; }, [] { return g_iKitTeam == TEAM_A && g_iKitStep == 1; }, "Y: team A's kit"},
        {VK_F7, nullptr, [] { return !g_bTextInputActive && !g_bChatEntry; }, "F7 outside a network match"},
        {VK_F4, nullptr, [] { return g_iMatchState == STATE_OPEN_PLAY; }, "debug keys off without the flag"},
        {VK_F4, [] { g_bDebugMode = 1; },
         [] { return g_iMatchState == STATE_FULL_TIME && g_iHalf == 3; }, "F4: full time"},
        {VK_F8, [] { g_bDebugMode = 1; g_iDebugTackle = 2; g_iDebugAccuracy = 1; },
         [] { return g_iDebugTackle == 0 && g_iDebugAccuracy == 2; }, "F8: the debug rolls"},
        {VK_F9, [] { g_bDebugMode = 1; g_iSelectedPlayer = 6; },
         [] { return g_iBallOwner == 7 && g_iLastTouch == 7 && BallPos().x == PlayerPos(6).x &&
                     BallPos().y == BALL_REST_HEIGHT; }, "F9: the ball to him"},
        {VK_F11, [] { g_bDebugMode = 1; g_iSelectedPlayer = 6; g_aPlayer[6].m_fStamina = 55.0f; },
         [] { return g_aPlayer[6].m_fStamina == 45.0f; }, "F11: tired"},
        {VK_F11, [] { g_bDebugMode = 1; g_iSelectedPlayer = 6; g_aPlayer[6].m_fStamina = 4.0f; },
         [] { return g_aPlayer[6].m_fStamina == 0.0f; }, "F11: never below 0"},
        {VK_F6, [] { g_bDebugMode = 1; g_iClockMinutes = 0; g_iClockSeconds = 0; },
         [] { return g_iClockMinutes == 5; }, "F6: sixty turns of five seconds at once"},
        {VK_F12, [] { g_bDebugMode = 1; g_bDebugFixedStep = 0; },
         [] { return g_bDebugFixedStep == 1; }, "F12: the fixed step"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // These four are set back before the row's own preparation, which may change them again. A
        // row without preparation relies on them: the first F4 row needs the debug flag off and
        // open play.
        g_iHumanPlayers = 1;
        g_iPhase = PHASE_A_PLANS;
        g_iMatchState = STATE_OPEN_PLAY;
        g_bDebugMode = 0;
        // Calling an empty std::function throws, so rows without preparation are skipped here.
        if (r.before)
            r.before();
        Key(r.vk);
        EXPECT_TRUE(r.check());
    }
}

TEST_F(MatchInput, SpaceEndsTheTurnOnlyWhenThisMachineMayEndIt)
{
    // The caption has to be clickable at the start, or the refusals below would prove nothing
    // about substitution mode and the walk back.
    ASSERT_TRUE(ItemClickableForTest(ITEM_END_TURN_CAPTION));
    // Substitution mode and the walk back keep the turn.
    OnSubstitutionItem(ITEM_SUB_BUTTON_CAPTION);
    ASSERT_TRUE(InSubstitutionMode());
    Key(VK_SPACE);
    EXPECT_EQ(g_iPhase, PHASE_A_PLANS);
    OnSubstitutionItem(ITEM_BENCH_CANCEL);
    ASSERT_FALSE(InSubstitutionMode());
    g_iMatchState = STATE_WALK_BACK;
    Key(VK_SPACE);
    EXPECT_EQ(g_iPhase, PHASE_A_PLANS);
    // Open play must be back before the later steps, or the walk back would go on holding the
    // turn.
    g_iMatchState = STATE_OPEN_PLAY;

    // In aim mode the caption is gone.
    GiveBall(7);
    g_iSelectedPlayer = 7;
    SelectPlayer(0);   // the pass button comes up for the owner
    Key('P');
    ASSERT_EQ(g_bAimMode, 1);
    Key(VK_SPACE);
    EXPECT_EQ(g_iPhase, PHASE_A_PLANS);
    // Leaving aim mode gives the turn back its end, so the next Space is accepted.
    Key('P');

    Key(VK_SPACE);
    EXPECT_EQ(g_iPhase, PHASE_A_MOVES);
    Key(VK_SPACE);
    EXPECT_EQ(g_iPhase, PHASE_A_MOVES) << "nothing to end in a movement phase";

    // While the computer plans, even with the caption put back by someone, Space does nothing.
    g_iPhase = PHASE_B_PLANS;
    // With the caption up, the refusal has to come from the phase and not from a missing button.
    ShowButton(ITEM_END_TURN_CAPTION);
    Key(VK_SPACE);
    EXPECT_EQ(g_iPhase, PHASE_B_PLANS);

    // Over the network Space asks the other machine.
    static int s_iAsked = 0;
    // The counter is static so that a lambda without captures can reach it. It keeps its value if
    // the test is repeated in one run, hence the reset.
    s_iAsked = 0;
    // SetUp had set this sink to null; from here on a request to the other machine is counted.
    g_MatchSinks.pfnSendTurnSync = [](int, int) { ++s_iAsked; };
    g_bNetworkGame = 1;
    g_bIsHost = 1;
    g_iPhase = PHASE_A_PLANS;
    Key(VK_SPACE);
    EXPECT_EQ(s_iAsked, 1);
    // Asking does not end the turn. The phase waits for the answer, which the test of the notices
    // below plays through.
    EXPECT_EQ(g_iPhase, PHASE_A_PLANS);
}

TEST_F(MatchInput, EscLeavesTheMatchButNotWhenItEndsTheChat)
{
    // F7 opens the chat only in a network match, as the key table shows, so the flags come first.
    g_bNetworkGame = 1;
    g_bIsHost = 1;
    ShowStatic(ITEM_CHAT_ENTRY);
    // The driver queues the key and Pump works it off, the way through the framework that the
    // fixture's Key leaves out.
    m_Driver.Key(SDLK_F7);
    m_Driver.Pump();
    ASSERT_EQ(g_bTextInputActive, 1);
    ASSERT_EQ(g_bChatEntry, 1);
    m_Driver.Key(SDLK_h);
    m_Driver.Key(SDLK_i);
    m_Driver.Pump();
    // Enter ends the entry and says it; the camera stays where it was.
    g_vLookAtTarget = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    m_Driver.Key(SDLK_RETURN);
    m_Driver.Pump();
    EXPECT_EQ(g_bTextInputActive, 0);
    EXPECT_EQ(g_bChatEntry, 0);
    ASSERT_EQ(g_Net.messages.size(), 1u);
    EXPECT_EQ(g_Net.messages[0], GAME_MSGID_CHAT);
    // The comparison ignores case, since the test is about the text arriving and not about
    // capitals.
    EXPECT_STRCASEEQ(g_szChatInput, "hi");
    EXPECT_FLOAT_EQ(g_vLookAtTarget.x, 1.0f) << "Enter that ends the chat is no camera key";

    // Esc cancels a new entry: nothing is said and the match goes on.
    m_Driver.Key(SDLK_F7);
    m_Driver.Pump();
    ASSERT_EQ(g_bTextInputActive, 1);
    m_Driver.Key(SDLK_ESCAPE);
    m_Driver.Pump();
    EXPECT_EQ(g_bTextInputActive, 0);
    // The count is still 1 from the first entry, so the cancelled one sent nothing.
    EXPECT_EQ(g_Net.messages.size(), 1u);
    // The same key leaves the match when no entry is open, as the end of this test shows, so here
    // the entry must have used it up.
    EXPECT_EQ(g_iScreen, SCREEN_MATCH);

    // A click ending the entry gives no order.
    m_Driver.Key(SDLK_F7);
    m_Driver.Pump();
    g_iSelectedPlayer = 4;
    // A copy, since the click could change the player's own destination.
    const D3DXVECTOR3 dest = g_aPlayer[4].m_vDestination;
    int px = 0, py = 0;
    // The driver clicks at pixels, so the point on the pitch is projected first. Without the open
    // entry this click would send player 4 there.
    ASSERT_TRUE(WorldToScreen(45.0f, 0.0f, 30.0f, &px, &py));
    m_Driver.Click(px, py);
    m_Driver.Pump();
    EXPECT_EQ(g_bTextInputActive, 0);
    EXPECT_FLOAT_EQ(g_aPlayer[4].m_vDestination.x, dest.x);

    // Then Esc leaves for the main menu.
    m_Driver.Key(SDLK_ESCAPE);
    // No entry is open now, because the click above ended it, so Esc reaches the match.
    m_Driver.Pump();
    EXPECT_EQ(g_iScreen, SCREEN_MAINMENU);
}

TEST_F(MatchInput, TheOtherMachinesNotices)
{
    g_iHumanPlayers = 2;
    g_bNetworkGame = 1;
    g_bIsHost = 1;
    // The phase, an open popup and substitution mode decide the answer. Both planning phases
    // accept and both movement phases refuse; phase 2 also refuses when either of the other two is
    // on.
    struct Case { int phase; uint8_t popup; bool subs; int answer; };
    for (const Case& c : {Case{0, 0, false, TURNSYNC_ACCEPTED}, Case{2, 0, false, TURNSYNC_ACCEPTED},
                          Case{1, 0, false, TURNSYNC_REFUSED}, Case{3, 0, false, TURNSYNC_REFUSED},
                          Case{2, 1, false, TURNSYNC_REFUSED}, Case{2, 0, true, TURNSYNC_REFUSED}}) {
        g_iPhase = c.phase;
        g_bPopupOpen = c.popup;
        // The button is pressed only when the mode differs from the row. Just the last row wants
        // the mode, so the rows before it leave the button alone.
        if (c.subs != InSubstitutionMode())
            OnSubstitutionItem(ITEM_SUB_BUTTON_CAPTION);
        ASSERT_EQ(InSubstitutionMode(), c.subs);
        // Cleared for each row, so that exactly one reply can be counted.
        g_Net = NetRecord{};
        // The notice only says that a code has come. The code itself is read from this global, so
        // it must be set before the event.
        g_iPeerTurnSyncCode = TURNSYNC_REQUEST;
        Event(WM_NETNOTIFY, NETNOTE_TURNSYNC);
        ASSERT_EQ(g_Net.messages.size(), 1u);
        EXPECT_EQ(g_Net.messages[0], GAME_MSGID_TURNSYNC);
        EXPECT_EQ(g_iTurnSyncCode, c.answer) << c.phase << " popup " << (int)c.popup << " subs " << c.subs;
    }
    g_bPopupOpen = 0;
    // The last row left substitution mode on, and it would hold up the steps that follow.
    OnSubstitutionItem(ITEM_BENCH_CANCEL);

    // A refusal of our own request shows as a line in the ticker.
    g_iPeerTurnSyncCode = TURNSYNC_REFUSED;
    Event(WM_NETNOTIFY, NETNOTE_TURNSYNC);
    ASSERT_FALSE(g_Ticker.empty());
    EXPECT_EQ(g_Ticker.back(), EVENT_PEER_BUSY);

    // The answer to our request ends our turn, an unfinished aim dropped first.
    g_iPhase = PHASE_A_PLANS;
    GiveBall(7);
    g_iSelectedPlayer = 7;
    SelectPlayer(0);   // the pass button comes up for the owner
    Key('P');
    ASSERT_EQ(g_bAimMode, 1);
    // The accepted answer comes while an aim is open, so both the end of aim mode and the change
    // of phase can be seen.
    g_iPeerTurnSyncCode = TURNSYNC_ACCEPTED;
    Event(WM_NETNOTIFY, NETNOTE_TURNSYNC);
    EXPECT_EQ(g_bAimMode, 0);
    EXPECT_EQ(g_iPhase, PHASE_A_MOVES);

    // The other machine's end of turn.
    g_iPhase = PHASE_B_PLANS;
    Event(WM_NETNOTIFY, NETNOTE_ENDTURN);
    EXPECT_EQ(g_iPhase, PHASE_B_MOVES);

    // It left in its own planning phase: the line says so and this machine plays on.
    g_iPhase = PHASE_B_PLANS;
    // The caption is hidden and the chat line shown beforehand, so that the checks below prove
    // that the notice itself changes them.
    HideSprite(ITEM_END_TURN_CAPTION);
    ShowStatic(ITEM_CHAT_LINE);
    g_bNetSessionOpen = 1;
    Event(WM_NETNOTIFY, NETNOTE_PLAYERGONE);
    EXPECT_TRUE(Sprite(ITEM_PEER_LEFT)->m_bVisible);
    EXPECT_FALSE(Sprite(ITEM_CHAT_LINE)->m_bVisible);
    EXPECT_EQ(g_bNetworkGame, 0);
    EXPECT_TRUE(ItemClickableForTest(ITEM_END_TURN_CAPTION));
    // g_iHumanPlayers is still 2 from the start of the test, so team B's turn can be ended here.
    // In the Space test, with one human, the same key did nothing in this phase.
    Key(VK_SPACE);
    EXPECT_EQ(g_iPhase, PHASE_B_MOVES) << "two humans now plan here (g_iHumanPlayers " << g_iHumanPlayers << ")";
}

TEST_F(MatchInput, TheButtonsUnderTheMouse)
{
    // Hovering the end-turn caption colours it; moving onto the pitch colours it back.
    const CSprite* caption = Sprite(ITEM_END_TURN_CAPTION);
    // The middle of the bounds is a pixel that surely lies on the caption, wherever the layout
    // puts it.
    const int cx = (caption->m_rcBounds.left + caption->m_rcBounds.right) / 2;
    const int cy = (caption->m_rcBounds.top + caption->m_rcBounds.bottom) / 2;
    MovePixel(cx, cy);
    EXPECT_EQ(g_iHoverItem, ITEM_END_TURN_CAPTION);
    MoveTo(40.0f, 40.0f);
    EXPECT_EQ(g_iHoverItem, SPRITE_NONE);

    // The substitution button, then a click on the caption that ends the turn.
    g_iMouseX = cx;
    // The pointer is set without a move message, so the presses below find the caption from the
    // position alone.
    g_iMouseY = cy;
    OnSubstitutionItem(ITEM_SUB_BUTTON_CAPTION);
    ASSERT_TRUE(InSubstitutionMode());
    // Shown by hand, so that the press meets a clickable caption and substitution mode has to be
    // the reason for the refusal.
    ShowButton(ITEM_END_TURN_CAPTION);
    Event(WM_LBUTTONDOWN);
    EXPECT_EQ(g_iPhase, PHASE_A_PLANS) << "not in substitution mode";
    OnSubstitutionItem(ITEM_BENCH_CANCEL);
    // The same pixel and the same button as before; only the mode has changed, and now the turn
    // ends.
    Event(WM_LBUTTONDOWN);
    Event(WM_LBUTTONUP);
    EXPECT_EQ(g_iPhase, PHASE_A_MOVES);
    // The options button opens the pause menu over the match.
    g_iPhase = PHASE_A_PLANS;
    const CSprite* opt = Sprite(ITEM_OPTIONS_PICTURE);
    g_iMouseX = (opt->m_rcBounds.left + opt->m_rcBounds.right) / 2;
    g_iMouseY = (opt->m_rcBounds.top + opt->m_rcBounds.bottom) / 2;
    // The phase was set back directly, so the button is shown by hand before it is pressed.
    ShowButton(ITEM_OPTIONS_PICTURE);
    // The press alone opens the menu, without waiting for a release.
    Event(WM_LBUTTONDOWN);
    EXPECT_EQ(g_bPopupOpen, 1);
    EXPECT_EQ(g_iPopup, SCREEN_PAUSE);
    ClosePopup();
    EXPECT_EQ(g_bPopupOpen, 0);
}

}  // namespace
}  // namespace matchinput
