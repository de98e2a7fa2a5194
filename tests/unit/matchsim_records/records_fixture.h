// A pitch with 22 players and a ball on plain model records, language texts "T<n>" for every
// number up to 999, and recording sinks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/match/sim/match_records.h"

struct SinkLog {
    std::vector<int> sounds;
    std::vector<std::vector<int>> messages;     // event, a, b
    std::vector<std::string> labels;            // "sprite:text"
    std::vector<std::string> calls;             // everything else, in order
    std::vector<std::pair<int, int>> sentSubs;
};
extern SinkLog g_SinkLog;

constexpr int BALL_MODEL = 40;
constexpr int NUMBER_MODEL_BASE = 50;

class PitchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Every player at a distinct spot far from everything, ball at the centre spot.
    static void PlacePlayer(int p, float x, float z, float y = 0.0f);
    static void PlaceBall(float x, float z, float y = BALL_REST_HEIGHT);
    static void ParkAll();
};

// Loads "T0".."T999" as the language texts (text n reads "T<n>").
void LoadNumberedTexts();
