// Game messages: layouts, checks and effects. Every field is read and written at its offset;
// nothing is copied raw from a struct.
#include "Game/multi/game_messages.h"

#include <cmath>
#include <cstring>

#include "engine/core/bytes.h"
#include "engine/core/model_instance.h"
#include "engine/core/random.h"
#include "engine/interface_items.h"
#include "engine/screens.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_io.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/movement.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/substitutions.h"
#include "Game/match/sim/competition.h"
#include "Game/multi/net_game.h"
#include "platform/win/debug.h"

namespace {

// Indexed by message type, type word included. Type 3 ends with a float at offset 72, so it takes
// 76 bytes; type 6 is 4 + 50 * 4 = 204. A zero marks a number without a message. An entry must
// change together with the offsets in BuildGameMessage and DecodeGameMessage, because the receiver
// insists on the exact size.
constexpr size_t kSize[17] = {0, 24, 12, 76, 0, 4, 204, 113, 13, 4, 4, 28, 4632, 4, 12, 12, 41};
// Width of the chat field including its closing zero, so at most 36 characters travel. Type 16 is
// therefore 4 + 37 = 41 bytes.
constexpr int CHAT_TEXT_LEN = 37;
constexpr int ITEM_CHAT_LINE_SPRITE = 70;
constexpr int MAX_STUN_TURNS = 1000;
constexpr float MAX_COORD = 100000.0f;   // far beyond the stadium, still a sane float

// Three consecutive 4-byte floats, 12 bytes in all. This is why the vector offsets in the layouts
// step by 12, for example 8, 20 and 32 in the player orders. GetVec reads the same order back.
void PutVec(uint8_t* p, const D3DXVECTOR3& v)
{
    PutF32(p, v.x);
    PutF32(p + 4, v.y);
    PutF32(p + 8, v.z);
}

D3DXVECTOR3 GetVec(const uint8_t* p) { return D3DXVECTOR3(GetF32(p), GetF32(p + 4), GetF32(p + 8)); }

// NaN and the infinities fail as well as large values, so a number that passes can go into
// positions and headings without spreading NaN through later arithmetic.
bool Sane(float f) { return std::isfinite(f) && std::fabs(f) <= MAX_COORD; }
bool Sane(const D3DXVECTOR3& v) { return Sane(v.x) && Sane(v.y) && Sane(v.z); }


// Fills a fixed-width field. The text is cut to width - 1 characters and the rest stays zero, so a
// field always ends in a zero, which the decoder demands. In a 12-byte field a 15-character name
// keeps its first 11 characters.
void PutText(uint8_t* p, size_t width, const char* text)
{
    std::memset(p, 0, width);
    size_t n = 0;
    while (n + 1 < width && text[n] != 0)
        ++n;
    std::memcpy(p, text, n);
}

bool IsPlayer(int32_t p) { return p >= 0 && p < MATCH_PLAYERS; }
// Expects an index that has already passed IsPlayer. It only compares with TEAM_SIZE, so a
// negative number would count as team A and one past the last player as team B.
int SideOf(int player) { return player < TEAM_SIZE ? TEAM_A : TEAM_B; }
int PlanningPhaseOf(int side) { return side == TEAM_A ? PHASE_A_PLANS : PHASE_B_PLANS; }
// The team-file screens are the squad editor's own: the exchange goes on while they are up.
bool InSquadExchange(int screen)
{
    return screen == SCREEN_SQUAD || screen == SCREEN_SAVETEAM || screen == SCREEN_LOADTEAM;
}

}  // namespace

// The range test comes before the table lookup, so a type taken straight from the network,
// negative or huge, cannot index outside kSize. Type 4 passes the range test and gets its 0 from
// the table.
size_t GameMessageSize(int type) { return type >= 1 && type <= 16 ? kSize[type] : 0; }

// Takes its subject from globals, not parameters: g_iMsgPlayer, g_iEditTeam, g_iTurnSyncCode, the
// selected player and bench slot, or the chat input. The caller has to set the ones its type uses
// before calling. The game state itself is only read.
size_t BuildGameMessage(int type, uint8_t* out)
{
    const size_t size = GameMessageSize(type);
    if (size == 0)
        return 0;
    // Clears the whole message first, so bytes that no case writes, such as 12 to 19 of the score,
    // go out as zeros and not as leftovers from the caller's buffer.
    std::memset(out, 0, size);
    PutI32(out, type);
    switch (type) {
    case GAME_MSGID_SCORE:
        PutI32(out + 4, g_aiScore[0]);
        PutI32(out + 8, g_aiScore[1]);
        PutI32(out + 20, g_iLastScoringTeam);
        break;
    case GAME_MSGID_STUNTURNS: {
        // A player number out of range falls back to player 0, which keeps the array access valid.
        // The message then describes player 0, so the caller must still choose the player.
        const int p = IsPlayer(g_iMsgPlayer) ? g_iMsgPlayer : 0;
        PutI32(out + 4, p);
        PutI32(out + 8, g_aPlayer[p].m_iStunTurns);
        break;
    }
    case GAME_MSGID_PLAYERORDERS: {
        const int p = IsPlayer(g_iMsgPlayer) ? g_iMsgPlayer : 0;
        const MatchPlayer& rec = g_aPlayer[p];
        // Position and rotation live in the player's model, not in his match record, so the
        // message combines both. The arrow's heading at offset 72 comes from a third place, the
        // player's own facing-arrow model, of which only the y rotation is sent.
        const ModelInstance* model = GetModelInstance(rec.m_iModel);
        PutI32(out + 4, p);
        PutVec(out + 8, model->m_vPos);
        PutVec(out + 20, model->m_vRot);
        PutVec(out + 32, rec.m_vDestination);
        PutF32(out + 44, rec.m_fDestHeading);
        PutI32(out + 48, rec.m_iPendingAction);
        PutVec(out + 52, rec.m_vFacing);
        PutF32(out + 64, rec.m_fReserved);
        PutI32(out + 68, rec.m_iOrderKind);
        PutF32(out + 72, GetModelInstance(g_aiFacingArrowModel[p])->m_vRot.y);
        break;
    }
    case GAME_MSGID_RANDOMTABLE:
        for (int i = 0; i < SHARED_RANDOM_COUNT; ++i)
            PutI32(out + 4 + 4 * i, g_aiSharedRandom[i]);
        break;
    case GAME_MSGID_BALLSTATE: {
        // As with the players, the ball's position and rotation come from its model and the rest
        // from g_Ball. The eight leading items fill offsets 4 to 91, the four drag integers 92 to
        // 107, the goal 108, and the kick flag is the single byte at 112, making 113.
        const ModelInstance* ball = GetModelInstance(g_Ball.m_iModel);
        PutVec(out + 4, ball->m_vPos);
        PutVec(out + 16, ball->m_vRot);
        PutVec(out + 28, g_Ball.m_vAim);
        PutF32(out + 40, g_Ball.m_fBallHeading);
        PutVec(out + 44, g_Ball.m_vCurve);
        PutVec(out + 56, g_Ball.m_vDestination);
        PutVec(out + 68, g_Ball.m_vOrigin);
        PutVec(out + 80, g_Ball.m_vTrack);
        PutI32(out + 92, g_Ball.m_iDragStartX);
        PutI32(out + 96, g_Ball.m_iDragStartY);
        PutI32(out + 100, g_Ball.m_iDragEndX);
        PutI32(out + 104, g_Ball.m_iDragEndY);
        PutI32(out + 108, g_iAimGoal);
        PutU8(out + 112, g_bKickOrdered);
        break;
    }
    case GAME_MSGID_SETTINGS:
        PutI32(out + 4, g_iDifficulty);
        PutI32(out + 8, g_iMinutesPerHalf);
        PutU8(out + 12, g_bNoAbilitySwap);
        break;
    case GAME_MSGID_TEAMNAMES:
        PutText(out + 4, TEAM_NAME_LEN, g_aszTeamName[0]);
        PutText(out + 16, TEAM_NAME_LEN, g_aszTeamName[1]);
        break;
    case GAME_MSGID_SQUAD: {
        // Any value other than TEAM_B is sent as TEAM_A, so the team number in the message is
        // always one the decoder accepts.
        const int t = g_iEditTeam == TEAM_B ? TEAM_B : TEAM_A;
        PutI32(out + 4, t);
        // The records run from offset 8 up to the team name at 4616, so SQUAD_SIZE *
        // SQUAD_PLAYER_BYTES has to be 4608. If either constant changes, the two fixed offsets
        // after the records, the size in kSize and MAX_GAME_MESSAGE must follow.
        for (int i = 0; i < SQUAD_SIZE; ++i)
            WriteSquadPlayer(g_aSquad[t][i], out + 8 + SQUAD_PLAYER_BYTES * i);
        PutText(out + 4616, TEAM_NAME_LEN, g_aszTeamName[t]);
        PutI32(out + 4628, g_aiTeamKit[t]);
        break;
    }
    case GAME_MSGID_TURNSYNC:
        PutI32(out + 4, g_iTurnSyncCode);
        PutI32(out + 8, g_iTurnSyncArg);
        break;
    case GAME_MSGID_SUBSTITUTION:
        // Neither number is checked here. The receiver's decoder refuses a player outside the
        // match or a bench slot outside 11 to 15, so a valid selection must be in place before
        // this is built.
        PutI32(out + 4, g_iSelectedPlayer);
        PutI32(out + 8, g_iBenchSlot);
        break;
    case GAME_MSGID_CHAT:
        PutText(out + 4, CHAT_TEXT_LEN, g_szChatInput);
        break;
    default:   // the message is its type alone
        break;
    }
    return size;
}

// Judges the message by its own bytes alone; whether it fits the moment is left to
// AcceptGameMessage. After a failure *pOut may be untouched or half filled, so it may be used only
// when the result is true.
bool DecodeGameMessage(const uint8_t* data, size_t size, GameMessage* pOut, const char** pWhy)
{
    const char* why = nullptr;
    // Notes the reason and returns false in one expression, so each failed test below can leave
    // the check with a single return.
    auto fail = [&](const char* reason) {
        why = reason;
        return false;
    };
    auto check = [&]() -> bool {
        if (!data || size < 4)
            return fail("shorter than its type");
        GameMessage& m = *pOut;
        // Resets every field before decoding, since the caller may reuse one object. Fields that
        // this type does not carry are then zero and hold nothing from the previous message.
        m = GameMessage{};
        m.type = GetI32(data);
        const size_t want = GameMessageSize(m.type);
        if (want == 0)
            return fail("not a game message type");
        // Must stay ahead of the switch: the cases read at fixed offsets without further length
        // tests. A type 7 message of 112 bytes, for instance, stops here, before the kick flag at
        // offset 112 is read.
        if (size != want)
            return fail("wrong size for its type");
        switch (m.type) {
        case GAME_MSGID_SCORE:
            m.goals[0] = GetI32(data + 4);
            m.goals[1] = GetI32(data + 8);
            m.lastScoringTeam = GetI32(data + 20);
            if (m.goals[0] < 0 || m.goals[1] < 0 || m.goals[0] > 999 || m.goals[1] > 999 ||
                m.lastScoringTeam < 0 || m.lastScoringTeam > 1)
                return fail("score out of range");
            break;
        case GAME_MSGID_STUNTURNS:
            m.player = GetI32(data + 4);
            m.value = GetI32(data + 8);
            if (!IsPlayer(m.player) || m.value < 0 || m.value > MAX_STUN_TURNS)
                return fail("stun count out of range");
            break;
        case GAME_MSGID_PLAYERORDERS:
            m.player = GetI32(data + 4);
            m.pos = GetVec(data + 8);
            m.rot = GetVec(data + 20);
            m.destination = GetVec(data + 32);
            m.destHeading = GetF32(data + 44);
            m.pendingAction = GetI32(data + 48);
            m.facing = GetVec(data + 52);
            m.reserved = GetF32(data + 64);
            m.orderKind = GetI32(data + 68);
            m.arrowHeading = GetF32(data + 72);
            // The index is tested here because AcceptGameMessage passes it to SideOf, and
            // ApplyGameMessage uses it directly to reach the player and his arrow.
            if (!IsPlayer(m.player))
                return fail("order for no player");
            if (!Sane(m.pos) || !Sane(m.rot) || !Sane(m.destination) || !Sane(m.facing) ||
                !Sane(m.destHeading) || !Sane(m.reserved) || !Sane(m.arrowHeading))
                return fail("order with a bad number");
            // Only no action, a pass, a shot or a throw-in can be ordered. A new kind of order
            // needs adding here too, or the other machine drops the whole message.
            if (m.pendingAction != 0 && m.pendingAction != ANIM_PASS && m.pendingAction != ANIM_SHOOT &&
                m.pendingAction != ANIM_THROW_IN)
                return fail("order with an unknown action");
            if (m.orderKind != ORDER_NONE && m.orderKind != ORDER_FACING && m.orderKind != ORDER_JUMP)
                return fail("order of an unknown kind");
            break;
        case GAME_MSGID_RANDOMTABLE:
            for (int i = 0; i < SHARED_RANDOM_COUNT; ++i) {
                m.random[i] = GetI32(data + 4 + 4 * i);
                if (m.random[i] < 0 || m.random[i] > 32767)
                    return fail("random number out of range");
            }
            break;
        case GAME_MSGID_BALLSTATE:
            m.pos = GetVec(data + 4);
            m.rot = GetVec(data + 16);
            m.aim = GetVec(data + 28);
            m.ballHeading = GetF32(data + 40);
            m.curve = GetVec(data + 44);
            m.destination = GetVec(data + 56);
            m.origin = GetVec(data + 68);
            m.track = GetVec(data + 80);
            // The order is start x, start y, end x, end y, at offsets 92, 96, 100 and 104.
            // ApplyGameMessage relies on the same order when it unpacks drag[0] to drag[3].
            for (int i = 0; i < 4; ++i)
                m.drag[i] = GetI32(data + 92 + 4 * i);
            m.aimGoal = GetI32(data + 108);
            m.kickOrdered = GetU8(data + 112);
            if (!Sane(m.pos) || !Sane(m.rot) || !Sane(m.aim) || !Sane(m.ballHeading) || !Sane(m.curve) ||
                !Sane(m.destination) || !Sane(m.origin) || !Sane(m.track))
                return fail("ball state with a bad number");
            if (m.aimGoal < 0 || m.aimGoal > 2 || m.kickOrdered > 1)
                return fail("ball state out of range");
            for (int i = 0; i < 4; ++i)
                if (m.drag[i] < -100000 || m.drag[i] > 100000)
                    return fail("ball drag out of range");
            break;
        case GAME_MSGID_SETTINGS:
            m.difficulty = GetI32(data + 4);
            m.minutesPerHalf = GetI32(data + 8);
            m.noAbilitySwap = GetU8(data + 12);
            if (m.difficulty < 0 || m.difficulty > 10 || m.minutesPerHalf < 3 || m.minutesPerHalf > 45 ||
                m.noAbilitySwap > 1)
                return fail("settings out of range");
            break;
        case GAME_MSGID_TEAMNAMES:
            if (!GetTextField(data + 4, TEAM_NAME_LEN, m.names[0]) || !GetTextField(data + 16, TEAM_NAME_LEN, m.names[1]))
                return fail("unterminated team name");
            break;
        case GAME_MSGID_SQUAD:
            m.value = GetI32(data + 4);
            // The team number later indexes the squad, name and kit arrays, so nothing but the two
            // teams may pass.
            if (m.value != TEAM_A && m.value != TEAM_B)
                return fail("squad of no team");
            for (int i = 0; i < SQUAD_SIZE; ++i)
                if (!ReadSquadPlayer(data + 8 + SQUAD_PLAYER_BYTES * i, SQUAD_PLAYER_BYTES, &m.squad[i]))
                    return fail("damaged squad record");
            if (!GetTextField(data + 4616, TEAM_NAME_LEN, m.squadName))
                return fail("unterminated team name");
            m.kit = GetI32(data + 4628);
            // Compares with the array limit MAX_KITS only. The number of kits this machine really
            // has is known from the context, and AcceptGameMessage tests against that.
            if (m.kit < 0 || m.kit >= MAX_KITS)
                return fail("kit out of range");
            break;
        case GAME_MSGID_TURNSYNC:
            m.value = GetI32(data + 4);
            m.arg = GetI32(data + 8);
            // A range test, so it relies on the turn-sync codes being consecutive from
            // TURNSYNC_REQUEST to TURNSYNC_REFUSED. A code added outside that span would be
            // refused.
            if (m.value < TURNSYNC_REQUEST || m.value > TURNSYNC_REFUSED)
                return fail("unknown turn-sync code");
            break;
        case GAME_MSGID_SUBSTITUTION:
            m.player = GetI32(data + 4);
            m.value = GetI32(data + 8);
            if (!IsPlayer(m.player) || m.value < 11 || m.value > 15)
                return fail("substitution out of range");
            break;
        case GAME_MSGID_CHAT:
            if (!GetTextField(data + 4, CHAT_TEXT_LEN, m.chat))
                return fail("unterminated chat text");
            break;
        default:
            break;
        }
        return true;
    };
    const bool ok = check();
    if (pWhy)
        *pWhy = ok ? nullptr : why;
    return ok;
}

// Expects a message that DecodeGameMessage passed. Each case sets a reason only when it objects,
// so a null reason at the end means accepted. It changes no game state and takes the situation
// from ctx.
bool AcceptGameMessage(const GameMessage& m, const NetReceiveContext& ctx, const char** pWhy)
{
    const char* why = nullptr;
    // The host plays team A and the guest team B, so the peer's side is the opposite of this
    // machine's role.
    const int peerSide = ctx.bIsHost ? TEAM_B : TEAM_A;
    const bool inMatch = ctx.screen == SCREEN_MATCH;
    // True only in the match and in the peer's own planning phase. On the host the peer is team B,
    // so orders pass in PHASE_B_PLANS and are refused in PHASE_A_PLANS and in both movement
    // phases.
    const bool peerPlans = inMatch && ctx.phase == PlanningPhaseOf(peerSide);
    switch (m.type) {
    case GAME_MSGID_SCORE:
        why = "the score is never sent";
        break;
    case GAME_MSGID_STUNTURNS:
        // Each machine counts the stuns down itself; a count from the peer is only ever its own
        // side's, in its own planning phase.
        if (!peerPlans)
            why = "stun count outside the sender's planning phase";
        else if (SideOf(m.player) != peerSide)
            why = "stun count for a player of the other side";
        break;
    case GAME_MSGID_PLAYERORDERS:
        if (!peerPlans)
            why = "orders outside the sender's planning phase";
        else if (SideOf(m.player) != peerSide)
            why = "orders for a player of the other side";
        break;
    case GAME_MSGID_ENDTURN:
    case GAME_MSGID_BALLSTATE:
        if (!peerPlans)
            why = "end of a turn the sender does not plan";
        break;
    case GAME_MSGID_RANDOMTABLE:
        // The table travels one way, from host to guest. The loading screen is allowed as well as
        // the match, so a table that arrives before the guest has finished loading is not lost.
        if (ctx.bIsHost)
            why = "a host draws its own random numbers";
        else if (ctx.screen != SCREEN_MATCH && ctx.screen != SCREEN_LOADING)
            why = "random numbers outside the match";
        break;
    case GAME_MSGID_SETTINGS:
    case GAME_MSGID_TEAMNAMES:
        if (ctx.screen != SCREEN_NETSETUP)
            why = "settings outside the set-up screen";
        else if (ctx.bSettingsLocked)
            why = "settings after the match was started";
        break;
    case GAME_MSGID_READY:
        // Allowed on more screens than the other types: set-up, the squad editor with its
        // team-file screens, loading and the match itself.
        if (ctx.screen != SCREEN_NETSETUP && !InSquadExchange(ctx.screen) && ctx.screen != SCREEN_LOADING &&
            ctx.screen != SCREEN_MATCH)
            why = "ready on a screen that waits for nobody";
        break;
    case GAME_MSGID_SQUAD:
        if (!InSquadExchange(ctx.screen))
            why = "squad outside the squad editor";
        else if (m.value != peerSide)
            why = "squad of the other side";
        else if (m.kit >= ctx.kitCount)
            why = "squad with an unknown kit";
        break;
    case GAME_MSGID_TURNSYNC:
        if (!inMatch)
            why = "turn sync outside the match";
        else if (m.value == TURNSYNC_REQUEST && !peerPlans)
            why = "end-turn request from the side that does not plan";
        else if (m.value != TURNSYNC_REQUEST && !ctx.bTurnSyncPending)
            why = "an answer nobody asked for";
        break;
    case GAME_MSGID_SUBSTITUTION:
        if (!peerPlans)
            why = "substitution outside the sender's planning phase";
        else if (SideOf(m.player) != peerSide)
            why = "substitution for the other side";
        break;
    case GAME_MSGID_CHAT:
        if (!inMatch)
            why = "chat outside the match";
        break;
    default:   // the spare types raise notices nobody handles
        break;
    }
    if (pWhy)
        *pWhy = why;
    return why == nullptr;
}

// Writes straight into the game state and tests nothing again, so the message must have passed
// both DecodeGameMessage and AcceptGameMessage; player and team numbers are used as array indexes.
// Most types take effect here and return 0, while others only return a notice and leave the
// reaction to whoever receives it.
int ApplyGameMessage(const GameMessage& m)
{
    switch (m.type) {
    case GAME_MSGID_SCORE:
        g_aiScore[0] = m.goals[0];
        g_aiScore[1] = m.goals[1];
        g_iLastScoringTeam = m.lastScoringTeam;
        return 0;
    case GAME_MSGID_STUNTURNS:
        g_aPlayer[m.player].m_iStunTurns = m.value;
        return 0;
    case GAME_MSGID_PLAYERORDERS: {
        MatchPlayer& rec = g_aPlayer[m.player];
        ModelInstance* model = GetModelInstance(rec.m_iModel);
        model->m_vPos = m.pos;
        model->m_vRot = m.rot;
        // Comes after both position and rotation are written, so that one call covers the two
        // changes. The ball and the facing arrow follow the same pattern.
        MarkModelMoved(model);
        rec.m_vDestination = m.destination;
        rec.m_fDestHeading = m.destHeading;
        rec.m_iPendingAction = m.pendingAction;
        rec.m_vFacing = m.facing;
        rec.m_fReserved = m.reserved;
        rec.m_iOrderKind = m.orderKind;
        ModelInstance* arrow = GetModelInstance(g_aiFacingArrowModel[m.player]);
        arrow->m_vRot.y = m.arrowHeading;
        MarkModelMoved(arrow);
        return 0;
    }
    case GAME_MSGID_ENDTURN:
        return NETNOTE_ENDTURN;
    case GAME_MSGID_RANDOMTABLE:
        for (int i = 0; i < SHARED_RANDOM_COUNT; ++i)
            g_aiSharedRandom[i] = m.random[i];
        // The old reading position belonged to the previous table. Starting again at entry 0 makes
        // the draws follow the new numbers from their beginning.
        g_iSharedRandomPos = 0;
        return 0;
    case GAME_MSGID_BALLSTATE: {
        ModelInstance* ball = GetModelInstance(g_Ball.m_iModel);
        ball->m_vPos = m.pos;
        ball->m_vRot = m.rot;
        MarkModelMoved(ball);
        g_Ball.m_vAim = m.aim;
        g_Ball.m_fBallHeading = m.ballHeading;
        g_Ball.m_vCurve = m.curve;
        g_Ball.m_vDestination = m.destination;
        g_Ball.m_vOrigin = m.origin;
        g_Ball.m_vTrack = m.track;
        g_Ball.m_iDragStartX = m.drag[0];
        g_Ball.m_iDragStartY = m.drag[1];
        g_Ball.m_iDragEndX = m.drag[2];
        g_Ball.m_iDragEndY = m.drag[3];
        g_iAimGoal = m.aimGoal;
        g_bKickOrdered = m.kickOrdered;
        return 0;
    }
    case GAME_MSGID_SETTINGS:
        g_iDifficulty = m.difficulty;
        g_iMinutesPerHalf = m.minutesPerHalf;
        g_bNoAbilitySwap = m.noAbilitySwap;
        // The refresh hook is optional and may be null. It is called after the new values are
        // stored, so a screen that redraws from the globals shows them. The team names do the
        // same.
        if (g_pfnRefreshNetSetup)
            g_pfnRefreshNetSetup();
        return 0;
    case GAME_MSGID_READY:
        return NETNOTE_READY;
    case GAME_MSGID_SPARE10:
        return NETNOTE_SPARE29002;
    case GAME_MSGID_TEAMNAMES:
        std::memcpy(g_aszTeamName[0], m.names[0], TEAM_NAME_LEN);
        std::memcpy(g_aszTeamName[1], m.names[1], TEAM_NAME_LEN);
        if (g_pfnRefreshNetSetup)
            g_pfnRefreshNetSetup();
        return 0;
    case GAME_MSGID_SQUAD:
        for (int i = 0; i < SQUAD_SIZE; ++i)
            g_aSquad[m.value][i] = m.squad[i];
        std::memcpy(g_aszTeamName[m.value], m.squadName, TEAM_NAME_LEN);
        g_aiTeamKit[m.value] = m.kit;
        return 0;
    case GAME_MSGID_SPARE13:
        return NETNOTE_SPARE11;
    case GAME_MSGID_TURNSYNC:
        // The peer's code and argument go into their own pair of globals, apart from the outgoing
        // g_iTurnSyncCode and g_iTurnSyncArg. They are stored before the notice is returned, so
        // its handler can read them.
        g_iPeerTurnSyncCode = m.value;
        g_iPeerTurnSyncArg = m.arg;
        return NETNOTE_TURNSYNC;
    case GAME_MSGID_SUBSTITUTION:
        // The bench's own checks (his side, three at most, a man not yet on) decide; the
        // receiver's selection is left as it was.
        ApplyReceivedSubstitution(m.player, m.value);
        return 0;
    case GAME_MSGID_CHAT: {
        // Pads the prefix with spaces to a fixed width so the chat text always starts in the same
        // column. With 5 characters in the line, filling starts at index 5 and overwrites the
        // closing zero. When an earlier message still follows the prefix, the line is already long
        // enough and the loop does nothing.
        for (int i = static_cast<int>(std::strlen(g_szChatLine)); i < CHAT_PREFIX_LEN; ++i)
            g_szChatLine[i] = ' ';
        // Wipes the previous message, which could be longer than the new one. The zeros also end
        // the line after a full 36-character text, so CHAT_LINE_SIZE has to leave at least 37
        // bytes behind the prefix.
        std::memset(g_szChatLine + CHAT_PREFIX_LEN, 0, CHAT_LINE_SIZE - CHAT_PREFIX_LEN);
        std::memcpy(g_szChatLine + CHAT_PREFIX_LEN, m.chat, CHAT_TEXT_LEN - 1);
        SetLabelText(ITEM_CHAT_LINE_SPRITE, g_szChatLine);
        PushChatLine();
        return 0;
    }
    default:
        return 0;
    }
}

// A return of 0 does not tell a dropped message from one that was applied without a notice; only
// the debug output shows the difference.
int ReceiveGameMessage(const uint8_t* data, size_t size, const NetReceiveContext& ctx)
{
    static GameMessage s_Msg;   // large (a squad); one at a time on the main thread
    const char* why = nullptr;
    // The order matters: the second test runs only when decoding succeeded, so AcceptGameMessage
    // never sees a half-filled message. Whichever step refuses leaves its reason in why.
    if (!DecodeGameMessage(data, size, &s_Msg, &why) || !AcceptGameMessage(s_Msg, ctx, &why)) {
        // The type is read again from the raw bytes because s_Msg may still hold the previous
        // message when the data was too short. Fewer than 4 bytes are reported as type -1.
        DebugPrintf("Game message %d dropped: %s\n", size >= 4 ? GetI32(data) : -1, why ? why : "?");
        return 0;
    }
    return ApplyGameMessage(s_Msg);
}
