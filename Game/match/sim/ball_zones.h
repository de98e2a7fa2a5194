// Where the ball lies relative to a side or a player, the shooting zones, and offside. Shared by
// the computer opponent, the movement phase, the ball flight and the referee, so every strict and
// non-strict comparison here is a rule of the game: change none of them.
#pragma once

// A side attacks the low-x goal when it equals g_aiGoalTeam[2], else the high-x goal.
bool IsBallInOwnHalf(int side);
bool IsBallNearGoalLine(int side);
bool IsBallAheadOfPlayer(int side, int player);
bool IsBallInOwnArea(int side);             // x only
bool IsBallInOpponentArea(int side);        // x only
bool IsBallWideOnPlayerSide(int player);
bool IsBallOnPlayerSide(int player);

// 0-3 for the subject (CAMERA_TARGET_BALL for the ball, else a player 0-21; anything else 0).
int ShootingZoneRating(int subject, int side);

// Rebuilds every m_bOffside: each side not in possession against the other's second-last
// defender, the line limited by the ball and the halfway line; the last toucher is exempt.
void MarkOffsidePlayers();
// Gives the offside free kick when the player is flagged and play is open; true when given.
bool WhistleOffside(int player);

// The offside line that a defending side offers to the attackers, as MarkOffsidePlayers uses it.
float OffsideLine(int defendingSide);
