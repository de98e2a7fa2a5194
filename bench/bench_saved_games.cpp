// bench-libs: kfrontend
// Saving and loading a game in the middle of a match: the whole 23,924-byte file written to a
// temporary file and renamed into place, and read, checked and taken over (kit scan included).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Game/frontend/saved_games.h"
#include "Game/frontend/squad_rules.h"
#include "tests/unit/matchsim/headless_match.h"

namespace {

struct SavesFolder {
    std::filesystem::path old, dir;
    SavesFolder()
    {
        old = std::filesystem::current_path();
        char tmpl[] = "/tmp/bench_saves_XXXXXX";
        dir = mkdtemp(tmpl);
        std::filesystem::current_path(dir);
        std::filesystem::create_directories("saves");
        std::filesystem::create_directories("kit");
        for (const char* k : {"kit/kitbbpb.tga", "kit/kitwwpw.tga", "kit/kitrwpr.tga"})
            std::fclose(std::fopen(k, "wb"));
    }
    ~SavesFolder()
    {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
};

void MidMatch()
{
    headless::SetUpMatch(4, 45);
    int turn = 0;
    for (int i = 0; i < 3000; ++i)
        headless::Step(&turn);
    ScanKitFiles();
}

}  // namespace

static void BM_SaveGame(benchmark::State& state)
{
    SavesFolder folder;
    MidMatch();
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveGame(3));
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMicrosecond);

static void BM_LoadGame(benchmark::State& state)
{
    SavesFolder folder;
    MidMatch();
    if (!SaveGame(3))
        state.SkipWithError("the game could not be saved");
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadGame(3));
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMicrosecond);

// The file's bytes alone, no disk: write from the game, read back with every check.
static void BM_SavedGameInMemory(benchmark::State& state)
{
    MidMatch();
    std::vector<uint8_t> bytes(SAVED_GAME_BYTES);
    for (auto _ : state) {
        PackEntitySnapshots();
        WriteSavedGame(bytes.data());
        benchmark::DoNotOptimize(ReadSavedGame(bytes.data(), bytes.size()));
    }
}
BENCHMARK(BM_SavedGameInMemory)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
