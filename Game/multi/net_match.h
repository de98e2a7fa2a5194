// The match's sends in a network game, and when the match takes what the peer sent.
#pragma once

// Fills the simulation's network sinks (turn sync, ball state, end of turn, stun counts,
// substitutions, the shared random table) with the game messages.
void InstallNetMatchSinks();
// While the match runs a movement phase, or an overlay covers it, what the peer sent waits in the
// inbox: both machines simulate each movement from the same state, and no notice is lost.
bool HoldNetMessageForMatch(int type);
