// A running game on the recording device, with a screen table of test screens whose handlers
// record what they receive.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "engine/app.h"
#include "engine/screens.h"
#include "platform/gfx/null_device.h"
#include "platform/win/sdl/msgbox.h"
#include "tests/support/driver.h"

// Runs a game through GameDriver with test screens that write down what they are given. StartGame
// hands RegisterRecordingScreens to the driver, RecordingBuilder installs the two handlers when a
// screen is built, and these append to the one Recorder behind Rec(). Tests then drive frames and
// compare the record, which outlives a single test and is therefore cleared in SetUp.
struct SeenEvent {
    int msg;
    int param;
    int textActive;
    int mouseX, mouseY;
    // The mouse position is left out of the comparison, so expected lists can give zeros there;
    // tests that care check mouseX and mouseY themselves.
    bool operator==(const SeenEvent& o) const { return msg == o.msg && param == o.param && textActive == o.textActive; }
};

struct Recorder {
    std::vector<SeenEvent> events;
    std::vector<float> updates;
    std::vector<int> builtScreens;   // g_iScreen as each builder saw it
    void Clear()
    {
        events.clear();
        updates.clear();
        builtScreens.clear();
    }
};

inline Recorder& Rec()
{
    static Recorder r;
    return r;
}

inline void RecordEvent(int msg)
{
    // The globals are read at delivery, so textActive tells whether the entry was still active
    // when this event arrived.
    Rec().events.push_back({msg, g_iEventParam, g_bTextInputActive, g_iMouseX, g_iMouseY});
}
inline void RecordUpdate(float dt) { Rec().updates.push_back(dt); }
inline int RecordingBuilder()
{
    Rec().builtScreens.push_back(g_iScreen);
    SetEventHandler(RecordEvent);
    SetUpdateHandler(RecordUpdate);
    return 0;
}

inline void RegisterRecordingScreens()
{
    // Clearing first makes sure that the numbers missing from the list have no builder at all.
    ClearScreenBuilders();
    for (int s : {2, 3, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 25, 26, 27, 28, 29, 30})
        RegisterScreenBuilder(s, RecordingBuilder);
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Rec().Clear();
        g_pfnTextInputKey = nullptr;
        g_pfnTextInputClick = nullptr;
    }
    void TearDown() override
    {
        // The game stops before the hooks go back to their defaults, so it never runs with half of
        // them changed.
        driver.Stop();
        g_pfnDeviceDialogView = ShowDeviceDialogView;
        g_pfnTextInputKey = nullptr;
        g_pfnTextInputClick = nullptr;
    }
    bool StartGame(std::vector<GfxAdapterDesc> adapters = {})
    {
        DriverOptions o;
        o.adapters = std::move(adapters);
        o.registerScreens = RegisterRecordingScreens;
        if (!driver.Start(o))
            return false;
        // What the window system says while opening (the pointer put at the centre) is not the
        // test's business.
        driver.Pump();
        // Only events are dropped; updates and builtScreens still hold what the start recorded.
        Rec().events.clear();
        return true;
    }
    int KeyEventsSeen() const
    {
        int n = 0;
        for (const SeenEvent& e : Rec().events)
            if (e.msg == WM_KEYDOWN || e.msg == WM_KEYUP)
                ++n;
        return n;
    }
    std::vector<int> SeenMessages() const
    {
        std::vector<int> v;
        for (const SeenEvent& e : Rec().events)
            v.push_back(e.msg);
        return v;
    }
    GameDriver driver;
};
