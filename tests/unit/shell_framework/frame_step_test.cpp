// The frame step: skipped frames, the fixed step of the reference device, pauses, device states.
#include "engine/core/timer.h"
#include "tests/unit/shell_framework/test_app.h"

namespace {

TEST_F(AppTest, AFrameWithNoElapsedTimeUpdatesDrawsAndPresentsNothing)
{
    ASSERT_TRUE(StartGame());
    // An ordinary frame comes first, so the counts below are taken from a game that is already
    // running.
    ASSERT_TRUE(driver.RunFrame(0.02));
    NullDevice* d = driver.Null();
    int presents = d->Count(NullOp::Present), clears = d->Count(NullOp::Clear), scenes = d->Count(NullOp::BeginScene);
    size_t updates = Rec().updates.size();
    // The call still reports true: an empty step is a frame that was skipped, not a refusal as
    // during a pause.
    ASSERT_TRUE(driver.RunFrame(0.0));
    EXPECT_EQ(d->Count(NullOp::Present), presents);
    EXPECT_EQ(d->Count(NullOp::Clear), clears);
    EXPECT_EQ(d->Count(NullOp::BeginScene), scenes);
    EXPECT_EQ(Rec().updates.size(), updates);
    ASSERT_TRUE(driver.RunFrame(0.02));
    EXPECT_EQ(d->Count(NullOp::Present), presents + 1);
    EXPECT_EQ(d->Count(NullOp::Clear), clears + 1);
    // EndScene is held against the earlier count of BeginScene, so this also fails if the two are
    // not paired.
    EXPECT_EQ(d->Count(NullOp::EndScene), scenes + 1);
}

TEST_F(AppTest, TheHardwareDeviceStepsByTheMeasuredTime)
{
    ASSERT_TRUE(StartGame());
    driver.RunFrame(0.02);
    Rec().Clear();
    driver.RunFrame(0.02);
    ASSERT_EQ(Rec().updates.size(), 1u);
    EXPECT_NEAR(Rec().updates[0], 0.02f, 1e-5f);
    // The scale is the step times 25: 0.02 gives 0.5, and the fixed 0.05 of the next test gives
    // 1.25.
    EXPECT_NEAR(g_fSpeedScale, 0.5f, 1e-4f);
    EXPECT_NEAR(g_App.m_fFrameTime, 0.02f, 1e-5f);
}

TEST_F(AppTest, TheReferenceDeviceStepsByAFixedTwentiethOfASecond)
{
    // The only adapter has no HAL at all, which is why the reason recorded below is
    // D3DAPPERR_NOHARDWAREDEVICE.
    ASSERT_TRUE(StartGame({NullDefaultAdapter(D3DDEVTYPE_REF)}));
    EXPECT_EQ(g_App.m_Caps.DeviceType, D3DDEVTYPE_REF);
    // It was chosen with the warning that says why.
    ASSERT_FALSE(WinRecordedBoxes().empty());
    EXPECT_EQ(WinRecordedBoxes()[0].text, ErrorBoxText(D3DAPPERR_NOHARDWAREDEVICE, MSGWARN_SWITCHEDTOREF));
    // Real times far below and far above the fixed step. Each must move the game by 0.05, while
    // m_fFrameTime goes on reporting the measured time.
    for (double real : {0.001, 1.0, 0.25}) {
        Rec().Clear();
        ASSERT_TRUE(driver.RunFrame(real));
        ASSERT_EQ(Rec().updates.size(), 1u);
        EXPECT_FLOAT_EQ(Rec().updates[0], 0.05f);
        EXPECT_FLOAT_EQ(g_fSpeedScale, 1.25f);
        EXPECT_NEAR(g_App.m_fFrameTime, static_cast<float>(real), 1e-4f) << "the rest reads the real time";
    }
}

TEST_F(AppTest, TwoNestedPausesNeedTwoResumes)
{
    ASSERT_TRUE(StartGame());
    driver.RunFrame(0.02);
    g_App.SetPaused(true);
    EXPECT_TRUE(IsAppTimerStopped());
    g_App.SetPaused(true);
    EXPECT_EQ(g_iPauseCount, 2);
    EXPECT_FALSE(driver.RunFrame(0.02));
    // The count drops from 2 to 1, so the device stays not ready and the timer stopped. Only the
    // resume that brings it to 0 starts both again.
    g_App.SetPaused(false);
    EXPECT_EQ(g_App.m_bDeviceReady, 0);
    EXPECT_TRUE(IsAppTimerStopped());
    EXPECT_FALSE(driver.RunFrame(0.02));
    g_App.SetPaused(false);
    EXPECT_EQ(g_App.m_bDeviceReady, 1);
    EXPECT_FALSE(IsAppTimerStopped());
    Rec().Clear();
    EXPECT_TRUE(driver.RunFrame(0.02));
    ASSERT_EQ(Rec().updates.size(), 1u);
    // The two refused frames asked for 0.02 s each; counted in, they would make this step 0.06.
    EXPECT_NEAR(Rec().updates[0], 0.02f, 1e-5f) << "paused time is not in the step";
}

TEST_F(AppTest, ALostDeviceSkipsFramesAndOneNeedingAResetIsReset)
{
    ASSERT_TRUE(StartGame());
    driver.RunFrame(0.02);
    NullDevice* d = driver.Null();
    int presents = d->Count(NullOp::Present);
    // A lost device is waited for: no update, no present, and no close either.
    d->m_hrCooperative = D3DERR_DEVICELOST;
    Rec().Clear();
    driver.RunFrame(0.02);
    driver.RunFrame(0.02);
    EXPECT_EQ(d->Count(NullOp::Present), presents);
    EXPECT_TRUE(Rec().updates.empty());
    EXPECT_FALSE(driver.Quit());

    int resets = d->Count(NullOp::Reset);
    d->m_hrCooperative = D3DERR_DEVICENOTRESET;
    driver.RunFrame(0.02);
    EXPECT_EQ(d->Count(NullOp::Reset), resets + 1);
    driver.RunFrame(0.02);
    // Presenting resumes without the test setting m_hrCooperative back, so the one reset is enough
    // to recover.
    EXPECT_EQ(d->Count(NullOp::Present), presents + 1);

    // A reset that fails closes the game.
    d->m_hrCooperative = D3DERR_DEVICENOTRESET;
    d->m_hrReset = E_FAIL;
    driver.RunFrame(0.02);
    // An exit box only posts the close, so a further frame is run to handle it before Quit is
    // read.
    driver.RunFrame(0.02);
    EXPECT_TRUE(driver.Quit());
}

TEST_F(AppTest, AnyOtherDeviceErrorClosesTheGame)
{
    ASSERT_TRUE(StartGame());
    driver.Null()->m_hrCooperative = E_FAIL;
    driver.RunFrame(0.02);
    driver.RunFrame(0.02);
    EXPECT_TRUE(driver.Quit());
}

TEST_F(AppTest, FramesPerSecondAndTheStatisticsLine)
{
    ASSERT_TRUE(StartGame());
    g_bDevStats = 1;
    // Starts the measuring period now, so frames run during start-up are not counted.
    g_fFpsLastTime = static_cast<float>(GameDriver::Now());
    g_iFpsFrames = 0;
    for (int i = 0; i < 25; ++i)
        driver.RunFrame(0.042);  // 25 frames over 1.05 s
    // 25 / 1.05 is about 23.81. Every frame lasts 0.042 s, so any whole number of them gives the
    // same rate, wherever the period ends.
    EXPECT_NEAR(g_App.m_fFps, 25.0f / 1.05f, 0.05f);
    char expect[64];
    snprintf(expect, sizeof expect, "%.02f fps", g_App.m_fFps);
    // rfind from position 0 only matches at the start, so the line must begin with the rate.
    EXPECT_EQ(std::string(g_App.m_szFrameStats).rfind(expect, 0), 0u) << g_App.m_szFrameStats;
    EXPECT_NE(std::string(g_App.m_szFrameStats).find(", Objects:0 Polys:0 T:"), std::string::npos);
    g_bDevStats = 0;
}

}  // namespace
