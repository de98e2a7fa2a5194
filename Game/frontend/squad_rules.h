// The rules behind the squad editor's buttons: one attribute step and its cost in ability points,
// the side's rating, the computer's formation and spending for its team B, the formation read
// from a click on the half-pitch map, sorting and swapping players, the column help line, and
// the list of kit pictures. Everything acts on the side g_iEditTeam of g_aSquad unless it says.
#pragma once

#include <cstdint>

#include "Game/match/sim/squads.h"

// The sixteen editable columns, addressed by their first value sprite (281, 301, ... 581).
constexpr int SQUAD_COLUMNS = 16;
constexpr int SQUAD_VALUE_FIRST = 281;
constexpr int SQUAD_VALUE_LAST = 600;
constexpr int POINTS_PER_STEP = 5;

struct SquadColumn {
    int32_t m_iAttribute;   // index into m_afAttribute
    float m_fMin, m_fMax, m_fStep;
    float m_fShownScale;    // the editor shows value x this
    int32_t m_iFormatText;  // language text that prints the shown value (one double)
    int32_t m_iHeadingText;
    int32_t m_iHelpText;
};
extern const SquadColumn g_aSquadColumns[SQUAD_COLUMNS];

// Column 0-15 of a column base or value sprite (281 + 20 j + p), -1 for anything else.
int SquadColumnOfSprite(int sprite);

// The half-pitch map on the squad editor: the own half, own goal at the top.
constexpr int PITCH_MAP_LEFT = 5, PITCH_MAP_TOP = 437, PITCH_MAP_RIGHT = 245, PITCH_MAP_BOTTOM = 597;
bool IsInPitchMap(int mx, int my);   // edges included
// A click on the map as formation x (along the pitch) and z (across).
float PitchMapToFormationX(int my);
float PitchMapToFormationZ(int mx);
// The top-left corner of a 16 x 16 marker for a formation position.
float FormationToMarkerLeft(float z);
float FormationToMarkerTop(float x);

// One step of one attribute of the edited team: true when the value changed. Values move on
// whole steps from the column's minimum, so raising and lowering never make points; a raise is
// refused with fewer than 1 point left; a value at or beyond the limit costs nothing; a value
// that starts below the minimum (the default ball speed 3.0 and ball turning 0.4) can only be
// raised. refresh redraws the squad editor.
bool StepAttribute(int columnBase, int slot, bool bRaise, bool bRefresh);
// Sum over the starters of the sixteen values as the editor shows them, / 176, truncated.
int ComputeTeamRating();
// g_iEditTeam := editTeam; that side's slots 1-10 get the default 4-4-2 and one of five
// variants (Random(6); 0 keeps it), then are kept on the pitch.
void ApplyComputerFormation(int team, int editTeam);
// g_iEditTeam := editTeam; spends its points by three fixed lists of (role, column) steps.
void SpendComputerPoints(int team, int editTeam);
void SpendOnRoleColumn(int role, int columnBase, int team, int pointsTeam);
// Role, wide flag and side of the slot from where a map click fell (never the goalkeeper).
void SetFormationFromPitch(int slot, int mx, int my);
// Slots 1-10 by role, then side 3, 2, 0; whole records move.
void SortSquadByRole();
// The two players change places; each slot keeps its formation.
void SwapSquadSlots(int a, int b);
// The help line (sprite 700) for the column of a value sprite; a blank for anything else.
void ShowSquadColumnHelp(int sprite);
int SquadColumnHelpText(int sprite);   // its text id, 0 for the blank

// Team files and the peer can carry any numbers: true when every editable value lies between 0
// and its column's maximum, so lowering it can only return points that were once paid.
bool AreSquadValuesInRange(const SquadPlayer& player);

// ---- Kit list ----------------------------------------------------------------------------------
// The names matching "kit\kit*.tga" (case-insensitive), sorted by name, at most 50, with the
// two default kits first: every scan of the same folder gives the same indices.
void ScanKitFiles();
// Puts "kitbbpb.tga" at entry 0 and "kitwwpw.tga" at entry 1, among the listed kits only.
void OrderDefaultKits();
// The list from names already found (the scan's second half; tests use it directly).
void SetKitList(const char* const* names, int count);
// "kit\<name>" of a kit index, "" for an index outside the list.
const char* KitPicturePath(int kit, char* out, int cap);
