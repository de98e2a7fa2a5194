// Attribute steps and their cost, the rating, the computer's squads, map clicks, sorting and
// swapping, and the column help line.
#include "Game/frontend/squad_rules.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "Game/frontend/squad_editor.h"
#include "Game/match/sim/competition.h"
#include "engine/core/random.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"

// Changes the edited side directly in the shared arrays g_aSquad and g_aiAbilityPoints. A sprite
// number selects a row of the column table, and that row gives the limits, step and scale used by
// stepping, rating, the range check and the help line. The computer's spending goes through the
// same StepAttribute, with redrawing off. It picks players by role, so the formation has to be set
// before the points are spent. Both computer functions leave g_iEditTeam on the side they were
// given.
const SquadColumn g_aSquadColumns[SQUAD_COLUMNS] = {
    {ATTR_RUN_SPEED, 5.0f, 10.0f, 0.5f, 10.0f, 230, 172, 253},
    {ATTR_TURN_RATE, 0.5f, 1.0f, 0.05f, 100.0f, 231, 173, 254},
    {ATTR_CONTROL, 10.0f, 100.0f, 5.0f, 1.0f, 232, 174, 255},
    {ATTR_FITNESS, 50.0f, 100.0f, 5.0f, 1.0f, 233, 175, 256},
    {ATTR_TACKLING, 10.0f, 100.0f, 5.0f, 1.0f, 234, 176, 257},
    {ATTR_HIGH_BALL, 0.1f, 1.0f, 0.05f, 100.0f, 235, 177, 258},
    {ATTR_LOW_BALL, 0.1f, 1.0f, 0.05f, 100.0f, 236, 178, 259},
    {ATTR_THROW_IN, 10.0f, 100.0f, 5.0f, 1.0f, 237, 179, 260},
    {ATTR_BALL_SPEED, 5.0f, 10.0f, 0.5f, 10.0f, 238, 180, 261},
    {ATTR_PASS_SHORT, 10.0f, 100.0f, 5.0f, 1.0f, 239, 181, 262},
    {ATTR_PASS_MEDIUM, 10.0f, 100.0f, 5.0f, 1.0f, 240, 182, 263},
    {ATTR_PASS_LONG, 10.0f, 100.0f, 5.0f, 1.0f, 241, 183, 264},
    {ATTR_BALL_TURN_RATE, 0.5f, 1.0f, 0.05f, 100.0f, 242, 184, 265},
    {ATTR_SHOT_SHORT, 10.0f, 100.0f, 5.0f, 1.0f, 243, 185, 266},
    {ATTR_SHOT_MEDIUM, 10.0f, 100.0f, 5.0f, 1.0f, 244, 186, 267},
    {ATTR_SHOT_LONG, 10.0f, 100.0f, 5.0f, 1.0f, 245, 187, 268},
};

int SquadColumnOfSprite(int sprite)
{
    if (sprite < SQUAD_VALUE_FIRST || sprite > SQUAD_VALUE_LAST)
        return -1;
    // Sprites come in blocks of 20 per column: 281-300 is column 0, 347 gives 66 / 20 = 3, and 600
    // gives 15.
    return (sprite - SQUAD_VALUE_FIRST) / 20;
}

// ---- The half-pitch map ------------------------------------------------------------------------

constexpr float MAP_WIDTH = 240.0f, MAP_HEIGHT = 160.0f;
constexpr float HALF_LENGTH = 55.025f, PITCH_WIDTH = 74.96f;

bool IsInPitchMap(int mx, int my)
{
    return mx >= PITCH_MAP_LEFT && mx <= PITCH_MAP_RIGHT && my >= PITCH_MAP_TOP && my <= PITCH_MAP_BOTTOM;
}

float PitchMapToFormationX(int my)
{
    // Screen and pitch axes are crossed: the vertical mouse position gives the x along the pitch.
    // For my = 517, 80 / 160 of 55.025 is 27.5125 beyond the low goal line.
    return (float)(my - PITCH_MAP_TOP) / MAP_HEIGHT * HALF_LENGTH + PITCH_GOAL_LINE_LOW_X;
}

float PitchMapToFormationZ(int mx)
{
    return (float)(mx - PITCH_MAP_LEFT) / MAP_WIDTH * PITCH_WIDTH + PITCH_TOUCHLINE_LOW_Z;
}

float FormationToMarkerLeft(float z)
{
    // Inverse of PitchMapToFormationZ, less half the 16-pixel marker so that it is centred across
    // the position: a z in mid-pitch maps to 125, and the left edge to 117.
    return (z - PITCH_TOUCHLINE_LOW_Z) / PITCH_WIDTH * MAP_WIDTH + PITCH_MAP_LEFT - 8.0f;
}

float FormationToMarkerTop(float x)
{
    return (x - PITCH_GOAL_LINE_LOW_X) / HALF_LENGTH * MAP_HEIGHT + PITCH_MAP_TOP - 4.0f;
}

// ---- Steps and costs ---------------------------------------------------------------------------

static bool IsSide(int team) { return team == 0 || team == 1; }
static bool IsSlot(int slot) { return slot >= 0 && slot < SQUAD_SIZE; }

// The nearest whole step from the column's minimum (the grid runs on below it, so the low
// defaults 3.0 and 0.4 lie on it too). Done in double so 0.1 + 2 x 0.05 is 0.2f exactly.
static float OnStep(const SquadColumn& c, double v)
{
    // A value between steps is pulled to the grid: with minimum 5 and step 0.5, 7.7 gives k =
    // round(5.4) = 5, so 7.5. For 3.0, k is -4 and the value stays 3.0.
    double k = std::round((v - (double)c.m_fMin) / (double)c.m_fStep);
    return (float)((double)c.m_fMin + k * (double)c.m_fStep);
}

bool StepAttribute(int columnBase, int slot, bool bRaise, bool bRefresh)
{
    const int team = g_iEditTeam;
    if (!IsSide(team) || !IsSlot(slot))
        return false;
    // One point is enough to buy a step although it costs five, so a balance of 3 goes to -2.
    // SpendOnRoleColumn applies the stricter limit itself.
    if (bRaise && g_aiAbilityPoints[team] < 1)
        return false;
    // Only a column's first sprite is accepted, since the slot comes separately. 601 would pass
    // this test too; the column lookup below turns it away.
    if (columnBase < SQUAD_VALUE_FIRST || (columnBase - SQUAD_VALUE_FIRST) % 20 != 0)
        return false;
    const int j = SquadColumnOfSprite(columnBase);
    if (j < 0)
        return false;
    const SquadColumn& c = g_aSquadColumns[j];
    // A reference, so the assignments below write straight into the player's record.
    float& v = g_aSquad[team][slot].m_afAttribute[c.m_iAttribute];
    if (!std::isfinite(v))
        return false;
    // Limits are compared with a thousandth of a step to spare, so a value a rounding away from
    // its limit counts as on it: a raise from the minimum and two lowers never return more than
    // was paid. Values also land on whole steps, so no drift builds up.
    const float slack = c.m_fStep * 0.001f;
    bool bChanged = false;
    if (bRaise) {
        if (v < c.m_fMax - slack) {
            float nv = OnStep(c, (double)v + c.m_fStep);
            // Snaps to the exact maximum, so the stored limit carries no rounding. The points are
            // taken inside this branch, which is why a raise at the limit is free.
            v = nv > c.m_fMax - slack ? c.m_fMax : nv;
            g_aiAbilityPoints[team] -= POINTS_PER_STEP;
            bChanged = true;
        }
    } else {
        // A value below the minimum, such as 3.0 against 5.0, fails this test, so lowering it pays
        // nothing back.
        if (v > c.m_fMin + slack) {
            float nv = OnStep(c, (double)v - c.m_fStep);
            v = nv < c.m_fMin + slack ? c.m_fMin : nv;
            g_aiAbilityPoints[team] += POINTS_PER_STEP;
            bChanged = true;
        }
    }
    // Redraws even when a limit left the value unchanged; the early returns above skip it.
    if (bRefresh)
        RefreshSquadScreen();
    return bChanged;
}

int ComputeTeamRating()
{
    const int team = IsSide(g_iEditTeam) ? g_iEditTeam : 0;
    // Each value as the editor prints it (whole numbers), so 0.95 counts as the 95 on screen
    // and not as the 94.99999 its float makes.
    long long sum = 0;
    for (int s = 0; s < SQUAD_STARTERS; ++s)
        for (const SquadColumn& c : g_aSquadColumns) {
            float v = g_aSquad[team][s].m_afAttribute[c.m_iAttribute] * c.m_fShownScale;
            // A non-finite or huge value adds nothing, because lround has no usable result for it.
            if (std::isfinite(v) && std::fabs(v) < 1.0e6f)
                sum += (long long)std::lround(v);
        }
    // 176 is 11 starters times 16 columns, so the rating is the average shown value: all at 50
    // gives 8800 / 176 = 50. Integer division drops the fraction.
    return (int)(sum / 176);
}

bool AreSquadValuesInRange(const SquadPlayer& player)
{
    for (const SquadColumn& c : g_aSquadColumns) {
        float v = player.m_afAttribute[c.m_iAttribute];
        // The lower bound is 0 and not m_fMin because the defaults 3.0 and 0.4 lie below their
        // minimum. Half a step is allowed above the maximum, so run speed passes up to 10.25.
        if (!std::isfinite(v) || v < 0.0f || v > c.m_fMax + c.m_fStep * 0.5f)
            return false;
    }
    return true;
}

// ---- The computer's team -----------------------------------------------------------------------

void ApplyComputerFormation(int team, int editTeam)
{
    g_iEditTeam = editTeam;
    // Drawn before the team check, so a call with a bad team still uses up one random number.
    const int v = Random(6);
    if (!IsSide(team))
        return;
    SquadPlayer* s = g_aSquad[team];
    // Starts from the defaults each time, so the shifts below never add up over repeated calls.
    // Slot 0, the goalkeeper, is left alone.
    for (int i = 1; i < SQUAD_STARTERS; ++i) {
        s[i].m_iRole = g_aiDefaultRole[i];
        s[i].m_iWide = g_aiDefaultWide[i];
        s[i].m_iSide = g_aiDefaultSide[i];
        s[i].m_fFormationX = g_afDefaultFormationX[i];
        s[i].m_fFormationZ = g_afDefaultFormationZ[i];
    }
    auto X = [&](int slot, float d) { s[slot].m_fFormationX += d; };
    auto Z = [&](int slot, float d) { s[slot].m_fFormationZ += d; };
    // Shifts are relative to the defaults. Where a variant moves a player into another line it
    // also changes his role, since spending and sorting go by role and not by position: in case 4,
    // slots 1 and 2 go forward 17.7 as midfielders while slot 7 drops 18.7 as a defender.
    switch (v) {
    case 1:
        X(1, 7.7f); X(2, 7.7f); X(3, 1.7f); X(4, 1.7f);
        Z(5, 3.1f); Z(7, 3.1f); Z(6, -3.1f); Z(8, -3.1f);
        for (int i = 5; i <= 8; ++i)
            X(i, 3.7f);
        break;
    case 2:
        X(1, 1.7f); X(2, 1.7f);
        Z(5, 13.1f); Z(6, -13.1f);
        X(7, -10.7f); Z(7, 7.1f);
        Z(8, -7.1f);
        X(10, -3.1f);
        break;
    case 3:
        X(1, 11.7f); X(2, 11.7f);
        Z(5, 13.1f); Z(6, -13.1f);
        X(7, -18.7f); Z(7, 7.1f); s[7].m_iRole = ROLE_DEFENDER;
        Z(8, -7.1f);
        break;
    case 4:
        X(1, 17.7f); X(2, 17.7f);
        s[1].m_iRole = s[2].m_iRole = ROLE_MIDFIELDER;
        Z(5, 13.1f); Z(6, -13.1f);
        s[5].m_iWide = s[6].m_iWide = 0;
        s[5].m_iSide = s[6].m_iSide = SIDE_CENTRE;
        X(7, -18.7f); Z(7, 7.1f); s[7].m_iRole = ROLE_DEFENDER;
        Z(8, -7.1f);
        break;
    case 5:
        X(1, 7.7f); X(2, 7.7f); X(3, 1.7f); X(4, 1.7f);
        Z(5, 13.1f); Z(6, -13.1f);
        X(7, 17.7f); Z(7, -7.1f); s[7].m_iRole = ROLE_FORWARD;
        Z(8, -7.1f);
        break;
    default:
        break;
    }
    // A position on or beyond a line is replaced by the matching CPU_ limit; one short of the line
    // stays as it is.
    for (int i = 1; i < SQUAD_STARTERS; ++i) {
        float& x = s[i].m_fFormationX;
        float& z = s[i].m_fFormationZ;
        if (x >= PITCH_GOAL_LINE_HIGH_X) x = CPU_PITCH_MAX_X;
        if (x <= PITCH_GOAL_LINE_LOW_X) x = CPU_PITCH_MIN_X;
        if (z >= PITCH_TOUCHLINE_HIGH_Z) z = CPU_PITCH_MAX_Z;
        if (z <= PITCH_TOUCHLINE_LOW_Z) z = CPU_PITCH_MIN_Z;
    }
}

// StepAttribute changes and charges g_iEditTeam, so team and pointsTeam must both name that side
// when this is called. The balance is tested before each player, so lower slots are served first:
// with 12 points and three matching players, two get a step and 2 points remain.
void SpendOnRoleColumn(int role, int columnBase, int team, int pointsTeam)
{
    if (!IsSide(team) || !IsSide(pointsTeam) || g_aiAbilityPoints[pointsTeam] < POINTS_PER_STEP)
        return;
    for (int slot = 0; slot < SQUAD_STARTERS && g_aiAbilityPoints[pointsTeam] > 4; ++slot)
        if (g_aSquad[team][slot].m_iRole == role)
            StepAttribute(columnBase, slot, true, false);
}

namespace {
struct RoleStep {
    int role, column;
};
// A pair listed twice gets two steps per pass: {2, 281} appears twice here, so role 2 gains twice
// in that column.
const RoleStep kSpendList1[] = {
    {0, 281}, {0, 301}, {2, 281}, {1, 281}, {3, 281}, {2, 281}, {1, 281}, {3, 281}, {2, 341}, {1, 341},
    {3, 341}, {1, 361}, {1, 361}, {2, 361}, {2, 481}, {3, 481}, {1, 481}, {1, 481}, {2, 481}, {1, 501},
    {2, 501}, {3, 321}, {3, 561}, {2, 461}, {3, 461}, {1, 461}, {2, 561}, {2, 441}, {3, 441},
};
const RoleStep kSpendList2[] = {
    {3, 361}, {0, 361}, {2, 461}, {3, 461}, {1, 461}, {1, 441}, {2, 301}, {3, 301}, {1, 301}, {2, 321},
    {2, 581}, {2, 461}, {3, 461}, {1, 461}, {1, 381}, {3, 381}, {3, 401}, {2, 401}, {2, 521}, {3, 521},
};
const RoleStep kSpendList3[] = {
    {0, 281}, {3, 541}, {1, 521}, {1, 581}, {3, 501}, {2, 501}, {1, 501},
};
}  // namespace

void SpendComputerPoints(int team, int editTeam)
{
    g_iEditTeam = editTeam;
    if (!IsSide(team) || !IsSide(editTeam))
        return;
    auto run = [&](const RoleStep* steps, int count) {
        // Each pass must spend at least one step to go round again, so this ends.
        for (;;) {
            const int before = g_aiAbilityPoints[editTeam];
            for (int i = 0; i < count; ++i)
                SpendOnRoleColumn(steps[i].role, steps[i].column, team, editTeam);
            // Stops when a step is no longer affordable or when a whole pass bought nothing
            // because the values are at their maximum.
            if (g_aiAbilityPoints[editTeam] <= 4 || g_aiAbilityPoints[editTeam] >= before)
                break;
        }
    };
    // The order is the priority: a later list gets points only once the earlier one has nothing
    // left to raise.
    run(kSpendList1, (int)(sizeof kSpendList1 / sizeof kSpendList1[0]));
    run(kSpendList2, (int)(sizeof kSpendList2 / sizeof kSpendList2[0]));
    run(kSpendList3, (int)(sizeof kSpendList3 / sizeof kSpendList3[0]));
}

// ---- Formation, order and places --------------------------------------------------------------

void SetFormationFromPitch(int slot, int mx, int my)
{
    if (!IsSide(g_iEditTeam) || !IsSlot(slot))
        return;
    SquadPlayer& p = g_aSquad[g_iEditTeam][slot];
    // The own goal is at the top, so a small my means defence: 496 is still a defender, 497 to 562
    // a midfielder, 563 a forward. Only role, wide flag and side are set here; formation x and z
    // are not touched.
    if (my <= 496)
        p.m_iRole = ROLE_DEFENDER;
    else if (my <= 562)
        p.m_iRole = ROLE_MIDFIELDER;
    else
        p.m_iRole = ROLE_FORWARD;
    // Both bounds are exclusive: 73 to 173 is the centre, 72 is wide left and 174 wide right.
    if (mx > 72 && mx < 174) {
        p.m_iWide = 0;
        p.m_iSide = SIDE_CENTRE;
    } else {
        p.m_iWide = 1;
        p.m_iSide = mx >= 174 ? SIDE_RIGHT : SIDE_LEFT;
    }
}

void SortSquadByRole()
{
    if (!IsSide(g_iEditTeam))
        return;
    SquadPlayer* s = g_aSquad[g_iEditTeam];
    // A bubble sort over slots 1-10; nine passes would already settle ten records. The comparisons
    // are strict, so players equal in role and side keep their order. Slot 0 and the bench stay
    // put.
    for (int pass = 0; pass < 11; ++pass)
        for (int i = 1; i < SQUAD_STARTERS - 1; ++i) {
            bool bSwap = s[i].m_iRole > s[i + 1].m_iRole ||
                         (s[i].m_iRole == s[i + 1].m_iRole && s[i].m_iSide < s[i + 1].m_iSide);
            if (bSwap)
                std::swap(s[i], s[i + 1]);
        }
}

void SwapSquadSlots(int a, int b)
{
    if (!IsSide(g_iEditTeam) || !IsSlot(a) || !IsSlot(b) || a == b)
        return;
    SquadPlayer* s = g_aSquad[g_iEditTeam];
    // Moves the whole record, formation included, so the five swaps after it put the formation
    // back. A new per-slot field in SquadPlayer would need a swap here too.
    std::swap(s[a], s[b]);
    // The formation belongs to the slot: give each its own back.
    std::swap(s[a].m_fFormationX, s[b].m_fFormationX);
    std::swap(s[a].m_fFormationZ, s[b].m_fFormationZ);
    std::swap(s[a].m_iRole, s[b].m_iRole);
    std::swap(s[a].m_iWide, s[b].m_iWide);
    std::swap(s[a].m_iSide, s[b].m_iSide);
}

int SquadColumnHelpText(int sprite)
{
    int j = SquadColumnOfSprite(sprite);
    return j < 0 ? 0 : g_aSquadColumns[j].m_iHelpText;
}

void ShowSquadColumnHelp(int sprite)
{
    int text = SquadColumnHelpText(sprite);
    UseWhiteText();
    // Text id 0 stands for no column and shows a blank, which clears the previous help.
    SetLabelText(SQUAD_HELP_LINE, text ? GetText(text) : " ");
    UseGreenText();
}
