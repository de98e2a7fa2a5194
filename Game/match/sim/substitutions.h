// Substitutions: three of the five bench players (squad slots 11-15) per team, brought on by a
// human through substitution mode or by the computer for team B. The bench slot on offer is one
// value shared by both teams.
#pragma once

#include "Game/match/sim/match_items.h"

#include <cstdint>

#include "Game/match/sim/squads.h"

extern uint8_t g_bSubstitutionMode;
extern int32_t g_iBenchSlot;                    // 11-15, initial 11
extern int32_t g_aiSubstitutions[2];            // per team; the limit is 3
extern int32_t g_aiBenchUsed[2][SQUAD_SIZE];    // non-zero once that bench player came on
extern int32_t g_iSavedPanelSize;               // info panel size kept while the mode forces 3
extern int32_t g_aiNumberTexture[SQUAD_SIZE];   // shirt-number texture of each squad slot

constexpr int MAX_SUBSTITUTIONS = 3;
constexpr int SUB_PANEL_SIZE = 3;

// Ticker events of this piece.
constexpr int EVENT_NO_SUBS_LEFT = 14;
constexpr int EVENT_SUBSTITUTION = 15;

// Interface items the mode hides and shows again.

void ResetSubstitutions();          // the per-match counters, bench slot 11, mode off
void SetSubstitutionMode(bool bOn);
void SubstitutePlayer();            // g_iSelectedPlayer off, bench slot g_iBenchSlot on
void MakeComputerSubstitution();    // team B against the computer

// The next bench slot after `slot` (15 wraps to 11) that `team` has not used; after five steps
// with every slot used it settles on the plain next slot rather than going round for ever.
int NextFreeBenchSlot(int team, int slot);

// Checks a substitution that came from the other machine before it is applied: the player is
// on the sender's side, the slot is 11-15 and unused, and the team has substitutions left.
bool IsSubstitutionAllowed(int player, int benchSlot);
// Applies a received substitution with the selected player and bench slot swapped in and
// restored afterwards; false (and nothing changed) when IsSubstitutionAllowed refuses it.
bool ApplyReceivedSubstitution(int player, int benchSlot);
