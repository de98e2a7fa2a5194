// Byte-exact little-endian readers and writers of the match and squad records.
#include "Game/match/sim/match_io.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Game/match/sim/match_state.h"
#include "engine/core/model_instance.h"
#include "platform/win/debug.h"

// Model numbers in a record index the engine's instance pool.
static_assert(MODEL_POOL_SIZE == MAX_MODEL_INSTANCES, "the readers check model numbers against the pool");

// Turns match, squad and league records into fixed byte layouts and back, field by field at named
// offsets, so the layout does not depend on how the compiler pads a struct. Data coming in is
// checked for its exact size, decoded into a scratch copy and validated before it replaces live
// data, so a refused read leaves the old values standing. The decoders check nothing themselves;
// the validators must run before a decoded record is used. A refusal leaves its reason in this
// text and a finished read empties it.
char g_szMatchIoError[160];

// ---- Primitives ---------------------------------------------------------------------------------

static void PutVec(uint8_t* p, const D3DXVECTOR3& v)
{
    // Twelve bytes in the order x, y, z; GetVec reads the same order, so the two must change
    // together.
    PutF32(p, v.x);
    PutF32(p + 4, v.y);
    PutF32(p + 8, v.z);
}

static D3DXVECTOR3 GetVec(const uint8_t* p)
{
    return D3DXVECTOR3(GetF32(p), GetF32(p + 4), GetF32(p + 8));
}

// ---- Reporting ----------------------------------------------------------------------------------

static bool Refuse(const char* record, const char* field, long value)
{
    // Returns false so that a check can report and fail in one statement. The text holds only the
    // latest refusal, since each one overwrites the last.
    snprintf(g_szMatchIoError, sizeof(g_szMatchIoError), "%s: bad %s (%ld)", record, field, value);
    DebugPrintf("%s, record not loaded\n", g_szMatchIoError);
    return false;
}

static bool RefuseFloat(const char* record, const char* field, float value)
{
    // Separate from Refuse because a cast to long would lose the fraction and has no defined
    // result for a NaN.
    snprintf(g_szMatchIoError, sizeof(g_szMatchIoError), "%s: bad %s (%g)", record, field,
             (double)value);
    DebugPrintf("%s, record not loaded\n", g_szMatchIoError);
    return false;
}

static bool RefuseSize(const char* record, size_t got, size_t want)
{
    // The callers pass 0 as the size when the data pointer is null, so that case reads as an empty
    // record.
    snprintf(g_szMatchIoError, sizeof(g_szMatchIoError), "%s: %zu bytes, expected %zu", record,
             got, want);
    DebugPrintf("%s, not loaded\n", g_szMatchIoError);
    return false;
}

static void Accept()
{
    // An empty text after a read means that it succeeded; without this an old refusal would still
    // stand there.
    g_szMatchIoError[0] = '\0';
}

// One record of exactly its size: decoded into a copy and checked, and only then handed out.
template <class Rec>
static bool ReadRecord(const char* name, const uint8_t* data, size_t size, size_t want,
                       void (*decode)(const uint8_t*, Rec*), bool (*validate)(const Rec&), Rec* pOut)
{
    // The size must match exactly, since decode takes no length and reads at fixed offsets; longer
    // data is refused too.
    if (!data || size != want)
        return RefuseSize(name, data ? size : 0, want);
    // Decoding straight into *pOut would leave a half-trusted record behind when validation fails.
    Rec tmp;
    decode(data, &tmp);
    // The validator has already written the reason, so nothing is reported here.
    if (!validate(tmp))
        return false;
    *pOut = tmp;
    Accept();
    return true;
}

static bool IsSaneFloat(float f)
{
    // The limit also turns away finite but huge values, which could overflow in later arithmetic.
    return std::isfinite(f) && f <= MATCH_IO_FLOAT_LIMIT && f >= -MATCH_IO_FLOAT_LIMIT;
}

static bool IsSaneVec(const D3DXVECTOR3& v)
{
    return IsSaneFloat(v.x) && IsSaneFloat(v.y) && IsSaneFloat(v.z);
}

static bool InRange(int v, int lo, int hi)
{
    // Both ends are allowed, which is why the callers pass sizes minus one.
    return v >= lo && v <= hi;
}

static bool IsTerminated(const char* s, size_t cap)
{
    // Looks at no more than cap bytes, so a name without a terminator is found without reading
    // past its field.
    return memchr(s, '\0', cap) != nullptr;
}

// Counters are only ever added up; this keeps a season's sums far from overflowing.
static constexpr int32_t COUNTER_LIMIT = 100000000;

// ---- MatchPlayer --------------------------------------------------------------------------------

void WriteMatchPlayer(const MatchPlayer& r, uint8_t* out)
{
    using namespace MatchPlayerOfs;
    // Nothing is validated on the way out: a value out of range is written as it is and refused
    // when it is read back. The caller's buffer must hold MATCH_PLAYER_BYTES.
    PutI32(out + Model, r.m_iModel);
    PutI32(out + NumberModel, r.m_iNumberModel);
    PutI32(out + NumberSlot, r.m_iNumberSlot);
    PutVec(out + Destination, r.m_vDestination);
    PutF32(out + DestHeading, r.m_fDestHeading);
    PutVec(out + Facing, r.m_vFacing);
    PutF32(out + Reserved, r.m_fReserved);
    PutF32(out + Reach, r.m_fReach);
    PutF32(out + BodyHeight, r.m_fBodyHeight);
    // The attributes lie one after another, four bytes each, so number 2 starts 8 bytes after
    // Attribute.
    for (int k = 0; k < ATTR_COUNT; ++k)
        PutF32(out + Attribute + 4 * k, r.m_afAttribute[k]);
    PutF32(out + Stamina, r.m_fStamina);
    PutI32(out + PendingAction, r.m_iPendingAction);
    PutI32(out + OrderKind, r.m_iOrderKind);
    PutI32(out + StunTurns, r.m_iStunTurns);
    PutI32(out + Contacts, r.m_iContacts);
    PutI32(out + ContactFrames, r.m_iContactFrames);
    PutI32(out + SideStepCode, r.m_iSideStepCode);
    PutI32(out + WaitTurns, r.m_iWaitTurns);
    PutI32(out + Role, r.m_iRole);
    PutI32(out + Wide, r.m_iWide);
    PutI32(out + Side, r.m_iSide);
    PutF32(out + FormationX, r.m_fFormationX);
    PutF32(out + FormationZ, r.m_fFormationZ);
    // The flag takes a single byte in the record, unlike the wide flag above, which takes four.
    out[Offside] = r.m_bOffside;
    memcpy(out + Name, r.m_szName, MATCH_NAME_LEN);
    PutI32(out + SquadSlot, r.m_iSquadSlot);
    // The reserved bytes are carried through unchanged here and in the decoder, so reading a
    // record and writing it again gives the same bytes.
    memcpy(out + Reserved200, r.m_abReserved200, 4);
    out[Reserved204] = r.m_bReserved204;
    memcpy(out + Reserved205, r.m_abReserved205, 3);
    PutF32(out + StaminaCap, r.m_fStaminaCap);
    memcpy(out + Reserved212, r.m_abReserved212, 48);
}

// Mirrors WriteMatchPlayer field by field; a field added to one must be added to the other at the
// same offset. The input must be MATCH_PLAYER_BYTES long, which ReadRecord and ReadAllMatchPlayers
// check beforehand.
void DecodeMatchPlayer(const uint8_t* in, MatchPlayer* pOut)
{
    using namespace MatchPlayerOfs;
    MatchPlayer& r = *pOut;
    r.m_iModel = GetI32(in + Model);
    r.m_iNumberModel = GetI32(in + NumberModel);
    r.m_iNumberSlot = GetI32(in + NumberSlot);
    r.m_vDestination = GetVec(in + Destination);
    r.m_fDestHeading = GetF32(in + DestHeading);
    r.m_vFacing = GetVec(in + Facing);
    r.m_fReserved = GetF32(in + Reserved);
    r.m_fReach = GetF32(in + Reach);
    r.m_fBodyHeight = GetF32(in + BodyHeight);
    for (int k = 0; k < ATTR_COUNT; ++k)
        r.m_afAttribute[k] = GetF32(in + Attribute + 4 * k);
    r.m_fStamina = GetF32(in + Stamina);
    r.m_iPendingAction = GetI32(in + PendingAction);
    r.m_iOrderKind = GetI32(in + OrderKind);
    r.m_iStunTurns = GetI32(in + StunTurns);
    r.m_iContacts = GetI32(in + Contacts);
    r.m_iContactFrames = GetI32(in + ContactFrames);
    r.m_iSideStepCode = GetI32(in + SideStepCode);
    r.m_iWaitTurns = GetI32(in + WaitTurns);
    r.m_iRole = GetI32(in + Role);
    r.m_iWide = GetI32(in + Wide);
    r.m_iSide = GetI32(in + Side);
    r.m_fFormationX = GetF32(in + FormationX);
    r.m_fFormationZ = GetF32(in + FormationZ);
    r.m_bOffside = in[Offside];
    // Copies the whole field, so the name may still lack a terminator until ValidateMatchPlayer
    // has looked at it.
    memcpy(r.m_szName, in + Name, MATCH_NAME_LEN);
    r.m_iSquadSlot = GetI32(in + SquadSlot);
    memcpy(r.m_abReserved200, in + Reserved200, 4);
    r.m_bReserved204 = in[Reserved204];
    memcpy(r.m_abReserved205, in + Reserved205, 3);
    r.m_fStaminaCap = GetF32(in + StaminaCap);
    memcpy(r.m_abReserved212, in + Reserved212, 48);
}

// Stops at the first bad field, so the error names one fault even when there are several. The
// reserved byte fields are not checked, as any content is carried through.
bool ValidateMatchPlayer(const MatchPlayer& r)
{
    static const char* const kRec = "match player";
    // Model numbers are used as indexes into the instance pool, so the last one allowed is the
    // pool size minus one.
    if (!InRange(r.m_iModel, 0, MODEL_POOL_SIZE - 1))
        return Refuse(kRec, "model", r.m_iModel);
    if (!InRange(r.m_iNumberModel, 0, MODEL_POOL_SIZE - 1))
        return Refuse(kRec, "number model", r.m_iNumberModel);
    if (!InRange(r.m_iNumberSlot, 0, SQUAD_SIZE - 1))
        return Refuse(kRec, "number slot", r.m_iNumberSlot);
    // The group is reported as one, with 0 in place of a value; the message does not tell which
    // float was bad.
    if (!IsSaneVec(r.m_vDestination) || !IsSaneFloat(r.m_fDestHeading) ||
        !IsSaneVec(r.m_vFacing) || !IsSaneFloat(r.m_fReserved) || !IsSaneFloat(r.m_fReach) ||
        !IsSaneFloat(r.m_fBodyHeight) || !IsSaneFloat(r.m_fFormationX) ||
        !IsSaneFloat(r.m_fFormationZ))
        return Refuse(kRec, "float", 0);
    // The number reported is the attribute's index, not its value.
    for (int k = 0; k < ATTR_COUNT; ++k)
        if (!IsSaneFloat(r.m_afAttribute[k]))
            return Refuse(kRec, "attribute", k);
    // The finite test is needed because a NaN fails both comparisons and would otherwise pass.
    // Stamina above the player's cap is accepted here; UpdateStamina brings it down.
    if (!std::isfinite(r.m_fStamina) || r.m_fStamina < 0.0f || r.m_fStamina > 100.0f)
        return RefuseFloat(kRec, "stamina", r.m_fStamina);
    if (!std::isfinite(r.m_fStaminaCap) || r.m_fStaminaCap < 0.0f || r.m_fStaminaCap > 100.0f)
        return RefuseFloat(kRec, "stamina cap", r.m_fStaminaCap);
    if (!IsValidPendingAction(r.m_iPendingAction))
        return Refuse(kRec, "pending action", r.m_iPendingAction);
    if (!InRange(r.m_iOrderKind, ORDER_NONE, ORDER_JUMP))
        return Refuse(kRec, "order kind", r.m_iOrderKind);
    // Four counters share one message with the value 0. Stun turns and contacts stop at 1000,
    // while the other two may go up to COUNTER_LIMIT.
    if (!InRange(r.m_iStunTurns, 0, 1000) || !InRange(r.m_iContacts, 0, 1000) ||
        !InRange(r.m_iContactFrames, 0, COUNTER_LIMIT) || !InRange(r.m_iWaitTurns, 0, COUNTER_LIMIT))
        return Refuse(kRec, "counter", 0);
    if (!InRange(r.m_iSideStepCode, 0, 12))
        return Refuse(kRec, "side-step code", r.m_iSideStepCode);
    if (!InRange(r.m_iRole, ROLE_GOALKEEPER, ROLE_FORWARD))
        return Refuse(kRec, "role", r.m_iRole);
    if (!InRange(r.m_iWide, 0, 1))
        return Refuse(kRec, "wide flag", r.m_iWide);
    if (!InRange(r.m_iSide, 0, 3))
        return Refuse(kRec, "side", r.m_iSide);
    if (r.m_bOffside > 1)
        return Refuse(kRec, "offside flag", r.m_bOffside);
    // Later code can treat the name as an ordinary C string only because of this test.
    if (!IsTerminated(r.m_szName, MATCH_NAME_LEN))
        return Refuse(kRec, "name (no terminator)", 0);
    if (!InRange(r.m_iSquadSlot, 0, SQUAD_SIZE - 1))
        return Refuse(kRec, "squad slot", r.m_iSquadSlot);
    return true;
}

// On refusal *pOut keeps what it held, and the reason is in g_szMatchIoError.
bool ReadMatchPlayer(const uint8_t* data, size_t size, MatchPlayer* pOut)
{
    return ReadRecord("match player", data, size, MATCH_PLAYER_BYTES, DecodeMatchPlayer, ValidateMatchPlayer, pOut);
}

// ---- MatchBall ----------------------------------------------------------------------------------

void WriteMatchBall(const MatchBall& r, uint8_t* out)
{
    using namespace MatchBallOfs;
    // Two model numbers, five vectors, two floats and four drag coordinates, each at its own
    // offset; DecodeMatchBall must follow any change here.
    PutI32(out + Model, r.m_iModel);
    PutI32(out + MarkerModel, r.m_iMarkerModel);
    PutVec(out + Aim, r.m_vAim);
    PutVec(out + Curve, r.m_vCurve);
    PutVec(out + Destination, r.m_vDestination);
    PutVec(out + Origin, r.m_vOrigin);
    PutVec(out + Track, r.m_vTrack);
    PutF32(out + BallHeading, r.m_fBallHeading);
    PutF32(out + PickupRadius, r.m_fPickupRadius);
    PutI32(out + DragStartX, r.m_iDragStartX);
    PutI32(out + DragStartY, r.m_iDragStartY);
    PutI32(out + DragEndX, r.m_iDragEndX);
    PutI32(out + DragEndY, r.m_iDragEndY);
}

// Takes the bytes as they come, so model numbers may lie outside the pool until ValidateMatchBall
// has passed them.
void DecodeMatchBall(const uint8_t* in, MatchBall* pOut)
{
    using namespace MatchBallOfs;
    MatchBall& r = *pOut;
    r.m_iModel = GetI32(in + Model);
    r.m_iMarkerModel = GetI32(in + MarkerModel);
    r.m_vAim = GetVec(in + Aim);
    r.m_vCurve = GetVec(in + Curve);
    r.m_vDestination = GetVec(in + Destination);
    r.m_vOrigin = GetVec(in + Origin);
    r.m_vTrack = GetVec(in + Track);
    r.m_fBallHeading = GetF32(in + BallHeading);
    r.m_fPickupRadius = GetF32(in + PickupRadius);
    r.m_iDragStartX = GetI32(in + DragStartX);
    r.m_iDragStartY = GetI32(in + DragStartY);
    r.m_iDragEndX = GetI32(in + DragEndX);
    r.m_iDragEndY = GetI32(in + DragEndY);
}

// Mouse pixels of the kick drag; differences of them must not overflow.
static constexpr int DRAG_LIMIT = 100000;

// Has the same first-fault rule as the player check; both the ball and its marker must name a slot
// of the pool.
bool ValidateMatchBall(const MatchBall& r)
{
    static const char* const kRec = "ball";
    if (!InRange(r.m_iModel, 0, MODEL_POOL_SIZE - 1))
        return Refuse(kRec, "model", r.m_iModel);
    if (!InRange(r.m_iMarkerModel, 0, MODEL_POOL_SIZE - 1))
        return Refuse(kRec, "marker model", r.m_iMarkerModel);
    if (!IsSaneVec(r.m_vAim) || !IsSaneVec(r.m_vCurve) || !IsSaneVec(r.m_vDestination) ||
        !IsSaneVec(r.m_vOrigin) || !IsSaneVec(r.m_vTrack) || !IsSaneFloat(r.m_fBallHeading) ||
        !IsSaneFloat(r.m_fPickupRadius))
        return Refuse(kRec, "float", 0);
    // With each coordinate within 100000 either way, a difference is at most 200000, far inside a
    // 32-bit int.
    if (!InRange(r.m_iDragStartX, -DRAG_LIMIT, DRAG_LIMIT) ||
        !InRange(r.m_iDragStartY, -DRAG_LIMIT, DRAG_LIMIT) ||
        !InRange(r.m_iDragEndX, -DRAG_LIMIT, DRAG_LIMIT) ||
        !InRange(r.m_iDragEndY, -DRAG_LIMIT, DRAG_LIMIT))
        return Refuse(kRec, "drag position", 0);
    return true;
}

// The name given here is what a size error shows; the validator carries the same word for its
// field errors.
bool ReadMatchBall(const uint8_t* data, size_t size, MatchBall* pOut)
{
    return ReadRecord("ball", data, size, MATCH_BALL_BYTES, DecodeMatchBall, ValidateMatchBall, pOut);
}

// ---- PlayerStats --------------------------------------------------------------------------------

void WritePlayerStats(const PlayerStats& r, uint8_t* out)
{
    using namespace PlayerStatsOfs;
    // Writes a block of PLAYER_STATS_BYTES. WriteSquadPlayer places it twice inside a squad
    // record, so a change of this layout moves that record as well.
    PutI32(out + TacklesWon, r.m_iTacklesWon);
    PutI32(out + TacklesFailed, r.m_iTacklesFailed);
    PutI32(out + Dispossessed, r.m_iDispossessed);
    PutI32(out + TacklesEvaded, r.m_iTacklesEvaded);
    PutI32(out + FoulsCommitted, r.m_iFoulsCommitted);
    PutI32(out + FoulsSuffered, r.m_iFoulsSuffered);
    // Passes and good passes are two separate runs of three integers, filled side by side: entry 2
    // of each lies 8 bytes after its start.
    for (int k = 0; k < 3; ++k) {
        PutI32(out + Passes + 4 * k, r.m_aiPasses[k]);
        PutI32(out + GoodPasses + 4 * k, r.m_aiGoodPasses[k]);
    }
    PutI32(out + Shots, r.m_iShots);
    PutI32(out + Goals, r.m_iGoals);
    PutF32(out + Possession, r.m_fPossession);
}

// Also called by DecodeSquadPlayer on the inner blocks, where the size was checked for the squad
// record as a whole.
void DecodePlayerStats(const uint8_t* in, PlayerStats* pOut)
{
    using namespace PlayerStatsOfs;
    PlayerStats& r = *pOut;
    r.m_iTacklesWon = GetI32(in + TacklesWon);
    r.m_iTacklesFailed = GetI32(in + TacklesFailed);
    r.m_iDispossessed = GetI32(in + Dispossessed);
    r.m_iTacklesEvaded = GetI32(in + TacklesEvaded);
    r.m_iFoulsCommitted = GetI32(in + FoulsCommitted);
    r.m_iFoulsSuffered = GetI32(in + FoulsSuffered);
    for (int k = 0; k < 3; ++k) {
        r.m_aiPasses[k] = GetI32(in + Passes + 4 * k);
        r.m_aiGoodPasses[k] = GetI32(in + GoodPasses + 4 * k);
    }
    r.m_iShots = GetI32(in + Shots);
    r.m_iGoals = GetI32(in + Goals);
    r.m_fPossession = GetF32(in + Possession);
}

bool ValidatePlayerStats(const PlayerStats& r)
{
    static const char* const kRec = "player statistics";
    // Gathered into one array so that one loop applies the same range to each of them. The message
    // gives the bad value but not which counter held it.
    const int32_t counters[] = {r.m_iTacklesWon,    r.m_iTacklesFailed, r.m_iDispossessed,
                                r.m_iTacklesEvaded, r.m_iFoulsCommitted, r.m_iFoulsSuffered,
                                r.m_aiPasses[0],    r.m_aiPasses[1],    r.m_aiPasses[2],
                                r.m_aiGoodPasses[0], r.m_aiGoodPasses[1], r.m_aiGoodPasses[2],
                                r.m_iShots,         r.m_iGoals};
    for (int32_t c : counters)
        if (!InRange(c, 0, COUNTER_LIMIT))
            return Refuse(kRec, "counter", c);
    // Possession is a float sum with a limit of its own; the finite test catches a NaN, which the
    // two comparisons would let through.
    if (!std::isfinite(r.m_fPossession) || r.m_fPossession < 0.0f || r.m_fPossession > 1.0e9f)
        return RefuseFloat(kRec, "possession", r.m_fPossession);
    return true;
}

// Reads a block standing alone; the blocks inside a squad record go through the decoder and
// validator directly.
bool ReadPlayerStats(const uint8_t* data, size_t size, PlayerStats* pOut)
{
    return ReadRecord("player statistics", data, size, PLAYER_STATS_BYTES, DecodePlayerStats, ValidatePlayerStats, pOut);
}

// ---- SquadPlayer --------------------------------------------------------------------------------

void WriteSquadPlayer(const SquadPlayer& r, uint8_t* out)
{
    using namespace SquadPlayerOfs;
    // Unlike a match player, the squad record begins with the attributes; the two layouts share
    // ATTR_COUNT but not their offsets.
    for (int k = 0; k < ATTR_COUNT; ++k)
        PutF32(out + Attribute + 4 * k, r.m_afAttribute[k]);
    PutI32(out + Role, r.m_iRole);
    PutI32(out + Wide, r.m_iWide);
    PutI32(out + Side, r.m_iSide);
    PutF32(out + FormationX, r.m_fFormationX);
    PutF32(out + FormationZ, r.m_fFormationZ);
    memcpy(out + Name, r.m_szName, SQUAD_NAME_LEN);
    PutI32(out + Appearances, r.m_iAppearances);
    // Season and match figures use the same inner layout at two offsets.
    WritePlayerStats(r.m_Season, out + Season);
    WritePlayerStats(r.m_Match, out + Match);
    // The length comes from the field itself, here and in the decoder, so both follow when the
    // reserved space changes size.
    memcpy(out + Reserved, r.m_abReserved, sizeof(r.m_abReserved));
}

// The name and the inner statistics are as unchecked as the rest until ValidateSquadPlayer has
// run.
void DecodeSquadPlayer(const uint8_t* in, SquadPlayer* pOut)
{
    using namespace SquadPlayerOfs;
    SquadPlayer& r = *pOut;
    for (int k = 0; k < ATTR_COUNT; ++k)
        r.m_afAttribute[k] = GetF32(in + Attribute + 4 * k);
    r.m_iRole = GetI32(in + Role);
    r.m_iWide = GetI32(in + Wide);
    r.m_iSide = GetI32(in + Side);
    r.m_fFormationX = GetF32(in + FormationX);
    r.m_fFormationZ = GetF32(in + FormationZ);
    memcpy(r.m_szName, in + Name, SQUAD_NAME_LEN);
    r.m_iAppearances = GetI32(in + Appearances);
    DecodePlayerStats(in + Season, &r.m_Season);
    DecodePlayerStats(in + Match, &r.m_Match);
    memcpy(r.m_abReserved, in + Reserved, sizeof(r.m_abReserved));
}

// Role, wide flag and side have the same ranges as in ValidateMatchPlayer; a new value for one of
// them has to be allowed in both places.
bool ValidateSquadPlayer(const SquadPlayer& r)
{
    static const char* const kRec = "squad player";
    for (int k = 0; k < ATTR_COUNT; ++k)
        if (!IsSaneFloat(r.m_afAttribute[k]))
            return Refuse(kRec, "attribute", k);
    if (!InRange(r.m_iRole, ROLE_GOALKEEPER, ROLE_FORWARD))
        return Refuse(kRec, "role", r.m_iRole);
    if (!InRange(r.m_iWide, 0, 1))
        return Refuse(kRec, "wide flag", r.m_iWide);
    if (!InRange(r.m_iSide, 0, 3))
        return Refuse(kRec, "side", r.m_iSide);
    if (!IsSaneFloat(r.m_fFormationX) || !IsSaneFloat(r.m_fFormationZ))
        return Refuse(kRec, "formation", 0);
    if (!IsTerminated(r.m_szName, SQUAD_NAME_LEN))
        return Refuse(kRec, "name (no terminator)", 0);
    if (!InRange(r.m_iAppearances, 0, COUNTER_LIMIT))
        return Refuse(kRec, "appearances", r.m_iAppearances);
    // The match block is looked at only if the season block passed. A fault in either is reported
    // as player statistics, without saying which block it was.
    return ValidatePlayerStats(r.m_Season) && ValidatePlayerStats(r.m_Match);
}

// Goes through the same copy-and-check path as the other single records, so a bad inner block
// refuses the whole player.
bool ReadSquadPlayer(const uint8_t* data, size_t size, SquadPlayer* pOut)
{
    return ReadRecord("squad player", data, size, SQUAD_PLAYER_BYTES, DecodeSquadPlayer, ValidateSquadPlayer, pOut);
}

// ---- Tables -------------------------------------------------------------------------------------

void WriteAllMatchPlayers(uint8_t* out)
{
    // Records follow each other without gaps, player i starting at MATCH_PLAYER_BYTES * i; the
    // buffer must hold all of them.
    for (int i = 0; i < MATCH_PLAYERS; ++i)
        WriteMatchPlayer(g_aPlayer[i], out + MATCH_PLAYER_BYTES * i);
}

// All players or none: one bad record refuses the table and leaves g_aPlayer untouched.
bool ReadAllMatchPlayers(const uint8_t* data, size_t size)
{
    if (!data || size != MATCH_PLAYERS_BYTES)
        return RefuseSize("match players", data ? size : 0, MATCH_PLAYERS_BYTES);
    // Static, so the table takes no stack space; in return two reads must not run at the same
    // time.
    static MatchPlayer s_aTmp[MATCH_PLAYERS];
    for (int i = 0; i < MATCH_PLAYERS; ++i) {
        DecodeMatchPlayer(data + MATCH_PLAYER_BYTES * i, &s_aTmp[i]);
        if (!ValidateMatchPlayer(s_aTmp[i]))
            return false;
    }
    // Reached only after the last record has passed, so the match never sees a mix of old and new
    // players.
    memcpy(g_aPlayer, s_aTmp, sizeof(g_aPlayer));
    Accept();
    return true;
}

void WriteBall(uint8_t* out)
{
    WriteMatchBall(g_Ball, out);
}

// Can name the live ball as its target because ReadRecord assigns it only after validation.
bool ReadBall(const uint8_t* data, size_t size)
{
    return ReadMatchBall(data, size, &g_Ball);
}

void WriteSquadTeam(int team, uint8_t* out)
{
    // Any other team number returns without writing, so the buffer keeps its former content and no
    // error is set.
    if (team != 0 && team != 1)
        return;
    for (int s = 0; s < SQUAD_SIZE; ++s)
        WriteSquadPlayer(g_aSquad[team][s], out + SQUAD_PLAYER_BYTES * s);
}

// May leave pOut partly filled when a record fails, so the callers give it a scratch array and
// copy that only on success.
static bool DecodeSquadTeam(const uint8_t* data, SquadPlayer* pOut)
{
    for (int s = 0; s < SQUAD_SIZE; ++s) {
        DecodeSquadPlayer(data + SQUAD_PLAYER_BYTES * s, &pOut[s]);
        if (!ValidateSquadPlayer(pOut[s]))
            return false;
    }
    return true;
}

bool ReadSquadTeam(int team, const uint8_t* data, size_t size)
{
    // Checked before anything else because team indexes g_aSquad below.
    if (team != 0 && team != 1)
        return Refuse("squad", "team", team);
    if (!data || size != SQUAD_TEAM_BYTES)
        return RefuseSize("squad", data ? size : 0, SQUAD_TEAM_BYTES);
    // Kept between calls, but each read fills it again in full before it is copied.
    static SquadPlayer s_aTmp[SQUAD_SIZE];
    if (!DecodeSquadTeam(data, s_aTmp))
        return false;
    memcpy(g_aSquad[team], s_aTmp, sizeof(s_aTmp));
    Accept();
    return true;
}

void WriteSquadTable(uint8_t* out)
{
    // Team 0 comes first and team 1 starts SQUAD_TEAM_BYTES later, the order ReadSquadTable
    // expects.
    WriteSquadTeam(0, out);
    WriteSquadTeam(1, out + SQUAD_TEAM_BYTES);
}

bool ReadSquadTable(const uint8_t* data, size_t size)
{
    if (!data || size != SQUAD_TABLE_BYTES)
        return RefuseSize("squads", data ? size : 0, SQUAD_TABLE_BYTES);
    static SquadPlayer s_aTmp[2][SQUAD_SIZE];
    // Both teams are decoded before either is copied, so a fault in the second also keeps the
    // first from changing. Two calls of ReadSquadTeam would not give that.
    if (!DecodeSquadTeam(data, s_aTmp[0]) || !DecodeSquadTeam(data + SQUAD_TEAM_BYTES, s_aTmp[1]))
        return false;
    memcpy(g_aSquad, s_aTmp, sizeof(s_aTmp));
    Accept();
    return true;
}

void WriteTeamNames(uint8_t* out)
{
    // Each name takes its full fixed width, so bytes after the terminator are written too.
    memcpy(out, g_aszTeamName[0], TEAM_NAME_LEN);
    memcpy(out + TEAM_NAME_LEN, g_aszTeamName[1], TEAM_NAME_LEN);
}

// Plain bytes need no decoding, so the names are checked in the input itself and no scratch copy
// is made.
bool ReadTeamNames(const uint8_t* data, size_t size)
{
    if (!data || size != TEAM_NAMES_BYTES)
        return RefuseSize("team names", data ? size : 0, TEAM_NAMES_BYTES);
    // Both names are tested before the copy; the number in the error is the team whose name has no
    // terminator.
    for (int t = 0; t < 2; ++t)
        if (!IsTerminated((const char*)data + TEAM_NAME_LEN * t, TEAM_NAME_LEN))
            return Refuse("team names", "name (no terminator)", t);
    memcpy(g_aszTeamName, data, TEAM_NAMES_BYTES);
    Accept();
    return true;
}

// ---- LeagueTableRow -----------------------------------------------------------------------------

void WriteLeagueTableRow(const LeagueTableRow& r, uint8_t* out)
{
    using namespace LeagueTableRowOfs;
    // Nine integers and then the name at its full width; the goal difference is stored as it
    // stands, not worked out from the goals.
    PutI32(out + Position, r.m_iPosition);
    PutI32(out + Played, r.m_iPlayed);
    PutI32(out + Won, r.m_iWon);
    PutI32(out + Drawn, r.m_iDrawn);
    PutI32(out + Lost, r.m_iLost);
    PutI32(out + GoalsFor, r.m_iGoalsFor);
    PutI32(out + GoalsAgainst, r.m_iGoalsAgainst);
    PutI32(out + Points, r.m_iPoints);
    PutI32(out + GoalDiff, r.m_iGoalDiff);
    memcpy(out + TeamName, r.m_szTeamName, LEAGUE_TEAM_NAME_SIZE);
}

// Performs no checks, so a position read here must pass ValidateLeagueTableRow before it is used
// as an index.
void DecodeLeagueTableRow(const uint8_t* in, LeagueTableRow* pOut)
{
    using namespace LeagueTableRowOfs;
    LeagueTableRow& r = *pOut;
    r.m_iPosition = GetI32(in + Position);
    r.m_iPlayed = GetI32(in + Played);
    r.m_iWon = GetI32(in + Won);
    r.m_iDrawn = GetI32(in + Drawn);
    r.m_iLost = GetI32(in + Lost);
    r.m_iGoalsFor = GetI32(in + GoalsFor);
    r.m_iGoalsAgainst = GetI32(in + GoalsAgainst);
    r.m_iPoints = GetI32(in + Points);
    r.m_iGoalDiff = GetI32(in + GoalDiff);
    memcpy(r.m_szTeamName, in + TeamName, LEAGUE_TEAM_NAME_SIZE);
}

bool ValidateLeagueTableRow(const LeagueTableRow& r)
{
    static const char* const kRec = "league table row";
    // Positions count from 0, so the last place is LEAGUE_TEAMS - 1.
    if (!InRange(r.m_iPosition, 0, LEAGUE_TEAMS - 1))
        return Refuse(kRec, "position", r.m_iPosition);
    // The goal difference is left out of this list because it may be negative.
    const int32_t counters[] = {r.m_iPlayed, r.m_iWon, r.m_iDrawn, r.m_iLost,
                                r.m_iGoalsFor, r.m_iGoalsAgainst, r.m_iPoints};
    for (int32_t c : counters)
        if (!InRange(c, 0, COUNTER_LIMIT))
            return Refuse(kRec, "counter", c);
    // Three goals for and five against give -2, so the range runs both ways from 0. Only the size
    // is tested; the value is not compared with the two goal counts.
    if (!InRange(r.m_iGoalDiff, -COUNTER_LIMIT, COUNTER_LIMIT))
        return Refuse(kRec, "goal difference", r.m_iGoalDiff);
    if (!IsTerminated(r.m_szTeamName, LEAGUE_TEAM_NAME_SIZE))
        return Refuse(kRec, "name (no terminator)", 0);
    return true;
}
