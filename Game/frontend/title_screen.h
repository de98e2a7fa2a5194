// The title (screen 2), the first screen of a run, in two stages: eleven 3D blocks fall, bounce
// and spin into the maker's logo while the title tune plays, and a prompt fades in; then the
// title picture with the front-end music, and after it the main menu.
#pragma once

#include <cstdint>

constexpr int TITLE_BLOCKS = 11;
constexpr int TITLE_PICTURE_TEXT = 2;   // sprite of text 11 on the picture
constexpr int TITLE_LOGO_PROMPT = 3;    // sprite of text 8 under the logo

constexpr float TITLE_SPIN_TIME = 6.0f;       // the blocks spin, and the prompt comes after it
constexpr float TITLE_LOGO_TIME = 11.7f;      // then the picture
constexpr float TITLE_PICTURE_TIME = 10.0f;   // then the main menu

enum TitleStage { TITLE_STAGE_LOGO = 0, TITLE_STAGE_PICTURE = 1 };

// The blocks' rest orientations (radians) and models (0 "xdata\bquen.x", 1 "xdata\bdrix.x").
extern const float g_afTitleBlockRotX[TITLE_BLOCKS];
extern const float g_afTitleBlockRotY[TITLE_BLOCKS];
extern const float g_afTitleBlockRotZ[TITLE_BLOCKS];
extern const int32_t g_aiTitleBlockModel[TITLE_BLOCKS];

extern int32_t g_iTitleStage;
extern int32_t g_aiTitleBlocks[TITLE_BLOCKS];     // model instance of each block
extern float g_afTitleBlockSpeed[TITLE_BLOCKS];   // falling speed, negative while rising
extern float g_afTitleBlockAccel[TITLE_BLOCKS];   // added to the speed each frame
extern float g_fTitleSpin;                        // rotation added to each block this frame
extern float g_fTitleElapsed;                     // seconds of the logo stage
extern uint8_t g_bTitlePromptShown;
extern float g_fTitleCountdown;                   // seconds left on the picture

int ShowTitleScreen();
// A key or left-button release moves on a stage; everything else is ignored.
void OnTitleEvent(int message);
// The update handler: the blocks' fall, bounce, spin and settling, and the stages' timers.
void AnimateTitleLogo(float dt);
void ShowTitlePrompt();
