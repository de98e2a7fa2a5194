// One number for the whole match state two machines must agree on: every player's and the
// ball's records, their models' places, the statistics, the score, the clock and what the last
// kick order left behind. Equal on both machines at the same point of a match, or they differ.
#pragma once
#include <cstdint>

uint64_t MatchStateHash();
