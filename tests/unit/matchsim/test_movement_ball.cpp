// Movement, tackles and the ball's flight with a scripted random table.
#include "tests/unit/matchsim/sim_fixture.h"

#include "engine/core/mathfn.h"

#include <cmath>

using headless::g_Count;

namespace {

// Random(300) = 42 then Random(200) = 150: tackle from behind, tackling 50 against resistance 30.
struct TackleCase {
    const char* name;
    std::vector<std::pair<int, int>> draws;
    float victimHeading;    // the tackler runs toward +z, so he ends up with heading pi
    int tackler, victim;
    bool won;
    int drawsUsed;
    bool foul;
};
// The case prints as its name, so the test list and ctest show no byte dump.
void PrintTo(const TackleCase& c, std::ostream* os) { *os << c.name; }

class Tackles : public SimTest, public ::testing::WithParamInterface<TackleCase> {};

TEST_P(Tackles, ScoreRollAndFoul)
{
    const TackleCase& c = GetParam();
    ClearPitch();
    const float vx = c.victim == 0 ? 10.0f : 60.0f;
    PutPlayer(c.victim, vx, 40.0f, c.victimHeading);
    PutBall(vx, BALL_REST_HEIGHT, 40.0f);
    g_iBallOwner = c.victim + 1;
    g_iPossession = c.victim < 11 ? 1 : 2;
    // The tackler runs at the victim from 1 m away along +z (he faces -z... his heading as given).
    PutPlayer(c.tackler, vx, 39.0f, K_PI);
    g_aPlayer[c.tackler].m_vDestination = D3DXVECTOR3(vx, 0.0f, 45.0f);
    g_aPlayer[c.tackler].m_afAttribute[ATTR_RUN_SPEED] = 7.0f;
    g_aPlayer[c.tackler].m_afAttribute[ATTR_TACKLING] = 50.0f;
    g_aPlayer[c.tackler].m_afAttribute[ATTR_TURN_RATE] = 100.0f;
    g_aPlayer[c.victim].m_afAttribute[ATTR_RESISTANCE] = 30.0f;
    g_iPhase = c.tackler < 11 ? PHASE_A_MOVES : PHASE_B_MOVES;
    g_fPhaseTimer = 0.0f;
    g_fMatchFrameTime = 0.05f;
    std::vector<std::pair<int, int>> d = c.draws;
    int32_t table[SHARED_RANDOM_COUNT] = {};
    for (size_t i = 0; i < d.size(); ++i) table[i] = (d[i].first * 32768 + d[i].second - 1) / d[i].second;
    SetSharedRandomTable(table);
    g_bNetworkGame = 1;
    g_bSharedRandom = 1;
    g_Count = headless::Counters{};
    MovePlayers(true);
    EXPECT_EQ(Draws(), c.drawsUsed);
    EXPECT_EQ(g_iBallOwner == c.tackler + 1, c.won);
    EXPECT_EQ(g_aPlayer[c.victim].m_iStunTurns, c.won ? 2 : 0);
    EXPECT_EQ(g_iMatchState == STATE_FOUL, c.foul);
    EXPECT_EQ(g_Count.events[EVENT_TACKLE], c.won ? 1 : 0);
    EXPECT_EQ(g_Count.sounds[MATCH_SOUND_HEAD], c.won ? 0 : 1);
}

// Both facing +z: the tackler comes from behind (difference < pi/2): score 170 x 0.25 = 42.
INSTANTIATE_TEST_SUITE_P(
    Movement, Tackles,
    ::testing::Values(
        TackleCase{"BehindWinsOn42", {{42, 300}}, K_PI, 15, 5, true, 1, false},
        TackleCase{"BehindFailsOn43NoFoul", {{43, 300}, {100, 200}}, K_PI, 15, 5, false, 2, false},
        TackleCase{"BehindFailsOn43Foul", {{43, 300}, {171, 200}, {5, 10}, {5, 20}}, K_PI, 15, 5, false, 4, true},
        // Face to face: full score 170; a failure is no foul and draws once.
        TackleCase{"FrontFailsNoSecondDraw", {{250, 300}}, 0.0f, 15, 5, false, 1, false},
        // A keeper holding the ball in his own zone cannot be tackled: always a foul.
        TackleCase{"KeeperInHisZone", {{0, 300}}, 0.0f, 16, 0, false, 1, true}),
    [](const ::testing::TestParamInfo<TackleCase>& i) { return std::string(i.param.name); });

TEST_F(SimTest, TurnsOnTheSpotBeforeRunning)
{
    ClearPitch();
    PutPlayer(5, 50.0f, 40.0f, 0.0f);               // faces -z
    g_aPlayer[5].m_vDestination = D3DXVECTOR3(50.0f, 0.0f, 50.0f);   // behind him
    g_aPlayer[5].m_afAttribute[ATTR_TURN_RATE] = 1.0f;
    g_iPhase = PHASE_A_MOVES;
    g_fPhaseTimer = 0.0f;
    g_fMatchFrameTime = 0.1f;
    MovePlayers(true);
    EXPECT_FLOAT_EQ(PlayerPos(5).z, 40.0f);
    EXPECT_EQ(GetModelInstance(g_aPlayer[5].m_iModel)->m_iMorphSlot, ANIM_TURN);
    EXPECT_NEAR(PlayerHeading(5), K_TWO_PI * 0.1f, 1e-5f);
}

TEST_F(SimTest, FrameCutAtThePhaseEnd)
{
    ClearPitch();
    PutPlayer(5, 50.0f, 40.0f, K_PI);
    g_aPlayer[5].m_vDestination = D3DXVECTOR3(50.0f, 0.0f, 60.0f);
    g_aPlayer[5].m_afAttribute[ATTR_RUN_SPEED] = 6.0f;
    g_aPlayer[5].m_fStamina = 100.0f;
    g_iPhase = PHASE_A_MOVES;
    g_fPhaseTimer = 0.95f;
    g_fMatchFrameTime = 0.2f;   // only 0.05 s are left
    MovePlayers(true);
    EXPECT_NEAR(PlayerPos(5).z, 40.3f, 1e-4f);
}

TEST_F(SimTest, TiredFactor)
{
    struct { float stamina, fitness, factor; } rows[] = {
        {40, 70, 1.0f}, {40, 50, 0.75f}, {60, 30, 0.9f}, {20, 50, 0.67f}, {5, 50, 0.5f}};
    for (auto& r : rows) {
        g_aPlayer[3].m_fStamina = r.stamina;
        g_aPlayer[3].m_afAttribute[ATTR_FITNESS] = r.fitness;
        EXPECT_FLOAT_EQ(TiredFactor(3), r.factor) << r.stamina << " " << r.fitness;
    }
}

TEST_F(SimTest, WalkBackPassesThroughAndNobodyTackles)
{
    ClearPitch();
    PutPlayer(5, 50.0f, 40.0f, K_PI);
    PutPlayer(16, 50.0f, 40.5f, 0.0f);
    g_aPlayer[5].m_vDestination = D3DXVECTOR3(50.0f, 0.0f, 45.0f);
    g_iBallOwner = 17;
    g_iMatchState = STATE_WALK_BACK;
    g_iPhase = PHASE_A_MOVES;
    g_fMatchFrameTime = 0.1f;
    for (int i = 0; i < 20; ++i)
        MovePlayers(false);
    EXPECT_NEAR(PlayerPos(5).z, 45.0f, 1e-3f);
    EXPECT_EQ(g_iBallOwner, 17);
    EXPECT_EQ(g_aPlayer[16].m_iStunTurns, 0);
}

TEST_F(SimTest, TeamMatesStopThenPassOnTheSecondFrame)
{
    ClearPitch();
    PutPlayer(5, 50.0f, 40.0f, K_PI);
    PutPlayer(6, 50.0f, 40.5f, 0.0f);
    g_aPlayer[5].m_vDestination = D3DXVECTOR3(50.0f, 0.0f, 50.0f);
    g_aPlayer[5].m_afAttribute[ATTR_RUN_SPEED] = 6.0f;
    g_iPhase = PHASE_A_MOVES;
    g_fPhaseTimer = 0.0f;
    g_fMatchFrameTime = 0.1f;
    MovePlayers(true);   // touches 6 and stops
    EXPECT_FLOAT_EQ(PlayerPos(5).z, 40.0f);
    EXPECT_GT(g_aPlayer[5].m_iContacts, 0);   // counted from both sides
    g_aPlayer[5].m_vDestination = D3DXVECTOR3(50.0f, 0.0f, 50.0f);
    MovePlayers(true);   // in a scrum he only stops for the carrier
    EXPECT_GT(PlayerPos(5).z, 40.0f);
}

// Stopping undoes the step, so a runner who meets a body that stands just beyond touching
// distance is back out of contact when the contacts are counted: no scrum forms, and he stops on
// every frame until his orders take him round (what the whole-match script does).
TEST_F(SimTest, ABodyJustOutOfTouchBlocksUntilOrderedRound)
{
    ClearPitch();
    PutPlayer(5, 50.0f, 40.0f, K_PI);
    PutPlayer(16, 50.0f, 40.84f, 0.0f);   // 0.84 m away: beyond the 0.81 touch
    g_aPlayer[5].m_afAttribute[ATTR_RUN_SPEED] = 6.0f;
    g_iPhase = PHASE_A_MOVES;
    g_fMatchFrameTime = 1.0f / 30.0f;
    for (int f = 0; f < 10; ++f) {
        g_fPhaseTimer = 0.0f;
        g_aPlayer[5].m_vDestination = D3DXVECTOR3(50.0f, 0.0f, 50.0f);
        MovePlayers(true);
        EXPECT_FLOAT_EQ(PlayerPos(5).z, 40.0f);
        EXPECT_EQ(g_aPlayer[5].m_iContacts, 0);
    }
    EXPECT_EQ(g_aPlayer[5].m_iContactFrames, 10);
    // A step aside, then the way on is clear.
    g_aPlayer[5].m_vDestination = D3DXVECTOR3(51.6f, 0.0f, 40.0f);
    for (int f = 0; f < 30; ++f) { g_fPhaseTimer = 0.0f; MovePlayers(true); }
    g_aPlayer[5].m_vDestination = D3DXVECTOR3(51.6f, 0.0f, 50.0f);
    for (int f = 0; f < 30; ++f) { g_fPhaseTimer = 0.0f; MovePlayers(true); }
    EXPECT_GT(PlayerPos(5).z, 41.0f);
}

// The contact count keeps a table of who touches whom from one call to the next; it must find
// what a plain scan of every player finds (the lowest-numbered one touching), in crowds, with
// lines of equal x, with stunned players and the ball carrier left out.
TEST_F(SimTest, ContactCountMatchesAPlainScan)
{
    uint32_t r = 12345;
    auto next = [&r]() { r = r * 1103515245u + 12345u; return (r >> 8) & 0xFFFF; };
    for (int trial = 0; trial < 300; ++trial) {
        ClearPitch();
        const float spread = 1.0f + (float)(trial % 6);   // from a scrum to a loose group
        for (int p = 0; p < MATCH_PLAYERS; ++p) {
            float x = 50.0f + spread * (float)next() / 65536.0f;
            float z = 40.0f + spread * (float)next() / 65536.0f;
            if (next() % 4 == 0) x = 50.5f;                  // a line of equal x
            PutPlayer(p, x, z);
            g_aPlayer[p].m_iStunTurns = next() % 5 == 0 ? 1 : 0;
        }
        g_iBallOwner = (int)(next() % 23);
        g_iPhase = trial & 1 ? PHASE_B_MOVES : PHASE_A_MOVES;
        CountContacts();
        int expect[MATCH_PLAYERS] = {};
        const int first = g_iPhase == PHASE_A_MOVES ? 0 : 11;
        for (int p = first; p < first + 11; ++p) {
            if (g_aPlayer[p].m_iStunTurns > 0 || g_iBallOwner == p + 1)
                continue;
            for (int i = 0; i < MATCH_PLAYERS; ++i) {
                if (i == p)
                    continue;
                if (PointDistance(PlayerPos(i), PlayerPos(p)) <=
                    (g_aPlayer[i].m_fReach + g_aPlayer[p].m_fReach) * 0.5f) {
                    expect[p] += 1;
                    expect[i] += 1;
                    break;
                }
            }
        }
        for (int p = 0; p < MATCH_PLAYERS; ++p)
            ASSERT_EQ(g_aPlayer[p].m_iContacts, expect[p]) << "trial " << trial << " player " << p;
    }
}

// The contacts a plain scan finds for the moving side (the lowest-numbered one touching).
static void PlainContactCount(int* expect)
{
    const int first = g_iPhase == PHASE_A_MOVES ? 0 : 11;
    for (int p = 0; p < MATCH_PLAYERS; ++p) expect[p] = 0;
    for (int p = first; p < first + 11; ++p) {
        if (g_aPlayer[p].m_iStunTurns > 0 || g_iBallOwner == p + 1)
            continue;
        for (int i = 0; i < MATCH_PLAYERS; ++i) {
            if (i != p && PointDistance(PlayerPos(i), PlayerPos(p)) <=
                              (g_aPlayer[i].m_fReach + g_aPlayer[p].m_fReach) * 0.5f) {
                expect[p] += 1;
                expect[i] += 1;
                break;
            }
        }
    }
}

// Inside a movement frame the table follows each step, stop and arrival as it happens, and
// between frames it must notice players put somewhere else from outside (a restart, a loaded
// game): after every frame the count is the plain scan's.
TEST_F(SimTest, ContactCountFollowsStepsAndPlayersPutElsewhere)
{
    uint32_t r = 777;
    auto next = [&r]() { r = r * 1103515245u + 12345u; return (r >> 8) & 0xFFFF; };
    for (int trial = 0; trial < 60; ++trial) {
        ClearPitch();
        const float spread = 3.0f + (float)(trial % 4) * 2.0f;   // from a scrum to a loose group
        for (int p = 0; p < MATCH_PLAYERS; ++p) {
            PutPlayer(p, 50.0f + spread * (float)next() / 65536.0f, 40.0f + spread * (float)next() / 65536.0f);
            // Everyone runs through the crowd toward a point on its far side.
            g_aPlayer[p].m_vDestination = D3DXVECTOR3(50.0f + spread * (float)next() / 65536.0f, 0.0f,
                                                      40.0f + spread * (float)next() / 65536.0f);
        }
        g_iPhase = trial & 1 ? PHASE_B_MOVES : PHASE_A_MOVES;
        for (int f = 0; f < 60; ++f) {
            g_fPhaseTimer = 0.0f;
            MovePlayers(true);
            int expect[MATCH_PLAYERS];
            PlainContactCount(expect);
            for (int p = 0; p < MATCH_PLAYERS; ++p)
                ASSERT_EQ(g_aPlayer[p].m_iContacts, expect[p]) << "trial " << trial << " frame " << f << " player " << p;
            if (f % 4 == 3) {
                // Someone put elsewhere between frames, now and then right next to another.
                const int p = (int)(next() % MATCH_PLAYERS), q = (int)(next() % MATCH_PLAYERS);
                const D3DXVECTOR3 at = PlayerPos(q);
                PutPlayer(p, at.x + 0.3f, at.z);
            }
        }
    }
}

TEST_F(SimTest, KeeperIgnoresABallBehindHimInBothHalves)
{
    for (int half = 1; half <= 2; ++half) {
        ClearPitch();
        g_iHalf = half;
        g_aiGoalTeam[1] = half == 1 ? 0 : 1;
        g_aiGoalTeam[2] = half == 1 ? 1 : 0;
        // Team B's keeper defends high x in the first half, low x in the second.
        const float kx = half == 1 ? 110.0f : 9.0f;
        const float behind = half == 1 ? 112.0f : 7.0f;
        const float front = half == 1 ? 100.0f : 19.0f;
        PutPlayer(11, kx, 42.0f);
        g_iPhase = PHASE_A_MOVES;
        g_fMatchFrameTime = 0.05f;
        PutBall(behind, 1.0f, 44.0f);
        g_Ball.m_vDestination = D3DXVECTOR3(behind, 0.12f, 30.0f);
        MovePlayers(true);
        EXPECT_FLOAT_EQ(g_aPlayer[11].m_vDestination.z, 42.0f) << half;
        PutBall(front, 1.0f, 44.0f);
        g_Ball.m_vDestination = D3DXVECTOR3(kx, 0.12f, 30.0f);
        MovePlayers(true);
        EXPECT_FLOAT_EQ(g_aPlayer[11].m_vDestination.z, 44.0f) << half;
    }
}

TEST_F(SimTest, WrapAngleUsesARemainder)
{
    EXPECT_FLOAT_EQ(WrapAngle(-0.5f), K_TWO_PI - 0.5f);
    EXPECT_NEAR(WrapAngle(7.0f), 7.0f - K_TWO_PI, 1e-6f);
    float big = WrapAngle(1e30f);
    EXPECT_GE(big, 0.0f);
    EXPECT_LT(big, K_TWO_PI);
    EXPECT_EQ(WrapAngle(INFINITY), 0.0f);
    EXPECT_EQ(WrapAngle(NAN), 0.0f);
    // The difference is not wrapped: 0.1 and 6.2 are not "from behind".
    GetModelInstance(g_aPlayer[1].m_iModel)->m_vRot.y = 0.1f;
    GetModelInstance(g_aPlayer[12].m_iModel)->m_vRot.y = 6.2f;
    EXPECT_FALSE(IsFromBehind(1, 12));
}

TEST_F(SimTest, SortByBallDistanceKeepsIndexOrderOnTies)
{
    ClearPitch();
    PutBall(50.0f, BALL_REST_HEIGHT, 40.0f);
    PutPlayer(3, 52.0f, 40.0f);
    PutPlayer(4, 48.0f, 40.0f);
    PutPlayer(7, 50.0f, 41.0f);
    g_iPhase = PHASE_A_PLANS;
    SortByBallDistance();
    EXPECT_EQ(g_aiPickOrder[0], 7);
    EXPECT_EQ(g_aiPickOrder[1], 3);
    EXPECT_EQ(g_aiPickOrder[2], 4);
}

// ---- Kicks and flight ----

static void Kicker(int k, float heading, float aimX, float aimZ)
{
    ModelInstance* m = GetModelInstance(g_aPlayer[k].m_iModel);
    m->m_vPos = D3DXVECTOR3(50.0f, 0.0f, 40.0f);
    m->m_vRot.y = heading;
    ModelInstance* b = GetModelInstance(g_Ball.m_iModel);
    b->m_vPos = D3DXVECTOR3(50.0f, BALL_REST_HEIGHT, 40.0f);
    g_Ball.m_vAim = D3DXVECTOR3(aimX, BALL_REST_HEIGHT, aimZ);
    g_Ball.m_vCurve = D3DXVECTOR3(0, 0, 0);
}

struct AccCase {
    const char* name;
    float heading;        // kicker's heading (3pi/2 faces +x)
    float aimX, aimZ;
    float skill;          // the skill attribute used
    int aimGoal;
    int roll;             // scripted Random(100)
    bool accurate;
    int drawsUsed;
};
// The case prints as its name, so the test list and ctest show no byte dump.
void PrintTo(const AccCase& c, std::ostream* os) { *os << c.name; }

class Accuracy : public SimTest, public ::testing::WithParamInterface<AccCase> {};

TEST_P(Accuracy, Table)
{
    const AccCase& c = GetParam();
    ClearPitch();
    Kicker(5, c.heading, c.aimX, c.aimZ);
    for (int a = ATTR_PASS_SHORT; a <= ATTR_SHOT_LONG; ++a)
        g_aPlayer[5].m_afAttribute[a] = c.skill;
    g_iAimGoal = c.aimGoal;
    ScriptRandom({{c.roll, 100}, {90, 180}, {1, 2}, {0, 2}});
    EXPECT_EQ(RollKickAccuracy(5), c.accurate);
    EXPECT_EQ(Draws(), c.drawsUsed);
    if (c.accurate) {
        EXPECT_FLOAT_EQ(g_Ball.m_vDestination.x, c.aimX);
        EXPECT_FLOAT_EQ(g_Ball.m_vDestination.z, c.aimZ);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ball, Accuracy,
    ::testing::Values(
        // 5 m pass, skill 60, facing the aim: s = 80.
        AccCase{"ShortPassOn80", 3 * K_HALF_PI, 55.0f, 40.0f, 60.0f, 0, 80, true, 1},
        AccCase{"ShortPassOn81", 3 * K_HALF_PI, 55.0f, 40.0f, 60.0f, 0, 81, false, 3},
        // Kicked backwards (diff > 1.7): s = 80 - 5 x 5 = 55.
        AccCase{"BackwardsOn55", K_HALF_PI, 55.0f, 40.0f, 60.0f, 0, 55, true, 1},
        AccCase{"BackwardsOn56", K_HALF_PI, 55.0f, 40.0f, 60.0f, 0, 56, false, 3},
        // Over 30 m and off the facing: s = 1.
        AccCase{"LongOffFacing", 0.0f, 85.0f, 40.0f, 100.0f, 0, 2, false, 3},
        // A long shot across the goal line surface: s = 1 even when facing it.
        AccCase{"LongShotAtGoalOn1", K_HALF_PI, 4.0f, 42.0f, 100.0f, 2, 1, true, 1},
        AccCase{"LongShotAtGoalOn2", K_HALF_PI, 4.0f, 42.0f, 100.0f, 2, 2, false, 3}),
    [](const ::testing::TestParamInfo<AccCase>& i) { return std::string(i.param.name); });

TEST_F(SimTest, BeyondSixtyOneMetresNeedsSkillHundred)
{
    ClearPitch();
    Kicker(5, 3 * K_HALF_PI, 113.0f, 40.0f);
    g_aPlayer[5].m_afAttribute[ATTR_PASS_LONG] = 99.0f;
    ScriptRandom({{0, 100}, {0, 180}, {0, 31}});
    EXPECT_FALSE(RollKickAccuracy(5));
}

TEST_F(SimTest, InaccurateLobIsReduced)
{
    ClearPitch();
    Kicker(5, 3 * K_HALF_PI, 70.0f, 40.0f);
    g_aPlayer[5].m_afAttribute[ATTR_PASS_MEDIUM] = 10.0f;
    g_Ball.m_vCurve.y = 4.0f;
    ScriptRandom({{99, 100}, {0, 180}, {3, 10}, {100, 400}});
    EXPECT_FALSE(RollKickAccuracy(5));
    EXPECT_EQ(Draws(), 4);
    EXPECT_NEAR(g_Ball.m_vCurve.y, 1.0f + 1.0f, 1e-5f);   // Random(400) x 0.01 + 4 x 0.25
    // Scatter: 20 x 0.75 + 3 = 18 m, pi/8 to one side.
    float dx = g_Ball.m_vDestination.x - 50.0f, dz = g_Ball.m_vDestination.z - 40.0f;
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 18.0f, 1e-3f);
}

TEST_F(SimTest, FlightSpeedLobAndSwerve)
{
    ClearPitch();
    g_iPhase = PHASE_A_MOVES;
    ModelInstance* b = GetModelInstance(g_Ball.m_iModel);
    b->m_vPos = D3DXVECTOR3(40.0f, BALL_REST_HEIGHT, 40.0f);
    g_Ball.m_vOrigin = g_Ball.m_vTrack = b->m_vPos;
    g_Ball.m_vDestination = D3DXVECTOR3(60.0f, BALL_REST_HEIGHT, 40.0f);
    g_Ball.m_vAim = g_Ball.m_vDestination;
    g_Ball.m_vCurve = D3DXVECTOR3(0.0f, 10.0f, 2.0f);
    g_bKickOrdered = 1;
    g_iAimGoal = 0;
    g_iKickKind = -1;
    g_iLastTouch = 6;   // nobody can receive
    float maxY = 0.0f;
    float maxZ = 0.0f;
    g_fMatchFrameTime = 0.01f;
    // 12 m short of the destination it flies at 17 m/s.
    while (PointDistanceXZ(g_Ball.m_vDestination, g_Ball.m_vTrack) > 12.0f)
        UpdateBallFlight();
    float before = g_Ball.m_vTrack.x;
    UpdateBallFlight();
    float rem = 60.0f - before;
    EXPECT_NEAR(g_Ball.m_vTrack.x - before, (rem <= 15.0f ? rem + 5.0f : 20.0f) * 0.01f, 1e-4f);
    for (int i = 0; i < 1000 && g_bKickOrdered; ++i) {
        UpdateBallFlight();
        maxY = std::fmax(maxY, b->m_vPos.y);
        maxZ = std::fmax(maxZ, std::fabs(b->m_vPos.z - 40.0f));
    }
    EXPECT_FALSE(g_bKickOrdered);
    EXPECT_NEAR(maxY, 10.0f * KSin(K_PI / 4.0f) + BALL_REST_HEIGHT, 0.2f);
    EXPECT_NEAR(maxZ, 2.0f * KSin(K_PI / 4.0f), 0.05f);   // largest at the middle
    EXPECT_FLOAT_EQ(b->m_vPos.x, 60.0f);   // swerve 0 at the end
    EXPECT_FLOAT_EQ(b->m_vPos.z, 40.0f);
}

TEST_F(SimTest, ZeroLengthKickDoesNotDivideByZero)
{
    ClearPitch();
    g_iPhase = PHASE_A_MOVES;
    ModelInstance* b = GetModelInstance(g_Ball.m_iModel);
    b->m_vPos = D3DXVECTOR3(40.0f, BALL_REST_HEIGHT, 40.0f);
    g_Ball.m_vOrigin = D3DXVECTOR3(41.0f, BALL_REST_HEIGHT, 40.0f);
    g_Ball.m_vTrack = g_Ball.m_vOrigin;
    g_Ball.m_vDestination = g_Ball.m_vOrigin;   // destination on the origin, ball elsewhere
    g_Ball.m_vCurve = D3DXVECTOR3(1.0f, 3.0f, 1.0f);
    g_bKickOrdered = 1;
    g_fMatchFrameTime = 0.001f;
    UpdateBallFlight();
    EXPECT_TRUE(std::isfinite(b->m_vPos.x) && std::isfinite(b->m_vPos.y) && std::isfinite(b->m_vPos.z));
    ReboundBall();   // ball on its aim
    g_Ball.m_vAim = b->m_vPos;
    ReboundBall();
    EXPECT_TRUE(std::isfinite(g_Ball.m_vDestination.x) && std::isfinite(g_Ball.m_vDestination.z));
}

TEST_F(SimTest, ShotSpeedAndFirstFrameKickEvent)
{
    ClearPitch();
    g_iPhase = PHASE_A_MOVES;
    PutPlayer(9, 90.0f, 42.0f);
    ModelInstance* b = GetModelInstance(g_Ball.m_iModel);
    b->m_vPos = D3DXVECTOR3(90.0f, BALL_REST_HEIGHT, 42.0f);
    g_iBallOwner = 10;
    g_iLastTouch = 10;
    g_Ball.m_vOrigin = g_Ball.m_vTrack = b->m_vPos;
    g_Ball.m_vDestination = g_Ball.m_vAim = D3DXVECTOR3(115.5f, BALL_REST_HEIGHT, 42.0f);
    g_Ball.m_vCurve = D3DXVECTOR3(0, 0, 0);
    g_iAimGoal = 1;
    g_iKickKind = 4;
    g_iLastKicker = 9;
    g_bKickOrdered = 1;
    g_fMatchFrameTime = 0.1f;
    g_Count = headless::Counters{};
    UpdateBallFlight();
    EXPECT_NEAR(b->m_vPos.x, 92.5f, 1e-4f);
    EXPECT_EQ(g_iBallOwner, 0);
    EXPECT_EQ(g_Count.events[EVENT_SHOT], 1);
    EXPECT_EQ(g_Count.sounds[MATCH_SOUND_SHOOT], 1);
    EXPECT_EQ(g_aSquad[0][9].m_Match.m_iShots, 1);
    EXPECT_EQ(g_iKickKind, -1);
}

TEST_F(SimTest, ReceptionControlAndMiscontrol)
{
    for (int miss = 0; miss < 2; ++miss) {
        ClearPitch();
        g_iPhase = PHASE_A_MOVES;
        PutPlayer(7, 50.0f, 40.0f);
        g_aPlayer[7].m_afAttribute[ATTR_CONTROL] = 50.0f;
        ModelInstance* b = GetModelInstance(g_Ball.m_iModel);
        b->m_vPos = D3DXVECTOR3(45.0f, BALL_REST_HEIGHT, 40.0f);
        g_Ball.m_vOrigin = g_Ball.m_vTrack = b->m_vPos;
        g_Ball.m_vDestination = g_Ball.m_vAim = D3DXVECTOR3(53.0f, BALL_REST_HEIGHT, 40.0f);
        g_Ball.m_vCurve = D3DXVECTOR3(0, 0, 0);
        g_iAimGoal = 0;
        g_iLastTouch = 3;
        g_bKickOrdered = 1;
        // 3 m short and the nearest opponent far away: roll - 40.
        ScriptRandom({{miss ? 91 : 90, 100}, {100, 628}});
        g_fMatchFrameTime = 0.01f;
        g_Count = headless::Counters{};
        for (int i = 0; i < 100 && g_iBallOwner == 0; ++i)
            UpdateBallFlight();
        EXPECT_EQ(g_iBallOwner, 8);
        EXPECT_EQ(g_Count.sounds[MATCH_SOUND_HEAD], 1);
        if (miss) {
            EXPECT_EQ(Draws(), 2);
            EXPECT_TRUE(g_bKickOrdered);
        } else {
            EXPECT_EQ(Draws(), 1);
            EXPECT_FALSE(g_bKickOrdered);
            EXPECT_EQ(g_Count.events[EVENT_CONTROL], 1);
        }
    }
}

// A short pass along the ground to a team-mate standing still reaches him and stays with him,
// whichever of the two comes first in the players' order and however short the pass: the
// receiver who takes the flying ball has it, and the passer beside him does not get it back.
TEST_F(SimTest, AShortPassStaysWithTheMateWhoTookIt)
{
    struct Case {
        int passer, receiver;
        float metres;
    };
    const Case cases[] = {{9, 6, 0.5f}, {9, 6, 1.07f}, {9, 6, 1.3f}, {9, 6, 1.5f}, {9, 6, 3.0f},
                          {6, 9, 0.5f}, {6, 9, 1.07f}, {6, 9, 1.3f}, {6, 9, 1.5f}, {6, 9, 3.0f}};
    for (const Case& c : cases) {
        ClearPitch();
        g_iPhase = PHASE_A_MOVES;
        g_fPhaseTimer = 0.0f;
        PutPlayer(c.passer, 50.0f, 40.0f);
        PutPlayer(c.receiver, 50.0f + c.metres, 40.0f);
        PutBall(50.0f, BALL_REST_HEIGHT, 40.0f);
        g_iBallOwner = g_iLastTouch = c.passer + 1;
        g_iLastKicker = c.passer;
        g_Ball.m_vOrigin = g_Ball.m_vTrack = BallPos();
        g_Ball.m_vDestination = g_Ball.m_vAim = D3DXVECTOR3(50.0f + c.metres, BALL_REST_HEIGHT, 40.0f);
        g_Ball.m_vCurve = D3DXVECTOR3(0, 0, 0);
        g_iAimGoal = 0;
        g_bKickOrdered = 1;
        ScriptRandom({});   // every control roll succeeds
        g_fMatchFrameTime = headless::STEP;
        // The open-play frame's order: the players move, then the ball flies.
        for (int f = 0; f < 25; ++f) {
            MovePlayers(true);
            UpdateBallFlight();
        }
        const std::string what = std::to_string(c.passer) + " to " + std::to_string(c.receiver) + ", " +
                                 std::to_string(c.metres) + " m";
        EXPECT_EQ(g_iBallOwner, c.receiver + 1) << what;
        EXPECT_EQ(g_iLastTouch, c.receiver + 1) << what;
        EXPECT_FALSE(g_bKickOrdered) << what;
        EXPECT_LE(PointDistanceXZ(BallPos(), PlayerPos(c.receiver)), 1.0f) << what;
    }
}

TEST_F(SimTest, ReboundOffThePost)
{
    ClearPitch();
    g_iPhase = PHASE_A_MOVES;
    ModelInstance* b = GetModelInstance(g_Ball.m_iModel);
    b->m_vPos = D3DXVECTOR3(7.0f, 1.0f, 38.2f);
    g_Ball.m_vOrigin = g_Ball.m_vTrack = D3DXVECTOR3(7.0f, 1.0f, 38.2f);
    g_Ball.m_vDestination = g_Ball.m_vAim = D3DXVECTOR3(2.0f, 1.0f, 38.2f);
    g_iAimGoal = 2;
    g_iLastTouch = 12;
    g_bKickOrdered = 1;
    g_fMatchFrameTime = 0.02f;
    g_Count = headless::Counters{};
    for (int i = 0; i < 50 && g_Count.sounds[MATCH_SOUND_POST] == 0; ++i)
        UpdateBallFlight();
    ASSERT_EQ(g_Count.sounds[MATCH_SOUND_POST], 1);
    EXPECT_EQ(g_Count.sounds[MATCH_SOUND_GASP], 1);
    // The normal (1, 0, 0) below the middle: the ball comes back out toward +x.
    EXPECT_GT(g_Ball.m_vDestination.x, b->m_vPos.x);
}

TEST_F(SimTest, JumperRedirects)
{
    ClearPitch();
    g_iPhase = PHASE_A_MOVES;
    PutPlayer(8, 50.0f, 40.0f);
    g_aPlayer[8].m_vDestination.y = 0.8f;
    g_aPlayer[8].m_vFacing = D3DXVECTOR3(60.0f, 0.0f, 40.0f);
    g_aPlayer[8].m_afAttribute[ATTR_HIGH_BALL] = 1.0f;
    ModelInstance* b = GetModelInstance(g_Ball.m_iModel);
    b->m_vPos = D3DXVECTOR3(50.0f, 1.4f, 40.2f);
    g_Ball.m_vOrigin = D3DXVECTOR3(45.0f, BALL_REST_HEIGHT, 40.2f);
    g_Ball.m_vTrack = D3DXVECTOR3(49.99f, BALL_REST_HEIGHT, 40.2f);
    g_Ball.m_vDestination = g_Ball.m_vAim = D3DXVECTOR3(55.0f, BALL_REST_HEIGHT, 40.2f);
    g_Ball.m_vCurve = D3DXVECTOR3(0, 2.0f, 0);
    g_iLastTouch = 3;
    g_bKickOrdered = 1;
    ScriptRandom({{0, 100}});
    g_fMatchFrameTime = 0.001f;
    g_Count = headless::Counters{};
    UpdateBallFlight();
    EXPECT_EQ(g_iBallOwner, 9);
    EXPECT_EQ(g_Count.events[EVENT_HIGH_BALL], 1);
    EXPECT_GT(g_Ball.m_vDestination.x, 55.0f);
    EXPECT_EQ(g_iLastKicker, 8);
}

TEST_F(SimTest, ShotCrossesGoalMouthPlane)
{
    const D3DXVECTOR3 tri[3] = {{4.5f, 0, 45.65f}, {4.5f, 0, 38.31f}, {4.5f, 5, 38.31f}};
    EXPECT_TRUE(SegmentCrossesPlane(D3DXVECTOR3(10, 0, 40), D3DXVECTOR3(3, 0, 40), tri));
    EXPECT_TRUE(SegmentCrossesPlane(D3DXVECTOR3(10, 0, 40), D3DXVECTOR3(4.5f, 0, 90), tri));   // unbounded
    EXPECT_FALSE(SegmentCrossesPlane(D3DXVECTOR3(10, 0, 40), D3DXVECTOR3(5, 0, 40), tri));
    EXPECT_FALSE(SegmentCrossesPlane(D3DXVECTOR3(10, 0, 40), D3DXVECTOR3(10, 0, 60), tri));  // parallel
    // "Parallel" is |dot(segment, normal)| < 0.00001 with the normal the edges' cross product
    // (length 36.7 here), not a unit one: a segment 16 float steps long across the line, from 8
    // steps before it to 8 beyond (7.6e-6 m), is no parallel one and crosses at its middle.
    float before = 4.5f, beyond = 4.5f;
    for (int k = 0; k < 8; ++k) {
        before = std::nextafter(before, 10.0f);
        beyond = std::nextafter(beyond, 0.0f);
    }
    ASSERT_LT(before - beyond, 0.00001f);
    EXPECT_TRUE(SegmentCrossesPlane(D3DXVECTOR3(before, 0, 40), D3DXVECTOR3(beyond, 0, 40), tri));
}

}  // namespace
