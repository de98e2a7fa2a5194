// The substitution button and the bench panel's arrows and buttons under the mouse.
#include "Game/match/match_input.h"

#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/substitutions.h"

namespace {

constexpr int BENCH_FIRST = 11;
constexpr int BENCH_LAST = 15;

}  // namespace

bool InSubstitutionMode() { return g_bSubstitutionMode != 0; }

// Walks down from the slot and wraps from 11 to 15, trying all five slots with the starting one
// last. From 12 with 11 used it tries 11, then returns 15 if that is free.
int PreviousFreeBenchSlot(int team, int slot)
{
    auto prev = [](int s) { return (s - 1 < BENCH_FIRST || s - 1 > BENCH_LAST) ? BENCH_LAST : s - 1; };
    int s = prev(slot);
    for (int k = 0; k < BENCH_LAST - BENCH_FIRST + 1; ++k) {
        // A team outside 0 and 1 takes the first slot tried, before the table is indexed.
        if (team < 0 || team > 1 || !g_aiBenchUsed[team][s])
            return s;
        s = prev(s);
    }
    return prev(slot);   // every slot used: only a damaged state gets here
}

void OnSubstitutionItem(int item)
{
    // The caption and the picture act as one button and work in either mode; the panel's own items
    // below need the mode to be on.
    if (item == ITEM_SUB_BUTTON_CAPTION || item == ITEM_SUB_BUTTON_PICTURE) {
        SetSubstitutionMode(!g_bSubstitutionMode);
        return;
    }
    if (!g_bSubstitutionMode)
        return;
    // Player numbers from TEAM_SIZE upwards belong to team B.
    const int team = g_iSelectedPlayer >= TEAM_SIZE ? TEAM_B : TEAM_A;
    switch (item) {
    case ITEM_BENCH_PREV_SLOT:
        g_iBenchSlot = PreviousFreeBenchSlot(team, g_iBenchSlot);
        SinkFillBenchPanel();
        break;
    case ITEM_BENCH_NEXT_SLOT:
        g_iBenchSlot = NextFreeBenchSlot(team, g_iBenchSlot);
        SinkFillBenchPanel();
        break;
    case ITEM_BENCH_CANCEL:
        SetSubstitutionMode(false);
        break;
    case ITEM_BENCH_SUBSTITUTE:
        SubstitutePlayer();
        SetSubstitutionMode(false);
        break;
    case ITEM_BENCH_PREV_PLAYER:
        // The new selection may be in the other team; the next call works the team out afresh.
        SelectPlayer(-1);
        SinkFillBenchPanel();
        break;
    case ITEM_BENCH_NEXT_PLAYER:
        SelectPlayer(+1);
        SinkFillBenchPanel();
        break;
    default:
        break;
    }
}
