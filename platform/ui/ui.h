// The dialog layer: modal dialogs and message boxes drawn with Dear ImGui through the game's own
// device, inside the game window (full screen is never left). A dialog's state and rules live in
// a plain class of its own; its view is a function drawn once a frame with the widgets below,
// between UiBeginDialog and UiEndDialog, and answers 0 to go on or its result to close.
//
// UiRunModal runs the dialog's own loop: it takes the window's events (no game message is
// dispatched meanwhile, so the game's frame loop is held, as a modal dialog must), draws the
// game's last frame dimmed behind the dialog, and presents at the display's pace.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/device.h"

// The device dialogs draw on (the framework sets it while it has one). Null: no dialog can be
// drawn; message boxes then fall back to the system's.
void UiSetDevice(GfxDevice* pDevice);
GfxDevice* UiGetDevice();

// Called once every pass of a modal loop, before the dialog's frame: the game drains what the
// network brought meanwhile (null: nothing).
void UiSetModalPassHook(void (*pfnHook)());

// What a view answers when the window's close box is pressed during the dialog.
constexpr int UI_CLOSED = -1;

typedef std::function<int()> UiView;
// Runs the view until it answers non-zero (or the window is closed: UI_CLOSED). Without a device
// it answers UI_CLOSED at once; where boxes are recorded (headless runs, tests) it draws one
// frame and answers what the view did, or UI_CLOSED, unless a test's user sits at the dialogs.
// A dialog opened from another's action (a page, a box) runs in a context of its own over the
// other's last frame; the other carries on once it has closed. The window's events that arrive
// meanwhile are the dialog's, but for the game's own posted messages (network notices), which
// are kept for the game's loop. A press and a release that arrive together are seen one frame
// apart, so a quick tap still clicks.
int UiRunModal(const UiView& view);
// Whether a modal dialog would be shown and wait for its answer (a device to draw on and someone
// to answer: a shown window, or a test's user).
bool UiDialogsShown();
// One frame of the view drawn into the back buffer without events or present (screenshot
// tests); answers what the view answered.
int UiDrawOnce(const UiView& view);
// Drops the layer's context and textures (device release, shut-down).
void UiShutdown();

// ---- For tests: someone at the dialogs ----
// While set, modal dialogs run their own loop in headless runs too, and before each pass of it
// the user acts as a person would: through the window's events (the driver's mouse and keys),
// looking at the last frame (UiFindWidget, the back buffer). Answering false gives up: the
// dialog closes as by its close box. A dialog that runs a great many passes is closed the same
// way, so a test that misses its aim fails instead of hanging. Null: no one.
void UiSetTestUser(std::function<bool()> user);

// ---- For tests: where the widgets are ----
// Where the last drawn frame put the widget with this label, in 800x600 game coordinates (the
// rectangle's top left and size). The label is the one the dialog's code gives: a button's or
// box's text ("OK", "Start Search"), a field's or list's hidden id ("##name", "##games"), a
// list's or open drop-down's row by its text, a text line by its text, a dialog by its caption.
// Where several share a label, the one drawn last (the frontmost) answers. False when the last
// frame drew none. The game itself never asks; it lets an end-to-end test aim its clicks.
bool UiFindWidget(const char* label, float* x, float* y, float* w, float* h);

// ---- Widgets, for views ----
// A centred dialog window of the given size in layout pixels, with a caption.
void UiBeginDialog(const char* caption, float width, float height);
void UiEndDialog();
void UiText(const std::string& text);
// A titled frame around the widgets up to UiEndGroup.
void UiBeginGroup(const char* title);
void UiEndGroup();
// Widgets on one line with the previous one.
void UiSameLine(float offset = 0.0f);
// Places the next buttons (count of them, on one line) at the dialog's bottom right.
void UiButtonRow(int buttons);
// True when pressed (also by Enter for the default button, Esc for the cancel button, as in a
// text field of the dialog too).
bool UiButton(const char* label, bool isDefault = false, bool isCancel = false, bool enabled = true);
// A drop-down list; true when the selection changed.
bool UiComboBox(const char* label, const std::vector<std::string>& items, int* selected, bool enabled = true);
// A list box of rows visible at once; true when the selection changed. A double click on a row
// selects it and sets *activated (when given).
bool UiListBox(const char* label, const std::vector<std::string>& items, int* selected, int rows, bool enabled = true,
               bool* activated = nullptr);
// A list of lines to read (no selection) that scrolls to its newest, last line whenever one comes.
void UiLogList(const char* label, const std::vector<std::string>& lines, int rows);
// Esc pressed this frame, for a dialog whose Esc is not one of its buttons (an open drop-down
// takes it first).
bool UiEscapePressed();
bool UiRadioButton(const char* label, bool active, bool enabled = true);
bool UiCheckBox(const char* label, bool* value, bool enabled = true);
// A one-line text field over buf (size bytes with its terminator); true when it changed.
bool UiTextField(const char* label, char* buf, size_t size, bool enabled = true);

// ---- Message boxes ----
enum UiIcon { UI_ICON_NONE = 0, UI_ICON_INFORMATION, UI_ICON_WARNING, UI_ICON_ERROR };

// A message box's state: caption, text, icon and buttons; the answer is the button pressed.
class UiMessageBoxState {
public:
    UiMessageBoxState(std::string caption, std::string text, UiIcon icon, std::vector<std::string> buttons = {"OK"},
                      int defaultButton = 0);
    // A button pressed: the box closes with its index + 1 as the answer.
    void Press(int button);
    // Esc or the close box: the cancel button's answer (by default the last button's).
    void Cancel();
    bool Closed() const { return m_iAnswer != 0; }
    int Answer() const { return m_iAnswer; }  // 1-based button, 0 while open
    // The caption with the icon's word, as the box's title bar shows it.
    std::string Title() const;

    std::string m_Caption, m_Text;
    UiIcon m_Icon;
    std::vector<std::string> m_Buttons;
    int m_iDefault;
    int m_iCancel = -1;  // the button Esc and the close box press; -1: the last one

private:
    int m_iAnswer = 0;
};

// The box's view.
int UiMessageBoxView(UiMessageBoxState& box);
// Shows the box modally and answers the 1-based button pressed. With no device to draw on (or
// while boxes are recorded for tests), the platform's box answers instead.
int UiMessageBox(const char* caption, const char* text, UiIcon icon);
// The same with the platform's MB_ type (its icon bits); answers IDOK.
int UiMessageBoxOfType(const char* caption, const char* text, UINT type);
// A question with the given buttons; answers the 0-based button pressed (Esc and the close box
// press the cancel button). Without a shown dialog layer the platform's box answers (-1: closed).
int UiChooseButton(const char* caption, const char* text, const std::vector<std::string>& buttons, int defaultButton,
                   int cancelButton);
