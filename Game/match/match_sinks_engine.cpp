// The simulation's sinks filled with the engine: sounds by their table number, interface items
// by sprite number, the banner, score and phase texts from the language file through the checked
// formatter, the button pairs, the scene's device steps, level objects and animations, and the
// screen switch. Sinks that belong to the screen's other pieces (ticker, camera moves, markers,
// panels, the computer opponent, the network) are left as they are, for those pieces to fill.
#include <cstring>

#include "engine/app.h"
#include "engine/core/camera.h"
#include "engine/core/format.h"
#include "engine/core/mathfn.h"
#include "engine/core/options.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "engine/scene3d.h"
#include "engine/screens.h"
#include "engine/sound.h"
#include "Game/match/match_hud.h"
#include "Game/match/match_screen.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/squads.h"

namespace {

constexpr int BANNER_BUF = 256;
constexpr int LINE_BUF = 100;

bool IsItem(int sprite) { return sprite >= 0 && sprite < MAX_SPRITES; }

void EnginePlaySound(int sound)
{
    // The simulation never restarts an effect that is still playing.
    PlaySound(sound, false);
}

void EngineSetLabelText(int sprite, const char* text) { SetLabelText(sprite, text ? text : ""); }
void EngineSetClickable(int sprite, uint8_t b)
{
    if (IsItem(sprite))
        SetClickable(sprite, b);
}
void EngineSwitchScreen(int screen) { SwitchScreen(screen); }

// A button's caption and its picture (900 above it) together. Over the network the pass button
// never shows on the machine that is not planning.
void EngineShowButtonPair(int sprite, uint8_t bShow)
{
    if (sprite == ITEM_PASS_BUTTON_CAPTION && IsNetworkMatch() &&
        ((g_bIsHost && g_iPhase == PHASE_B_PLANS) || (!g_bIsHost && g_iPhase == PHASE_A_PLANS)))
        bShow = 0;
    for (int item : {sprite, sprite + 900}) {
        if (bShow)
            ShowButton(item);
        else
            HideSprite(item);
    }
}

const char* TeamName(int team, char (&buf)[TEAM_NAME_LEN + 1])
{
    std::memcpy(buf, g_aszTeamName[team & 1], TEAM_NAME_LEN);
    buf[TEAM_NAME_LEN] = 0;
    return buf;
}

// A language text with a team name as its argument.
void FormatWithTeam(char* out, size_t cap, int textId, int team)
{
    char name[TEAM_NAME_LEN + 1];
    FormatText(out, cap, GetText(textId), TeamName(team, name));
}

// The banner text of the current state (the state side, open play and the kick-off, is the
// simulation's own).
void EngineShowStateBanner()
{
    char text[BANNER_BUF];
    const int awarded = g_iRestartTeam == TEAM_B ? TEAM_B : TEAM_A;
    const int other = awarded == TEAM_A ? TEAM_B : TEAM_A;
    switch (g_iMatchState) {
    case STATE_OPEN_PLAY:
        FormatText(text, sizeof(text), GetText(445));
        break;
    case STATE_GOAL:
        FormatText(text, sizeof(text), GetText(446));
        break;
    case STATE_THROW_IN:
        FormatWithTeam(text, sizeof(text), awarded == TEAM_A ? 447 : 448, awarded);
        break;
    case STATE_GOAL_KICK:
        FormatWithTeam(text, sizeof(text), awarded == TEAM_A ? 449 : 450, awarded);
        break;
    case STATE_WALK_BACK:
        FormatText(text, sizeof(text), GetText(457));
        break;
    case STATE_FULL_TIME:
        FormatText(text, sizeof(text), GetText(459));
        break;
    case STATE_OFFSIDE:
        // Named after the side caught offside.
        FormatWithTeam(text, sizeof(text), awarded == TEAM_A ? 451 : 452, other);
        break;
    case STATE_FOUL:
        if (g_iPenaltySpot > 0)
            FormatWithTeam(text, sizeof(text), awarded == TEAM_A ? 453 : 454, awarded);
        else
            FormatWithTeam(text, sizeof(text), awarded == TEAM_A ? 455 : 456, other);
        break;
    default:   // corner, and any state not listed
        FormatWithTeam(text, sizeof(text), awarded == TEAM_A ? 460 : 461, awarded);
        break;
    }
    SetLabelText(ITEM_BANNER, text);
    CentreLabelAt(ITEM_BANNER, 400.0f);
    ShowStatic(ITEM_BANNER);
}

// The score line: goals and names (the left name with its right edge at 330). Away in the league
// the player's side is on the right.
void EngineShowScore()
{
    const int left = IsLeagueAwayMatch() ? TEAM_B : TEAM_A;
    const int right = left == TEAM_A ? TEAM_B : TEAM_A;
    char text[16];
    char name[TEAM_NAME_LEN + 1];
    FormatText(text, sizeof(text), "%d", g_aiScore[left]);
    SetLabelText(ITEM_TEAM_A_SCORE, text);
    FormatText(text, sizeof(text), "%d", g_aiScore[right]);
    SetLabelText(ITEM_TEAM_B_SCORE, text);
    SetLabelText(ITEM_TEAM_A_NAME, TeamName(left, name));
    RightAlignLabelAt(ITEM_TEAM_A_NAME, 330.0f);
    SetLabelText(ITEM_TEAM_B_NAME, TeamName(right, name));
}

// The phase line, the selected player's line and the end-turn caption.
void EngineShowPhaseText()
{
    char text[LINE_BUF];
    switch (g_iPhase) {
    case PHASE_A_PLANS: FormatWithTeam(text, sizeof(text), 436, TEAM_A); break;
    case PHASE_A_MOVES: FormatWithTeam(text, sizeof(text), 437, TEAM_A); break;
    case PHASE_B_PLANS: FormatWithTeam(text, sizeof(text), g_iHumanPlayers == 1 ? 433 : 434, TEAM_B); break;
    default: FormatWithTeam(text, sizeof(text), 435, TEAM_B); break;
    }
    SetLabelText(ITEM_PHASE_LINE, text);
    CentreLabelAt(ITEM_PHASE_LINE, 400.0f);

    const int p = (g_iSelectedPlayer >= 0 && g_iSelectedPlayer < MATCH_PLAYERS) ? g_iSelectedPlayer : 0;
    char playerName[16];
    char line[LINE_BUF];
    FormatText(line, sizeof(line), GetText(p < TEAM_SIZE ? 438 : 439), ShirtNumber(p), PlayerName(p, playerName));
    int tail;
    if (g_bAimMode)
        tail = g_iAimGoal > 0 ? 440 : 441;
    else
        tail = g_iBallOwner == p + 1 ? 442 : 443;
    const size_t used = std::strlen(line);
    std::strncat(line, GetText(tail), sizeof(line) - 1 - used);
    SetLabelText(ITEM_PLAYER_LINE, line);
    CentreLabelAt(ITEM_PLAYER_LINE, 400.0f);

    SetLabelText(ITEM_END_TURN_CAPTION, GetText(444));
    RightAlignLabelAt(ITEM_END_TURN_CAPTION, 799.0f);
}

// Viewport, clear colour, lights and the opening camera of the match scene.
void EngineSceneView()
{
    if (GameAppExists())
        g_App.SetGameViewport(0);
    g_dwClearColour = 0xFF000000u | (81u << 16) | (149u << 8) | 87u;
    InitLights();
    g_fCameraZoomStep = 1.0f;
    g_fFieldOfView = K_PI / 4.0f;
    g_vLookAt = D3DXVECTOR3(PITCH_CENTRE_X, 0.0f, PITCH_CENTRE_Z);
    if (g_Options.m_bOverheadView) {
        g_vEye = g_vLookAt + D3DXVECTOR3(0.0f, 31.0f, -31.0f);
        g_Options.m_bCameraToSelected = 0;
    } else {
        g_vEye = g_vLookAt + D3DXVECTOR3(-13.0f, 2.7f, 0.0f);
        g_Options.m_bCameraToSelected = 1;
    }
    g_Options.m_bFollowBall = 1;
    g_fFarPlane = 2000.0f;
    g_fDrawDistance = 2000.0f;
    if (GameAppExists()) {
        BuildCameraView(&g_App.m_matView);
        BuildCameraProjection(&g_App.m_matProj);
        if (g_App.m_pDevice) {
            g_App.m_pDevice->SetTransform(D3DTS_VIEW, &g_App.m_matView);
            g_App.m_pDevice->SetTransform(D3DTS_PROJECTION, &g_App.m_matProj);
        }
    }
}

void EngineLoadLevelObjects() { LoadLevelObjects("level\\football.obj"); }

// The twelve player animations, all for the one player mesh.
void EngineLoadPlayerAnimations(int meshSlot)
{
    ClearMorphFrameTables();
    if (meshSlot < 0 || meshSlot >= MAX_MESHES)
        return;   // no player model: nothing to animate
    for (int slot = 0; slot < ANIM_COUNT; ++slot)
        LoadAnxAnimation(g_aMorphSlotStart[slot].file, meshSlot, slot);
}

// Shader time and the morph timing, on the framework's frame time (the screen's frame keeps it
// equal to the match's step).
void EngineAdvanceEffects() { AdvanceEffects(); }

}  // namespace

void InstallMatchEngineSinks()
{
    g_MatchSinks.pfnPlaySound = EnginePlaySound;
    g_MatchSinks.pfnSetLabelText = EngineSetLabelText;
    g_MatchSinks.pfnShowStatic = ShowStatic;
    g_MatchSinks.pfnShowButton = ShowButton;
    g_MatchSinks.pfnHideSprite = HideSprite;
    g_MatchSinks.pfnSetClickable = EngineSetClickable;
    g_MatchSinks.pfnShowButtonPair = EngineShowButtonPair;
    g_MatchSinks.pfnShowStateBanner = EngineShowStateBanner;
    g_MatchSinks.pfnShowScore = EngineShowScore;
    g_MatchSinks.pfnShowPhaseText = EngineShowPhaseText;
    g_MatchSinks.pfnSceneView = EngineSceneView;
    g_MatchSinks.pfnLoadLevelObjects = EngineLoadLevelObjects;
    g_MatchSinks.pfnLoadPlayerAnimations = EngineLoadPlayerAnimations;
    g_MatchSinks.pfnAdvanceEffects = EngineAdvanceEffects;
    g_MatchSinks.pfnSwitchScreen = EngineSwitchScreen;
}
