// The computer opponent's turn planning and the order codes it plans with.
#include "Game/match/sim/computer_opponent.h"

#include <cmath>

#include "engine/core/camera.h"
#include "engine/core/mathfn.h"
#include "engine/core/model_instance.h"
#include "engine/core/utils.h"
#include "Game/match/sim/ball_zones.h"
#include "Game/match/sim/computer_carrier.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/movement.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/sim_internal.h"

// Plans one computer side's turn by writing destinations into the player records, one order at a
// time. PlanComputerTurnFor refreshes the nearest-player globals, then ChooseAttack sends control
// to PlanAttack or PlanDefence, which loop over the side and call ApplyOrder. Orders stack: a
// later one overwrites the coordinates it sets and keeps the rest, and some build on what the
// previous one left. The steps after the loops adjust those destinations in place, so their
// sequence matters. Player indices start at 0, while g_iBallOwner and g_iKickOffReceiver start at
// 1, with 0 for nobody.
int32_t g_iAiNearest = 0;
int32_t g_iAiNearestOwn = GOALKEEPER_B;
int32_t g_iAiNearestBehind = PLAYER_NONE;
// Keeps its value until the next Order call that passes a parameter, so an order given without one
// reuses whatever was set last.
float g_fOrderParam = 0.0f;

// Repeats the initial values of the definitions above; the two must be kept in step.
void ResetComputerOpponent()
{
    g_iAiNearest = 0;
    g_iAiNearestOwn = GOALKEEPER_B;
    g_iAiNearestBehind = PLAYER_NONE;
    g_fOrderParam = 0.0f;
    for (PassCandidate& c : g_aPassCandidate)
        c = PassCandidate{};
}

AiSide AiSideOf(int side)
{
    return side == TEAM_A ? AiSide{0, TEAM_SIZE, TEAM_A} : AiSide{TEAM_SIZE, 0, TEAM_B};
}

namespace {

bool AttacksLowX(int side) { return SideAttacksLowX(side); }
// Takes a player index, not an owner number. PLAYER_NONE lies past both sides' ranges and so
// belongs to neither.
bool IsOwn(const AiSide& s, int p) { return p >= s.own0 && p < s.own0 + TEAM_SIZE; }
bool IsStunned(int p) { return g_aPlayer[p].m_iStunTurns != 0; }
// The fitter the player, the lower his stamina may fall before he counts as tired: with fitness 70
// he is tired below stamina 30, with fitness 90 below 10.
bool IsTired(int p)
{
    const MatchPlayer& pl = g_aPlayer[p];
    return 100.0f - pl.m_afAttribute[ATTR_FITNESS] > pl.m_fStamina;
}
// The rank term: 11 for the goalkeeper down to 1 for the side's last player.
float RankTerm(int p) { return (float)(TEAM_SIZE - (p % TEAM_SIZE)); }
float BallDistance(int p) { return PointDistance(PlayerPos(p), BallPos()); }
// The owner is the opponents' goalkeeper (he holds the ball: nobody chases him).
bool OpponentKeeperOwns(const AiSide& s) { return g_iBallOwner == s.opp0 + 1; }
bool OwnerIsGoalkeeper()
{
    // The range test must come first, because owner 0 would index the record before the array.
    return g_iBallOwner > 0 && g_iBallOwner <= MATCH_PLAYERS &&
           g_aPlayer[g_iBallOwner - 1].m_iRole == ROLE_GOALKEEPER;
}
void Order(int p, int code, float param)
{
    g_fOrderParam = param;
    ApplyOrder(p, code);
}
void Order(int p, int code) { ApplyOrder(p, code); }

// The ball carrier's dribble is ordered after the side steps are planned, and the contact that
// stopped him last turn left his destination on his own spot, so no side step ever reaches him:
// he would run into the same body turn after turn. A carrier stopped by a contact goes round the
// body in his way instead (the side alternating with his side-step count when it stands square).
void SteerStoppedCarrier(int c)
{
    MatchPlayer& pl = g_aPlayer[c];
    // Ownership is tested again because DecideBallCarrier has just run and may have parted him
    // from the ball.
    if (g_iMatchState != STATE_OPEN_PLAY || IsStunned(c) || pl.m_iContactFrames == 0 || g_iBallOwner != c + 1)
        return;
    SteerRoundBodies(c, &pl.m_vDestination.x, &pl.m_vDestination.z, pl.m_iSideStepCode & 1);
}

}  // namespace

// ---- Order codes ----

void ApplyOrder(int player, int code)
{
    if (!IsPlayer(player))
        return;
    MatchPlayer& pl = g_aPlayer[player];
    D3DXVECTOR3& d = pl.m_vDestination;
    // The height is cleared before the code is checked, so even an unknown code removes a jump
    // height that PrepareJumps left; x and z then stay as they were.
    d.y = 0.0f;
    if (code < 0 || code > ORDER_MARK)
        return;
    const bool bLow = AttacksLowX(TeamOf(player));
    const D3DXVECTOR3 ball = BallPos();
    const D3DXVECTOR3 pos = PlayerPos(player);
    const float p = g_fOrderParam;
    float hx = 0.0f, hz = 0.0f;
    // The formation spot is looked up just for the codes listed here. A new code that reads hx or
    // hz must be added to the list, or it would work from 0.
    if (code == ORDER_HOME || code == ORDER_HOME_TOWARD_BALL || code == ORDER_BALL_X_CLAMPED ||
        code == ORDER_BALL_X || code == ORDER_NARROW || code == ORDER_WIDEN || code == ORDER_WIDEN_FOLLOW ||
        code == ORDER_BALL_Z || code == ORDER_DROP_BACK || code == ORDER_PUSH_UP || code == ORDER_ATTACK_RUN) {
        hx = GetFormationX(player);
        hz = GetFormationZ(player);
    }
    switch (code) {
    case ORDER_HOME:
        d.x = hx;
        d.z = hz;
        break;
    case ORDER_BALL:
        d.x = ball.x;
        d.z = ball.z;
        break;
    case ORDER_HOME_TOWARD_BALL:
        d.x = hx;
        d.z = hz;
        // The player leans 1.5 m toward the ball once it is more than 2 m to one side of his home.
        // With home z 40, a ball at z 45 gives 41.5 and a ball at z 41 leaves him at 40.
        if (ball.z > hz && ball.z - hz > 2.0f)
            d.z = hz + 1.5f;
        if (ball.z < hz && hz - ball.z > 2.0f)
            d.z = hz - 1.5f;
        break;
    case ORDER_BALL_X_CLAMPED:
        d.x = ball.x;
        if (ball.x < CPU_TARGET_MIN_X)
            d.x = CPU_TARGET_MIN_X;
        if (ball.x > CPU_TARGET_MAX_X)
            d.x = CPU_TARGET_MAX_X;
        d.z = hz;
        break;
    case ORDER_BALL_X:
        d.x = ball.x;
        d.z = hz;
        break;
    case ORDER_NARROW: {
        // Sets z alone and leaves x to the order before it, which is how PlanDefence combines it
        // with ORDER_BALL_X or ORDER_BALL_X_CLAMPED.
        const float step = pl.m_iWide ? 12.0f : 5.0f;
        d.z = hz < PITCH_CENTRE_Z ? hz + step : hz - step;
        break;
    }
    case ORDER_WIDEN:
    case ORDER_WIDEN_FOLLOW: {
        // Home moves outward only while the ball is outside the penalty area's z band, toward the
        // ball's flank. The follow variant also trails the ball by 7 m in x once home is farther
        // away than that: in the high-x half, home 60 and ball 75 give 68.
        const float step = code == ORDER_WIDEN ? 7.0f : 10.0f;
        d.z = hz;
        if (ball.z < PENALTY_AREA_MIN_Z)
            d.z = hz - step;
        if (ball.z > PENALTY_AREA_MAX_Z)
            d.z = hz + step;
        d.x = hx;
        if (code == ORDER_WIDEN_FOLLOW) {
            if (ball.x > PITCH_CENTRE_X && hx + 7.0f < ball.x)
                d.x = ball.x - 7.0f;
            if (ball.x <= PITCH_CENTRE_X && hx - 7.0f > ball.x)
                d.x = ball.x + 7.0f;
        }
        break;
    }
    case ORDER_BALL_Z:
        d.x = hx;
        d.z = ball.z;
        break;
    case ORDER_DROP_BACK:
        // Moves home 19 m away from the halfway line; ORDER_PUSH_UP below goes the other way, 35 m
        // toward and possibly across it.
        d.x = hx < PITCH_CENTRE_X ? hx - 19.0f : hx + 19.0f;
        d.z = hz;
        break;
    case ORDER_PUSH_UP:
        d.x = hx > PITCH_CENTRE_X ? hx - 35.0f : hx + 35.0f;
        d.z = hz;
        break;
    case ORDER_BEHIND_BALL:
        // A positive parameter puts him on his own goal's side of the ball, a negative one ahead
        // of it: for a side attacking low x with the ball at 40, 10 gives 50 and -5 gives 35. Only
        // the end toward his own goal is limited here. z is untouched, so it comes from the
        // preceding order.
        if (bLow) {
            d.x = ball.x + p;
            if (d.x > PITCH_GOAL_LINE_HIGH_X - p)
                d.x = PITCH_GOAL_LINE_HIGH_X - p;
        } else {
            d.x = ball.x - p;
            if (d.x < PITCH_GOAL_LINE_LOW_X + p)
                d.x = PITCH_GOAL_LINE_LOW_X + p;
        }
        break;
    case ORDER_GOAL_KICK_SPOT:
    case ORDER_GOAL_KICK_Z:
        // The half he stands in now, not his home or the ball, picks the z line. A positive
        // parameter moves him inward from that line, a negative one outward.
        d.z = pos.z > PITCH_CENTRE_Z ? GOAL_KICK_HIGH_Z - p : GOAL_KICK_LOW_Z + p;
        if (code == ORDER_GOAL_KICK_SPOT)
            d.x = pos.x > PITCH_CENTRE_X ? GOAL_KICK_HIGH_X : GOAL_KICK_LOW_X;
        break;
    case ORDER_FORWARD:
    case ORDER_DRIBBLE:
        // Relative to the destination already set, so another order must come first; given twice
        // it would advance him twice.
        d.x = bLow ? d.x - p : d.x + p;
        break;
    case ORDER_SIDESTEP:
        d.z = ball.z < PITCH_CENTRE_Z ? d.z + p : d.z - p;
        break;
    case ORDER_ATTACK_RUN: {
        // Players later in the side's list run farther. A midfielder with rank term 5 goes 55 -
        // 2.5 = 52.5 m from home, a forward with rank term 1 goes 65 - 1.5 = 63.5 m.
        const float k = RankTerm(player);
        float run = 35.0f - 0.25f * k;
        if (pl.m_iRole == ROLE_MIDFIELDER)
            run = 55.0f - 0.5f * k;
        else if (pl.m_iRole == ROLE_FORWARD)
            run = 65.0f - 1.5f * k;
        d.x = hx > PITCH_CENTRE_X ? hx - run : hx + run;
        d.z = hz;
        break;
    }
    case ORDER_SUPPORT:
        d.x = ball.x + p;
        // Reads the z left by the previous order to tell his flank: a target in the high-z half
        // becomes 5 m below the ball's z, any other 5 m above it.
        d.z = d.z > PITCH_CENTRE_Z ? ball.z - 5.0f : ball.z + 5.0f;
        break;
    case ORDER_WALL: {
        // The centre of the goal the player's side defends; a ball on that very point gives the
        // zero direction (the wall then stands on the ball).
        const D3DXVECTOR3 g = bLow ? D3DXVECTOR3(PITCH_GOAL_LINE_HIGH_X, 0.0f, PITCH_CENTRE_Z)
                                   : D3DXVECTOR3(PITCH_GOAL_LINE_LOW_X, 0.0f, PITCH_CENTRE_Z);
        D3DXVECTOR3 v = g - ball;
        D3DXVec3Normalize(&v, &v);
        d.x = ball.x + 11.0f * v.x;
        d.z = ball.z + 11.0f * v.z;
        break;
    }
    case ORDER_STAY:
        d = pos;
        break;
    case ORDER_MARK: {
        // He marks the opponent with the same place in the other side's list: index 14 marks 3,
        // and 3 marks 14.
        const D3DXVECTOR3 o = PlayerPos(player >= TEAM_SIZE ? player - TEAM_SIZE : player + TEAM_SIZE);
        d.x = ball.x > PITCH_CENTRE_X ? o.x - 2.0f : o.x + 2.0f;
        d.z = o.z;
        break;
    }
    default:
        break;
    }
}

void ClampDestination(int player)
{
    if (!IsPlayer(player))
        return;
    D3DXVECTOR3& d = g_aPlayer[player].m_vDestination;
    // A target exactly on a line counts as out too. The x and z tests are independent, so a target
    // beyond a corner is pulled in on both axes.
    if (d.x >= PITCH_GOAL_LINE_HIGH_X)
        d.x = CPU_PITCH_MAX_X;
    else if (d.x <= PITCH_GOAL_LINE_LOW_X)
        d.x = CPU_PITCH_MIN_X;
    if (d.z >= PITCH_TOUCHLINE_HIGH_Z)
        d.z = CPU_PITCH_MAX_Z;
    else if (d.z <= PITCH_TOUCHLINE_LOW_Z)
        d.z = CPU_PITCH_MIN_Z;
}

void ClampTeamBDestinations(const AiSide& s)
{
    // Restarts are left out because the ball may lie on a line there, and the clamp would pull the
    // taker's target off it. The goalkeeper is skipped in the loop below.
    if (g_iMatchState != STATE_OPEN_PLAY)
        return;
    for (int p = s.own0 + 1; p < s.own0 + TEAM_SIZE; ++p)
        ClampDestination(p);
}

// ---- The turn ----

bool ChooseAttack(const AiSide& s)
{
    // An owned ball settles the question in any match state. The restart test that follows does
    // not list the goal kick, so that state falls to the nearest-player rule: for team B the
    // nearest of all 22 must be index 13 to 21 to attack.
    if (g_iBallOwner > 0)
        return IsOwn(s, g_iBallOwner - 1);
    if (g_iRestartTeam == s.side && (g_iMatchState == STATE_CORNER || g_iMatchState == STATE_FOUL ||
                                     g_iMatchState == STATE_THROW_IN || g_iMatchState == STATE_OFFSIDE))
        return true;
    // The goalkeeper and the first outfield player count like the opponents here.
    return IsOwn(s, g_iAiNearest) && g_iAiNearest > s.own0 + 1;
}

void PlanComputerTurn() { PlanComputerTurnFor(AiSideOf(TEAM_B)); }

void PlanComputerTurnFor(const AiSide& s)
{
    const D3DXVECTOR3 ball = BallPos();
    float dist = 0.0f;
    // These lookups fill the globals that ChooseAttack, both planners and SteerRestartTaker read
    // later in the turn, so they must run before any of them. The distance is a throwaway output.
    FindNearestPlayer(ball, &dist, &g_iAiNearest);
    FindNearestPlayerIn(ball, &dist, &g_iAiNearestOwn, s.own0, s.own0 + TEAM_SIZE);
    FindNearestPlayerBehind(ball, &dist, &g_iAiNearestBehind, s.own0, s.own0 + TEAM_SIZE, s.side, 1.0f);
    // A goalkeeper off to one side of the ball leaves it to his outfield players.
    if (g_iAiNearestBehind == s.own0 && (ball.z < 27.94f || ball.z > 56.14f))
        FindNearestPlayerBehind(ball, &dist, &g_iAiNearestBehind, s.own0 + 1, s.own0 + TEAM_SIZE, s.side, 1.0f);
    // Only the zone it leaves behind is wanted (the goalkeeper's rule reads it).
    ClassifyPitchPosition(ball, false);

    if (ChooseAttack(s))
        PlanAttack(s);
    else
        PlanDefence(s);
    // Comes after the planner so that it also bounds the side steps and the carrier's run, which
    // are written late in the plan.
    ClampTeamBDestinations(s);
    SteerRestartTaker(s);
}

void PlanDefence(const AiSide& s)
{
    const int keeper = s.own0;
    const bool bOwnHalf = IsBallInOwnHalf(s.side);
    // During the opponents' restart the goalkeeper does not come out for the ball, however near it
    // he is.
    const bool bTheirRestart = g_iMatchState > 0 && g_iRestartTeam != s.side;

    // The goalkeeper: the first rule that applies.
    if (!bOwnHalf) {
        Order(keeper, ORDER_HOME);
    } else if (g_iAiNearest == keeper || g_iAiNearestOwn == keeper) {
        Order(keeper, bTheirRestart ? ORDER_HOME : ORDER_BALL);
    } else if (g_iAiNearestBehind == keeper) {
        // When the opponents restart he gets no order at all here and keeps the destination he
        // already had.
        if (!bTheirRestart)
            Order(keeper, ORDER_BALL);
    } else if (g_iLastZone == ZONE_LOW_AREA || g_iLastZone == ZONE_HIGH_AREA) {
        // g_iLastZone still describes the ball at this point. PrepareJumps overwrites it with the
        // players' zones at the end of the plan, so this rule cannot move below that call.
        Order(keeper, BallDistance(keeper) <= 7.0f ? ORDER_BALL : ORDER_HOME_TOWARD_BALL);
    } else if (BallPos().z > PENALTY_AREA_MAX_Z || BallPos().z < PENALTY_AREA_MIN_Z) {
        Order(keeper, ORDER_HOME_TOWARD_BALL);
    } else {
        Order(keeper, ORDER_HOME);
    }

    const bool bKeeperOwns = OpponentKeeperOwns(s);
    // At most one outfield player is sent as the chaser, by preference the nearest on his own
    // goal's side of the ball. The value -1 matches nobody, which is how a ball held by the
    // opposing goalkeeper goes unchased; if the chaser is the own goalkeeper, the loop below never
    // reaches him.
    int chaser = -1;
    if (!bKeeperOwns)
        chaser = g_iAiNearestBehind == PLAYER_NONE ? g_iAiNearestOwn : g_iAiNearestBehind;
    const bool bOwnArea = IsBallInOwnArea(s.side);
    int forwards = 0;
    for (int p = s.own0 + 1; p < s.own0 + TEAM_SIZE; ++p) {
        const MatchPlayer& pl = g_aPlayer[p];
        // A running count, not a total: the first forward in the list sees 1, the second 2. It is
        // raised before the stun test, so a stunned forward still takes up his number and the
        // others keep their roles.
        if (pl.m_iRole == ROLE_FORWARD)
            ++forwards;
        if (IsStunned(p))
            continue;
        switch (g_iMatchState) {
        case STATE_GOAL_KICK:
            Order(p, ORDER_PUSH_UP);
            continue;
        case STATE_OFFSIDE:
            Order(p, ORDER_HOME);
            continue;
        case STATE_FOUL:
            // The wall is formed when the ball's spot rates as a shooting chance for the other
            // side, hence 1 - s.side.
            if (ShootingZoneRating(CAMERA_TARGET_BALL, 1 - s.side) > 0 &&
                (pl.m_iRole == ROLE_DEFENDER || pl.m_iRole == ROLE_MIDFIELDER || pl.m_iRole == ROLE_FORWARD)) {
                Order(p, ORDER_WALL);
            } else {
                Order(p, ORDER_HOME);
                // Replaces the home order just given; with the ball in the own half the forwards
                // mark their opposite numbers.
                if (pl.m_iRole == ROLE_FORWARD && bOwnHalf)
                    Order(p, ORDER_MARK);
            }
            continue;
        default:
            break;
        }
        if (p == chaser) {
            Order(p, ORDER_BALL);
            continue;
        }
        const bool bWide = pl.m_iWide != 0;
        const float dist = BallDistance(p);
        switch (pl.m_iRole) {
        case ROLE_DEFENDER:
            if (!bOwnHalf) {
                Order(p, ORDER_HOME);
            } else if (dist < 5.0f) {
                Order(p, ORDER_BALL);
            } else if (bOwnArea) {
                // The first order supplies x and the second then replaces z alone, so the defender
                // keeps level with the ball but closer to the middle than his home.
                Order(p, IsBallAheadOfPlayer(s.side, p) ? ORDER_BALL_X : ORDER_BALL_X_CLAMPED);
                Order(p, ORDER_NARROW);
            } else if (!IsBallAheadOfPlayer(s.side, p)) {
                Order(p, ORDER_BALL_X_CLAMPED);
            } else {
                Order(p, ORDER_HOME);
            }
            break;
        case ROLE_MIDFIELDER:
            // The first matching rule wins. In the own half a wide midfielder goes for a ball on
            // his flank; otherwise he holds a shifted home position, as the central ones do.
            if (!bOwnHalf)
                Order(p, ORDER_HOME);
            else if (dist < 5.0f && !bKeeperOwns)
                Order(p, ORDER_BALL);
            else if (!bWide)
                Order(p, IsBallAheadOfPlayer(s.side, p) ? ORDER_WIDEN : ORDER_WIDEN_FOLLOW);
            else
                Order(p, IsBallWideOnPlayerSide(p) ? ORDER_BALL : ORDER_WIDEN_FOLLOW);
            break;
        case ROLE_FORWARD:
            // Tiredness comes before the chase rules. With the ball in the other half, the running
            // count then splits the work: the first forward presses, the second mirrors the ball's
            // z, and later ones go home.
            if (IsTired(p))
                Order(p, ORDER_STAY);
            else if (dist < 5.0f && !bKeeperOwns)
                Order(p, ORDER_BALL);
            else if (!bOwnHalf)
                Order(p, forwards == 1 && !bKeeperOwns ? ORDER_BALL
                         : forwards == 2               ? ORDER_BALL_Z
                                                       : ORDER_HOME);
            else
                Order(p, forwards > 1 && bOwnArea ? ORDER_DROP_BACK : ORDER_HOME);
            break;
        default:
            Order(p, ORDER_HOME);
            break;
        }
    }
    // FaceAlongPitch and PlanSideSteps need the finished orders, since both ask whether a player
    // has reached his target. PrepareJumps comes last because it looks for players who are
    // standing still, and a side step can change that.
    FaceAlongPitch(s);
    PlanSideSteps(s);
    PrepareJumps(s);
}

void PlanAttack(const AiSide& s)
{
    const int owner = g_iBallOwner;
    const bool bOwnHalf = IsBallInOwnHalf(s.side);
    const bool bOppArea = IsBallInOpponentArea(s.side);
    const bool bOwnerKeeper = OwnerIsGoalkeeper();
    for (int p = s.own0; p < s.own0 + TEAM_SIZE; ++p) {
        const MatchPlayer& pl = g_aPlayer[p];
        // The owner is left out because DecideBallCarrier plans him after the loop.
        if (IsStunned(p) || p + 1 == owner)
            continue;
        // The nearest own player fetches a loose ball. At a goal kick this is skipped, so that the
        // goalkeeper's own case below sends him instead.
        if (owner == 0 && g_iMatchState != STATE_GOAL_KICK && p == g_iAiNearestOwn) {
            Order(p, ORDER_BALL);
            continue;
        }
        const float k = RankTerm(p);
        const bool bWide = pl.m_iWide != 0;
        const int role = pl.m_iRole;
        switch (g_iMatchState) {
        case STATE_CORNER: {
            const bool bOnSide = IsBallOnPlayerSide(p);
            Order(p, ORDER_ATTACK_RUN);
            if (!bOnSide && role == ROLE_MIDFIELDER && bWide) {
                // Both orders stack on the attack run. With rank term 5 he goes 8.75 m farther
                // forward, and the parameter -8.75 then places him that far outside the goal-kick
                // line in z.
                Order(p, ORDER_FORWARD, 10.0f - 0.25f * k);
                Order(p, ORDER_GOAL_KICK_Z, 0.25f * k - 10.0f);
            }
            if (bOnSide && role == ROLE_DEFENDER && bWide)
                Order(p, ORDER_FORWARD, 20.0f - 0.25f * k);
            if (!bOnSide && role == ROLE_DEFENDER && !bWide)
                Order(p, ORDER_FORWARD, 30.0f - 0.25f * k);
            if (!bOnSide && role == ROLE_DEFENDER && bWide)
                Order(p, ORDER_GOAL_KICK_Z, 15.0f - 0.25f * k);
            // ClampTeamBDestinations does nothing outside open play, so targets pushed past the
            // goal line by these runs have to be pulled in here.
            ClampDestination(p);
            break;
        }
        case STATE_THROW_IN: {
            const bool bOnSide = IsBallOnPlayerSide(p);
            Order(p, ORDER_PUSH_UP);
            if (bOnSide && role == ROLE_MIDFIELDER)
                Order(p, ORDER_SUPPORT, bWide ? -3.0f : 3.0f);
            break;
        }
        case STATE_GOAL_KICK:
            Order(p, ORDER_HOME);
            if (p == s.own0)
                Order(p, ORDER_BALL);
            break;
        case STATE_OFFSIDE:
        case STATE_FOUL:
            Order(p, p == s.own0 ? ORDER_HOME : ORDER_PUSH_UP);
            break;
        default: {
            // The receiver keeps his present destination until the kick-off is taken, because
            // ExecuteQueuedPass plays the ball to his position.
            if (g_bKickOffPending && (p + 1 == owner || p + 1 == g_iKickOffReceiver))
                break;
            const bool bTired = IsTired(p);
            const bool bOnSide = IsBallOnPlayerSide(p);
            switch (role) {
            case ROLE_GOALKEEPER:
                // Standing still wins stamina back in UpdateStamina, so a tired goalkeeper rests
                // while play is in the other half.
                Order(p, bTired && !bOwnHalf ? ORDER_STAY : ORDER_HOME);
                break;
            case ROLE_DEFENDER:
                // Gives both coordinates first; ORDER_BEHIND_BALL then replaces x alone and home z
                // survives. When the own goalkeeper has the ball, the push up stands, and the team
                // moves out for him. With rank term 8 the parameter is 10 - 2 = 8 m behind the
                // ball.
                Order(p, ORDER_PUSH_UP);
                if (bTired && !bOwnHalf)
                    Order(p, ORDER_STAY);
                else if (bOwnHalf) {
                    if (!bOwnerKeeper)
                        Order(p, ORDER_BEHIND_BALL, 10.0f - 0.25f * k);
                } else if (bWide) {
                    Order(p, ORDER_BEHIND_BALL, 15.0f - 0.25f * k);
                }
                break;
            case ROLE_MIDFIELDER:
                Order(p, ORDER_PUSH_UP);
                if (bTired && bWide && !IsBallWideOnPlayerSide(p)) {
                    Order(p, ORDER_STAY);
                } else if (bOwnHalf) {
                    if (bOwnerKeeper)
                        break;
                    // The parameter 2 matters to ORDER_BEHIND_BALL alone. In the wide case the
                    // negative values send him ahead of the ball, 7 m on its flank and 17 m on the
                    // far one.
                    if (!bWide)
                        Order(p, bTired ? ORDER_STAY : ORDER_BEHIND_BALL, 2.0f);
                    else
                        Order(p, ORDER_BEHIND_BALL, bOnSide ? -7.0f : -17.0f);
                } else if (bWide) {
                    if (IsBallWideOnPlayerSide(p)) {
                        Order(p, ORDER_BEHIND_BALL, 2.0f);
                    } else if (bOppArea) {
                        Order(p, ORDER_GOAL_KICK_SPOT, 2.0f);
                    } else if (!bOnSide) {
                        Order(p, ORDER_BEHIND_BALL, -5.0f);
                        // Passes no parameter, so it reuses the -5 of the line above and lands 5 m
                        // outside the goal-kick line. Putting another parametered order between
                        // the two would change this position.
                        Order(p, ORDER_GOAL_KICK_Z);
                    } else {
                        Order(p, ORDER_BEHIND_BALL, 1.0f);
                    }
                } else if (!bOnSide) {
                    Order(p, ORDER_FORWARD, 10.0f - 0.25f * k);
                }
                break;
            case ROLE_FORWARD:
                Order(p, ORDER_PUSH_UP);
                if (bTired && bOwnHalf) {
                    Order(p, ORDER_STAY);
                } else if (bOwnHalf) {
                    if (!bOwnerKeeper)
                        Order(p, ORDER_BEHIND_BALL, -25.0f);
                } else if (bOppArea) {
                    // Added to the 35 m of the push up. With rank term 4 that is 16 m more on the
                    // ball's flank and 20 m on the other, before KeepTeamBOnside cuts the run
                    // back.
                    Order(p, ORDER_FORWARD, bOnSide ? 17.0f - 0.25f * k : 21.0f - 0.25f * k);
                } else if (!bOnSide) {
                    Order(p, ORDER_BEHIND_BALL, -5.0f);
                } else if (IsBallAheadOfPlayer(s.side, p)) {
                    Order(p, ORDER_FORWARD, 7.0f - 0.25f * k);
                }
                break;
            default:
                Order(p, ORDER_PUSH_UP);
                break;
            }
            break;
        }
        }
    }
    // Must precede the facing and side-step passes, because it can still move a target.
    KeepTeamBOnside(s);
    FaceAlongPitch(s);
    PlanSideSteps(s);
    // Runs after the loop so that the team-mates' destinations are already set when the carrier
    // decides.
    if (owner > 0 && owner == g_iBallOwner && IsOwn(s, owner - 1)) {
        DecideBallCarrier(owner - 1);
        SteerStoppedCarrier(owner - 1);
    }
    PrepareJumps(s);
}

// ---- After the orders ----

void KeepTeamBOnside(const AiSide& s)
{
    if (g_iMatchState != STATE_OPEN_PLAY && g_iMatchState != STATE_FOUL)
        return;
    const bool bLow = AttacksLowX(s.side);
    float x[TEAM_SIZE];
    // The goalkeeper is included, since offside counts the last two opponents whoever they are.
    for (int i = 0; i < TEAM_SIZE; ++i)
        x[i] = PlayerPos(s.opp0 + i).x;
    // Insertion sort: ascending toward the low-x goal, descending toward the high-x one.
    for (int i = 1; i < TEAM_SIZE; ++i)
        for (int j = i; j > 0 && (bLow ? x[j] < x[j - 1] : x[j] > x[j - 1]); --j) {
            const float t = x[j];
            x[j] = x[j - 1];
            x[j - 1] = t;
        }
    const float ballX = BallPos().x;
    // After the sort x[1] is the second-last opponent. The line is whichever of him, the ball and
    // halfway lies farthest toward the attacked goal. Attacking low x with opponents at 3 and 20
    // and the ball at 30, the line is 20, and a target of 12 becomes 20.2.
    float line = x[1];
    if (bLow) {
        line = std::fmin(std::fmin(line, ballX), PITCH_CENTRE_X);
    } else {
        line = std::fmax(std::fmax(line, ballX), PITCH_CENTRE_X);
    }
    for (int p = s.own0; p < s.own0 + TEAM_SIZE; ++p) {
        if (IsStunned(p) || p + 1 == g_iBallOwner)
            continue;
        float& dx = g_aPlayer[p].m_vDestination.x;
        if (bLow && dx < line)
            dx = line + 0.2f;
        else if (!bLow && dx > line)
            dx = line - 0.2f;
    }
}

// Turns players who have reached their destination toward the ball's end of the pitch. The model
// is not turned here: the heading goes into the facing arrow and the order kind is set to
// ORDER_FACING.
void FaceAlongPitch(const AiSide& s)
{
    const bool bLow = AttacksLowX(s.side);
    const float ballX = BallPos().x;
    for (int p = s.own0; p < s.own0 + TEAM_SIZE; ++p) {
        MatchPlayer& pl = g_aPlayer[p];
        if (IsStunned(p) || p + 1 == g_iBallOwner)
            continue;
        ModelInstance* m = PlayerModel(p);
        if (!SimNear3(pl.m_vDestination, m->m_vPos))
            continue;
        // Wrapped first, because the comparison below is with fixed angles and a full extra turn
        // would not match.
        m->m_vRot.y = WrapAngle(m->m_vRot.y);
        const float x = m->m_vPos.x;
        const bool bTowardLow = x > ballX || (x == ballX && bLow);
        // The arrow's heading is half a turn away from the model's for the same direction, so each
        // has its own constant.
        const float h = bTowardLow ? 1.5f * K_PI : K_HALF_PI;
        const float facing = bTowardLow ? K_HALF_PI : 1.5f * K_PI;
        if (NearlyEqual(m->m_vRot.y, facing))
            continue;
        ModelInstance* arrow = GetModelInstance(g_aiFacingArrowModel[p]);
        arrow->m_vRot.y = h;
        pl.m_iOrderKind = ORDER_FACING;
        MarkModelMoved(m);
        // The arrow turned too: its world matrix must follow.
        MarkModelMoved(arrow);
    }
}

// Apart from 7, a half turn, the codes come in left and right pairs: 45 degrees for 1 and 2, 135
// for 3 and 4, 112.5 for 5 and 6, 90 for 8 and 9, 67.5 for 10 and 11. Code 0 and unknown codes do
// not turn. The result is not wrapped.
float TurnByCode(float heading, int code)
{
    switch (code) {
    case 1: return heading + K_PI / 4.0f;
    case 2: return heading - K_PI / 4.0f;
    case 3: return heading - 3.0f * K_PI / 4.0f;
    case 4: return heading + 3.0f * K_PI / 4.0f;
    case 5: return heading + 5.0f * K_PI / 8.0f;
    case 6: return heading - 5.0f * K_PI / 8.0f;
    case 7: return heading + K_PI;
    case 8: return heading + K_PI / 2.0f;
    case 9: return heading - K_PI / 2.0f;
    case 10: return heading - 3.0f * K_PI / 8.0f;
    case 11: return heading + 3.0f * K_PI / 8.0f;
    default: return heading;
    }
}

// Gives a player stopped by a contact a short new target in a turned direction. His old
// destination is lost, so he depends on next turn's orders to resume his way.
void PlanSideSteps(const AiSide& s)
{
    for (int p = s.own0; p < s.own0 + TEAM_SIZE; ++p) {
        MatchPlayer& pl = g_aPlayer[p];
        if (pl.m_iStunTurns > 0 || pl.m_iContactFrames == 0)
            continue;
        const D3DXVECTOR3 pos = PlayerPos(p);
        float dist = 0.0f;
        int nearest = PLAYER_NONE;
        FindNearestPlayerExcept(pos, &dist, &nearest, 0, MATCH_PLAYERS, p);
        // The second test also keeps the vector to the target from being close to zero when it is
        // normalised.
        if (dist > 3.0f || SimNear3(pl.m_vDestination, pos))
            continue;
        // The step is halved when the body beside him is the opposing ball carrier, so he stays
        // close to the ball.
        const float step = nearest + 1 == g_iBallOwner && !IsOwn(s, nearest) ? 2.5f : 5.0f;
        D3DXVECTOR3 v = pl.m_vDestination - pos;
        D3DXVec3Normalize(&v, &v);
        v = v * step;
        const float a = TurnByCode(PlayerHeading(p), pl.m_iSideStepCode);
        float sn = 0.0f, c = 0.0f;
        KSinCos(a, &sn, &c);
        // Rotates the step about the vertical axis: at a quarter turn a step along +x becomes one
        // along -z.
        pl.m_vDestination.x = pos.x + (v.x * c + v.z * sn);
        pl.m_vDestination.z = pos.z + (-v.x * sn + v.z * c);
    }
}

void PrepareJumps(const AiSide& s)
{
    const bool bLow = AttacksLowX(s.side);
    for (int p = s.own0 + 1; p < s.own0 + TEAM_SIZE; ++p) {
        MatchPlayer& pl = g_aPlayer[p];
        // Cleared for the owner and stunned players too, so no jump height survives from an
        // earlier turn.
        pl.m_vDestination.y = 0.0f;
        if (IsStunned(p) || p + 1 == g_iBallOwner)
            continue;
        const D3DXVECTOR3 pos = PlayerPos(p);
        ClassifyPitchPosition(pos, false);
        if ((g_iLastZone == ZONE_LOW_AREA || g_iLastZone == ZONE_HIGH_AREA) && SimNear3(pl.m_vDestination, pos)) {
            // Only a player standing still in either penalty area gets a jump height, scaled by
            // his high-ball attribute. The facing target is a point 1 m from him toward the
            // attacked goal.
            pl.m_vDestination.y = pl.m_afAttribute[ATTR_HIGH_BALL] * JUMP_HEIGHT_FACTOR;
            pl.m_vFacing = D3DXVECTOR3(bLow ? pos.x - 1.0f : pos.x + 1.0f, 0.0f, pos.z);
        }
    }
}

// ---- The restart taker's way to the ball ----

void SteerRoundBodies(int p, float* pTx, float* pTz, int turn)
{
    const D3DXVECTOR3 from = PlayerPos(p);
    const float dx = *pTx - from.x, dz = *pTz - from.z;
    const float len = std::sqrt(dx * dx + dz * dz);
    // Avoids dividing by zero when he is already there, and written this way it also rejects a
    // length that is not a number.
    if (!(len > 0.01f))
        return;
    const float ux = dx / len, uz = dz / len;
    int blocker = -1;
    float bestT = 1e9f, side = 0.0f;
    for (int q = 0; q < MATCH_PLAYERS; ++q) {
        // The other side's ball carrier is no obstacle: running into him is the tackle.
        if (q == p || (q + 1 == g_iBallOwner && (q < TEAM_SIZE) != (p < TEAM_SIZE)))
            continue;
        const D3DXVECTOR3 o = PlayerPos(q);
        const float rx = o.x - from.x, rz = o.z - from.z;
        const float t = rx * ux + rz * uz;   // along the path
        const float c = rx * uz - rz * ux;   // across it
        // Accepts bodies up to 1.05 m either side of the path, from just behind him to 0.9 m past
        // the target, and no more than 8 m ahead. The nearest along the path wins.
        if (t > -0.2f && t < len + 0.9f && t < 8.0f && std::fabs(c) < 1.05f && t < bestT) {
            bestT = t;
            blocker = q;
            side = c;
        }
    }
    if (blocker < 0)
        return;
    // Pass on the side away from him (alternating when he stands square in the way).
    const float sgn = side > 0.05f ? -1.0f : (side < -0.05f ? 1.0f : ((turn & 1) ? 1.0f : -1.0f));
    // (uz, -ux) is the direction in which c counts as positive, so the opposite sign leads away
    // from the body. Walking along +x with a body 0.5 m to the +z side, c is -0.5, the sign is 1
    // and he passes on the -z side.
    const float px = uz * sgn, pz = -ux * sgn;   // across the path, away from him
    const D3DXVECTOR3 o = PlayerPos(blocker);
    // With the body this near he first steps 1.6 m straight sideways from his own spot; farther
    // off he aims 1.7 m beside the body and keeps moving forward.
    if (bestT < 1.6f) {
        *pTx = from.x + px * 1.6f;
        *pTz = from.z + pz * 1.6f;
    } else {
        *pTx = o.x + px * 1.7f;
        *pTz = o.z + pz * 1.7f;
    }
}

void SteerRestartTaker(const AiSide& s)
{
    if (!IsRestartState(g_iMatchState) || g_iBallOwner != 0 || g_iRestartTeam != s.side)
        return;
    // The goalkeeper takes the goal kick; every other restart the nearest player.
    const int taker = g_iMatchState == STATE_GOAL_KICK ? s.own0 : g_iAiNearestOwn;
    if (!IsOwn(s, taker) || IsStunned(taker))
        return;
    D3DXVECTOR3& d = g_aPlayer[taker].m_vDestination;
    // Acts only when his target is the ball itself, so a player ordered elsewhere is not diverted.
    if (!SimNearXZ(d, BallPos()))
        return;
    // Which way round a body square in the path: toward the middle of the pitch.
    const int turn = PlayerPos(taker).z > PITCH_CENTRE_Z ? 1 : 0;
    SteerRoundBodies(taker, &d.x, &d.z, turn);
}

// ---- Turn-cycle steps ----

void LandAllPlayers()
{
    for (int p = 0; p < MATCH_PLAYERS; ++p) {
        ModelInstance* m = PlayerModel(p);
        // Players on the ground keep their current animation; only the airborne are set down and
        // made to stand.
        if (!(m->m_vPos.y > 0.0f))
            continue;
        m->m_vPos.y = 0.0f;
        m->m_iMorphSlot = ANIM_STAND;
        MarkModelMoved(m);
    }
}

void ExecuteQueuedPass()
{
    // Both numbers count from 1, so 0 means no owner or no queued receiver, and either one cancels
    // the pass. Neither is cleared here.
    if (g_iBallOwner <= 0 || g_iBallOwner > MATCH_PLAYERS || g_iKickOffReceiver <= 0 ||
        g_iKickOffReceiver > MATCH_PLAYERS)
        return;
    ExecutePass(g_iBallOwner - 1, g_iKickOffReceiver - 1, 0);
}
