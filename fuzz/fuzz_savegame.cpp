// fuzz-libs: kfrontend
// The saved-game reader: any bytes against a fixed scene (players on models 0-21, numbers on
// 50-71, the ball on 40 with its marker on 41, three kits). A refused file must change nothing;
// an accepted one, written and read again, must come out the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Game/frontend/saved_games.h"
#include "Game/frontend/squad_rules.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_state.h"

namespace {

void SetUpScene()
{
    std::memset(g_aPlayer, 0, sizeof g_aPlayer);
    for (int p = 0; p < MATCH_PLAYERS; ++p) {
        g_aPlayer[p].m_iModel = p;
        g_aPlayer[p].m_iNumberModel = 50 + p;
        g_aPlayer[p].m_fStaminaCap = 100.0f;
    }
    std::memset(&g_Ball, 0, sizeof g_Ball);
    g_Ball.m_iModel = 40;
    g_Ball.m_iMarkerModel = 41;
    const char* kits[] = {"kitbbpb.tga", "kitwwpw.tga", "kitrwpr.tga"};
    SetKitList(kits, 3);
}

std::vector<uint8_t> Written()
{
    std::vector<uint8_t> b(SAVED_GAME_BYTES);
    PackEntitySnapshots();
    WriteSavedGame(b.data());
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpScene();
    const std::vector<uint8_t> before = Written();
    if (!ReadSavedGame(data, size, true)) {
        if (Written() != before)
            __builtin_trap();
        return 0;
    }
    const std::vector<uint8_t> once = Written();
    if (!ReadSavedGame(once.data(), once.size(), true))
        __builtin_trap();
    if (Written() != once)
        __builtin_trap();
    return 0;
}
