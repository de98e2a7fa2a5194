// The 22 player records and the ball record, the pitch they stand on, and the small queries over
// them (goal mouths, player searches, team predicates) that every other piece of the match uses.
//
// Both records are written into saved games and carried by game messages, so their field order
// and widths are a file and wire format; match_io.h reads and writes them byte by byte. The
// in-memory structs happen to have the same layout (static_asserts below) but nothing may copy
// them raw.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3dx/d3dx_math.h"

// ---- Teams and player references ---------------------------------------------------------------

constexpr int MATCH_PLAYERS = 22;   // players 0-10 team A (keeper 0), 11-21 team B (keeper 11)
constexpr int TEAM_SIZE = 11;
constexpr int TEAM_A = 0;
constexpr int TEAM_B = 1;
constexpr int GOALKEEPER_A = 0;
constexpr int GOALKEEPER_B = 11;
constexpr int PLAYER_NONE = 22;     // what a search answers when nobody qualifies
constexpr int CAMERA_TARGET_BALL = 27;   // the camera's and ShootingZoneRating's "the ball"
constexpr float SEARCH_NO_DISTANCE = 99999.0f;

// Match globals hold players as index + 1 (0 none); possession is 1 (team A) or 2 (team B).
constexpr int POSSESSION_A = 1;
constexpr int POSSESSION_B = 2;

enum PlayerAttribute {
    ATTR_RUN_SPEED = 0,
    ATTR_BALL_SPEED = 1,
    ATTR_TURN_RATE = 2,
    ATTR_BALL_TURN_RATE = 3,
    ATTR_PASS_SHORT = 4,
    ATTR_PASS_MEDIUM = 5,
    ATTR_PASS_LONG = 6,
    ATTR_SHOT_SHORT = 7,
    ATTR_SHOT_MEDIUM = 8,
    ATTR_SHOT_LONG = 9,
    ATTR_CONTROL = 10,
    ATTR_CURVE = 11,
    ATTR_HIGH_BALL = 12,
    ATTR_LOW_BALL = 13,
    ATTR_TACKLING = 14,
    ATTR_RESISTANCE = 15,
    ATTR_THROW_IN = 16,
    ATTR_SET_PIECE = 17,
    ATTR_FITNESS = 18,
    ATTR_COUNT = 19
};

enum PlayerRole {
    ROLE_GOALKEEPER = 0,
    ROLE_DEFENDER = 1,
    ROLE_MIDFIELDER = 2,
    ROLE_FORWARD = 3
};

// m_iOrderKind
constexpr int ORDER_NONE = 0;
constexpr int ORDER_FACING = 1;
constexpr int ORDER_JUMP = 2;

// m_iSide
constexpr int SIDE_CENTRE = 0;
constexpr int SIDE_RIGHT = 2;
constexpr int SIDE_LEFT = 3;

constexpr int MATCH_NAME_LEN = 15;      // m_szName bytes; at most 12 characters are used
constexpr int PLAYER_NAME_CHARS = 12;

// ---- Records -----------------------------------------------------------------------------------

struct MatchPlayer {
    int32_t m_iModel;            // model-instance index of his model
    int32_t m_iNumberModel;      // model-instance index of his shirt-number marker
    int32_t m_iNumberSlot;       // squad slot whose number texture the marker shows (0 at kick-off)
    D3DXVECTOR3 m_vDestination;  // planned destination; y > 0 is the height of a planned jump
    float m_fDestHeading;
    D3DXVECTOR3 m_vFacing;       // world point he turns toward and redirects the ball toward
    float m_fReserved;           // never set; carried by the order message
    float m_fReach;              // 30 x model scale
    float m_fBodyHeight;         // 61 x model scale
    float m_afAttribute[ATTR_COUNT];
    float m_fStamina;            // 0-100
    int32_t m_iPendingAction;    // 0, ANIM_PASS, ANIM_SHOOT or ANIM_THROW_IN
    int32_t m_iOrderKind;        // ORDER_NONE / ORDER_FACING / ORDER_JUMP
    int32_t m_iStunTurns;
    int32_t m_iContacts;
    int32_t m_iContactFrames;
    int32_t m_iSideStepCode;     // 0-12, the computer opponent's
    int32_t m_iWaitTurns;
    int32_t m_iRole;
    int32_t m_iWide;
    int32_t m_iSide;
    float m_fFormationX;         // as team A sees the pitch
    float m_fFormationZ;
    uint8_t m_bOffside;
    char m_szName[MATCH_NAME_LEN];
    int32_t m_iSquadSlot;        // 0-15
    uint8_t m_abReserved200[4];  // never used; kept as found
    uint8_t m_bReserved204;      // set to 1 by the scene set-up; nothing reads it
    uint8_t m_abReserved205[3];
    float m_fStaminaCap;         // 100, or 10 after a serious injury
    uint8_t m_abReserved212[48]; // never used; kept as found
};

struct MatchBall {
    int32_t m_iModel;
    int32_t m_iMarkerModel;      // the arrow shown 2.5 above the ball
    D3DXVECTOR3 m_vAim;
    D3DXVECTOR3 m_vCurve;        // x swerve along x, y lob height, z swerve along z
    D3DXVECTOR3 m_vDestination;
    D3DXVECTOR3 m_vOrigin;
    D3DXVECTOR3 m_vTrack;        // ground track of the flight
    float m_fBallHeading;
    float m_fPickupRadius;       // 4.9 x ball model scale
    int32_t m_iDragStartX;
    int32_t m_iDragStartY;
    int32_t m_iDragEndX;
    int32_t m_iDragEndY;
};

constexpr size_t MATCH_PLAYER_BYTES = 260;
constexpr size_t MATCH_BALL_BYTES = 92;

// Host layout equals the stored layout on every platform we build for; a raw copy is still never
// made (match_io.h), this only keeps the struct honest for anyone reading it beside the table.
static_assert(sizeof(MatchPlayer) == MATCH_PLAYER_BYTES);
static_assert(offsetof(MatchPlayer, m_vDestination) == 12);
static_assert(offsetof(MatchPlayer, m_afAttribute) == 52);
static_assert(offsetof(MatchPlayer, m_fStamina) == 128);
static_assert(offsetof(MatchPlayer, m_bOffside) == 180);
static_assert(offsetof(MatchPlayer, m_szName) == 181);
static_assert(offsetof(MatchPlayer, m_iSquadSlot) == 196);
static_assert(offsetof(MatchPlayer, m_bReserved204) == 204);
static_assert(offsetof(MatchPlayer, m_fStaminaCap) == 208);
static_assert(offsetof(MatchPlayer, m_abReserved212) == 212);
static_assert(sizeof(MatchBall) == MATCH_BALL_BYTES);
static_assert(offsetof(MatchBall, m_fPickupRadius) == 72);
static_assert(offsetof(MatchBall, m_iDragEndY) == 88);

extern MatchPlayer g_aPlayer[MATCH_PLAYERS];
extern MatchBall g_Ball;

// g_aiGoalTeam[1]: side credited with a goal in the high-x goal; [2]: in the low-x goal, which is
// also the side that attacks toward low x. [0] unused. {0, 0, 1} in the first half.
extern int32_t g_aiGoalTeam[3];

// ---- Pitch (metres; x along the pitch, z across, y up). Used at exactly these values. ----------

constexpr float PITCH_GOAL_LINE_LOW_X = 4.5f;
constexpr float PITCH_GOAL_LINE_HIGH_X = 114.55f;
constexpr float PITCH_TOUCHLINE_LOW_Z = 4.58f;
constexpr float PITCH_TOUCHLINE_HIGH_Z = 79.54f;
constexpr float PITCH_CENTRE_X = 59.47f;        // halfway line
constexpr float PITCH_CENTRE_Z = 42.08f;


// Goal-mouth boxes for aiming a shot with a click (edges inclusive).
constexpr float GOAL_BOX_HIGH_MIN_X = 114.51f;
constexpr float GOAL_BOX_HIGH_MAX_X = 116.58f;
constexpr float GOAL_BOX_LOW_MIN_X = 2.43f;
constexpr float GOAL_BOX_LOW_MAX_X = 4.47f;
constexpr float GOAL_BOX_MIN_Z = 38.31f;
constexpr float GOAL_BOX_MAX_Z = 45.65f;

// The goal mouth that goals over the line are judged by: between the posts, as the goal-mouth
// boxes stand (a ball wide of the far post is no goal).
constexpr float GOAL_MOUTH_LOW_Z = GOAL_BOX_MIN_Z;
constexpr float GOAL_MOUTH_HIGH_Z = GOAL_BOX_MAX_Z;
constexpr float GOAL_BAR_HEIGHT = 2.56f;

// Goal-line triangles of the long-kick accuracy rule: three corners each, x y z.
extern const D3DXVECTOR3 g_avGoalTriangleLow[3];
extern const D3DXVECTOR3 g_avGoalTriangleHigh[3];

constexpr float PENALTY_AREA_LOW_X = 20.94f;    // low-x area: x < 20.94
constexpr float PENALTY_AREA_HIGH_X = 98.07f;   // high-x area: x > 98.07
constexpr float PENALTY_AREA_MIN_Z = 21.94f;
constexpr float PENALTY_AREA_MAX_Z = 62.14f;
constexpr float PENALTY_SPOT_LOW_X = 15.51f;
constexpr float PENALTY_SPOT_HIGH_X = 103.45f;
constexpr float PENALTY_SPOT_Z = 42.08f;
constexpr float PENALTY_KEEP_OUT_LOW_X = 23.94f;
constexpr float PENALTY_KEEP_OUT_HIGH_X = 95.07f;
constexpr float GOAL_KICK_LOW_X = 9.63f;
constexpr float GOAL_KICK_HIGH_X = 109.36f;
constexpr float GOAL_KICK_LOW_Z = 33.47f;
constexpr float GOAL_KICK_HIGH_Z = 50.73f;
constexpr float CORNER_LOW_Z = 4.88f;
constexpr float CORNER_HIGH_Z = 79.24f;
constexpr float CORNER_X_STEP_IN = 0.3f;        // toward the halfway line from where it went out

constexpr float BALL_REST_HEIGHT = 0.11907f;
constexpr float MODEL_SCALE = 0.027f;           // players and ball
constexpr float PLAYER_REACH_FACTOR = 30.0f;
constexpr float PLAYER_HEIGHT_FACTOR = 61.0f;
constexpr float BALL_RADIUS_FACTOR = 4.9f;
constexpr float FORMATION_MIRROR_X = 118.0f;    // team B's home x = 118 - x

constexpr float CPU_PITCH_MIN_X = 9.5f;
constexpr float CPU_PITCH_MAX_X = 109.55f;
constexpr float CPU_PITCH_MIN_Z = 7.58f;
constexpr float CPU_PITCH_MAX_Z = 76.54f;
constexpr float CPU_TARGET_MIN_X = 6.5f;
constexpr float CPU_TARGET_MAX_X = 112.55f;
constexpr float CPU_SHOT_MIN_Z = 39.08f;
constexpr float CPU_SHOT_MAX_Z = 45.08f;
constexpr float CPU_SHOT_STEP_Z = 1.0f;

// ---- Bodies ------------------------------------------------------------------------------------

// A player's and the ball's place and heading are those of their model instances. A record whose
// model index is out of the pool (only a damaged save could do that, and the reader refuses it)
// reads as standing at the origin rather than indexing past the pool.
const D3DXVECTOR3& PlayerPos(int player);
float PlayerHeading(int player);                // rotation about y
const D3DXVECTOR3& BallPos();

// ---- Goal-mouth tests (x and z of the point) ----------------------------------------------------

bool IsInHighGoal(const D3DXVECTOR3& pt);
bool IsInLowGoal(const D3DXVECTOR3& pt);
int GetGoalAtPoint(const D3DXVECTOR3& pt);     // 1 high, 2 low, 0 neither

// ---- Player searches ----------------------------------------------------------------------------
// Players are examined in ascending index over [first, end); a candidate replaces the best only
// when strictly better, so ties keep the lower index. Distances are 3D, point to model position.
// With no candidate the index is PLAYER_NONE and the distance SEARCH_NO_DISTANCE. Ranges are
// clipped to 0..22.

void FindNearestPlayer(const D3DXVECTOR3& pt, float* pfDist, int* piIndex);
void FindNearestPlayerIn(const D3DXVECTOR3& pt, float* pfDist, int* piIndex, int first, int end);
void FindNearestPlayerExcept(const D3DXVECTOR3& pt, float* pfDist, int* piIndex, int first, int end,
                             int excluded);
// Nearest whose x lies less than margin beyond the point in the side's attacking direction.
void FindNearestPlayerBehind(const D3DXVECTOR3& pt, float* pfDist, int* piIndex, int first, int end,
                             int side, float margin);
// Nearest who is more than margin beyond the point in the side's attacking direction.
void FindNearestActivePlayerAhead(const D3DXVECTOR3& pt, float* pfDist, int* piIndex, int first,
                                  int end, int side, float margin, bool bSkipStunned);
// Furthest forward in the side's attacking direction. The search starts from the range's first
// player even when he is the excluded one, so he can be the answer; the computer opponent relies
// on that.
void FindExtremePlayerExcept(const D3DXVECTOR3& pt, float* pfDist, int* piIndex, int first, int end,
                             int side, int excluded);
void FindExtremePlayer(const D3DXVECTOR3& pt, float* pfDist, int* piIndex, int first, int end,
                       int side);

// ---- Predicates ---------------------------------------------------------------------------------

bool SideAttacksLowX(int side);                 // side == g_aiGoalTeam[2]
bool IsControllable(int player);                // his side is planning now
bool IsSameTeam(int a, int b);
bool IsPlayerOnTeam(int teamFlag, int player);
bool CanCameraFollow();
int GetPlayerTeam(int player);
int GetSquadSlot(int player);
bool IsPlayerIndex(int player);                 // 0-21; the game itself never asks
