// The title: the stages on the clock for two frame rates, the release that moves on, the blocks'
// fall, bounce and settling, and the tunes with the music switched off.
#include "tests/unit/frontend_menus/menus_fixture.h"

#include <cmath>

#include "engine/core/model_instance.h"
#include "engine/fade.h"
#include "Game/frontend/title_screen.h"

namespace {

using Op = NullAudioBackend::Op;

// Drives the title by hand: Frame stands for one pass of the main loop, so the tests run on
// added-up frame times and not on the real clock. A failed ASSERT in SetUp keeps the test's body
// from running.
class Title : public MenusTest {
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        ASSERT_EQ(g_iScreen, SCREEN_TITLE);
    }
    // The title built afresh, as the program's start builds it.
    void Rebuild()
    {
        SwitchScreen(SCREEN_TITLE);
        ASSERT_EQ(g_iTitleStage, TITLE_STAGE_LOGO);
    }
    void Frame(float dt)
    {
        // The application's frame time and the handler's argument get the same step, so the title
        // sees one clock whichever of them it reads.
        g_App.m_fFrameTime = dt;
        g_pfnUpdateHandler(dt);
    }
    float Height(int block) { return GetModelInstance(g_aiTitleBlocks[block])->m_vPos.y; }
};

TEST_F(Title, ThePromptAndThePictureComeOnTheFirstFramePastTheirTimes)
{
    // Twenty and sixty frames a second must give the same times, which a stage counted in frames
    // would fail.
    for (float dt : {0.05f, 1.0f / 60.0f}) {
        Rebuild();
        int promptFrame = -1, pictureFrame = -1;
        float sum = 0.0f, promptSum = 0.0f, pictureSum = 0.0f;
        // The limit of 2000 frames, 100 seconds at 0.05 and about 33 at 1/60, ends the loop if the
        // picture doesn't come.
        for (int f = 1; f <= 2000 && pictureFrame < 0 && g_iScreen == SCREEN_TITLE; ++f) {
            Frame(dt);
            sum += dt;
            if (promptFrame < 0 && g_bTitlePromptShown) {
                promptFrame = f;
                promptSum = sum;
                EXPECT_EQ(Sprite(TITLE_LOGO_PROMPT)->m_bVisible, 1) << dt;
                EXPECT_GT(g_fFadeTime, 0.0f) << "the prompt fades in";
                EXPECT_FLOAT_EQ(g_Fade.duration, 3.0f);
            }
            if (g_iTitleStage == TITLE_STAGE_PICTURE) {
                pictureFrame = f;
                pictureSum = sum;
            }
        }
        ASSERT_GT(promptFrame, 0) << dt;
        ASSERT_GT(pictureFrame, 0) << dt;
        // Together the two checks pin the very first frame past the time: the sum is beyond it,
        // and one frame earlier it was not. At 0.05 the prompt may come at most 0.05 seconds late,
        // with 1e-4 allowed for rounding in the float sum.
        EXPECT_GT(promptSum, TITLE_SPIN_TIME) << dt;
        EXPECT_LE(promptSum - dt, TITLE_SPIN_TIME + 1e-4f) << dt;
        EXPECT_GT(pictureSum, TITLE_LOGO_TIME) << dt;
        EXPECT_LE(pictureSum - dt, TITLE_LOGO_TIME + 1e-4f) << dt;
        EXPECT_EQ(Sprite(TITLE_LOGO_PROMPT)->m_bVisible, 0) << "the picture takes the prompt away";
        // Then ten seconds of picture and the main menu.
        int frames = 0;
        while (g_iScreen == SCREEN_TITLE && frames < 1000) {
            Frame(dt);
            ++frames;
        }
        EXPECT_EQ(g_iScreen, SCREEN_MAINMENU);
        // The screen can change only at a frame, hence the tolerance of one dt. Ten seconds are
        // 200 frames at 0.05 and 600 at 1/60, both under the loop's limit of 1000.
        EXPECT_NEAR(frames * dt, TITLE_PICTURE_TIME, dt + 1e-3f);
    }
}

TEST_F(Title, APressDoesNothingAndEachReleaseMovesOn)
{
    Send(WM_KEYDOWN);
    Send(WM_LBUTTONDOWN);
    Send(WM_MOUSEMOVE);
    EXPECT_EQ(g_iTitleStage, TITLE_STAGE_LOGO);
    // The release of the mouse button ends the logo here, and the release of a key ends the
    // picture below; the key's press in between changes nothing.
    Send(WM_LBUTTONUP);
    EXPECT_EQ(g_iTitleStage, TITLE_STAGE_PICTURE);
    EXPECT_EQ(g_bScene3D, 0);
    EXPECT_EQ(g_nMeshCount, 0) << "the logo's meshes are freed";
    EXPECT_EQ(Sprite(TITLE_LOGO_PROMPT)->m_bVisible, 0);
    EXPECT_STREQ(Sprite(0)->m_szFile, "interface\\title.jpg");
    EXPECT_TRUE(Sprite(TITLE_PICTURE_TEXT)->IsLoaded());
    EXPECT_GT(g_fFadeTime, 0.0f);
    EXPECT_FLOAT_EQ(g_Fade.duration, 5.0f);
    EXPECT_EQ(g_iMusicTempo, 170);
    Send(WM_KEYDOWN);
    EXPECT_EQ(g_iScreen, SCREEN_TITLE);
    Send(WM_KEYUP);
    EXPECT_EQ(g_iScreen, SCREEN_MAINMENU);
}

TEST_F(Title, TheBlocksStandInALineAboveTheGroundFacingTheirRest)
{
    // The gaps are 11 except on either side of the sixth block, where they are 13, so the places
    // are listed and not calculated.
    const float xs[TITLE_BLOCKS] = {-66, -55, -44, -33, -22, -9, 4, 15, 26, 37, 48};
    for (int i = 0; i < TITLE_BLOCKS; ++i) {
        const ModelInstance* b = GetModelInstance(g_aiTitleBlocks[i]);
        ASSERT_TRUE(b->m_bInUse) << i;
        EXPECT_FLOAT_EQ(b->m_vPos.x, xs[i]) << i;
        EXPECT_FLOAT_EQ(b->m_vPos.z, 120.0f) << i;
        // The starting height is checked as a range from 50 up to but not including 60, the other
        // values exactly.
        EXPECT_GE(b->m_vPos.y, 50.0f) << i;
        EXPECT_LT(b->m_vPos.y, 60.0f) << i;
        EXPECT_FLOAT_EQ(b->m_vScale.x, 0.1f) << i;
        EXPECT_FLOAT_EQ(b->m_vRot.x, g_afTitleBlockRotX[i]) << i;
        EXPECT_FLOAT_EQ(b->m_vRot.z, g_afTitleBlockRotZ[i]) << i;
        EXPECT_FLOAT_EQ(g_afTitleBlockSpeed[i], 0.1f) << i;
    }
    EXPECT_EQ(g_bScene3D, 1);
    EXPECT_EQ(g_nMeshCount, 3);
}

TEST_F(Title, ABlockBouncesRisesFallsAgainAndSettlesAfterTheSpin)
{
    Rebuild();
    const float dt = 1.0f / 60.0f;
    bool landed = false, rose = false, fellAgain = false;
    float last = Height(0);
    for (int f = 0; f < 359; ++f) {
        Frame(dt);
        const float h = Height(0);
        // The height must be exactly 0 on landing, so a block that sank below the ground before
        // turning would not count as landed.
        if (!landed && h == 0.0f) {
            landed = true;
            EXPECT_LT(g_afTitleBlockSpeed[0], 0.0f) << "the speed flips at the ground";
            EXPECT_FLOAT_EQ(g_afTitleBlockAccel[0], 0.01f);
        } else if (landed && !rose && h > last) {
            // The three flags can only be set in order, one a frame, so the first drop from the
            // sky is not taken for the second fall.
            rose = true;
        } else if (rose && !fellAgain && h < last) {
            fellAgain = true;
        }
        last = h;
    }
    EXPECT_TRUE(landed);
    EXPECT_TRUE(rose);
    EXPECT_TRUE(fellAgain);
    // Past the spin: 0.1 a frame down to the ground, then still.
    while (!g_bTitlePromptShown)
        Frame(dt);
    for (int i = 0; i < TITLE_BLOCKS; ++i) {
        EXPECT_FLOAT_EQ(GetModelInstance(g_aiTitleBlocks[i])->m_vRot.x, g_afTitleBlockRotX[i]) << "at rest " << i;
        EXPECT_FLOAT_EQ(GetModelInstance(g_aiTitleBlocks[i])->m_vRot.y, g_afTitleBlockRotY[i]) << "at rest " << i;
    }
    auto anyAbove = [&] {
        for (int i = 0; i < TITLE_BLOCKS; ++i)
            if (Height(i) > 0.0f)
                return true;
        return false;
    };
    // The last frames of the logo, and a few more once every block is down.
    for (int f = 0, after = 0; g_iTitleStage == TITLE_STAGE_LOGO && after < 10; ++f) {
        // Counts frames that begin with the blocks down, so that ten of them are checked for
        // stillness unless the logo ends first.
        if (!anyAbove())
            ++after;
        float before[TITLE_BLOCKS];
        for (int i = 0; i < TITLE_BLOCKS; ++i)
            before[i] = Height(i);
        Frame(dt);
        if (g_iTitleStage != TITLE_STAGE_LOGO)
            break;
        for (int i = 0; i < TITLE_BLOCKS; ++i) {
            // The last step is not cut off at the ground: a block at 0.05 goes to -0.05 and then
            // stays there, since it is no longer above 0.
            if (before[i] > 0.0f)
                EXPECT_NEAR(Height(i), before[i] - 0.1f, 1e-4f) << i;
            else
                EXPECT_EQ(Height(i), before[i]) << i;
        }
    }
}

TEST_F(Title, WithTheMusicOffOnlyTheWhistlePlays)
{
    g_Options.m_bMusic = 0;
    // Empties the record, so the counts below cover the rebuilt title and not the one SetUp built
    // with its own calls.
    m_pAudio->TakeCalls();
    Rebuild();
    Send(WM_KEYUP);
    EXPECT_EQ(CallsOf(Op::Play, SND_TITLEMUSIC), 0u);
    EXPECT_EQ(CallsOf(Op::Play, SND_MUSIC3), 0u);
    // The whistle does not depend on the music option; the release that brings the picture plays
    // it once.
    EXPECT_EQ(CallsOf(Op::Play, SND_WHISTLEL), 1u);

    g_Options.m_bMusic = 1;
    m_pAudio->TakeCalls();
    Rebuild();
    EXPECT_EQ(CallsOf(Op::Play, SND_TITLEMUSIC), 1u);
    Send(WM_KEYUP);
    EXPECT_EQ(CallsOf(Op::Stop, SND_TITLEMUSIC), 1u);
    EXPECT_EQ(CallsOf(Op::Play, SND_MUSIC3), 1u);
}

}  // namespace
