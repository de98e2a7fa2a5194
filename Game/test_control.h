// A control line for end-to-end tests of the built program. It is opened only when the
// environment asks for it (KESTRANE_TEST_CONTROL names a local socket the test listens on), so
// the program as a player starts it never opens one.
//
// Over it the test sends the mouse and keys a player would (queued, one event a drawn frame,
// into SDL's own event queue), and asks what a player could see: where a labelled dialog
// widget or a screen item was drawn, the frame itself, the screen number and a hash of the
// match state, now and at every change of phase of a match. Each request line gets one answer line.
//
// KESTRANE_TEST_NET ("session-port enum-port search-address") moves the network ports and the
// local search's broadcast for tests that must stay on the loopback network.
#pragma once

// Reads the environment; opens the line and installs its pass hooks when asked. False when the
// environment asked for a line that could not be opened (the program should not start then).
bool StartTestControlFromEnvironment();
