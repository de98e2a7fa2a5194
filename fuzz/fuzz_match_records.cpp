// fuzz-libs: kmatchsim
// The match and squad record readers (saved games, saved teams, game messages). The first byte
// picks the reader, the rest is the record. An accepted record must write back to exactly the
// bytes read; a refused one must leave the tables as they were.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Game/match/sim/match_io.h"

namespace {

// Everything the readers may touch, as bytes.
std::vector<uint8_t> Snapshot()
{
    std::vector<uint8_t> s(MATCH_PLAYERS_BYTES + MATCH_BALL_BYTES + SQUAD_TABLE_BYTES +
                           TEAM_NAMES_BYTES);
    uint8_t* p = s.data();
    WriteAllMatchPlayers(p);
    p += MATCH_PLAYERS_BYTES;
    WriteBall(p);
    p += MATCH_BALL_BYTES;
    WriteSquadTable(p);
    p += SQUAD_TABLE_BYTES;
    WriteTeamNames(p);
    return s;
}

void Check(bool ok) { if (!ok) __builtin_trap(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int which = data[0] % 9;
    const uint8_t* rec = data + 1;
    const size_t n = size - 1;
    std::vector<uint8_t> before = Snapshot();
    std::vector<uint8_t> out(SQUAD_TABLE_BYTES);
    bool accepted = false;
    switch (which) {
    case 0: {
        MatchPlayer r;
        memset(&r, 0, sizeof(r));
        if ((accepted = ReadMatchPlayer(rec, n, &r))) {
            WriteMatchPlayer(r, out.data());
            Check(memcmp(out.data(), rec, MATCH_PLAYER_BYTES) == 0);
            Check(memchr(r.m_szName, 0, sizeof(r.m_szName)) != nullptr);
            Check(r.m_iSquadSlot >= 0 && r.m_iSquadSlot < SQUAD_SIZE);
        }
        break;
    }
    case 1: {
        MatchBall r{};
        if ((accepted = ReadMatchBall(rec, n, &r))) {
            WriteMatchBall(r, out.data());
            Check(memcmp(out.data(), rec, MATCH_BALL_BYTES) == 0);
        }
        break;
    }
    case 2: {
        SquadPlayer r;
        memset(&r, 0, sizeof(r));
        if ((accepted = ReadSquadPlayer(rec, n, &r))) {
            WriteSquadPlayer(r, out.data());
            Check(memcmp(out.data(), rec, SQUAD_PLAYER_BYTES) == 0);
        }
        break;
    }
    case 3: {
        PlayerStats r{};
        if ((accepted = ReadPlayerStats(rec, n, &r))) {
            WritePlayerStats(r, out.data());
            Check(memcmp(out.data(), rec, PLAYER_STATS_BYTES) == 0);
        }
        break;
    }
    case 4:
        if ((accepted = ReadAllMatchPlayers(rec, n))) {
            WriteAllMatchPlayers(out.data());
            Check(memcmp(out.data(), rec, MATCH_PLAYERS_BYTES) == 0);
        }
        break;
    case 5:
        if ((accepted = ReadBall(rec, n))) {
            WriteBall(out.data());
            Check(memcmp(out.data(), rec, MATCH_BALL_BYTES) == 0);
        }
        break;
    case 6:
    case 7: {
        int team = which - 6;
        if ((accepted = ReadSquadTeam(team, rec, n))) {
            WriteSquadTeam(team, out.data());
            Check(memcmp(out.data(), rec, SQUAD_TEAM_BYTES) == 0);
        }
        break;
    }
    case 8:
        if ((accepted = ReadSquadTable(rec, n))) {
            WriteSquadTable(out.data());
            Check(memcmp(out.data(), rec, SQUAD_TABLE_BYTES) == 0);
        } else if ((accepted = ReadTeamNames(rec, n))) {
            WriteTeamNames(out.data());
            Check(memcmp(out.data(), rec, TEAM_NAMES_BYTES) == 0);
        }
        break;
    }
    // Single-record readers write only their own output; a refusal leaves every table alone.
    if (!accepted || which <= 3)
        Check(Snapshot() == before);
    return 0;
}
