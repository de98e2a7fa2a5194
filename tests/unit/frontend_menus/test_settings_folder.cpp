// A test keeps to settings of its own: the game's start-up writes its install path into the
// registry file of a config folder made for this test program, never into the user's own.
#include "tests/unit/frontend_menus/menus_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/win/registry.h"

namespace {

TEST_F(MenusTest, TheInstallPathGoesIntoTheTestProgramsOwnSettings)
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(xdg && xdg[0] == '/') << "no config folder of the test's own";
    const std::string folder = xdg;
    // Made for this program, not one the user's shell or another test handed down.
    EXPECT_NE(std::filesystem::path(folder).filename().string().rfind("kestrane_config_", 0), std::string::npos)
        << folder;
    const std::string file = RegistryFilePath();
    EXPECT_EQ(file, folder + "/kestrane/registry");
    if (const char* home = std::getenv("HOME"); home && *home) {
        EXPECT_NE(file.rfind(std::string(home) + "/.config/", 0), 0u) << file;
    }
    // The start-up wrote the game's folder (the menus' private copy) there.
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find(std::filesystem::current_path().string()), std::string::npos) << text.str();
}

}  // namespace
