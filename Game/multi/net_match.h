// The match's sends in a network game, and when the match takes what the peer sent.
#pragma once

// Fills the simulation's network sinks (turn sync, ball state, end of turn, stun counts,
// substitutions) with the game messages.
void InstallNetMatchSinks();
// The host's fresh shared random table goes to the guest as its message (once, at start-up).
void InstallNetRandomTableSend();
// While the match runs a movement phase, or an overlay covers it, what the peer sent waits in the
// inbox: both machines simulate each movement from the same state, and no notice is lost.
bool HoldNetMessageForMatch(int type);
