// The whole program from its data folder: the real texts, the OpenGL device on the offscreen
// driver, frames read back and saved as pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/app.h"
#include "engine/core/texts.h"
#include "engine/screens.h"
#include "platform/gfx/null_device.h"
#include "tests/support/driver.h"

namespace {

// Runs the program through the test driver twice, first with the default options to check the
// screen and title it starts with, then on the real device to check the pixels it draws. Each test
// starts its own driver and stops it at the end.
TEST(ShellE2E, TheTitleIsTextZeroAndTheGameReachesTheTitleScreen)
{
    GameDriver d;
    ASSERT_TRUE(d.Start());
    EXPECT_EQ(g_iScreen, SCREEN_TITLE);
    EXPECT_EQ(g_bScreenReady, 1);
    EXPECT_STREQ(g_App.m_pszTitle, GetText(0));
    EXPECT_GT(strlen(g_App.m_pszTitle), 0u) << "english.txt is in the data folder";
    EXPECT_TRUE(d.RunFrame());
    d.Key(SDLK_x, KMOD_LALT);
    d.RunFrame();
    EXPECT_TRUE(d.Quit());
    d.Stop();
}

TEST(ShellE2E, TheOpenGlDeviceDrawsAndReadsBackTheClearColour)
{
    GameDriver d;
    DriverOptions o;
    o.nullDevice = false;
    ASSERT_TRUE(d.Start(o));
    EXPECT_EQ(g_App.m_Caps.DeviceType, D3DDEVTYPE_HAL);
    EXPECT_GE(g_App.m_Caps.MaxTextureWidth, 1024u);
    EXPECT_EQ(g_App.m_BackBufferDesc.Width, 800u);
    EXPECT_EQ(g_App.m_BackBufferDesc.Height, 600u);
    // The colour is packed as alpha, red, green, blue, so the RGBA bytes read back should be 0x33,
    // 0x66, 0xCC.
    g_dwClearColour = 0xFF3366CC;
    ASSERT_TRUE(d.RunFrame(0.02));
    std::vector<uint8_t> rgba;
    unsigned w = 0, h = 0;
    ASSERT_TRUE(d.ReadFrame(&rgba, &w, &h));
    ASSERT_EQ(w, 800u);
    ASSERT_EQ(h, 600u);
    // Samples both ends of the top row, the last pixel and the centre, 300 * 800 + 400 = 240400.
    for (size_t px : {size_t(0), size_t(799), size_t(600 * 800 - 1), size_t(300 * 800 + 400)}) {
        EXPECT_EQ(rgba[px * 4 + 0], 0x33);
        EXPECT_EQ(rgba[px * 4 + 1], 0x66);
        EXPECT_EQ(rgba[px * 4 + 2], 0xCC);
    }
    std::string png = (std::filesystem::temp_directory_path() / "kestrane_shell_frame.png").string();
    EXPECT_TRUE(d.SaveFramePng(png));
    // The bound is the raw RGBA size, 1920000 bytes, which a one-colour picture exceeds only if
    // stored uncompressed.
    EXPECT_GT(std::filesystem::file_size(png), 800u * 600u * 4u);
    std::filesystem::remove(png);
    // Window and full screen both keep the game's device.
    d.Key(SDLK_RETURN, KMOD_LALT);
    d.RunFrame(0.02);
    d.Key(SDLK_RETURN, KMOD_LALT);
    EXPECT_TRUE(d.RunFrame(0.02));
    // This global outlives the driver, so a later test would inherit the colour.
    g_dwClearColour = 0;
    d.Stop();
    EXPECT_FALSE(GameAppExists());
}

}  // namespace
