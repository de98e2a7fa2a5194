// The match level on the OpenGL device: the lists and the placement file loaded, 22 players
// placed and animating with shadows, rendered offscreen and saved as a PNG.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>

#include "tests/support/level.h"
#include "engine/app.h"
#include "engine/core/camera.h"
#include "engine/core/options.h"
#include "engine/scene3d.h"
#include "engine/screens.h"
#include "tests/support/driver.h"

TEST(Scene3DEndToEnd, MatchLevelRendersWithAnimatedPlayers)
{
    GameDriver driver;
    DriverOptions opts;
    opts.nullDevice = false;
    ASSERT_TRUE(driver.Start(opts));
    BuildTestMatchScene();
    int first = -1;
    for (int i = 0; i < MAX_MODEL_INSTANCES; ++i)
        if (GetModelInstance(i)->m_bInUse && GetModelInstance(i)->m_iRenderKind == 5) { first = i; break; }
    ASSERT_GE(first, 0);
    g_fSceneFrameTimeForTests = 0.05f;
    for (int f = 0; f < 6; ++f) {
        AdvanceEffects();
        ASSERT_TRUE(driver.RunFrame(0.05));
    }
    // The running players moved through their frames.
    ModelInstance* runner = GetModelInstance(first + 1);
    EXPECT_GT(runner->m_aiFrame[1] + runner->m_nLoopsDone, 0);
    EXPECT_NE(g_ahVertexShaders[3], 0) << "the morph shader must be created on the GL device";
    EXPECT_GT(g_App.m_iObjectsDrawn, 40);
    std::vector<uint8_t> rgba;
    unsigned w = 0, h = 0;
    ASSERT_TRUE(driver.ReadFrame(&rgba, &w, &h));
    ASSERT_EQ(w, 800u);
    EXPECT_TRUE(driver.SaveFramePng("scene3d_match.png"));
    // Content: many colours, a good part of the frame green (the pitch), little of the clear colour.
    std::set<uint32_t> colours;
    size_t green = 0, clear = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        uint8_t r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
        colours.insert((r << 16) | (g << 8) | b);
        if (g > r + 20 && g > b + 20) ++green;
        if (r == 0x20 && g == 0x30 && b == 0x40) ++clear;
    }
    const size_t pixels = rgba.size() / 4;
    EXPECT_GT(colours.size(), 200u);
    EXPECT_GT(green, pixels / 10);
    EXPECT_LT(clear, pixels / 2);
    g_fSceneFrameTimeForTests = -1.0f;
    g_iShadowModeForTests = -1;
    g_pfnRenderScene3D = DrawScene;
    g_dwClearColour = 0;
    g_bScene3D = 0;
    FreeAllModelInstances();
    FreeAllMorphFrames();
    ReleaseScene3D();
    FreeAllMeshes();
    driver.Stop();
}
