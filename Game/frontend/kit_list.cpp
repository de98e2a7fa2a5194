// The list of kit pictures: "kit\kit*.tga" in the data folder, sorted by name so that every
// machine and every scan gives the same indices, with the two default kits first.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Game/frontend/squad_rules.h"
#include "Game/match/sim/competition.h"
#include "platform/win/debug.h"
#include "platform/win/files.h"

namespace {

const char* const KIT_TEAM_A_DEFAULT = "kitbbpb.tga";
const char* const KIT_TEAM_B_DEFAULT = "kitwwpw.tga";

std::string Lower(std::string s)
{
    for (char& c : s)
        c = (char)std::tolower((unsigned char)c);
    return s;
}

bool IsKitName(const std::string& name)
{
    std::string l = Lower(name);
    return l.size() >= 7 && l.compare(0, 3, "kit") == 0 && l.compare(l.size() - 4, 4, ".tga") == 0;
}

int FindKit(const char* name)
{
    for (int i = 0; i < g_iKitCount && i < MAX_KITS; ++i)
        if (std::strcmp(g_aszKitFile[i], name) == 0)
            return i;
    return -1;
}

void SwapKits(int a, int b)
{
    char tmp[KIT_NAME_SIZE];
    std::memcpy(tmp, g_aszKitFile[a], KIT_NAME_SIZE);
    std::memcpy(g_aszKitFile[a], g_aszKitFile[b], KIT_NAME_SIZE);
    std::memcpy(g_aszKitFile[b], tmp, KIT_NAME_SIZE);
}

}  // namespace

void SetKitList(const char* const* names, int count)
{
    // Cleared whole, so no name of an earlier scan can come back.
    std::memset(g_aszKitFile, 0, sizeof g_aszKitFile);
    g_iKitCount = 0;
    for (int i = 0; i < count && g_iKitCount < MAX_KITS; ++i) {
        if (!names[i] || std::strlen(names[i]) >= (size_t)KIT_NAME_SIZE || !names[i][0])
            continue;
        std::strcpy(g_aszKitFile[g_iKitCount++], names[i]);
    }
}

void OrderDefaultKits()
{
    // Only among the listed kits: with one kit listed nothing is swapped past the count.
    int a = FindKit(KIT_TEAM_A_DEFAULT);
    if (a > 0)
        SwapKits(a, 0);
    int b = FindKit(KIT_TEAM_B_DEFAULT);
    if (b >= 0 && b != 1 && g_iKitCount > 1)
        SwapKits(b, 1);
}

namespace {

// Name order without case, then with it, so names differing only in case keep one order.
bool KitNameBefore(const std::string& x, const std::string& y)
{
    std::string lx = Lower(x), ly = Lower(y);
    return lx != ly ? lx < ly : x < y;
}

// The first MAX_KITS names in kit order.
void KeepFirstKits(std::vector<std::string>& found)
{
    std::sort(found.begin(), found.end(), KitNameBefore);
    if (found.size() > (size_t)MAX_KITS)
        found.resize(MAX_KITS);
}

}  // namespace

void ScanKitFiles()
{
    // However many pictures the folder holds, no more than twice the list's names are kept
    // while it is read.
    std::vector<std::string> found;
    size_t total = 0;
    std::error_code ec;
    std::filesystem::path dir = ResolveGamePath("kit");
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        if (!it->is_regular_file(fec))
            continue;
        std::string name = it->path().filename().string();
        if (!IsKitName(name) || name.size() >= (size_t)KIT_NAME_SIZE)
            continue;
        ++total;
        found.push_back(name);
        if (found.size() >= 2 * (size_t)MAX_KITS)
            KeepFirstKits(found);
    }
    KeepFirstKits(found);
    if (total > (size_t)MAX_KITS)
        DebugPrintf("Kits: %zu kit pictures, only the first %d are listed\n", total, MAX_KITS);
    std::vector<const char*> names;
    for (const std::string& s : found)
        names.push_back(s.c_str());
    SetKitList(names.data(), (int)names.size());
    OrderDefaultKits();
}

const char* KitPicturePath(int kit, char* out, int cap)
{
    if (!out || cap <= 0)
        return "";
    out[0] = 0;
    if (!IsValidKit(kit) || (int)std::strlen(g_aszKitFile[kit]) + 5 > cap)
        return out;
    std::strcpy(out, "kit\\");
    std::strcat(out, g_aszKitFile[kit]);
    return out;
}
