// The ticker, the panels, the kits and the number textures joined to the match screen: the
// simulation's sinks and the screen's hooks for panels and loaded games.
#include "Game/match/match_hud.h"

#include "Game/match/match_pieces.h"
#include "Game/match/match_screen.h"
#include "Game/match/sim/match_sinks.h"

void InstallMatchHudSinks()
{
    g_MatchSinks.pfnShowMatchMessage = ShowMatchMessage;
    g_MatchSinks.pfnClearMessageFlags = ClearMessageFlags;
    g_MatchSinks.pfnScrollMessages = ScrollMessages;
    g_MatchSinks.pfnShowInfoPanel = ShowInfoPanel;
    g_MatchSinks.pfnShowBenchPanel = ShowBenchPanel;
    g_MatchSinks.pfnHideBenchPanel = HideBenchPanel;
    g_MatchSinks.pfnFillBenchPanel = FillBenchPanel;
    g_MatchSinks.pfnRefreshInfoPanel = RefreshInfoPanel;
    g_MatchSinks.pfnLoadKitTextures = LoadKitTextures;
    g_MatchSinks.pfnApplyOptionalObjects = ApplyOptionalObjects;
    g_MatchScreenHooks.pfnCreateMatchPanels = CreateMatchPanels;
    g_MatchScreenHooks.pfnApplyNumberTextures = ApplyNumberTextures;
    g_MatchScreenHooks.pfnCycleKit = CycleKit;
}
