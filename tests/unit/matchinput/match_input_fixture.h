// The match screen built on the null device with the shipped level, team A's first kick-off
// taken out of the way, a fixed camera over the pitch, and events handed to the input handler
// as the framework hands them (the mouse in layout pixels found through the camera).
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/app.h"
#include "engine/core/camera.h"
#include "engine/core/mathfn.h"
#include "engine/core/model_instance.h"
#include "engine/core/options.h"
#include "engine/core/random.h"
#include "engine/interface_items.h"
#include "engine/screens.h"
#include "Game/game_screens.h"
#include "Game/match/match_camera.h"
#include "Game/match/match_input.h"
#include "Game/match/match_markers.h"
#include "Game/match/match_screen.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_orders.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/movement.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/squads.h"
#include "Game/match/sim/turn_cycle.h"
#include "Game/multi/net_game.h"
#include "platform/win/wintypes.h"
#include "tests/support/driver.h"
#include "tests/support/level.h"

namespace matchinput {

// What the input sent to the other machine.
struct NetRecord {
    std::vector<int> orders;     // players of PLAYERORDERS messages
    std::vector<int> messages;   // other game message types
};
inline NetRecord g_Net;
inline void RecordOrders(int p) { g_Net.orders.push_back(p); }
inline bool RecordMessage(int type)
{
    g_Net.messages.push_back(type);
    return true;
}

// Ticker events shown.
inline std::vector<int> g_Ticker;

class MatchInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        DriverOptions o;
        o.registerScreens = RegisterGameScreens;
        ASSERT_TRUE(m_Driver.Start(o));
        ResetMatchSinks();
        g_bNetworkGame = 0;
        g_bIsHost = 0;
        g_iHumanPlayers = 1;
        g_iGameMode = 0;
        g_bLoadOnStart = 0;
        g_bDebugFixedStep = 0;
        g_Options.m_bOverheadView = 0;
        g_Options.m_bCameraBehindPlayer = 0;
        CreateDefaultTeams();
        CopySquadToPitch(0, 0);
        CopySquadToPitch(1, 1);
        LoadMatchLevelLists();
        SwitchScreen(SCREEN_MATCH);
        ASSERT_EQ(g_iScreen, SCREEN_MATCH);
        ASSERT_EQ(g_bSceneComplete, 1);
        g_Net = NetRecord{};
        g_Ticker.clear();
        m_pfnOrders = g_pfnSendPlayerOrders;
        m_pfnMessage = g_pfnSendMatchGameMessage;
        g_pfnSendPlayerOrders = RecordOrders;
        g_pfnSendMatchGameMessage = RecordMessage;
        g_MatchSinks.pfnShowMatchMessage = [](int e, int, int) { g_Ticker.push_back(e); };
        // The computer's and the network's steps of the turn cycle are not this test's.
        g_MatchSinks.pfnPlanComputerTurn = nullptr;
        g_MatchSinks.pfnExecuteQueuedPass = nullptr;
        g_MatchSinks.pfnSendTurnSync = nullptr;
        // Open play, team A planning, no kick-off pending, the ball at player 9's feet.
        g_bKickOffPending = 0;
        g_iPhase = PHASE_A_PLANS;
        g_iMatchState = STATE_OPEN_PLAY;
        OverPitchCamera();
    }
    void TearDown() override
    {
        g_bNetworkGame = 0;
        g_bIsHost = 0;
        g_bSharedRandom = 0;
        g_bDebugMode = 0;
        g_iDebugAccuracy = 0;
        g_iDebugTackle = 0;
        g_Options.m_bOverheadView = 0;
        g_pfnSendPlayerOrders = m_pfnOrders;
        g_pfnSendMatchGameMessage = m_pfnMessage;
        g_MatchScreenHooks = MatchScreenHooks{};
        ResetMatchSinks();
        m_Driver.Stop();
    }

    // High behind the near touchline, looking at the centre spot: the whole pitch in view.
    static void OverPitchCamera()
    {
        g_vEye = D3DXVECTOR3(59.47f, 80.0f, -20.0f);
        g_vLookAt = D3DXVECTOR3(59.47f, 0.0f, 42.08f);
        CameraSnapTargets();
    }

    static D3DXVECTOR3 Pos(int p) { return PlayerPos(p); }
    static void PutPlayer(int p, float x, float z)
    {
        ModelInstance* m = GetModelInstance(g_aPlayer[p].m_iModel);
        m->m_vPos = D3DXVECTOR3(x, 0.0f, z);
        MarkModelMoved(m);
        g_aPlayer[p].m_vDestination = m->m_vPos;
    }
    static void GiveBall(int p)
    {
        g_iBallOwner = g_iLastTouch = p + 1;
        PutBallAtFeet(p);
        g_Ball.m_vAim = BallPos();
        g_Ball.m_vDestination = BallPos();
    }

    // The mouse over a world point (through the camera) or at a pixel.
    static void MouseAt(float x, float z)
    {
        int px = 0, py = 0;
        ASSERT_TRUE(WorldToScreen(x, 0.0f, z, &px, &py)) << x << ", " << z;
        g_iMouseX = px;
        g_iMouseY = py;
    }
    static void Event(int message, int param = 0)
    {
        g_iEventParam = param;
        OnMatchEvent(message);
    }
    static void Key(int vk) { Event(WM_KEYDOWN, vk); }
    static void LeftDownAt(float x, float z) { MouseAt(x, z); Event(WM_LBUTTONDOWN); }
    static void LeftUp() { Event(WM_LBUTTONUP); }
    static void ClickAt(float x, float z) { LeftDownAt(x, z); LeftUp(); }
    static void MoveTo(float x, float z) { MouseAt(x, z); Event(WM_MOUSEMOVE); }
    static void MovePixel(int x, int y)
    {
        g_iMouseX = x;
        g_iMouseY = y;
        Event(WM_MOUSEMOVE);
    }

    static ModelInstance* Model(int index) { return GetModelInstance(index); }
    static bool Shown(int model) { return IsModelIndex(model) && GetModelInstance(model)->m_bVisible; }
    CSprite* Sprite(int i) { return g_App.m_apSprites[i]; }
    static bool ItemClickableForTest(int i)
    {
        const CSprite* s = g_App.m_apSprites[i];
        return s && s->IsLoaded() && s->m_bClickable;
    }

    GameDriver m_Driver;
    void (*m_pfnOrders)(int) = nullptr;
    bool (*m_pfnMessage)(int) = nullptr;
};

}  // namespace matchinput
