// The computer's ball carrier: waiting at a restart and taking it, shooting, passing to the best
// placed team-mate with a clear line, or dribbling into space. Kicks are ordered exactly as a
// human's are (aim, lob, swerve, the pending kick animation and the accuracy roll), and every
// decision is written to the debug output.
#pragma once

#include <cstdint>

struct PassCandidate {
    int32_t m_iPlayer;
    float m_fGoalDist;      // to the centre of the goal his side attacks; 9999 for the passer
    float m_fPasserDist;    // 9999 for the passer
    int32_t m_iNear5;       // opponents within 5 m
    int32_t m_iNear10;      // opponents within 10 m
    uint8_t m_bAhead;       // level with or beyond the ball toward the attacked goal
    uint8_t m_abPad[3];
    int32_t m_iScore;
};
static_assert(sizeof(PassCandidate) == 28);

extern PassCandidate g_aPassCandidate[11];
extern const float g_afShotTargetZ[7];

void DecideBallCarrier(int carrier);
void ChoosePassTarget(int passer);
bool IsPassLineBlocked(int passer, int receiver, int useDestination);
// Types: 0 to his position (the kick-off pass), 1 led to where he runs (any other value too),
// 2 through ball, 3 cross.
void ExecutePass(int passer, int receiver, int type);
void ExecuteShot(int shooter);
