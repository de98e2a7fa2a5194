// Team files and screens 23 and 24.
#include "Game/frontend/saved_teams.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Game/frontend/squad_editor.h"
#include "Game/frontend/squad_rules.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_io.h"
#include "Game/match/sim/squads.h"
#include "engine/core/bytes.h"
#include "engine/core/texts.h"
#include "engine/screens.h"
#include "platform/win/debug.h"
#include "platform/win/files.h"

// Moves one side's name, squad and kit between slot files and the editor's transfer area, and runs
// the two slot screens. A save encodes the transfer area, which the editor fills beforehand, and
// writes it in one piece. A load decodes into staging variables, commits to the transfer area, and
// only then does the click handler copy it into the edited side. Both screens scan the slots
// before they are built, because the descriptions and used flags come from that scan.
char g_szSavedTeamError[160] = "";

namespace {

// Returns false so that a check can refuse and leave in one statement. A kit index of 40 that
// fails its check leaves "team file: bad kit (40)" in g_szSavedTeamError.
bool Refuse(const char* what, long value)
{
    std::string text = std::string("team file: bad ") + what + " (" + std::to_string(value) + ")";
    CopyName(g_szSavedTeamError, sizeof g_szSavedTeamError, text.c_str());
    DebugPrintf("%s; nothing loaded\n", g_szSavedTeamError);
    return false;
}

bool OnPitch(const SquadPlayer& p) { return IsFormationPlaceOnPitch(p.m_fFormationX, p.m_fFormationZ); }

}  // namespace

void WriteSavedTeam(int slot, uint8_t* out)
{
    // Clearing first gives any byte that no field writes a fixed value. The fields meet end to
    // end: player 15 starts at 284 + 15 * 288 = 4604 and ends at 4892, where the kit begins.
    std::memset(out, 0, SAVED_TEAM_BYTES);
    FillSaveHeader(&g_SaveHeader, slot, 0, 0);
    WriteSaveHeader(g_SaveHeader, out + SavedTeamOfs::Header);
    std::memcpy(out + SavedTeamOfs::Name, g_szTeamFileName, TEAM_NAME_LEN);
    for (int p = 0; p < SQUAD_SIZE; ++p)
        WriteSquadPlayer(g_aTeamFileSquad[p], out + SavedTeamOfs::Squad + SQUAD_PLAYER_BYTES * p);
    PutI32(out + SavedTeamOfs::Kit, g_iTeamFileKit);
}

bool ReadSavedTeam(const uint8_t* data, size_t size)
{
    // A null pointer is reported as size 0. The exact match here is what lets the later reads use
    // fixed offsets without further bounds checks.
    if (!data || size != SAVED_TEAM_BYTES)
        return Refuse("size", (long)(data ? size : 0));
    SaveHeader header;
    DecodeSaveHeader(data + SavedTeamOfs::Header, &header);
    if (header.m_bInMatch > 1 || header.m_iGameMode < 0 || header.m_iGameMode > 2)
        return Refuse("header", header.m_iGameMode);
    char name[TEAM_NAME_LEN];
    std::memcpy(name, data + SavedTeamOfs::Name, TEAM_NAME_LEN);
    if (!std::memchr(name, 0, TEAM_NAME_LEN))
        return Refuse("team name (no terminator)", 0);
    // Staging for the whole squad: if player 9 is bad, players 0 to 8 have been decoded here but
    // the transfer area still holds its old team. Being static, it is shared by all calls, so two
    // reads must not overlap.
    static SquadPlayer s_aSquad[SQUAD_SIZE];
    for (int p = 0; p < SQUAD_SIZE; ++p) {
        DecodeSquadPlayer(data + SavedTeamOfs::Squad + SQUAD_PLAYER_BYTES * p, &s_aSquad[p]);
        if (!ValidateSquadPlayer(s_aSquad[p]))
            return Refuse(g_szMatchIoError, p);
        if (!AreSquadValuesInRange(s_aSquad[p]))
            return Refuse("value beyond its column", p);
        if (s_aSquad[p].m_iSide == 1 || !OnPitch(s_aSquad[p]))
            return Refuse("side or formation", p);
    }
    // The index is checked against the kit list as it is now, so a file saved with a longer list
    // can be refused.
    int32_t kit = GetI32(data + SavedTeamOfs::Kit);
    if (!IsValidKit(kit))
        return Refuse("kit", kit);
    // Every check has passed and nothing below can fail, so the header, name, squad and kit change
    // together or not at all.
    g_SaveHeader = header;
    std::memcpy(g_szTeamFileName, name, TEAM_NAME_LEN);
    std::memcpy(g_aTeamFileSquad, s_aSquad, sizeof g_aTeamFileSquad);
    g_iTeamFileKit = kit;
    g_szSavedTeamError[0] = 0;
    return true;
}

int SaveTeamFile(int slot)
{
    char name[64];
    if (!SlotFileName(slot, "tem", name, sizeof name))
        return 0;
    uint8_t bytes[SAVED_TEAM_BYTES];
    WriteSavedTeam(slot, bytes);
    if (!WriteFileAtomic(name, bytes, sizeof bytes)) {
        DebugPrintf("Team file: slot %d could not be written; the old file is kept\n", slot);
        return 0;
    }
    return 1;
}

int LoadTeamFile(int slot)
{
    char name[64];
    if (!SlotFileName(slot, "tem", name, sizeof name))
        return 0;
    std::vector<uint8_t> bytes;
    bool bTooLong = false;
    if (!ReadWholeFile(name, bytes, SAVED_TEAM_BYTES + 1, &bTooLong)) {
        DebugPrintf("Team file: slot %d could not be opened\n", slot);
        return 0;
    }
    // An over-long file is passed on as 4,897 bytes, whatever was read, so the size check refuses
    // it before any field is decoded.
    return ReadSavedTeam(bytes.data(), bTooLong ? SAVED_TEAM_BYTES + 1 : bytes.size()) ? 1 : 0;
}

void ScanTeamSlots()
{
    for (int i = 0; i < SAVE_SLOTS; ++i) {
        char file[64];
        std::vector<uint8_t> bytes;
        g_abSlotUsed[i] = 0;
        // Only the header and name are read, so a slot can be listed as used and still be refused
        // when its squad or kit is checked on loading. A missing or shorter file gets text 402 and
        // stays unused.
        bool bRead = SlotFileName(i, "tem", file, sizeof file) &&
                     ReadWholeFile(file, bytes, SAVE_HEADER_BYTES + TEAM_NAME_LEN) &&
                     bytes.size() == SAVE_HEADER_BYTES + TEAM_NAME_LEN;
        if (!bRead) {
            std::snprintf(g_aszSlotText[i], SLOT_TEXT_SIZE, "%s", GetText(402));
            continue;
        }
        SaveHeader h;
        DecodeSaveHeader(bytes.data(), &h);
        char time[SAVE_TIME_SIZE];
        CopySaveTime(h, time);
        // At most 11 of the 12 name bytes are taken, so a name without a terminator cannot run on
        // past its field.
        std::string teamName((const char*)bytes.data() + SAVE_HEADER_BYTES,
                             strnlen((const char*)bytes.data() + SAVE_HEADER_BYTES, TEAM_NAME_LEN - 1));
        BlankControlCodes(teamName.data(), teamName.size());
        // Bounded: a name and a time text of any length fit the description's field.
        CopyName(g_aszSlotText[i], SLOT_TEXT_SIZE, (teamName + " " + time).c_str());
        g_abSlotUsed[i] = 1;
    }
}

void RefreshTeamSlots()
{
    ScanTeamSlots();
    ShowSlotDescriptions();
}

// ---- Screens 23 and 24 -------------------------------------------------------------------------

static void BackToSquadEditor()
{
    // Must be set before the switch: the editor looks at it while building and would otherwise
    // clear its network flags.
    g_bSquadReturning = 1;
    SwitchScreen(SCREEN_SQUAD);
}

int ShowSaveTeamScreen()
{
    SetEventHandler(OnSaveTeamEvent);
    ScanTeamSlots();
    BuildSlotScreen({393, 394, 395, 396}, 43.0f, 143.0f);
    return 0;
}

void OnSaveTeamEvent(int message)
{
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONUP) {
        HoverSlotItems(false);
    } else if (message == WM_LBUTTONDOWN) {
        int item = HitTestSpriteRange(SLOT_ITEM_FIRST, SLOT_ITEM_BACK);
        if (item == SLOT_ITEM_BACK) {
            BackToSquadEditor();
        } else if (item) {
            bool bSaved = SaveTeamFile(item - SLOT_ITEM_FIRST) != 0;
            RefreshTeamSlots();
            ShowSlotMessage(bSaved ? 0 : TEXT_TEAM_NOT_SAVED);
        }
    } else if (message == WM_NETNOTIFY) {
        LatchSquadNotice(g_iEventParam);
    }
}

int ShowLoadTeamScreen()
{
    SetEventHandler(OnLoadTeamEvent);
    ScanTeamSlots();
    BuildSlotScreen({397, 398, 399, 400}, 43.0f, 143.0f);
    return 0;
}

void OnLoadTeamEvent(int message)
{
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONUP) {
        HoverSlotItems(true);
    } else if (message == WM_LBUTTONDOWN) {
        int item = HitTestSpriteRange(SLOT_ITEM_FIRST, SLOT_ITEM_BACK);
        if (item == SLOT_ITEM_BACK) {
            // Clicks on unused slots are ignored. After a failed load the screen stays up and the
            // edited side is unchanged.
            BackToSquadEditor();
        } else if (item && g_abSlotUsed[item - SLOT_ITEM_FIRST]) {
            // The team file's kit index refers to the kit list of this screen's editor.
            if (!LoadTeamFile(item - SLOT_ITEM_FIRST)) {
                ShowSlotMessage(TEXT_TEAM_NOT_LOADED);
                return;
            }
            const int team = g_iEditTeam == 1 ? 1 : 0;
            CopyName(g_aszTeamName[team], TEAM_NAME_LEN, g_szTeamFileName);
            std::memcpy(g_aSquad[team], g_aTeamFileSquad, sizeof g_aTeamFileSquad);
            g_aiTeamKit[team] = g_iTeamFileKit;
            BackToSquadEditor();
        }
    } else if (message == WM_NETNOTIFY) {
        LatchSquadNotice(g_iEventParam);
    }
}
