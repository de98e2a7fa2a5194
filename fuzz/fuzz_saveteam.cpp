// fuzz-libs: kfrontend
// The team-file reader: any bytes. A refused file must leave the transfer area as it was; an
// accepted one, written and read again, must come out the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Game/frontend/saved_teams.h"
#include "Game/frontend/squad_editor.h"
#include "Game/frontend/squad_rules.h"

namespace {

std::vector<uint8_t> Area()
{
    std::vector<uint8_t> b(SAVED_TEAM_BYTES);
    WriteSavedTeam(0, b.data());
    b.erase(b.begin(), b.begin() + SAVE_HEADER_BYTES);   // the header is made anew on every write
    return b;
}

time_t Clock() { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_pfnSaveClock = Clock;
    const char* kits[] = {"kitbbpb.tga", "kitwwpw.tga", "kitrwpr.tga"};
    SetKitList(kits, 3);
    std::memset(g_aTeamFileSquad, 0, sizeof g_aTeamFileSquad);
    std::strcpy(g_szTeamFileName, "Before");
    g_iTeamFileKit = 1;
    const std::vector<uint8_t> before = Area();
    if (!ReadSavedTeam(data, size)) {
        if (Area() != before)
            __builtin_trap();
        return 0;
    }
    std::vector<uint8_t> once(SAVED_TEAM_BYTES);
    WriteSavedTeam(0, once.data());
    if (!ReadSavedTeam(once.data(), once.size()))
        __builtin_trap();
    std::vector<uint8_t> twice(SAVED_TEAM_BYTES);
    WriteSavedTeam(0, twice.data());
    if (once != twice)
        __builtin_trap();
    return 0;
}
