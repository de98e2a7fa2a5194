/*
 * Builds the known state that the frontend tests start from. SetUp fixes the time zone, enters a
 * temporary folder, puts the save and kit paths in it, loads the texts and then lets
 * SetUpValidGame overwrite the match and competition globals. Those globals outlive each test, so
 * a test may change them freely, and one that needs the starting state again part-way calls
 * SetUpValidGame itself. TearDown gives up only the folder; the globals keep their last values
 * until the next SetUp.
 */
#include "frontend_fixture.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "Game/frontend/save_slots.h"
#include "Game/frontend/saved_games.h"
#include "Game/frontend/squad_editor.h"
#include "Game/frontend/squad_rules.h"
#include "Game/match/match_save_links.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/squads.h"
#include "engine/core/model_instance.h"
#include "engine/core/random.h"
#include "engine/core/texts.h"

void LoadFixtureTexts()
{
    // Built on the first call and kept for the life of the program, so the bytes handed to the
    // loader stay valid afterwards.
    static std::string s_file;
    if (s_file.empty()) {
        for (int i = 0; i < 1000; ++i) {
            std::string t = "T" + std::to_string(i);
            switch (i) {
            case 382: t = "Empty"; break;
            case 383: t = "%s, %s"; break;
            case 384: t = "Friendly"; break;
            case 385: t = "%s, %s"; break;
            case 386: t = "Cup"; break;
            case 387: t = "%s, %s"; break;
            case 388: t = "League"; break;
            case 401: t = "Not saved: %s"; break;
            case 402: t = "Empty team"; break;
            default: break;
            }
            // One line per text: 386 gives t386 "Cup", and 0 gives t0 "T0".
            s_file += "t" + std::to_string(i) + " \"" + t + "\"\n";
        }
    }
    InitTextResources();
    LoadTextResourceFromMemory(s_file.data(), s_file.size(), "fixture");
}

void ListFixtureKits()
{
    const char* names[] = {"kitbbpb.tga", "kitwwpw.tga", "kitrwpr.tga"};
    SetKitList(names, 3);
}

static time_t FixedClock() { return 86400 * 365 + 3600 * 13 + 60 * 7 + 9; }   // Fri Jan  1 13:07:09 1971

void SetUpValidGame()
{
    SeedRandom(1234);
    // Clearing first leaves every field not set below at zero, whatever the test before left
    // there.
    std::memset(g_aPlayer, 0, sizeof g_aPlayer);
    std::memset(&g_Ball, 0, sizeof g_Ball);
    std::memset(g_aModelInstances, 0, sizeof g_aModelInstances);
    for (int p = 0; p < MATCH_PLAYERS; ++p) {
        MatchPlayer& r = g_aPlayer[p];
        r.m_iModel = p;
        r.m_iNumberModel = FIXTURE_NUMBER_MODEL + p;
        // Many values depend on p, so a record read from the wrong place shows: player 4 has
        // stamina 86 and formation x 24.
        r.m_fStamina = 90.0f - p;
        r.m_fStaminaCap = 100.0f;
        r.m_iSquadSlot = p % TEAM_SIZE;
        r.m_iRole = p % TEAM_SIZE == 0 ? ROLE_GOALKEEPER : ROLE_DEFENDER;
        r.m_iSide = p % 3 == 0 ? SIDE_CENTRE : SIDE_LEFT;
        r.m_fFormationX = 20.0f + p;
        r.m_fFormationZ = 30.0f;
        r.m_abReserved212[5] = (uint8_t)(7 + p);   // reserved bytes must travel as found
        r.m_abReserved200[1] = 3;
        std::snprintf(r.m_szName, sizeof r.m_szName, "P%d", p);
        ModelInstance& m = g_aModelInstances[p];
        m.m_vPos = D3DXVECTOR3(10.0f + p, 0.0f, 20.0f + p);
        m.m_vRot.y = 0.1f * p;
        // Each player animates in one slot of twelve and the others stay zero: player 13 uses slot
        // 1, with frame 13 and time 0.13.
        m.m_iMorphSlot = p % 12;
        m.m_aiFrame[p % 12] = p;
        m.m_afBlend[p % 12] = 0.5f;
        m.m_afTime[p % 12] = 0.01f * p;
    }
    g_Ball.m_iModel = FIXTURE_BALL_MODEL;
    g_Ball.m_iMarkerModel = FIXTURE_BALL_MARKER;
    g_Ball.m_fPickupRadius = 0.13f;
    g_aModelInstances[FIXTURE_BALL_MODEL].m_vPos = D3DXVECTOR3(59.47f, BALL_REST_HEIGHT, 42.08f);
    g_iPossession = POSSESSION_A;
    g_iPhase = PHASE_B_PLANS;
    g_iMatchState = STATE_OPEN_PLAY;
    g_iHalf = 1;
    g_iKickOffPhase = 0;
    g_iClockMinutes = 12;
    g_iClockSeconds = 35;
    g_iSelectedPlayer = 9;
    g_iBallOwner = 10;
    g_iKeepAwayFirst = 11;
    g_iKeepAwayEnd = 22;
    g_iGameMode = 1;
    g_iHumanPlayers = 1;
    g_iMinutesPerHalf = 10;
    g_iCupRound = 2;
    g_iLeagueRound = 0;
    g_aiAbilityPoints[0] = 35;
    g_aiAbilityPoints[1] = 120;
    std::memset(g_aLeagueTable, 0, sizeof g_aLeagueTable);
    for (int r = 0; r < LEAGUE_TEAMS; ++r) {
        g_aLeagueTable[r].m_iPosition = r;
        std::snprintf(g_aLeagueTable[r].m_szTeamName, LEAGUE_TEAM_NAME_SIZE, "Club %d", r);
    }
    CreateDefaultTeams();
    // Set after the default teams are made, so these names stand whatever that call wrote.
    std::strcpy(g_aszTeamName[0], "Harriers");
    std::strcpy(g_aszTeamName[1], "Rovers");
    ListFixtureKits();
    g_aiTeamKit[0] = 0;
    g_aiTeamKit[1] = 2;
    g_iEditTeam = 0;
    g_MatchSaveLinks = MatchSaveLinks{};
    // Tests may swap the clock or leave slots marked as failed; both are put back here so that
    // neither reaches the next test.
    g_pfnSaveClock = FixedClock;
    std::memset(g_abSaveFailed, 0, sizeof g_abSaveFailed);
}

void FrontendTest::SetUp()
{
    // The save header holds the time as text, so the zone must be fixed before a test compares it
    // with 13:07:09.
    setenv("TZ", "UTC", 1);
    tzset();
    m_pCwd = new TempCwd();
    // These paths are relative, so they must come after TempCwd has been made.
    std::filesystem::create_directories("saves");
    std::filesystem::create_directories("kit");
    for (const char* k : {"kit/kitbbpb.tga", "kit/kitwwpw.tga", "kit/kitrwpr.tga"})
        TempCwd::Write(k, "x");
    LoadFixtureTexts();
    SetUpValidGame();
}

void FrontendTest::TearDown()
{
    delete m_pCwd;
    m_pCwd = nullptr;
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::string s = TempCwd::Read(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    TempCwd::Write(path, std::string(bytes.begin(), bytes.end()));
}
