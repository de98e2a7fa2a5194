// Ball-position predicates, shooting zones and offside.
#include "Game/match/sim/ball_zones.h"

#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"

static constexpr float NEAR_GOAL_LINE_LOW_X = 10.94f;
static constexpr float NEAR_GOAL_LINE_HIGH_X = 108.07f;
static constexpr float ZONE_MIN_Z = 27.63f;
static constexpr float ZONE_MAX_Z = 55.18f;
// Not mirror images about halfway (they mirror about 61.25); both hold as they are.
static constexpr float ZONE_LOW_X[3] = {15.06f, 25.06f, 35.06f};
// Both lists run from the band nearest the goal outward, the order ShootingZoneRating relies on.
static constexpr float ZONE_HIGH_X[3] = {107.44f, 97.44f, 87.44f};

bool IsBallInOwnHalf(int side)
{
    float x = BallPos().x;
    // The half is a side's own when that side does not attack the goal in it. A ball exactly on
    // the halfway line belongs to the high-x half.
    return (x < PITCH_CENTRE_X && g_aiGoalTeam[2] != side) ||
           (x >= PITCH_CENTRE_X && g_aiGoalTeam[1] != side);
}

bool IsBallNearGoalLine(int side)
{
    float x = BallPos().x;
    bool bLow = SideAttacksLowX(side);
    return (bLow && x < NEAR_GOAL_LINE_LOW_X) || (!bLow && x > NEAR_GOAL_LINE_HIGH_X);
}

bool IsBallAheadOfPlayer(int side, int player)
{
    float bx = BallPos().x;
    float px = PlayerPos(player).x;
    bool bLow = SideAttacksLowX(side);
    // Ahead means closer to the goal being attacked. A ball level with the player counts as ahead
    // only when the side attacks high x.
    return (bx < px && bLow) || (bx >= px && !bLow);
}

bool IsBallInOwnArea(int side)
{
    float x = BallPos().x;
    bool bLow = SideAttacksLowX(side);
    return (x <= PENALTY_AREA_LOW_X && !bLow) || (x >= PENALTY_AREA_HIGH_X && bLow);
}

bool IsBallInOpponentArea(int side)
{
    float x = BallPos().x;
    bool bLow = SideAttacksLowX(side);
    return (x <= PENALTY_AREA_LOW_X && bLow) || (x >= PENALTY_AREA_HIGH_X && !bLow);
}

bool IsBallWideOnPlayerSide(int player)
{
    float bz = BallPos().z;
    float pz = PlayerPos(player).z;
    // The ball must be outside the penalty area's width on the same side as the player. Someone
    // exactly on the centre line matches neither case.
    return (bz < PENALTY_AREA_MIN_Z && pz < PITCH_CENTRE_Z) ||
           (bz > PENALTY_AREA_MAX_Z && pz > PITCH_CENTRE_Z);
}

bool IsBallOnPlayerSide(int player)
{
    float bz = BallPos().z;
    float pz = PlayerPos(player).z;
    return (bz < PITCH_CENTRE_Z && pz < PITCH_CENTRE_Z) ||
           (bz >= PITCH_CENTRE_Z && pz > PITCH_CENTRE_Z);
}

int ShootingZoneRating(int subject, int side)
{
    D3DXVECTOR3 pos;
    if (subject == CAMERA_TARGET_BALL)
        pos = BallPos();
    else if (subject >= 0 && subject < MATCH_PLAYERS)
        pos = PlayerPos(subject);
    else
        return 0;
    if (pos.z < ZONE_MIN_Z || pos.z > ZONE_MAX_Z)
        return 0;
    if (SideAttacksLowX(side)) {
        // The first band that contains the position wins, so the best rating is tested first.
        // Attacking low x, a position of 20 misses 15.06 but lies within 25.06 and rates 2.
        for (int k = 0; k < 3; ++k)
            if (pos.x < ZONE_LOW_X[k])
                return 3 - k;
    } else {
        for (int k = 0; k < 3; ++k)
            if (pos.x > ZONE_HIGH_X[k])
                return 3 - k;
    }
    return 0;
}

// ---- Offside ------------------------------------------------------------------------------------

float OffsideLine(int defendingSide)
{
    int attacking = 1 - defendingSide;
    bool bLow = SideAttacksLowX(attacking);
    int first = defendingSide == TEAM_A ? 0 : TEAM_SIZE;
    // The second of the defenders' x values sorted toward the goal they defend.
    float best = 0.0f, second = 0.0f;
    // One pass keeps the two deepest of all the side's players, the goalkeeper included. The first
    // two players seed the values, since a starting 0 would pass for a defender standing on the
    // low-x side.
    for (int k = 0; k < TEAM_SIZE; ++k) {
        float x = PlayerPos(first + k).x;
        if (k == 0) {
            best = x;
            continue;
        }
        bool bBeyondBest = bLow ? x < best : x > best;
        if (k == 1) {
            if (bBeyondBest) {
                second = best;
                best = x;
            } else {
                second = x;
            }
            continue;
        }
        if (bBeyondBest) {
            second = best;
            best = x;
        } else if (bLow ? x < second : x > second) {
            second = x;
        }
    }
    float bx = BallPos().x;
    float line = second;
    if (bLow) {
        // The line is whichever lies nearest the goal: second-last defender, ball or halfway.
        // Attacking low x with defenders at 5, 20 and 30 and the ball at 15, it is 15.
        if (bx < line)
            line = bx;
        if (PITCH_CENTRE_X < line)
            line = PITCH_CENTRE_X;
    } else {
        if (bx > line)
            line = bx;
        if (PITCH_CENTRE_X > line)
            line = PITCH_CENTRE_X;
    }
    return line;
}

static void MarkSide(int attacking)
{
    bool bLow = SideAttacksLowX(attacking);
    float line = OffsideLine(1 - attacking);
    float bx = BallPos().x;
    int first = attacking == TEAM_A ? 0 : TEAM_SIZE;
    for (int i = first; i < first + TEAM_SIZE; ++i) {
        // g_iLastTouch is a player index plus one.
        if (i + 1 == g_iLastTouch)
            continue;
        float x = PlayerPos(i).x;
        // Strict comparisons keep a player level with the line or with the ball onside.
        bool bOff = bLow ? (x < line && x < bx) : (x > line && x > bx);
        if (bOff)
            g_aPlayer[i].m_bOffside = 1;
    }
}

void MarkOffsidePlayers()
{
    for (int i = 0; i < MATCH_PLAYERS; ++i)
        g_aPlayer[i].m_bOffside = 0;
    // The old flags are cleared before this test, so during a set piece nobody stays flagged.
    if (g_iMatchState >= 1)
        return;
    // When neither side has possession, both are marked.
    if (g_iPossession != POSSESSION_A)
        MarkSide(TEAM_B);
    if (g_iPossession != POSSESSION_B)
        MarkSide(TEAM_A);
}

bool WhistleOffside(int player)
{
    if (player < 0 || player >= MATCH_PLAYERS)
        return false;
    // Uses the flags from the latest MarkOffsidePlayers call, not the present positions.
    if (g_iMatchState > 0 || g_aPlayer[player].m_bOffside == 0)
        return false;
    StartOffsideFreeKick(GetPlayerTeam(player), player);
    SinkPlaySound(MATCH_SOUND_WHISTLEL);
    return true;
}
