// The dialog layer's logic without a screen: the message box's answers and title, and boxes
// recorded where nothing can be shown.
#include <gtest/gtest.h>

#include "platform/gfx/null_device.h"
#include "platform/ui/ui.h"
#include "platform/win/sdl/msgbox.h"

namespace {
// An 800x600 windowed device of the recording system.
GfxDevice* WindowDevice(NullSystem& sys)
{
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 800;
    pp.BackBufferHeight = 600;
    pp.Windowed = 1;
    GfxDevice* dev = nullptr;
    return sys.CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &dev) == S_OK ? dev : nullptr;
}
}  // namespace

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
    GfxDevice* dev = WindowDevice(sys);
    ASSERT_TRUE(dev);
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

// A test finds where the last frame drew a labelled widget: a dialog by its caption, a button by
// its text, a list's rows by theirs, hidden ids as given; the frontmost of a shared label.
TEST(UiFindWidget, TheLastFramesWidgetsByLabel)
{
    NullSystem sys;
    GfxDevice* dev = WindowDevice(sys);
    ASSERT_TRUE(dev);
    UiSetDevice(dev);
    int sel = 0;
    const std::vector<std::string> rows = {"First game", "Second game"};
    EXPECT_EQ(UiDrawOnce([&] {
        UiBeginDialog("Finder", 400.0f, 300.0f);
        UiText("A line");
        UiListBox("##rows", rows, &sel, 4);
        UiButtonRow(2);
        UiButton("OK", true);
        UiSameLine();
        UiButton("Cancel");
        UiEndDialog();
        UiBeginDialog("Front", 200.0f, 100.0f);
        UiButton("OK");
        UiEndDialog();
        return 0;
    }), 0);
    float x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(UiFindWidget("Finder", &x, &y, &w, &h));
    EXPECT_EQ(x, 200.0f);
    EXPECT_EQ(y, 150.0f);
    EXPECT_EQ(w, 400.0f);
    EXPECT_EQ(h, 300.0f);
    struct Case {
        const char* label;
        float x0, y0, x1, y1;  // the area it lies in
    } cases[] = {
        {"A line", 200, 150, 600, 450},
        {"##rows", 200, 150, 600, 450},
        {"First game", 200, 150, 600, 450},
        {"Second game", 200, 150, 600, 450},
        {"Cancel", 400, 400, 600, 450},   // bottom right of the dialog
        {"OK", 300, 250, 500, 350},       // the front dialog's, drawn last
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(UiFindWidget(c.label, &x, &y, &w, &h)) << c.label;
        EXPECT_GT(w, 0.0f) << c.label;
        EXPECT_GT(h, 0.0f) << c.label;
        EXPECT_GE(x, c.x0) << c.label;
        EXPECT_GE(y, c.y0) << c.label;
        EXPECT_LE(x + w, c.x1) << c.label;
        EXPECT_LE(y + h, c.y1) << c.label;
    }
    float y1 = 0, y2 = 0;
    ASSERT_TRUE(UiFindWidget("First game", nullptr, &y1, nullptr, nullptr));
    ASSERT_TRUE(UiFindWidget("Second game", nullptr, &y2, nullptr, nullptr));
    EXPECT_GT(y2, y1) << "rows top to bottom";
    EXPECT_FALSE(UiFindWidget("Join", &x, &y, &w, &h)) << "not drawn";
    EXPECT_FALSE(UiFindWidget(nullptr, &x, &y, &w, &h));
    // The next frame replaces the last one's.
    UiDrawOnce([] {
        UiBeginDialog("Other", 200.0f, 100.0f);
        UiEndDialog();
        return 0;
    });
    EXPECT_FALSE(UiFindWidget("Finder", &x, &y, &w, &h));
    EXPECT_TRUE(UiFindWidget("Other", &x, &y, &w, &h));
    UiSetDevice(nullptr);
    dev->Release();
}
