// The match scene: the models of the 22 players, their markers, the ball and the order markers,
// created in a fixed order so that every match gives them the same indices; the records' start
// values; the goal boxes; the first kick-off; and every later kick-off in its two stages (walk
// to the places, then stand on them).
#pragma once

#include <cstdint>

// Names the scene looks up (exact, case-sensitive, as the level lists load them).
extern const char* const MESH_PLAYER;
extern const char* const MESH_NUMBER;
extern const char* const MESH_ARROW_UP;
extern const char* const MESH_ARROW;
extern const char* const MESH_BALL;
extern const char* const MESH_ARROW_DOWN;
extern const char* const MESH_SQUARE;
extern const char* const MESH_ARROW_H;
extern const char* const MESH_SKYDOME;
extern const char* const MESH_GOALBOX;
extern const char* const MESH_POST_L;
extern const char* const MESH_POST_R;
extern const char* const MESH_CROSSBAR;
// The level's placement file, whose objects the scene places before its own models.
extern const char* const LEVEL_PLACEMENT_FILE;

extern int32_t g_iSkyDomeModel;
extern int32_t g_iSelectionMarkerModel;
extern int32_t g_iAimMarkerModel;
extern int32_t g_aiPathDotModel[11][20];
extern int32_t g_aiPreviewDotModel[20];
extern int32_t g_iShadowTextureMesh;
extern int32_t g_aiPreviewTexture[3];
extern int32_t g_aiPathDotTexture[2];
extern uint8_t g_bKickOffPending;
// False when the scene could not be built for play (no player or ball model): the match then
// stands still instead of writing through missing models.
extern uint8_t g_bSceneComplete;

// The model numbers a saved game stores: each player's model and shirt number, the ball's model
// and its marker.
struct SceneModels {
    int32_t player[22];
    int32_t number[22];
    int32_t ball;
    int32_t marker;
};
// As the scene holds them now.
void LiveSceneModels(SceneModels* pOut);
// As MatchSceneInit gives them in a pool holding only `levelObjects` placed objects: the players
// first, then each player's number and two arrows, then the ball and its marker.
void SceneModelsAfter(int32_t levelObjects, SceneModels* pOut);

void MatchSceneInit();
void PrepareKickOff(int iScoringTeam);
void LineUpForKickOff();

// The first half's kick-off heading of each team, and the heading after the change of ends.
float KickOffHeading(int player);
