// The dialog layer's logic without a screen: the message box's answers and title, and boxes
// recorded where nothing can be shown.
#include <gtest/gtest.h>

#include "platform/gfx/null_device.h"
#include "platform/ui/ui.h"
#include "platform/win/sdl/msgbox.h"

TEST(UiMessageBox, ButtonsEscapeAndTitle)
{
    UiMessageBoxState ok("Kestrane", "Could not load required media.", UI_ICON_ERROR);
    EXPECT_FALSE(ok.Closed());
    ASSERT_EQ(ok.m_Buttons.size(), 1u);
    EXPECT_EQ(ok.m_Buttons[0], "OK");
    EXPECT_EQ(ok.Title(), "Kestrane - Error");
    ok.Press(3);  // no such button
    EXPECT_FALSE(ok.Closed());
    ok.Cancel();
    EXPECT_EQ(ok.Answer(), 1) << "Esc on a one-button box is that button";

    UiMessageBoxState yesNo("Save", "Overwrite?", UI_ICON_WARNING, {"Yes", "No"}, 5);
    EXPECT_EQ(yesNo.m_iDefault, 0) << "a default outside the buttons is the first";
    EXPECT_EQ(yesNo.Title(), "Save - Warning");
    yesNo.Cancel();
    EXPECT_EQ(yesNo.Answer(), 2) << "Esc is the last button";
    UiMessageBoxState plain("Info", "Text", UI_ICON_NONE, {"A", "B", "C"});
    plain.Press(1);
    EXPECT_EQ(plain.Answer(), 2);
    EXPECT_EQ(plain.Title(), "Info");
}

TEST(UiMessageBox, RecordedWhereNothingCanBeShown)
{
    WinRecordMessageBoxes(true);
    WinClearBoxRecord();
    UiSetDevice(nullptr);
    EXPECT_EQ(UiMessageBox("Kestrane", "Not enough memory.", UI_ICON_ERROR), 1);
    ASSERT_EQ(WinRecordedBoxes().size(), 1u);
    EXPECT_EQ(WinRecordedBoxes()[0].caption, "Kestrane");
    EXPECT_EQ(WinRecordedBoxes()[0].text, "Not enough memory.");
    EXPECT_EQ(WinRecordedBoxes()[0].type & MB_ICONERROR, MB_ICONERROR);
    // Without a device there is nothing to run a dialog on.
    EXPECT_EQ(UiRunModal([] { return 1; }), UI_CLOSED);
    // Headless, a dialog is drawn once and never waits for an answer no one can give.
    NullSystem sys;
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 800;
    pp.BackBufferHeight = 600;
    pp.Windowed = 1;
    GfxDevice* dev = nullptr;
    ASSERT_EQ(sys.CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &dev), S_OK);
    UiSetDevice(dev);
    int frames = 0;
    EXPECT_EQ(UiRunModal([&frames] {
        ++frames;
        UiBeginDialog("Test", 200, 100);
        bool pressed = UiButton("OK", true);
        UiEndDialog();
        return pressed ? 1 : 0;
    }), UI_CLOSED);
    EXPECT_GE(frames, 1);
    EXPECT_GT(static_cast<NullDevice*>(dev)->m_nDraws, 0) << "the dialog was drawn";
    UiSetDevice(nullptr);
    dev->Release();
    WinRecordMessageBoxes(false);
    WinClearBoxRecord();
}
