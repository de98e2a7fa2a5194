// What the match's tests share: a friendly between the default teams, the clean-up after a
// match, the debug output watched for failures, and pictures of frames checked for content.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class GameDriver;

// Two humans, no network, no saved game, the default squads on the pitch, the match's sinks
// empty (the screen fills them), the camera behind the play.
void PrepareTestFriendly();
// Three kits of the shipped folder as the kit list, team A in the third and team B in the
// second; and the list emptied again, the default kits 0 and 1 back.
void UseTestKits();
void ForgetTestKits();
// Frees what a match left behind: its hooks and sinks, the scene's models and animations, the
// scene's device resources and the mesh table.
void FreeMatchScene();

// The game as the program starts it (its own screens, on the recording device), with what an
// earlier test of this process may have left of a session, a load or a second human reset.
bool StartTheGame(GameDriver& driver);
// The title skipped with two clicks, as an impatient player does; true on the main menu.
bool SkipTitleToMainMenu(GameDriver& driver);
// Clicks an item where a person sees it (the middle of its part on the screen, where the mouse
// must find that item) and runs a frame; false when it is not shown or another item is there.
bool ClickShownItem(GameDriver& driver, int item);
// From the main menu through a friendly's set-up and the squad editor to the loading screen,
// by clicks; true when the loading screen is reached.
bool MainMenuToFriendlyLoading(GameDriver& driver);

// Collects the debug output from Start to Check; Check prints it and fails the test for every
// line holding one of the words.
class DebugLineWatch {
public:
    void Start();
    void Check(std::initializer_list<const char*> badWords);

private:
    static void Collect(const char* text);
};

// Near-white pixels (every channel above `above`) in [x0, x1) x [y0, y1) of an RGBA frame.
size_t BrightPixels(const std::vector<uint8_t>& rgba, unsigned width, int x0, int y0, int x1, int y1,
                    int above = 220);
// The current frame read back (it must be the 800 x 600 layout) and saved as a PNG picture.
std::vector<uint8_t> SaveCheckedFrame(GameDriver& driver, const std::string& name);
