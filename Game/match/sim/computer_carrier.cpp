// The computer's ball carrier, its pass-target scoring and the kicks it orders.
#include "Game/match/sim/computer_carrier.h"

#include <cmath>

#include "engine/core/camera.h"
#include "engine/core/mathfn.h"
#include "engine/core/model_instance.h"
#include "engine/core/random.h"
#include "engine/core/texts.h"
#include "engine/core/utils.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/ball_zones.h"
#include "Game/match/sim/computer_opponent.h"
#include "Game/match/sim/match_orders.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/movement.h"
#include "Game/match/sim/sim_internal.h"
#include "Game/match/sim/turn_cycle.h"

// Working table of ChoosePassTarget, refilled for one passer at a time and left sorted with the
// highest score first, which is the order the traces in DecideOpenPlay read.
PassCandidate g_aPassCandidate[11] = {};
// Seven z values one unit apart around 42.08; ExecuteShot draws one of them for each shot.
const float g_afShotTargetZ[7] = {39.08f, 40.08f, 41.08f, 42.08f, 43.08f, 44.08f, 45.08f};

namespace {

constexpr int TEXT_SHOT_RATING_3 = 493;
constexpr int TEXT_SHOT_RATING_2 = 494;   // + 0 forward, 1 midfielder, 2 other
constexpr int TEXT_SHOT_RATING_1 = 497;
constexpr int TEXT_PASS_GOAL_LINE = 500;
constexpr int TEXT_DEFENDER_PASS = 501;
constexpr int TEXT_DRIBBLE = 502;
constexpr int TEXT_SHOT_PRESSED = 503;
constexpr int TEXT_PASS_PRESSED = 504;
constexpr int TEXT_SHOT_WAITED = 505;
constexpr int TEXT_PASS_WAITED = 506;
constexpr int TEXT_DRIBBLE_WAIT = 507;
constexpr int TEXT_LINE_BLOCKED = 508;

// Points by rank: W1 for closeness to the goal attacked, W2 for closeness to the passer. First in
// goal distance and third in passer distance earns 25 + 5 = 30.
constexpr int W1[11] = {25, 15, 10, 8, 7, 6, 5, 4, 3, 2, 0};
constexpr int W2[11] = {10, 7, 5, 4, 3, 2, 1, 1, 1, 0, 0};

void TraceInt(int text, int value) { DebugInt(GetText(text), value); }
void TraceFloat(int text, float value) { DebugFloat(GetText(text), value); }

// The two sides are consecutive blocks of player indices, so with eleven a side player 14 has
// team-mates from 11 and opponents from 0.
int FirstOf(int player) { return player < TEAM_SIZE ? 0 : TEAM_SIZE; }
int OpponentsOf(int player) { return player < TEAM_SIZE ? TEAM_SIZE : 0; }

// Raises the wait count; true (count back to 0) once it is past `turns`.
bool WaitTurns(int player, int turns)
{
    // One count per player serves every caller, so turns waited in one situation still count in
    // the next. With `turns` 3, a count starting at 0 gives false three times and true on the
    // fourth call.
    int32_t& w = g_aPlayer[player].m_iWaitTurns;
    w += 1;
    if (w > turns) {
        w = 0;
        return true;
    }
    return false;
}

void Order(int player, int code, float param)
{
    // ApplyOrder is handed only the code, so the amount has to be in the global before the call.
    // It stays there afterwards, where the traces pick it up.
    g_fOrderParam = param;
    ApplyOrder(player, code);
}

// A pass (type 1) to the most advanced team-mate; the nominal receiver when that is himself.
void PassForward(int c, bool bExcept)
{
    const int first = FirstOf(c);
    float d = 0.0f;
    int r = PLAYER_NONE;
    if (bExcept)
        FindExtremePlayerExcept(PlayerPos(c), &d, &r, first, first + TEAM_SIZE, TeamOf(c), c);
    else
        FindExtremePlayer(PlayerPos(c), &d, &r, first, first + TEAM_SIZE, TeamOf(c));
    // `r` starts as PLAYER_NONE, so a search that finds nobody also ends at the side's tenth
    // player.
    if (r == c || !IsPlayer(r))
        r = first + 9;
    ExecutePass(c, r, 1);
}

void Shoot(int c, int text, int value)
{
    TraceInt(text, value);
    ExecuteShot(c);
}

// Open play: shoot, play it from the goal line, pass under pressure, or dribble into space. A
// goalkeeper who waits here as well counts his wait a second time, so under pressure he gets rid
// of the ball a turn sooner.
void DecideOpenPlay(int c)
{
    const int side = TeamOf(c);
    const int first = FirstOf(c);
    const int role = g_aPlayer[c].m_iRole;
    const int roleText = role == ROLE_FORWARD ? 0 : (role == ROLE_MIDFIELDER ? 1 : 2);
    const int R = ShootingZoneRating(CAMERA_TARGET_BALL, side);
    if (R == 3) {
        Shoot(c, TEXT_SHOT_RATING_3, c);
        return;
    }
    // Below rating 3 the shot depends on a draw, and a larger `n` makes it rarer: 2 for a forward
    // but 5 for a defender at rating 2. A failed draw falls through to the passing and dribbling
    // choices below.
    if (R == 2) {
        const int n = role == ROLE_FORWARD ? 2 : (role == ROLE_MIDFIELDER ? 3 : 5);
        if (Random(n) == 0) {
            Shoot(c, TEXT_SHOT_RATING_2 + roleText, c);
            return;
        }
    } else if (R == 1) {
        const int n = role == ROLE_FORWARD ? 3 : (role == ROLE_MIDFIELDER ? 7 : 11);
        if (Random(n) == 0) {
            Shoot(c, TEXT_SHOT_RATING_1 + roleText, c);
            return;
        }
    }
    const D3DXVECTOR3 ball = BallPos();
    float d = 0.0f;
    if (IsBallNearGoalLine(side)) {
        int r = PLAYER_NONE;
        FindExtremePlayerExcept(ball, &d, &r, first, first + TEAM_SIZE, side, c);
        // The nearest team-mate stands in when the search for the most advanced one gives no
        // usable receiver.
        if (r == c || !IsPlayer(r))
            FindNearestPlayerExcept(ball, &d, &r, first, first + TEAM_SIZE, c);
        if (!IsPlayer(r))
            return;
        TraceInt(TEXT_PASS_GOAL_LINE, c);
        // A receiver who stands in a zone rated 2 or 3 gets the curled ball played beyond him
        // (type 2); others get the led pass.
        ExecutePass(c, r, ShootingZoneRating(r, side) > 1 ? 2 : 1);
        return;
    }
    float D = SEARCH_NO_DISTANCE;
    int O = PLAYER_NONE;
    const int opp0 = OpponentsOf(c);
    FindNearestActivePlayerAhead(ball, &D, &O, opp0, opp0 + TEAM_SIZE, side, 0.0f, true);
    // Without an opponent ahead, the distance is reset so that nothing the search left in it is
    // taken for a real gap.
    if (!IsPlayer(O))
        D = SEARCH_NO_DISTANCE;
    const bool bWide = g_aPlayer[c].m_iWide != 0;
    // A defender in his own half has no waiting band: at a gap of 12 he passes at once, where
    // another player would dribble on and count turns. A gap of exactly 15 already counts as
    // closed.
    if (role == ROLE_DEFENDER && IsBallInOwnHalf(side)) {
        if (D > 15.0f) {
            Order(c, ORDER_DRIBBLE, 10.0f);
        } else {
            ChoosePassTarget(c);
            TraceInt(TEXT_DEFENDER_PASS, g_aPassCandidate[0].m_iPlayer);
        }
    } else if (D > 15.0f) {
        Order(c, ORDER_DRIBBLE, role == ROLE_FORWARD ? 10.0f : 7.0f);
        // The sidestep is a second order on top of the dribble, given when the ball's position
        // does not match the player's wide or central role. It also replaces the dribble length in
        // g_fOrderParam, so the trace then shows 5 or -5.
        if (bWide && !IsBallWideOnPlayerSide(c))
            Order(c, ORDER_SIDESTEP, -5.0f);
        else if (!bWide && IsBallWideOnPlayerSide(c))
            Order(c, ORDER_SIDESTEP, 5.0f);
        TraceFloat(TEXT_DRIBBLE, g_fOrderParam);
    } else if (D < 7.0f) {
        // Rating 3 has already returned, so this is a rating 2 whose draw failed; under pressure
        // he shoots without another draw.
        if (R >= 2) {
            Shoot(c, TEXT_SHOT_PRESSED, R);
        } else {
            ChoosePassTarget(c);
            TraceInt(TEXT_PASS_PRESSED, g_aPassCandidate[0].m_iPlayer);
        }
    } else if (WaitTurns(c, 3)) {
        // For gaps from 7 to 15 he carries the ball until the wait runs out. Any rating above 0 is
        // then enough for a shot.
        if (R > 0) {
            Shoot(c, TEXT_SHOT_WAITED, R);
        } else {
            ChoosePassTarget(c);
            TraceInt(TEXT_PASS_WAITED, g_aPassCandidate[0].m_iPlayer);
        }
    } else {
        Order(c, ORDER_DRIBBLE, 10.0f);
        Order(c, ORDER_SIDESTEP, PlayerPos(c).z > PlayerPos(O).z ? -5.0f : 5.0f);
        TraceFloat(TEXT_DRIBBLE_WAIT, g_fOrderParam);
    }
}

// The kick's common start: no curve, the flight from the ball, the kicker's orders taken back.
void StartKick(int kicker)
{
    // The whole curve is cleared because the kicks set only the components they need; a swerve
    // left from the last flight would otherwise bend this one. The origin must be set here too,
    // since a type 2 pass measures its direction from it.
    g_Ball.m_vCurve = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    g_Ball.m_vOrigin = g_Ball.m_vTrack = BallPos();
    ClearOrders(kicker);
}

// The kick's common end: ordered, the drag over, possession, and the kicker stays.
void EndKick(int kicker)
{
    g_bKickOrdered = 1;
    g_bPowerDrag = 0;
    g_iPossession = PossessionOf(kicker);
}

}  // namespace

void DecideBallCarrier(int c)
{
    // g_iBallOwner holds the player index plus one: player 4 has the ball when it reads 5.
    if (!IsPlayer(c) || g_aPlayer[c].m_iStunTurns != 0 || g_iBallOwner != c + 1 || g_bKickOffPending)
        return;
    switch (g_iMatchState) {
    case STATE_CORNER:
        // Type 3 aims at a fixed spot, so the receiver named here does not affect the aim and only
        // has to be a valid player.
        if (WaitTurns(c, 3))
            ExecutePass(c, FirstOf(c) + 9, 3);
        return;
    case STATE_GOAL_KICK:
    case STATE_OFFSIDE:
        if (WaitTurns(c, 3))
            PassForward(c, true);
        return;
    case STATE_FOUL:
        if (WaitTurns(c, 5)) {
            // At a free kick any zone rated above 0 is shot from, with no draw as in open play.
            if (ShootingZoneRating(CAMERA_TARGET_BALL, TeamOf(c)) > 0)
                ExecuteShot(c);
            else
                PassForward(c, true);
        }
        return;
    case STATE_THROW_IN:
        if (!WaitTurns(c, 2)) {
            // Turned to face the pitch while he waits.
            ModelInstance* m = PlayerModel(c);
            m->m_vRot.y = m->m_vPos.z > PITCH_CENTRE_Z ? 0.0f : K_PI;
            MarkModelMoved(m);
            SinkPlaceNumberMarker(c, 1);
        } else {
            float d = 0.0f;
            int r = PLAYER_NONE;
            FindNearestPlayerExcept(BallPos(), &d, &r, FirstOf(c), FirstOf(c) + TEAM_SIZE, c);
            if (IsPlayer(r))
                ExecutePass(c, r, 1);
        }
        return;
    default:
        break;
    }
    // The role is tested first, so an outfield player's wait count is not raised here. Until his
    // own wait is over, the goalkeeper goes on to the open-play choices.
    if (g_aPlayer[c].m_iRole == ROLE_GOALKEEPER && WaitTurns(c, 2)) {
        PassForward(c, false);
        return;
    }
    DecideOpenPlay(c);
}

// Scores the whole side by rank and surroundings, then passes to the best of the top candidates
// whose line is open. Nearest the goal and fourth nearest the passer gives 25 + 4 = 29; one
// opponent 4 away brings it to 22 if he is onside and not behind the ball.
void ChoosePassTarget(int passer)
{
    if (!IsPlayer(passer))
        return;
    const int first = FirstOf(passer);
    const int opp0 = OpponentsOf(passer);
    const bool bLow = SideAttacksLowX(TeamOf(passer));
    const D3DXVECTOR3 goal(bLow ? PITCH_GOAL_LINE_LOW_X : PITCH_GOAL_LINE_HIGH_X, 0.0f, PITCH_CENTRE_Z);
    const D3DXVECTOR3 ball = BallPos();
    const D3DXVECTOR3 from = PlayerPos(passer);
    PassCandidate* c = g_aPassCandidate;
    for (int i = 0; i < TEAM_SIZE; ++i) {
        const int p = first + i;
        const D3DXVECTOR3 pos = PlayerPos(p);
        PassCandidate& e = c[i];
        e = PassCandidate{};
        e.m_iPlayer = p;
        if (p == passer) {
            // The huge distances put the passer last in both rankings, where the weights are 0,
            // while keeping him in the table so that the ranks still run over eleven entries.
            e.m_fGoalDist = 9999.0f;
            e.m_fPasserDist = 9999.0f;
            e.m_bAhead = 0;
        } else {
            e.m_fGoalDist = PointDistance(pos, goal);
            e.m_fPasserDist = PointDistance(pos, from);
            // A team-mate level with the ball counts as ahead of it.
            e.m_bAhead = (bLow ? pos.x <= ball.x : pos.x >= ball.x) ? 1 : 0;
        }
        for (int o = opp0; o < opp0 + TEAM_SIZE; ++o) {
            const float d = PointDistance(pos, PlayerPos(o));
            if (d <= 5.0f) e.m_iNear5++;
            if (d <= 10.0f) e.m_iNear10++;
        }
        e.m_iScore = 0;
    }
    // Ten passes over the adjacent pairs, swapping only a strictly wrong order (ties stay).
    auto bubble = [&](auto wrong) {
        // Ten passes are enough to sort eleven entries. Because ties keep their order, candidates
        // with equal final scores stay sorted by distance to the passer, the nearer first.
        for (int pass = 0; pass < 10; ++pass)
            for (int j = 0; j < 10; ++j)
                if (wrong(c[j], c[j + 1])) {
                    const PassCandidate t = c[j];
                    c[j] = c[j + 1];
                    c[j + 1] = t;
                }
    };
    bubble([](const PassCandidate& a, const PassCandidate& b) { return a.m_fGoalDist > b.m_fGoalDist; });
    // The index is the rank only until the next sort, so these points must be added before the
    // table is reordered.
    for (int r = 0; r < TEAM_SIZE; ++r) c[r].m_iScore += W1[r];
    bubble([](const PassCandidate& a, const PassCandidate& b) { return a.m_fPasserDist > b.m_fPasserDist; });
    for (int r = 0; r < TEAM_SIZE; ++r) c[r].m_iScore += W2[r];
    // The offside flags are rebuilt here because the scoring below reads them.
    MarkOffsidePlayers();
    for (int r = 0; r < TEAM_SIZE; ++r) {
        PassCandidate& e = c[r];
        if (!e.m_bAhead) e.m_iScore -= 5;
        // The two rings overlap: an opponent within 5 is counted in both and costs 7, one between
        // 5 and 10 costs 2.
        e.m_iScore -= 5 * e.m_iNear5;
        e.m_iScore -= 2 * e.m_iNear10;
        if (g_aPlayer[e.m_iPlayer].m_bOffside) e.m_iScore -= 10;
    }
    bubble([](const PassCandidate& a, const PassCandidate& b) { return a.m_iScore < b.m_iScore; });
    // The passer's own entry is never the receiver: a pass to his own feet keeps the ball where
    // it is, and with every line blocked he would play it to himself turn after turn.
    int best = PLAYER_NONE;
    for (int r = 0; r < 5; ++r) {
        const int p = c[r].m_iPlayer;
        if (p == passer)
            continue;
        // Remembers the highest-scoring team-mate, who gets the ball after all if every line tried
        // is blocked.
        if (!IsPlayer(best))
            best = p;
        if (!IsPassLineBlocked(passer, p, 1)) {
            ExecutePass(passer, p, 1);
            return;
        }
        TraceInt(TEXT_LINE_BLOCKED, r);
    }
    ExecutePass(passer, best, 1);
}

bool IsPassLineBlocked(int passer, int receiver, int useDestination)
{
    if (!IsPlayer(receiver))
        return false;
    D3DXVECTOR3 S = BallPos();
    // With 1 the line runs to where the receiver is heading, matching the led pass that
    // ChoosePassTarget orders.
    D3DXVECTOR3 E = useDestination == 1 ? g_aPlayer[receiver].m_vDestination : PlayerPos(receiver);
    S.y = 0.0f;
    E.y = 0.0f;
    // Equal ends give no direction to normalise, so the line counts as open.
    if (S == E)
        return false;
    D3DXVECTOR3 dir = E - S;
    D3DXVec3Normalize(&dir, &dir);
    const float pickup = g_Ball.m_fPickupRadius;
    // Samples the line at 0.5, 1.0, 1.5, 2.0 and 2.5 from the ball, so only players close to the
    // passer can block. Team-mates block as well as opponents.
    for (int i = 1; i <= 5; ++i) {
        const D3DXVECTOR3 P = S + dir * (0.5f * (float)i);
        for (int q = 0; q < MATCH_PLAYERS; ++q) {
            if (q == passer || q == receiver)
                continue;
            if (pickup + g_aPlayer[q].m_fReach >= PointDistance(PlayerPos(q), P))
                return true;
        }
    }
    return false;
}

void ExecutePass(int passer, int receiver, int type)
{
    if (!IsPlayer(passer) || !IsPlayer(receiver))
        return;
    MatchPlayer& pl = g_aPlayer[passer];
    const MatchPlayer& rc = g_aPlayer[receiver];
    // Must come before the aim and curve are set, as it clears the curve and moves the flight's
    // origin to the ball.
    StartKick(passer);
    const D3DXVECTOR3 ball = BallPos();
    const D3DXVECTOR3 rpos = PlayerPos(receiver);
    D3DXVECTOR3& aim = g_Ball.m_vAim;
    bool bLed = false;
    switch (type) {
    case 0:
        aim.x = rpos.x;
        aim.z = rpos.z;
        break;
    case 2: {
        const float D = PointDistance(ball, rpos);
        D3DXVECTOR3 v = rpos - g_Ball.m_vOrigin;
        D3DXVec3Normalize(&v, &v);
        // Aims twice as far as the receiver: from x 40 to a receiver at x 30 on the same z and
        // height, D is 10 and the aim is x 20.
        aim.x = g_Ball.m_vOrigin.x + 2.0f * D * v.x;
        aim.z = g_Ball.m_vOrigin.z + 2.0f * D * v.z;
        g_Ball.m_vCurve.y = 1.57f;
        break;
    }
    case 3:
        // The x aim stays at the end where the ball lies, while z goes to the higher value from
        // the low-z half and to the lower one otherwise.
        aim.x = ball.x < PITCH_CENTRE_X ? 17.5f : 101.55f;
        aim.z = ball.z < PITCH_CENTRE_Z ? 62.08f : 22.08f;
        g_Ball.m_vCurve.y = 5.0f;
        break;
    default: {
        bLed = true;
        aim.x = rc.m_vDestination.x;
        aim.z = rc.m_vDestination.z;
        // Led by as far as he runs in the lead time.
        const float L = rc.m_afAttribute[ATTR_RUN_SPEED] * g_afPhaseTime[2];
        if (PointDistanceXZ(rpos, rc.m_vDestination) > L) {
            D3DXVECTOR3 v = aim - rpos;
            D3DXVec3Normalize(&v, &v);
            aim.x = rpos.x + v.x * L;
            aim.z = rpos.z + v.z * L;
        }
        break;
    }
    }
    if (type != 2 && type != 3) {
        const float d = PointDistance(ball, aim);
        // The limits belong to the lower band: a pass of 10 gets 0, one of 30 gets 7 and one of 31
        // gets 15.
        g_Ball.m_vCurve.y = d > 30.0f ? 15.0f : (d > 10.0f ? 7.0f : 0.0f);
    }
    pl.m_iPendingAction = ANIM_PASS;
    if (g_iMatchState == STATE_THROW_IN) {
        pl.m_iPendingAction = ANIM_THROW_IN;
        g_iSetPieceTaker = passer + 1;
        // Set after the length rule so that it replaces that value; even a short throw gets 7.
        g_Ball.m_vCurve.y = 7.0f;
    } else if (g_iMatchState == STATE_GOAL_KICK || g_iMatchState == STATE_CORNER ||
               g_iMatchState == STATE_OFFSIDE || g_iMatchState == STATE_FOUL) {
        g_iSetPieceTaker = passer + 1;
    }
    // A pass is rolled as a pass, whatever a human's aim left behind.
    g_iAimGoal = 0;
    const bool bOk = RollKickAccuracy(passer);
    EndKick(passer);
    // The receiver is sent to the aim point only when the kick is accurate; otherwise he keeps his
    // earlier destination.
    if (bLed && bOk) {
        g_aPlayer[receiver].m_vDestination.x = aim.x;
        g_aPlayer[receiver].m_vDestination.z = aim.z;
    }
    pl.m_vDestination = PlayerPos(passer);
}

void ExecuteShot(int shooter)
{
    if (!IsPlayer(shooter))
        return;
    const int k = Random(7);
    const bool bLow = SideAttacksLowX(TeamOf(shooter));
    // Set before the accuracy roll, so that the kick is rolled as a shot at the right goal.
    g_iAimGoal = bLow ? 2 : 1;
    StartKick(shooter);
    const D3DXVECTOR3 ball = BallPos();
    g_Ball.m_vAim.x = bLow ? 3.7f : 115.57f;
    g_Ball.m_vAim.z = g_afShotTargetZ[k >= 0 && k < 7 ? k : 0];
    const float d = PointDistance(ball, g_Ball.m_vAim);
    // Uses the same length bands as a pass with a tenth of the value: 20 away gives 0.7, 31 away
    // gives 1.5.
    g_Ball.m_vCurve.y = d > 30.0f ? 1.5f : (d > 10.0f ? 0.7f : 0.0f);
    // Only a shooter with some curve ability swerves the ball. The sign depends on the ball's side
    // of the centre, and a ball exactly on it gets 1.
    if (g_aPlayer[shooter].m_afAttribute[ATTR_CURVE] > 0.0f)
        g_Ball.m_vCurve.z = ball.z > PITCH_CENTRE_Z ? -1.0f : 1.0f;
    g_aPlayer[shooter].m_iPendingAction = ANIM_SHOOT;
    RollKickAccuracy(shooter);
    EndKick(shooter);
    g_aPlayer[shooter].m_vDestination = PlayerPos(shooter);
}
