// Substitutions: the mode, the substitution itself, the computer's choice and received ones.
#include "Game/match/sim/substitutions.h"

#include <cstring>

#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"
#include "engine/core/model_instance.h"
#include "engine/core/options.h"
#include "platform/win/debug.h"

// Replaces a player on the pitch with a man from the bench, whether chosen on screen, by the
// computer for team B, or by the other machine. Each way ends in SubstitutePlayer, which takes its
// two arguments from the shared selection g_iSelectedPlayer and g_iBenchSlot; the computer and
// network paths set these for the call and then put them back. SubstitutePlayer checks index
// ranges only, so the substitution limit and the used bench slots are tested before it is called.
// ResetSubstitutions clears the counts.
uint8_t g_bSubstitutionMode = 0;
int32_t g_iBenchSlot = SQUAD_FIRST_BENCH;
int32_t g_aiSubstitutions[2];
// Indexed by squad slot, so only entries 11 to 15 are counted up.
int32_t g_aiBenchUsed[2][SQUAD_SIZE];
int32_t g_iSavedPanelSize = 0;
int32_t g_aiNumberTexture[SQUAD_SIZE];

static constexpr int BENCH_SLOTS = SQUAD_LAST_BENCH - SQUAD_FIRST_BENCH + 1;

// Cycles through 11 to 15 and back to 11; a slot outside the bench also leads to 11.
static int NextBenchSlot(int slot)
{
    if (slot < SQUAD_FIRST_BENCH || slot >= SQUAD_LAST_BENCH)
        return SQUAD_FIRST_BENCH;
    return slot + 1;
}

static bool IsBenchUsed(int team, int slot)
{
    return g_aiBenchUsed[team][slot] != 0;
}

// The search begins after the given slot and tries that slot last: from 13 with 14 used, it
// returns 15. An invalid team gets the next slot without a test of its use.
int NextFreeBenchSlot(int team, int slot)
{
    int first = NextBenchSlot(slot);
    if (team != 0 && team != 1)
        return first;
    int s = first;
    for (int k = 0; k < BENCH_SLOTS; ++k) {
        if (!IsBenchUsed(team, s))
            return s;
        s = NextBenchSlot(s);
    }
    return first;   // every slot used (only a damaged state gets here)
}

// Clears the mode flag directly, without restoring buttons or the info panel as
// SetSubstitutionMode(false) does.
void ResetSubstitutions()
{
    g_bSubstitutionMode = 0;
    g_iBenchSlot = SQUAD_FIRST_BENCH;
    g_aiSubstitutions[0] = g_aiSubstitutions[1] = 0;
    memset(g_aiBenchUsed, 0, sizeof(g_aiBenchUsed));
}

static int SelectedTeam()
{
    return g_iSelectedPlayer < TEAM_SIZE ? TEAM_A : TEAM_B;
}

void SetSubstitutionMode(bool bOn)
{
    int t = SelectedTeam();
    // Read before the flag is overwritten, since both saves of the panel size depend on it.
    bool bWasOn = g_bSubstitutionMode != 0;
    g_bSubstitutionMode = bOn ? 1 : 0;
    if (!bOn) {
        SinkShowButton(ITEM_OPTIONS_CAPTION);
        SinkShowButton(ITEM_END_TURN_CAPTION);
        SinkShowButton(ITEM_OPTIONS_PICTURE);
        SinkShowButton(ITEM_END_TURN_PICTURE);
        g_Options.m_iInfoPanelSize = g_iSavedPanelSize;
        SinkShowInfoPanel(g_iSavedPanelSize);
        SinkHideBenchPanel();
        return;
    }
    if (g_aiSubstitutions[t] >= MAX_SUBSTITUTIONS) {
        // Leaving again must give back the panel the player had, not a size saved by an
        // earlier visit (or none at all).
        if (!bWasOn)
            g_iSavedPanelSize = g_Options.m_iInfoPanelSize;
        // Goes one level deep only: with false the function returns before it reaches the limit
        // test.
        SetSubstitutionMode(false);
        SinkShowMatchMessage(EVENT_NO_SUBS_LEFT, 0, 0);
        return;
    }
    // Switching on while already on moves to the next free man, because the search starts after
    // the current slot.
    g_iBenchSlot = NextFreeBenchSlot(t, g_iBenchSlot);
    SinkHideSprite(ITEM_OPTIONS_CAPTION);
    SinkHideSprite(ITEM_END_TURN_CAPTION);
    SinkSetClickable(ITEM_OPTIONS_PICTURE, 0);
    SinkSetClickable(ITEM_END_TURN_PICTURE, 0);
    // While the mode is on, the option holds SUB_PANEL_SIZE; saving it again would lose the
    // player's own size.
    if (!bWasOn)
        g_iSavedPanelSize = g_Options.m_iInfoPanelSize;
    g_Options.m_iInfoPanelSize = SUB_PANEL_SIZE;
    SinkShowInfoPanel(SUB_PANEL_SIZE);
    SinkShowBenchPanel();
    SinkFillBenchPanel();
}

// This machine's side in a network match: the host plays team A, the guest team B.
static bool IsOwnSide(int player)
{
    return g_bIsHost ? player < TEAM_SIZE : player >= TEAM_SIZE;
}

void SubstitutePlayer()
{
    int p = g_iSelectedPlayer;
    int s = g_iBenchSlot;
    if (p < 0 || p >= MATCH_PLAYERS || s < SQUAD_FIRST_BENCH || s > SQUAD_LAST_BENCH) {
        DebugPrintf("SubstitutePlayer: player %d, bench slot %d refused\n", p, s);
        return;
    }
    int t = GetPlayerTeam(p);
    MatchPlayer& mp = g_aPlayer[p];
    SquadPlayer& sp = g_aSquad[t][s];

    mp.m_iSquadSlot = s;
    sp.m_iAppearances += 1;

    // Role, wide and side stay those of the man who went off: the shape of the team holds.
    memcpy(mp.m_afAttribute, sp.m_afAttribute, sizeof(mp.m_afAttribute));
    mp.m_fFormationX = sp.m_fFormationX;
    mp.m_fFormationZ = sp.m_fFormationZ;
    CopyName(mp.m_szName, MATCH_NAME_LEN, sp.m_szName);
    mp.m_fStamina = 100.0f;
    mp.m_fStaminaCap = 100.0f;
    ComputeDerivedRatings(p);

    SinkShowMatchMessage(EVENT_SUBSTITUTION, p, 0);
    SinkShowPhaseText();   // the selected player's line names the man who came on

    if (p != GOALKEEPER_A && p != GOALKEEPER_B) {
        if (IsModelIndex(mp.m_iNumberModel))
            g_aModelInstances[mp.m_iNumberModel].m_iTexture = g_aiNumberTexture[s];
        SinkPlaceNumberMarker(p, 1);
        mp.m_iNumberSlot = s;
    }

    g_aiSubstitutions[t] += 1;
    g_aiBenchUsed[t][s] += 1;

    // A substitution received from the other machine is for its side, so it is not sent back.
    if (IsNetworkMatch() && IsOwnSide(p))
        SinkSendSubstitution(p, s);

    g_iBenchSlot = NextFreeBenchSlot(t, s);
    AdvanceClockSeconds(30);
}

// A substitution the player did not pick (the computer's, the other machine's): his selection
// and bench slot stay as they were, and his player line is drawn again for them.
static void SubstituteKeepingSelection(int player, int benchSlot)
{
    const int savedSelected = g_iSelectedPlayer;
    const int savedBench = g_iBenchSlot;
    g_iSelectedPlayer = player;
    g_iBenchSlot = benchSlot;
    SubstitutePlayer();
    g_iSelectedPlayer = savedSelected;
    g_iBenchSlot = savedBench;
    SinkShowPhaseText();
}

// Stamina must be below both 100 - fitness and fitness: the limit is 10 at fitness 90 and 30 at
// fitness 30. The second test also keeps the shortfall in MakeComputerSubstitution above zero.
static bool IsTired(const MatchPlayer& p)
{
    float fitness = p.m_afAttribute[ATTR_FITNESS];
    return p.m_fStamina < 100.0f - fitness && p.m_fStamina < fitness;
}

void MakeComputerSubstitution()
{
    if (g_iHumanPlayers > 1 || g_aiSubstitutions[TEAM_B] >= MAX_SUBSTITUTIONS)
        return;

    int off = PLAYER_NONE;
    for (int i = GOALKEEPER_B + 1; i < MATCH_PLAYERS; ++i) {
        if (g_aPlayer[i].m_fStaminaCap < 20.0f) {
            off = i;
            break;
        }
    }
    if (off == PLAYER_NONE) {
        static const int s_aiWaitMinute[MAX_SUBSTITUTIONS] = {70, 75, 80};
        int made = g_aiSubstitutions[TEAM_B] < 0 ? 0 : g_aiSubstitutions[TEAM_B];
        if (g_iClockMinutes < ScaledMatchMinute(s_aiWaitMinute[made]))
            return;
        float worst = 0.0f;
        for (int i = GOALKEEPER_B + 1; i < MATCH_PLAYERS; ++i) {
            const MatchPlayer& p = g_aPlayer[i];
            if (!IsTired(p))
                continue;
            float below = p.m_afAttribute[ATTR_FITNESS] - p.m_fStamina;
            if (off == PLAYER_NONE || below > worst) {
                off = i;
                worst = below;
            }
        }
        if (off == PLAYER_NONE)
            return;
    }

    int slot = 0;
    for (int s = SQUAD_FIRST_BENCH; s <= SQUAD_LAST_BENCH; ++s) {
        if (!IsBenchUsed(TEAM_B, s) && g_aSquad[TEAM_B][s].m_iRole == g_aPlayer[off].m_iRole) {
            slot = s;
            break;
        }
    }
    if (slot == 0) {
        for (int s = SQUAD_LAST_BENCH; s >= SQUAD_FIRST_BENCH; --s) {
            if (!IsBenchUsed(TEAM_B, s)) {
                slot = s;
                break;
            }
        }
    }
    if (slot == 0)
        return;

    SubstituteKeepingSelection(off, slot);
}

// The range tests come first because both values index tables further down.
bool IsSubstitutionAllowed(int player, int benchSlot)
{
    if (player < 0 || player >= MATCH_PLAYERS)
        return false;
    if (benchSlot < SQUAD_FIRST_BENCH || benchSlot > SQUAD_LAST_BENCH)
        return false;
    // It must be the sender's man: the other machine's side.
    if (IsOwnSide(player))
        return false;
    int t = GetPlayerTeam(player);
    return g_aiSubstitutions[t] < MAX_SUBSTITUTIONS && !IsBenchUsed(t, benchSlot);
}

bool ApplyReceivedSubstitution(int player, int benchSlot)
{
    if (!IsSubstitutionAllowed(player, benchSlot)) {
        DebugPrintf("substitution from the other machine refused: player %d, bench slot %d\n",
                    player, benchSlot);
        return false;
    }
    SubstituteKeepingSelection(player, benchSlot);
    return true;
}
