/*
 * Draws two option screens and turns presses on them into changes of g_Options. Each show function
 * places captions, values and the volume slider, then calls its refresh function, which writes the
 * value texts from g_Options; each event handler changes an option, refreshes the texts and then
 * or before that passes the effect on to the sound or the match. The full options wrap changes to
 * the match's own items in ChangeMatchUnderOverlay, because the overlay has covered those items.
 * Both screens share one hover record and write the options file only when they are left.
 */
#include "Game/frontend/options_screens.h"

#include "engine/app.h"
#include "engine/core/options.h"
#include "engine/core/texts.h"
#include "engine/core/utils.h"
#include "engine/interface_items.h"
#include "engine/screens.h"
#include "engine/sound.h"
#include "Game/frontend/menu_hover.h"
#include "Game/frontend/pause_menu.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_sinks.h"

namespace {

// Shared by both screens, so each show function forgets it before its first refresh; otherwise the
// refresh would reapply a hover from the screen shown before.
MenuHover s_Hover;

// One fixed line of text: the sprite it goes into, its place, and the number of its text for
// GetText.
struct Caption {
    int sprite;
    float x, y;
    int text;
    int align;  // 0 left, 32 right
};

const Caption kOptionsCaptions[] = {
    {201, 266, 106, 16, 0}, {202, 258, 140, 17, 0}, {203, 258, 168, 18, 0},
    {205, 258, 196, 19, 0}, {206, 266, 230, 20, 0}, {216, 258, 258, 21, 0},
};

// The rows aligned 32 at x 435 stand at the same heights as the five values at x 470, so a row
// moved here has to move in kValueY too.
const Caption kFullOptionsCaptions[] = {
    {1501, 266, 56, 38, 0},   {1502, 258, 90, 39, 0},   {1503, 258, 118, 40, 0},  {1505, 258, 146, 41, 0},
    {1509, 266, 180, 42, 0},  {1510, 400, 208, 43, 32}, {1514, 435, 238, 44, 32}, {1515, 435, 268, 45, 32},
    {1516, 435, 298, 46, 32}, {1517, 435, 328, 47, 32}, {1518, 435, 358, 48, 32},
};

// The captions take the text colour in force, so the caller sets white first.
void PlaceCaptions(const Caption* c, int n)
{
    for (int i = 0; i < n; ++i)
        SetLabel(c[i].sprite, c[i].x, c[i].y, 0, GetText(c[i].text), c[i].align);
}

// Three notes in the small font, centred on x 400, 20 pixels apart.
void PlaceNotes(int firstSprite, float y, int firstText)
{
    // Sprites and texts both count up from their first number: a start at text 22 and y 360 puts
    // texts 22, 23 and 24 at 360, 380 and 400.
    for (int i = 0; i < 3; ++i) {
        SetLabel(firstSprite + i, 400.0f, y + 20.0f * i, 1, GetText(firstText + i), 1);
        MakeUnclickable(firstSprite + i);
    }
}

// The slider's bar and knob from the controls sheet.
void PlaceVolumeSlider(int bar, float barY, int knob, float knobY)
{
    // The size of the controls sheet, set before the loads because their rectangles are in its
    // pixels. Both pieces are drawn unscaled: the bar's rectangle from 2 to 170 is 168 wide, like
    // its sprite.
    g_iSpriteTexWidth = 256;
    g_iSpriteTexHeight = 256;
    LoadSpriteImage(bar, 402.0f, barY, 168.0f, 8.0f, "interface\\controls.tga", *MakeRect(2, 134, 170, 142), 0);
    LoadSpriteImage(knob, VolumeKnobX(g_Options.m_iVolume), knobY, 11.0f, 26.0f, "interface\\controls.tga",
                    *MakeRect(122, 228, 133, 254), 0);
}

// A press on the bar: the knob goes under the mouse and the volume follows at once.
void PressVolumeBar(int knob, float knobY)
{
    // The knob is placed from the volume and not from the mouse, so it snaps to whole volumes: a
    // press at 481 gives 50 and puts the knob at 480.
    g_Options.m_iVolume = VolumeForSliderX(g_iMouseX);
    MoveSprite(knob, VolumeKnobX(g_Options.m_iVolume), knobY);
    ApplyVolumeOption();
}

void SaveOptions()
{
    // A failed write is only logged. The changed options stay in force in memory.
    if (!SaveOptionsFile())
        DebugLogArg("Options not saved:", OPTIONS_FILE_NAME);
}

// The music option toggled: the menu tune follows it.
void ToggleMusic()
{
    g_Options.m_bMusic = g_Options.m_bMusic ? 0 : 1;
}

// Reads the new value, so it has to run after ToggleMusic.
void FollowMusicOption()
{
    OnMusicOptionChanged();
    if (g_Options.m_bMusic)
        PlaySound(SND_MUSIC3, false);
    else
        StopSound(SND_MUSIC3);
}

// Whatever nonzero value the option held, the result is 0 or 1.
int32_t Toggled(int32_t b) { return b ? 0 : 1; }

// The text for off comes first, so OnOff(b, 30, 31) gives text 30 when b is zero.
const char* OnOff(int32_t b, int offText, int onText) { return GetText(b ? onText : offText); }

// The knob is left out, so it gets no hover colours; the bar takes the presses.
bool IsOptionsButton(int item)
{
    switch (item) {
    case OPTIONS_MUSIC: case OPTIONS_EFFECTS: case OPTIONS_EXTRAS: case OPTIONS_HELP: case OPTIONS_BACK:
    case OPTIONS_VOLUME_BAR:
        return true;
    default:
        return false;
    }
}

// The range at the end covers the four camera options and the panel size, whose numbers run from
// 1519 to 1523.
bool IsFullOptionsButton(int item)
{
    switch (item) {
    case FULLOPTIONS_MUSIC: case FULLOPTIONS_EFFECTS: case FULLOPTIONS_EXTRAS: case FULLOPTIONS_VOLUME_BAR:
    case FULLOPTIONS_BACK:
        return true;
    default:
        return item >= FULLOPTIONS_OVERHEAD && item <= FULLOPTIONS_PANEL_SIZE;
    }
}

// The panel of the new size, drawn on the match below the overlay.
void ApplyInfoPanelSize()
{
    // The size can be tested as it stands, because the press handler has just stored a normalised
    // one from NextInfoPanelSize.
    if (g_Options.m_iInfoPanelSize == 0)
        MATCH_SINK(pfnRefreshInfoPanel);
    else
        SinkShowInfoPanel(g_Options.m_iInfoPanelSize);
}

// Runs after the overhead option has changed, as the hook is given no value. The phase text is
// shown again even when the camera hook is null.
void ResetMatchCamera()
{
    if (g_PauseMenuHooks.pfnCameraResetView)
        g_PauseMenuHooks.pfnCameraResetView();
    SinkShowPhaseText();
}

// Wraps the sink as a plain function, the form ChangeMatchUnderOverlay takes.
void ApplyOptionalObjects() { MATCH_SINK(pfnApplyOptionalObjects); }

}  // namespace

int VolumeForSliderX(int x)
{
    if (x < VOLUME_SLIDER_LEFT)
        x = VOLUME_SLIDER_LEFT;
    if (x > VOLUME_SLIDER_RIGHT)
        x = VOLUME_SLIDER_RIGHT;
    // The 160 pixels of the slider times 5/8 make 100. The division cuts down, so 407 gives 35 / 8
    // = 4.
    return (x - VOLUME_SLIDER_LEFT) * 5 / 8;
}

float VolumeKnobX(int32_t volume)
{
    if (volume < 0)
        volume = 0;
    if (volume > 100)
        volume = 100;
    // The inverse of VolumeForSliderX at 1.6 pixels a step: volume 50 stands at 480, and a press
    // at 480 gives 50 again.
    return static_cast<float>(VOLUME_SLIDER_LEFT) + 1.6f * static_cast<float>(volume);
}

void ToggleCameraToSelected()
{
    // Unticking leaves camera-behind as it was; only ticking pulls it along.
    g_Options.m_bCameraToSelected = g_Options.m_bCameraToSelected ? 0 : 1;
    if (g_Options.m_bCameraToSelected)
        g_Options.m_bCameraBehindPlayer = 1;
}

void StepCameraBehind()
{
    // Compared with 1 and not just with zero, as the refresh does too: a stray value such as 2 is
    // shown as unticked, and the press then ticks it.
    g_Options.m_bCameraBehindPlayer = g_Options.m_bCameraBehindPlayer == 1 ? 0 : 1;
    if (g_Options.m_bCameraBehindPlayer == 0)
        g_Options.m_bCameraToSelected = 0;
}

int NormalInfoPanelSize(int32_t size) { return size >= 0 && size <= 3 ? size : 0; }

// Normalised before the step, so 3 goes to 0 and a stray 7 counts as 0 and goes to 1.
int NextInfoPanelSize(int32_t size) { return (NormalInfoPanelSize(size) + 1) % 4; }

int InfoPanelSizeText(int32_t size) { return 86 - NormalInfoPanelSize(size); }

// ---- Screen 10 ----

int ShowOptionsScreen()
{
    PlaySound(SND_MUSIC3, false);
    SetEventHandler(OnOptionsEvent);
    LoadBackground(0, "interface\\plain.jpg");
    UseWhiteText();
    PlaceCaptions(kOptionsCaptions, static_cast<int>(sizeof kOptionsCaptions / sizeof kOptionsCaptions[0]));
    PlaceNotes(400, 360.0f, 22);
    UseGreenText();
    SetLabel(OPTIONS_MUSIC, 400.0f, 142.0f, 0, OnOff(g_Options.m_bMusic, 30, 31), 0);
    SetLabel(OPTIONS_EFFECTS, 400.0f, 170.0f, 0, OnOff(g_Options.m_bSoundFx, 32, 33), 0);
    SetLabel(OPTIONS_EXTRAS, 530.0f, 260.0f, 0, OnOff(g_Options.m_bShowType31, 34, 35), 0);
    SetLabel(OPTIONS_HELP, 400.0f, 320.0f, 0, GetText(28), 1);
    SetLabel(OPTIONS_BACK, 650.0f, 550.0f, 0, GetText(29), 0);
    // The knob's height of 195 has to match the one OnOptionsEvent passes to PressVolumeBar, or
    // the knob would jump up or down at the first press.
    PlaceVolumeSlider(OPTIONS_VOLUME_BAR, 205.0f, OPTIONS_VOLUME_KNOB, 195.0f);
    ForgetHover(&s_Hover);
    RefreshOptionsScreen();
    return 0;
}

void RefreshOptionsScreen()
{
    // Set again before the texts are written, so they come out green before the hover is put back
    // on top.
    UseGreenText();
    SetLabelText(OPTIONS_MUSIC, OnOff(g_Options.m_bMusic, 30, 31));
    SetLabelText(OPTIONS_EFFECTS, OnOff(g_Options.m_bSoundFx, 32, 33));
    SetLabelText(OPTIONS_EXTRAS, OnOff(g_Options.m_bShowType31, 34, 35));
    // The value just clicked keeps its hover colours while the mouse is on it.
    ReapplyHover(&s_Hover);
}

void OnOptionsEvent(int message)
{
    const int hit = MenuItemUnderMouse();
    if (message == WM_MOUSEMOVE) {
        TrackHover(&s_Hover, hit, IsOptionsButton(hit));
        return;
    }
    if (message != WM_LBUTTONDOWN)
        return;
    switch (hit) {
    case OPTIONS_MUSIC:
        ToggleMusic();
        RefreshOptionsScreen();
        FollowMusicOption();
        break;
    case OPTIONS_EFFECTS:
        g_Options.m_bSoundFx = Toggled(g_Options.m_bSoundFx);
        RefreshOptionsScreen();
        break;
    case OPTIONS_EXTRAS:
        // The level's extras follow when the next match is built.
        g_Options.m_bShowType31 = Toggled(g_Options.m_bShowType31);
        RefreshOptionsScreen();
        break;
    case OPTIONS_VOLUME_BAR:
        // No refresh is needed, because the press itself moves the knob and applies the volume.
        PressVolumeBar(OPTIONS_VOLUME_KNOB, 195.0f);
        break;
    case OPTIONS_HELP:
        // Both ways out save first and stop the menu tune.
        SaveOptions();
        StopSound(SND_MUSIC3);
        SwitchScreen(SCREEN_HELPPAGE);
        break;
    case OPTIONS_BACK:
        SaveOptions();
        StopSound(SND_MUSIC3);
        SwitchScreen(SCREEN_MAINMENU);
        break;
    default:
        break;
    }
}

// ---- Screen 28 ----

int ShowFullOptionsScreen()
{
    // The match and its 3D view stand still under the overlay. ResumeMatch sets both flags again.
    g_bMatchRunning = 0;
    g_bScene3D = 0;
    PlaySound(SND_MUSIC3, false);
    SetEventHandler(OnFullOptionsEvent);
    LoadBackground(FULLOPTIONS_BACKGROUND, "interface\\plain.jpg");
    MakeUnclickable(FULLOPTIONS_BACKGROUND);
    UseWhiteText();
    PlaceCaptions(kFullOptionsCaptions,
                  static_cast<int>(sizeof kFullOptionsCaptions / sizeof kFullOptionsCaptions[0]));
    PlaceNotes(1525, 430.0f, 49);
    UseGreenText();
    const float kValueY[] = {238, 268, 298, 328, 358};
    SetLabel(FULLOPTIONS_MUSIC, 400.0f, 92.0f, 0, "", 0);
    SetLabel(FULLOPTIONS_EFFECTS, 400.0f, 120.0f, 0, "", 0);
    SetLabel(FULLOPTIONS_EXTRAS, 470.0f, 210.0f, 0, "", 0);
    // The five values take consecutive sprites, so the order of kValueY has to follow the enum
    // from FULLOPTIONS_OVERHEAD on.
    for (int i = 0; i < 5; ++i)
        SetLabel(FULLOPTIONS_OVERHEAD + i, 470.0f, kValueY[i], 0, "", 0);
    SetLabel(FULLOPTIONS_BACK, 650.0f, 570.0f, 0, GetText(60), 0);
    PlaceVolumeSlider(FULLOPTIONS_VOLUME_BAR, 155.0f, FULLOPTIONS_VOLUME_KNOB, 145.0f);
    ForgetHover(&s_Hover);
    RefreshFullOptionsScreen();
    return 0;
}

void RefreshFullOptionsScreen()
{
    UseGreenText();
    const GameOptions& o = g_Options;
    SetLabelText(FULLOPTIONS_MUSIC, OnOff(o.m_bMusic, 61, 62));
    SetLabelText(FULLOPTIONS_EFFECTS, OnOff(o.m_bSoundFx, 63, 64));
    SetLabelText(FULLOPTIONS_EXTRAS, OnOff(o.m_bShowType31, 65, 66));
    SetLabelText(FULLOPTIONS_OVERHEAD, OnOff(o.m_bOverheadView, 67, 69));
    SetLabelText(FULLOPTIONS_FOLLOW_BALL, OnOff(o.m_bFollowBall, 71, 73));
    SetLabelText(FULLOPTIONS_CAMERA_TO_PLAYER, OnOff(o.m_bCameraToSelected, 75, 77));
    SetLabelText(FULLOPTIONS_CAMERA_BEHIND, GetText(o.m_bCameraBehindPlayer == 1 ? 79 : 81));
    SetLabelText(FULLOPTIONS_PANEL_SIZE, GetText(InfoPanelSizeText(o.m_iInfoPanelSize)));
    ReapplyHover(&s_Hover);
}

void OnFullOptionsEvent(int message)
{
    if (message == WM_NETNOTIFY) {
        // The match still hears the network while its options are open.
        if (g_pfnSavedEventHandler)
            g_pfnSavedEventHandler(message);
        return;
    }
    const int hit = MenuItemUnderMouse();
    if (message == WM_MOUSEMOVE) {
        TrackHover(&s_Hover, hit, IsFullOptionsButton(hit));
        return;
    }
    if (message != WM_LBUTTONDOWN)
        return;
    GameOptions& o = g_Options;
    switch (hit) {
    case FULLOPTIONS_MUSIC:
        ToggleMusic();
        RefreshFullOptionsScreen();
        FollowMusicOption();
        break;
    case FULLOPTIONS_EFFECTS:
        o.m_bSoundFx = Toggled(o.m_bSoundFx);
        RefreshFullOptionsScreen();
        break;
    case FULLOPTIONS_EXTRAS:
        o.m_bShowType31 = Toggled(o.m_bShowType31);
        RefreshFullOptionsScreen();
        // Unlike on screen 10, the extras of the match being played change at once.
        ChangeMatchUnderOverlay(ApplyOptionalObjects);
        break;
    case FULLOPTIONS_VOLUME_BAR:
        PressVolumeBar(FULLOPTIONS_VOLUME_KNOB, 145.0f);
        break;
    case FULLOPTIONS_OVERHEAD:
        // Flipped before the change runs, so the camera reset finds the new option.
        o.m_bOverheadView = o.m_bOverheadView ? 0 : 1;
        ChangeMatchUnderOverlay(ResetMatchCamera);
        RefreshFullOptionsScreen();
        break;
    case FULLOPTIONS_FOLLOW_BALL:
        o.m_bFollowBall = o.m_bFollowBall ? 0 : 1;
        RefreshFullOptionsScreen();
        break;
    case FULLOPTIONS_CAMERA_TO_PLAYER:
        // Ticked first, so the refresh shows camera-behind ticked with it.
        ToggleCameraToSelected();
        RefreshFullOptionsScreen();
        break;
    case FULLOPTIONS_CAMERA_BEHIND:
        StepCameraBehind();
        RefreshFullOptionsScreen();
        break;
    case FULLOPTIONS_PANEL_SIZE:
        // Stored first, since ApplyInfoPanelSize takes no argument and reads the size from the
        // options.
        o.m_iInfoPanelSize = NextInfoPanelSize(o.m_iInfoPanelSize);
        ChangeMatchUnderOverlay(ApplyInfoPanelSize);
        RefreshFullOptionsScreen();
        SinkForceViewRefresh();
        break;
    case FULLOPTIONS_BACK:
        SaveOptions();
        StopSound(SND_MUSIC3);
        // Back in the match the music option decides about the crowd sound, which takes over from
        // the menu tune.
        if (o.m_bMusic)
            PlayMusic(SND_CROWD, true);
        else
            StopSound(SND_CROWD);
        ResumeMatch();
        // Without a panel the panel stays hidden after the overlay gave the match its items back.
        if (NormalInfoPanelSize(o.m_iInfoPanelSize) == 0 && g_PauseMenuHooks.pfnHideInfoPanel)
            g_PauseMenuHooks.pfnHideInfoPanel();
        break;
    default:
        break;
    }
}
