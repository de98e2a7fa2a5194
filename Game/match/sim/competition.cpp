/*
 * Holds the competition state's starting values and steps a side's kit choice round the kit list,
 * working from the clamped list length.
 */
#include "Game/match/sim/competition.h"

uint8_t g_bCupReplay = 0;
int32_t g_iCupRound = 0;
int32_t g_iLeagueRound = 0;
int32_t g_iLeagueOpponent = 1;
int32_t g_aiRoundFixtures[LEAGUE_FIXTURES][2] = {};
int32_t g_aiRoundResults[LEAGUE_FIXTURES][2] = {};
LeagueTableRow g_aLeagueTable[LEAGUE_TEAMS] = {};

uint8_t g_bNoAbilitySwap = 0;
int32_t g_aiAbilityPoints[2] = {500, 500};
int32_t g_iEditTeam = 0;

int32_t g_aiTeamKit[2] = {0, 1};
char g_aszKitFile[MAX_KITS][KIT_NAME_SIZE] = {};
int32_t g_iKitCount = 0;

int32_t StepKitIndex(int32_t kit, int step, int32_t avoid)
{
    const int count = KitListLength();
    if (count == 0)
        return kit;
    // Wide arithmetic: a damaged index never overflows on its way back into the list.
    auto next = [&](long long k) {
        k += step;
        if (k < 0)
            return (long long)count - 1;
        if (k >= count)
            return 0ll;
        return k;
    };
    long long k = next(kit);
    // With three kits, kit 1, step +1 and avoid 2, the first step lands on 2 and the second wraps
    // to 0.
    if (k == avoid && count > 1)
        k = next(k);
    return (int32_t)k;
}
