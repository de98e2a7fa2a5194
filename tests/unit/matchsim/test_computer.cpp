// The computer opponent: order codes, the choice between attack and defence, the planners' rules,
// the ball carrier's waits, shots, passes and dribbles, the pass-target scoring, and whole matches
// with the computer planning both sides.
#include <string>
#include <vector>

#include "Game/match/sim/computer_carrier.h"
#include "Game/match/sim/computer_opponent.h"
#include "platform/win/debug.h"
#include "tests/unit/matchsim/sim_fixture.h"

namespace {

std::vector<std::string> g_traces;
void CaptureTrace(const char* line) { g_traces.emplace_back(line ? line : ""); }

class AiTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        ClearPitch();
        PutBall(60.0f, BALL_REST_HEIGHT, 42.0f);
        g_iPhase = PHASE_B_PLANS;
        g_iHumanPlayers = 1;
        g_traces.clear();
        SetDebugOutputHook(CaptureTrace);
        g_iDebugAccuracy = 2;   // every kick accurate: aims and lobs as ordered
    }
    void TearDown() override
    {
        g_iDebugAccuracy = 0;
        SetDebugOutputHook(nullptr);
        SimTest::TearDown();
    }
    // Team B's home for a player in the first half (team B's x comes mirrored).
    static void SetHome(int p, float hx, float hz)
    {
        g_aPlayer[p].m_fFormationX = p >= TEAM_SIZE ? FORMATION_MIRROR_X - hx : hx;
        g_aPlayer[p].m_fFormationZ = hz;
    }
    static const D3DXVECTOR3& Dest(int p) { return g_aPlayer[p].m_vDestination; }
    static int CountTrace(const std::string& label)
    {
        int n = 0;
        for (const std::string& t : g_traces)
            if (t.rfind(label + ":", 0) == 0) ++n;
        return n;
    }
    static std::string Trace(int id) { return GetText(id); }
    static void Own(int p) { g_iBallOwner = p + 1; }
    // B attacks low x (the first half, as the scene sets it) or high x.
    static void BAttacksLow(bool bLow)
    {
        g_aiGoalTeam[1] = bLow ? 0 : 1;
        g_aiGoalTeam[2] = bLow ? 1 : 0;
    }
};

// ---- Order codes ----

struct OrderCase {
    int code;
    float param;
    bool bLow;               // team B attacks low x
    float ballX, ballZ;
    float posX, posZ;        // the player's model
    float destX, destZ;      // his destination before
    int wide, role;
    float wantX, wantZ;
};

TEST_F(AiTest, ApplyOrderTable)
{
    // Player 15, home (70, 30), for every row.
    const OrderCase rows[] = {
        {ORDER_HOME, 0, true, 60, 42, 50, 50, 1, 1, 0, 1, 70, 30},
        {ORDER_BALL, 0, true, 60, 42, 50, 50, 1, 1, 0, 1, 60, 42},
        {ORDER_HOME_TOWARD_BALL, 0, true, 60, 42, 50, 50, 1, 1, 0, 1, 70, 31.5f},
        {ORDER_HOME_TOWARD_BALL, 0, true, 60, 31.9f, 50, 50, 1, 1, 0, 1, 70, 30},   // within 2
        {ORDER_HOME_TOWARD_BALL, 0, true, 60, 20, 50, 50, 1, 1, 0, 1, 70, 28.5f},
        {ORDER_BALL_X_CLAMPED, 0, true, 5, 42, 50, 50, 1, 1, 0, 1, 6.5f, 30},
        {ORDER_BALL_X_CLAMPED, 0, true, 113, 42, 50, 50, 1, 1, 0, 1, 112.55f, 30},
        {ORDER_BALL_X, 0, true, 5, 42, 50, 50, 1, 1, 0, 1, 5, 30},
        {ORDER_NARROW, 0, true, 60, 42, 50, 50, 11, 12, 0, 1, 11, 35},     // x kept, 5 toward 42.08
        {ORDER_NARROW, 0, true, 60, 42, 50, 50, 11, 12, 1, 1, 11, 42},     // wide: 12
        {ORDER_WIDEN, 0, true, 60, 20, 50, 50, 1, 1, 0, 1, 70, 23},
        {ORDER_WIDEN, 0, true, 60, 70, 50, 50, 1, 1, 0, 1, 70, 37},
        {ORDER_WIDEN_FOLLOW, 0, true, 90, 70, 50, 50, 1, 1, 0, 1, 83, 40},
        {ORDER_WIDEN_FOLLOW, 0, true, 40, 42, 50, 50, 1, 1, 0, 1, 47, 30},
        {ORDER_WIDEN_FOLLOW, 0, true, 59.47f, 42, 50, 50, 1, 1, 0, 1, 66.47f, 30},
        {ORDER_BALL_Z, 0, true, 60, 44, 50, 50, 1, 1, 0, 1, 70, 44},
        {ORDER_DROP_BACK, 0, true, 60, 42, 50, 50, 1, 1, 0, 1, 89, 30},
        {ORDER_PUSH_UP, 0, true, 60, 42, 50, 50, 1, 1, 0, 1, 35, 30},
        {ORDER_BEHIND_BALL, 5, true, 60, 42, 50, 50, 1, 1, 0, 1, 65, 1},
        {ORDER_BEHIND_BALL, 5, true, 108, 42, 50, 50, 1, 1, 0, 1, 109.55f, 1},   // bounded
        {ORDER_BEHIND_BALL, -25, true, 30, 42, 50, 50, 1, 1, 0, 1, 5, 1},        // no bound
        {ORDER_BEHIND_BALL, 5, false, 60, 42, 50, 50, 1, 1, 0, 1, 55, 1},
        {ORDER_BEHIND_BALL, 5, false, 8, 42, 50, 50, 1, 1, 0, 1, 9.5f, 1},
        {ORDER_GOAL_KICK_SPOT, 2, true, 60, 42, 70, 50, 1, 1, 0, 1, 109.36f, 48.73f},
        {ORDER_GOAL_KICK_SPOT, 2, true, 60, 42, 50, 42.08f, 1, 1, 0, 1, 9.63f, 35.47f},
        {ORDER_GOAL_KICK_Z, -5, true, 60, 42, 50, 30, 7, 1, 0, 1, 7, 28.47f},
        {ORDER_FORWARD, 4, true, 60, 42, 50, 50, 20, 1, 0, 1, 16, 1},
        {ORDER_FORWARD, 4, false, 60, 42, 50, 50, 20, 1, 0, 1, 24, 1},
        {ORDER_DRIBBLE, 10, true, 60, 42, 50, 50, 20, 1, 0, 1, 10, 1},
        {ORDER_SIDESTEP, 5, true, 60, 40, 50, 50, 20, 10, 0, 1, 20, 15},
        {ORDER_SIDESTEP, 5, true, 60, 42.08f, 50, 50, 20, 10, 0, 1, 20, 5},
        {ORDER_ATTACK_RUN, 0, true, 60, 42, 50, 50, 1, 1, 0, 1, 70 - (35 - 0.25f * 7), 30},
        {ORDER_ATTACK_RUN, 0, true, 60, 42, 50, 50, 1, 1, 0, 2, 70 - (55 - 0.5f * 7), 30},
        {ORDER_ATTACK_RUN, 0, true, 60, 42, 50, 50, 1, 1, 0, 3, 70 - (65 - 1.5f * 7), 30},
        {ORDER_SUPPORT, -3, true, 60, 42, 50, 50, 1, 50, 0, 1, 57, 37},
        {ORDER_SUPPORT, 3, true, 60, 42, 50, 50, 1, 40, 0, 1, 63, 47},
        {ORDER_WALL, 0, true, 103.55f, 42.08f, 50, 50, 1, 1, 0, 1, 103.55f, 42.08f},   // see below
        {ORDER_WALL, 0, false, 15.5f, 42.08f, 50, 50, 1, 1, 0, 1, 15.5f, 42.08f},
        {ORDER_STAY, 0, true, 60, 42, 50, 50, 1, 1, 0, 1, 50, 50},
        {99, 0, true, 60, 42, 50, 50, 1, 1, 0, 1, 1, 1},   // no such code: only the height
    };
    for (const OrderCase& r : rows) {
        BAttacksLow(r.bLow);
        SetHome(15, 70, 30);
        PutBall(r.ballX, BALL_REST_HEIGHT, r.ballZ);
        PutPlayer(15, r.posX, r.posZ);
        g_aPlayer[15].m_vDestination = D3DXVECTOR3(r.destX, 1.5f, r.destZ);
        g_aPlayer[15].m_iWide = r.wide;
        g_aPlayer[15].m_iRole = r.role;
        g_fOrderParam = r.param;
        ApplyOrder(15, r.code);
        float wantX = r.wantX, wantZ = r.wantZ;
        if (r.code == ORDER_WALL) {
            // 11 m from the ball toward the centre of the goal team B defends.
            const float gx = r.bLow ? PITCH_GOAL_LINE_HIGH_X : PITCH_GOAL_LINE_LOW_X;
            wantX = r.ballX + (gx > r.ballX ? 11.0f : -11.0f);
        }
        // (The wall's direction is taken in three dimensions from the ball at its resting height.)
        const float tol = r.code == ORDER_WALL ? 2e-3f : 1e-4f;
        EXPECT_NEAR(Dest(15).x, wantX, tol) << "code " << r.code << " p " << r.param;
        EXPECT_NEAR(Dest(15).z, wantZ, tol) << "code " << r.code << " p " << r.param;
        EXPECT_EQ(Dest(15).y, 0.0f) << "code " << r.code;
    }
    // The wall on the goal's centre itself stands on the ball instead of becoming NaN.
    BAttacksLow(true);
    PutBall(PITCH_GOAL_LINE_HIGH_X, 0.0f, PITCH_CENTRE_Z);
    ApplyOrder(15, ORDER_WALL);
    EXPECT_FLOAT_EQ(Dest(15).x, PITCH_GOAL_LINE_HIGH_X);
    // Stay keeps the model's height; mark follows the opposite number, 2 m toward low x past
    // halfway.
    PutPlayer(15, 30, 30);
    GetModelInstance(g_aPlayer[15].m_iModel)->m_vPos.y = 0.4f;
    ApplyOrder(15, ORDER_STAY);
    EXPECT_FLOAT_EQ(Dest(15).y, 0.4f);
    PutPlayer(4, 80, 20);
    PutBall(70, 0, 40);
    ApplyOrder(15, ORDER_MARK);
    EXPECT_FLOAT_EQ(Dest(15).x, 78.0f);
    EXPECT_FLOAT_EQ(Dest(15).z, 20.0f);
    PutBall(50, 0, 40);
    ApplyOrder(4, ORDER_MARK);
    EXPECT_FLOAT_EQ(Dest(4).x, 32.0f);
    // Second half: the home comes mirrored through the formation.
    g_iHalf = 2;
    ApplyOrder(15, ORDER_HOME);
    EXPECT_NEAR(Dest(15).x, 118.94f - 70.0f, 1e-4f);
    EXPECT_NEAR(Dest(15).z, 84.16f - 30.0f, 1e-4f);
}

TEST_F(AiTest, ClampsAndWhenTheyApply)
{
    struct Row { float x, z, wantX, wantZ; };
    const Row rows[] = {{6, 40, 6, 40},          {3, 40, 9.5f, 40},     {4.5f, 40, 9.5f, 40},
                        {114.55f, 40, 109.55f, 40}, {112, 80, 112, 76.54f}, {60, 4.58f, 60, 7.58f},
                        {60, 5, 60, 5}};
    for (const Row& r : rows) {
        g_aPlayer[14].m_vDestination = D3DXVECTOR3(r.x, 0, r.z);
        ClampDestination(14);
        EXPECT_FLOAT_EQ(Dest(14).x, r.wantX) << r.x;
        EXPECT_FLOAT_EQ(Dest(14).z, r.wantZ) << r.z;
    }
    // Outfield players only, open play only.
    const AiSide b = AiSideOf(TEAM_B);
    for (int state : {STATE_OPEN_PLAY, STATE_THROW_IN}) {
        g_iMatchState = state;
        for (int p = 11; p < 22; ++p) g_aPlayer[p].m_vDestination = D3DXVECTOR3(-5.0f, 0, 40);
        ClampTeamBDestinations(b);
        EXPECT_FLOAT_EQ(Dest(11).x, -5.0f);
        EXPECT_FLOAT_EQ(Dest(16).x, state == STATE_OPEN_PLAY ? 9.5f : -5.0f);
    }
}

// ---- Attack or defence ----

TEST_F(AiTest, PlannerChoiceTable)
{
    struct Row { int owner; int restartTeam; int state; int nearest; bool attack; };
    const Row rows[] = {
        {4, 1, STATE_OPEN_PLAY, 15, false},   // team A's ball
        {15, 0, STATE_OPEN_PLAY, 3, true},    // team B's ball
        {0, 1, STATE_CORNER, 2, true},        {0, 1, STATE_FOUL, 2, true},
        {0, 1, STATE_THROW_IN, 2, true},      {0, 1, STATE_OFFSIDE, 2, true},
        {0, 1, STATE_GOAL_KICK, 2, false},    // the goal kick falls through to the nearest
        {0, 1, STATE_GOAL_KICK, 16, true},
        {0, 0, STATE_CORNER, 2, false},       // their corner
        {0, 0, STATE_OPEN_PLAY, 11, false},   {0, 0, STATE_OPEN_PLAY, 12, false},
        {0, 0, STATE_OPEN_PLAY, 13, true},    {0, 0, STATE_OPEN_PLAY, 21, true},
        {0, 0, STATE_OPEN_PLAY, 5, false},
    };
    for (const Row& r : rows) {
        g_iBallOwner = r.owner ? r.owner + 1 : 0;
        g_iRestartTeam = r.restartTeam;
        g_iMatchState = r.state;
        g_iAiNearest = r.nearest;
        EXPECT_EQ(ChooseAttack(AiSideOf(TEAM_B)), r.attack)
            << "owner " << r.owner << " state " << r.state << " nearest " << r.nearest;
        // The same situation seen from team A: its players, its restart.
        g_iBallOwner = r.owner ? (r.owner + 11) % 22 + 1 : 0;
        g_iRestartTeam = 1 - r.restartTeam;
        g_iAiNearest = (r.nearest + 11) % 22;
        EXPECT_EQ(ChooseAttack(AiSideOf(TEAM_A)), r.attack) << "team A, state " << r.state;
    }
}

// ---- Defence ----

TEST_F(AiTest, DefenceChaserAndTheKeeperHoldingTheBall)
{
    BAttacksLow(true);   // team B defends the high-x goal
    for (int p = 12; p < 22; ++p) {
        g_aPlayer[p].m_iRole = p < 16 ? ROLE_DEFENDER : (p < 20 ? ROLE_MIDFIELDER : ROLE_FORWARD);
        SetHome(p, 90, 20 + 3.0f * (p - 12));
        g_aPlayer[p].m_fStamina = 100.0f;
    }
    // Ball in team B's half; a defender and a midfielder within 5 m, nobody behind the ball but
    // them.
    PutBall(80, BALL_REST_HEIGHT, 42);
    PutPlayer(13, 83, 44);   // defender, within 5 m, behind the ball (toward his goal)
    PutPlayer(17, 83, 40);   // midfielder within 5 m
    PutPlayer(0, 79, 42);    // team A's goalkeeper holds it
    Own(0);
    PlanComputerTurn();
    EXPECT_FLOAT_EQ(Dest(13).x, 80.0f);   // a defender within 5 m still goes for it
    EXPECT_FLOAT_EQ(Dest(13).z, 42.0f);
    EXPECT_NE(Dest(17).x, 80.0f);         // a midfielder does not
    // Team A's outfield player holds it: the chaser is the nearest behind the ball.
    PutPlayer(0, 5, 42);
    PutPlayer(3, 79, 42);
    Own(3);
    PutPlayer(17, 70, 40);   // beyond the ball: not behind
    PlanComputerTurn();
    EXPECT_EQ(g_iAiNearestBehind, 13);
    EXPECT_FLOAT_EQ(Dest(13).x, 80.0f);
    // Nobody of team B on his goal's side of the ball: the chaser is the nearest of team B.
    PutBall(112, BALL_REST_HEIGHT, 70);
    PutPlayer(3, 111, 70);
    for (int p = 11; p < 22; ++p) PutPlayer(p, 60.0f - p, 10.0f + p);
    PutPlayer(18, 100, 70);
    PlanComputerTurn();
    EXPECT_EQ(g_iAiNearestBehind, PLAYER_NONE);
    EXPECT_EQ(g_iAiNearestOwn, 18);
    EXPECT_FLOAT_EQ(Dest(18).x, 112.0f);
}

TEST_F(AiTest, KeeperOffToTheSideLeavesTheChaseToTheOutfield)
{
    BAttacksLow(true);   // team B defends the high-x goal
    for (int p = 12; p < 22; ++p) {
        g_aPlayer[p].m_iRole = ROLE_MIDFIELDER;
        g_aPlayer[p].m_fStamina = 100.0f;
        PutPlayer(p, 40.0f + p, 70.0f);   // all beyond the ball toward the low-x goal
    }
    PutBall(80, BALL_REST_HEIGHT, 20);
    PutPlayer(3, 79, 20);
    Own(3);
    PutPlayer(11, 100, 20);   // the only one on his goal's side of the ball
    PutPlayer(15, 75, 20);
    PlanComputerTurn();
    // The goalkeeper was nearest behind, but the ball is wide (z < 27.94): the search over the
    // outfield finds nobody, and the chaser is the nearest of team B.
    EXPECT_EQ(g_iAiNearestBehind, PLAYER_NONE);
    EXPECT_EQ(g_iAiNearestOwn, 15);
    EXPECT_FLOAT_EQ(Dest(15).x, 80.0f);
    EXPECT_FLOAT_EQ(Dest(15).z, 20.0f);
    // Central, he stays the one behind the ball.
    PutBall(80, BALL_REST_HEIGHT, 40);
    PutPlayer(3, 79, 40);
    PutPlayer(11, 100, 40);
    PutPlayer(15, 75, 40);
    PlanComputerTurn();
    EXPECT_EQ(g_iAiNearestBehind, 11);
}

TEST_F(AiTest, DefenceForwardCountAndTheGoalkeeperRules)
{
    BAttacksLow(true);
    for (int p = 12; p < 22; ++p) {
        g_aPlayer[p].m_iRole = p < 20 ? ROLE_DEFENDER : ROLE_FORWARD;
        g_aPlayer[p].m_fStamina = 100.0f;
        SetHome(p, 70, 10.0f + 5.0f * (p - 12));
    }
    // The ball in team A's half: the first forward (stunned) still counts, the second takes
    // ORDER_BALL_Z.
    PutBall(40, BALL_REST_HEIGHT, 30);
    PutPlayer(3, 38, 30);
    Own(3);
    g_aPlayer[20].m_iStunTurns = 2;
    PutPlayer(20, 80, 60);
    PutPlayer(21, 80, 70);
    PutPlayer(12, 45, 30);   // the chaser (nearest behind the ball)
    PlanComputerTurn();
    EXPECT_FLOAT_EQ(Dest(21).x, 70.0f);
    EXPECT_FLOAT_EQ(Dest(21).z, 30.0f);
    EXPECT_FLOAT_EQ(Dest(20).x, 80.0f);   // stunned: no order
    EXPECT_FLOAT_EQ(Dest(11).x, GetFormationX(11));   // keeper: ball not in his half, home
    // Goalkeeper nearest the ball at a restart of team A stays home; in open play he goes.
    SetHome(11, 110, 42);
    PutPlayer(11, 108, 42);
    PutBall(104, BALL_REST_HEIGHT, 42);
    PutPlayer(3, 10, 70);
    g_iBallOwner = 0;
    g_iMatchState = STATE_FOUL;
    g_iRestartTeam = TEAM_A;
    PlanComputerTurn();
    EXPECT_FLOAT_EQ(Dest(11).x, 110.0f);
    g_iMatchState = STATE_OPEN_PLAY;
    PlanComputerTurn();
    EXPECT_FLOAT_EQ(Dest(11).x, 104.0f);
    // The ball in his area but another nearer: within 7 m he goes, beyond he edges toward it.
    PutPlayer(14, 105, 44);
    PutPlayer(3, 103.5f, 41);
    PutPlayer(11, 110, 42);
    PlanComputerTurn();
    ASSERT_NE(g_iAiNearestBehind, 11);
    EXPECT_FLOAT_EQ(Dest(11).x, 104.0f);
    PutPlayer(11, 113, 30);
    PutBall(100, BALL_REST_HEIGHT, 44.5f);
    PutPlayer(14, 101, 46);
    PutPlayer(3, 100.5f, 44);
    PlanComputerTurn();
    EXPECT_FLOAT_EQ(Dest(11).x, 110.0f);
    EXPECT_FLOAT_EQ(Dest(11).z, 43.5f);
}

// ---- Attack ----

TEST_F(AiTest, AttackBehindTheBallClampedOnlyInOpenPlay)
{
    BAttacksLow(true);
    for (int p = 12; p < 22; ++p) {
        g_aPlayer[p].m_iRole = ROLE_FORWARD;
        g_aPlayer[p].m_fStamina = 100.0f;
        SetHome(p, 70, 40);
        PutPlayer(p, 100, 5.0f + 3.0f * p - 30.0f);
    }
    // The ball in team B's own half with a team-B outfield player owning it: forwards go 25 m
    // beyond the ball toward the low-x goal... then are clamped in open play.
    PutBall(70, BALL_REST_HEIGHT, 42);
    PutPlayer(13, 70.5f, 42);
    Own(13);
    g_aPlayer[13].m_iRole = ROLE_DEFENDER;
    g_aPlayer[13].m_vDestination = D3DXVECTOR3(70.5f, 0, 42);
    PlanComputerTurn();
    // x = 70 - 25 = 45, then the onside push (the line is at most halfway): 59.67 at least.
    EXPECT_GE(Dest(16).x, 45.0f);
    // Far upfield: x beyond the low line is put back on the pitch only in open play.
    PutBall(20, BALL_REST_HEIGHT, 42);
    PutPlayer(13, 20.5f, 42);
    for (int p = 0; p < 11; ++p) PutPlayer(p, 5.0f + p * 0.1f, 10.0f + p * 5);
    PlanComputerTurn();
    for (int p = 14; p < 22; ++p) {
        EXPECT_GE(Dest(p).x, CPU_PITCH_MIN_X - 0.001f) << p;
        EXPECT_LE(Dest(p).x, CPU_PITCH_MAX_X + 0.001f) << p;
    }
}

TEST_F(AiTest, KeepOnsideLine)
{
    BAttacksLow(true);
    const AiSide b = AiSideOf(TEAM_B);
    for (int p = 0; p < 11; ++p) PutPlayer(p, 40.0f + p, 10.0f + p * 5);   // second-lowest x 41
    PutBall(50, 0, 40);
    for (int p = 11; p < 22; ++p) g_aPlayer[p].m_vDestination = D3DXVECTOR3(30, 0, 40);
    g_aPlayer[15].m_iStunTurns = 1;
    Own(16);
    KeepTeamBOnside(b);
    EXPECT_FLOAT_EQ(Dest(12).x, 41.2f);
    EXPECT_FLOAT_EQ(Dest(15).x, 30.0f);   // stunned
    EXPECT_FLOAT_EQ(Dest(16).x, 30.0f);   // the owner
    // The ball behind the line limits it; halfway too.
    PutBall(35, 0, 40);
    g_aPlayer[13].m_vDestination.x = 30.0f;
    KeepTeamBOnside(b);
    EXPECT_FLOAT_EQ(Dest(13).x, 35.2f);
    // Only in open play and at a free kick.
    g_aPlayer[13].m_vDestination.x = 20.0f;
    g_iMatchState = STATE_CORNER;
    KeepTeamBOnside(b);
    EXPECT_FLOAT_EQ(Dest(13).x, 20.0f);
    // The other direction: the line is the greatest, the push toward low x.
    BAttacksLow(false);
    g_iMatchState = STATE_FOUL;
    for (int p = 0; p < 11; ++p) PutPlayer(p, 100.0f - p, 10.0f + p * 5);   // second 99
    PutBall(90, 0, 40);
    g_aPlayer[13].m_vDestination.x = 105.0f;
    KeepTeamBOnside(b);
    EXPECT_FLOAT_EQ(Dest(13).x, 90.0f - 0.2f + 9.0f);
}

TEST_F(AiTest, FaceAlongPitch)
{
    BAttacksLow(true);
    const AiSide b = AiSideOf(TEAM_B);
    PutBall(50, 0, 40);
    struct Row { float x; float heading; bool order; float arrow; };
    const Row rows[] = {
        {60, 3 * K_HALF_PI, true, 3 * K_HALF_PI},   // faces +x, ball at lower x: turned
        {60, K_HALF_PI, false, 0},                  // already faces the ball
        {60, -3 * K_HALF_PI, false, 0},             // wraps to pi/2: already facing
        {40, K_HALF_PI, true, K_HALF_PI},
        {50, K_HALF_PI, false, 0},                  // equal x: toward the attacked goal (low x)
    };
    for (const Row& r : rows) {
        PutPlayer(14, r.x, 30, r.heading);
        g_aPlayer[14].m_iOrderKind = ORDER_NONE;
        GetModelInstance(g_aiFacingArrowModel[14])->m_vRot.y = 0.0f;
        FaceAlongPitch(b);
        EXPECT_EQ(g_aPlayer[14].m_iOrderKind, r.order ? ORDER_FACING : ORDER_NONE) << r.x << " " << r.heading;
        if (r.order) {
            EXPECT_FLOAT_EQ(GetModelInstance(g_aiFacingArrowModel[14])->m_vRot.y, r.arrow);
        }
        EXPECT_GE(PlayerHeading(14), 0.0f);
    }
    // B attacks high x: at equal x the arrow points to increasing x.
    BAttacksLow(false);
    PutPlayer(14, 50, 30, K_HALF_PI);   // faces low x: turned round
    FaceAlongPitch(b);
    EXPECT_EQ(g_aPlayer[14].m_iOrderKind, ORDER_FACING);
    EXPECT_FLOAT_EQ(GetModelInstance(g_aiFacingArrowModel[14])->m_vRot.y, K_HALF_PI);
    // A player with somewhere to go is left alone.
    PutPlayer(15, 60, 30, 0.0f);
    g_aPlayer[15].m_vDestination.x = 70.0f;
    g_aPlayer[15].m_iOrderKind = ORDER_NONE;
    FaceAlongPitch(b);
    EXPECT_EQ(g_aPlayer[15].m_iOrderKind, ORDER_NONE);
}

TEST_F(AiTest, TurnByCodeAndSideSteps)
{
    const float want[13] = {0, K_PI / 4, -K_PI / 4, -3 * K_PI / 4, 3 * K_PI / 4, 5 * K_PI / 8, -5 * K_PI / 8,
                            K_PI, K_PI / 2, -K_PI / 2, -3 * K_PI / 8, 3 * K_PI / 8, 0};
    for (int c = 0; c < 13; ++c) EXPECT_FLOAT_EQ(TurnByCode(1.0f, c), 1.0f + want[c]) << c;
    EXPECT_FLOAT_EQ(TurnByCode(1.0f, 40), 1.0f);
    // A player in contact with a body 2 m away side-steps 5 m along his way, turned by his code.
    PutPlayer(14, 50, 30, 0.0f);
    PutPlayer(3, 52, 30);
    g_aPlayer[14].m_vDestination = D3DXVECTOR3(60, 0, 30);
    g_aPlayer[14].m_iContactFrames = 3;
    g_aPlayer[14].m_iSideStepCode = 8;   // +pi/2 from heading 0
    PlanSideSteps(AiSideOf(TEAM_B));
    // (5, 0) rotated by pi/2: x' = 5 cos + 0 = 0, z' = -5 sin = -5.
    EXPECT_NEAR(Dest(14).x, 50.0f, 1e-4f);
    EXPECT_NEAR(Dest(14).z, 25.0f, 1e-4f);
    // Against team A's ball owner the step is 2.5; beyond 3 m nothing.
    g_aPlayer[14].m_vDestination = D3DXVECTOR3(60, 0, 30);
    Own(3);
    PlanSideSteps(AiSideOf(TEAM_B));
    EXPECT_NEAR(Dest(14).z, 27.5f, 1e-4f);
    PutPlayer(3, 54, 30);
    g_aPlayer[14].m_vDestination = D3DXVECTOR3(60, 0, 30);
    PlanSideSteps(AiSideOf(TEAM_B));
    EXPECT_FLOAT_EQ(Dest(14).z, 30.0f);
}

// Both machines of a network match plan the same side steps only when the turn is computed with
// the game's own sine and cosine (C libraries differ in the last bit): over a sweep of headings
// the step lands exactly where those put it.
TEST_F(AiTest, SideStepsTurnWithTheGamesOwnTrigonometry)
{
    PutPlayer(3, 52, 30);
    for (int k = 0; k < 256; ++k) {
        const float h = 0.0247f * k;
        PutPlayer(14, 50, 30, h);
        g_aPlayer[14].m_vDestination = D3DXVECTOR3(60, 0, 33);
        g_aPlayer[14].m_iContactFrames = 3;
        g_aPlayer[14].m_iSideStepCode = 1 + k % 11;
        D3DXVECTOR3 v(10, 0, 3);
        D3DXVec3Normalize(&v, &v);
        v = v * 5.0f;
        float sn = 0.0f, c = 0.0f;
        KSinCos(TurnByCode(h, g_aPlayer[14].m_iSideStepCode), &sn, &c);
        const float x = 50.0f + (v.x * c + v.z * sn), z = 30.0f + (-v.x * sn + v.z * c);
        PlanSideSteps(AiSideOf(TEAM_B));
        EXPECT_EQ(Dest(14).x, x) << "heading " << h;
        EXPECT_EQ(Dest(14).z, z) << "heading " << h;
    }
}

TEST_F(AiTest, PrepareJumpsAndLanding)
{
    BAttacksLow(true);
    PutPlayer(14, 15, 40);   // idle in the low-x area
    PutPlayer(15, 15, 45);
    g_aPlayer[15].m_vDestination.x = 20.0f;   // going somewhere
    PutPlayer(16, 40, 40);   // not in an area
    PutPlayer(11, 15, 35);   // the goalkeeper is not in the loop
    g_aPlayer[14].m_iOrderKind = ORDER_NONE;
    PrepareJumps(AiSideOf(TEAM_B));
    EXPECT_FLOAT_EQ(Dest(14).y, g_aPlayer[14].m_afAttribute[ATTR_HIGH_BALL] * 0.87f);
    EXPECT_FLOAT_EQ(g_aPlayer[14].m_vFacing.x, 14.0f);
    EXPECT_EQ(g_aPlayer[14].m_iOrderKind, ORDER_NONE);
    EXPECT_EQ(Dest(15).y, 0.0f);
    EXPECT_EQ(Dest(16).y, 0.0f);
    EXPECT_EQ(Dest(11).y, 0.0f);
    // Landing: everybody above the ground is put down standing.
    ModelInstance* m = GetModelInstance(g_aPlayer[14].m_iModel);
    m->m_vPos.y = 0.8f;
    m->m_iMorphSlot = ANIM_JUMP;
    m->m_bMoved = 0;
    LandAllPlayers();
    EXPECT_EQ(m->m_vPos.y, 0.0f);
    EXPECT_EQ(m->m_iMorphSlot, ANIM_STAND);
    EXPECT_EQ(m->m_bMoved, 1);
}

// ---- The ball carrier ----

TEST_F(AiTest, RestartWaitsAndTakers)
{
    BAttacksLow(true);
    struct Row { int state; int taker; int turnsBeforeKick; int pending; };
    const Row rows[] = {
        {STATE_CORNER, 18, 3, ANIM_PASS},
        {STATE_FOUL, 18, 5, ANIM_PASS},
        {STATE_THROW_IN, 18, 2, ANIM_THROW_IN},
        {STATE_GOAL_KICK, 11, 3, ANIM_PASS},
        {STATE_OFFSIDE, 18, 3, ANIM_PASS},
        // The goalkeeper in open play, an opponent 10 m ahead: his wait counts in his own rule
        // and again in the open-play wait, so the second turn takes him past two.
        {STATE_OPEN_PLAY, 11, 1, ANIM_PASS},
    };
    for (const Row& r : rows) {
        g_iMatchState = r.state;
        PutBall(r.state == STATE_THROW_IN ? 60.0f : 100.0f, BALL_REST_HEIGHT, r.state == STATE_THROW_IN ? 4.6f : 42.0f);
        for (int p = 0; p < 22; ++p) PutPlayer(p, 10.0f + p * 4.5f, 75.0f);
        PutPlayer(r.taker, BallPos().x, BallPos().z + 0.2f, 1.0f);
        // An opponent 10 m ahead of the goalkeeper so that he waits instead of dribbling.
        PutPlayer(3, BallPos().x - 10.0f, BallPos().z);
        g_aPlayer[r.taker].m_iRole = r.taker == 11 ? ROLE_GOALKEEPER : ROLE_MIDFIELDER;
        g_aPlayer[r.taker].m_iWaitTurns = 0;
        g_aPlayer[r.taker].m_iPendingAction = 0;
        Own(r.taker);
        int turn = 0;
        for (; turn < 10; ++turn) {
            g_bKickOrdered = 0;
            DecideBallCarrier(r.taker);
            if (g_bKickOrdered) break;
            if (r.state == STATE_THROW_IN) {
                EXPECT_FLOAT_EQ(PlayerHeading(r.taker), K_PI) << "faces the pitch";
            }
        }
        EXPECT_EQ(turn, r.turnsBeforeKick) << "state " << r.state;
        EXPECT_EQ(g_aPlayer[r.taker].m_iPendingAction, r.pending) << "state " << r.state;
        EXPECT_EQ(g_aPlayer[r.taker].m_iWaitTurns, 0);
        EXPECT_EQ(g_iSetPieceTaker, IsRestartState(r.state) ? r.taker + 1 : g_iSetPieceTaker);
        g_iSetPieceTaker = 0;
    }
    // A stunned carrier, one who does not own the ball, and a pending kick-off: nothing.
    g_iMatchState = STATE_CORNER;
    g_aPlayer[18].m_iWaitTurns = 0;
    g_aPlayer[18].m_iStunTurns = 1;
    DecideBallCarrier(18);
    EXPECT_EQ(g_aPlayer[18].m_iWaitTurns, 0);
}

TEST_F(AiTest, CornerCrossAndGoalKickToPlayer20)
{
    BAttacksLow(true);
    // The corner from the low-z side near the low-x goal is crossed to (17.5, 62.08).
    g_iMatchState = STATE_CORNER;
    PutBall(4.8f, BALL_REST_HEIGHT, 4.9f);
    PutPlayer(18, 4.8f, 4.6f);
    Own(18);
    g_aPlayer[18].m_iWaitTurns = 3;
    DecideBallCarrier(18);
    EXPECT_FLOAT_EQ(g_Ball.m_vAim.x, 17.5f);
    EXPECT_FLOAT_EQ(g_Ball.m_vAim.z, 62.08f);
    EXPECT_FLOAT_EQ(g_Ball.m_vCurve.y, 5.0f);
    // A goal kick with nobody further forward than the goalkeeper goes to player 20.
    BAttacksLow(false);
    g_iMatchState = STATE_GOAL_KICK;
    PutBall(GOAL_KICK_LOW_X, BALL_REST_HEIGHT, 40);
    for (int p = 12; p < 22; ++p) PutPlayer(p, 5.0f, 10.0f + 5.0f * (p - 12));
    PutPlayer(11, GOAL_KICK_LOW_X, 40.3f);
    Own(11);
    g_aPlayer[11].m_iWaitTurns = 3;
    g_aPlayer[20].m_vDestination = D3DXVECTOR3(30, 0, 60);
    DecideBallCarrier(11);
    EXPECT_EQ(g_bKickOrdered, 1);
    EXPECT_EQ(g_iSetPieceTaker, 12);
    // Led toward his destination by his run in a quarter second.
    const D3DXVECTOR3 p20 = PlayerPos(20);
    const float L = g_aPlayer[20].m_afAttribute[ATTR_RUN_SPEED] * 0.25f;
    EXPECT_NEAR(PointDistanceXZ(g_Ball.m_vAim, p20), L, 1e-3f);
}

TEST_F(AiTest, ShotsByRatingAndRole)
{
    BAttacksLow(true);
    struct Row { float ballX; int role; std::vector<std::pair<int, int>> draws; bool shot; int trace; };
    const std::vector<Row> rows = {
        {14.0f, ROLE_DEFENDER, {{3, 7}}, true, 493},                      // rating 3
        {20.0f, ROLE_FORWARD, {{0, 2}, {1, 7}}, true, 494},
        {20.0f, ROLE_MIDFIELDER, {{0, 3}, {1, 7}}, true, 495},
        {20.0f, ROLE_DEFENDER, {{0, 5}, {1, 7}}, true, 496},
        {30.0f, ROLE_FORWARD, {{0, 3}, {1, 7}}, true, 497},
        {30.0f, ROLE_MIDFIELDER, {{0, 7}, {1, 7}}, true, 498},
        {30.0f, ROLE_DEFENDER, {{0, 11}, {1, 7}}, true, 499},
        {30.0f, ROLE_FORWARD, {{1, 3}}, false, 502},                      // no: dribbles
    };
    for (const Row& r : rows) {
        ClearPitch();
        PutBall(r.ballX, BALL_REST_HEIGHT, 42);
        PutPlayer(18, r.ballX + 0.3f, 42, K_HALF_PI);
        g_aPlayer[18].m_iRole = r.role;
        g_aPlayer[18].m_iWide = 0;
        g_aPlayer[18].m_iPendingAction = 0;
        Own(18);
        // Draw table as the rules consume it (odds, then the target), then the accuracy roll's.
        int32_t table[SHARED_RANDOM_COUNT] = {};
        int i = 0;
        for (auto [v, n] : r.draws) table[i++] = (v * 32768 + n - 1) / n;
        SetSharedRandomTable(table);
        g_bNetworkGame = 1;
        g_bSharedRandom = 1;
        g_traces.clear();
        g_bKickOrdered = 0;
        DecideBallCarrier(18);
        EXPECT_EQ(CountTrace(Trace(r.trace)), 1) << r.trace;
        EXPECT_EQ(g_aPlayer[18].m_iPendingAction == ANIM_SHOOT, r.shot) << r.trace;
        if (r.shot) {
            EXPECT_EQ(g_iAimGoal, 2);
            EXPECT_FLOAT_EQ(g_Ball.m_vAim.x, 3.7f);
            EXPECT_FLOAT_EQ(g_Ball.m_vAim.z, g_afShotTargetZ[r.trace == 493 ? 3 : 1]);
            EXPECT_FLOAT_EQ(g_Ball.m_vCurve.z, 1.0f);   // ball at z < 42.08
        }
    }
    // Shot lob by distance: none up to 10 m, 0.7 beyond, 1.5 beyond 30.
    struct Lob { float x; float want; };
    for (const Lob& l : {Lob{13.6f, 0.0f}, Lob{13.8f, 0.7f}, Lob{33.6f, 0.7f}, Lob{33.8f, 1.5f}}) {
        PutBall(l.x, 0, g_afShotTargetZ[0]);
        g_Ball.m_vAim.y = 0.0f;
        ScriptRandom({{0, 7}});
        ExecuteShot(18);
        EXPECT_FLOAT_EQ(g_Ball.m_vCurve.y, l.want) << l.x;
    }
}

TEST_F(AiTest, DribbleIntoSpaceAndTheWait)
{
    BAttacksLow(true);
    // Nobody of team A ahead: a forward dribbles 10, others 7; the side steps by the wide rules.
    struct Row { int role; int wide; float z; float wantDx; float wantDz; };
    const Row rows[] = {
        {ROLE_FORWARD, 0, 42, -10, 0},
        {ROLE_MIDFIELDER, 0, 42, -7, 0},
        {ROLE_MIDFIELDER, 1, 42, -7, -5},   // wide, ball central: z + p with ball z < 42.08
        {ROLE_MIDFIELDER, 0, 15, -7, 5},    // central, the ball wide on his side
    };
    for (const Row& r : rows) {
        ClearPitch();
        for (int p = 0; p < 11; ++p) PutPlayer(p, 100.0f, 10.0f + p * 5);   // all behind the ball
        PutBall(60, BALL_REST_HEIGHT, r.z);
        PutPlayer(18, 60.3f, r.z);
        g_aPlayer[18].m_iRole = r.role;
        g_aPlayer[18].m_iWide = r.wide;
        Own(18);
        g_traces.clear();
        DecideBallCarrier(18);
        EXPECT_NEAR(Dest(18).x, 60.3f + r.wantDx, 1e-4f) << r.role << r.wide;
        EXPECT_NEAR(Dest(18).z, r.z + r.wantDz, 1e-4f) << r.role << r.wide;
        EXPECT_EQ(CountTrace(Trace(502)), 1);
        EXPECT_EQ(g_bKickOrdered, 0);
    }
    // An opponent 10 m ahead: dribble and side step away from him for three turns, then the pass.
    ClearPitch();
    PutBall(60, BALL_REST_HEIGHT, 42);
    PutPlayer(18, 60.3f, 42);
    PutPlayer(4, 50, 41);
    PutPlayer(19, 55, 20);
    g_aPlayer[18].m_iRole = ROLE_MIDFIELDER;
    g_aPlayer[18].m_iWaitTurns = 0;
    Own(18);
    for (int t = 0; t < 3; ++t) {
        g_traces.clear();
        PutPlayer(18, 60.3f, 42);
        DecideBallCarrier(18);
        EXPECT_EQ(CountTrace(Trace(507)), 1) << t;
        EXPECT_NEAR(Dest(18).z, 42.0f - 5.0f, 1e-4f);   // his z above O's: -5, ball z < 42.08: z + p
    }
    g_traces.clear();
    DecideBallCarrier(18);
    EXPECT_EQ(CountTrace(Trace(506)), 1);
    EXPECT_EQ(g_bKickOrdered, 1);
}

TEST_F(AiTest, PassTargetScoringAndBlockedLines)
{
    BAttacksLow(true);
    // Team B spread upfield, team A far away, one candidate crowded by two opponents.
    for (int p = 11; p < 22; ++p) PutPlayer(p, 100.0f - 6.0f * (p - 11), 10.0f + 6.0f * (p - 11));
    for (int p = 0; p < 11; ++p) PutPlayer(p, 110.0f, 5.0f + p);
    PutBall(80, BALL_REST_HEIGHT, 42);
    PutPlayer(16, 80.3f, 42);
    Own(16);
    g_iLastTouch = 17;
    PutPlayer(0, 40.0f, 70.0f);
    PutPlayer(1, 41.0f, 70.0f);   // both within 5 m of player 21 (at 40, 70)
    ChoosePassTarget(16);
    int crowded = -1, passerRank = -1;
    for (int r = 0; r < 11; ++r) {
        if (g_aPassCandidate[r].m_iPlayer == 21) crowded = r;
        if (g_aPassCandidate[r].m_iPlayer == 16) passerRank = r;
    }
    ASSERT_GE(crowded, 0);
    EXPECT_EQ(g_aPassCandidate[crowded].m_iNear5, 2);
    EXPECT_EQ(g_aPassCandidate[crowded].m_iNear10, 2);
    // Player 21 is nearest the attacked goal (+25) and furthest from the passer (+0): 25 - 14.
    EXPECT_EQ(g_aPassCandidate[crowded].m_iScore, 25 + 0 - 14);
    EXPECT_EQ(passerRank, 10);
    EXPECT_EQ(g_aPassCandidate[10].m_iScore, -5);
    for (int r = 0; r + 1 < 11; ++r)
        EXPECT_GE(g_aPassCandidate[r].m_iScore, g_aPassCandidate[r + 1].m_iScore);
    // Offside costs 10.
    EXPECT_FALSE(g_aPlayer[g_aPassCandidate[0].m_iPlayer].m_bOffside);

    // Every line blocked: five traces 508 and the pass to rank 0.
    for (int p = 0; p < 11; ++p) PutPlayer(p, 110.0f, 5.0f + p);
    for (int p = 11; p < 22; ++p) PutPlayer(p, 60.0f - p, 10.0f + 3.0f * p);
    PutPlayer(16, 80.3f, 42);
    // A ring of team A players 1.5 m round the ball blocks every direction.
    for (int k = 0; k < 10; ++k) {
        const float a = K_TWO_PI * k / 10.0f;
        PutPlayer(k, 80.0f + 1.5f * std::cos(a), 42.0f + 1.5f * std::sin(a));
    }
    g_traces.clear();
    ChoosePassTarget(16);
    EXPECT_EQ(CountTrace(Trace(508)), 5);
    EXPECT_EQ(g_bKickOrdered, 1);
    const int r0 = g_aPassCandidate[0].m_iPlayer;
    EXPECT_FLOAT_EQ(g_Ball.m_vAim.x, Dest(r0).x);
    // A line that ends where it starts is clear.
    g_aPlayer[15].m_vDestination = D3DXVECTOR3(80, 0, 42);
    EXPECT_FALSE(IsPassLineBlocked(16, 15, 1));
}

// The position that froze a match: the carrier and a team-mate 0.7 m apart by the ball, the mate
// hemmed in by three opponents just out of the carrier's 5 m, the rest of the side crowded far
// up the pitch. The carrier's own entry scores best (-18: not ahead, one opponent near, three
// within 10 m) and every line of the first five is blocked: the mate stands on the carrier's and
// the others' lines, an opponent on the mate's. He played it to his own feet every turn; the
// pass goes to the best of the others, the mate.
TEST_F(AiTest, AllLinesBlockedNeverPassesToHimself)
{
    BAttacksLow(true);
    PutBall(60, BALL_REST_HEIGHT, 42);
    PutPlayer(21, 59.7f, 42);
    Own(21);
    PutPlayer(20, 60.4f, 42);
    PutPlayer(0, 61.5f, 42);   // on the mate's line
    PutPlayer(1, 65.2f, 42);
    PutPlayer(2, 65.0f, 43.3f);
    PutPlayer(3, 65.0f, 40.7f);
    for (int p = 11; p < 20; ++p) PutPlayer(p, 28.0f + 0.5f * (p - 11), 42);
    for (int p = 4; p < 11; ++p) PutPlayer(p, 30.0f, 41.0f + (p - 4) / 3.0f);
    g_traces.clear();
    ChoosePassTarget(21);
    ASSERT_EQ(g_aPassCandidate[0].m_iPlayer, 21) << "his own entry scores best";
    EXPECT_EQ(g_aPassCandidate[0].m_iScore, -18);
    EXPECT_EQ(g_aPassCandidate[1].m_iPlayer, 20);
    for (int r = 0; r < 5; ++r)
        EXPECT_TRUE(IsPassLineBlocked(21, g_aPassCandidate[r].m_iPlayer, 1)) << "rank " << r;
    EXPECT_EQ(CountTrace(Trace(508)), 4) << "his own entry is passed over, not blocked";
    EXPECT_EQ(g_bKickOrdered, 1);
    EXPECT_FLOAT_EQ(g_Ball.m_vAim.x, 60.4f) << "to the mate, not to his own feet at 59.7";
    EXPECT_FLOAT_EQ(g_Ball.m_vAim.z, 42.0f);
}

// The position that froze a match: a defender with the ball in his own half, nobody of team A
// ahead, dribbles toward the attacked goal; a tired team-mate stands 0.82 m in his way (just out
// of touch) and an opponent as close behind him. Every turn the dribble ran him into the mate,
// the contact stopped him on his own spot, and the side step was never planned for him (his
// dribble is ordered after the side steps, from the spot the contact left him on). Whatever his
// side-step count, a carrier stopped by a contact goes round the body and is on his way with the
// ball within two of his side's turns.
TEST_F(AiTest, CarrierStoppedByATeamMateGoesRoundHim)
{
    BAttacksLow(true);
    for (int code = 0; code <= 12; ++code) {
        ClearPitch();
        for (int p = 11; p < 22; ++p) g_aPlayer[p].m_fStamina = 100.0f;
        PutPlayer(15, 71.69f, 51.77f, K_HALF_PI);   // facing low x, the way he dribbles
        PutBall(71.69f, BALL_REST_HEIGHT, 51.77f);
        Own(15);
        g_iLastTouch = 16;
        g_aPlayer[15].m_iRole = ROLE_DEFENDER;
        g_aPlayer[15].m_iWaitTurns = 0;
        g_aPlayer[15].m_iContactFrames = 3;
        g_aPlayer[15].m_iSideStepCode = code;
        PutPlayer(19, 71.11f, 52.35f);   // the mate: tired, central, so he stays where he is
        g_aPlayer[19].m_iRole = ROLE_MIDFIELDER;
        g_aPlayer[19].m_iWide = 0;
        g_aPlayer[19].m_afAttribute[ATTR_FITNESS] = 50.0f;
        g_aPlayer[19].m_fStamina = 20.0f;
        PutPlayer(8, 72.06f, 52.50f);    // team A, behind him
        // Two of his side's turns (team A stands meanwhile).
        for (int turn = 0; turn < 2; ++turn) {
            g_iPhase = PHASE_B_PLANS;
            PlanComputerTurn();
            ASSERT_EQ(g_bKickOrdered, 0) << "he dribbles";
            EXPECT_TRUE(SimNear3(Dest(19), PlayerPos(19))) << "the mate stays";
            g_iPhase = PHASE_B_MOVES;
            g_fMatchFrameTime = 1.0f / 30.0f;
            for (int f = 0; f < 30; ++f) {
                g_fPhaseTimer = 0.0f;
                MovePlayers(true);
            }
        }
        ASSERT_EQ(g_iBallOwner, 16) << "code " << code;
        const D3DXVECTOR3 spot(71.69f, 0, 51.77f);
        EXPECT_GT(PointDistanceXZ(PlayerPos(15), spot), 1.0f) << "code " << code;
        EXPECT_GT(PointDistanceXZ(BallPos(), spot), 1.0f) << "code " << code;
        EXPECT_LT(PlayerPos(15).x, spot.x - 0.5f) << "on his way, code " << code;
    }
}

TEST_F(AiTest, PassAimsAndLobs)
{
    BAttacksLow(true);
    PutBall(50, BALL_REST_HEIGHT, 40);
    PutPlayer(16, 50.3f, 40);
    Own(16);
    // Kick-off type 0 lob by distance: exactly 10 m no lob, beyond 7, beyond 30 15.
    struct Lob { float dx; float want; };
    for (const Lob& l : {Lob{10.0f, 0.0f}, Lob{10.05f, 7.0f}, Lob{30.0f, 7.0f}, Lob{30.05f, 15.0f}}) {
        PutPlayer(17, 50.0f + l.dx, 40.0f);
        g_Ball.m_vAim.y = BALL_REST_HEIGHT;
        ExecutePass(16, 17, 0);
        EXPECT_FLOAT_EQ(g_Ball.m_vCurve.y, l.want) << l.dx;
        EXPECT_FLOAT_EQ(g_Ball.m_vAim.x, 50.0f + l.dx);
    }
    // A led pass to a receiver at his destination aims at the destination itself.
    PutPlayer(17, 60, 45);
    ExecutePass(16, 17, 1);
    EXPECT_FLOAT_EQ(g_Ball.m_vAim.x, 60.0f);
    EXPECT_FLOAT_EQ(g_Ball.m_vAim.z, 45.0f);
    EXPECT_EQ(g_iPossession, POSSESSION_B);
    EXPECT_EQ(g_aPlayer[16].m_iPendingAction, ANIM_PASS);
    EXPECT_FLOAT_EQ(Dest(16).x, 50.3f);   // the passer stays
    // Through ball: twice the distance along the line, lob 1.57.
    ExecutePass(16, 17, 2);
    EXPECT_NEAR(g_Ball.m_vAim.x, 50.0f + 2.0f * 10.0f, 0.05f);
    EXPECT_FLOAT_EQ(g_Ball.m_vCurve.y, 1.57f);
    // Through ball to a receiver at the origin: no NaN.
    PutPlayer(17, 50, 40);
    ExecutePass(16, 17, 2);
    EXPECT_TRUE(std::isfinite(g_Ball.m_vAim.x));
    // Cross quadrants.
    struct Cross { float x, z, ax, az; };
    for (const Cross& c : {Cross{10, 10, 17.5f, 62.08f}, Cross{10, 70, 17.5f, 22.08f},
                           Cross{110, 10, 101.55f, 62.08f}, Cross{110, 70, 101.55f, 22.08f}}) {
        PutBall(c.x, BALL_REST_HEIGHT, c.z);
        ExecutePass(16, 20, 3);
        EXPECT_FLOAT_EQ(g_Ball.m_vAim.x, c.ax);
        EXPECT_FLOAT_EQ(g_Ball.m_vAim.z, c.az);
    }
    // A throw-in: thrown with lob 7, the thrower recorded.
    g_iMatchState = STATE_THROW_IN;
    PutBall(50, BALL_REST_HEIGHT, 4.6f);
    ExecutePass(16, 17, 1);
    EXPECT_FLOAT_EQ(g_Ball.m_vCurve.y, 7.0f);
    EXPECT_EQ(g_aPlayer[16].m_iPendingAction, ANIM_THROW_IN);
    EXPECT_EQ(g_iSetPieceTaker, 17);
}

TEST_F(AiTest, QueuedKickOffPassGoesToTheReceiver)
{
    headless::SetUpMatch(5, 45);
    ASSERT_EQ(g_iBallOwner, 10);
    ASSERT_EQ(g_iKickOffReceiver, 11);
    ExecuteQueuedPass();
    EXPECT_FLOAT_EQ(g_Ball.m_vAim.x, PlayerPos(10).x);
    EXPECT_FLOAT_EQ(g_Ball.m_vAim.z, PlayerPos(10).z);
    EXPECT_EQ(g_aPlayer[9].m_iPendingAction, ANIM_PASS);
    EXPECT_EQ(g_iPossession, POSSESSION_A);
    EXPECT_EQ(g_iAimGoal, 0);
    // No receiver: no pass.
    g_bKickOrdered = 0;
    g_iKickOffReceiver = 0;
    ExecuteQueuedPass();
    EXPECT_EQ(g_bKickOrdered, 0);
}

TEST_F(AiTest, RestartTakerWalksRoundABody)
{
    BAttacksLow(true);
    g_iMatchState = STATE_THROW_IN;
    g_iRestartTeam = TEAM_B;
    PutBall(60, BALL_REST_HEIGHT, 4.6f);
    PutPlayer(18, 60, 14.6f);
    PutPlayer(19, 70, 30);
    // Clear path: straight to the ball, as the rules say.
    PlanComputerTurn();
    ASSERT_EQ(g_iAiNearestOwn, 18);
    EXPECT_FLOAT_EQ(Dest(18).x, 60.0f);
    EXPECT_FLOAT_EQ(Dest(18).z, 4.6f);
    // A body square in the way: beside him instead.
    PutPlayer(3, 60, 10);
    PutPlayer(18, 60, 14.6f);
    PlanComputerTurn();
    EXPECT_GT(std::fabs(Dest(18).x - 60.0f), 1.0f);
    EXPECT_NEAR(Dest(18).z, 10.0f, 0.5f);
}

// ---- Planning both sides ----

TEST_F(AiTest, TeamAPlansAsTeamBMirrored)
{
    // The same kind of situation for each side gives the same kind of plan: each side's nearest
    // player goes to a loose ball near him, and each side's goalkeeper keeps his ground.
    for (int side : {TEAM_A, TEAM_B}) {
        ClearPitch();
        const AiSide s = AiSideOf(side);
        PutBall(60, BALL_REST_HEIGHT, 42);
        PutPlayer(s.own0 + 5, 61, 42);
        PutPlayer(s.opp0 + 5, 50, 60);
        g_iPhase = side == TEAM_A ? PHASE_A_PLANS : PHASE_B_PLANS;
        PlanComputerTurnFor(s);
        EXPECT_TRUE(ChooseAttack(s)) << side;
        EXPECT_FLOAT_EQ(Dest(s.own0 + 5).x, 60.0f) << side;
        EXPECT_FLOAT_EQ(Dest(s.own0 + 5).z, 42.0f) << side;
        EXPECT_FLOAT_EQ(Dest(s.own0).x, GetFormationX(s.own0)) << side;
    }
}

// ---- Whole matches ----

struct Outcome {
    uint64_t hash;
    int frames;
    int score[2];
    int shots, passes;
};

Outcome PlayComputerMatch(uint32_t seed)
{
    static int s_shots, s_passes;
    s_shots = s_passes = 0;
    SetDebugOutputHook([](const char* line) {
        std::string l(line);
        if (l.rfind("AI shot", 0) == 0) ++s_shots;
        if (l.rfind("AI pass", 0) == 0 || l.rfind("AI defender passes", 0) == 0) ++s_passes;
    });
    headless::SetUpMatch(seed, 45, headless::Planner::Computer);
    Outcome o{};
    o.frames = headless::RunMatch(400000);
    o.hash = headless::HashMatch();
    o.score[0] = g_aiScore[0];
    o.score[1] = g_aiScore[1];
    SetDebugOutputHook(nullptr);
    o.shots = s_shots;
    o.passes = s_passes;
    return o;
}

TEST(ComputerMatch, BothSidesPlayToFullTimeTheSameTwice)
{
    int shots = 0, passes = 0;
    for (uint32_t seed : {0u, 4u, 9u}) {
        Outcome a = PlayComputerMatch(seed);
        EXPECT_EQ(headless::g_Count.screen, SCREEN_FRIENDLY_RESULT) << seed;
        EXPECT_EQ(g_iClockMinutes, 90) << seed;
        EXPECT_GT(headless::g_Count.turns[0], 500) << seed;
        EXPECT_GT(headless::g_Count.turns[1], 500) << seed;
        Outcome b = PlayComputerMatch(seed);
        EXPECT_EQ(a.hash, b.hash) << seed;
        EXPECT_EQ(a.frames, b.frames) << seed;
        shots += a.shots;
        passes += a.passes;
        std::printf("seed %u: %d-%d, %d frames, %d shots, %d passes, hash %016llx\n", seed, a.score[0],
                    a.score[1], a.frames, a.shots, a.passes, (unsigned long long)a.hash);
    }
    EXPECT_GT(shots, 0);
    EXPECT_GT(passes, 0);
}

// The computer never sits on the ball: over whole matches it plans for both sides, no owner is
// found with the ball within a metre of where he had it for more than a few of his side's turns
// running (a free kick's wait of five turns, then a short pass, is the longest hold). Each side's
// turn is looked at when its movement phase begins, its orders given. Fifty seeds, none left out.
TEST(ComputerMatch, NoSideKeepsTheBallInOnePlace)
{
    for (uint32_t seed = 0; seed < 50; ++seed) {
        headless::SetUpMatch(seed, 45, headless::Planner::Computer);
        int turn = 0, lastPhase = -1, holder = -1, held = 0, longest = 0, since = 0, longestSince = 0;
        D3DXVECTOR3 spot(0, 0, 0);
        for (int n = 0; n < 400000 && g_bMatchRunning; ++n) {
            headless::Step(&turn);
            if (g_iPhase == lastPhase)
                continue;
            lastPhase = g_iPhase;
            const int owner = g_iBallOwner - 1;
            if (!IsPlayer(owner)) {
                holder = -1;
                continue;
            }
            if (g_iPhase != (owner < TEAM_SIZE ? PHASE_A_MOVES : PHASE_B_MOVES))
                continue;
            if (owner == holder && PointDistanceXZ(BallPos(), spot) < 1.0f) {
                if (++held > longest) {
                    longest = held;
                    longestSince = since;
                }
            } else {
                holder = owner;
                spot = BallPos();
                held = 0;
                since = turn;
            }
        }
        EXPECT_EQ(headless::g_Count.screen, SCREEN_FRIENDLY_RESULT) << seed;
        EXPECT_LE(longest, 8) << "seed " << seed << ": held on one spot from turn " << longestSince;
    }
}

TEST(ComputerMatch, ScriptedOrdersStillPlayToFullTime)
{
    headless::SetUpMatch(2, 45, headless::Planner::Scripted);
    headless::RunMatch(400000);
    EXPECT_EQ(headless::g_Count.screen, SCREEN_FRIENDLY_RESULT);
    EXPECT_EQ(g_iClockMinutes, 90);
    std::printf("scripted seed 2: hash %016llx\n", (unsigned long long)headless::HashMatch());
}

}  // namespace
