/*
 * Builds game messages from the global match state, hands them to the receiver and checks sizes,
 * byte offsets, the state that arrives and the notice returned. Build serialises whatever the
 * globals hold at that moment, so a test sets them first, builds, and usually calls SetUpState
 * again before receiving; a value found afterwards must then have come from the message.
 * NetReceiveContext tells the receiver its role, screen and phase, and the same bytes may be taken
 * in one context and dropped in another. Snapshot turns the state into bytes to show that a
 * dropped message changed nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/bytes.h"
#include "engine/core/model_instance.h"
#include "engine/core/random.h"
#include "engine/screens.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_io.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/movement.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/squads.h"
#include "Game/match/sim/substitutions.h"
#include "Game/multi/game_messages.h"
#include "Game/multi/net_game.h"

namespace {

// Player models are numbered from 0 and arrows from 30, so the three groups stay apart as long as
// there are at most 30 players.
constexpr int BALL_MODEL = 60;

// A small match state: every player has a model and a facing arrow, the ball has its model.
void SetUpState()
{
    for (int p = 0; p < MATCH_PLAYERS; ++p) {
        g_aPlayer[p] = MatchPlayer{};
        g_aPlayer[p].m_iModel = p;
        g_aiFacingArrowModel[p] = 30 + p;
        ResetModelInstance(GetModelInstance(p));
        ResetModelInstance(GetModelInstance(30 + p));
    }
    g_Ball = MatchBall{};
    g_Ball.m_iModel = BALL_MODEL;
    ResetModelInstance(GetModelInstance(BALL_MODEL));
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < SQUAD_SIZE; ++i)
            g_aSquad[t][i] = SquadPlayer{};
    std::strcpy(g_aszTeamName[0], "Harbourside");
    std::strcpy(g_aszTeamName[1], "Millbrook");
    for (int i = 0; i < SHARED_RANDOM_COUNT; ++i)
        g_aiSharedRandom[i] = i * 100;
    // Not 0, so that a table message which restarts the position can be seen to do so.
    g_iSharedRandomPos = 7;
    g_iDifficulty = 5;
    g_iMinutesPerHalf = 45;
    g_bNoAbilitySwap = 0;
    g_iKitCount = 12;
    g_aiTeamKit[0] = 0;
    g_aiTeamKit[1] = 1;
    g_iSelectedPlayer = 9;
    g_iBenchSlot = 11;
    g_aiScore[0] = g_aiScore[1] = 0;
}

// Everything a message could change, as bytes, to prove a dropped message changed nothing.
std::vector<uint8_t> Snapshot()
{
    // The game's own writers supply players, ball and squads; the rest is added as raw bytes.
    // Comparing bytes also works for a NaN, which would not equal itself as a float.
    std::vector<uint8_t> out(MATCH_PLAYERS * MATCH_PLAYER_BYTES);
    WriteAllMatchPlayers(out.data());
    std::vector<uint8_t> ball(MATCH_BALL_BYTES);
    WriteBall(ball.data());
    out.insert(out.end(), ball.begin(), ball.end());
    std::vector<uint8_t> squads(2 * SQUAD_SIZE * SQUAD_PLAYER_BYTES);
    WriteSquadTable(squads.data());
    out.insert(out.end(), squads.begin(), squads.end());
    auto add = [&](const void* p, size_t n) {
        auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    add(g_aszTeamName, sizeof g_aszTeamName);
    add(g_aiSharedRandom, sizeof g_aiSharedRandom);
    add(&g_iSharedRandomPos, 4);
    add(&g_iDifficulty, 4);
    add(&g_iMinutesPerHalf, 4);
    add(&g_bNoAbilitySwap, 1);
    add(g_aiTeamKit, sizeof g_aiTeamKit);
    add(g_aiScore, sizeof g_aiScore);
    add(&g_iAimGoal, 4);
    add(&g_bKickOrdered, 1);
    // The first hundred models take in the players, the arrows and the ball at 60; only position
    // and rotation are compared.
    for (int i = 0; i < 100; ++i) {
        const ModelInstance* m = GetModelInstance(i);
        add(&m->m_vPos, sizeof m->m_vPos);
        add(&m->m_vRot, sizeof m->m_vRot);
    }
    return out;
}

std::vector<uint8_t> Build(int type)
{
    // The builder gets a buffer of the largest size and returns the length used, to which the
    // buffer is then cut.
    std::vector<uint8_t> buf(MAX_GAME_MESSAGE);
    buf.resize(BuildGameMessage(type, buf.data()));
    return buf;
}

NetReceiveContext MatchContext(bool bIsHost, int phase)
{
    NetReceiveContext c;
    c.bIsHost = bIsHost;
    c.screen = SCREEN_MATCH;
    c.phase = phase;
    c.kitCount = 12;
    return c;
}

}  // namespace

TEST(GameMessages, SizesAreTheWireSizes)
{
    // Indexed by message type; 0 and 4 are not messages and have size 0. The sizes include the
    // four-byte type: 204 is 4 + 50 * 4 for the random table, and the 76 bytes of the orders end
    // with the float at offset 72.
    const size_t want[17] = {0, 24, 12, 76, 0, 4, 204, 113, 13, 4, 4, 28, 4632, 4, 12, 12, 41};
    for (int t = 0; t <= 16; ++t)
        EXPECT_EQ(GameMessageSize(t), want[t]) << t;
    EXPECT_EQ(GameMessageSize(-1), 0u);
    EXPECT_EQ(GameMessageSize(17), 0u);
    SetUpState();
    for (int t = 1; t <= 16; ++t)
        EXPECT_EQ(Build(t).size(), want[t]) << t;
}

TEST(GameMessages, OrdersLayOutAtTheirOffsetsAndTravelWhole)
{
    SetUpState();
    const int p = 14;
    ModelInstance* model = GetModelInstance(p);
    // The fields get different values so that two swapped ones would show. The fractions are exact
    // in binary, which lets EXPECT_EQ compare the floats.
    model->m_vPos = D3DXVECTOR3(50.5f, 0.0f, 33.25f);
    model->m_vRot = D3DXVECTOR3(0.0f, 1.5f, 0.0f);
    g_aPlayer[p].m_vDestination = D3DXVECTOR3(60.0f, 0.0f, 40.0f);
    g_aPlayer[p].m_fDestHeading = 0.75f;
    g_aPlayer[p].m_iPendingAction = ANIM_PASS;
    g_aPlayer[p].m_vFacing = D3DXVECTOR3(70.0f, 0.0f, 20.0f);
    g_aPlayer[p].m_iOrderKind = ORDER_FACING;
    GetModelInstance(g_aiFacingArrowModel[p])->m_vRot.y = -2.0f;
    // Selects whose orders Build writes; the message takes the player's number from here.
    g_iMsgPlayer = p;
    auto msg = Build(GAME_MSGID_PLAYERORDERS);
    EXPECT_EQ(GetI32(&msg[0]), 3);
    EXPECT_EQ(GetI32(&msg[4]), p);
    // A vector is three floats in a row: the position starts at 8, so its z is at 8 + 2 * 4 = 16,
    // and the rotation starts at 20, so its y is at 24.
    EXPECT_EQ(GetF32(&msg[8]), 50.5f);
    EXPECT_EQ(GetF32(&msg[16]), 33.25f);
    EXPECT_EQ(GetF32(&msg[24]), 1.5f);
    EXPECT_EQ(GetF32(&msg[32]), 60.0f);
    EXPECT_EQ(GetF32(&msg[44]), 0.75f);
    EXPECT_EQ(GetI32(&msg[48]), ANIM_PASS);
    EXPECT_EQ(GetF32(&msg[52]), 70.0f);
    EXPECT_EQ(GetI32(&msg[68]), ORDER_FACING);
    EXPECT_EQ(GetF32(&msg[72]), -2.0f);

    // On the other machine (the host, player 14 is the guest's) it lands in the same fields.
    const auto sent = msg;
    SetUpState();
    // 0 means no notice, which is also the answer to a dropped message; only the fields below show
    // that this one was taken.
    EXPECT_EQ(ReceiveGameMessage(sent.data(), sent.size(), MatchContext(true, PHASE_B_PLANS)), 0);
    EXPECT_EQ(GetModelInstance(p)->m_vPos.x, 50.5f);
    EXPECT_EQ(GetModelInstance(p)->m_vRot.y, 1.5f);
    EXPECT_EQ(g_aPlayer[p].m_vDestination.z, 40.0f);
    EXPECT_EQ(g_aPlayer[p].m_iPendingAction, ANIM_PASS);
    EXPECT_EQ(g_aPlayer[p].m_iOrderKind, ORDER_FACING);
    EXPECT_EQ(GetModelInstance(g_aiFacingArrowModel[p])->m_vRot.y, -2.0f);
    EXPECT_FALSE(GetModelInstance(p)->m_bWorldValid);
}

TEST(GameMessages, OddSizedMessagesEndOnTheirByteFields)
{
    SetUpState();
    g_bKickOrdered = 1;
    g_iAimGoal = 2;
    g_Ball.m_iDragEndY = -17;
    auto ball = Build(GAME_MSGID_BALLSTATE);
    // No padding follows the last byte: integers at 104 and 108, then the flag at 112, make 113.
    // In the same way the settings end with the flag at 12 and are 13 bytes long.
    ASSERT_EQ(ball.size(), 113u);
    EXPECT_EQ(ball[112], 1);
    EXPECT_EQ(GetI32(&ball[108]), 2);
    EXPECT_EQ(GetI32(&ball[104]), -17);
    g_bNoAbilitySwap = 1;
    g_iMinutesPerHalf = 10;
    auto settings = Build(GAME_MSGID_SETTINGS);
    EXPECT_EQ(settings[12], 1);
    EXPECT_EQ(GetI32(&settings[8]), 10);
    // The longest text that fits: it starts at 4 and runs to 39, which leaves byte 40, the last of
    // 41, for the terminator.
    std::strcpy(g_szChatInput, "123456789012345678901234567890123456");   // 36 characters
    auto chat = Build(GAME_MSGID_CHAT);
    ASSERT_EQ(chat.size(), 41u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&chat[4])), g_szChatInput);
    EXPECT_EQ(chat[40], 0);
}

TEST(GameMessages, ASquadCarriesItsNameOfElevenAndItsKit)
{
    SetUpState();
    g_iEditTeam = TEAM_B;
    std::strcpy(g_aszTeamName[1], "Elevenchars");
    g_aSquad[1][3].m_afAttribute[2] = 77.0f;
    g_aiTeamKit[1] = 5;
    auto msg = Build(GAME_MSGID_SQUAD);
    EXPECT_EQ(GetI32(&msg[4]), TEAM_B);
    // The players start at 8; player 3 lies three records on, and attribute 2 is two floats, 8
    // bytes, into the record. The name then takes 4616 to 4627 and the kit 4628 to 4631, which
    // completes the 4632 bytes.
    EXPECT_EQ(GetF32(&msg[8 + 3 * SQUAD_PLAYER_BYTES + 8]), 77.0f);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&msg[4616])), "Elevenchars");
    EXPECT_EQ(GetI32(&msg[4628]), 5);
    const auto sent = msg;
    SetUpState();
    // The squad belongs to the guest's side and the receiver is the host. A squad for the host's
    // own side is dropped, as the malformed cases show.
    NetReceiveContext host;
    host.bIsHost = true;
    host.screen = SCREEN_SQUAD;
    host.kitCount = 12;
    ReceiveGameMessage(sent.data(), sent.size(), host);
    EXPECT_EQ(g_aSquad[1][3].m_afAttribute[2], 77.0f);
    EXPECT_STREQ(g_aszTeamName[1], "Elevenchars");
    EXPECT_EQ(g_aiTeamKit[1], 5);
}

// The team-file screens belong to the squad editor: the guest's squad and its ready reach a host
// who is saving or loading his team, and nothing else takes them.
TEST(GameMessages, TheSquadExchangeGoesOnWhileTheTeamFilesAreOpen)
{
    struct Case {
        const char* what;
        int screen;
        bool taken;
    };
    const Case cases[] = {
        {"the squad editor", SCREEN_SQUAD, true},
        {"saving a team", SCREEN_SAVETEAM, true},
        {"loading a team", SCREEN_LOADTEAM, true},
        {"the main menu", SCREEN_MAINMENU, false},
    };
    for (const Case& c : cases) {
        SetUpState();
        g_iEditTeam = TEAM_B;
        // Differs from the 1 that SetUpState restores, so a kit of 7 after receipt means the squad
        // was taken and 1 that it was dropped.
        g_aiTeamKit[1] = 7;
        const auto squad = Build(GAME_MSGID_SQUAD);
        const auto ready = Build(GAME_MSGID_READY);
        SetUpState();
        NetReceiveContext host;
        host.bIsHost = true;
        host.screen = c.screen;
        host.kitCount = 12;
        ReceiveGameMessage(squad.data(), squad.size(), host);
        EXPECT_EQ(g_aiTeamKit[1], c.taken ? 7 : 1) << c.what;
        EXPECT_EQ(ReceiveGameMessage(ready.data(), ready.size(), host), c.taken ? NETNOTE_READY : 0) << c.what;
    }
}

TEST(GameMessages, ARandomTableReplacesTheTableAndRestartsIt)
{
    SetUpState();
    auto msg = Build(GAME_MSGID_RANDOMTABLE);
    // Overwrites the 50 entries in the built message: entry i sits at 4 + 4 * i, so the last is at
    // 200. The values run from 32767, the highest the receiver takes, down to 32718.
    for (int i = 0; i < 50; ++i)
        PutI32(&msg[4 + 4 * i], 32767 - i);
    SetUpState();
    NetReceiveContext guest = MatchContext(false, PHASE_A_PLANS);
    ReceiveGameMessage(msg.data(), msg.size(), guest);
    EXPECT_EQ(g_aiSharedRandom[0], 32767);
    EXPECT_EQ(g_aiSharedRandom[49], 32767 - 49);
    EXPECT_EQ(g_iSharedRandomPos, 0);
}

TEST(GameMessages, AReplayedSubstitutionLeavesTheReceiversSelectionAlone)
{
    SetUpState();
    for (int p = 0; p < MATCH_PLAYERS; ++p)
        g_aPlayer[p].m_iSquadSlot = p < TEAM_SIZE ? p : p - TEAM_SIZE;
    auto msg = Build(GAME_MSGID_SUBSTITUTION);
    PutI32(&msg[4], 3);    // the host's player 3 off
    PutI32(&msg[8], 12);   // bench slot 12 on
    // Neither value matches the 3 and 12 in the message, so a receiver that went through its own
    // selection and left it changed would be caught.
    g_iSelectedPlayer = 17;
    g_iBenchSlot = 14;
    ReceiveGameMessage(msg.data(), msg.size(), MatchContext(false, PHASE_A_PLANS));
    EXPECT_EQ(g_iSelectedPlayer, 17);
    EXPECT_EQ(g_iBenchSlot, 14);
}

// Each kind of malformed message is dropped with nothing changed.
TEST(GameMessages, MalformedMessagesChangeNothing)
{
    struct Case {
        const char* what;
        int type;
        // Turns a valid message into the bad one. Where it does nothing, the bytes are in order
        // and only the context makes the message unwelcome.
        std::function<void(std::vector<uint8_t>&)> spoil;
        NetReceiveContext ctx;
    };
    // Here the host waits for the guest's plans, so orders and an end of turn from the guest would
    // be taken if they were not spoiled.
    NetReceiveContext hostPlansB = MatchContext(true, PHASE_B_PLANS);
    NetReceiveContext guestInMatch = MatchContext(false, PHASE_A_PLANS);
    NetReceiveContext setup;
    setup.screen = SCREEN_NETSETUP;
    NetReceiveContext squadHost;
    squadHost.bIsHost = true;
    squadHost.screen = SCREEN_SQUAD;
    squadHost.kitCount = 12;
    const float nan = std::nanf("");
    // Many rows sit right at a limit, so that a check that is off by one would show: bench slots
    // 10 and 16, kit 12 in a list of 12, random values 32768 and -1, player -1. The length rows
    // are one byte off in each direction, because a message must have exactly its size.
    const Case cases[] = {
        {"one byte short", GAME_MSGID_PLAYERORDERS, [](auto& m) { m.pop_back(); }, hostPlansB},
        {"one byte long", GAME_MSGID_BALLSTATE, [](auto& m) { m.push_back(0); }, hostPlansB},
        {"type 4", GAME_MSGID_ENDTURN, [](auto& m) { PutI32(&m[0], 4); }, hostPlansB},
        {"type 17", GAME_MSGID_ENDTURN, [](auto& m) { PutI32(&m[0], 17); }, hostPlansB},
        {"three bytes", GAME_MSGID_ENDTURN, [](auto& m) { m.resize(3); }, hostPlansB},
        {"player 22", GAME_MSGID_PLAYERORDERS, [](auto& m) { PutI32(&m[4], 22); }, hostPlansB},
        {"player -1", GAME_MSGID_STUNTURNS, [](auto& m) { PutI32(&m[4], -1); }, hostPlansB},
        {"NaN position", GAME_MSGID_PLAYERORDERS, [=](auto& m) { PutF32(&m[8], nan); }, hostPlansB},
        {"infinite curve", GAME_MSGID_BALLSTATE, [](auto& m) { PutF32(&m[48], INFINITY); }, hostPlansB},
        {"unknown action", GAME_MSGID_PLAYERORDERS, [](auto& m) { PutI32(&m[48], 3); }, hostPlansB},
        {"unknown order kind", GAME_MSGID_PLAYERORDERS, [](auto& m) { PutI32(&m[68], 9); }, hostPlansB},
        {"aim goal 3", GAME_MSGID_BALLSTATE, [](auto& m) { PutI32(&m[108], 3); }, hostPlansB},
        {"random above 32767", GAME_MSGID_RANDOMTABLE, [](auto& m) { PutI32(&m[4 + 4 * 9], 32768); }, guestInMatch},
        {"random below 0", GAME_MSGID_RANDOMTABLE, [](auto& m) { PutI32(&m[4], -1); }, guestInMatch},
        {"random table to a host", GAME_MSGID_RANDOMTABLE, [](auto&) {}, hostPlansB},
        {"difficulty 11", GAME_MSGID_SETTINGS, [](auto& m) { PutI32(&m[4], 11); }, setup},
        {"two minutes", GAME_MSGID_SETTINGS, [](auto& m) { PutI32(&m[8], 2); }, setup},
        {"swap flag 2", GAME_MSGID_SETTINGS, [](auto& m) { m[12] = 2; }, setup},
        {"settings in the match", GAME_MSGID_SETTINGS, [](auto&) {}, guestInMatch},
        {"unterminated name", GAME_MSGID_TEAMNAMES, [](auto& m) { std::memset(&m[4], 'A', 12); }, setup},
        {"squad of team 2", GAME_MSGID_SQUAD, [](auto& m) { PutI32(&m[4], 2); }, squadHost},
        {"squad of the host's own side", GAME_MSGID_SQUAD, [](auto& m) { PutI32(&m[4], 0); }, squadHost},
        {"squad kit past the list", GAME_MSGID_SQUAD, [](auto& m) { PutI32(&m[4628], 12); }, squadHost},
        {"squad kit negative", GAME_MSGID_SQUAD, [](auto& m) { PutI32(&m[4628], -1); }, squadHost},
        {"squad name unterminated", GAME_MSGID_SQUAD, [](auto& m) { std::memset(&m[4616], 'x', 12); }, squadHost},
        {"squad NaN attribute", GAME_MSGID_SQUAD, [=](auto& m) { PutF32(&m[8], nan); }, squadHost},
        {"orders for the host's own player", GAME_MSGID_PLAYERORDERS, [](auto& m) { PutI32(&m[4], 2); }, hostPlansB},
        {"orders in the host's planning phase", GAME_MSGID_PLAYERORDERS, [](auto&) {}, MatchContext(true, PHASE_A_PLANS)},
        {"orders in a movement phase", GAME_MSGID_PLAYERORDERS, [](auto&) {}, MatchContext(true, PHASE_B_MOVES)},
        {"substitution of the host's player", GAME_MSGID_SUBSTITUTION, [](auto& m) { PutI32(&m[4], 0); }, hostPlansB},
        {"bench slot 16", GAME_MSGID_SUBSTITUTION, [](auto& m) { PutI32(&m[8], 16); }, hostPlansB},
        {"bench slot 10", GAME_MSGID_SUBSTITUTION, [](auto& m) { PutI32(&m[8], 10); }, hostPlansB},
        {"turn-sync code 4", GAME_MSGID_TURNSYNC, [](auto& m) { PutI32(&m[4], 4); }, hostPlansB},
        {"an answer nobody asked for", GAME_MSGID_TURNSYNC, [](auto& m) { PutI32(&m[4], 2); }, hostPlansB},
        {"end of a turn the host plans", GAME_MSGID_ENDTURN, [](auto&) {}, MatchContext(true, PHASE_A_PLANS)},
        {"ball state while moving", GAME_MSGID_BALLSTATE, [](auto&) {}, MatchContext(true, PHASE_B_MOVES)},
        {"unterminated chat", GAME_MSGID_CHAT, [](auto& m) { std::memset(&m[4], 'c', 37); }, guestInMatch},
        {"a score", GAME_MSGID_SCORE, [](auto& m) { PutI32(&m[4], 9); }, guestInMatch},
        {"stun count of the host's player", GAME_MSGID_STUNTURNS, [](auto& m) { PutI32(&m[4], 3); PutI32(&m[8], 2); }, hostPlansB},
        {"stun count in the host's planning phase", GAME_MSGID_STUNTURNS, [](auto& m) { PutI32(&m[8], 2); }, MatchContext(true, PHASE_A_PLANS)},
        {"stun count while moving", GAME_MSGID_STUNTURNS, [](auto& m) { PutI32(&m[8], 2); }, MatchContext(true, PHASE_B_MOVES)},
    };
    for (const auto& c : cases) {
        SetUpState();
        // Valid input for the builder: a player of the guest, a turn-sync request and the guest's
        // team. Each row should fail for its own reason and not because the message was bad from
        // the start.
        g_iMsgPlayer = 14;
        g_iTurnSyncCode = TURNSYNC_REQUEST;
        g_iEditTeam = TEAM_B;
        auto msg = Build(c.type);
        c.spoil(msg);
        // Restored after building, so that the receiver starts from the same known state for each
        // row and Snapshot records it just before the message comes in.
        SetUpState();
        const auto before = Snapshot();
        // Both checks are needed, since a message that was taken can return 0 as well.
        EXPECT_EQ(ReceiveGameMessage(msg.data(), msg.size(), c.ctx), 0) << c.what;
        EXPECT_EQ(Snapshot(), before) << c.what;
    }
}

TEST(GameMessages, AStunCountOfTheSendersOwnSideInItsPlanningIsTaken)
{
    SetUpState();
    g_iMsgPlayer = 14;
    auto msg = Build(GAME_MSGID_STUNTURNS);
    // The counterpart of the stun rows above: there the player or the phase was wrong, here the
    // guest's player 14 gets the count in the guest's planning phase.
    PutI32(&msg[8], 2);
    ReceiveGameMessage(msg.data(), msg.size(), MatchContext(true, PHASE_B_PLANS));
    EXPECT_EQ(g_aPlayer[14].m_iStunTurns, 2);
}

TEST(GameMessages, ControlCodesInNamesAndChatBecomeSpaces)
{
    SetUpState();
    auto names = Build(GAME_MSGID_TEAMNAMES);
    // The first name starts at offset 4, so bytes 5 and 6 are its second and third letters,
    // checked below as [0][1] and [0][2].
    names[5] = '\n';
    names[6] = 0x1B;
    NetReceiveContext setup;
    setup.screen = SCREEN_NETSETUP;
    ReceiveGameMessage(names.data(), names.size(), setup);
    EXPECT_EQ(g_aszTeamName[0][1], ' ');
    EXPECT_EQ(g_aszTeamName[0][2], ' ');
    // The terminator must stay 0; turning it into a space like the other control codes would leave
    // the name without an end.
    EXPECT_EQ(g_aszTeamName[0][11], 0);
}

TEST(GameMessages, NoticesFollowTheirMessages)
{
    struct Case {
        int type;
        int code;
        NetReceiveContext ctx;
        int notice;
    };
    NetReceiveContext loading;
    loading.screen = SCREEN_LOADING;
    // READY is listed twice because it is taken both on the loading screen and during a movement
    // phase of the match.
    const Case cases[] = {
        {GAME_MSGID_ENDTURN, 0, MatchContext(true, PHASE_B_PLANS), NETNOTE_ENDTURN},
        {GAME_MSGID_READY, 0, loading, NETNOTE_READY},
        {GAME_MSGID_READY, 0, MatchContext(false, PHASE_A_MOVES), NETNOTE_READY},
        {GAME_MSGID_TURNSYNC, TURNSYNC_REQUEST, MatchContext(true, PHASE_B_PLANS), NETNOTE_TURNSYNC},
        {GAME_MSGID_SPARE10, 0, loading, NETNOTE_SPARE29002},
        {GAME_MSGID_SPARE13, 0, loading, NETNOTE_SPARE11},
    };
    for (const auto& c : cases) {
        SetUpState();
        g_iTurnSyncCode = c.code;
        auto msg = Build(c.type);
        EXPECT_EQ(ReceiveGameMessage(msg.data(), msg.size(), c.ctx), c.notice) << c.type;
    }
    // An answer while our own request waits.
    SetUpState();
    g_iTurnSyncCode = TURNSYNC_ACCEPTED;
    auto answer = Build(GAME_MSGID_TURNSYNC);
    NetReceiveContext asking = MatchContext(true, PHASE_A_PLANS);
    // Without this flag the answer would be dropped, like the one nobody asked for among the
    // malformed cases.
    asking.bTurnSyncPending = true;
    EXPECT_EQ(ReceiveGameMessage(answer.data(), answer.size(), asking), NETNOTE_TURNSYNC);
    // A request and an answer return the same notice, so the stored code is what tells them apart.
    EXPECT_EQ(g_iPeerTurnSyncCode, TURNSYNC_ACCEPTED);
}
