// The ball's flight and the kick's accuracy. A kick is decided when it is ordered; in the
// movement phase the ball follows a ground track from the origin to the destination, lifted by
// the lob and bent by the swerve, and whoever it reaches tries to control it. Every Random draw
// happens in the stated order on both machines of a network match.
#include "Game/match/sim/ball_flight.h"

#include <cmath>

#include "engine/core/camera.h"
#include "engine/core/mathfn.h"
#include "engine/core/random.h"
#include "engine/core/texts.h"
#include "engine/core/utils.h"
#include "Game/match/sim/ball_zones.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/movement.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/sim_internal.h"
#include "Game/match/sim/turn_cycle.h"

// Kicks pass through shared globals and g_Ball: RollKickAccuracy turns the aim into a destination,
// and UpdateBallFlight moves the ball there frame by frame while g_bKickOrdered is set and a
// movement phase runs. A player's touch or the goal frame either ends the flight through
// SettleBallWith or starts a new leg by rewriting destination, origin and track together.
// ToggleAimMode and ClampCurveDrag serve the planning side, where the aim and the swerve drag are
// set. Player indices count from 0, but g_iBallOwner and g_iLastTouch hold index + 1, with 0 for
// nobody.
uint8_t g_bKickOrdered = 0;
// Holds 0 to 2 for passes and throw-ins by length and 3 to 5 for shots. It is -1 once CountKick
// has dealt with the kick.
int32_t g_iKickKind = -1;
uint8_t g_bKickAccurate = 0;
// 0 makes the kick a pass; a value above 0 makes it a shot, which changes the attribute used, the
// speed and the lob's shape.
int32_t g_iAimGoal = 0;
uint8_t g_bAimMode = 0;
uint8_t g_bThrowIn = 0;
float g_fNearestOpponentDist = SEARCH_NO_DISTANCE;
int32_t g_iNearestOpponent = PLAYER_NONE;
// 1 forces the accuracy roll to 100, 2 forces it to 0, and other values leave the draw alone.
int32_t g_iDebugAccuracy = 0;

static D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
static float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Tests the segment against the endless plane through the three corners; the triangle's edges are
// not checked. Touching the plane with either end counts as crossing.
bool SegmentCrossesPlane(const D3DXVECTOR3& from, const D3DXVECTOR3& to, const D3DXVECTOR3* tri)
{
    // The normal is the edges' cross product as it stands, not a unit vector: the "parallel"
    // threshold below is measured against its length (36.7 for the goal-line surfaces).
    D3DXVECTOR3 n = Cross(tri[1] - tri[0], tri[2] - tri[0]);
    D3DXVECTOR3 e = to - from;
    float f = Dot(e, n);
    if (std::fabs(f) < 0.00001f)
        return false;   // parallel to the surface
    // Share of the way along the segment where it meets the plane: from x = 5 to x = -5 with the
    // plane at x = 0 gives 0.5. The normal's length cancels out here.
    float t = Dot(tri[0] - from, n) / f;
    return t >= 0.0f && t <= 1.0f;
}

bool ShotCrossesGoalMouth()
{
    const D3DXVECTOR3& ball = BallPos();
    const D3DXVECTOR3& aim = g_Ball.m_vAim;
    // The kick's direction along x picks the surface; an aim level with the ball in x takes the
    // low one.
    return SegmentCrossesPlane(ball, aim, aim.x <= ball.x ? g_avGoalTriangleLow : g_avGoalTriangleHigh);
}

// Limits belong to the shorter kind: 10 gives 0, 30 gives 1, anything longer 2. The result is also
// an offset into the attributes and the statistics arrays, so it must stay within 0 to 2.
int KickDistanceKind(float d) { return d <= 10.0f ? 0 : (d <= 30.0f ? 1 : 2); }

// Builds a success score s from the kicker's attribute, lowers it for turning and distance, then
// compares it with a roll. The aim must be set beforehand. An invalid index returns false and
// changes nothing.
bool RollKickAccuracy(int k)
{
    if (!IsPlayer(k))
        return false;
    const D3DXVECTOR3 ball = BallPos();
    const D3DXVECTOR3 aim = g_Ball.m_vAim;
    const float d = PointDistance(ball, aim);
    const int kind = KickDistanceKind(d);
    g_iKickKind = kind;
    g_iLastKicker = k;
    DebugInt(GetText(485), kind);

    float s;
    if (g_iMatchState == STATE_THROW_IN) {
        s = Attr(k, ATTR_THROW_IN);
    } else if (g_iAimGoal == 0) {
        s = Attr(k, ATTR_PASS_SHORT + kind);
        // Short and medium passes are lifted towards 100: an attribute of 60 counts as 80 when
        // short and as 70 when medium. Long passes use it as it is.
        if (kind == 0) s = s * 0.5f + 50.0f;
        else if (kind == 1) s = s * 0.75f + 25.0f;
    } else {
        s = Attr(k, ATTR_SHOT_SHORT + kind);
        g_iKickKind += 3;
    }
    if (g_iMatchState == STATE_CORNER)
        s = (s + Attr(k, ATTR_SET_PIECE)) * 0.5f;

    // How far the kick turns from the way the kicker faces.
    float a = ArrowHeading(aim - ball);
    // The model's heading is half a turn away from the arrow's heading, so both are brought to the
    // same base before comparing.
    float f = PlayerHeading(k) + K_PI;
    if (f >= K_TWO_PI) f -= K_TWO_PI;
    float diff = std::fabs(a - f);
    // Takes the shorter way round the circle: headings 0.1 and 6.2 differ by 6.1, which becomes
    // about 0.18.
    if (diff >= K_PI) diff = K_TWO_PI - diff;

    if (diff <= 0.78f) {
        if (kind == 2 && ShotCrossesGoalMouth())
            s = 1.0f;
    } else {
        // Beyond about 45 degrees the turn costs points per unit of distance. A medium kick of 20
        // loses 10 up to 1.7 radians and 50 beyond; a long one drops straight to 1.
        if (kind == 2) s = 1.0f;
        else if (kind == 1) s -= d * (diff <= 1.7f ? 0.5f : 2.5f);
        else s -= d * (diff <= 1.7f ? 2.0f : 5.0f);
        if (s < 1.0f) s = 1.0f;
    }
    // A throw counts as long past 60% of the attribute: with 50, any distance over 30.
    const bool bLongThrow = g_iMatchState == STATE_THROW_IN && d > 0.6f * Attr(k, ATTR_THROW_IN);
    if (bLongThrow)
        s = 1.0f;

    // Drawn even when the next lines overwrite it, so distance and debug settings do not change
    // the number of draws up to here.
    int roll = Random(100);
    if (d > 61.0f) roll = 100;
    if (g_iDebugAccuracy == 1) roll = 100;
    else if (g_iDebugAccuracy == 2) roll = 0;

    bool bAccurate = roll <= (int)s;
    g_Ball.m_vDestination = aim;
    if (bAccurate) {
        DebugLog(GetText(486));
    } else {
        DebugLog(GetText(487));
        // A missed kick keeps roughly its direction: draws of 0 to 179 spread it evenly from pi/8
        // to one side to pi/8 to the other.
        float dir = ArrowHeading(aim - ball) - K_PI / 8.0f + (float)Random(180) * (K_PI / 4.0f) / 179.0f;
        // A miss lands at three quarters of the distance plus a draw: for 20 it is 15 plus
        // Random(10).
        float dist = (d > 61.0f ? 30.5f : d * 0.75f) + (float)Random((int)(d * 0.5f));
        if (bLongThrow)
            dist *= 0.5f;
        g_Ball.m_vDestination.x = ball.x + dist * KSin(dir);
        g_Ball.m_vDestination.z = ball.z + dist * KCos(dir);
        if (g_Ball.m_vCurve.y > 0.0f)
            g_Ball.m_vCurve.y = (float)Random((int)(g_Ball.m_vCurve.y * 100.0f)) * 0.01f + g_Ball.m_vCurve.y * 0.25f;
    }
    g_bKickAccurate = bAccurate ? 1 : 0;
    return bAccurate;
}

void PutBallDown()
{
    g_bMoveOvertime = 0;
    ModelInstance* b = BallModel();
    b->m_vPos.y = BALL_REST_HEIGHT;
    // Copied after the height is set, so the destination is the resting ball itself and no way is
    // left to travel.
    g_Ball.m_vDestination = b->m_vPos;
    b->m_vRot.z = 0.0f;
    g_Ball.m_vCurve = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    MarkModelMoved(b);
}

// Sends the ball off in a random direction for half the distance left to the aim, at least 5: 24
// gives 12, 6 gives 5. The kick order stays set, so the flight goes on from here.
void MiscontrolBall()
{
    const D3DXVECTOR3 ball = BallPos();
    float r = PointDistance(ball, g_Ball.m_vAim) * 0.5f;
    if (r < 5.0f) r = 5.0f;
    float ang = (float)Random(628) * 0.01f;
    g_Ball.m_vDestination.x = ball.x + r * KSin(ang);
    g_Ball.m_vDestination.z = ball.z + r * KCos(ang);
    g_Ball.m_vCurve.x = 0.0f;
    g_Ball.m_vCurve.z = 0.0f;
    g_Ball.m_vCurve.y *= 0.5f;
    // Origin and track must restart at the ball, because the flight steps from the track along the
    // line from origin to destination.
    g_Ball.m_vOrigin = ball;
    g_Ball.m_vTrack = ball;
}

void ReboundBall()
{
    const D3DXVECTOR3 ball = BallPos();
    float r = PointDistance(ball, g_Ball.m_vAim);
    if (r < 5.0f) r *= 2.0f;
    // A ball sitting on its aim has no direction: AngleBetween then answers pi/2 (defined).
    D3DXVECTOR3 u = VecNormalize(g_Ball.m_vAim - ball);
    D3DXVECTOR3 n = ball.z > PITCH_CENTRE_Z ? D3DXVECTOR3(-1.0f, 0.0f, 0.0f) : D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    float a = K_PI - AngleBetween(u, n);
    float c = KCos(a), s = KSin(a);
    // Turns n by the angle a about the vertical axis. A ball arriving along (-1, 0, 0) against n =
    // (1, 0, 0) has a = 0 and goes straight back.
    D3DXVECTOR3 dir(n.x * c + n.z * s, 0.0f, n.z * c - n.x * s);
    g_Ball.m_vDestination.x = ball.x + dir.x * r;
    g_Ball.m_vDestination.z = ball.z + dir.z * r;
    g_Ball.m_vCurve.x = 0.0f;
    g_Ball.m_vCurve.z = 0.0f;
    g_Ball.m_vCurve.y *= 0.75f;
    g_Ball.m_vOrigin = ball;
    g_Ball.m_vTrack = ball;
}

void RedirectBall(int p)
{
    if (!IsPlayer(p))
        return;
    const D3DXVECTOR3 ball = BallPos();
    const MatchPlayer& pl = g_aPlayer[p];
    float r = PointDistance(ball, g_Ball.m_vAim);
    float factor = 1.75f;
    if (ball.y > 0.75f * pl.m_fBodyHeight) {
        factor = pl.m_afAttribute[ATTR_HIGH_BALL] + 2.5f;
        MATCH_SINK(pfnShowMatchMessage, EVENT_HIGH_BALL, p, 0);
    } else if (ball.y < 0.5f * pl.m_fBodyHeight) {
        factor = pl.m_afAttribute[ATTR_LOW_BALL] + 3.0f;
        MATCH_SINK(pfnShowMatchMessage, EVENT_LOW_BALL, p, 0);
    }
    r *= factor;
    if (r < 1.5f) r = 1.5f;
    // The height is dropped before normalising, so the ball goes r along the ground whatever
    // the jumper's height.
    D3DXVECTOR3 v = pl.m_vFacing - PlayerPos(p);
    v.y = 0.0f;
    v = VecNormalize(v) * r;
    g_Ball.m_vDestination.x = ball.x + v.x;
    g_Ball.m_vDestination.z = ball.z + v.z;
    g_Ball.m_vCurve.x = 0.0f;
    g_Ball.m_vCurve.z = 0.0f;
    // The origin is put as far behind the ball as the destination is ahead, so the leg starts at
    // its midpoint. A remaining lob on a pass then only falls, instead of rising again from the
    // ground.
    g_Ball.m_vOrigin = ball - v;
    g_Ball.m_vTrack = ball;
    g_iLastKicker = p;
}

// Called on every flying frame, but resetting the kind to -1 makes each kick count once. Good
// passes are counted from the accuracy roll, not from who receives the ball.
static void CountKick()
{
    if (g_iKickKind < 0)
        return;
    if (IsPlayer(g_iLastKicker) && g_iKickKind <= 5) {
        PlayerStats* st = StatsOf(g_iLastKicker);
        if (g_iKickKind <= 2) {
            st->m_aiPasses[g_iKickKind] += 1;
            if (g_bKickAccurate)
                st->m_aiGoodPasses[g_iKickKind] += 1;
        } else {
            st->m_iShots += 1;
        }
    }
    g_iKickKind = -1;
}

static void EndFlightOnBall()
{
    MATCH_SINK(pfnHideAimMarker);
    MATCH_SINK(pfnUpdatePassPreview, 1);
    MATCH_SINK(pfnForceViewRefresh);
    g_bKickOrdered = 0;
}

// Puts the ball at the player's feet and ends the flight. The index is not checked and the owner
// is not set here; the contact code does both first.
void SettleBallWith(int player)
{
    ModelInstance* b = BallModel();
    const D3DXVECTOR3& pos = PlayerPos(player);
    b->m_vPos = D3DXVECTOR3(pos.x, BALL_REST_HEIGHT, pos.z);
    g_Ball.m_vCurve = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    EndFlightOnBall();
    MarkModelMoved(b);
    PlaceBallMarker();
}

// One frame of flight: arrive, or advance the track, lay lob and swerve over it, then look for the
// goal frame and for a player. The goal frame comes first, so a rebound rules out a touch in the
// same frame.
void UpdateBallFlight()
{
    if ((g_iPhase != PHASE_A_MOVES && g_iPhase != PHASE_B_MOVES) || !g_bKickOrdered)
        return;
    CountKick();

    ModelInstance* b = BallModel();
    const D3DXVECTOR3 dest = g_Ball.m_vDestination;
    const float dt = g_fMatchFrameTime;
    if (SimNearXZ(b->m_vPos, dest)) {
        g_Ball.m_vDestination.y = BALL_REST_HEIGHT;
        b->m_vPos = g_Ball.m_vDestination;
        b->m_vRot.z = 0.0f;
        g_Ball.m_vCurve = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        MATCH_SINK(pfnHideAimMarker);
        MATCH_SINK(pfnForceViewRefresh);
        MarkModelMoved(b);
        return;
    }

    // Measured from the straight track, since the drawn ball may be swerved off it.
    const float rem = PointDistanceXZ(dest, g_Ball.m_vTrack);
    // Passes slow down over the last 15 units: 20 at 15 left, 10 at 5 left, and never under 5, so
    // the ball does arrive.
    float v = rem <= 15.0f ? rem + 5.0f : BALL_PASS_SPEED;
    if (g_iAimGoal > 0)
        v = BALL_SHOT_SPEED;
    const float step = v * dt;

    // The last step would overshoot, so the ball is set on the destination instead.
    if (step >= rem) {
        b->m_vPos = dest;
        EndFlightOnBall();
    } else {
        b->m_vRot.y = g_Ball.m_fBallHeading;
        g_Ball.m_vTrack += VecNormalize(dest - g_Ball.m_vOrigin) * step;
        b->m_vPos = g_Ball.m_vTrack;

        // A kick whose destination lies on its origin has no length: no lob and no swerve.
        const float T = PointDistanceXZ(dest, g_Ball.m_vOrigin);
        if (g_Ball.m_vCurve.y > 0.0f) {
            const float L = PointDistanceXZ(dest, b->m_vPos);
            // f is folded at halfway for a pass: it climbs from 0 to 0.5 and returns to 0, so a
            // lob of 4 peaks at about 2.83 above rest. For a shot h is 0, so f climbs towards 1
            // and the ball rises all the way.
            float f = T > 0.0f ? L / T : 0.0f;
            const float h = g_iAimGoal > 0 ? 0.0f : 0.5f;
            if (T * h < L)
                f = 1.0f - f;
            b->m_vPos.y = g_Ball.m_vCurve.y * KSin(f * K_HALF_PI) + BALL_REST_HEIGHT;
            // A throw starts 2 units higher, and this extra height shrinks evenly to 0 at the
            // destination.
            if (g_bThrowIn && T > 0.0f)
                b->m_vPos.y += (L / T) * 2.0f;
        }
        if (g_Ball.m_vCurve.x != 0.0f || g_Ball.m_vCurve.z != 0.0f) {
            const float L = PointDistanceXZ(dest, g_Ball.m_vTrack);
            float f = T > 0.0f ? L / T : 0.0f;
            if (T * 0.5f < L)
                f = 1.0f - f;
            const float s = KSin(f * K_HALF_PI);
            // Only the drawn position is shifted, never the track, so the swerve does not add up
            // over frames and is gone at the destination.
            b->m_vPos.x -= g_Ball.m_vCurve.x * s;
            b->m_vPos.z -= g_Ball.m_vCurve.z * s;
        }

        // A miscontrolled or redirected touch sets the owner again, so the next flying frame
        // enters here once more, with message, sound and fresh offside marks.
        if (g_iBallOwner > 0) {
            // The first flying frame: the ball leaves its owner.
            const int owner = g_iBallOwner - 1;
            if (g_iAimGoal == 0) {
                MATCH_SINK(pfnShowMatchMessage, EVENT_PASS, owner, 0);
                PlaySimSound(MATCH_SOUND_KICK);
            } else {
                MATCH_SINK(pfnShowMatchMessage, EVENT_SHOT, owner, 0);
                PlaySimSound(MATCH_SOUND_SHOOT);
            }
            MarkOffsidePlayers();
        }
        g_iBallOwner = 0;
        g_bRestartKickPending = 0;

        const float w = rem <= 19.0f ? rem + 1.0f : 20.0f;
        if (dest.x <= b->m_vPos.x) b->m_vRot.z += w * dt;
        else b->m_vRot.z -= w * dt;

        if (IsBallHittingGoalFrame()) {
            PlaySimSound(MATCH_SOUND_GASP);
            PlaySimSound(MATCH_SOUND_POST);
            ReboundBall();
        } else {
            const int c = FindContact(CAMERA_TARGET_BALL);
            if (c > 0 && c <= MATCH_PLAYERS) {
                const int r = c - 1;
                g_iBallOwner = c;
                g_iLastTouch = c;
                g_iPossession = PossessionOf(r);
                const int otherFirst = r < TEAM_SIZE ? TEAM_SIZE : 0;
                FindNearestPlayerIn(b->m_vPos, &g_fNearestOpponentDist, &g_iNearestOpponent,
                                    otherFirst, otherFirst + TEAM_SIZE);
                // The whistle is checked before the control roll, so an offside touch makes no
                // draw here.
                if (WhistleOffside(r))
                    return;
                // A low roll is good. With the destination within 5 and the nearest opponent 10 or
                // more away, a draw of 60 becomes 20, so a skill of 20 is enough.
                int roll = Random(100);
                const float g = PointDistanceXZ(g_Ball.m_vDestination, b->m_vPos);
                if (g <= 5.0f) roll -= 25;
                else if (g <= 10.0f) roll -= 15;
                else if (g <= 20.0f) roll -= 5;
                if (g_fNearestOpponentDist >= 10.0f) roll -= 15;
                else if (g_fNearestOpponentDist >= 5.0f) roll -= 5;
                const MatchPlayer& pl = g_aPlayer[r];
                float skill = pl.m_afAttribute[ATTR_CONTROL];
                const bool bJump = pl.m_vDestination.y > 0.0f;
                // A jumping player uses the high or low ball attribute, raised towards 100 (60
                // counts as 80). Between half and three quarters of body height plain control
                // still applies.
                if (bJump) {
                    if (b->m_vPos.y > 0.75f * pl.m_fBodyHeight)
                        skill = pl.m_afAttribute[ATTR_HIGH_BALL] * 0.5f + 50.0f;
                    else if (b->m_vPos.y < 0.5f * pl.m_fBodyHeight)
                        skill = pl.m_afAttribute[ATTR_LOW_BALL] * 0.5f + 50.0f;
                }
                if (g_iDebugTackle == 1) roll = 100;
                else if (g_iDebugTackle == 2) roll = 0;
                if ((float)roll > skill) {
                    MiscontrolBall();
                } else if (bJump) {
                    RedirectBall(r);
                } else {
                    MATCH_SINK(pfnShowMatchMessage, EVENT_CONTROL, r, 0);
                    SettleBallWith(r);
                }
                PlaySimSound(MATCH_SOUND_HEAD);
            }
        }
    }
    MarkModelMoved(b);
    PlaceBallMarker();
}

// Limits the sideways drag that sets the swerve, then scales it by the selected player's curve
// attribute. The scaled end is stored back, so a second call without a new drag would scale it
// again.
void ClampCurveDrag()
{
    if (!IsPlayer(g_iSelectedPlayer))
        return;
    int lo = g_Ball.m_iDragStartX - 25;
    int hi = g_Ball.m_iDragStartX + 25;
    float dist = PointDistanceXZ(g_Ball.m_vOrigin, g_Ball.m_vAim);
    if (dist <= 24.0f) {
        // Short kicks allow less swerve: at distance 10 the window shrinks by 14 to 11 either
        // side. At 0 it is still 1, so the limits never cross.
        int k = (int)(24.0f - dist);
        lo += k;
        hi -= k;
    }
    int endX = g_Ball.m_iDragEndX;
    if (endX < lo) endX = lo;
    if (endX > hi) endX = hi;
    const int startX = g_Ball.m_iDragStartX;
    const float curve = Attr(g_iSelectedPlayer, ATTR_CURVE);
    // An attribute of 25 keeps the drag as it is; with 10, a drag of 25 becomes 10.
    if (endX > startX)
        endX = startX + (int)((float)(endX - startX) * curve / 25.0f);
    else if (endX < startX)
        endX = startX - (int)((float)(startX - endX) * curve / 25.0f);
    g_Ball.m_iDragEndX = endX;
}

void ToggleAimMode()
{
    if (g_bKickOffPending)
        return;
    if (!g_bAimMode) {
        // In a network match aiming cannot start while the other side holds the ball in this
        // side's planning phase. Only the phase text is refreshed; leaving aim mode is not
        // blocked.
        if (IsNetworkMatch() && g_iBallOwner > 0 &&
            ((g_iBallOwner - 1 >= TEAM_SIZE && g_iPhase == PHASE_A_PLANS) ||
             (g_iBallOwner - 1 < TEAM_SIZE && g_iPhase == PHASE_B_PLANS))) {
            SinkShowPhaseText();
            return;
        }
        SinkHideSprite(102);
        SinkHideSprite(100);
        SinkSetClickable(1002, 0);
        SinkSetClickable(1000, 0);
        g_bAimMode = 1;
        if (IsPlayer(g_iSelectedPlayer)) {
            const D3DXVECTOR3 pos = PlayerPos(g_iSelectedPlayer);
            // The aim starts on the selected player, and his destination becomes his own position,
            // which drops any move already ordered.
            g_Ball.m_vAim.x = pos.x;
            g_Ball.m_vAim.z = pos.z;
            g_aPlayer[g_iSelectedPlayer].m_vDestination = pos;
            MATCH_SINK(pfnShowDestinationMarker, g_iSelectedPlayer);
        }
        g_iAimGoal = 0;
        g_Ball.m_vCurve = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        // Start and end of the drag are made equal, so the new aim begins without leftover swerve.
        g_Ball.m_iDragStartX = g_Ball.m_iDragEndX;
        g_Ball.m_iDragStartY = g_Ball.m_iDragEndY;
        MATCH_SINK(pfnShowAimMarker);
    } else {
        SinkShowButton(102);
        SinkShowButton(100);
        SinkShowButton(1002);
        SinkShowButton(1000);
        g_bAimMode = 0;
    }
    SinkShowPhaseText();
}
