// A fresh temporary folder made the current directory for one test, and removed afterwards.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Gives one test an empty folder of its own as the process's current directory. The constructor
// remembers the old directory and enters a new one from mkdtemp; the destructor goes back and
// deletes it. While an instance lives, relative paths given to Write and Read resolve inside that
// folder.
class TempCwd {
public:
    TempCwd() {
        m_old = std::filesystem::current_path();
        char tmpl[] = "/tmp/kcore_test_XXXXXX";
        m_dir = mkdtemp(tmpl);
        std::filesystem::current_path(m_dir);
    }
    ~TempCwd() {
        // Leave the folder before deleting it; the error_code overload keeps a failed removal from
        // throwing out of the destructor.
        std::filesystem::current_path(m_old);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    const std::string& Dir() const { return m_dir; }

    static void Write(const std::string& path, const std::string& bytes) {
        std::filesystem::path p(path);
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static std::string Read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_old;
    std::string m_dir;
};
