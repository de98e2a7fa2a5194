// The match level for tests and benchmarks.
#pragma once

// Loaded the way the loading screen does it: both level lists counted, then loaded one name a
// step (with no frames drawn in between).
void LoadMatchLevelLists();

// The whole stadium (lists and placement file) with the twelve animations and 22 players spread
// over the pitch, every third standing and the rest running, all casting shadows, seen from the
// main stand.
void BuildTestMatchScene();

// One animation step of the test scene with every running player moved a little.
void StepTestMatchScene();
// Frees the scene, its meshes and animations, and the test overrides it set.
void FreeTestMatchScene();
