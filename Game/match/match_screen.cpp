// The match screen: the heads-up items, the start-up order of a match and the frame callback.
// The simulation does the match; this file puts it on the screen and on the framework's clock.
#include "Game/match/match_screen.h"

#include <cstring>

#include "engine/app.h"
#include "engine/core/camera.h"
#include "engine/core/random.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "engine/screens.h"
#include "engine/sound.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/squads.h"
#include "platform/win/debug.h"

uint8_t g_abTickerBusy[TICKER_SLOTS] = {};
float g_afTickerX[TICKER_SLOTS] = {};

namespace {

constexpr int ALIGN_LEFT = 0;
constexpr int ALIGN_CENTRE = 1;
constexpr int ALIGN_RIGHT = 32;

// A label made static: shown, out of the hit test.
void StaticLabel(int sprite, float x, float y, int font, const char* text, int align = ALIGN_LEFT)
{
    SetLabel(sprite, x, y, font, text, align);
    MakeUnclickable(sprite);
}

// A picture at its own size (the texture size requested is the picture's).
void Picture(int sprite, float x, float y, int w, int h, const char* file, uint16_t flags)
{
    g_iSpriteTexWidth = w;
    g_iSpriteTexHeight = h;
    LoadSpriteImage(sprite, x, y, (float)w, (float)h, file, *MakeRect(0.0f, 0.0f, (float)w, (float)h), flags);
}

// A team name as a terminated string, whatever a file or the peer left in the field.
const char* TeamName(int team, char (&buf)[TEAM_NAME_LEN + 1])
{
    std::memcpy(buf, g_aszTeamName[team], TEAM_NAME_LEN);
    buf[TEAM_NAME_LEN] = 0;
    return buf;
}

// The chat line starts with the first three characters of text 414; later lines are written
// from the fourth character on, so a shorter text is padded with spaces.
void ResetChat()
{
    g_szChatInput[0] = 0;
    for (char* line : g_aszChatHistory)
        line[0] = 0;
    std::memset(g_szChatLine, 0, sizeof(g_szChatLine));
    std::strncpy(g_szChatLine, GetText(414), CHAT_LINE_SIZE - 1);
    for (int i = (int)std::strlen(g_szChatLine); i < CHAT_PREFIX_LEN; ++i)
        g_szChatLine[i] = ' ';
}

}  // namespace

void OnMatchScreenFrame(float)
{
    if (!GameAppExists())
        return;
    // The match's step is the framework's frame time: everything of the match (the simulation,
    // the camera, the animations, the ticker) reads it, so the fixed steps overwrite it.
    float& frameTime = g_App.m_fFrameTime;
    float step;
    if (!TakeMatchStep(frameTime, &step))
        return;   // an overlay holds the match, or a short network frame was carried
    frameTime = step;
    g_fMatchFrameTime = frameTime;
    g_fCameraFrameTime = frameTime;
    UpdateMatch(frameTime);
    // After the final whistle no turn is left to end and no pass to aim: the buttons go, and
    // the phase line no longer asks anybody to plan, while the result waits.
    if (g_iMatchState == STATE_FULL_TIME && g_iScreen == SCREEN_MATCH) {
        SetLabelText(ITEM_PHASE_LINE, " ");
        HideSprite(ITEM_END_TURN_CAPTION);
        SetClickable(ITEM_END_TURN_PICTURE, 0);
        HideSprite(ITEM_PASS_BUTTON_CAPTION);
        SetClickable(ITEM_PASS_PICTURE, 0);
    }
}

void OnMatchScreenEvent(int message)
{
    if (g_MatchScreenHooks.pfnOnMatchEvent)
        g_MatchScreenHooks.pfnOnMatchEvent(message);
}

int ShowMatchScreen()
{
    InstallMatchEngineSinks();
    if (g_MatchScreenHooks.pfnInstallSinks)
        g_MatchScreenHooks.pfnInstallSinks();

    StopSound(SND_CROWD);
    StopSound(SND_CHEER);
    StopSound(SND_WHISTLEL);
    StopSound(SND_MUSIC2);
    StopSound(SND_MUSIC3);

    SetEventHandler(OnMatchScreenEvent);
    SetUpdateHandler(OnMatchScreenFrame);
    SetTextColours(255, 255, 255, 0, 0, 0);

    // The score line.
    char name[TEAM_NAME_LEN + 1];
    StaticLabel(ITEM_TEAM_A_NAME, 330.0f, 10.0f, 0, TeamName(0, name), ALIGN_RIGHT);
    StaticLabel(ITEM_TEAM_A_SCORE, 340.0f, 10.0f, 0, GetText(405));
    StaticLabel(ITEM_TEAM_B_SCORE, 400.0f, 10.0f, 0, GetText(406));
    StaticLabel(ITEM_TEAM_B_NAME, 450.0f, 10.0f, 0, TeamName(1, name));
    if (!g_bLoadOnStart)
        g_aiScore[0] = g_aiScore[1] = 0;

    StaticLabel(ITEM_CLOCK, 691.0f, 58.0f, 1, GetText(407));
    StaticLabel(ITEM_PHASE_LINE, 328.0f, 30.0f, 1, " ");
    StaticLabel(ITEM_PLAYER_LINE, 319.0f, 47.0f, 1, " ");
    StaticLabel(ITEM_BANNER, 400.0f, 67.0f, 0, " ");

    for (int i = 0; i < TICKER_SLOTS; ++i) {
        g_abTickerBusy[i] = 0;
        g_afTickerX[i] = 800.0f;
        StaticLabel(ITEM_TICKER_FIRST + i, 400.0f, 89.0f, 1, " ");
    }
    MATCH_SINK(pfnClearMessageFlags);

    // The logo borrows the level's loaded picture; the buttons load their own.
    Picture(ITEM_LOGO, 637.0f, 7.0f, 160, 56, "textures\\slogo.tga", (uint16_t)SPRITE_FLAG_BORROW);
    MakeUnclickable(ITEM_LOGO);
    Picture(ITEM_END_TURN_PICTURE, 700.0f, 529.0f, 128, 36, "textures\\endturn.tga", 0);
    SetLabel(ITEM_END_TURN_CAPTION, 700.0f, 564.0f, 1, GetText(408), ALIGN_LEFT);
    Picture(ITEM_PASS_PICTURE, 700.0f, 409.0f, 128, 37, "textures\\pass.tga", 0);
    SetLabel(ITEM_PASS_BUTTON_CAPTION, 721.0f, 444.0f, 1, GetText(409), ALIGN_LEFT);
    Picture(ITEM_OPTIONS_PICTURE, 700.0f, 469.0f, 128, 37, "textures\\options.tga", 0);
    SetLabel(ITEM_OPTIONS_CAPTION, 711.0f, 504.0f, 1, GetText(410), ALIGN_LEFT);
    Picture(ITEM_SUB_BUTTON_PICTURE, 700.0f, 349.0f, 128, 37, "textures\\sub.tga", 0);
    MakeUnclickable(ITEM_SUB_BUTTON_PICTURE);
    SetLabel(ITEM_SUB_BUTTON_CAPTION, 687.0f, 384.0f, 1, GetText(411), ALIGN_LEFT);
    HideSprite(ITEM_SUB_BUTTON_CAPTION);
    HideSprite(ITEM_SUB_BUTTON_PICTURE);

    // The chat belongs to the network match only.
    StaticLabel(ITEM_CHAT_LINE, 3.0f, CHAT_LINE_Y, CHAT_FONT, GetText(412));
    StaticLabel(ITEM_CHAT_PROMPT, 3.0f, CHAT_ENTRY_Y, CHAT_FONT, GetText(413));
    StaticLabel(ITEM_CHAT_ENTRY, 59.0f, CHAT_ENTRY_Y, CHAT_FONT, " ");
    for (int item : {ITEM_CHAT_LINE, ITEM_CHAT_PROMPT, ITEM_CHAT_ENTRY}) {
        if (g_bNetworkGame)
            ShowStatic(item);
        else
            HideSprite(item);
    }
    ResetChat();

    if (g_MatchScreenHooks.pfnCreateMatchPanels)
        g_MatchScreenHooks.pfnCreateMatchPanels();
    MatchSceneInit();
    g_bScene3D = 1;   // the renderer draws the match scene
    ResetMatchClocks();

    if (g_bLoadOnStart) {
        // A slot number from another screen is checked before a file name is made of it.
        if (g_iLoadSlot >= 0 && g_iLoadSlot <= 9) {
            if (g_MatchScreenHooks.pfnLoadGame && !g_MatchScreenHooks.pfnLoadGame(g_iLoadSlot))
                DebugPrintf("Match: saved game %d could not be loaded; a new match starts\n", g_iLoadSlot);
        } else {
            DebugPrintf("Match: saved-game slot %d is out of range; a new match starts\n", g_iLoadSlot);
        }
        g_bLoadOnStart = 0;
        MATCH_SINK(pfnLoadKitTextures);
        if (g_MatchScreenHooks.pfnApplyNumberTextures)
            g_MatchScreenHooks.pfnApplyNumberTextures();
    }
    MATCH_SINK(pfnShowScore);

    StaticLabel(ITEM_PEER_LEFT, 400.0f, 1.0f, 1, GetText(415), ALIGN_CENTRE);
    HideSprite(ITEM_PEER_LEFT);

    // The guest does not plan first.
    if (g_bNetworkGame && !g_bIsHost) {
        HideSprite(ITEM_OPTIONS_CAPTION);
        HideSprite(ITEM_END_TURN_CAPTION);
        SetClickable(ITEM_OPTIONS_PICTURE, 0);
        SetClickable(ITEM_END_TURN_PICTURE, 0);
        SinkShowButtonPair(ITEM_PASS_BUTTON_CAPTION, 0);
    }

    if (g_bNetworkGame) {
        g_bSharedRandom = 1;
        if (g_bIsHost)
            SeedSharedRandom();
    } else {
        g_bSharedRandom = 0;
    }

    g_bInMatch = 1;
    g_bMatchRunning = 1;
    PlayMusic(SND_CROWD, true);
    return 0;
}
