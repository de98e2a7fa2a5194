// The cup: five knock-out rounds against fixed computer clubs, a draw replayed. The rules here
// are plain functions over the competition globals, apart from the screens (14, 26) that use
// them, so they can be tested without a screen.
#pragma once

#include <cstdint>

// The language texts of one round: its title on the round screen, the opponent's name, the
// round line and the winner's line on the result screen; and the club whose player names the
// opponent wears.
struct CupRound {
    int32_t iTitleText;
    int32_t iOpponentText;
    int32_t iRoundLineText;
    int32_t iWinLineText;
    int32_t iClub;
};
extern const CupRound g_aCupRounds[5];

// A round number brought into 0-4 (a saved game's value is never used to index the table raw).
int CupRoundIndex(int round);
const CupRound& GetCupRound(int round);

// What the result of a cup match leads to.
enum CupVerdict { CUP_WON_ROUND, CUP_WON_CUP, CUP_OUT, CUP_REPLAY };
struct CupOutcome {
    CupVerdict verdict;
    int screen;         // the screen the continue item leads to
    int32_t iRound;     // the round played next (unchanged when the cup ends)
    uint8_t bReplay;    // the next match replays this round
};
CupOutcome CupAfterResult(int round, int scoreA, int scoreB);

// The ability points and team B's kit when a cup match is started from the round screen: round
// 0 shares 1000 points by difficulty; a later round adds 100 to team A's unspent points and
// 250 x round to team B's, and team B changes to the next kit; a replay changes nothing.
void CupStartPoints(int round, bool replay, int difficulty, int32_t aiPoints[2], int32_t* piKitB);
