/*
 * Puts the match simulation's global state into a known position before each test and replaces its
 * outgoing calls with lambdas that record into g_SinkLog. SetUp clears the records, links players
 * to models, places everyone, then sets the match globals, texts and sinks. Tests then move
 * players or the ball with the Place helpers and read the log.
 */
#include "records_fixture.h"

#include <cstring>
#include <string>

#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/squads.h"
#include "Game/match/sim/substitutions.h"
#include "engine/core/model_instance.h"
#include "engine/core/options.h"
#include "engine/core/random.h"
#include "engine/core/texts.h"

SinkLog g_SinkLog;

void LoadNumberedTexts()
{
    // Built on the first call and kept for later tests; entry 7 is the line t7 "T7".
    static std::string s_file;
    if (s_file.empty()) {
        for (int i = 0; i < 1000; ++i)
            s_file += "t" + std::to_string(i) + " \"T" + std::to_string(i) + "\"\n";
    }
    InitTextResources();
    LoadTextResourceFromMemory(s_file.data(), s_file.size(), "numbered");
}

// One shared list keeps the order between different sinks; sounds, messages, labels and
// substitutions have lists of their own.
static void RecordCall(const std::string& s) { g_SinkLog.calls.push_back(s); }

static void InstallSinks()
{
    MatchSinks s{};
    s.pfnPlaySound = [](int id) { g_SinkLog.sounds.push_back(id); };
    s.pfnShowMatchMessage = [](int e, int a, int b) { g_SinkLog.messages.push_back({e, a, b}); };
    s.pfnSetLabelText = [](int sprite, const char* t) {
        g_SinkLog.labels.push_back(std::to_string(sprite) + ":" + t);
    };
    s.pfnShowButton = [](int sp) { RecordCall("show " + std::to_string(sp)); };
    s.pfnHideSprite = [](int sp) { RecordCall("hide " + std::to_string(sp)); };
    s.pfnSetClickable = [](int sp, uint8_t b) {
        RecordCall("click " + std::to_string(sp) + "=" + std::to_string(b));
    };
    s.pfnShowInfoPanel = [](int size) { RecordCall("info " + std::to_string(size)); };
    s.pfnShowBenchPanel = []() { RecordCall("bench show"); };
    s.pfnHideBenchPanel = []() { RecordCall("bench hide"); };
    s.pfnFillBenchPanel = []() { RecordCall("bench fill"); };
    s.pfnPlaceNumberMarker = [](int p, uint8_t f) {
        RecordCall("number " + std::to_string(p) + "," + std::to_string(f));
    };
    s.pfnSendSubstitution = [](int p, int slot) { g_SinkLog.sentSubs.push_back({p, slot}); };
    g_MatchSinks = s;
}

void PitchTest::PlacePlayer(int p, float x, float z, float y)
{
    // The position lives in the model instance, so m_iModel must be set first. Arguments come as
    // x, z, y but the vector takes x, y, z.
    g_aModelInstances[g_aPlayer[p].m_iModel].m_vPos = D3DXVECTOR3(x, y, z);
}

void PitchTest::PlaceBall(float x, float z, float y)
{
    g_aModelInstances[g_Ball.m_iModel].m_vPos = D3DXVECTOR3(x, y, z);
}

void PitchTest::ParkAll()
{
    // Spread out along the middle of the pitch, each at a distinct point.
    for (int p = 0; p < MATCH_PLAYERS; ++p)
        PlacePlayer(p, 40.0f + p, 10.0f + 2.0f * p);
}

void PitchTest::SetUp()
{
    // Clearing by memset requires these records to stay trivially copyable.
    memset(g_aPlayer, 0, sizeof(g_aPlayer));
    memset(&g_Ball, 0, sizeof(g_Ball));
    memset(g_aModelInstances, 0, sizeof(g_aModelInstances));
    for (int p = 0; p < MATCH_PLAYERS; ++p) {
        // Model index equals player index; the destination loop below relies on it.
        g_aPlayer[p].m_iModel = p;
        g_aPlayer[p].m_iNumberModel = NUMBER_MODEL_BASE + p;
        g_aPlayer[p].m_fStamina = 100.0f;
        g_aPlayer[p].m_fStaminaCap = 100.0f;
        g_aPlayer[p].m_iSquadSlot = p < TEAM_SIZE ? p : p - TEAM_SIZE;
        g_aPlayer[p].m_afAttribute[ATTR_FITNESS] = 70.0f;
    }
    g_Ball.m_iModel = BALL_MODEL;
    ParkAll();
    PlaceBall(PITCH_CENTRE_X, PITCH_CENTRE_Z);
    // Must follow ParkAll. PlacePlayer leaves the destination alone, so a test that moves a player
    // may need to set it.
    for (int p = 0; p < MATCH_PLAYERS; ++p)
        g_aPlayer[p].m_vDestination = g_aModelInstances[p].m_vPos;

    // Indexed by team number, 1 or 2; value 0 is the low-x end.
    g_aiGoalTeam[0] = 0;
    g_aiGoalTeam[1] = 0;
    g_aiGoalTeam[2] = 1;
    g_iMatchState = STATE_OPEN_PLAY;
    g_iPhase = PHASE_A_PLANS;
    g_iPossession = 0;
    // Stored as player index plus one, so 0 means nobody and player 8 is 9.
    g_iLastTouch = 0;
    g_iBallOwner = 0;
    g_iSelectedPlayer = 9;
    g_iHumanPlayers = 1;
    g_bIsHost = 0;
    g_bNetworkGame = 0;
    g_bSharedRandom = 0;
    g_iMinutesPerHalf = 45;
    ResetMatchClock();
    ResetSubstitutions();
    g_iSavedPanelSize = 0;
    g_Options.m_iInfoPanelSize = 1;
    for (int s = 0; s < SQUAD_SIZE; ++s)
        g_aiNumberTexture[s] = 700 + s;
    SeedRandom(12345);
    LoadNumberedTexts();
    // Cleared after the resets, so the log starts empty for the test body.
    g_SinkLog = SinkLog{};
    InstallSinks();
}

void PitchTest::TearDown()
{
    g_MatchSinks = MatchSinks{};
    g_bNetworkGame = 0;
    g_bSharedRandom = 0;
}
