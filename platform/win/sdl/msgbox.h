// Message boxes on SDL. They block without dispatching any of the game's messages, as a modal
// box must. Headless runs (the offscreen or dummy video driver, or recording switched on) record
// each box instead of showing it and answer with a queued answer, or the default button.
#pragma once
#include <string>
#include <vector>

#include "platform/win/wintypes.h"

struct RecordedBox {
    std::string caption;
    std::string text;
    UINT type = 0;
    std::vector<std::string> buttons;
    int answer = 0;
};

// MB_OK boxes with an icon; answers IDOK.
int WinMessageBox(HWND owner, const char* text, const char* caption, UINT type);
// A box with buttons; answers the chosen button's index, or -1 when closed without a choice.
int WinChooseButton(HWND owner, const char* caption, const char* text,
                    const std::vector<std::string>& buttons, int defaultButton, int cancelButton);

void WinRecordMessageBoxes(bool record);
// Whether boxes are recorded rather than shown (recording on, or a headless video driver).
bool WinMessageBoxesRecorded();
bool WinIsRecordingMessageBoxes();
std::vector<RecordedBox>& WinRecordedBoxes();
// The answer the next recorded box gives (button index for WinChooseButton).
void WinQueueBoxAnswer(int answer);
void WinClearBoxRecord();
