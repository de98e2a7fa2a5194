// What the match screen shows beside the scene: its texts and the ticker, the info and
// bench panels, the kits on the two outfield textures, the substitutes' shirt numbers and the
// level's optional objects. The simulation reaches all of it through its sinks
// (InstallMatchHudSinks fills them); the input reaches the kit keys and the panel size here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Game/match/sim/match_items.h"

// ---- Match texts and the ticker (match_texts.cpp) -----------------------------------------------
// The phase line (item 32), the selected player's line (33) and the end-turn caption (100).
void ShowPhaseText();
// The score line (items 10, 11, 20, 21).
void ShowScore();
// The banner's wording for the current state (item 34); ShowStateBanner of the simulation
// decides whether it shows.
void ShowStateBannerText();

constexpr int TICKER_EVENTS = 24;
constexpr float TICKER_Y = 583.0f;
constexpr float TICKER_START_X = 800.0f;
constexpr float TICKER_SPEED = 60.0f;     // pixels a second
constexpr float TICKER_GAP = 10.0f;

// The events are numbered by the pieces that raise them (referee.h, movement.h, ball_flight.h,
// substitutions.h, turn_cycle.h, match_orders.h, match_frame.h).

// Per event: its message was already shown in this phase (saved with the game).
extern uint8_t g_abTickerEventShown[TICKER_EVENTS];

// A message at most once per event and phase; a and b are player indices 0-21.
void ShowMatchMessage(int event, int a, int b);
void ClearMessageFlags();
// Moves the busy slots left on the match's frame time; a slot is freed once its text has left.
void ScrollMessages();
// The language text of an event's message, or 0 for an event that only sets its flag.
int TickerTextId(int event);

// A league match played away: the score line swaps sides and the player labels say so.
bool IsLeagueAwayMatch();
// A player's label for the ticker: "number name" with text 463/465 (the first player of a
// message) or 467/469 (the second), one lower away. Empty for an index that is not a player.
void FormatPlayerLabel(char* out, size_t cap, int player, bool bSecond);
// The player's number in his team (team A: index + 1, team B: index - 10) and his name,
// terminated whatever the record holds.
int MatchPlayerNumber(int player);
const char* MatchPlayerName(int player, char (&buf)[16]);

// ---- Info and bench panels (match_panels.cpp) ---------------------------------------------------
extern float g_fInfoPanelX, g_fInfoPanelY;   // 10, 436 (saved)
// The lowest the info panel stands: its bottom clear of the chat entry's row and the ticker.
constexpr float INFO_PANEL_LOWEST_Y = 436.0f;
extern uint8_t g_bInfoPanelShown;            // initial 1 (saved)
constexpr float BENCH_PANEL_Y = 267.0f;

constexpr int PANEL_LABELS = 21;

void CreateMatchPanels();
// 0 (or less) hides the panel; 1 small, 2 medium, 3 and more large.
void ShowInfoPanel(int size);
void HideInfoPanel();
void RefreshInfoPanel();
void ShowBenchPanel();
void HideBenchPanel();
void FillBenchPanel();
// A button's caption and its picture (the caption's number + 900) shown or hidden together.
void ShowButtonPair(int iSprite, uint8_t bShow);

// ---- Kits, number textures, optional objects (match_kits.cpp) -----------------------------------
constexpr int OBJECT_TYPE_OPTIONAL = 31;

// Both teams' kits onto "textures\rplayer.tga" and "textures\yplayer.tga", when both kit
// indices name listed kits.
void LoadKitTextures();
// The next (+1) or previous (-1) kit of team 0 or 1, wrapping round the kit list.
void CycleKit(int team, int step);
// The kit file of a team onto its texture slot; false (nothing changed) when it cannot be.
bool ApplyKit(int team);
// Substitutes' number markers show the number of the squad slot they came from.
void ApplyNumberTextures();
// The level's objects of type 31 shown or hidden by the option.
void ApplyOptionalObjects();
