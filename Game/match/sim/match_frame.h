// The match's frame: the fixed network step, the state machine (open play, the goal pause, the
// walk back, the restarts, full time) and the order of one frame's steps. Also the small state
// functions around restarts (ResumeOpenPlay, PutBallAtFeet, the ball marker, the state banner's
// state side).
#pragma once

#include <cstdint>

// The frame time as the match sees it (the framework's m_fFrameTime): OnMatchFrame takes it from
// its argument, overwrites it for the network and debug fixed steps, and every timer, movement
// and flight of the match reads it.
extern float g_fMatchFrameTime;

extern uint8_t g_bMatchRunning;         // 0 while an overlay holds the match
extern uint8_t g_bInMatch;
extern float g_fNetStepCarry;
extern uint8_t g_bDebugFixedStep;
extern uint8_t g_bLoadOnStart;
extern int32_t g_iLoadSlot;


constexpr float NET_STEP = 0.033333f;
constexpr float DEBUG_STEP = 0.05f;
constexpr float GOAL_PAUSE_TIME = 3.1f;
constexpr float WALK_BACK_TIME = 13.7f;
constexpr float FULL_TIME_WAIT = 5.1f;

// Screens the match leaves for.
constexpr int SCREEN_FRIENDLY_RESULT = 25;
constexpr int SCREEN_CUP_RESULT = 26;
constexpr int SCREEN_LEAGUE_RESULT = 27;

constexpr int EVENT_KICK_OFF_DUE = 0;

// This frame's match step from the frame's measured time: false when the match is held or a
// short network frame only adds to the carry; otherwise *pStep is the step to run (the fixed
// network step, then the debug step when that is on).
bool TakeMatchStep(float dt, float* pStep);
// The frame moves the match on by itself (a movement phase, the goal pause, the walk back, full
// time): in a network match such frames run on the fixed step, and the peer's messages wait.
// Planning frames only wait for orders.
bool MatchFrameIsTimed();
void OnMatchFrame(float dt);
void UpdateMatch(float dt);
void ResetMatchClocks();
// The result screen of the game mode.
int FullTimeScreen();

void ResumeOpenPlay();
void PutBallAtFeet(int player);
void PlaceBallMarker();
void ShowStateBanner();
bool IsRestartState(int state);
