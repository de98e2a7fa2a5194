// One frame of the match and its state machine: the goal pause, the walk back to the kick-off,
// the restarts, open play and full time. The order of the steps inside a frame is a rule:
// players move before the ball flies, the goal test comes before the out test, and the phase
// ends only after the frame's movement and decisions.
#include "Game/match/sim/match_frame.h"

#include "engine/core/options.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/movement.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/sim_internal.h"
#include "Game/match/sim/squads.h"
#include "Game/match/sim/turn_cycle.h"

float g_fMatchFrameTime = 0.0f;
uint8_t g_bMatchRunning = 0;
uint8_t g_bInMatch = 0;
float g_fNetStepCarry = 0.0f;
uint8_t g_bDebugFixedStep = 0;
uint8_t g_bLoadOnStart = 0;
int32_t g_iLoadSlot = 0;

static constexpr int BANNER_SPRITE = 34;

bool IsRestartState(int state)
{
    return state == STATE_THROW_IN || state == STATE_GOAL_KICK || state == STATE_CORNER ||
           state == STATE_OFFSIDE || state == STATE_FOUL;
}

void ResumeOpenPlay()
{
    g_iMatchState = STATE_OPEN_PLAY;
    SinkHideSprite(BANNER_SPRITE);
    g_bKeepAway = 0;
}

void PlaceBallMarker()
{
    if (!IsModelIndex(g_Ball.m_iMarkerModel))
        return;
    ModelInstance* mk = GetModelInstance(g_Ball.m_iMarkerModel);
    const D3DXVECTOR3& ball = BallPos();
    mk->m_vPos = D3DXVECTOR3(ball.x, ball.y + 2.5f, ball.z);
    MarkModelMoved(mk);
    SinkPlaceBallMarker();
}

void PutBallAtFeet(int player)
{
    if (!IsPlayer(player))
        return;
    ModelInstance* b = BallModel();
    const D3DXVECTOR3& pos = PlayerPos(player);
    b->m_vPos = D3DXVECTOR3(pos.x, BALL_REST_HEIGHT, pos.z);
    MarkModelMoved(b);
    PlaceBallMarker();
}

void ShowStateBanner()
{
    if (g_iMatchState == STATE_OPEN_PLAY) {
        ResumeOpenPlay();
        if (!g_bKickOffPending)
            return;
        if (IsNetworkMatch())
            AdvancePhase(true);
        SinkShowStateBanner();
        SinkShowMatchMessage(EVENT_KICK_OFF_DUE, 0, 0);
        return;
    }
    SinkShowStateBanner();
}

int FullTimeScreen()
{
    if (g_iGameMode == 1) return SCREEN_CUP_RESULT;
    if (g_iGameMode == 2) return SCREEN_LEAGUE_RESULT;
    return SCREEN_FRIENDLY_RESULT;
}

void ResetMatchClocks()
{
    SetPhaseLengths();
    ForgetPlanningKickState();
}

static void ViewSteps()
{
    MATCH_SINK(pfnCameraStep);
    MATCH_SINK(pfnAdvanceEffects);
    SinkPlaceAllNumberMarkers(0);
    MATCH_SINK(pfnSpinSkyDome);
}

bool MatchFrameIsTimed()
{
    return g_iPhase == PHASE_A_MOVES || g_iPhase == PHASE_B_MOVES || g_bGoalPause ||
           g_iMatchState == STATE_WALK_BACK || g_iMatchState == STATE_FULL_TIME;
}

bool TakeMatchStep(float dt, float* pStep)
{
    if (!g_bMatchRunning)
        return false;
    float step = dt;
    // The walk back passes through the planning phases on its own (its turns are no turns), so
    // the phase alone does not tell a timed frame.
    if (IsNetworkMatch() && MatchFrameIsTimed()) {
        // At most one fixed step a frame, so both machines run the same steps.
        float t = dt + g_fNetStepCarry;
        if (t < NET_STEP) {
            g_fNetStepCarry = t;
            return false;
        }
        step = NET_STEP;
        g_fNetStepCarry = 0.0f;
    }
    if (g_bDebugFixedStep)
        step = DEBUG_STEP;
    *pStep = step;
    return true;
}

void OnMatchFrame(float dt)
{
    g_fMatchFrameTime = dt;
    float step;
    if (!TakeMatchStep(dt, &step))
        return;
    g_fMatchFrameTime = step;
    UpdateMatch(step);
}

void UpdateMatch(float)
{
    if (!g_bSceneComplete)
        return;   // no players or ball to move (reported at set-up)
    if (g_bDebugFixedStep)
        g_fMatchFrameTime = DEBUG_STEP;
    const float dt = g_fMatchFrameTime;
    MATCH_SINK(pfnScrollMessages);

    if (g_iMatchState == STATE_FULL_TIME) {
        g_fPhaseTimer += dt;
        if (g_fPhaseTimer > FULL_TIME_WAIT) {
            AccumulateSeasonStats();
            g_bMatchRunning = 0;   // the match is over; nothing more runs on a later frame
            SinkSwitchScreen(FullTimeScreen());
            return;
        }
        MATCH_SINK(pfnApplyEdgeScroll);
        ViewSteps();
        MATCH_SINK(pfnRefreshInfoPanel);
        return;
    }

    if (g_bGoalPause) {
        g_fPhaseTimer += dt;
        if (g_fPhaseTimer > GOAL_PAUSE_TIME) {
            g_bGoalPause = 0;
            AdvanceClockSeconds(30);
            PrepareKickOff(g_iLastScoringTeam);
            g_iMatchState = STATE_WALK_BACK;
            g_fPhaseTimer = 0.0f;
            ShowStateBanner();
        }
    } else if (g_iMatchState == STATE_WALK_BACK) {
        if (!g_Options.m_bOverheadView) {
            g_Options.m_bCameraToSelected = 0;
            g_Options.m_bFollowBall = 1;
        }
        g_iPhase = PHASE_A_MOVES;
        SetPlayersAnimating(false);
        MovePlayers(false);
        g_iPhase = PHASE_B_MOVES;
        SetPlayersAnimating(false);
        MovePlayers(false);
        SetPlayersAnimating(true);
        if (g_fPhaseTimer > WALK_BACK_TIME) {
            ResumeOpenPlay();
            LineUpForKickOff();
            if (!g_Options.m_bOverheadView) {
                g_Options.m_bCameraToSelected = 1;
                g_Options.m_bFollowBall = 1;
            }
        }
    } else if (IsRestartState(g_iMatchState)) {
        ClearRestartArea();
        if (g_iBallOwner > 0 && IsPlayerOnTeam(g_iRestartTeam, g_iBallOwner - 1))
            g_bRestartReady = 1;
        MovePlayers(true);
        if (g_bRestartReady)
            UpdateBallFlight();
        else
            g_Ball.m_vDestination = BallPos();   // the ball waits for its taker
        if (ClassifyBallPosition() == PITCH_IN_PLAY && !g_bRestartKickPending)
            ResumeOpenPlay();
    } else {
        MovePlayers(true);
        UpdateBallFlight();
        if (g_iMatchState == STATE_OPEN_PLAY) {
            ScoreGoal(0);
            if (!g_bGoalPause)
                CheckBallOut();
        }
    }

    MATCH_SINK(pfnApplyEdgeScroll);
    if (g_iMatchState == STATE_OPEN_PLAY && g_Options.m_bFollowBall &&
        (g_iPhase == PHASE_A_MOVES || g_iPhase == PHASE_B_MOVES))
        MATCH_SINK(pfnCameraFocus, CAMERA_TARGET_BALL);
    ViewSteps();
    if (!g_bGoalPause)
        UpdatePhaseTimer();
    MATCH_SINK(pfnRefreshInfoPanel);
}
