// Game paths to Linux paths, whole-file reads and safe whole-file writes.
#include "platform/win/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool PathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Folds the letters A to Z only, so the result does not hang on the locale; other bytes, such as
// those of accented UTF-8 letters, must be equal.
bool SameIgnoringCase(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb) return false;
    }
    // Both names must end together, so "Font" does not match "Font1".
    return a[i] == 0 && i == b.size();
}

// The entry of the folder that matches the name ignoring case; the lowest in byte order when
// several do, so the answer never depends on the folder's listing order.
bool FindIgnoringCase(const std::string& dir, const std::string& name, std::string* pFound) {
    // ResolveGamePath begins a relative path with an empty prefix, which here means the current
    // directory.
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool bFound = false;
    while (struct dirent* e = ::readdir(d)) {
        if (!SameIgnoringCase(e->d_name, name)) continue;
        // Of "Map.tga" and "map.tga" the first wins, as 'M' sorts before 'm'. *pFound is compared
        // only once a match has filled it.
        if (!bFound || std::strcmp(e->d_name, pFound->c_str()) < 0) *pFound = e->d_name;
        bFound = true;
    }
    ::closedir(d);
    return bFound;
}

}  // namespace

std::string ResolveGamePath(const char* pszWinPath) {
    if (!pszWinPath || !*pszWinPath) return std::string();
    std::string path(pszWinPath);
    for (char& c : path)
        if (c == '\\') c = '/';
    // An exact hit costs one stat; folders are listed only when this misses.
    if (PathExists(path)) return path;

    std::string out;
    size_t pos = 0;
    if (path[0] == '/') {
        out = "/";
        pos = 1;
    }
    bool bMatching = true;  // stops once a folder is missing: nothing below it can match
    // The loop also runs at pos == size, so "saves/" yields a last empty component and leaves by
    // the break. Empty components in the middle are skipped: "a//b" becomes "a/b".
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        std::string comp = path.substr(pos, slash - pos);
        bool bLast = slash == path.size();
        pos = slash + 1;
        if (comp.empty()) {
            if (!bLast) continue;
            break;
        }
        std::string candidate = out + comp;
        // out already has the spelling found on disk for the folders above, so just the new
        // component is tested. For "interface/font.tga" with "Interface/Font.tga" on disk, out
        // grows to "Interface/" and then "Interface/Font.tga".
        if (bMatching && comp != "." && comp != ".." && !PathExists(candidate)) {
            std::string found;
            if (FindIgnoringCase(out, comp, &found))
                candidate = out + found;
            else
                bMatching = false;
        }
        out = candidate;
        if (!bLast) out += '/';
    }
    // A trailing separator in the game path stays.
    if (!path.empty() && path.back() == '/' && (out.empty() || out.back() != '/')) out += '/';
    return out;
}

bool GamePathIsFile(const char* pszWinPath) {
    std::string path = ResolveGamePath(pszWinPath);
    if (path.empty()) return false;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Opening proves that the file can be read, not just that it exists. It comes after the type
    // check because opening a FIFO would wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool ReadWholeFile(const char* pszWinPath, std::vector<uint8_t>& out, size_t uMaxBytes, bool* pbTruncated) {
    out.clear();
    if (pbTruncated) *pbTruncated = false;
    std::string path = ResolveGamePath(pszWinPath);
    if (path.empty()) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Asks the open descriptor, so the answer is about the very file being read. A folder can be
    // opened read-only and is turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    size_t uExpect = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    // The size is only a hint for the reservation; the loop reads until the end, so a file that
    // grew is still read on.
    out.reserve(uExpect < uMaxBytes ? uExpect : uMaxBytes);
    uint8_t abyChunk[65536];
    bool bOk = true;
    for (;;) {
        ssize_t n = ::read(fd, abyChunk, sizeof(abyChunk));
        if (n < 0) {
            if (errno == EINTR) continue;
            bOk = false;
            break;
        }
        if (n == 0) break;
        size_t uRoom = uMaxBytes - out.size();
        // With a limit of 100000 and full chunks, a longer file gives 65536 bytes, then 34464, and
        // counts as truncated. A file of exactly the limit reaches n == 0 instead and does not.
        size_t uTake = static_cast<size_t>(n) < uRoom ? static_cast<size_t>(n) : uRoom;
        out.insert(out.end(), abyChunk, abyChunk + uTake);
        if (uTake < static_cast<size_t>(n)) {
            if (pbTruncated) *pbTruncated = true;
            break;
        }
    }
    ::close(fd);
    if (!bOk) out.clear();
    return bOk;
}

bool WriteFileAtomicNative(const std::string& path, const void* pData, size_t uSize) {
    if (path.empty() || (uSize && !pData)) return false;
    static std::atomic<unsigned> s_uSerial{0};
    char szSuffix[48];
    // The process number keeps programs apart and the serial keeps calls within this one apart;
    // O_EXCL then refuses a name that already exists.
    std::snprintf(szSuffix, sizeof(szSuffix), ".tmp%ld.%u", static_cast<long>(::getpid()), s_uSerial++);
    std::string temp = path + szSuffix;

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const uint8_t* p = static_cast<const uint8_t*>(pData);
    size_t uDone = 0;
    bool bOk = true;
    while (uDone < uSize) {
        // write may take fewer bytes than asked, so the loop goes on from uDone.
        ssize_t n = ::write(fd, p + uDone, uSize - uDone);
        if (n < 0) {
            if (errno == EINTR) continue;
            bOk = false;
            break;
        }
        uDone += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (bOk && ::fsync(fd) != 0) bOk = false;
    if (::close(fd) != 0) bOk = false;
    if (bOk && ::rename(temp.c_str(), path.c_str()) != 0) bOk = false;
    if (!bOk) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    std::string dir = path;
    size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : dir.substr(0, slash));
    // A failure from here on is not reported: the new file is already in place.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool WriteFileAtomic(const char* pszWinPath, const void* pData, size_t uSize) {
    return WriteFileAtomicNative(ResolveGamePath(pszWinPath), pData, uSize);
}
