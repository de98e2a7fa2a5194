// The turn cycle: phases 0-3, what every change of phase sets up, the movement phases' timing
// (one second, longer while a kicked ball is still on its way), the computer's quarter second,
// and the end of each half.
#include "Game/match/sim/turn_cycle.h"

#include <cmath>

#include "engine/core/options.h"
#include "engine/core/random.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/movement.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/sim_internal.h"

float g_afPhaseTime[4] = {0.25f, 1.0f, 0.25f, 1.0f};
uint8_t g_bMoveOvertime = 0;
int32_t g_aiLastSelected[2] = {9, 20};

void SetPhaseLengths()
{
    g_afPhaseTime[0] = 0.25f;
    g_afPhaseTime[1] = 1.0f;
    g_afPhaseTime[2] = 0.25f;
    g_afPhaseTime[3] = 1.0f;
}

bool IsPlanningPhase() { return g_iPhase == PHASE_A_PLANS || g_iPhase == PHASE_B_PLANS; }

bool PlansNow()
{
    if (IsNetworkMatch())
        return (g_bIsHost && g_iPhase == PHASE_A_PLANS) || (!g_bIsHost && g_iPhase == PHASE_B_PLANS);
    return g_iPhase == PHASE_A_PLANS || (g_iPhase == PHASE_B_PLANS && g_iHumanPlayers != 1);
}

// ---- The kick a planning machine orders ----
// Ordering a kick sets the taker of a restart, the possession, the kick's kind, the last kicker
// and whether the roll was accurate on the planning machine alone; none of it is in the orders
// or the ball state. Both machines note these at the start of every planning phase and, when
// the turn ends, put them back and derive them again from what both have (the ball state and
// the owner), so the movement phase starts from the same values on both.
namespace {

struct PlanningKickState {
    bool bValid = false;
    int32_t iSetPieceTaker = 0;
    int32_t iPossession = 0;
    int32_t iKickKind = -1;
    int32_t iLastKicker = 0;
    uint8_t bKickAccurate = 0;
};
PlanningKickState s_PlanningKick;

void NotePlanningKickState()
{
    s_PlanningKick.bValid = true;
    s_PlanningKick.iSetPieceTaker = g_iSetPieceTaker;
    s_PlanningKick.iPossession = g_iPossession;
    s_PlanningKick.iKickKind = g_iKickKind;
    s_PlanningKick.iLastKicker = g_iLastKicker;
    s_PlanningKick.bKickAccurate = g_bKickAccurate;
}

void SettleOrderedKick()
{
    if (s_PlanningKick.bValid) {
        g_iSetPieceTaker = s_PlanningKick.iSetPieceTaker;
        g_iPossession = s_PlanningKick.iPossession;
        g_iKickKind = s_PlanningKick.iKickKind;
        g_iLastKicker = s_PlanningKick.iLastKicker;
        g_bKickAccurate = s_PlanningKick.bKickAccurate;
    }
    const int k = g_iBallOwner - 1;
    if (!g_bKickOrdered || !IsPlayer(k))
        return;
    // Only the ball's owner can be ordered to kick it.
    if (IsRestartState(g_iMatchState))
        g_iSetPieceTaker = k + 1;
    g_iPossession = PossessionOf(k);
    g_iLastKicker = k;
    g_iKickKind = KickDistanceKind(PointDistance(BallPos(), g_Ball.m_vAim));
    if (g_iMatchState != STATE_THROW_IN && g_iAimGoal != 0)
        g_iKickKind += 3;
    // An accurate kick flies to its aim; a missed one was sent elsewhere.
    g_bKickAccurate = (g_Ball.m_vDestination.x == g_Ball.m_vAim.x && g_Ball.m_vDestination.z == g_Ball.m_vAim.z) ? 1 : 0;
}

}  // namespace

void ForgetPlanningKickState() { s_PlanningKick = PlanningKickState{}; }

bool MayEndTurn()
{
    if (g_iPhase != PHASE_A_PLANS && g_iPhase != PHASE_B_PLANS)
        return false;
    return g_iMatchState != STATE_FULL_TIME && !g_bAimMode;
}

bool EndTurn()
{
    if (!MayEndTurn())
        return false;
    if (IsNetworkMatch())
        SettleOrderedKick();
    AdvancePhase(false);
    return true;
}

void SendEndTurn()
{
    MATCH_SINK(pfnSendTurnSync, TURNSYNC_ASK, 0);
}

void OnEndTurnReceived()
{
    // The other machine hears of the end of this turn only when it ends here too.
    if (!MayEndTurn())
        return;
    if (g_bIsHost && g_iPhase == PHASE_A_PLANS) {
        MATCH_SINK(pfnSendBallState);
        SeedSharedRandom();
        MATCH_SINK(pfnSendEndTurn);
        EndTurn();
    } else if (!g_bIsHost && g_iPhase == PHASE_B_PLANS) {
        MATCH_SINK(pfnSendBallState);
        MATCH_SINK(pfnSendEndTurn);
        EndTurn();
    }
}

void SetPlayersAnimating(bool bAll)
{
    for (int p = 0; p < MATCH_PLAYERS; ++p) {
        bool bOn = bAll || (g_iPhase == PHASE_A_MOVES && p < TEAM_SIZE) ||
                   (g_iPhase == PHASE_B_MOVES && p >= TEAM_SIZE);
        PlayerModel(p)->m_bMorph = bOn ? 1 : 0;
    }
}

static void HideTurnButtons()
{
    SinkHideSprite(ITEM_SUB_CAPTION);
    SinkHideSprite(ITEM_SUB_PICTURE);
    SinkHideSprite(102);
    SinkHideSprite(100);
    SinkSetClickable(1002, 0);
    SinkSetClickable(1000, 0);
}

void AdvancePhase(bool bSetUpOnly)
{
    bool bWrapped = false;
    if (!bSetUpOnly) {
        g_iPhase += 1;
        if (g_iPhase > PHASE_B_MOVES) {
            AdvanceClockTurn();
            g_iPhase = PHASE_A_PLANS;
            bWrapped = true;
            // Once per turn: the walk back after a goal runs this every frame and is no turn.
            if (g_iBallOwner > 0 && g_iBallOwner <= MATCH_PLAYERS && g_iMatchState != STATE_WALK_BACK)
                StatsOf(g_iBallOwner - 1)->m_fPossession += 5.0f;
        }
    }
    MATCH_SINK(pfnClearMessageFlags);
    SortByBallDistance();
    if (g_bKickOffPending)
        MATCH_SINK(pfnExecuteQueuedPass);
    g_bMoveOvertime = 0;
    if (g_iMatchState != STATE_THROW_IN)
        g_bThrowIn = 0;
    if (g_iPhase == PHASE_A_MOVES)
        UpdateStamina(0, TEAM_SIZE);
    else if (g_iPhase == PHASE_B_MOVES)
        UpdateStamina(TEAM_SIZE, MATCH_PLAYERS);

    if (IsPlayer(g_iSelectedPlayer))
        g_aiLastSelected[g_iSelectedPlayer < TEAM_SIZE ? 0 : 1] = g_iSelectedPlayer;

    const bool bPlanning = g_iPhase == PHASE_A_PLANS || g_iPhase == PHASE_B_PLANS;
    if (bPlanning) {
        MATCH_SINK(pfnLandAllPlayers);
        int sel = g_aiLastSelected[g_iPhase == PHASE_A_PLANS ? 0 : 1];
        int first = g_iPhase == PHASE_A_PLANS ? 0 : TEAM_SIZE;
        // A selection from a damaged save is pulled back into the planning side.
        g_iSelectedPlayer = (sel >= first && sel < first + TEAM_SIZE) ? sel : first + 9;
        g_iAimGoal = 0;
        if (!g_Options.m_bOverheadView && IsPlayer(g_aiPickOrder[0]))
            g_iSelectedPlayer = g_aiPickOrder[0];
    }
    MATCH_SINK(pfnSelectPlayer, 0);

    if (!bPlanning) {
        g_fPhaseTimer = 0.0f;
        HideTurnButtons();
        MATCH_SINK(pfnShowBallMarker, 0);
        if (g_bKickOffPending && g_iMatchState == STATE_OPEN_PLAY) {
            g_bKickOffPending = 0;
            ShowStateBanner();
            SinkShowMatchMessage(EVENT_KICK_OFF, 0, 0);
        }
    } else if (g_iPhase == PHASE_B_PLANS && g_iHumanPlayers == 1) {
        g_fPhaseTimer = 0.0f;
        HideTurnButtons();
        MATCH_SINK(pfnShowBallMarker, 0);
    } else {
        const bool bHere = !IsNetworkMatch() || PlansNow();
        if (IsRestartState(g_iMatchState) && bHere) {
            SinkShowButton(ITEM_SUB_CAPTION);
            SinkShowButton(ITEM_SUB_PICTURE);
        } else {
            SinkHideSprite(ITEM_SUB_CAPTION);
            SinkHideSprite(ITEM_SUB_PICTURE);
        }
        if (bHere) {
            SinkShowButton(100);
            SinkShowButton(1000);
            SinkShowButton(102);
            SinkShowButton(1002);
        } else {
            SinkHideSprite(100);
            SinkHideSprite(102);
            SinkSetClickable(1000, 0);
            SinkSetClickable(1002, 0);
        }
        MATCH_SINK(pfnShowBallMarker, 1);
    }
    SinkShowPhaseText();

    if (bPlanning) {
        const bool bOwns = g_iSelectedPlayer + 1 == g_iBallOwner;
        g_bKickOrdered = 0;
        if (g_iPhase == PHASE_A_PLANS) {
            SinkShowButtonPair(ITEM_PASS_CAPTION, bOwns && !(IsNetworkMatch() && !g_bIsHost));
            CountDownStuns(0, TEAM_SIZE);
        } else {
            SinkShowButtonPair(ITEM_PASS_CAPTION,
                               bOwns && g_iHumanPlayers == 2 && !(IsNetworkMatch() && g_bIsHost));
            CountDownStuns(TEAM_SIZE, MATCH_PLAYERS);
        }
        MATCH_SINK(pfnRefreshSelectedMarkers);
        SinkUpdatePassPreview(1);
        ReapplyJumps();
        NotePlanningKickState();
    } else {
        SinkShowButtonPair(ITEM_PASS_CAPTION, 0);
    }

    SetPlayersAnimating(false);

    if (g_iBallOwner > 0 && g_iBallOwner <= MATCH_PLAYERS &&
        PlayerModel(g_iBallOwner - 1)->m_iMorphSlot == ANIM_TACKLE) {
        SetPlayerAnimation(g_iBallOwner - 1, ANIM_STAND);
    }

    if (bWrapped)
        CheckEndOfHalf();
}

void UpdatePhaseTimer()
{
    const float dt = g_fMatchFrameTime;
    if (g_iPhase == PHASE_A_MOVES || g_iPhase == PHASE_B_MOVES) {
        g_fPhaseTimer += dt;
        const float len = g_afPhaseTime[g_iPhase];
        if (!(g_fPhaseTimer > len))
            return;
        if (g_bKickOrdered) {
            const D3DXVECTOR3& ball = BallPos();
            const D3DXVECTOR3& dest = g_Ball.m_vDestination;
            const bool bArrived = std::fabs(ball.x - dest.x) < 0.001f &&
                                  std::fabs(ball.y - dest.y) < 0.001f &&
                                  std::fabs(ball.z - dest.z) < 0.001f;
            if (!bArrived) {
                // A flight that cannot end (a destination from outside far off, or not a number)
                // is stopped where the ball is, the same on both machines.
                const bool bStuck = !std::isfinite(dest.x) || !std::isfinite(dest.y) ||
                                    !std::isfinite(dest.z) || g_fPhaseTimer > len + BALL_OVERTIME_LIMIT;
                if (!bStuck) {
                    g_bMoveOvertime = 1;
                    return;
                }
                PutBallDown();
                g_bKickOrdered = 0;
            }
        }
        AdvancePhase(false);
    } else if (g_iPhase == PHASE_B_PLANS && g_iHumanPlayers == 1) {
        g_fPhaseTimer += dt;
        if (g_fPhaseTimer > g_afPhaseTime[2]) {
            MATCH_SINK(pfnPlanComputerTurn);
            AdvancePhase(false);
        }
    }
}

// ---- Halves ----

void EnterFullTime()
{
    EndMatchClock();
    g_bGoalPause = 0;
    g_iMatchState = STATE_FULL_TIME;
    ShowStateBanner();
    g_fPhaseTimer = 0.0f;
}

void StartSecondHalf()
{
    StartSecondHalfClock();
    // Change of ends: team A now attacks the low-x goal, team B the high-x one.
    g_aiGoalTeam[0] = 0;
    g_aiGoalTeam[1] = TEAM_B;
    g_aiGoalTeam[2] = TEAM_A;
    // Whatever restart the first half left open ends with it.
    g_bKeepAway = 0;
    g_bRestartReady = 0;
    g_bRestartKickPending = 0;
    g_iPenaltySpot = 0;
    g_bThrowIn = 0;
    g_bKickOrdered = 0;
    g_bMoveOvertime = 0;
    g_bAimMode = 0;
    g_iSetPieceTaker = 0;
    for (int p = 0; p < MATCH_PLAYERS; ++p)
        g_aPlayer[p].m_bOffside = 0;
    // The side that did not kick off the first half kicks off the second.
    PrepareKickOff(g_iCoinToss ? 1 : 0);
    LineUpForKickOff();
}

bool CheckEndOfHalf()
{
    if (g_iMatchState == STATE_WALK_BACK || g_iMatchState == STATE_FULL_TIME || g_bGoalPause)
        return false;
    if (IsFullTimeDue()) {
        EnterFullTime();
        return true;
    }
    if (IsHalfTimeDue()) {
        StartSecondHalf();
        return true;
    }
    return false;
}
