// The match screen built on the real application object (null device) from the shipped level,
// as the loading screen leaves it, with a friendly between the default teams.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/app.h"
#include "engine/sprite.h"
#include "tests/support/driver.h"

class HudTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The match screen on the loaded level (team A plans the first kick-off).
    void BuildMatch();
    // One call of the screen's update handler with the framework's frame time set as a frame
    // would set it.
    void Frame(float dt);

    CSprite* Sprite(int i) { return g_App.m_apSprites[i]; }
    bool Visible(int i) { return Sprite(i) && Sprite(i)->IsLoaded() && Sprite(i)->m_bVisible; }
    std::string Text(int i) { return Sprite(i) ? Sprite(i)->m_szText : ""; }
    float X(int i);
    // A language text formatted with the arguments, as the screen would (GetText's buffer is
    // copied out first).
    template <class... Args>
    std::string Formatted(int textId, const Args&... args);

    GameDriver m_Driver;
};

#include "engine/core/format.h"
#include "engine/core/texts.h"

template <class... Args>
std::string HudTest::Formatted(int textId, const Args&... args)
{
    std::string format = GetText(textId);
    char buf[512];
    FormatText(buf, sizeof(buf), format.c_str(), args...);
    return buf;
}
