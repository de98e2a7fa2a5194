// A person at the game's dialogs for end-to-end tests: a list of steps taken one after another
// while the dialogs run their own loops, through the same mouse and keys a player uses (the
// driver's events), aimed at the widgets the last frame drew. The dialogs never learn who is
// there: they see only the window's events.
#pragma once
#include <SDL2/SDL.h>

#include <functional>
#include <string>
#include <vector>

class GameDriver;

class DialogUser {
public:
    explicit DialogUser(GameDriver& driver);
    ~DialogUser();  // leaves the dialogs

    // Steps, in order. A step that aims at a widget waits until a frame draws it.
    DialogUser& Click(const std::string& label);
    DialogUser& DoubleClick(const std::string& label);
    // The same at a label known only when the step comes (a row with a measured time in it).
    DialogUser& DoubleClick(std::function<std::string()> label);
    // Clicks the field, selects what it holds and types the text over it.
    DialogUser& TypeInto(const std::string& label, const std::string& text);
    DialogUser& Key(SDL_Keycode key, uint16_t mod = 0);
    // Waits until a frame draws the widget (or until the check holds).
    DialogUser& WaitFor(const std::string& label);
    DialogUser& WaitUntil(std::function<bool()> check);
    // Runs at this point of the steps (a look at the frame, a note).
    DialogUser& Then(std::function<void()> look);

    // All steps taken.
    bool Done() const { return m_iNext >= m_aSteps.size(); }
    // The step it waits at, for a failing test's message.
    std::string Waiting() const;
    // A dialog ran on too long (no step left, or one waited for in vain) and was given up on.
    bool GaveUp() const { return m_bGaveUp; }

private:
    struct Step {
        std::string what;
        std::function<bool()> act;  // true once taken
    };
    DialogUser& Add(std::string what, std::function<bool()> act);
    DialogUser& ClickTimes(std::function<std::string()> label, int times);
    bool Pass();

    GameDriver& m_Driver;
    std::vector<Step> m_aSteps;
    size_t m_iNext = 0;
    int m_iSettle = 0;  // passes left for the dialog to take the last step's input
    int m_iIdle = 0;    // passes with every step taken
    int m_iWaited = 0;  // passes the current step has waited
    bool m_bGaveUp = false;
};

// The centre of a widget the last frame drew.
bool WidgetCentre(const std::string& label, int* x, int* y);
