// A data folder of a test's own: every entry of the shipped data folder linked in, and a fresh
// empty "saves" folder, so a test that writes the options file or saves never touches the shipped
// folder or another test running at the same time. The current directory is the private folder
// while the object lives.
#pragma once
#include <filesystem>
#include <string>

class PrivateDataFolder {
public:
    explicit PrivateDataFolder(const char* pszTag);
    ~PrivateDataFolder();
    PrivateDataFolder(const PrivateDataFolder&) = delete;
    PrivateDataFolder& operator=(const PrivateDataFolder&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }
    // A file under the private folder ("saves/kestrane.opt").
    std::filesystem::path File(const std::string& rel) const { return m_Path / rel; }
    // An empty flag file ("dat/russian.dat") in the private folder only: a linked folder it
    // would go into becomes a folder of its own with links to the shipped entries first.
    bool AddFlagFile(const std::string& rel);

private:
    std::filesystem::path m_Path;
    std::filesystem::path m_Previous;
};
