// The options: screen 10 from the main menu (music, effects, stadium extras, volume) and the
// full options of screen 28, an overlay over the paused match that adds the camera and the info
// panel and applies each change to the match at once. Both keep the options file up to date
// when they are left.
#pragma once

#include <cstdint>

enum OptionsItem {
    OPTIONS_MUSIC = 209,
    OPTIONS_EFFECTS = 210,
    OPTIONS_EXTRAS = 217,
    OPTIONS_HELP = 219,
    OPTIONS_BACK = 220,
    OPTIONS_VOLUME_BAR = 321,
    OPTIONS_VOLUME_KNOB = 323,
};

enum FullOptionsItem {
    FULLOPTIONS_BACKGROUND = 1500,
    FULLOPTIONS_MUSIC = 1506,
    FULLOPTIONS_EFFECTS = 1507,
    FULLOPTIONS_EXTRAS = 1511,
    FULLOPTIONS_VOLUME_BAR = 1512,
    FULLOPTIONS_VOLUME_KNOB = 1513,
    FULLOPTIONS_OVERHEAD = 1519,
    FULLOPTIONS_FOLLOW_BALL = 1520,
    FULLOPTIONS_CAMERA_TO_PLAYER = 1521,
    FULLOPTIONS_CAMERA_BEHIND = 1522,
    FULLOPTIONS_PANEL_SIZE = 1523,
    FULLOPTIONS_BACK = 1620,
};

// The volume slider: the bar's picture spans x 400 to 560 for volumes 0 to 100.
constexpr int VOLUME_SLIDER_LEFT = 400;
constexpr int VOLUME_SLIDER_RIGHT = 560;

// The volume a press at mouse x gives: x clamped to the slider, then (x - 400) / 1.6 cut to a
// whole number (in integers, so 408 gives 5 and not 4.999...).
int VolumeForSliderX(int x);
// The knob's left edge for a volume (a volume outside 0-100 from the file is shown at the end).
float VolumeKnobX(int32_t volume);
// Camera options, as the full options change them: ticking camera-to-player ticks camera-behind
// too; unticking camera-behind unticks camera-to-player.
void ToggleCameraToSelected();
void StepCameraBehind();
// The info panel sizes cycle 0, 1, 2, 3, 0; a size outside 0-3 (a damaged file) counts as 0.
int NormalInfoPanelSize(int32_t size);
int NextInfoPanelSize(int32_t size);
// The text of a panel size: 86, 85, 84, 83 for 0-3.
int InfoPanelSizeText(int32_t size);

int ShowOptionsScreen();
void OnOptionsEvent(int message);
void RefreshOptionsScreen();

int ShowFullOptionsScreen();
void OnFullOptionsEvent(int message);
void RefreshFullOptionsScreen();
