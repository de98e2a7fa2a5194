// The widgets views are made of, and the message box: thin wrappers over ImGui that keep ImGui's
// headers out of the views and give every dialog the same look.
#include <imgui.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/ui/ui_internal.h"
#include "platform/win/sdl/msgbox.h"
#include "platform/win/sdl/window.h"

namespace {
struct WidgetRect {
    std::string label;
    float x, y, w, h;
};
std::vector<WidgetRect> g_aDrawing;   // the frame being built
std::vector<WidgetRect> g_aLastFrame;  // the last frame drawn

// The item just submitted, under the label the dialog's code gave it.
void Note(const char* label)
{
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    g_aDrawing.push_back(WidgetRect{label ? label : "", a.x, a.y, b.x - a.x, b.y - a.y});
}

// The rows of a list or drop-down; true when another row was chosen. A double click on a row
// sets *activated.
bool SelectableRows(const std::vector<std::string>& items, int* selected, bool* activated = nullptr)
{
    bool changed = false;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        ImGui::PushID(i);
        const bool pressed = ImGui::Selectable(items[i].c_str(), i == *selected, ImGuiSelectableFlags_AllowDoubleClick);
        Note(items[i].c_str());
        if (pressed && i != *selected) {
            *selected = i;
            changed = true;
        }
        if (pressed && activated && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
            *activated = true;
        ImGui::PopID();
    }
    return changed;
}

bool NoPopupOpen() { return !ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId); }
}  // namespace

void UiWidgetsFrameBegun() { g_aDrawing.clear(); }
void UiWidgetsFrameEnded() { g_aLastFrame.swap(g_aDrawing); }

bool UiFindWidget(const char* label, float* x, float* y, float* w, float* h)
{
    if (!label)
        return false;
    for (auto it = g_aLastFrame.rbegin(); it != g_aLastFrame.rend(); ++it) {
        if (it->label != label)
            continue;
        if (x) *x = it->x;
        if (y) *y = it->y;
        if (w) *w = it->w;
        if (h) *h = it->h;
        return true;
    }
    return false;
}

void UiBeginDialog(const char* caption, float width, float height)
{
    ImGui::SetNextWindowPos(ImVec2((800.0f - width) / 2.0f, (600.0f - height) / 2.0f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_Always);
    // In front of the game's other dialogs, but an open drop-down keeps the focus it needs.
    if (NoPopupOpen())
        ImGui::SetNextWindowFocus();
    ImGui::Begin(caption, nullptr,
                 ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar);
    const ImVec2 p = ImGui::GetWindowPos(), sz = ImGui::GetWindowSize();
    g_aDrawing.push_back(WidgetRect{caption ? caption : "", p.x, p.y, sz.x, sz.y});
}

void UiEndDialog() { ImGui::End(); }

void UiText(const std::string& text)
{
    ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
    Note(text.c_str());
}

// Indents what follows by 8 pixels until UiEndGroup takes the same 8 back; the two must be paired
// and their amounts kept equal, or later widgets are shifted.
void UiBeginGroup(const char* title)
{
    ImGui::Spacing();
    ImGui::TextDisabled("%s", title);
    ImGui::Separator();
    ImGui::Indent(8.0f);
}

void UiEndGroup()
{
    ImGui::Unindent(8.0f);
    ImGui::Spacing();
}

// An offset of 0 continues right after the previous widget with the style's spacing; another value
// is a position counted from the window's left.
void UiSameLine(float offset) { ImGui::SameLine(offset); }

// Only moves the cursor, so the UiButton calls must follow, with UiSameLine between them. A button
// counts 98 pixels, its 90 of width and 8 for the space beside it: in a window 420 wide, two
// buttons start at 420 - 196 - 8 = 216.
void UiButtonRow(int buttons)
{
    // Right-aligned on the dialog's last line.
    float width = 98.0f * static_cast<float>(buttons);
    ImGui::SetCursorPos(ImVec2(ImGui::GetWindowWidth() - width - 8.0f,
                               ImGui::GetWindowHeight() - ImGui::GetFrameHeight() - 10.0f));
}

bool UiButton(const char* label, bool isDefault, bool isCancel, bool enabled)
{
    ImGui::BeginDisabled(!enabled);
    bool pressed = ImGui::Button(label, ImVec2(90.0f, 0.0f));
    Note(label);
    ImGui::EndDisabled();
    if (!enabled)
        return false;
    // Enter presses the default button and Esc the cancel button, from a text field too (as in a
    // dialog's edit box), unless an open drop-down has them.
    if (NoPopupOpen()) {
        if (isDefault && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                          ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false)))
            pressed = true;
        if (isCancel && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
            pressed = true;
    }
    return pressed;
}

bool UiComboBox(const char* label, const std::vector<std::string>& items, int* selected, bool enabled)
{
    bool changed = false;
    ImGui::BeginDisabled(!enabled);
    const char* preview = (*selected >= 0 && *selected < static_cast<int>(items.size())) ? items[*selected].c_str() : "";
    ImGui::SetNextItemWidth(-10.0f);  // to the dialog's right edge
    const bool open = ImGui::BeginCombo(label, preview);
    Note(label);
    if (open) {
        changed = SelectableRows(items, selected);
        ImGui::EndCombo();
    }
    ImGui::EndDisabled();
    return changed && enabled;
}

namespace {
// A list box's frame, noted under its label; false when nothing of it is drawn.
bool BeginList(const char* label, int rows)
{
    float h = ImGui::GetTextLineHeightWithSpacing() * static_cast<float>(rows > 0 ? rows : 1) +
              ImGui::GetStyle().FramePadding.y * 2.0f;
    if (!ImGui::BeginListBox(label, ImVec2(-10.0f, h)))
        return false;
    const ImVec2 a = ImGui::GetWindowPos(), sz = ImGui::GetWindowSize();
    g_aDrawing.push_back(WidgetRect{label, a.x, a.y, sz.x, sz.y});
    return true;
}
}  // namespace

bool UiListBox(const char* label, const std::vector<std::string>& items, int* selected, int rows, bool enabled,
               bool* activated)
{
    bool changed = false;
    bool doubleClicked = false;
    ImGui::BeginDisabled(!enabled);
    if (BeginList(label, rows)) {
        changed = SelectableRows(items, selected, &doubleClicked);
        ImGui::EndListBox();
    }
    ImGui::EndDisabled();
    if (activated && enabled && doubleClicked)
        *activated = true;
    return changed && enabled;
}

void UiLogList(const char* label, const std::vector<std::string>& lines, int rows)
{
    if (!BeginList(label, rows))
        return;
    for (const std::string& line : lines)
        UiText(line);
    // The count the list last showed is kept in the list's own storage: a new line scrolls it.
    ImGuiStorage* kept = ImGui::GetStateStorage();
    const ImGuiID key = ImGui::GetID("##shown");
    const int count = static_cast<int>(lines.size());
    if (kept->GetInt(key, -1) != count) {
        ImGui::SetScrollHereY(1.0f);
        kept->SetInt(key, count);
    }
    ImGui::EndListBox();
}

bool UiEscapePressed() { return NoPopupOpen() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false); }

bool UiRadioButton(const char* label, bool active, bool enabled)
{
    ImGui::BeginDisabled(!enabled);
    bool pressed = ImGui::RadioButton(label, active);
    Note(label);
    ImGui::EndDisabled();
    return pressed && enabled;
}

bool UiCheckBox(const char* label, bool* value, bool enabled)
{
    ImGui::BeginDisabled(!enabled);
    bool changed = ImGui::Checkbox(label, value);
    Note(label);
    ImGui::EndDisabled();
    return changed && enabled;
}

bool UiTextField(const char* label, char* buf, size_t size, bool enabled)
{
    ImGui::BeginDisabled(!enabled);
    ImGui::SetNextItemWidth(-10.0f);
    bool changed = ImGui::InputText(label, buf, size);
    Note(label);
    ImGui::EndDisabled();
    return changed && enabled;
}

// ---- Message boxes ----

UiMessageBoxState::UiMessageBoxState(std::string caption, std::string text, UiIcon icon, std::vector<std::string> buttons,
                                     int defaultButton)
    : m_Caption(std::move(caption)), m_Text(std::move(text)), m_Icon(icon), m_Buttons(std::move(buttons)),
      m_iDefault(defaultButton)
{
    // The buttons are settled before the default is checked against their number. A default of 2
    // with two buttons falls back to 0.
    if (m_Buttons.empty())
        m_Buttons.push_back("OK");
    if (m_iDefault < 0 || m_iDefault >= static_cast<int>(m_Buttons.size()))
        m_iDefault = 0;
}

// Answers count from 1: pressing button 0 gives 1. An index outside the list leaves the answer as
// it was.
void UiMessageBoxState::Press(int button)
{
    if (button >= 0 && button < static_cast<int>(m_Buttons.size()))
        m_iAnswer = button + 1;
}

void UiMessageBoxState::Cancel()
{
    const int n = static_cast<int>(m_Buttons.size());
    m_iAnswer = m_iCancel >= 0 && m_iCancel < n ? m_iCancel + 1 : n;
}

// With the error icon, a caption "Save" becomes "Save - Error" and an empty one just "Error";
// icons other than error and warning add no word.
std::string UiMessageBoxState::Title() const
{
    const char* word = m_Icon == UI_ICON_ERROR ? "Error" : m_Icon == UI_ICON_WARNING ? "Warning" : nullptr;
    if (!word)
        return m_Caption;
    return m_Caption.empty() ? std::string(word) : m_Caption + " - " + word;
}

int UiMessageBoxView(UiMessageBoxState& box)
{
    // The box grows with its text: one line of the layer's font a line of text.
    int lines = 1;
    for (char c : box.m_Text) lines += c == '\n';
    float h = 90.0f + 18.0f * static_cast<float>(lines);
    UiBeginDialog(box.Title().c_str(), 420.0f, h > 560.0f ? 560.0f : h);
    ImVec4 colour = box.m_Icon == UI_ICON_ERROR     ? ImVec4(1.0f, 0.45f, 0.4f, 1.0f)
                  : box.m_Icon == UI_ICON_WARNING   ? ImVec4(1.0f, 0.8f, 0.3f, 1.0f)
                                                    : ImVec4(0.9f, 0.9f, 0.9f, 1.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    UiText(box.m_Text);
    ImGui::PopStyleColor();
    UiButtonRow(static_cast<int>(box.m_Buttons.size()));
    const int n = static_cast<int>(box.m_Buttons.size());
    const int cancel = box.m_iCancel >= 0 && box.m_iCancel < n ? box.m_iCancel : n - 1;
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            UiSameLine();
        if (UiButton(box.m_Buttons[i].c_str(), i == box.m_iDefault, i == cancel))
            box.Press(i);
    }
    UiEndDialog();
    return box.Answer();
}

namespace {
UiIcon IconOfType(UINT type)
{
    switch (type & 0xF0) {
    case MB_ICONERROR: return UI_ICON_ERROR;
    case MB_ICONWARNING: return UI_ICON_WARNING;
    case MB_ICONINFORMATION: return UI_ICON_INFORMATION;
    default: return UI_ICON_NONE;
    }
}

// The box modally on the dialog layer: its 1-based answer, the cancel button's when closed.
int RunBox(UiMessageBoxState& box)
{
    const int r = UiRunModal([&box] { return UiMessageBoxView(box); });
    if (r != UI_CLOSED)
        return r;
    box.Cancel();
    return box.Answer();
}
}  // namespace

int UiMessageBoxOfType(const char* caption, const char* text, UINT type)
{
    // Recorded for tests, or nothing to draw on yet (start-up): the platform's own box.
    if (!UiDialogsShown())
        return WinMessageBox(nullptr, text, caption, type);
    UiMessageBoxState box(caption ? caption : "", text ? text : "", IconOfType(type));
    RunBox(box);
    return IDOK;
}

int UiMessageBox(const char* caption, const char* text, UiIcon icon)
{
    UINT type = MB_OK | (icon == UI_ICON_ERROR     ? MB_ICONERROR
                         : icon == UI_ICON_WARNING ? MB_ICONWARNING
                         : icon == UI_ICON_INFORMATION ? MB_ICONINFORMATION
                                                       : 0);
    UiMessageBoxOfType(caption, text, type);
    return 1;
}

int UiChooseButton(const char* caption, const char* text, const std::vector<std::string>& buttons, int defaultButton,
                   int cancelButton)
{
    if (!UiDialogsShown())
        return WinChooseButton(WinGetMainWindow(), caption, text, buttons, defaultButton, cancelButton);
    UiMessageBoxState box(caption ? caption : "", text ? text : "", UI_ICON_NONE, buttons, defaultButton);
    box.m_iCancel = cancelButton;
    return RunBox(box) - 1;
}
