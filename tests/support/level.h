// The match level loaded the way the loading screen does it: both level lists counted, then
// loaded one name a step (with no frames drawn in between).
#pragma once

void LoadMatchLevelLists();
