// The squads: default teams, club names, the copy of the starters onto the pitch, the derived
// ratings and the season totals.
#include "Game/match/sim/squads.h"

#include <cmath>
#include <cstring>

#include "engine/core/random.h"
#include "engine/core/texts.h"
#include "platform/win/debug.h"

// Holds both squads and moves their data through a match. Each slot gets base attributes and a
// position, then role adjustments on top. CopySquadToPitch copies the starters into g_aPlayer and
// derives further ratings on that copy alone, so the squad keeps its own values. Match statistics
// go the other way: GetMatchStats hands out a pointer into the squad slot, and
// AccumulateSeasonStats adds those blocks to the season totals.
SquadPlayer g_aSquad[2][SQUAD_SIZE];
char g_aszTeamName[2][TEAM_NAME_LEN];

// The second eleven mirrors the first as 118 - x (6 becomes 112, 43 becomes 75), while z is the
// same for both.
float g_afDefaultFormationX[22] = {6,  23, 23, 23, 23, 43, 43, 40, 40, 50, 50,
                                   112, 95, 95, 95, 95, 75, 75, 78, 78, 68, 68};
float g_afDefaultFormationZ[22] = {42, 23, 60, 34, 49, 21, 66, 34, 53, 40, 50,
                                   42, 23, 60, 34, 49, 21, 66, 34, 53, 40, 50};
int32_t g_aiDefaultRole[22] = {0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3};
int32_t g_aiDefaultWide[22] = {0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0};
// Nonzero just where g_aiDefaultWide is 1: 3 goes with the low-z place of a pair (z 23 or 21), 2
// with the high-z one (60 or 66).
int32_t g_aiDefaultSide[22] = {0, 3, 2, 0, 0, 3, 2, 0, 0, 0, 0, 0, 3, 2, 0, 0, 3, 2, 0, 0, 0, 0};

static const float s_afBaseAttribute[ATTR_COUNT] = {
    5.0f,  3.0f,  0.5f,  0.4f,  60.0f, 50.0f, 40.0f, 40.0f, 20.0f, 10.0f,
    50.0f, 1.0f,  0.5f,  0.3f,  50.0f, 30.0f, 50.0f, 10.0f, 70.0f};

// Copies at most cap - 1 characters, so the result is terminated even when cut: with cap 4, "Anna"
// becomes "Ann". A null source gives an empty name.
void CopyName(char* dst, size_t cap, const char* src)
{
    if (cap == 0)
        return;
    size_t n = 0;
    if (src) {
        while (n + 1 < cap && src[n] != '\0')
            ++n;
        memcpy(dst, src, n);
    }
    // Clears the whole tail, not just one terminator, so nothing of a longer earlier name stays in
    // the buffer.
    memset(dst + n, 0, cap - n);
}

void ClearPlayerStats(PlayerStats* pStats)
{
    memset(pStats, 0, sizeof(*pStats));
}

void SetBaseAttributes(SquadPlayer* pPlayer)
{
    memcpy(pPlayer->m_afAttribute, s_afBaseAttribute, sizeof(s_afBaseAttribute));
}

// Overwrites values rather than adding to them, so a second call changes nothing. Attributes a
// role does not mention keep what they had; after a change of role, call SetBaseAttributes first
// or the old role's values remain.
void ApplyRoleAdjustments(SquadPlayer* pPlayer)
{
    float* a = pPlayer->m_afAttribute;
    bool bWide = pPlayer->m_iWide == 1;
    switch (pPlayer->m_iRole) {
    case ROLE_GOALKEEPER:
        a[ATTR_SHOT_SHORT] = 10.0f;
        a[ATTR_SHOT_MEDIUM] = 10.0f;
        a[ATTR_SHOT_LONG] = 10.0f;
        a[ATTR_HIGH_BALL] = 0.1f;
        a[ATTR_LOW_BALL] = 0.1f;
        a[ATTR_TACKLING] = 80.0f;
        a[ATTR_SET_PIECE] = 10.0f;
        a[ATTR_FITNESS] = 50.0f;
        break;
    case ROLE_DEFENDER:
        if (bWide) {
            a[ATTR_RUN_SPEED] = 6.0f;
            a[ATTR_BALL_SPEED] = 3.5f;
        }
        a[ATTR_SHOT_SHORT] = 20.0f;
        a[ATTR_SHOT_MEDIUM] = 15.0f;
        a[ATTR_SHOT_LONG] = 10.0f;
        a[ATTR_CONTROL] = 30.0f;
        a[ATTR_HIGH_BALL] = 0.7f;
        a[ATTR_TACKLING] = 80.0f;
        a[ATTR_THROW_IN] = 70.0f;
        a[ATTR_SET_PIECE] = 10.0f;
        break;
    case ROLE_MIDFIELDER:
        if (bWide) {
            a[ATTR_RUN_SPEED] = 7.0f;
            a[ATTR_BALL_SPEED] = 4.0f;
        }
        a[ATTR_PASS_SHORT] = 80.0f;
        a[ATTR_PASS_MEDIUM] = 70.0f;
        a[ATTR_PASS_LONG] = 60.0f;
        a[ATTR_HIGH_BALL] = 0.2f;
        a[ATTR_TACKLING] = 70.0f;
        a[ATTR_SET_PIECE] = 50.0f;
        a[ATTR_FITNESS] = 90.0f;
        break;
    default:   // forwards, and any role a file might hold
        a[ATTR_SHOT_SHORT] = 80.0f;
        a[ATTR_SHOT_MEDIUM] = 50.0f;
        a[ATTR_SHOT_LONG] = 25.0f;
        a[ATTR_CONTROL] = 70.0f;
        a[ATTR_HIGH_BALL] = 0.6f;
        a[ATTR_LOW_BALL] = 0.5f;
        a[ATTR_TACKLING] = 25.0f;
        a[ATTR_SET_PIECE] = 30.0f;
        break;
    }
}

// Base attributes and position of every slot. A bench slot draws its position from the outfield
// (1 + Random(9)); slot 11 is still a keeper and slot 15 a forward, but both draw, so a team
// always costs five numbers.
static void SetDefaultSlots(int team)
{
    for (int s = 0; s < SQUAD_SIZE; ++s) {
        SquadPlayer& sp = g_aSquad[team][s];
        SetBaseAttributes(&sp);
        int from = s;
        if (s >= SQUAD_FIRST_BENCH) {
            // Drawn before the two fixed slots are handled, which keeps the number of draws, and
            // so the random sequence after it, independent of them.
            from = 1 + Random(9);
            if (s == 11)
                from = 0;
            else if (s == 15)
                from = 9;
        }
        // `from` stays within 0 to 10, so both teams take their places from the first eleven table
        // entries, the low-x ones.
        sp.m_iRole = g_aiDefaultRole[from];
        sp.m_iWide = g_aiDefaultWide[from];
        sp.m_iSide = g_aiDefaultSide[from];
        sp.m_fFormationX = g_afDefaultFormationX[from];
        sp.m_fFormationZ = g_afDefaultFormationZ[from];
    }
}

static void ApplyTeamRoleAdjustments(int team)
{
    for (int s = 0; s < SQUAD_SIZE; ++s)
        ApplyRoleAdjustments(&g_aSquad[team][s]);
}

// Guards the g_aSquad index: callers return with nothing changed when it reports a bad team.
static bool IsTeam(int team, const char* what)
{
    if (team == 0 || team == 1)
        return true;
    DebugPrintf("%s: no team %d\n", what, team);
    return false;
}

void CreateDefaultTeams()
{
    CopyName(g_aszTeamName[0], TEAM_NAME_LEN, GetText(TEXT_TEAM_A_DEFAULT));
    CopyName(g_aszTeamName[1], TEAM_NAME_LEN, GetText(TEXT_TEAM_B_DEFAULT));
    for (int team = 0; team < 2; ++team) {
        SetDefaultSlots(team);
        for (int s = 0; s < SQUAD_SIZE; ++s) {
            SquadPlayer& sp = g_aSquad[team][s];
            sp.m_iAppearances = 0;
            ClearPlayerStats(&sp.m_Season);
            ClearPlayerStats(&sp.m_Match);
        }
    }
    SetClubPlayerNames(0, 0);
    SetClubPlayerNames(1, 1);
    // Must come after SetDefaultSlots, which sets the roles read here and would overwrite the
    // adjusted attributes.
    ApplyTeamRoleAdjustments(0);
    ApplyTeamRoleAdjustments(1);
}

// Bench positions are drawn anew; names, appearances and statistics stay as they are.
void ResetTeamToDefaults(int team)
{
    if (!IsTeam(team, "ResetTeamToDefaults"))
        return;
    SetDefaultSlots(team);
    ApplyTeamRoleAdjustments(team);
}

int ClubPlayerNamesFirstText(int club)
{
    if (club == 0)
        return TEXT_CLUB_PLAYERS_FIRST;
    // Club 1 has no block in this run, so club 2 takes the second one: its first text is
    // TEXT_CLUB_PLAYERS_FIRST + SQUAD_SIZE. Club 1 and numbers outside the range share the
    // fallback block.
    if (club >= 2 && club <= 17)
        return TEXT_CLUB_PLAYERS_FIRST + SQUAD_SIZE * (club - 1);
    return TEXT_CLUB_PLAYERS_OTHER;
}

int ClubTeamNameText(int club)
{
    if (club >= 0 && club <= 16)
        return TEXT_CLUB_TEAM_FIRST + club;
    return TEXT_CLUB_TEAM_OTHER;
}

void SetClubPlayerNames(int team, int club)
{
    if (!IsTeam(team, "SetClubPlayerNames"))
        return;
    int first = ClubPlayerNamesFirstText(club);
    for (int s = 0; s < SQUAD_SIZE; ++s)
        CopyName(g_aSquad[team][s].m_szName, SQUAD_NAME_LEN, GetText(first + s));
}

void SetClubTeamName(int team, int club)
{
    if (!IsTeam(team, "SetClubTeamName"))
        return;
    CopyName(g_aszTeamName[team], TEAM_NAME_LEN, GetText(ClubTeamNameText(club)));
}

// `side` picks the half of g_aPlayer to fill and `team` the squad to read. m_iSquadSlot, which
// GetMatchStats depends on, is not set here.
void CopySquadToPitch(int side, int team)
{
    if (!IsTeam(side, "CopySquadToPitch side") || !IsTeam(team, "CopySquadToPitch"))
        return;
    for (int k = 0; k < SQUAD_STARTERS; ++k) {
        const SquadPlayer& sp = g_aSquad[team][k];
        int p = side * TEAM_SIZE + k;
        MatchPlayer& mp = g_aPlayer[p];
        memcpy(mp.m_afAttribute, sp.m_afAttribute, sizeof(mp.m_afAttribute));
        mp.m_iRole = sp.m_iRole;
        mp.m_iWide = sp.m_iWide;
        mp.m_iSide = sp.m_iSide;
        mp.m_fFormationX = sp.m_fFormationX;
        mp.m_fFormationZ = sp.m_fFormationZ;
        CopyName(mp.m_szName, MATCH_NAME_LEN, sp.m_szName);
        mp.m_fStamina = 100.0f;
        // Needs the attributes copied above, since it reads them from the pitch record.
        ComputeDerivedRatings(p);
    }
}

void ComputeDerivedRatings(int player)
{
    if (player < 0 || player >= MATCH_PLAYERS)
        return;
    float* a = g_aPlayer[player].m_afAttribute;
    // Replaces the set-piece value copied from the squad. a[13] is a fraction, so it is scaled by
    // 100 to weigh like the others: the unadjusted base table gives (220 + 30) / 7, about 35.7.
    a[ATTR_SET_PIECE] = (a[4] + a[5] + a[6] + a[7] + a[8] + a[9] + 100.0f * a[13]) / 7.0f;
    a[ATTR_RESISTANCE] = (a[14] + a[10] + 100.0f * a[3]) / 3.0f;
    // The weights 1, 2, 3, 1, 1, 1 add up to 9, so this is a weighted mean on the same scale as
    // its inputs.
    float s = (a[4] + 2.0f * a[5] + 3.0f * a[6] + a[7] + a[8] + a[9]) / 9.0f;
    if (s < 50.0f)
        s = 1.0f;
    else
        s = ((s < 100.0f ? s : 100.0f) - 50.0f) * 2.0f;
    if (s < 1.0f)
        s = 1.0f;
    if (s > 100.0f)
        s = 100.0f;
    a[ATTR_CURVE] = s * 0.1f;
}

// Adds field by field, so a new statistic needs its own line here to reach the season totals.
static void AddStats(PlayerStats* pTo, const PlayerStats& from)
{
    pTo->m_iTacklesWon += from.m_iTacklesWon;
    pTo->m_iTacklesFailed += from.m_iTacklesFailed;
    pTo->m_iDispossessed += from.m_iDispossessed;
    pTo->m_iTacklesEvaded += from.m_iTacklesEvaded;
    pTo->m_iFoulsCommitted += from.m_iFoulsCommitted;
    pTo->m_iFoulsSuffered += from.m_iFoulsSuffered;
    for (int k = 0; k < 3; ++k) {
        pTo->m_aiPasses[k] += from.m_aiPasses[k];
        pTo->m_aiGoodPasses[k] += from.m_aiGoodPasses[k];
    }
    pTo->m_iShots += from.m_iShots;
    pTo->m_iGoals += from.m_iGoals;
    pTo->m_fPossession += from.m_fPossession;
}

// Call once per match: m_Match is not cleared, so a second call would count it again. Bench slots
// add their statistics but gain no appearance.
void AccumulateSeasonStats()
{
    for (int team = 0; team < 2; ++team) {
        for (int s = 0; s < SQUAD_SIZE; ++s) {
            SquadPlayer& sp = g_aSquad[team][s];
            AddStats(&sp.m_Season, sp.m_Match);
            if (s < SQUAD_STARTERS)
                sp.m_iAppearances += 1;
        }
    }
}

// Returns null for a bad player index or squad slot, so check before writing. The pointer leads
// straight into g_aSquad, not to a copy.
PlayerStats* GetMatchStats(int player)
{
    if (player < 0 || player >= MATCH_PLAYERS)
        return nullptr;
    int slot = g_aPlayer[player].m_iSquadSlot;
    if (slot < 0 || slot >= SQUAD_SIZE)
        return nullptr;
    return &g_aSquad[GetPlayerTeam(player)][slot].m_Match;
}

// The edges count as on the pitch: (0, 85) passes, 120.1 in x does not, and NaN or infinity fails.
bool IsFormationPlaceOnPitch(float x, float z)
{
    return std::isfinite(x) && std::isfinite(z) && x >= 0.0f && x <= 120.0f && z >= 0.0f && z <= 85.0f;
}
