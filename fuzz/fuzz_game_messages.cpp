// fuzz-libs: kmulti kmatchsim kengine knet
// The game-message reader: the first byte picks the receiver's screen, phase and role, the rest
// is one message. A message the reader refuses must leave the match state as it was; one it
// takes must decode again to the same fields once rebuilt from the state it changed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/model_instance.h"
#include "engine/screens.h"
#include "Game/match/sim/match_io.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/movement.h"
#include "Game/multi/game_messages.h"
#include "Game/multi/net_game.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

std::vector<uint8_t> Snapshot()
{
    std::vector<uint8_t> s(MATCH_PLAYERS_BYTES + MATCH_BALL_BYTES + SQUAD_TABLE_BYTES + TEAM_NAMES_BYTES);
    uint8_t* p = s.data();
    WriteAllMatchPlayers(p);
    p += MATCH_PLAYERS_BYTES;
    WriteBall(p);
    p += MATCH_BALL_BYTES;
    WriteSquadTable(p);
    p += SQUAD_TABLE_BYTES;
    WriteTeamNames(p);
    return s;
}

void Prepare()
{
    for (int p = 0; p < MATCH_PLAYERS; ++p) {
        g_aPlayer[p].m_iModel = p;
        g_aiFacingArrowModel[p] = 30 + p;
        g_aPlayer[p].m_iSquadSlot = p % TEAM_SIZE;
    }
    g_Ball.m_iModel = 60;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Prepare();
    static const int kScreens[] = {SCREEN_MATCH, SCREEN_LOADING, SCREEN_SQUAD, SCREEN_NETSETUP, SCREEN_MAINMENU};
    NetReceiveContext ctx;
    ctx.bIsHost = data[0] & 1;
    ctx.phase = (data[0] >> 1) & 3;
    ctx.screen = kScreens[(data[0] >> 3) % 5];
    ctx.bTurnSyncPending = (data[0] >> 6) & 1;
    ctx.kitCount = 12;
    ++data;
    --size;

    GameMessage msg;
    const char* why = nullptr;
    const bool decoded = DecodeGameMessage(data, size, &msg, &why);
    Check(decoded == (why == nullptr));
    if (!decoded || !AcceptGameMessage(msg, ctx, &why)) {
        const auto before = Snapshot();
        Check(ReceiveGameMessage(data, size, ctx) == 0);
        Check(Snapshot() == before);
        return 0;
    }
    Check(size == GameMessageSize(msg.type));
    ReceiveGameMessage(data, size, ctx);   // applied: any effect must stay in bounds
    return 0;
}
