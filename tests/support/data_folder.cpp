/*
 * Fills a temporary folder with symbolic links to the entries of the current directory and then
 * moves into it, so the constructor must run from the shipped folder. Adding a flag file first
 * replaces a linked parent folder with a real one, or the write would pass through the link. The
 * destructor steps back out before it deletes the folder, and remove_all deletes links without
 * following them.
 */
#include "tests/support/data_folder.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

PrivateDataFolder::PrivateDataFolder(const char* pszTag)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    m_Previous = fs::current_path(ec);
    const fs::path shipped = fs::absolute(m_Previous, ec);
    std::string pattern = (fs::temp_directory_path() / (std::string("kestrane_") + pszTag + "_XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    // mkdtemp fills in the X characters in place, hence the writable copy. On failure m_Path stays
    // empty and the destructor deletes nothing.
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

bool PrivateDataFolder::AddFlagFile(const std::string& rel)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file = m_Path / rel;
    const fs::path dir = file.parent_path();
    if (fs::is_symlink(dir, ec)) {
        const fs::path shipped = fs::read_symlink(dir, ec);
        fs::remove(dir, ec);
        if (!fs::create_directory(dir, ec))
            return false;
        for (const fs::directory_entry& e : fs::directory_iterator(shipped, ec))
            fs::create_symlink(e.path(), dir / e.path().filename(), ec);
    } else if (!fs::exists(dir, ec)) {
        fs::create_directories(dir, ec);
    }
    FILE* f = fopen(file.c_str(), "wb");
    if (!f)
        return false;
    fclose(f);
    return true;
}

PrivateDataFolder::~PrivateDataFolder()
{
    std::error_code ec;
    std::filesystem::current_path(m_Previous, ec);
    if (!m_Path.empty())
        std::filesystem::remove_all(m_Path, ec);
}
