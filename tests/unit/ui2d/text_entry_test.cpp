// The one-line text entry, driven through the application's message routing.
#include "tests/unit/ui2d/ui2d_fixture.h"

namespace {

// Globals, because the key-state hook is a plain function pointer and cannot carry a fixture with
// it.
bool g_bShift = false, g_bCaps = false, g_bInsert = false;
// Takes the place of the real keyboard state, so that results do not depend on the keys held or
// locked on the machine running the tests. Keys other than these three read as up.
bool FakeKeys(int vk)
{
    if (vk == VK_SHIFT)
        return g_bShift;
    if (vk == VK_CAPITAL)
        return g_bCaps;
    if (vk == VK_INSERT)
        return g_bInsert;
    return false;
}

class TextEntryTest : public UiTest {
protected:
    void SetUp() override
    {
        // The base goes first, as the application it sets up is what the tests talk to. The flags
        // are cleared for each test because they outlive the fixture object.
        UiTest::SetUp();
        g_bShift = g_bCaps = g_bInsert = false;
        g_pfnTextInputKeyState = FakeKeys;
        UseWhiteText();
    }
    void Key(int vk)
    {
        // A full press, down then up, sent through the same entry point as window messages. The
        // screen's event record therefore gains two messages a key while it is listening.
        g_App.HandleMessage(g_App.m_hWnd, WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
        g_App.HandleMessage(g_App.m_hWnd, WM_KEYUP, static_cast<WPARAM>(vk), 0);
    }
    // Each byte is a virtual-key code, not a character. Letters and digits share their codes with
    // upper-case ASCII, so "AB1" presses A, B and 1, while "\x25" is the left arrow. Lower-case
    // letters would mean other keys: 'a' is 0x61, a keypad digit.
    void Keys(const char* vks)
    {
        for (const char* p = vks; *p; ++p)
            Key(static_cast<unsigned char>(*p));
    }
    void Start(const char* initial, int max, char* dest, int target = 2000)
    {
        // BeginTextInput takes no target, so the sprite being edited has to be named before the
        // call.
        g_iTextInputSprite = target;
        BeginTextInput(100, 200, 1, initial, max, dest);
        // Drops whatever was recorded up to now, so a test sees just the messages that follow the
        // start.
        Seen() = UiEvents();
    }
    std::string Text() const { return g_szTextInput; }
};

TEST_F(TextEntryTest, TypingInOverwriteAndInsertModes)
{
    char dest[40] = "";
    struct Case { const char* initial; bool insert; const char* keys; const char* text; int cursor; };
    // The cursor starts behind the initial text: from 3, two lefts give 1, and X then replaces B
    // or is put before it, leaving the cursor at 2. A null text starts as one space with the
    // cursor in front of it.
    const Case cases[] = {
        {nullptr, false, "A", "a", 1},                       // the single space is replaced
        {nullptr, true, "A", "a ", 1},
        {"ABC", false, "\x25\x25" "X", "AxC", 2},               // two lefts, then overwrite
        {"ABC", true, "\x25\x25" "X", "AxBC", 2},
        {"AB", false, "\x27" "Z", "ABz", 3},                  // right at the end does nothing
        {"", false, "1 9", "1 9", 3},
        {"abc", false, "\x24\x23\x21\x22\x26\x28\x2A\x2F", "abc", 3},   // navigation keys type nothing
        {"abc", false, "\x60\x69", "abc", 3},                // keypad digits neither
    };
    for (const Case& c : cases) {
        g_bInsert = c.insert;
        Start(c.initial, 20, dest);
        Keys(c.keys);
        EXPECT_EQ(Text(), c.text) << (c.initial ? c.initial : "(null)") << " " << c.keys;
        EXPECT_EQ(g_iTextInputCursor, c.cursor) << c.keys;
        // Ends the entry without committing, so the next case starts from an inactive one.
        Key(VK_ESCAPE);
    }
}

TEST_F(TextEntryTest, ShiftAndCapsLock)
{
    char dest[40] = "";
    struct Case { bool shift, caps; const char* keys; const char* text; };
    // Shift and Caps Lock together still give upper case; they do not cancel out. Digits are not
    // affected by Shift: 1 stays 1.
    const Case cases[] = {
        {false, false, "AB1", "ab1"}, {true, false, "AB1", "AB1"}, {false, true, "AB1", "AB1"}, {true, true, "A", "A"},
    };
    for (const Case& c : cases) {
        g_bShift = c.shift;
        g_bCaps = c.caps;
        Start("", 20, dest);
        Keys(c.keys);
        EXPECT_EQ(Text(), c.text);
        Key(VK_ESCAPE);
    }
}

TEST_F(TextEntryTest, BackspaceAndDeleteAtBothEnds)
{
    char dest[40] = "";
    struct Case { const char* initial; const char* keys; const char* text; int cursor; };
    // 0x08 is Backspace, 0x2E Delete and 0x25 Left. Backspace takes the character before the
    // cursor, except at position 0, where "abc" becomes "bc" and the cursor stays at 0.
    const Case cases[] = {
        {"abc", "\x08", "ab", 2},
        {"abc", "\x25\x25\x25\x08", "bc", 0},   // at the start it removes the first character
        {"abc", "\x2E", "abc", 3},              // delete at the end: nothing
        {"abc", "\x25\x25\x25\x2E", "bc", 0},
        {"", "\x08\x2E\x08", "", 0},            // nothing to remove
    };
    for (const Case& c : cases) {
        Start(c.initial, 20, dest);
        Keys(c.keys);
        EXPECT_EQ(Text(), c.text) << c.initial << " " << c.keys;
        EXPECT_EQ(g_iTextInputCursor, c.cursor);
        Key(VK_ESCAPE);
    }
}

TEST_F(TextEntryTest, MaximumLengthHolds)
{
    // Twelve characters and the terminating zero, the most that any entry in this test may write.
    char dest[13] = "";
    Start("ABCDEFGHIJKL", 12, dest);
    Keys("X");
    EXPECT_EQ(Text(), "ABCDEFGHIJKL") << "overwrite at the maximum";
    // In insert mode even a cursor inside the text must not push the last letter out, so the key
    // is dropped altogether.
    g_bInsert = true;
    Key(VK_LEFT);
    Keys("X");
    EXPECT_EQ(Text(), "ABCDEFGHIJKL") << "insert into a full text";
    Key(VK_ESCAPE);
    Start("A very long initial name", 11, dest);
    EXPECT_EQ(Text(), "A very long") << "the initial text is cut to the maximum";
    // Enter copies the text to the destination, here 11 characters and the zero.
    Key(VK_RETURN);
    EXPECT_STREQ(dest, "A very long");
    Start("x", 500, dest);
    EXPECT_EQ(g_bTextInputActive, 0) << "a maximum of 500 starts nothing";
}

TEST_F(TextEntryTest, EnterEscAndClickAndTheEventsTheScreenSees)
{
    UseWhiteText();
    // Sprite 5 is the label being edited, at the entry's own position and in its font; 6 is an
    // ordinary button, and 7 is hidden but still clickable.
    SetLabel(5, 100, 200, 1, "Old", 0);
    SetLabel(6, 300, 200, 1, "Button", 0);
    HideKeepClickable(7);
    char dest[20] = "Old";
    Start(dest, 15, dest, 5);
    EXPECT_EQ(g_bTextInputActive, 1);
    // The entry draws its own text in the same place, so the label would otherwise show through
    // it.
    EXPECT_EQ(S(5)->m_bVisible, 0) << "the target is hidden";
    EXPECT_EQ(S(6)->m_bClickable, 0);
    EXPECT_EQ(S(1993)->m_bClickable, 0);
    Keys("\x08\x08\x08NEW");
    Key(VK_ESCAPE);
    EXPECT_STREQ(dest, "Old") << "Esc leaves the destination";
    EXPECT_STREQ(S(5)->m_szText, "Old");
    EXPECT_EQ(S(5)->m_bVisible, 1);
    EXPECT_EQ(S(6)->m_bClickable, 1) << "clickable again";
    EXPECT_EQ(S(1993)->m_bVisible, 0);
    EXPECT_EQ(S(1994)->m_bVisible, 0);
    ASSERT_GE(Seen().msgs.size(), 2u);
    EXPECT_EQ(Seen().msgs[0], static_cast<int>(WM_KEYDOWN)) << "the keys typed reach the screen too";
    // The last three messages belong to the Esc press. The entry ends while the key-down is
    // handled, so the done message reaches the screen before the key-down itself.
    std::vector<int> tail(Seen().msgs.end() - 3, Seen().msgs.end());
    EXPECT_EQ(tail, (std::vector<int>{static_cast<int>(WM_TEXTINPUTDONE), static_cast<int>(WM_KEYDOWN),
                                      static_cast<int>(WM_KEYUP)}));
    // The second to last event is the Esc key-down; by then the entry has already been switched
    // off.
    EXPECT_EQ(Seen().activeAt[Seen().activeAt.size() - 2], 0) << "the key arrives with the entry inactive";

    // The destination is also the initial text. Typing works on a separate buffer, as the Esc case
    // above shows, so the two may be the same.
    Start(dest, 15, dest, 5);
    Keys("\x08\x08\x08NEW");
    Key(VK_RETURN);
    EXPECT_STREQ(dest, "new");
    EXPECT_STREQ(S(5)->m_szText, "new");

    Start(dest, 15, dest, 5);
    Keys("S");
    // "new" plus S is "news". The click ends the entry as Enter does and is then passed on to the
    // screen, after the done message.
    g_App.HandleMessage(g_App.m_hWnd, WM_LBUTTONDOWN, 0, 0);
    EXPECT_STREQ(dest, "news") << "a click commits";
    ASSERT_GE(Seen().msgs.size(), 2u);
    EXPECT_EQ(Seen().msgs[Seen().msgs.size() - 2], static_cast<int>(WM_TEXTINPUTDONE));
    EXPECT_EQ(Seen().msgs.back(), static_cast<int>(WM_LBUTTONDOWN));
    // Only visible sprites are switched off at the start, so this one has kept its state through
    // three entries.
    EXPECT_EQ(S(7)->m_bClickable, 1) << "a hidden clickable sprite was never touched";
}

// A second start while an entry is active: the screen's buttons still come back at the end.
TEST_F(TextEntryTest, ASecondStartKeepsWhatTheFirstSaved)
{
    SetLabel(6, 300, 200, 1, "Button", 0);
    SetLabel(8, 300, 300, 1, "Other", 0);
    char dest[20] = "";
    Start("one", 15, dest);
    EXPECT_EQ(S(6)->m_bClickable, 0);
    // The buttons are already off at this point. Were their state saved afresh here, they would be
    // recorded as not clickable and stay dead after the entry ends.
    Start("two", 15, dest);
    EXPECT_EQ(g_bTextInputActive, 1);
    EXPECT_EQ(Text(), "two");
    EXPECT_EQ(S(6)->m_bClickable, 0);
    Key(VK_RETURN);
    EXPECT_EQ(g_bTextInputActive, 0);
    EXPECT_STREQ(dest, "two");
    EXPECT_EQ(S(6)->m_bClickable, 1) << "the button the first start saved is live again";
    EXPECT_EQ(S(8)->m_bClickable, 1);
}

TEST_F(TextEntryTest, CaretStandsRightOfTheCharacterAtTheCursor)
{
    char dest[20] = "";
    // At the end the cursor is 2, past the last letter, and the caret stands at 100 + 14 + 15 =
    // 129.
    Start("AB", 15, dest);
    // Cursor at the end: after both letters (font 1: A 14, B 15).
    EXPECT_FLOAT_EQ(S(1994)->m_fX, 100.0f + 14 + 15);
    // The cursor is now 1, at B, and the right edge of B is the same 129, so the caret does not
    // move on the first press.
    Key(VK_LEFT);
    EXPECT_FLOAT_EQ(S(1994)->m_fX, 100.0f + 14 + 15) << "pointing at B";
    // Cursor 0 points at A, whose right edge is 114.
    Key(VK_LEFT);
    EXPECT_FLOAT_EQ(S(1994)->m_fX, 100.0f + 14);
    EXPECT_EQ(QuadColours(1994).back(), 0xFFFF0000u) << "the caret is red";
    // Drawing the red caret changes the shared text colours; they must be white again once the
    // entry is over.
    Key(VK_ESCAPE);
    EXPECT_EQ(g_TextColours.text.r, 255);
    EXPECT_EQ(g_TextColours.text.g, 255) << "the caret colours were given back";
}

}  // namespace
