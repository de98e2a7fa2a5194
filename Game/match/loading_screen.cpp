// The loading screen. The level lists are loaded one file a frame by the screen's own update
// handler, so the window keeps drawing and pumping its messages while the progress line grows;
// the load counters are those of the level-list loader (two units a name: the file, then its
// device copy). After the lists the two kits go onto the player textures, one a frame.
#include "Game/match/loading_screen.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/core/format.h"
#include "engine/core/mesh.h"
#include "engine/core/random.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "engine/scene3d.h"
#include "engine/screens.h"
#include "Game/match/match_hud.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_state.h"
#include "Game/multi/net_game.h"
#include "platform/win/debug.h"

float g_fLoadingTime = 0.0f;
float g_fLoadingCountdown = LOADING_COUNTDOWN;
uint8_t g_bLoadingDone = 0;
int32_t g_iLoadingBusy = 0;
uint8_t g_bPeerLoaded = 0;

namespace {

const char* const kLevelLists[2] = {"level\\e_mesh.txt", "level\\e_tex.txt"};
constexpr int LEVEL_LISTS = 2;
constexpr int PROGRESS_BUF = 256;

enum LoadStage { STAGE_IDLE, STAGE_FILES, STAGE_DEVICE_COPIES, STAGE_KITS, STAGE_DONE };

// The load pass in progress: the names of both lists (read by the count pass, so a list that
// changes on disk meanwhile cannot upset the counters) and where the pass stands.
struct LoadPass {
    std::vector<std::string> names[LEVEL_LISTS];
    int list = 0;
    size_t next = 0;
    int slot = 0;
    int kit = 0;
    LoadStage stage = STAGE_IDLE;
};
LoadPass s_Pass;
float s_fErrorTime = 0.0f;

void SetCursorSpriteVisible(bool bVisible)
{
    if (GameAppExists() && g_App.m_apCursorSprites[0])
        g_App.m_apCursorSprites[0]->m_bVisible = bVisible ? 1 : 0;
}

void ShowStatusText(int textId)
{
    SetLabelText(ITEM_LOADING_STATUS, GetText(textId));
    CentreLabelAt(ITEM_LOADING_STATUS, 400.0f);
    ShowStatic(ITEM_LOADING_STATUS);
}

void EnterMatch()
{
    g_bLoadingDone = 1;
    SwitchScreen(SCREEN_MATCH);
}

// The error stays on the screen for a moment; then the main menu.
void WaitAfterLoadError(float dt)
{
    s_fErrorTime += dt;
    if (s_fErrorTime >= LOADING_ERROR_WAIT)
        SwitchScreen(SCREEN_MAINMENU);
}

void FailLoad(const char* list)
{
    DebugPrintf("Loading: the level list %s is missing or names no files; the match cannot start\n", list);
    ShowStatusText(LOADING_ERROR_TEXT);
    SetCursorSpriteVisible(true);
    // The other machine would wait for our ready for ever: the session ends here.
    if (g_bNetSessionOpen)
        StopMultiplayer();
    g_bNetworkGame = 0;
    s_fErrorTime = 0.0f;
    SetUpdateHandler(WaitAfterLoadError);
}

// A file the level list names could not be read: without it (the players' model, a texture of
// the stadium) the match would be played with pieces missing, so the game says which file and
// ends, as it does for any data it cannot do without.
void FailLevelFile(const char* name)
{
    s_Pass.stage = STAGE_IDLE;
    g_iLoadingBusy = 0;
    SetUpdateHandler(nullptr);
    if (g_bNetSessionOpen)
        StopMultiplayer();
    g_bNetworkGame = 0;
    if (GameAppExists())
        g_App.ShowErrorBox(NoteMissingMedia(name), MSGERR_APPMUSTEXIT);
}

void EndPass()
{
    s_Pass.stage = STAGE_DONE;
    if (GameAppExists())
        g_App.m_bLoadComplete = 1;
    if (g_iLoadingBusy > 0)
        g_iLoadingBusy -= 1;
}

}  // namespace

int LoadingProgress(int32_t done, int32_t total)
{
    if (total <= 0)
        return 100;
    const double p = (double)done / ((double)total / 100.0);
    if (!(p < 99.0))
        return 100;   // 99 and above, and anything not a number
    return p <= 0.0 ? 0 : (int)p;
}

void FormatLoadingProgress(char* out, size_t cap, int percent)
{
    if (cap == 0)
        return;
    if (percent < 0)
        percent = 0;
    if (percent > 100)
        percent = 100;
    FormatText(out, cap, GetText(15), percent);
    size_t len = std::strlen(out);
    for (int i = 0; i < percent && len + 1 < cap; ++i)
        out[len++] = '.';
    out[len] = 0;
}

int ShowLoadingScreen()
{
    g_bLoadingDone = 0;
    // A pass left unfinished by an earlier loading screen advanced only in that screen's frames:
    // it is over, and must not hold this one up.
    g_iLoadingBusy = 0;
    s_Pass.stage = STAGE_IDLE;
    if (GameAppExists()) {
        g_App.m_bLoadComplete = 0;   // nothing of this load is in yet
        g_App.ShowBackground("interface\\loading.jpg");
    }
    UseWhiteText();
    SetPlainLabel(ITEM_LOADING_PROGRESS, 15.0f, 520.0f, 0, GetText(12), 0);
    SetPlainLabel(ITEM_LOADING_STATUS, 315.0f, 490.0f, 0, GetText(13), 0);
    DisableButton(ITEM_LOADING_PROGRESS);
    DisableButton(ITEM_LOADING_STATUS);
    SetCursorSpriteVisible(false);
    g_bScreenReady = 1;
    g_bPeerLoaded = 0;
    SetEventHandler(OnLoadingEvent);
    SetUpdateHandler(StartLevelLoad);
    return 0;
}

void StartLevelLoad(float dt)
{
    g_fLoadingTime += dt;
    if (g_fLoadingTime < LOADING_FIRST_WAIT)
        return;
    if (!GameAppExists())
        return;
    SetUpdateHandler(nullptr);

    // The count pass: both lists must name files, or there is no match to load.
    g_App.m_iLoadUnitsTotal = 0;
    g_App.m_iLoadListsLeft = LEVEL_LISTS;
    for (int i = 0; i < LEVEL_LISTS; ++i) {
        s_Pass.names[i].clear();
        if (!ReadLevelListNames(kLevelLists[i], &s_Pass.names[i]) || s_Pass.names[i].empty()) {
            s_Pass.stage = STAGE_IDLE;
            FailLoad(kLevelLists[i]);
            return;
        }
        g_App.m_iLoadUnitsTotal += 2 * (int32_t)s_Pass.names[i].size();
    }

    g_App.m_bLoaderGo = 1;
    g_iLoadingBusy += 1;
    g_App.m_bLoadComplete = 0;
    g_App.m_iLoadUnitsDone = 0;
    SetUpdateHandler(UpdateLoadingProgress);
    LoaderThreadProc();
    UpdateLoadingProgress(dt);   // the first file goes on this frame
}

void LoaderThreadProc()
{
    g_nMeshCount = 0;   // the level fills the mesh table from slot 0
    s_Pass.list = 0;
    s_Pass.next = 0;
    s_Pass.slot = 0;
    s_Pass.kit = 0;
    s_Pass.stage = STAGE_FILES;
}

bool LoadNextLevelFile()
{
    while (s_Pass.stage != STAGE_DONE && s_Pass.stage != STAGE_IDLE) {
        switch (s_Pass.stage) {
        case STAGE_FILES: {
            const std::vector<std::string>& names = s_Pass.names[s_Pass.list];
            if (s_Pass.next < names.size()) {
                const std::string& name = names[s_Pass.next++];
                if (!name.empty() && !LoadLevelListName(name.c_str())) {
                    FailLevelFile(name.c_str());
                    return false;
                }
                return true;
            }
            // The end of a list; after the last one, the device copies.
            if (GameAppExists() && g_App.m_iLoadListsLeft > 0)
                g_App.m_iLoadListsLeft -= 1;
            s_Pass.next = 0;
            if (++s_Pass.list >= LEVEL_LISTS)
                s_Pass.stage = STAGE_DEVICE_COPIES;
            break;
        }
        case STAGE_DEVICE_COPIES:
            while (s_Pass.slot < MAX_MESHES) {
                if (RestoreLevelSlot(s_Pass.slot++))
                    return true;
            }
            s_Pass.stage = STAGE_KITS;
            break;
        case STAGE_KITS:
            // Only a pair of listed kits dresses the teams (LoadKitTextures' rule).
            if (s_Pass.kit < 2 && IsValidKit(g_aiTeamKit[0]) && IsValidKit(g_aiTeamKit[1])) {
                ApplyKit(s_Pass.kit++);
                return true;
            }
            EndPass();
            return false;
        default:
            break;
        }
    }
    return false;
}

void UpdateLoadingProgress(float)
{
    if (!GameAppExists())
        return;
    if (g_iLoadingBusy > 0 && s_Pass.stage != STAGE_DONE)
        LoadNextLevelFile();

    char line[PROGRESS_BUF];
    FormatLoadingProgress(line, sizeof(line), LoadingProgress(g_App.m_iLoadUnitsDone, g_App.m_iLoadUnitsTotal));
    SetLabelText(ITEM_LOADING_PROGRESS, line);

    if (g_bLoadingDone || !g_App.m_bLoadComplete || g_iLoadingBusy > 0)
        return;

    if (g_bNetworkGame) {
        if (!g_bIsHost) {
            // The guest says so once and enters on the host's ready.
            if (!g_bPeerLoaded) {
                SendGameMessage(GAME_MSGID_READY);
                g_bPeerLoaded = 1;
            }
            return;
        }
        if (!g_bPeerLoaded)
            return;   // the host waits for the guest
        SendGameMessage(GAME_MSGID_READY);
    }

    g_fLoadingCountdown -= 0.5f * g_fSpeedScale;
    SetCursorSpriteVisible(true);
    if (g_fLoadingCountdown <= 0.0f)
        EnterMatch();
}

void OnLoadingEvent(int message)
{
    if (message != (int)WM_NETNOTIFY)
        return;
    switch (g_iEventParam) {
    case NETNOTE_PLAYERGONE:
        ShowStatusText(14);
        g_bNetworkGame = 0;
        if (g_bNetSessionOpen)
            StopMultiplayer();
        break;
    case NETNOTE_READY:
        if (!g_bNetSessionOpen)
            break;
        if (g_bIsHost) {
            g_bPeerLoaded = 1;
            break;
        }
        SetCursorSpriteVisible(true);
        // A ready before this machine has loaded (a faulty peer) must not start an empty match.
        if (g_iLoadingBusy == 0 && GameAppExists() && g_App.m_bLoadComplete && !g_bLoadingDone)
            EnterMatch();
        break;
    default:
        break;
    }
}
