// The options: the slider, the camera options' coupling, the info panel's cycle, the values on
// screen, the options file written on every way out, and the full options' effects on the match.
#include "tests/unit/frontend_menus/menus_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/bytes.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "Game/frontend/options_screens.h"
#include "Game/frontend/pause_menu.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_sinks.h"

namespace {

using Op = NullAudioBackend::Op;

// Checks the option rules first as plain functions and then through the two screens that use them.
// Screen ten is reached from the main menu and writes the options file on leaving; the full
// options lie over a paused match and pass changes on through g_MatchSinks and g_PauseMenuHooks.
// In those tests the sinks and hooks only count calls, so no real match is needed. g_Options is
// shared by all of this, so tests set the values they depend on before they click.
TEST(VolumeSlider, MouseXGivesTheVolumeAndTheKnobsPlace)
{
    struct Case {
        int x, volume;
        float knob;
    };
    // The bar runs from x 400 to 560, 1.6 pixels for each step of volume, with fractions dropped
    // and the ends limited. At 559 the volume is 159 / 1.6 = 99.375, so 99, and the knob goes to
    // 400 + 99 * 1.6 = 558.4: it follows the volume and not the mouse.
    const Case cases[] = {{380, 0, 400}, {400, 0, 400},  {401, 0, 400},     {408, 5, 408},   {416, 10, 416},
                          {480, 50, 480}, {559, 99, 558.4f}, {560, 100, 560}, {600, 100, 560}, {-5, 0, 400}};
    for (const Case& c : cases) {
        EXPECT_EQ(VolumeForSliderX(c.x), c.volume) << "x " << c.x;
        EXPECT_FLOAT_EQ(VolumeKnobX(VolumeForSliderX(c.x)), c.knob) << "x " << c.x;
    }
    // Every multiple of 1.6 past the left end is exactly its volume.
    for (int v = 0; v <= 100; v += 5)
        EXPECT_EQ(VolumeForSliderX(400 + v * 8 / 5), v) << v;
    // A volume from a damaged file keeps the knob on the bar.
    EXPECT_FLOAT_EQ(VolumeKnobX(250), 560.0f);
    EXPECT_FLOAT_EQ(VolumeKnobX(-7), 400.0f);
}

TEST(CameraOptions, TickingAndUntickingFollowEachOther)
{
    struct Case {
        const char* what;
        uint8_t toSelected;
        int32_t behind;
        void (*change)();
        uint8_t toSelectedAfter;
        int32_t behindAfter;
    };
    // The rule kept is that camera-to-player never stays on without camera-behind. Ticking the
    // first therefore turns on the second, and unticking the second turns off the first; the other
    // two changes leave the partner alone. Any value of camera-behind other than 0 or 1 has to
    // come back to 1.
    const Case cases[] = {
        {"ticking camera-to-player ticks camera-behind", 0, 0, ToggleCameraToSelected, 1, 1},
        {"unticking camera-to-player leaves camera-behind", 1, 1, ToggleCameraToSelected, 0, 1},
        {"unticking camera-behind unticks camera-to-player", 1, 1, StepCameraBehind, 0, 0},
        {"ticking camera-behind leaves camera-to-player", 0, 0, StepCameraBehind, 0, 1},
        {"a camera-behind of 7 steps to 1", 0, 7, StepCameraBehind, 0, 1},
    };
    // The tests change the global options directly, so the whole structure is copied and put back
    // at the end.
    const GameOptions saved = g_Options;
    for (const Case& c : cases) {
        g_Options.m_bCameraToSelected = c.toSelected;
        g_Options.m_bCameraBehindPlayer = c.behind;
        c.change();
        EXPECT_EQ(g_Options.m_bCameraToSelected, c.toSelectedAfter) << c.what;
        EXPECT_EQ(g_Options.m_bCameraBehindPlayer, c.behindAfter) << c.what;
    }
    g_Options = saved;
}

TEST(InfoPanelSize, CyclesThroughFourSizesAndADamagedSizeRejoinsTheCycle)
{
    int size = 1;
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        size = NextInfoPanelSize(size);
        seen.push_back(size);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 0, 1, 2}));
    // A size outside 0 to 3 acts like size 0: the next one is 1, and the text shown is that of
    // size 0, 86.
    EXPECT_EQ(NextInfoPanelSize(7), 1);
    EXPECT_EQ(NextInfoPanelSize(-6), 1);
    const int texts[] = {86, 85, 84, 83};
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(InfoPanelSizeText(s), texts[s]);
    EXPECT_EQ(InfoPanelSizeText(7), 86);
}

class OptionsScreen : public MenusTest {
protected:
    std::vector<uint8_t> OptionsFile()
    {
        // If the file is missing the stream gives no bytes, so the size check of the caller fails
        // instead of reading old data.
        std::ifstream f(m_pFolder->File("saves/kestrane.opt"), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
    }
    // Removing a file that does not exist is no error, so this can run before the first save too.
    void ForgetOptionsFile() { std::filesystem::remove(m_pFolder->File("saves/kestrane.opt")); }
    void ExpectText(int sprite, int textId)
    {
        ASSERT_TRUE(Sprite(sprite)->IsLoaded()) << sprite;
        EXPECT_STREQ(Sprite(sprite)->m_szText, GetText(textId)) << sprite;
    }
};

TEST_F(OptionsScreen, ScreenTenShowsTheValuesAndEveryClickChangesOne)
{
    // The values are set before the switch because the screen takes its texts and the knob's place
    // from them while it is built.
    g_Options.m_bSoundFx = 1;
    g_Options.m_bShowType31 = 0;
    g_Options.m_iVolume = 25;
    SwitchScreen(SCREEN_OPTIONS);
    ExpectText(OPTIONS_MUSIC, 31);
    ExpectText(OPTIONS_EFFECTS, 33);
    ExpectText(OPTIONS_EXTRAS, 34);
    // Volume 25 puts the knob at 400 + 25 * 1.6 = 440.
    EXPECT_FLOAT_EQ(Sprite(OPTIONS_VOLUME_KNOB)->m_fX, 440.0f);
    EXPECT_EQ(CallsOf(Op::Play, SND_MUSIC3), 1u) << "the menu tune plays";

    Press(OPTIONS_EFFECTS);
    EXPECT_EQ(g_Options.m_bSoundFx, 0);
    ExpectText(OPTIONS_EFFECTS, 32);
    Press(OPTIONS_EXTRAS);
    EXPECT_EQ(g_Options.m_bShowType31, 1);
    ExpectText(OPTIONS_EXTRAS, 35);
    Press(OPTIONS_MUSIC);
    EXPECT_EQ(g_Options.m_bMusic, 0);
    ExpectText(OPTIONS_MUSIC, 30);
    EXPECT_FALSE(IsSoundPlaying(SND_MUSIC3)) << "music off stops the menu tune";
    Press(OPTIONS_MUSIC);
    EXPECT_TRUE(IsSoundPlaying(SND_MUSIC3));

    // Four pixels below the bar's top edge is on the bar. At x 520 the volume is 120 / 1.6 = 75.
    MouseAt(520, static_cast<int>(Sprite(OPTIONS_VOLUME_BAR)->m_fY) + 4);
    ASSERT_EQ(g_App.HitTestSprites(), OPTIONS_VOLUME_BAR);
    Send(WM_LBUTTONDOWN);
    EXPECT_EQ(g_Options.m_iVolume, 75);
    EXPECT_FLOAT_EQ(Sprite(OPTIONS_VOLUME_KNOB)->m_fX, 520.0f);
    // Moving over the bar with the button held does not drag the knob.
    g_bLeftButtonDown = 1;
    // Dragging to 450 would give volume 31, so an unchanged 75 proves that only a press moves the
    // knob.
    MouseAt(450, g_iMouseY);
    Send(WM_MOUSEMOVE);
    EXPECT_EQ(g_Options.m_iVolume, 75);
    g_bLeftButtonDown = 0;
}

TEST_F(OptionsScreen, BothWaysOutOfScreenTenWriteTheFile)
{
    for (int way : {(int)OPTIONS_BACK, (int)OPTIONS_HELP}) {
        SwitchScreen(SCREEN_OPTIONS);
        // The file is removed after the screen is entered, so the one found later must come from
        // the way out being tested.
        ForgetOptionsFile();
        // Each way out gets its own volume, so the file shows the value in force at that moment
        // and not one left by the other pass.
        g_Options.m_iVolume = way == OPTIONS_BACK ? 33 : 44;
        MouseOn(way);
        Send(WM_LBUTTONDOWN);
        EXPECT_EQ(g_iScreen, way == OPTIONS_BACK ? SCREEN_MAINMENU : SCREEN_HELPPAGE);
        std::vector<uint8_t> file = OptionsFile();
        ASSERT_EQ(file.size(), GAMEOPTIONS_SIZE) << way;
        EXPECT_EQ(GetI32(file.data() + OptionsLayout::VOLUME), g_Options.m_iVolume) << way;
    }
}

// ---- The full options over a paused match ----

int s_iPanelShown = -1;
int s_iPanelRefreshed = 0;
int s_iPanelHidden = 0;
int s_iObjectsApplied = 0;
int s_iCameraResets = 0;
int s_iPhaseTexts = 0;
int s_iViewRefreshes = 0;

int BuildMatchStandIn()
{
    UseWhiteText();
    SetLabel(10, 20, 20, 0, "Score", 0);
    SetLabel(400, 20, 400, 0, "Panel", 0);
    return 0;
}

// Stands in for a running match: counting functions replace the match's sinks and hooks, a
// two-label screen is built, and the full options are opened over it. The lambdas capture nothing
// and write only to the file's counters, which SetUp resets for each test.
class FullOptions : public OptionsScreen {
protected:
    void SetUp() override
    {
        OptionsScreen::SetUp();
        // -1 stands for no panel shown, as 0 is itself a size.
        s_iPanelShown = -1;
        s_iPanelRefreshed = s_iPanelHidden = s_iObjectsApplied = s_iCameraResets = s_iPhaseTexts = s_iViewRefreshes = 0;
        ResetMatchSinks();
        g_MatchSinks.pfnShowInfoPanel = [](int size) { s_iPanelShown = size; };
        g_MatchSinks.pfnRefreshInfoPanel = [] { ++s_iPanelRefreshed; };
        g_MatchSinks.pfnApplyOptionalObjects = [] { ++s_iObjectsApplied; };
        g_MatchSinks.pfnShowPhaseText = [] { ++s_iPhaseTexts; };
        g_MatchSinks.pfnForceViewRefresh = [] { ++s_iViewRefreshes; };
        g_PauseMenuHooks.pfnCameraResetView = [] { ++s_iCameraResets; };
        g_PauseMenuHooks.pfnHideInfoPanel = [] { ++s_iPanelHidden; };
        RegisterScreenBuilder(SCREEN_EMPTY, BuildMatchStandIn);
        SwitchScreen(SCREEN_EMPTY);
        // Both flags must be on before the options open: opening turns them off and going back has
        // to restore them.
        g_bMatchRunning = 1;
        g_bScene3D = 1;
        OpenMatchOptions();
        ASSERT_EQ(g_bPopupOpen, 1);
        m_pAudio->TakeCalls();
    }
    void TearDown() override
    {
        // The sinks and hooks are global, so they are cleared here, or later tests would still
        // call these counters.
        ResetMatchSinks();
        g_PauseMenuHooks = PauseMenuHooks{};
        OptionsScreen::TearDown();
    }
};

TEST_F(FullOptions, TheOverlayHoldsTheMatchAndShowsEveryValue)
{
    EXPECT_EQ(g_bMatchRunning, 0);
    EXPECT_EQ(g_bScene3D, 0);
    EXPECT_EQ(Sprite(FULLOPTIONS_BACKGROUND)->m_bClickable, 0);
    for (int caption : {1501, 1502, 1503, 1505, 1509, 1510, 1514, 1515, 1516, 1517, 1518})
        EXPECT_TRUE(Sprite(caption)->IsLoaded()) << caption;
    g_Options.m_bMusic = 1;
    g_Options.m_bOverheadView = 0;
    g_Options.m_bCameraBehindPlayer = 1;
    g_Options.m_iInfoPanelSize = 2;
    // The options were changed behind the open screen's back, so the labels show the new values
    // only after this refresh.
    RefreshFullOptionsScreen();
    ExpectText(FULLOPTIONS_MUSIC, 62);
    ExpectText(FULLOPTIONS_OVERHEAD, 67);
    ExpectText(FULLOPTIONS_CAMERA_BEHIND, 79);
    ExpectText(FULLOPTIONS_PANEL_SIZE, 84);
    ExpectText(FULLOPTIONS_BACK, 60);
}

TEST_F(FullOptions, EachChangeReachesTheMatchAtOnce)
{
    g_Options.m_bOverheadView = 0;
    Press(FULLOPTIONS_OVERHEAD);
    EXPECT_EQ(g_Options.m_bOverheadView, 1);
    EXPECT_EQ(s_iCameraResets, 1);
    EXPECT_EQ(s_iPhaseTexts, 1);
    ExpectText(FULLOPTIONS_OVERHEAD, 69);

    // The starting value is not fixed here, so the expected result is worked out from whatever it
    // was.
    const int32_t extras = g_Options.m_bShowType31;
    Press(FULLOPTIONS_EXTRAS);
    EXPECT_EQ(g_Options.m_bShowType31, extras ? 0 : 1);
    EXPECT_EQ(s_iObjectsApplied, 1);

    // Both start unticked, so the second label can change only through the coupling of the two
    // options.
    g_Options.m_bCameraToSelected = 0;
    g_Options.m_bCameraBehindPlayer = 0;
    Press(FULLOPTIONS_CAMERA_TO_PLAYER);
    ExpectText(FULLOPTIONS_CAMERA_TO_PLAYER, 77);
    ExpectText(FULLOPTIONS_CAMERA_BEHIND, 79);  // camera-behind is shown ticked with it

    g_Options.m_iInfoPanelSize = 1;
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i) {
        // Reset before each click, so that -1 in the list means this click showed no panel, and
        // not that an old size was kept.
        s_iPanelShown = -1;
        Press(FULLOPTIONS_PANEL_SIZE);
        shown.push_back(s_iPanelShown);
    }
    EXPECT_EQ(shown, (std::vector<int>{2, 3, -1, 1})) << "size 0 refreshes the panel instead of showing one";
    EXPECT_EQ(s_iPanelRefreshed, 1);
    // Four refreshes for four size clicks; the overhead, extras and camera clicks before them must
    // add none.
    EXPECT_EQ(s_iViewRefreshes, 4);
}

TEST_F(FullOptions, GoingBackSavesResumesAndFollowsTheMusicOption)
{
    for (int music : {0, 1}) {
        // The first pass closes the overlay, so the second has to open it again.
        if (!g_bPopupOpen)
            OpenMatchOptions();
        ForgetOptionsFile();
        // Drops the sounds made while the overlay opened, so the counts below belong to the way
        // back alone.
        m_pAudio->TakeCalls();
        g_Options.m_bMusic = music;
        // Size 0 means no panel, so resuming the match has to hide it again; the hook's counter
        // shows that it does so once.
        g_Options.m_iInfoPanelSize = 0;
        s_iPanelHidden = 0;
        Press(FULLOPTIONS_BACK);
        EXPECT_EQ(OptionsFile().size(), GAMEOPTIONS_SIZE) << music;
        EXPECT_EQ(g_bPopupOpen, 0);
        EXPECT_EQ(g_bMatchRunning, 1);
        EXPECT_EQ(g_bScene3D, 1);
        EXPECT_EQ(s_iPanelHidden, 1) << "without a panel it stays hidden after the return";
        EXPECT_EQ(CallsOf(Op::Stop, SND_MUSIC3), 1u) << "the menu tune stops";
        EXPECT_FALSE(IsSoundPlaying(SND_MUSIC3));
        // The music option also governs the crowd: switched on, the crowd starts again, and
        // switched off, it is stopped explicitly. The menu tune ends in both cases.
        if (music) {
            EXPECT_EQ(CallsOf(Op::Play, SND_CROWD), 1u) << "the crowd comes back";
            EXPECT_TRUE(IsSoundPlaying(SND_CROWD));
        } else {
            EXPECT_EQ(CallsOf(Op::Stop, SND_CROWD), 1u) << "the crowd stops";
            EXPECT_FALSE(IsSoundPlaying(SND_CROWD));
        }
    }
}

}  // namespace
