// Every test program keeps its settings in a folder of its own: before anything runs, the user's
// config folder is replaced by a fresh temporary one, removed again when the program ends. The
// game writes its install path into the registry file there at start-up, so no test touches the
// user's own settings, and tests running side by side never share a file.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct PrivateConfigFolder {
    std::string path;
    pid_t owner = 0;

    PrivateConfigFolder()
    {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "kestrane_config_XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        // Without a folder of its own the program must not fall back to the user's.
        const char* dir = mkdtemp(buf.data());
        path = dir ? dir : "/nonexistent-kestrane-test-config";
        owner = getpid();
        setenv("XDG_CONFIG_HOME", path.c_str(), 1);
    }
    ~PrivateConfigFolder()
    {
        // A forked child that ends normally leaves its parent's folder alone.
        if (getpid() != owner || path.rfind("/nonexistent", 0) == 0)
            return;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const PrivateConfigFolder s_Folder;

}  // namespace
