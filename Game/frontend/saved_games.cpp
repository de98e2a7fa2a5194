// The saved game's 84 blocks: a staging copy of everything the file holds, taken from the live
// game or decoded from the file, checked whole, and only then put back into the game.
#include "Game/frontend/saved_games.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Game/frontend/squad_rules.h"
#include "Game/match/match_save_links.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_io.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/movement.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/squads.h"
#include "Game/match/sim/substitutions.h"
#include "Game/match/sim/turn_cycle.h"
#include "Game/match/sim/match_scene.h"
#include "engine/core/bytes.h"
#include "engine/core/camera.h"
#include "engine/core/model_instance.h"
#include "engine/scene3d.h"
#include "platform/win/debug.h"
#include "platform/win/files.h"

// Converts the running match to a fixed image of 23924 bytes and back. SaveGame fills the header,
// packs the model poses, then goes through Capture and Encode to the file. LoadGame reads the
// slot, decodes it into s_Decoded, validates that copy and hands it to Commit, so a refused file
// leaves the match state as it was. CheckSavedGameSlot runs the same decoding and checks without
// the commit. The two staging copies are shared statics, so one save or load must finish before
// another of its kind starts.
EntitySnapshot g_aEntitySnapshot[ENTITY_SNAPSHOTS] = {};
// The reason for the last refusal; CheckSavedGame empties it when a file passes.
char g_szSavedGameError[200] = "";
// Set when writing a slot fails and cleared by its next successful save. ScanSaveSlots wraps the
// description of a flagged slot in the not-saved text, and opening the load screen clears all the
// flags.
uint8_t g_abSaveFailed[SAVE_SLOTS] = {};

// ---- The block table ---------------------------------------------------------------------------

namespace {

// Only the size is entered by hand; the offset is worked out in MakeBlockTable, so the two cannot
// disagree.
struct BlockSize {
    const char* name;
    uint32_t bytes;
};

// The order of the rows is the order of the file, and the Block enum must follow it row for row.
// Changing a size moves every later block, and files written before the change no longer decode
// properly.
constexpr BlockSize kBlockSizes[SAVED_GAME_BLOCKS] = {
    {"g_SaveHeader", 272}, {"g_vLookAt", 12}, {"g_vEye", 12}, {"g_aiScore", 8},
    {"g_iLastScoringTeam", 4}, {"g_aiGoalTeam", 12}, {"g_iLastZone", 4}, {"g_aPlayer", 5720},
    {"g_afDefaultFormationX", 88}, {"g_afDefaultFormationZ", 88}, {"g_aiDefaultRole", 88},
    {"g_aiDefaultWide", 88}, {"g_iSelectedPlayer", 4}, {"g_aiLastSelected", 8}, {"g_bAimMode", 1},
    {"g_bBallMarkerShown", 1}, {"g_abTickerBusy", 10}, {"g_afTickerX", 40}, {"g_Ball", 92},
    {"g_iBallOwner", 4}, {"g_iLastTouch", 4}, {"g_iPossession", 4}, {"g_bKickOffPending", 1},
    {"g_iKickOffReceiver", 4}, {"g_fNearestOpponentDist", 4}, {"g_iNearestOpponent", 4},
    {"g_vLookAtTarget", 12}, {"g_vEyeTarget", 12}, {"g_vPickPoint", 12}, {"g_iPhase", 4},
    {"g_fPhaseTimer", 4}, {"g_afPhaseTime", 16}, {"g_iKickOffPhase", 4}, {"g_iClockMinutes", 4},
    {"g_iClockSeconds", 4}, {"g_iHalf", 4}, {"g_iCoinToss", 4}, {"g_abTickerEventShown", 24},
    {"g_iMatchState", 4}, {"g_iPenaltySpot", 4}, {"g_iRestartTeam", 4}, {"g_iSetPieceTaker", 4},
    {"g_bRestartReady", 1}, {"g_bRestartKickPending", 1}, {"g_bThrowIn", 1},
    {"g_vRestartPoint", 12}, {"g_iKeepAwayFirst", 4}, {"g_iKeepAwayEnd", 4},
    {"g_fKeepAwayRadius", 4}, {"g_bKeepAway", 1}, {"g_bInfoPanelShown", 1}, {"g_fInfoPanelX", 4},
    {"g_fInfoPanelY", 4}, {"g_aEntitySnapshot", 6900}, {"g_iGameMode", 4}, {"g_aszTeamName", 24},
    {"g_aSquad", 9216}, {"g_aiTeamKit", 8}, {"g_iStoppageTurns", 4}, {"g_iCupRound", 4},
    {"g_aiAbilityPoints", 8}, {"g_iLeagueRound", 4}, {"g_aLeagueTable", 768},
    {"g_iHumanPlayers", 4}, {"g_aiSubstitutions", 8}, {"g_aiBenchUsed", 128}, {"g_aiInjuries", 8},
    {"g_iKickKind", 4}, {"g_bKickAccurate", 1}, {"g_iLastKicker", 4}, {"g_aiPickOrder", 44},
    {"g_iPickCursor", 4}, {"g_iMinutesPerHalf", 4}, {"g_bNoAbilitySwap", 1}, {"reserved", 4},
    {"reserved", 4}, {"reserved", 4}, {"reserved", 4}, {"reserved", 4}, {"reserved", 4},
    {"reserved", 4}, {"reserved", 4}, {"reserved", 4}, {"reserved", 4},
};

// Lays the blocks end to end with a running sum and no padding: block 0 at 0, block 1 at 272,
// block 2 at 284, block 3 at 296. It is constexpr so that the asserts below can test the result
// while compiling.
constexpr std::array<SavedGameBlock, SAVED_GAME_BLOCKS> MakeBlockTable()
{
    std::array<SavedGameBlock, SAVED_GAME_BLOCKS> t{};
    uint32_t offset = 0;
    for (int i = 0; i < SAVED_GAME_BLOCKS; ++i) {
        t[i] = {kBlockSizes[i].name, offset, kBlockSizes[i].bytes};
        offset += kBlockSizes[i].bytes;
    }
    return t;
}

constexpr std::array<SavedGameBlock, SAVED_GAME_BLOCKS> kBlocks = MakeBlockTable();
// The last block starts at 23920 and holds 4 bytes, so the total must be 23924. A size edited
// without updating SAVED_GAME_BYTES stops the build here.
static_assert(kBlocks[SAVED_GAME_BLOCKS - 1].m_uOffset + kBlocks[SAVED_GAME_BLOCKS - 1].m_uBytes ==
              SAVED_GAME_BYTES);

// Indexes into kBlocks. The reserved blocks have no names of their own and are reached as
// B_RESERVED_FIRST + i.
enum Block {
    B_HEADER, B_LOOKAT, B_EYE, B_SCORE, B_LASTSCORER, B_GOALTEAM, B_LASTZONE, B_PLAYERS, B_DEFX, B_DEFZ,
    B_DEFROLE, B_DEFWIDE, B_SELECTED, B_LASTSELECTED, B_AIMMODE, B_BALLMARKER, B_TICKERBUSY, B_TICKERX,
    B_BALL, B_BALLOWNER, B_LASTTOUCH, B_POSSESSION, B_KICKOFFPENDING, B_KICKOFFRECEIVER, B_NEARESTDIST,
    B_NEAREST, B_LOOKATTARGET, B_EYETARGET, B_PICKPOINT, B_PHASE, B_PHASETIMER, B_PHASETIME,
    B_KICKOFFPHASE, B_CLOCKMIN, B_CLOCKSEC, B_HALF, B_COINTOSS, B_TICKEREVENTS, B_MATCHSTATE,
    B_PENALTYSPOT, B_RESTARTTEAM, B_SETPIECETAKER, B_RESTARTREADY, B_RESTARTKICK, B_THROWIN,
    B_RESTARTPOINT, B_KEEPAWAYFIRST, B_KEEPAWAYEND, B_KEEPAWAYRADIUS, B_KEEPAWAY, B_INFOSHOWN, B_INFOX,
    B_INFOY, B_SNAPSHOTS, B_GAMEMODE, B_TEAMNAMES, B_SQUADS, B_TEAMKIT, B_STOPPAGE, B_CUPROUND,
    B_POINTS, B_LEAGUEROUND, B_LEAGUETABLE, B_HUMANS, B_SUBS, B_BENCHUSED, B_INJURIES, B_KICKKIND,
    B_KICKACCURATE, B_LASTKICKER, B_PICKORDER, B_PICKCURSOR, B_MINUTES, B_NOSWAP, B_RESERVED_FIRST
};
// 74 named blocks plus ten reserved ones fill the table; a name added or dropped without its table
// row is caught here.
static_assert(B_RESERVED_FIRST == 74);
// Two spot checks that the running sum lands where the format puts these blocks. Offset 6565 is
// odd because a one-byte flag stands just before it, so numbers in the image are not aligned and
// must go through the Put and Get helpers, not through pointer casts.
static_assert(kBlocks[B_KICKOFFRECEIVER].m_uOffset == 6565 && kBlocks[B_SNAPSHOTS].m_uOffset == 6734);

}  // namespace

// Points into a constexpr table with static storage, so it stays valid for the whole run.
const SavedGameBlock* const g_aSavedGameBlocks = kBlocks.data();

// ---- The staging copy --------------------------------------------------------------------------

namespace {

struct Vec3 {
    float v[3];
};

// One member for each block, in the game's own types. Its memory layout never reaches the file, as
// Encode and Decode place each field by table offset. A new field needs a line in Capture, Commit,
// Encode and Decode, and a check in Validate.
struct SavedGameState {
    SaveHeader header;
    Vec3 lookAt, eye;
    int32_t score[2], lastScoringTeam, goalTeam[3], lastZone;
    MatchPlayer players[MATCH_PLAYERS];
    float defX[22], defZ[22];
    int32_t defRole[22], defWide[22];
    int32_t selected, lastSelected[2];
    uint8_t aimMode, ballMarkerShown, tickerBusy[SAVED_TICKER_SLOTS];
    float tickerX[SAVED_TICKER_SLOTS];
    MatchBall ball;
    int32_t ballOwner, lastTouch, possession;
    uint8_t kickOffPending;
    int32_t kickOffReceiver;
    float nearestOpponentDist;
    int32_t nearestOpponent;
    Vec3 lookAtTarget, eyeTarget, pickPoint;
    int32_t phase;
    float phaseTimer, phaseTime[4];
    int32_t kickOffPhase, clockMinutes, clockSeconds, half, coinToss;
    uint8_t tickerEventShown[TICKER_EVENT_FLAGS];
    int32_t matchState, penaltySpot, restartTeam, setPieceTaker;
    uint8_t restartReady, restartKickPending, throwIn;
    Vec3 restartPoint;
    int32_t keepAwayFirst, keepAwayEnd;
    float keepAwayRadius;
    uint8_t keepAway, infoPanelShown;
    float infoPanelX, infoPanelY;
    EntitySnapshot snapshots[ENTITY_SNAPSHOTS];
    int32_t gameMode;
    char teamNames[2][TEAM_NAME_LEN];
    SquadPlayer squads[2][SQUAD_SIZE];
    int32_t teamKit[2], stoppageTurns, cupRound, abilityPoints[2], leagueRound;
    LeagueTableRow leagueTable[LEAGUE_TEAMS];
    int32_t humanPlayers, substitutions[2], benchUsed[2][SQUAD_SIZE], injuries[2], kickKind;
    uint8_t kickAccurate;
    int32_t lastKicker, pickOrder[11], pickCursor, minutesPerHalf;
    uint8_t noAbilitySwap;
    // Filled by Decode alone. Capture leaves it untouched and Encode does not read it.
    int32_t reserved[SAVED_GAME_BLOCKS - B_RESERVED_FIRST];   // read to be checked: the game writes 0
};

// Staging copies live outside the stack (about 24 KB each).
SavedGameState s_Captured, s_Decoded;

Vec3 FromVec(const D3DXVECTOR3& d) { return Vec3{{d.x, d.y, d.z}}; }
D3DXVECTOR3 ToVec(const Vec3& v) { return D3DXVECTOR3(v.v[0], v.v[1], v.v[2]); }
// A link that is not set is saved as the zero vector, which passes SaneVec, so the file still
// loads.
Vec3 FromLink(const float* p) { return p ? Vec3{{p[0], p[1], p[2]}} : Vec3{{0, 0, 0}}; }
// A value whose link is not set is dropped on loading.
void ToLink(float* p, const Vec3& v)
{
    if (p)
        std::memcpy(p, v.v, sizeof v.v);
}

// ---- Fields ----

void PutVec3(uint8_t* p, const Vec3& v)
{
    for (int k = 0; k < 3; ++k)
        PutF32(p + 4 * k, v.v[k]);
}
Vec3 GetVec3(const uint8_t* p) { return Vec3{{GetF32(p), GetF32(p + 4), GetF32(p + 8)}}; }
// n counts elements, not bytes; element k goes to byte 4 * k.
void PutI32s(uint8_t* p, const int32_t* v, int n)
{
    for (int k = 0; k < n; ++k)
        PutI32(p + 4 * k, v[k]);
}
void GetI32s(const uint8_t* p, int32_t* v, int n)
{
    for (int k = 0; k < n; ++k)
        v[k] = GetI32(p + 4 * k);
}
void PutF32s(uint8_t* p, const float* v, int n)
{
    for (int k = 0; k < n; ++k)
        PutF32(p + 4 * k, v[k]);
}
void GetF32s(const uint8_t* p, float* v, int n)
{
    for (int k = 0; k < n; ++k)
        v[k] = GetF32(p + 4 * k);
}

// The two reserved groups are copied too, though Validate accepts them only as zero.
// PackEntitySnapshots guarantees that by clearing the table before it fills it.
void WriteSnapshot(const EntitySnapshot& s, uint8_t* out)
{
    using namespace EntitySnapshotOfs;
    PutF32s(out + Position, s.m_vPosition, 3);
    PutF32(out + Heading, s.m_fHeading);
    std::memcpy(out + Reserved16, s.m_abReserved16, 4);
    PutI32(out + Animation, s.m_iAnimation);
    PutI32s(out + Frame, s.m_aiFrame, SNAPSHOT_ANIM_SLOTS);
    PutI32s(out + NextFrame, s.m_aiNextFrame, SNAPSHOT_ANIM_SLOTS);
    PutF32s(out + Blend, s.m_afBlend, SNAPSHOT_ANIM_SLOTS);
    PutF32s(out + Time, s.m_afTime, SNAPSHOT_ANIM_SLOTS);
    std::memcpy(out + Reserved296, s.m_abReserved296, 4);
}

// The reserved bytes are kept as read, so that Validate can refuse a file with something in them.
void DecodeSnapshot(const uint8_t* in, EntitySnapshot* s)
{
    using namespace EntitySnapshotOfs;
    GetF32s(in + Position, s->m_vPosition, 3);
    s->m_fHeading = GetF32(in + Heading);
    std::memcpy(s->m_abReserved16, in + Reserved16, 4);
    s->m_iAnimation = GetI32(in + Animation);
    GetI32s(in + Frame, s->m_aiFrame, SNAPSHOT_ANIM_SLOTS);
    GetI32s(in + NextFrame, s->m_aiNextFrame, SNAPSHOT_ANIM_SLOTS);
    GetF32s(in + Blend, s->m_afBlend, SNAPSHOT_ANIM_SLOTS);
    GetF32s(in + Time, s->m_afTime, SNAPSHOT_ANIM_SLOTS);
    std::memcpy(s->m_abReserved296, in + Reserved296, 4);
}

// ---- Encode and decode: every block at its table offset ----

void Encode(const SavedGameState& s, uint8_t* out)
{
    // SaveGame passes the same static buffer every time, so clearing it keeps bytes of an earlier
    // save out of any place not written below.
    std::memset(out, 0, SAVED_GAME_BYTES);
    // Address of a block in the image: B(B_SCORE) is out + 296, after the header's 272 bytes and
    // two vectors of 12.
    auto B = [out](int b) { return out + kBlocks[b].m_uOffset; };
    WriteSaveHeader(s.header, B(B_HEADER));
    PutVec3(B(B_LOOKAT), s.lookAt);
    PutVec3(B(B_EYE), s.eye);
    PutI32s(B(B_SCORE), s.score, 2);
    PutI32(B(B_LASTSCORER), s.lastScoringTeam);
    PutI32s(B(B_GOALTEAM), s.goalTeam, 3);
    PutI32(B(B_LASTZONE), s.lastZone);
    for (int i = 0; i < MATCH_PLAYERS; ++i)
        WriteMatchPlayer(s.players[i], B(B_PLAYERS) + MATCH_PLAYER_BYTES * i);
    PutF32s(B(B_DEFX), s.defX, 22);
    PutF32s(B(B_DEFZ), s.defZ, 22);
    PutI32s(B(B_DEFROLE), s.defRole, 22);
    PutI32s(B(B_DEFWIDE), s.defWide, 22);
    PutI32(B(B_SELECTED), s.selected);
    PutI32s(B(B_LASTSELECTED), s.lastSelected, 2);
    PutU8(B(B_AIMMODE), s.aimMode);
    PutU8(B(B_BALLMARKER), s.ballMarkerShown);
    // Single-byte flags have no byte order, so the array is copied as it stands.
    std::memcpy(B(B_TICKERBUSY), s.tickerBusy, SAVED_TICKER_SLOTS);
    PutF32s(B(B_TICKERX), s.tickerX, SAVED_TICKER_SLOTS);
    WriteMatchBall(s.ball, B(B_BALL));
    PutI32(B(B_BALLOWNER), s.ballOwner);
    PutI32(B(B_LASTTOUCH), s.lastTouch);
    PutI32(B(B_POSSESSION), s.possession);
    PutU8(B(B_KICKOFFPENDING), s.kickOffPending);
    PutI32(B(B_KICKOFFRECEIVER), s.kickOffReceiver);
    PutF32(B(B_NEARESTDIST), s.nearestOpponentDist);
    PutI32(B(B_NEAREST), s.nearestOpponent);
    PutVec3(B(B_LOOKATTARGET), s.lookAtTarget);
    PutVec3(B(B_EYETARGET), s.eyeTarget);
    PutVec3(B(B_PICKPOINT), s.pickPoint);
    PutI32(B(B_PHASE), s.phase);
    PutF32(B(B_PHASETIMER), s.phaseTimer);
    PutF32s(B(B_PHASETIME), s.phaseTime, 4);
    PutI32(B(B_KICKOFFPHASE), s.kickOffPhase);
    PutI32(B(B_CLOCKMIN), s.clockMinutes);
    PutI32(B(B_CLOCKSEC), s.clockSeconds);
    PutI32(B(B_HALF), s.half);
    PutI32(B(B_COINTOSS), s.coinToss);
    std::memcpy(B(B_TICKEREVENTS), s.tickerEventShown, TICKER_EVENT_FLAGS);
    PutI32(B(B_MATCHSTATE), s.matchState);
    PutI32(B(B_PENALTYSPOT), s.penaltySpot);
    PutI32(B(B_RESTARTTEAM), s.restartTeam);
    PutI32(B(B_SETPIECETAKER), s.setPieceTaker);
    PutU8(B(B_RESTARTREADY), s.restartReady);
    PutU8(B(B_RESTARTKICK), s.restartKickPending);
    PutU8(B(B_THROWIN), s.throwIn);
    PutVec3(B(B_RESTARTPOINT), s.restartPoint);
    PutI32(B(B_KEEPAWAYFIRST), s.keepAwayFirst);
    PutI32(B(B_KEEPAWAYEND), s.keepAwayEnd);
    PutF32(B(B_KEEPAWAYRADIUS), s.keepAwayRadius);
    PutU8(B(B_KEEPAWAY), s.keepAway);
    PutU8(B(B_INFOSHOWN), s.infoPanelShown);
    PutF32(B(B_INFOX), s.infoPanelX);
    PutF32(B(B_INFOY), s.infoPanelY);
    for (int i = 0; i < ENTITY_SNAPSHOTS; ++i)
        WriteSnapshot(s.snapshots[i], B(B_SNAPSHOTS) + ENTITY_SNAPSHOT_BYTES * i);
    PutI32(B(B_GAMEMODE), s.gameMode);
    std::memcpy(B(B_TEAMNAMES), s.teamNames, TEAM_NAMES_BYTES);
    for (int t = 0; t < 2; ++t)
        for (int p = 0; p < SQUAD_SIZE; ++p)
            WriteSquadPlayer(s.squads[t][p], B(B_SQUADS) + SQUAD_TEAM_BYTES * t + SQUAD_PLAYER_BYTES * p);
    PutI32s(B(B_TEAMKIT), s.teamKit, 2);
    PutI32(B(B_STOPPAGE), s.stoppageTurns);
    PutI32(B(B_CUPROUND), s.cupRound);
    PutI32s(B(B_POINTS), s.abilityPoints, 2);
    PutI32(B(B_LEAGUEROUND), s.leagueRound);
    for (int r = 0; r < LEAGUE_TEAMS; ++r)
        WriteLeagueTableRow(s.leagueTable[r], B(B_LEAGUETABLE) + LEAGUE_ROW_BYTES * r);
    PutI32(B(B_HUMANS), s.humanPlayers);
    PutI32s(B(B_SUBS), s.substitutions, 2);
    // The two teams' rows lie one after the other in memory, so a pointer to the first element
    // covers both; the block's 128 bytes hold 32 such numbers.
    PutI32s(B(B_BENCHUSED), &s.benchUsed[0][0], 2 * SQUAD_SIZE);
    PutI32s(B(B_INJURIES), s.injuries, 2);
    PutI32(B(B_KICKKIND), s.kickKind);
    PutU8(B(B_KICKACCURATE), s.kickAccurate);
    PutI32(B(B_LASTKICKER), s.lastKicker);
    PutI32s(B(B_PICKORDER), s.pickOrder, 11);
    PutI32(B(B_PICKCURSOR), s.pickCursor);
    PutI32(B(B_MINUTES), s.minutesPerHalf);
    PutU8(B(B_NOSWAP), s.noAbilitySwap);
    // Blocks 74-83: ten reserved int32, written 0 (the memset); a file must hold 0 there.
}

// Reads at fixed offsets with no bounds test, so the caller must have confirmed that the input
// holds SAVED_GAME_BYTES. Nothing is judged here: until Validate accepts the copy, its indexes,
// enums and floats may hold any value and must not be used.
void Decode(const uint8_t* in, SavedGameState* ps)
{
    SavedGameState& s = *ps;
    auto B = [in](int b) { return in + kBlocks[b].m_uOffset; };
    DecodeSaveHeader(B(B_HEADER), &s.header);
    s.lookAt = GetVec3(B(B_LOOKAT));
    s.eye = GetVec3(B(B_EYE));
    GetI32s(B(B_SCORE), s.score, 2);
    s.lastScoringTeam = GetI32(B(B_LASTSCORER));
    GetI32s(B(B_GOALTEAM), s.goalTeam, 3);
    s.lastZone = GetI32(B(B_LASTZONE));
    for (int i = 0; i < MATCH_PLAYERS; ++i)
        DecodeMatchPlayer(B(B_PLAYERS) + MATCH_PLAYER_BYTES * i, &s.players[i]);
    GetF32s(B(B_DEFX), s.defX, 22);
    GetF32s(B(B_DEFZ), s.defZ, 22);
    GetI32s(B(B_DEFROLE), s.defRole, 22);
    GetI32s(B(B_DEFWIDE), s.defWide, 22);
    s.selected = GetI32(B(B_SELECTED));
    GetI32s(B(B_LASTSELECTED), s.lastSelected, 2);
    s.aimMode = GetU8(B(B_AIMMODE));
    s.ballMarkerShown = GetU8(B(B_BALLMARKER));
    std::memcpy(s.tickerBusy, B(B_TICKERBUSY), SAVED_TICKER_SLOTS);
    GetF32s(B(B_TICKERX), s.tickerX, SAVED_TICKER_SLOTS);
    DecodeMatchBall(B(B_BALL), &s.ball);
    s.ballOwner = GetI32(B(B_BALLOWNER));
    s.lastTouch = GetI32(B(B_LASTTOUCH));
    s.possession = GetI32(B(B_POSSESSION));
    s.kickOffPending = GetU8(B(B_KICKOFFPENDING));
    s.kickOffReceiver = GetI32(B(B_KICKOFFRECEIVER));
    s.nearestOpponentDist = GetF32(B(B_NEARESTDIST));
    s.nearestOpponent = GetI32(B(B_NEAREST));
    s.lookAtTarget = GetVec3(B(B_LOOKATTARGET));
    s.eyeTarget = GetVec3(B(B_EYETARGET));
    s.pickPoint = GetVec3(B(B_PICKPOINT));
    s.phase = GetI32(B(B_PHASE));
    s.phaseTimer = GetF32(B(B_PHASETIMER));
    GetF32s(B(B_PHASETIME), s.phaseTime, 4);
    s.kickOffPhase = GetI32(B(B_KICKOFFPHASE));
    s.clockMinutes = GetI32(B(B_CLOCKMIN));
    s.clockSeconds = GetI32(B(B_CLOCKSEC));
    s.half = GetI32(B(B_HALF));
    s.coinToss = GetI32(B(B_COINTOSS));
    std::memcpy(s.tickerEventShown, B(B_TICKEREVENTS), TICKER_EVENT_FLAGS);
    s.matchState = GetI32(B(B_MATCHSTATE));
    s.penaltySpot = GetI32(B(B_PENALTYSPOT));
    s.restartTeam = GetI32(B(B_RESTARTTEAM));
    s.setPieceTaker = GetI32(B(B_SETPIECETAKER));
    s.restartReady = GetU8(B(B_RESTARTREADY));
    s.restartKickPending = GetU8(B(B_RESTARTKICK));
    s.throwIn = GetU8(B(B_THROWIN));
    s.restartPoint = GetVec3(B(B_RESTARTPOINT));
    s.keepAwayFirst = GetI32(B(B_KEEPAWAYFIRST));
    s.keepAwayEnd = GetI32(B(B_KEEPAWAYEND));
    s.keepAwayRadius = GetF32(B(B_KEEPAWAYRADIUS));
    s.keepAway = GetU8(B(B_KEEPAWAY));
    s.infoPanelShown = GetU8(B(B_INFOSHOWN));
    s.infoPanelX = GetF32(B(B_INFOX));
    s.infoPanelY = GetF32(B(B_INFOY));
    for (int i = 0; i < ENTITY_SNAPSHOTS; ++i)
        DecodeSnapshot(B(B_SNAPSHOTS) + ENTITY_SNAPSHOT_BYTES * i, &s.snapshots[i]);
    s.gameMode = GetI32(B(B_GAMEMODE));
    // Copied raw, so a name may lack its terminator at this point; Validate refuses such a file
    // before the name is used as text.
    std::memcpy(s.teamNames, B(B_TEAMNAMES), TEAM_NAMES_BYTES);
    for (int t = 0; t < 2; ++t)
        for (int p = 0; p < SQUAD_SIZE; ++p)
            DecodeSquadPlayer(B(B_SQUADS) + SQUAD_TEAM_BYTES * t + SQUAD_PLAYER_BYTES * p, &s.squads[t][p]);
    GetI32s(B(B_TEAMKIT), s.teamKit, 2);
    s.stoppageTurns = GetI32(B(B_STOPPAGE));
    s.cupRound = GetI32(B(B_CUPROUND));
    GetI32s(B(B_POINTS), s.abilityPoints, 2);
    s.leagueRound = GetI32(B(B_LEAGUEROUND));
    for (int r = 0; r < LEAGUE_TEAMS; ++r)
        DecodeLeagueTableRow(B(B_LEAGUETABLE) + LEAGUE_ROW_BYTES * r, &s.leagueTable[r]);
    s.humanPlayers = GetI32(B(B_HUMANS));
    GetI32s(B(B_SUBS), s.substitutions, 2);
    GetI32s(B(B_BENCHUSED), &s.benchUsed[0][0], 2 * SQUAD_SIZE);
    GetI32s(B(B_INJURIES), s.injuries, 2);
    s.kickKind = GetI32(B(B_KICKKIND));
    s.kickAccurate = GetU8(B(B_KICKACCURATE));
    s.lastKicker = GetI32(B(B_LASTKICKER));
    GetI32s(B(B_PICKORDER), s.pickOrder, 11);
    s.pickCursor = GetI32(B(B_PICKCURSOR));
    s.minutesPerHalf = GetI32(B(B_MINUTES));
    s.noAbilitySwap = GetU8(B(B_NOSWAP));
    // Kept only so that Validate can insist on zero in each of them.
    for (int i = 0; i < SAVED_GAME_BLOCKS - B_RESERVED_FIRST; ++i)
        s.reserved[i] = GetI32(B(B_RESERVED_FIRST + i));
}

// ---- The live game and the staging copy ----

void Capture(SavedGameState* ps)
{
    // The copies below take their length from the staging member, so each staged array must have
    // the same element type and count as the global it mirrors.
    SavedGameState& s = *ps;
    const MatchSaveLinks& L = g_MatchSaveLinks;
    // Taken as it stands: SaveGame has just filled it with the slot, the time and the mode.
    s.header = g_SaveHeader;
    s.lookAt = FromVec(g_vLookAt);
    s.eye = FromVec(g_vEye);
    std::memcpy(s.score, g_aiScore, sizeof s.score);
    s.lastScoringTeam = g_iLastScoringTeam;
    std::memcpy(s.goalTeam, g_aiGoalTeam, sizeof s.goalTeam);
    s.lastZone = g_iLastZone;
    std::memcpy(s.players, g_aPlayer, sizeof s.players);
    std::memcpy(s.defX, g_afDefaultFormationX, sizeof s.defX);
    std::memcpy(s.defZ, g_afDefaultFormationZ, sizeof s.defZ);
    std::memcpy(s.defRole, g_aiDefaultRole, sizeof s.defRole);
    std::memcpy(s.defWide, g_aiDefaultWide, sizeof s.defWide);
    s.selected = g_iSelectedPlayer;
    std::memcpy(s.lastSelected, g_aiLastSelected, sizeof s.lastSelected);
    s.aimMode = g_bAimMode;
    // Values owned by other parts of the match are reached through links that may be null. A
    // missing one is saved as 0, which the flag check accepts on loading.
    s.ballMarkerShown = L.pbBallMarkerShown ? *L.pbBallMarkerShown : 0;
    std::memcpy(s.tickerBusy, g_abTickerBusy, sizeof s.tickerBusy);
    std::memcpy(s.tickerX, g_afTickerX, sizeof s.tickerX);
    s.ball = g_Ball;
    s.ballOwner = g_iBallOwner;
    s.lastTouch = g_iLastTouch;
    s.possession = g_iPossession;
    s.kickOffPending = g_bKickOffPending;
    s.kickOffReceiver = g_iKickOffReceiver;
    s.nearestOpponentDist = g_fNearestOpponentDist;
    s.nearestOpponent = g_iNearestOpponent;
    s.lookAtTarget = FromLink(L.pfLookAtTarget);
    s.eyeTarget = FromLink(L.pfEyeTarget);
    s.pickPoint = FromLink(L.pfPickPoint);
    s.phase = g_iPhase;
    s.phaseTimer = g_fPhaseTimer;
    std::memcpy(s.phaseTime, g_afPhaseTime, sizeof s.phaseTime);
    s.kickOffPhase = g_iKickOffPhase;
    s.clockMinutes = g_iClockMinutes;
    s.clockSeconds = g_iClockSeconds;
    s.half = g_iHalf;
    s.coinToss = g_iCoinToss;
    if (L.pabTickerEventShown)
        std::memcpy(s.tickerEventShown, L.pabTickerEventShown, TICKER_EVENT_FLAGS);
    else
        std::memset(s.tickerEventShown, 0, TICKER_EVENT_FLAGS);
    s.matchState = g_iMatchState;
    s.penaltySpot = g_iPenaltySpot;
    s.restartTeam = g_iRestartTeam;
    s.setPieceTaker = g_iSetPieceTaker;
    s.restartReady = g_bRestartReady;
    s.restartKickPending = g_bRestartKickPending;
    s.throwIn = g_bThrowIn;
    s.restartPoint = FromVec(g_vRestartPoint);
    s.keepAwayFirst = g_iKeepAwayFirst;
    s.keepAwayEnd = g_iKeepAwayEnd;
    s.keepAwayRadius = g_fKeepAwayRadius;
    s.keepAway = g_bKeepAway;
    s.infoPanelShown = L.pbInfoPanelShown ? *L.pbInfoPanelShown : 0;
    s.infoPanelX = L.pfInfoPanelX ? *L.pfInfoPanelX : 0.0f;
    s.infoPanelY = L.pfInfoPanelY ? *L.pfInfoPanelY : 0.0f;
    // Copies the packed table, not the models themselves. Without a PackEntitySnapshots call just
    // before, the file would hold the poses of an earlier save or load.
    std::memcpy(s.snapshots, g_aEntitySnapshot, sizeof s.snapshots);
    s.gameMode = g_iGameMode;
    std::memcpy(s.teamNames, g_aszTeamName, sizeof s.teamNames);
    std::memcpy(s.squads, g_aSquad, sizeof s.squads);
    std::memcpy(s.teamKit, g_aiTeamKit, sizeof s.teamKit);
    s.stoppageTurns = g_iStoppageTurns;
    s.cupRound = g_iCupRound;
    std::memcpy(s.abilityPoints, g_aiAbilityPoints, sizeof s.abilityPoints);
    s.leagueRound = g_iLeagueRound;
    std::memcpy(s.leagueTable, g_aLeagueTable, sizeof s.leagueTable);
    s.humanPlayers = g_iHumanPlayers;
    std::memcpy(s.substitutions, g_aiSubstitutions, sizeof s.substitutions);
    std::memcpy(s.benchUsed, g_aiBenchUsed, sizeof s.benchUsed);
    std::memcpy(s.injuries, g_aiInjuries, sizeof s.injuries);
    s.kickKind = g_iKickKind;
    s.kickAccurate = g_bKickAccurate;
    s.lastKicker = g_iLastKicker;
    std::memcpy(s.pickOrder, g_aiPickOrder, sizeof s.pickOrder);
    s.pickCursor = g_iPickCursor;
    s.minutesPerHalf = g_iMinutesPerHalf;
    s.noAbilitySwap = g_bNoAbilitySwap;
}

// Overwrites the live match without any test of its own, so it may be given only a state that
// Validate has accepted. Nothing in it can fail halfway, which keeps a load all or nothing.
void Commit(const SavedGameState& s)
{
    const MatchSaveLinks& L = g_MatchSaveLinks;
    g_SaveHeader = s.header;
    g_vLookAt = ToVec(s.lookAt);
    g_vEye = ToVec(s.eye);
    std::memcpy(g_aiScore, s.score, sizeof s.score);
    g_iLastScoringTeam = s.lastScoringTeam;
    std::memcpy(g_aiGoalTeam, s.goalTeam, sizeof s.goalTeam);
    g_iLastZone = s.lastZone;
    // The players, and the ball further down, must be in place before UnpackEntitySnapshots, which
    // finds the models through their numbers.
    std::memcpy(g_aPlayer, s.players, sizeof s.players);
    std::memcpy(g_afDefaultFormationX, s.defX, sizeof s.defX);
    std::memcpy(g_afDefaultFormationZ, s.defZ, sizeof s.defZ);
    std::memcpy(g_aiDefaultRole, s.defRole, sizeof s.defRole);
    std::memcpy(g_aiDefaultWide, s.defWide, sizeof s.defWide);
    g_iSelectedPlayer = s.selected;
    std::memcpy(g_aiLastSelected, s.lastSelected, sizeof s.lastSelected);
    g_bAimMode = s.aimMode;
    if (L.pbBallMarkerShown)
        *L.pbBallMarkerShown = s.ballMarkerShown;
    std::memcpy(g_abTickerBusy, s.tickerBusy, sizeof s.tickerBusy);
    std::memcpy(g_afTickerX, s.tickerX, sizeof s.tickerX);
    g_Ball = s.ball;
    g_iBallOwner = s.ballOwner;
    g_iLastTouch = s.lastTouch;
    g_iPossession = s.possession;
    g_bKickOffPending = s.kickOffPending;
    g_iKickOffReceiver = s.kickOffReceiver;
    g_fNearestOpponentDist = s.nearestOpponentDist;
    g_iNearestOpponent = s.nearestOpponent;
    ToLink(L.pfLookAtTarget, s.lookAtTarget);
    ToLink(L.pfEyeTarget, s.eyeTarget);
    ToLink(L.pfPickPoint, s.pickPoint);
    g_iPhase = s.phase;
    g_fPhaseTimer = s.phaseTimer;
    std::memcpy(g_afPhaseTime, s.phaseTime, sizeof s.phaseTime);
    g_iKickOffPhase = s.kickOffPhase;
    g_iClockMinutes = s.clockMinutes;
    g_iClockSeconds = s.clockSeconds;
    g_iHalf = s.half;
    g_iCoinToss = s.coinToss;
    if (L.pabTickerEventShown)
        std::memcpy(L.pabTickerEventShown, s.tickerEventShown, TICKER_EVENT_FLAGS);
    g_iMatchState = s.matchState;
    g_iPenaltySpot = s.penaltySpot;
    g_iRestartTeam = s.restartTeam;
    g_iSetPieceTaker = s.setPieceTaker;
    g_bRestartReady = s.restartReady;
    g_bRestartKickPending = s.restartKickPending;
    g_bThrowIn = s.throwIn;
    g_vRestartPoint = ToVec(s.restartPoint);
    g_iKeepAwayFirst = s.keepAwayFirst;
    g_iKeepAwayEnd = s.keepAwayEnd;
    g_fKeepAwayRadius = s.keepAwayRadius;
    g_bKeepAway = s.keepAway;
    if (L.pbInfoPanelShown)
        *L.pbInfoPanelShown = s.infoPanelShown;
    if (L.pfInfoPanelX)
        *L.pfInfoPanelX = s.infoPanelX;
    if (L.pfInfoPanelY)
        *L.pfInfoPanelY = s.infoPanelY;
    std::memcpy(g_aEntitySnapshot, s.snapshots, sizeof s.snapshots);
    // Moves the scene's models to the restored poses. It reads the model numbers from g_aPlayer
    // and g_Ball and the poses from g_aEntitySnapshot, so it has to follow all three copies.
    UnpackEntitySnapshots();
    g_iGameMode = s.gameMode;
    std::memcpy(g_aszTeamName, s.teamNames, sizeof s.teamNames);
    std::memcpy(g_aSquad, s.squads, sizeof s.squads);
    std::memcpy(g_aiTeamKit, s.teamKit, sizeof s.teamKit);
    g_iStoppageTurns = s.stoppageTurns;
    g_iCupRound = s.cupRound;
    std::memcpy(g_aiAbilityPoints, s.abilityPoints, sizeof s.abilityPoints);
    g_iLeagueRound = s.leagueRound;
    std::memcpy(g_aLeagueTable, s.leagueTable, sizeof s.leagueTable);
    g_iHumanPlayers = s.humanPlayers;
    std::memcpy(g_aiSubstitutions, s.substitutions, sizeof s.substitutions);
    std::memcpy(g_aiBenchUsed, s.benchUsed, sizeof s.benchUsed);
    std::memcpy(g_aiInjuries, s.injuries, sizeof s.injuries);
    g_iKickKind = s.kickKind;
    g_bKickAccurate = s.kickAccurate;
    g_iLastKicker = s.lastKicker;
    std::memcpy(g_aiPickOrder, s.pickOrder, sizeof s.pickOrder);
    g_iPickCursor = s.pickCursor;
    g_iMinutesPerHalf = s.minutesPerHalf;
    g_bNoAbilitySwap = s.noAbilitySwap;
}

// ---- Checks ----

// A float from the file shown as a whole number (NaN, infinities and huge values as 0, never a
// conversion that cannot be made).
long Whole(float f) { return (std::isfinite(f) && std::fabs(f) < 1e9f) ? static_cast<long>(f) : 0; }

// Records the reason and always returns false, so a check can end with return Refuse(...). A half
// of 4 gives the text "saved game: bad half (4)".
bool Refuse(const char* what, long value)
{
    std::string text = std::string("saved game: bad ") + what + " (" + std::to_string(value) + ")";
    CopyName(g_szSavedGameError, sizeof g_szSavedGameError, text.c_str());
    DebugPrintf("%s; nothing loaded\n", g_szSavedGameError);
    return false;
}

// Both ends belong to the range, so a bound on an array index has to be the count less one.
bool In(long v, long lo, long hi) { return v >= lo && v <= hi; }
// Generous room around the pitch (120 by 85) for positions, camera points included.
constexpr float POSITION_LIMIT = 5000.0f;
// For numbers that are not positions. The sign is not limited, so values that must not be negative
// get a further test where they are used.
bool SaneF(float f) { return std::isfinite(f) && std::fabs(f) <= MATCH_IO_FLOAT_LIMIT; }
// Tests each component alone: 5000 passes, anything beyond it in either direction does not, nor do
// NaN and infinities.
bool SaneVec(const Vec3& v)
{
    for (float f : v.v)
        if (!std::isfinite(f) || std::fabs(f) > POSITION_LIMIT)
            return false;
    return true;
}
// Any byte but 0 and 1 is refused, so code that compares a flag with 1 and code that tests it for
// non-zero agree after a load.
bool Flag(uint8_t b) { return b <= 1; }
// Limits in seconds: one for the length of a phase, the larger one for the running timer, which
// may pass the end of a phase.
constexpr float PHASE_TIME_LIMIT = 60.0f;
constexpr float PHASE_TIMER_LIMIT = 600.0f;
// Searches no further than cap, so it can be used on a field that has no terminator, where strlen
// would run past the end.
bool Terminated(const char* s, size_t cap) { return std::memchr(s, 0, cap) != nullptr; }
// Bytes the game always writes as zero (it keeps nothing there to write back).
bool Zero(const void* p, size_t n)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return std::all_of(b, b + n, [](uint8_t c) { return c == 0; });
}

// The file's model numbers against the ones the scene has, or will have, made.
bool SceneModelsMatch(const SavedGameState& s, const SceneModels& m)
{
    // Commit takes over the file's model numbers and UnpackEntitySnapshots then writes positions
    // into those pool entries. With numbers from another scene it would move unrelated models, so
    // each player's body and number model must match exactly.
    for (int i = 0; i < MATCH_PLAYERS; ++i)
        if (s.players[i].m_iModel != m.player[i] || s.players[i].m_iNumberModel != m.number[i])
            return Refuse("player model (not this scene's)", i);
    if (s.ball.m_iModel != m.ball || s.ball.m_iMarkerModel != m.marker)
        return Refuse("ball model (not this scene's)", s.ball.m_iModel);
    return true;
}

// Stops at the first bad value and leaves its name and number in g_szSavedGameError. A null
// pModels skips the comparison with a scene but keeps every other check. Since Commit copies
// without looking, a range missing here is missing everywhere.
bool Validate(const SavedGameState& s, const SceneModels* pModels)
{
    // The header carries its own copy of the mode, which the slot list shows, beside the game mode
    // block tested further down. Each is checked for itself.
    if (!In(s.header.m_iGameMode, 0, 2))
        return Refuse("header game mode", s.header.m_iGameMode);
    if (!SaneVec(s.lookAt) || !SaneVec(s.eye) || !SaneVec(s.lookAtTarget) || !SaneVec(s.eyeTarget) ||
        !SaneVec(s.pickPoint) || !SaneVec(s.restartPoint))
        return Refuse("camera or restart point", 0);
    for (int t = 0; t < 2; ++t)
        if (!In(s.score[t], 0, 10000))
            return Refuse("score", s.score[t]);
    if (!In(s.lastScoringTeam, -1, 1))
        return Refuse("last scoring team", s.lastScoringTeam);
    for (int i = 0; i < 3; ++i)
        if (!In(s.goalTeam[i], 0, 1))
            return Refuse("goal team", s.goalTeam[i]);
    if (!In(s.lastZone, 0, 100))
        return Refuse("zone", s.lastZone);
    for (int i = 0; i < MATCH_PLAYERS; ++i) {
        const MatchPlayer& p = s.players[i];
        // The reason is taken from g_szMatchIoError and wrapped in this file's wording; the number
        // reported is the player's index.
        if (!ValidateMatchPlayer(p))
            return Refuse(g_szMatchIoError, i);
        if (p.m_iSide == 1)
            return Refuse("player side", p.m_iSide);
    }
    for (int i = 0; i < 22; ++i) {
        if (!IsFormationPlaceOnPitch(s.defX[i], s.defZ[i]))
            return Refuse("default formation", i);
        if (!In(s.defRole[i], ROLE_GOALKEEPER, ROLE_FORWARD) || !In(s.defWide[i], 0, 1))
            return Refuse("default role or wing", i);
    }
    // A plain index from 0, unlike the references checked below, which count from 1 and keep 0 for
    // nobody.
    if (!In(s.selected, 0, MATCH_PLAYERS - 1))
        return Refuse("selected player", s.selected);
    for (int t = 0; t < 2; ++t)
        if (!In(s.lastSelected[t], 0, MATCH_PLAYERS - 1))
            return Refuse("last selected player", s.lastSelected[t]);
    if (!Flag(s.aimMode) || !Flag(s.ballMarkerShown) || !Flag(s.kickOffPending) || !Flag(s.restartReady) ||
        !Flag(s.restartKickPending) || !Flag(s.throwIn) || !Flag(s.keepAway) || !Flag(s.infoPanelShown) ||
        !Flag(s.kickAccurate) || !Flag(s.noAbilitySwap))
        return Refuse("flag", 0);
    for (int i = 0; i < SAVED_TICKER_SLOTS; ++i)
        if (!Flag(s.tickerBusy[i]) || !SaneF(s.tickerX[i]))
            return Refuse("ticker slot", i);
    for (int i = 0; i < TICKER_EVENT_FLAGS; ++i)
        if (!Flag(s.tickerEventShown[i]))
            return Refuse("ticker flag", i);
    if (!ValidateMatchBall(s.ball))
        return Refuse(g_szMatchIoError, 0);
    // SceneModelsMatch has already recorded its reason, so only the failure is passed on.
    if (pModels && !SceneModelsMatch(s, *pModels))
        return false;
    // Players held as index + 1, 0 none.
    const int32_t refs[] = {s.ballOwner, s.lastTouch, s.kickOffReceiver, s.setPieceTaker};
    // The upper bound is MATCH_PLAYERS itself and not one less, because the last player is stored
    // as his index plus one.
    for (int32_t r : refs)
        if (!In(r, 0, MATCH_PLAYERS))
            return Refuse("player reference", r);
    // 0 while nobody has the ball: the kick-off set-up and the walk back after a goal.
    if (!In(s.possession, 0, POSSESSION_B))
        return Refuse("possession", s.possession);
    // SaneF lets negative numbers through, so a distance needs the second test.
    if (!SaneF(s.nearestOpponentDist) || s.nearestOpponentDist < 0.0f)
        return Refuse("nearest opponent distance", 0);
    // PLAYER_NONE is a permitted value here and means that there is no such player.
    if (!In(s.nearestOpponent, 0, PLAYER_NONE) || !In(s.lastKicker, 0, PLAYER_NONE))
        return Refuse("opponent or kicker", s.nearestOpponent);
    if (!In(s.phase, PHASE_A_PLANS, PHASE_B_MOVES))
        return Refuse("phase", s.phase);
    // The timer and the phase lengths decide when a stretch of the turn ends: a length of a day
    // (or a timer that starts a day below zero) would hold the match in one phase for good. The
    // game's own lengths are a quarter of a second and one second; its timer never goes below
    // zero nor far past a length and the ball's overtime.
    if (!std::isfinite(s.phaseTimer) || s.phaseTimer < 0.0f || s.phaseTimer > PHASE_TIMER_LIMIT)
        return Refuse("phase timer", Whole(s.phaseTimer));
    // A length must be above zero: 0 is refused, 0.25 and 1 pass, and so does 60 itself.
    for (float t : s.phaseTime)
        if (!std::isfinite(t) || t <= 0.0f || t > PHASE_TIME_LIMIT)
            return Refuse("phase time", Whole(t));
    // A half can be started only from a planning phase, so the two moving phases are refused
    // although they are valid for the current phase.
    if (s.kickOffPhase != PHASE_A_PLANS && s.kickOffPhase != PHASE_B_PLANS)
        return Refuse("kick-off phase", s.kickOffPhase);
    if (!In(s.clockMinutes, 0, 100000) || !In(s.clockSeconds, 0, 59))
        return Refuse("clock", s.clockMinutes);
    if (!In(s.half, 1, 3))
        return Refuse("half", s.half);
    if (!In(s.coinToss, 0, 1))
        return Refuse("coin toss", s.coinToss);
    // 5 lies between the first and the last state but is not accepted, so it is excluded by hand.
    if (!In(s.matchState, STATE_OPEN_PLAY, STATE_FOUL) || s.matchState == 5)
        return Refuse("match state", s.matchState);
    if (s.penaltySpot != 0 && s.penaltySpot != 213 && s.penaltySpot != 214)
        return Refuse("penalty spot", s.penaltySpot);
    if (!In(s.restartTeam, 0, 1))
        return Refuse("restart team", s.restartTeam);
    // The range runs from first up to, but not including, end. Equal values such as 0 and 0 give
    // an empty range and pass, and end may be MATCH_PLAYERS, one past the last index.
    if (!(0 <= s.keepAwayFirst && s.keepAwayFirst <= s.keepAwayEnd && s.keepAwayEnd <= MATCH_PLAYERS))
        return Refuse("keep-away range", s.keepAwayFirst);
    if (!SaneF(s.keepAwayRadius) || !SaneF(s.infoPanelX) || !SaneF(s.infoPanelY))
        return Refuse("keep-away radius or panel place", 0);
    for (int i = 0; i < ENTITY_SNAPSHOTS; ++i) {
        const EntitySnapshot& e = s.snapshots[i];
        if (!SaneVec(Vec3{{e.m_vPosition[0], e.m_vPosition[1], e.m_vPosition[2]}}) || !SaneF(e.m_fHeading))
            return Refuse("model position", i);
        // Packing leaves these bytes zero, so anything else did not come from SaveGame.
        if (!Zero(e.m_abReserved16, sizeof e.m_abReserved16) || !Zero(e.m_abReserved296, sizeof e.m_abReserved296))
            return Refuse("reserved snapshot bytes", i);
        if (i == ENTITY_SNAPSHOTS - 1) {
            // The ball's record holds only its place: the rest is written as zero.
            if (e.m_iAnimation != 0 || !Zero(e.m_aiFrame, sizeof e.m_aiFrame) || !Zero(e.m_aiNextFrame, sizeof e.m_aiNextFrame) ||
                !Zero(e.m_afBlend, sizeof e.m_afBlend) || !Zero(e.m_afTime, sizeof e.m_afTime))
                return Refuse("ball animation fields", i);
            // The ball's fields are known to be zero by now, so the animation checks that follow
            // are for players alone.
            continue;
        }
        if (!In(e.m_iAnimation, 0, MORPH_SLOTS - 1))
            return Refuse("animation slot", e.m_iAnimation);
        // Every slot is tested, not just the one in m_iAnimation, because UnpackEntitySnapshots
        // copies all of them into the model.
        for (int k = 0; k < SNAPSHOT_ANIM_SLOTS; ++k) {
            // Both numbers must be below MORPH_MAX_FRAMES. The message shows the current frame
            // even when the next one is the cause.
            if (!In(e.m_aiFrame[k], 0, MORPH_MAX_FRAMES - 1) || !In(e.m_aiNextFrame[k], 0, MORPH_MAX_FRAMES - 1))
                return Refuse("animation frame", e.m_aiFrame[k]);
            // The weight between two frames: 0 and 1 are both accepted, and the isfinite test is
            // needed because NaN would slip past the two comparisons.
            if (!std::isfinite(e.m_afBlend[k]) || e.m_afBlend[k] < 0.0f || e.m_afBlend[k] > 1.0f)
                return Refuse("animation blend", k);
            if (!SaneF(e.m_afTime[k]) || e.m_afTime[k] < 0.0f)
                return Refuse("animation time", k);
        }
    }
    if (!In(s.gameMode, 0, 2))
        return Refuse("game mode", s.gameMode);
    for (int t = 0; t < 2; ++t)
        if (!Terminated(s.teamNames[t], TEAM_NAME_LEN))
            return Refuse("team name (no terminator)", t);
    for (int t = 0; t < 2; ++t)
        for (int p = 0; p < SQUAD_SIZE; ++p) {
            if (!ValidateSquadPlayer(s.squads[t][p]))
                return Refuse(g_szMatchIoError, p);
            if (!AreSquadValuesInRange(s.squads[t][p]))
                return Refuse("squad value beyond its column", p);
        }
    // Against the kit list as it is now (LoadGame scans it first).
    for (int t = 0; t < 2; ++t)
        if (!IsValidKit(s.teamKit[t]))
            return Refuse("kit", s.teamKit[t]);
    if (!In(s.stoppageTurns, 0, 100000))
        return Refuse("stoppage turns", s.stoppageTurns);
    if (!In(s.cupRound, 0, CUP_ROUNDS - 1))
        return Refuse("cup round", s.cupRound);
    // The lower bound is one step below zero, so a balance that has gone under by a single step
    // still loads.
    for (int t = 0; t < 2; ++t)
        if (!In(s.abilityPoints[t], -POINTS_PER_STEP, 1000000))
            return Refuse("ability points", s.abilityPoints[t]);
    // Unlike the cup round, this may equal the number of rounds, so the league allows one value
    // more than it has rounds.
    if (!In(s.leagueRound, 0, LEAGUE_ROUNDS))
        return Refuse("league round", s.leagueRound);
    for (int r = 0; r < LEAGUE_TEAMS; ++r)
        if (!ValidateLeagueTableRow(s.leagueTable[r]))
            return Refuse(g_szMatchIoError, r);
    if (!In(s.humanPlayers, 1, 2))
        return Refuse("human players", s.humanPlayers);
    for (int t = 0; t < 2; ++t) {
        if (!In(s.substitutions[t], 0, 3) || !In(s.injuries[t], 0, TEAM_SIZE))
            return Refuse("substitutions or injuries", s.substitutions[t]);
        for (int p = 0; p < SQUAD_SIZE; ++p)
            if (!In(s.benchUsed[t][p], 0, 1))
                return Refuse("bench slot used", s.benchUsed[t][p]);
    }
    if (!In(s.kickKind, -1, 5))
        return Refuse("kick kind", s.kickKind);
    for (int32_t p : s.pickOrder)
        if (!In(p, 0, PLAYER_NONE))
            return Refuse("pick order", p);
    // An index into the 11 entries of pickOrder, hence 10 as the highest value.
    if (!In(s.pickCursor, 0, 10))
        return Refuse("pick cursor", s.pickCursor);
    if (!In(s.minutesPerHalf, 3, 45))
        return Refuse("minutes per half", s.minutesPerHalf);
    // The number reported is the block's place in the table: a bad second word is shown as 75.
    for (int i = 0; i < SAVED_GAME_BLOCKS - B_RESERVED_FIRST; ++i)
        if (s.reserved[i] != 0)
            return Refuse("reserved word", B_RESERVED_FIRST + i);
    return true;
}

// Commit changes the globals without redrawing the banner, score, clock, markers and phase text.
// This brings them into line and must run after it, as it reads the restored values.
void RefreshMatchDisplay()
{
    ShowStateBanner();
    MATCH_SINK(pfnShowScore);
    UpdateClockText();
    SinkPlaceAllNumberMarkers(1);
    SinkUpdatePathMarkers(0);
    SinkShowPhaseText();
    MATCH_SINK(pfnShowSelectionMarker, g_iSelectedPlayer);
}

}  // namespace

// ---- Snapshots of the models ------------------------------------------------------------------

static bool IsPoolIndex(int i) { return i >= 0 && i < MAX_MODEL_INSTANCES; }

// Copies poses from the model pool to g_aEntitySnapshot, with a record for each player in player
// order and the ball's in the last place. It has to run before Capture, which reads only that
// table.
void PackEntitySnapshots()
{
    // Clears the records of players without a model, the reserved bytes and the ball's animation
    // fields. Validate insists on zero in the last two, so without this the file could be refused
    // on loading.
    std::memset(g_aEntitySnapshot, 0, sizeof g_aEntitySnapshot);
    for (int i = 0; i < MATCH_PLAYERS; ++i) {
        int m = g_aPlayer[i].m_iModel;
        // A number outside the pool means no model to read; the player's record then stays all
        // zero.
        if (!IsPoolIndex(m))
            continue;
        const ModelInstance& r = g_aModelInstances[m];
        EntitySnapshot& e = g_aEntitySnapshot[i];
        e.m_vPosition[0] = r.m_vPos.x;
        e.m_vPosition[1] = r.m_vPos.y;
        e.m_vPosition[2] = r.m_vPos.z;
        // Only the turn about the vertical axis is kept; the other two angles are not part of a
        // snapshot.
        e.m_fHeading = r.m_vRot.y;
        e.m_iAnimation = r.m_iMorphSlot;
        for (int k = 0; k < SNAPSHOT_ANIM_SLOTS; ++k) {
            e.m_aiFrame[k] = r.m_aiFrame[k];
            e.m_aiNextFrame[k] = r.m_aiNextFrame[k];
            e.m_afBlend[k] = r.m_afBlend[k];
            e.m_afTime[k] = r.m_afTime[k];
        }
    }
    // Place and heading are all that is stored for the ball. Adding animation here would make
    // Validate refuse the file.
    if (IsPoolIndex(g_Ball.m_iModel)) {
        const ModelInstance& r = g_aModelInstances[g_Ball.m_iModel];
        EntitySnapshot& e = g_aEntitySnapshot[ENTITY_SNAPSHOTS - 1];
        e.m_vPosition[0] = r.m_vPos.x;
        e.m_vPosition[1] = r.m_vPos.y;
        e.m_vPosition[2] = r.m_vPos.z;
        e.m_fHeading = r.m_vRot.y;
    }
}

// The reverse of PackEntitySnapshots. The model numbers in g_aPlayer and g_Ball decide which pool
// entries are written, so they must already be those of the current scene.
void UnpackEntitySnapshots()
{
    for (int i = 0; i < MATCH_PLAYERS; ++i) {
        int m = g_aPlayer[i].m_iModel;
        if (!IsPoolIndex(m))
            continue;
        ModelInstance& r = g_aModelInstances[m];
        const EntitySnapshot& e = g_aEntitySnapshot[i];
        r.m_vPos = D3DXVECTOR3(e.m_vPosition[0], e.m_vPosition[1], e.m_vPosition[2]);
        // The other two angles keep what the live model has, as the file holds nothing for them.
        r.m_vRot.y = e.m_fHeading;
        r.m_iMorphSlot = e.m_iAnimation;
        for (int k = 0; k < SNAPSHOT_ANIM_SLOTS; ++k) {
            r.m_aiFrame[k] = e.m_aiFrame[k];
            r.m_aiNextFrame[k] = e.m_aiNextFrame[k];
            r.m_afBlend[k] = e.m_afBlend[k];
            r.m_afTime[k] = e.m_afTime[k];
        }
        // This flag is not in the snapshot, so it is set to 0 and does not keep the value the
        // model had before the load.
        r.m_bMorph = 0;
        // The position and angle were written straight into the instance, so it is marked as moved
        // once they are final.
        MarkModelMoved(&r);
    }
    if (IsPoolIndex(g_Ball.m_iModel)) {
        ModelInstance& r = g_aModelInstances[g_Ball.m_iModel];
        const EntitySnapshot& e = g_aEntitySnapshot[ENTITY_SNAPSHOTS - 1];
        r.m_vPos = D3DXVECTOR3(e.m_vPosition[0], e.m_vPosition[1], e.m_vPosition[2]);
        r.m_vRot.y = e.m_fHeading;
        MarkModelMoved(&r);
    }
    // Comes last because the marker's place depends on the ball, which has only now been moved.
    PlaceBallMarker();
}

// ---- Whole files -------------------------------------------------------------------------------

void WriteSavedGame(uint8_t* out)
{
    // The header and the snapshots must be up to date before this; SaveGame sees to both. The
    // caller's buffer has to hold SAVED_GAME_BYTES.
    Capture(&s_Captured);
    Encode(s_Captured, out);
}

// Leaves the decoded file in s_Decoded, where ReadSavedGame picks it up after a pass. The live
// match is not touched, so it can run from a menu.
bool CheckSavedGame(const uint8_t* data, size_t size, const SceneModels* pModels)
{
    // Decode reads at fixed offsets, so the size must be exactly right beforehand: 23923 and 23925
    // bytes are both refused. Missing data is reported as size 0.
    if (!data || size != SAVED_GAME_BYTES)
        return Refuse("size", (long)(data ? size : 0));
    Decode(data, &s_Decoded);
    if (!Validate(s_Decoded, pModels))
        return false;
    g_szSavedGameError[0] = 0;
    return true;
}

// Checks and commits in one call. With bCheckModels false the model numbers are accepted without
// comparing them with the scene; the remaining checks still apply.
bool ReadSavedGame(const uint8_t* data, size_t size, bool bCheckModels)
{
    SceneModels live;
    LiveSceneModels(&live);
    if (!CheckSavedGame(data, size, bCheckModels ? &live : nullptr))
        return false;
    // s_Decoded still holds the file just checked, as nothing runs between the check and this
    // line.
    Commit(s_Decoded);
    return true;
}

// Returns 1 when the file was written, otherwise 0. The order matters: the header and the
// snapshots are refreshed first because WriteSavedGame only copies what those globals hold.
int SaveGame(int slot)
{
    char name[64];
    // Also guards the array below: a slot outside 0-9 leaves here and never indexes
    // g_abSaveFailed.
    if (!SlotFileName(slot, "sav", name, sizeof name))
        return 0;
    FillSaveHeader(&g_SaveHeader, slot, g_bInMatch, g_iGameMode);
    PackEntitySnapshots();
    // Static to keep some 24 KB off the stack; Encode clears it on each use.
    static uint8_t s_abFile[SAVED_GAME_BYTES];
    WriteSavedGame(s_abFile);
    if (!WriteFileAtomic(name, s_abFile, sizeof s_abFile)) {
        DebugPrintf("Saved game: slot %d could not be written; the old file is kept\n", slot);
        // Lets the slot list say that this save failed, next to the description of the file still
        // in the slot.
        g_abSaveFailed[slot] = 1;
        return 0;
    }
    g_abSaveFailed[slot] = 0;
    return 1;
}

// The slot's file whole (one byte more than a saved game, so a longer file shows), with the kit
// list scanned first: the file's kits are checked against it.
static bool ReadSlotFile(int slot, std::vector<uint8_t>* pBytes)
{
    char name[64];
    if (!SlotFileName(slot, "sav", name, sizeof name))
        return false;
    ScanKitFiles();
    // Reads at most 23925 bytes. A longer file therefore arrives one byte too large and fails the
    // size check, without being read to its end.
    if (!ReadWholeFile(name, *pBytes, SAVED_GAME_BYTES + 1)) {
        DebugPrintf("Saved game: slot %d could not be opened\n", slot);
        return false;
    }
    return true;
}

// Used by the load screen before the match scene exists, so the model numbers are predicted and
// not taken from live models. It changes no match state, and LoadGame repeats the checks when the
// match starts.
bool CheckSavedGameSlot(int slot)
{
    // The match loads the file into the scene it has just set up: the models it will make, in
    // their fixed order after the level's placed objects, are the ones the file must name.
    SceneModels expected;
    SceneModelsAfter(CountLevelObjects(LEVEL_PLACEMENT_FILE), &expected);
    std::vector<uint8_t> bytes;
    // The file is checked only if it could be read. A file that cannot be opened gives false
    // without a new text in g_szSavedGameError.
    return ReadSlotFile(slot, &bytes) && CheckSavedGame(bytes.data(), bytes.size(), &expected);
}

// Returns 1 after a full load. On 0 the match state is as before, though the kit list has been
// scanned again.
int LoadGame(int slot)
{
    std::vector<uint8_t> bytes;
    // Passing true compares the file's models with those of the live scene, so the scene must be
    // set up before this call.
    if (!ReadSlotFile(slot, &bytes) || !ReadSavedGame(bytes.data(), bytes.size(), true))
        return 0;
    // Reached only after a commit, so a refused file causes no redraw.
    RefreshMatchDisplay();
    return 1;
}

// LoadGame with its 0 or 1 turned into a bool, for a caller that expects one.
bool LoadGameHook(int slot) { return LoadGame(slot) != 0; }
