// A valid match and competition in the globals (22 players on models 0-21, the ball on 40, two
// kits listed, default squads), a fixed clock in UTC, the texts the slot lists use, and a
// temporary current folder with "saves" and "kit".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/temp_dir.h"

constexpr int FIXTURE_BALL_MODEL = 40;
constexpr int FIXTURE_BALL_MARKER = 41;
constexpr int FIXTURE_NUMBER_MODEL = 50;

// Text n reads "T<n>" except the few the slot lists and messages format.
void LoadFixtureTexts();
// The kit list {"kitbbpb.tga", "kitwwpw.tga", "kitrwpr.tga"}.
void ListFixtureKits();
void SetUpValidGame();

class FrontendTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    TempCwd* m_pCwd = nullptr;
};

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
