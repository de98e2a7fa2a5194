// The registry stand-in: one small text file of values, "key<TAB>name<TAB>kind<TAB>data" a line.
#include "platform/win/registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/win/files.h"

namespace {

// key and name are held unescaped, data just as it stands in the file. StoreValue relies on this:
// it escapes the first two again and writes data back untouched.
struct RegValue {
    std::string key, name, kind, data;
};

// Folds A to Z only, by adding 32; all other bytes must be equal.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + 32);
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + 32);
        if (ca != cb) return false;
    }
    return true;
}

// A relative XDG_CONFIG_HOME is passed over, as the XDG rules ask, and HOME is tried next. An
// empty result means there is nowhere to store: reads then fall back to their defaults and writes
// return false.
std::string ConfigDir() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/kestrane";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/kestrane";
    return std::string();
}

// Tabs, line feeds and backslashes are escaped so every value stays on its line.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        // The backslash needs escaping as well, or a backslash followed by the letter t in a value
        // would come back as a tab.
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Each escape uses up two characters, so in a doubled backslash followed by t the t stays
        // a plain letter. Any other escaped character stands for itself, and a lone backslash at
        // the end is kept.
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[++i];
            out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Reads the file afresh on each call, so nothing is cached between reads and writes. No file yet
// gives an empty list, not an error.
std::vector<RegValue> LoadValues() {
    std::vector<RegValue> values;
    std::string path = RegistryFilePath();
    if (path.empty()) return values;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return values;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0 && text.size() < (1u << 20)) text.append(buf, n);
    std::fclose(f);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        // A last line without a line feed still counts.
        if (eol == std::string::npos) eol = text.size();
        std::string line = text.substr(pos, eol - pos);
        pos = eol + 1;
        size_t t1 = line.find('\t');
        // A missing tab hands npos on to the later searches, so testing t3 alone covers all three.
        size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        size_t t3 = t2 == std::string::npos ? t2 : line.find('\t', t2 + 1);
        if (t3 == std::string::npos) continue;  // not one of ours: skipped
        // With one-letter key and name and kind "dword", the tabs stand at 1, 3 and 9 and the data
        // starts at 10. data is not unescaped here; RegReadString does that for its own kind.
        values.push_back({Unescape(line.substr(0, t1)), Unescape(line.substr(t1 + 1, t2 - t1 - 1)),
                          line.substr(t2 + 1, t3 - t2 - 1), line.substr(t3 + 1)});
    }
    return values;
}

// Changes one value by loading all of them, altering the list and writing the whole file again.
// data must arrive already free of line feeds, since only key and name are escaped here.
bool StoreValue(const char* pszKey, const char* pszName, const char* pszKind, const std::string& data) {
    if (!pszKey || !pszName) return false;
    std::string dir = ConfigDir();
    if (dir.empty()) return false;
    // Create the folder chain (…/.config and …/kestrane); the first may already exist.
    size_t slash = dir.rfind('/');
    // The results of mkdir are not looked at, because it also fails when the folder exists; a
    // folder that is really missing makes the write below fail. Mode 0700 keeps new folders to
    // their owner.
    if (slash != std::string::npos && slash > 0) ::mkdir(dir.substr(0, slash).c_str(), 0700);
    ::mkdir(dir.c_str(), 0700);

    std::vector<RegValue> values = LoadValues();
    bool bReplaced = false;
    for (RegValue& v : values) {
        // The kind takes no part in the match: a name holds one value, so writing a number over a
        // string replaces the string and its kind.
        if (EqualIgnoringCase(v.key, pszKey) && EqualIgnoringCase(v.name, pszName)) {
            v.kind = pszKind;
            v.data = data;
            bReplaced = true;
        }
    }
    if (!bReplaced) values.push_back({pszKey, pszName, pszKind, data});
    std::string text;
    for (const RegValue& v : values) text += Escape(v.key) + '\t' + Escape(v.name) + '\t' + v.kind + '\t' + v.data + '\n';
    return WriteFileAtomicNative(RegistryFilePath(), text.data(), text.size());
}

// Here the kind must match, so a number asked for as a string counts as absent. The pointer leads
// into values, which the caller must keep alive and unchanged while using it.
const RegValue* FindValue(const std::vector<RegValue>& values, const char* pszKey, const char* pszName, const char* pszKind) {
    if (!pszKey || !pszName) return nullptr;
    for (const RegValue& v : values)
        if (EqualIgnoringCase(v.key, pszKey) && EqualIgnoringCase(v.name, pszName) && v.kind == pszKind) return &v;
    return nullptr;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string RegistryFilePath() {
    std::string dir = ConfigDir();
    return dir.empty() ? dir : dir + "/registry";
}

bool RegWriteString(const char* pszKey, const char* pszName, const char* pszValue) {
    // A null value is stored as an empty string, which reads back as present.
    return StoreValue(pszKey, pszName, "sz", Escape(pszValue ? pszValue : ""));
}

bool RegWriteDword(const char* pszKey, const char* pszName, uint32_t uValue) {
    return StoreValue(pszKey, pszName, "dword", std::to_string(uValue));
}

bool RegWriteBinary16(const char* pszKey, const char* pszName, const uint8_t abyValue[16]) {
    if (!abyValue) return false;
    // Two digits for each of 16 bytes and a closing zero. Each snprintf writes its own zero, which
    // the next pair overwrites.
    char sz[33];
    for (int i = 0; i < 16; ++i) std::snprintf(sz + 2 * i, 3, "%02x", abyValue[i]);
    return StoreValue(pszKey, pszName, "bin16", sz);
}

// Fills the buffer in either case; the result only tells whether the value was stored or the
// default was used.
bool RegReadString(const char* pszKey, const char* pszName, char* pszOut, size_t uCap, const char* pszDefault) {
    // A capacity of 0 must be refused here, as uCap - 1 below would wrap to a huge number.
    if (!pszOut || uCap == 0) return false;
    std::vector<RegValue> values = LoadValues();
    const RegValue* v = FindValue(values, pszKey, pszName, "sz");
    std::string s = v ? Unescape(v->data) : std::string(pszDefault ? pszDefault : "");
    // Longer text is cut: with a capacity of 8, a value of 10 bytes gives 7 and the closing zero.
    size_t n = s.size() < uCap - 1 ? s.size() : uCap - 1;
    std::memcpy(pszOut, s.data(), n);
    pszOut[n] = 0;
    return v != nullptr;
}

bool RegReadDword(const char* pszKey, const char* pszName, uint32_t* puOut, uint32_t uDefault) {
    if (!puOut) return false;
    std::vector<RegValue> values = LoadValues();
    const RegValue* v = FindValue(values, pszKey, pszName, "dword");
    *puOut = uDefault;
    if (!v || v->data.empty()) return false;
    char* end = nullptr;
    unsigned long long u = std::strtoull(v->data.c_str(), &end, 10);
    // The whole text must be a number that fits 32 bits: "12x" stops at the x and 4294967296 is
    // one too large, so both leave the default in *puOut.
    if (*end != 0 || u > 0xFFFFFFFFull) return false;
    *puOut = static_cast<uint32_t>(u);
    return true;
}

bool RegReadBinary16(const char* pszKey, const char* pszName, uint8_t abyOut[16], const uint8_t abyDefault[16]) {
    if (!abyOut) return false;
    std::vector<RegValue> values = LoadValues();
    const RegValue* v = FindValue(values, pszKey, pszName, "bin16");
    // Exactly 32 digits are asked for, so the loop below can index the data without further
    // checks.
    bool bOk = v && v->data.size() == 32;
    uint8_t aby[16] = {};
    for (int i = 0; bOk && i < 16; ++i) {
        // Decoded into a local array first, so a bad digit halfway never leaves a mix of stored
        // and old bytes in abyOut. The digits "1f" give 1 * 16 + 15 = 31.
        int hi = HexDigit(v->data[2 * i]), lo = HexDigit(v->data[2 * i + 1]);
        if (hi < 0 || lo < 0) bOk = false;
        else aby[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    if (bOk) std::memcpy(abyOut, aby, 16);
    else if (abyDefault) std::memcpy(abyOut, abyDefault, 16);
    else std::memset(abyOut, 0, 16);
    return bOk;
}

bool RegWriteInstallPath(const char* pszPath) {
    return RegWriteString(KESTRANE_REGISTRY_KEY, KESTRANE_REGISTRY_PATH_VALUE, pszPath);
}
