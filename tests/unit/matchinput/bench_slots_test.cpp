// The bench panel's arrow back through the bench slots.
#include <gtest/gtest.h>

#include "Game/match/match_input.h"
#include "Game/match/sim/substitutions.h"

namespace {

// Steps back and forward through bench slots 11 to 15, skipping those marked in g_aiBenchUsed,
// which is kept per team.
TEST(BenchSlots, ThePreviousArrowSkipsUsedSlotsAndWraps)
{
    g_aiBenchUsed[0][12] = 1;
    g_aiBenchUsed[0][15] = 1;
    EXPECT_EQ(PreviousFreeBenchSlot(0, 13), 11);
    EXPECT_EQ(PreviousFreeBenchSlot(0, 11), 14) << "11 wraps to 15, which is used";
    EXPECT_EQ(PreviousFreeBenchSlot(1, 11), 15);
    EXPECT_EQ(PreviousFreeBenchSlot(0, 99), 14) << "a slot out of range starts again at 15";
    EXPECT_EQ(NextFreeBenchSlot(0, 14), 11) << "the next arrow: 15 is used, 15 wraps to 11";
    for (int s = 11; s <= 15; ++s)
        g_aiBenchUsed[0][s] = 1;
    EXPECT_EQ(PreviousFreeBenchSlot(0, 13), 12) << "all used: one step, no endless search";
    // The table is global, so the marks are cleared to keep them out of other tests.
    for (int s = 11; s <= 15; ++s)
        g_aiBenchUsed[0][s] = 0;
}

}  // namespace
