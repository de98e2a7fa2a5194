// The referee: where the ball is and what follows. Goals are judged by the nets' boxes and by the
// goal mouth on the lines; a ball over a line gives a throw-in, corner or goal kick; offside and
// fouls give free kicks or a penalty. Every restart places the ball, names the taker's side and
// keeps the other side away until the kick.
#include "Game/match/sim/referee.h"

#include <cmath>
#include <cstdio>

#include "engine/core/camera.h"
#include "engine/core/mesh.h"
#include "engine/core/random.h"
#include "engine/core/utils.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/ball_zones.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/sim_internal.h"
#include "Game/match/sim/substitutions.h"
#include "Game/match/sim/turn_cycle.h"

// Judges the ball against the pitch and turns the result into a score or a restart. CheckBallOut
// classifies the ball's position; a goal is scored inside the classification itself, while a line
// crossing leads to one of the Start functions. These first choose the side to be kept away and,
// where needed, move the ball, then call BeginRestart, which records the ball's final place as the
// restart point. The keep-away range, radius and penalty spot left in the globals then drive
// ClearRestartArea and IsTooCloseToRestart. The goal boxes must be computed before the box tests
// can succeed.
int32_t g_aiGoalModel[GOAL_MODELS] = {MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE,
                                      MODEL_NONE, MODEL_NONE, MODEL_NONE, MODEL_NONE};
// World-space boxes, indexed like g_aiGoalModel: 0 is the net of goal 2, 1 the net of goal 1, 2 to
// 4 the frame parts tested near net 0, and 5 to 7 those tested near net 1.
D3DXVECTOR3 g_avGoalBoxMin[GOAL_MODELS] = {};
D3DXVECTOR3 g_avGoalBoxMax[GOAL_MODELS] = {};
uint8_t g_abGoalBoxValid[GOAL_MODELS] = {};

int32_t g_iRestartTeam = 0;
D3DXVECTOR3 g_vRestartPoint(0.0f, 0.0f, 0.0f);
float g_fKeepAwayRadius = 0.0f;
// The players kept away form the half-open range from g_iKeepAwayFirst up to, but not including,
// g_iKeepAwayEnd.
int32_t g_iKeepAwayFirst = 0;
int32_t g_iKeepAwayEnd = 0;
uint8_t g_bKeepAway = 0;
uint8_t g_bRestartReady = 0;
uint8_t g_bRestartKickPending = 0;
int32_t g_iPenaltySpot = 0;
// Side result of ClassifyPitchPosition: the penalty area touched, or 0. Each call overwrites it,
// so read it straight after the call that matters.
int32_t g_iLastZone = 0;
int32_t g_iLastScoringTeam = 0;
int32_t g_aiScore[2] = {0, 0};
int32_t g_aiInjuries[2] = {0, 0};


// ---- Goal boxes ----

void SetGoalBox(int i, const D3DXVECTOR3& vMin, const D3DXVECTOR3& vMax)
{
    if (i < 0 || i >= GOAL_MODELS)
        return;
    g_avGoalBoxMin[i] = vMin;
    g_avGoalBoxMax[i] = vMax;
    g_abGoalBoxValid[i] = 1;
}

// Takes the bounds of each model's vertices in model space, then encloses their eight transformed
// corners in an axis-aligned world box. The boxes are a snapshot: a goal model that is moved or
// replaced afterwards needs another call.
void ComputeGoalBoxes()
{
    for (int i = 0; i < GOAL_MODELS; ++i) {
        // Cleared first, so a model skipped below cannot keep a box from an earlier call.
        g_abGoalBoxValid[i] = 0;
        int model = g_aiGoalModel[i];
        if (!IsModelIndex(model) || !g_aModelInstances[model].m_bInUse) {
            DebugInt("Goal model missing, its goal test is off", i);
            continue;
        }
        ModelInstance* m = GetModelInstance(model);
        CMesh* mesh = GetMesh(m->m_iMesh);
        if (!mesh || mesh->m_nVertexCount <= 0 || !mesh->m_pVertices) {
            DebugInt("Goal model has no vertices, its goal test is off", i);
            continue;
        }
        D3DXVECTOR3 lo = mesh->m_pVertices[0].p, hi = lo;
        for (int v = 1; v < mesh->m_nVertexCount; ++v) {
            const D3DXVECTOR3& p = mesh->m_pVertices[v].p;
            lo.x = std::fmin(lo.x, p.x); lo.y = std::fmin(lo.y, p.y); lo.z = std::fmin(lo.z, p.z);
            hi.x = std::fmax(hi.x, p.x); hi.y = std::fmax(hi.y, p.y); hi.z = std::fmax(hi.z, p.z);
        }
        D3DXMATRIX world;
        ComputeModelWorldMatrix(m, &world);
        m->m_matWorld = world;
        m->m_bWorldValid = 1;
        // Inverted limits, so the first corner replaces both. All eight corners are needed because
        // a rotated model can have its world extremes at any of them.
        D3DXVECTOR3 bmin(1e30f, 1e30f, 1e30f), bmax(-1e30f, -1e30f, -1e30f);
        for (int c = 0; c < 8; ++c) {
            D3DXVECTOR3 corner((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z);
            D3DXVECTOR3 w;
            if (TransformCoord(&w, &corner, &world) != 0)
                w = corner;
            bmin.x = std::fmin(bmin.x, w.x); bmin.y = std::fmin(bmin.y, w.y); bmin.z = std::fmin(bmin.z, w.z);
            bmax.x = std::fmax(bmax.x, w.x); bmax.y = std::fmax(bmax.y, w.y); bmax.z = std::fmax(bmax.z, w.z);
        }
        SetGoalBox(i, bmin, bmax);
    }
}

// The whole ball, widened by its pickup radius, must fit inside the box. There is no lower height
// test, so a ball lying on the ground still counts even if its underside is below the box.
bool IsBallInsideBox(int i)
{
    if (i < 0 || i >= GOAL_MODELS || !g_abGoalBoxValid[i])
        return false;
    const D3DXVECTOR3& P = FastBallPos();
    const float r = g_Ball.m_fPickupRadius;
    const D3DXVECTOR3& lo = g_avGoalBoxMin[i];
    const D3DXVECTOR3& hi = g_avGoalBoxMax[i];
    return P.x + r <= hi.x && P.y + r <= hi.y && P.z + r <= hi.z && P.x - r >= lo.x && P.z - r >= lo.z;
}

// Overlap test between the box and the cube around the ball, so near a box corner it can report a
// touch slightly before the sphere itself would meet it. Unlike IsBallInsideBox it also tests the
// lower height, so a ball passing wholly under a crossbar does not touch it.
bool IsBallTouchingBox(int i)
{
    if (i < 0 || i >= GOAL_MODELS || !g_abGoalBoxValid[i])
        return false;
    const D3DXVECTOR3& P = FastBallPos();
    const float r = g_Ball.m_fPickupRadius;
    const D3DXVECTOR3& lo = g_avGoalBoxMin[i];
    const D3DXVECTOR3& hi = g_avGoalBoxMax[i];
    return P.x - r <= hi.x && P.y - r <= hi.y && P.z - r <= hi.z && P.x + r >= lo.x &&
           P.z + r >= lo.z && P.y + r >= lo.y;
}

bool IsBallHittingGoalFrame()
{
    const D3DXVECTOR3& ball = FastBallPos();
    for (int g = 0; g < 2; ++g) {
        int net = g_aiGoalModel[g];
        if (!IsModelIndex(net))
            continue;   // no net model: its frame test is off
        // Only the goal near the ball is worth testing; the distance is measured from the net
        // model's position and ignores height.
        if (PointDistanceXZ(ball, g_aModelInstances[net].m_vPos) > 10.0f)
            continue;
        int first = g == 0 ? 2 : 5;
        if (IsBallTouchingBox(first) || IsBallTouchingBox(first + 1) || IsBallTouchingBox(first + 2))
            return true;
    }
    return false;
}

// Box numbers and goal numbers run opposite ways: net 0 belongs to goal 2 at the low x end, net 1
// to goal 1 at the high x end.
int FindGoalHoldingBall()
{
    if (IsBallInsideBox(0)) return 2;
    if (IsBallInsideBox(1)) return 1;
    return 0;
}

// ---- Goals and the lines ----

void ScoreGoal(int goal)
{
    // Goal 0 means the caller does not know which one; the nets' boxes decide, and if neither
    // holds the ball nothing is scored.
    if (goal == 0)
        goal = FindGoalHoldingBall();
    if (goal != 1 && goal != 2)
        return;
    // The pause flag makes a goal count once, although the ball may stay behind the line for many
    // frames.
    if (g_bGoalPause)
        return;
    g_bGoalPause = 1;
    g_iMatchState = STATE_GOAL;
    ShowStateBanner();

    int team = g_aiGoalTeam[goal];
    if (team != TEAM_A && team != TEAM_B)
        team = goal == 1 ? TEAM_A : TEAM_B;   // a damaged table never indexes past the score
    g_aiScore[team] += 1;
    g_iLastScoringTeam = team;

    const int k = g_iLastKicker;
    if (IsPlayer(k)) {
        PlayerStats* st = StatsOf(k);
        // Players below TEAM_SIZE belong to team A, the others to team B, so this asks whether the
        // last kicker scored for his own side.
        if ((team == TEAM_A && k < TEAM_SIZE) || (team == TEAM_B && k >= TEAM_SIZE))
            st->m_iGoals += 1;
        else if (st->m_iShots > 0)
            st->m_iShots -= 1;   // an own goal
        // Keeps shots from falling below goals. A player with 1 shot and 1 goal who then puts one
        // in his own net drops to 0 shots above and is raised to 1 again here.
        if (st->m_iShots < st->m_iGoals)
            st->m_iShots = st->m_iGoals;
    }

    MATCH_SINK(pfnShowScore);
    g_bMoveOvertime = 0;
    ModelInstance* b = BallModel();
    b->m_vPos.y = BALL_REST_HEIGHT;
    // With the destination equal to the position and the curve cleared, the ball has no flight
    // left to carry on after the goal.
    g_Ball.m_vDestination = b->m_vPos;
    b->m_vRot.z = 0.0f;
    g_Ball.m_vCurve = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    MarkModelMoved(b);
    MATCH_SINK(pfnHideAimMarker);
    SinkForceViewRefresh();
    g_fPhaseTimer = 0.0f;
    SinkPlaySound(MATCH_SOUND_WHISTLEL);
    SinkPlaySound(MATCH_SOUND_CHEER);
}

// The goal lines are tested before the touchlines, so a ball past both near a corner counts as
// over the goal line. A line counts as crossed once the edge of the ball passes it, not its
// centre. The ball's radius is also used when P is a player's position.
int ClassifyPitchPosition(const D3DXVECTOR3& P, bool bBall)
{
    const float r = g_Ball.m_fPickupRadius;
    g_iLastZone = 0;
    if (P.x - r < PITCH_GOAL_LINE_LOW_X) {
        // Over the bar or overlapping a post's side of the mouth is a miss; what remains is a
        // goal. With bBall false the result is still PITCH_GOAL, but no score is added.
        if (P.y - r > GOAL_BAR_HEIGHT || P.z + r > GOAL_MOUTH_HIGH_Z || P.z - r < GOAL_MOUTH_LOW_Z)
            return PITCH_LOW_GOAL_LINE;
        // During the goal pause a position in the mouth falls through to the tests below, so the
        // same ball is not reported as a new goal.
        if (!g_bGoalPause) {
            if (bBall)
                ScoreGoal(2);
            return PITCH_GOAL;
        }
    }
    if (P.x + r > PITCH_GOAL_LINE_HIGH_X) {
        if (P.y - r > GOAL_BAR_HEIGHT || P.z + r > GOAL_MOUTH_HIGH_Z || P.z - r < GOAL_MOUTH_LOW_Z)
            return PITCH_HIGH_GOAL_LINE;
        if (!g_bGoalPause) {
            if (bBall)
                ScoreGoal(1);
            return PITCH_GOAL;
        }
    }
    if (P.z - r < PITCH_TOUCHLINE_LOW_Z || P.z + r > PITCH_TOUCHLINE_HIGH_Z)
        return PITCH_TOUCHLINE;
    const bool bInAreaZ = P.z + r > PENALTY_AREA_MIN_Z && P.z - r < PENALTY_AREA_MAX_Z;
    if (P.x - r < PENALTY_AREA_LOW_X) {
        if (bInAreaZ) g_iLastZone = ZONE_LOW_AREA;
    } else if (P.x + r > PENALTY_AREA_HIGH_X) {
        if (bInAreaZ) g_iLastZone = ZONE_HIGH_AREA;
    }
    return PITCH_IN_PLAY;
}

int ClassifyBallPosition()
{
    return ClassifyPitchPosition(BallPos(), true);
}

// PITCH_GOAL needs no branch here, because ScoreGoal has already run inside the classification.
void CheckBallOut()
{
    const int c = ClassifyBallPosition();
    if (c == PITCH_IN_PLAY) {
        // Relies on the numeric order of the states: those above STATE_OPEN_PLAY end once the ball
        // is found in play.
        if (g_iMatchState > STATE_OPEN_PLAY)
            ResumeOpenPlay();
    } else if (c == PITCH_TOUCHLINE) {
        StartThrowIn();
        SinkPlaySound(MATCH_SOUND_WHISTLE);
    } else if (c == PITCH_LOW_GOAL_LINE || c == PITCH_HIGH_GOAL_LINE) {
        // The side defending a line is the one that does not attack it.
        int attacker = c == PITCH_LOW_GOAL_LINE ? g_aiGoalTeam[2] : g_aiGoalTeam[1];
        int defender = attacker == TEAM_A ? TEAM_B : TEAM_A;
        // g_iPossession holds the team number plus one. If the defenders touched last it is a
        // corner, otherwise a goal kick; the Start function reads the same possession to name the
        // taker's side, so it must not change in between.
        if (g_iPossession == defender + 1) {
            g_iMatchState = STATE_CORNER;
            StartCorner();
        } else {
            g_iMatchState = STATE_GOAL_KICK;
            StartGoalKick();
        }
        SinkPlaySound(MATCH_SOUND_WHISTLE);
    }
}

// ---- Restarts ----

D3DXVECTOR3 ClampRestartPoint(const D3DXVECTOR3& pt)
{
    // Inside the lines by a little more than the ball's radius, so the ball placed here is in
    // play and never over a goal line (where the next classification would score it).
    const float m = g_Ball.m_fPickupRadius + 0.01f;
    D3DXVECTOR3 p = pt;
    // Must come before the limits: every comparison with a NaN is false, so it would pass through
    // them unchanged.
    if (!std::isfinite(p.x)) p.x = PITCH_CENTRE_X;
    if (!std::isfinite(p.z)) p.z = PITCH_CENTRE_Z;
    if (p.x < PITCH_GOAL_LINE_LOW_X + m) p.x = PITCH_GOAL_LINE_LOW_X + m;
    if (p.x > PITCH_GOAL_LINE_HIGH_X - m) p.x = PITCH_GOAL_LINE_HIGH_X - m;
    if (p.z < PITCH_TOUCHLINE_LOW_Z + m) p.z = PITCH_TOUCHLINE_LOW_Z + m;
    if (p.z > PITCH_TOUCHLINE_HIGH_Z - m) p.z = PITCH_TOUCHLINE_HIGH_Z - m;
    return p;
}

// Throw-in, corner and goal kick: to the side that did not touch last.
static void AwardAgainstLastTouch()
{
    if (g_iPossession == POSSESSION_A) {
        g_iRestartTeam = TEAM_B;
        g_iKeepAwayFirst = 0;
        g_iKeepAwayEnd = TEAM_SIZE;
    } else {
        g_iRestartTeam = TEAM_A;
        g_iKeepAwayFirst = TEAM_SIZE;
        g_iKeepAwayEnd = MATCH_PLAYERS;
    }
}

static void KeepAwayOf(int team)
{
    g_iKeepAwayFirst = team == TEAM_B ? TEAM_SIZE : 0;
    g_iKeepAwayEnd = g_iKeepAwayFirst + TEAM_SIZE;
}

// Moves the ball on the ground plane only and leaves its height alone. Call it before
// BeginRestart, which copies the restart point from the ball.
static void PlaceBall(float x, float z)
{
    ModelInstance* b = BallModel();
    b->m_vPos.x = x;
    b->m_vPos.z = z;
    MarkModelMoved(b);
}

// What every restart shares: the ball at rest, the restart point, keep-away on, no owner.
static void BeginRestart(float radius, bool bKickPending)
{
    PutBallDown();
    // Read after PutBallDown, so the restart point matches where the ball finally lies. Its height
    // is set to 0 for distances measured on the ground.
    const D3DXVECTOR3& ball = BallPos();
    g_vRestartPoint = D3DXVECTOR3(ball.x, 0.0f, ball.z);
    g_fKeepAwayRadius = radius;
    g_bKeepAway = 1;
    g_iBallOwner = 0;
    g_bRestartReady = 0;
    g_bRestartKickPending = bKickPending ? 1 : 0;
    PlaceBallMarker();
    ShowStateBanner();
}

// The ball is not moved to a fixed spot as for a corner or goal kick; the throw is taken where the
// ball went out. The state is set here, while CheckBallOut sets it for those two.
void StartThrowIn()
{
    g_iMatchState = STATE_THROW_IN;
    AwardAgainstLastTouch();
    BeginRestart(3.0f, false);
    g_bThrowIn = 1;
    MakeComputerSubstitution();
}

void StartCorner()
{
    AwardAgainstLastTouch();
    const D3DXVECTOR3 ball = BallPos();
    // The x is stepped inward from where the ball crossed the goal line, while z snaps to the
    // corner on the ball's side of the pitch.
    PlaceBall(ball.x + (ball.x <= PITCH_CENTRE_X ? CORNER_X_STEP_IN : -CORNER_X_STEP_IN),
              ball.z <= PITCH_CENTRE_Z ? CORNER_LOW_Z : CORNER_HIGH_Z);
    BeginRestart(5.0f, true);
}

void StartGoalKick()
{
    AwardAgainstLastTouch();
    const D3DXVECTOR3 ball = BallPos();
    PlaceBall(ball.x <= PITCH_CENTRE_X ? GOAL_KICK_LOW_X : GOAL_KICK_HIGH_X,
              ball.z <= PITCH_CENTRE_Z ? GOAL_KICK_LOW_Z : GOAL_KICK_HIGH_Z);
    BeginRestart(15.0f, true);
}

// `team` is the offending side: its players are kept away and the other side takes the kick from
// where `player` stands.
void StartOffsideFreeKick(int team, int player)
{
    if (!IsPlayer(player))
        return;
    team = team == TEAM_B ? TEAM_B : TEAM_A;
    g_iMatchState = STATE_OFFSIDE;
    KeepAwayOf(team);
    g_iRestartTeam = 1 - team;
    D3DXVECTOR3 at = ClampRestartPoint(PlayerPos(player));
    PlaceBall(at.x, at.z);
    BeginRestart(10.0f, true);
    SinkShowMatchMessage(EVENT_OFFSIDE, player, 0);
}

// Player t committed the foul and v suffered it. The kick goes to the side opposite t, from v's
// position unless it becomes a penalty.
void StartFoulRestart(int t, int v)
{
    if (!IsPlayer(t) || !IsPlayer(v))
        return;
    g_iMatchState = STATE_FOUL;
    // Clears the spot of an earlier penalty, which would otherwise turn this foul into one as
    // well.
    g_iPenaltySpot = 0;
    KeepAwayOf(TeamOf(t));
    g_iRestartTeam = t < TEAM_SIZE ? TEAM_B : TEAM_A;

    D3DXVECTOR3 at = ClampRestartPoint(PlayerPos(v));
    PlaceBall(at.x, at.z);
    StatsOf(t)->m_iFoulsCommitted += 1;
    StatsOf(v)->m_iFoulsSuffered += 1;
    SinkPlaySound(MATCH_SOUND_FOUL);

    // Only the zone is wanted: the ball was just placed inside the pitch.
    ClassifyPitchPosition(BallPos(), false);
    // A penalty needs both the area and the half: a foul suffered in the area of the fouled side's
    // own half stays a free kick. The half is tested while the ball still lies at the victim's
    // feet.
    if (g_iLastZone == ZONE_LOW_AREA && !IsBallInOwnHalf(g_iRestartTeam)) {
        g_iPenaltySpot = PENALTY_SPOT_LOW;
        PlaceBall(PENALTY_SPOT_LOW_X, PENALTY_SPOT_Z);
    } else if (g_iLastZone == ZONE_HIGH_AREA && !IsBallInOwnHalf(g_iRestartTeam)) {
        g_iPenaltySpot = PENALTY_SPOT_HIGH;
        PlaceBall(PENALTY_SPOT_HIGH_X, PENALTY_SPOT_Z);
    }

    // Ends the victim's run by making his own position his destination.
    g_aPlayer[v].m_vDestination = PlayerPos(v);
    BeginRestart(10.0f, true);
    SinkPlaySound(MATCH_SOUND_BOO);
    SinkPlaySound(MATCH_SOUND_WHISTLEL);

    MatchPlayer& pv = g_aPlayer[v];
    pv.m_fStamina -= 10.0f;
    if (pv.m_fStamina < 1.0f)
        pv.m_fStamina = 1.0f;

    if (!IsKeeper(v)) {
        const int team = TeamOf(v);
        // One roll decides on a knock, and only if it misses can a second one bring an injury. A
        // knock takes 5 fitness but only above 25, so 26 becomes 21 and 25 stays. Injuries stop at
        // three for each side, and goalkeepers are exempt from both.
        if (Random(10) == 0) {
            if (pv.m_afAttribute[ATTR_FITNESS] > 25.0f) {
                pv.m_afAttribute[ATTR_FITNESS] -= 5.0f;
                SinkShowMatchMessage(EVENT_KNOCK, v, 0);
            }
        } else if (g_aiInjuries[team] < 3 && Random(20) == 0) {
            g_aiInjuries[team] += 1;
            pv.m_afAttribute[ATTR_FITNESS] = 10.0f;
            pv.m_fStamina = 1.0f;
            pv.m_fStaminaCap = 10.0f;
            SinkShowMatchMessage(EVENT_INJURY, v, 0);
            MakeComputerSubstitution();
        }
    }
}

// ---- Keeping away ----

static bool InKeepAwayRange(int p)
{
    int first = g_iKeepAwayFirst < 0 ? 0 : g_iKeepAwayFirst;
    int end = g_iKeepAwayEnd > MATCH_PLAYERS ? MATCH_PLAYERS : g_iKeepAwayEnd;
    return p >= first && p < end;
}

// The state is checked as well because g_iPenaltySpot keeps its value when a throw-in, corner,
// goal kick or offside follows.
static bool IsPenalty() { return g_iMatchState == STATE_FOUL && g_iPenaltySpot > 0; }

// Inlined into the restart area's walk, which asks for every player every restart frame.
__attribute__((always_inline)) static inline bool TooCloseToRestart(int p)
{
    if (!IsPlayer(p) || !InKeepAwayRange(p))
        return false;
    const D3DXVECTOR3& pos = FastPlayerPos(p);   // asked for each player every restart frame
    // At a penalty the edge of the area replaces the radius: only x is compared, so a player level
    // with the area but wide of it is also too close.
    if (IsPenalty()) {
        if (g_iPenaltySpot == PENALTY_SPOT_LOW) return pos.x < PENALTY_AREA_LOW_X;
        if (g_iPenaltySpot == PENALTY_SPOT_HIGH) return pos.x > PENALTY_AREA_HIGH_X;
    }
    return SimWithin(pos, g_vRestartPoint, g_fKeepAwayRadius);
}

bool IsTooCloseToRestart(int p) { return TooCloseToRestart(p); }

// Only sets destinations; the players still have to walk there. Players already far enough away
// keep the destination they had.
void ClearRestartArea()
{
    int first = g_iKeepAwayFirst < 0 ? 0 : g_iKeepAwayFirst;
    int end = g_iKeepAwayEnd > MATCH_PLAYERS ? MATCH_PLAYERS : g_iKeepAwayEnd;
    for (int p = first; p < end; ++p) {
        MatchPlayer& pl = g_aPlayer[p];
        const D3DXVECTOR3 pos = FastPlayerPos(p);
        if (IsPenalty()) {
            const bool bLow = g_iPenaltySpot == PENALTY_SPOT_LOW;
            const int keeper = g_iRestartTeam == TEAM_A ? GOALKEEPER_B : GOALKEEPER_A;
            // The goalkeeper facing the penalty goes to the middle of his goal line instead of
            // being sent out of the area.
            if (p == keeper) {
                pl.m_vDestination.x = bLow ? PITCH_GOAL_LINE_LOW_X : PITCH_GOAL_LINE_HIGH_X;
                pl.m_vDestination.z = PITCH_CENTRE_Z;
                continue;
            }
            if (pl.m_iRole != ROLE_GOALKEEPER &&
                (bLow ? pos.x < PENALTY_AREA_LOW_X : pos.x > PENALTY_AREA_HIGH_X)) {
                // Only x changes, so players leave the area straight ahead and keep their own z
                // destination.
                pl.m_vDestination.x = bLow ? PENALTY_KEEP_OUT_LOW_X : PENALTY_KEEP_OUT_HIGH_X;
                continue;
            }
        }
        if (TooCloseToRestart(p)) {
            D3DXVECTOR3 d = VecNormalize(pos - g_vRestartPoint);
            // A player standing on the restart point gives no direction to push along, so he is
            // sent diagonally toward the middle of the pitch.
            if (SimNearXZ(pos, g_vRestartPoint))
                d = VecNormalize(D3DXVECTOR3(pos.x <= PITCH_CENTRE_X ? 1.0f : -1.0f, 0.0f,
                                             pos.z <= PITCH_CENTRE_Z ? 1.0f : -1.0f));
            // The step is measured from the player, not from the ball, so it always clears the
            // circle: with a radius of 10, a player 4 metres away is sent 11 metres further, to
            // 15.
            pl.m_vDestination = pos + d * (g_fKeepAwayRadius + 1.0f);
        }
    }
}

// Counts the side taking the penalty, not the defenders; one player in the area is allowed and two
// or more give true. Overwrites g_iLastZone as it goes.
bool HasExtraPlayersInArea()
{
    int zone = g_iPenaltySpot == PENALTY_SPOT_LOW ? ZONE_LOW_AREA
             : g_iPenaltySpot == PENALTY_SPOT_HIGH ? ZONE_HIGH_AREA : -1;
    if (zone < 0)
        return false;
    int first = g_iRestartTeam == TEAM_B ? TEAM_SIZE : 0;
    int n = 0;
    for (int p = first; p < first + TEAM_SIZE; ++p) {
        ClassifyPitchPosition(PlayerPos(p), false);
        if (g_iLastZone == zone)
            ++n;
    }
    return n > 1;
}

// ---- Formation homes ----

static float MirrorAbout(float v, float c)
{
    return v >= c ? v - (v - c) * 2.0f : v + (c - v) * 2.0f;
}

// Both teams' formations are stored as if they played from the same end, so team B's x is mirrored
// first. The second half then mirrors both teams about the centre because they change ends.
float GetFormationX(int p)
{
    if (!IsPlayer(p))
        return PITCH_CENTRE_X;
    float x = g_aPlayer[p].m_fFormationX;
    if (p >= TEAM_SIZE)
        x = FORMATION_MIRROR_X - x;
    if (g_iHalf == 2)
        x = MirrorAbout(x, PITCH_CENTRE_X);
    return x;
}

// Unlike x, z is not mirrored for team B, only for the second half.
float GetFormationZ(int p)
{
    if (!IsPlayer(p))
        return PITCH_CENTRE_Z;
    float z = g_aPlayer[p].m_fFormationZ;
    if (g_iHalf == 2)
        z = MirrorAbout(z, PITCH_CENTRE_Z);
    return z;
}
