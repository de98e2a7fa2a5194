/*
 * Turns a cup round and a score into what follows, and sets the points and kit a match starts
 * from. Nothing is stored here: the caller keeps the returned outcome. CupRoundIndex clamps the
 * round before it reaches the table or the sums, so 7 counts as 4.
 */
#include "Game/frontend/cup.h"

#include "engine/screens.h"
#include "Game/frontend/match_options.h"
#include "Game/match/sim/competition.h"

const CupRound g_aCupRounds[CUP_ROUNDS] = {
    {125, 126, 334, 343, 1},
    {117, 118, 330, 340, 2},
    {119, 120, 331, 341, 3},
    {121, 122, 332, 342, 4},
    {123, 124, 333, 344, 5},
};

int CupRoundIndex(int round)
{
    if (round < 0)
        return 0;
    if (round >= CUP_ROUNDS)
        return CUP_ROUNDS - 1;
    return round;
}

const CupRound& GetCupRound(int round) { return g_aCupRounds[CupRoundIndex(round)]; }

CupOutcome CupAfterResult(int round, int scoreA, int scoreB)
{
    const int r = CupRoundIndex(round);
    if (scoreA > scoreB) {
        if (r == CUP_ROUNDS - 1)
            return {CUP_WON_CUP, SCREEN_MAINMENU, r, 0};
        return {CUP_WON_ROUND, SCREEN_CUPROUND, r + 1, 0};
    }
    if (scoreA < scoreB)
        return {CUP_OUT, SCREEN_MAINMENU, r, 0};
    return {CUP_REPLAY, SCREEN_CUPROUND, r, 1};
}

void CupStartPoints(int round, bool replay, int difficulty, int32_t aiPoints[2], int32_t* piKitB)
{
    if (replay)
        return;
    const int r = CupRoundIndex(round);
    if (r == 0) {
        SplitAbilityPoints(difficulty, aiPoints);
        return;
    }
    // Both amounts go on top of what is there, so call this once for each match.
    aiPoints[0] += 100;
    aiPoints[1] += 250 * r;
    if (piKitB)
        *piKitB = NextKit(*piKitB);
}
