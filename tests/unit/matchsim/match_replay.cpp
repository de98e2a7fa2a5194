// Plays headless matches one after another in one process and prints the state of the last one
// frame by frame: a line with the state hash after its set-up, one after each frame, and the
// frame count. Run alone it shows a match as a fresh process plays it, so a test can compare
// the same match played after others against it.
//
//   match_replay [-m minutes] c<seed>|s<seed> ...    (c: the computer plans, s: the script)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/unit/matchsim/headless_match.h"

int main(int argc, char** argv)
{
    int minutes = 10;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "-m") == 0) {
        minutes = std::atoi(argv[2]);
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [-m minutes] c<seed>|s<seed> ...\n", argv[0]);
        return 2;
    }
    for (int a = first; a < argc; ++a) {
        const char* arg = argv[a];
        if ((arg[0] != 'c' && arg[0] != 's') || !arg[1]) {
            std::fprintf(stderr, "match_replay: '%s' is not c<seed> or s<seed>\n", arg);
            return 2;
        }
        const uint32_t seed = (uint32_t)std::strtoul(arg + 1, nullptr, 10);
        headless::SetUpMatch(seed, minutes, arg[0] == 'c' ? headless::Planner::Computer : headless::Planner::Scripted);
        const bool bLast = a == argc - 1;
        if (bLast)
            std::printf("%016llx\n", (unsigned long long)headless::HashFrameState());
        int turn = 0, frames = 0;
        for (; frames < 400000 && g_bMatchRunning; ++frames) {
            headless::Step(&turn);
            if (bLast)
                std::printf("%016llx\n", (unsigned long long)headless::HashFrameState());
        }
        if (bLast)
            std::printf("frames %d\n", frames);
    }
    return 0;
}
