/*
 * Shows message boxes through SDL or, in a headless run, files them in a list and answers at once,
 * so that nothing waits for a user. Both public box functions ask Headless first and then share
 * Record, which takes its answer from the front of a queue. The queue is common to both kinds of
 * box, so answers must be queued in the order the boxes will appear.
 */
#include "platform/win/sdl/msgbox.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/win/sdl/window_sdl.h"

namespace {
bool g_bRecord = false;
std::vector<RecordedBox> g_aRecorded;
std::deque<int> g_aAnswers;

bool Headless()
{
    if (g_bRecord)
        return true;
    // Before video has started there is no current driver, so the environment variable tells which
    // one is to be used.
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    if (!driver)
        driver = getenv("SDL_VIDEODRIVER");
    return driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0);
}

int Record(const char* caption, const char* text, UINT type, const std::vector<std::string>& buttons,
           int defaultAnswer)
{
    RecordedBox box;
    box.caption = caption ? caption : "";
    box.text = text ? text : "";
    box.type = type;
    box.buttons = buttons;
    box.answer = defaultAnswer;
    // With no answer queued the caller's default stands, which is IDOK for a plain box and the
    // default button's index for a choice.
    if (!g_aAnswers.empty()) {
        box.answer = g_aAnswers.front();
        g_aAnswers.pop_front();
    }
    fprintf(stderr, "[box] %s: %s\n", box.caption.c_str(), box.text.c_str());
    g_aRecorded.push_back(box);
    return box.answer;
}

Uint32 BoxFlags(UINT type)
{
    // The icon is a value within these bits and not a flag, so it is compared whole: on Windows
    // the warning's 0x30 contains the error's 0x10.
    if ((type & 0xF0) == MB_ICONERROR)
        return SDL_MESSAGEBOX_ERROR;
    if ((type & 0xF0) == MB_ICONWARNING)
        return SDL_MESSAGEBOX_WARNING;
    return SDL_MESSAGEBOX_INFORMATION;
}
}  // namespace

bool WinMessageBoxesRecorded() { return Headless(); }

int WinMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    if (Headless())
        return Record(caption, text, type, {"OK"}, IDOK);
    SDL_ShowSimpleMessageBox(BoxFlags(type), caption ? caption : "", text ? text : "", WinSdlWindow(owner));
    return IDOK;
}

int WinChooseButton(HWND owner, const char* caption, const char* text,
                    const std::vector<std::string>& buttons, int defaultButton, int cancelButton)
{
    if (Headless())
        return Record(caption, text, MB_OK, buttons, defaultButton);
    std::vector<SDL_MessageBoxButtonData> data(buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        data[i].flags = 0;
        // An index outside the list, such as -1, simply marks no button for Return or Escape.
        if (static_cast<int>(i) == defaultButton)
            data[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (static_cast<int>(i) == cancelButton)
            data[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        // The id is the index, so SDL's answer can be returned unchanged. The text pointers borrow
        // from buttons, which outlives the blocking call.
        data[i].buttonid = static_cast<int>(i);
        data[i].text = buttons[i].c_str();
    }
    SDL_MessageBoxData box;
    SDL_zero(box);
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = WinSdlWindow(owner);
    box.title = caption ? caption : "";
    box.message = text ? text : "";
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int hit = -1;
    if (SDL_ShowMessageBox(&box, &hit) != 0)
        return -1;
    return hit;
}

// Switching recording off has no effect under a headless driver, which records regardless.
void WinRecordMessageBoxes(bool record) { g_bRecord = record; }
bool WinIsRecordingMessageBoxes() { return Headless(); }
// This is the live list: the next recorded box may move its elements, so do not hold references to
// them.
std::vector<RecordedBox>& WinRecordedBoxes() { return g_aRecorded; }
void WinQueueBoxAnswer(int answer) { g_aAnswers.push_back(answer); }
void WinClearBoxRecord()
{
    g_aRecorded.clear();
    g_aAnswers.clear();
}
