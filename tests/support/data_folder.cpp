/*
 * Makes a temporary folder of symbolic links the working directory, then returns to the old one
 * and deletes it.
 */
#include "tests/support/data_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

PrivateDataFolder::PrivateDataFolder(const char* pszTag)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    m_Previous = fs::current_path(ec);
    // Links need absolute targets to resolve from the new folder.
    const fs::path shipped = fs::absolute(m_Previous, ec);
    std::string pattern = (fs::temp_directory_path() / (std::string("kestrane_") + pszTag + "_XXXXXX")).string();
    // mkdtemp writes the name into its argument, so it needs a writable, null-terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    // On failure m_Path stays empty and the working directory is unchanged.
    if (!mkdtemp(buf.data()))
        return;
    m_Path = buf.data();
    for (const fs::directory_entry& e : fs::directory_iterator(shipped, ec)) {
        const std::string name = e.path().filename().string();
        if (name == "saves")
            continue;
        fs::create_symlink(e.path(), m_Path / name, ec);
    }
    fs::create_directory(m_Path / "saves", ec);
    fs::current_path(m_Path, ec);
}

PrivateDataFolder::~PrivateDataFolder()
{
    std::error_code ec;
    std::filesystem::current_path(m_Previous, ec);
    // remove_all deletes links without following them.
    if (!m_Path.empty())
        std::filesystem::remove_all(m_Path, ec);
}
