// The checked formatter: every conversion of the text is checked against the arguments first;
// only a text that passes is formatted, one conversion at a time, with a format string this file
// builds itself.
#include "engine/core/format.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "platform/win/debug.h"

namespace {

// Formats a text against typed arguments in two passes over the same parser. FormatTextArgs first
// has FormatTextMatches walk the whole text, and a single conversion that does not fit sends the
// raw text out instead. Otherwise a second walk copies the literal runs through Out and hands each
// conversion to FormatOne, where BuildSpec writes a fresh spec for snprintf from the parsed fields
// and the argument's own type. The only state kept between calls is the set of texts already
// reported, guarded by a mutex.
constexpr int MAX_SPEC_DIGITS = 3;   // widths and precisions up to 999
// Bounds the memory of the report set: once 1024 different texts are in it, new mismatches go
// unreported.
constexpr size_t MAX_REPORTED = 1024;

struct Conversion {
    // Five flags and the terminator fill the six bytes exactly, so ParseSpec has to drop repeats.
    char szFlags[6];  // each of "-+ #0" at most once
    int iWidth;       // -1: none
    int iPrecision;   // -1: none
    char cConv;       // d i u x X c s f, or '%'
};

// Reads one conversion at p (just after the '%'); returns the position after it, or null when
// the conversion is not one we accept.
const char* ParseSpec(const char* p, Conversion* pSpec) {
    Conversion s{};
    s.iWidth = -1;
    s.iPrecision = -1;
    // Only a percent sign directly after the first counts as "%%"; "%5%" reaches the letter check
    // below and is refused.
    if (*p == '%') {
        s.cConv = '%';
        *pSpec = s;
        return p + 1;
    }
    int nFlags = 0;
    // The test of *p comes first because strchr also finds the terminator of its set, and the loop
    // would run past the end of the text.
    while (*p && std::strchr("-+ #0", *p)) {
        if (!std::memchr(s.szFlags, *p, static_cast<size_t>(nFlags))) s.szFlags[nFlags++] = *p;
        ++p;
    }
    s.szFlags[nFlags] = 0;
    if (*p == '*') return nullptr;
    if (*p >= '0' && *p <= '9') {
        int n = 0, v = 0;
        while (*p >= '0' && *p <= '9') {
            // "%999d" passes and "%1000d" is refused at its fourth digit. The limit also keeps v
            // far from overflow and the rebuilt spec short.
            if (++n > MAX_SPEC_DIGITS) return nullptr;
            v = v * 10 + (*p++ - '0');
        }
        s.iWidth = v;
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') return nullptr;
        // A dot without digits leaves v at 0, so "%.f" means precision 0, as in printf, and not
        // "no precision".
        int n = 0, v = 0;
        while (*p >= '0' && *p <= '9') {
            if (++n > MAX_SPEC_DIGITS) return nullptr;
            v = v * 10 + (*p++ - '0');
        }
        s.iPrecision = v;
    }
    // Length modifiers say nothing here: the argument's own type decides.
    if (*p == 'h') {
        ++p;
        if (*p == 'h') ++p;
    } else if (*p == 'l') {
        ++p;
        if (*p == 'l') ++p;
    }
    if (!*p || !std::strchr("diuxXcsf", *p)) return nullptr;  // %n and everything else
    s.cConv = *p;
    *pSpec = s;
    return p + 1;
}

// Signedness does not matter here: any integer fits d, i, u, x, X and c, and FormatOne sorts out
// the sign later.
bool KindFits(char cConv, FormatArg::Kind kind) {
    switch (cConv) {
        case 'f': return kind == FormatArg::FLOATING;
        case 's': return kind == FormatArg::STRING;
        default: return kind == FormatArg::SIGNED || kind == FormatArg::UNSIGNED;
    }
}

// Appends at most what fits; keeps one byte for the terminator.
struct Out {
    char* p;
    size_t cap;
    size_t pos;

    // With cap 8 and pos 5 there is room for 2 characters. The comparison comes before the
    // subtraction because size_t would wrap on a full buffer.
    size_t Room() const { return cap > pos + 1 ? cap - pos - 1 : 0; }
    void Put(const char* s, size_t n) {
        if (n > Room()) n = Room();
        std::memcpy(p + pos, s, n);
        pos += n;
    }
    // snprintf into the rest of the buffer; only our own format strings come here.
    template <class T>
    void Printf(const char* pszSpec, T v) {
        if (Room() == 0) return;
        // snprintf returns the length it wanted, not what it wrote. With room for 4, "123456"
        // returns 6 but pos may move by 4 only, or the next write would start beyond the buffer.
        int n = std::snprintf(p + pos, Room() + 1, pszSpec, v);
        if (n > 0) pos += static_cast<size_t>(n) < Room() ? static_cast<size_t>(n) : Room();
    }
    void PrintfStr(const char* pszSpec, int iLen, const char* s) {
        if (Room() == 0) return;
        int n = std::snprintf(p + pos, Room() + 1, pszSpec, iLen, s);
        if (n > 0) pos += static_cast<size_t>(n) < Room() ? static_cast<size_t>(n) : Room();
    }
};

// Flag '-', width 5 and precision 2 with 'f' give "%-5.2f"; with bStarPrecision and 's' the result
// is "%-5.*s". The longest spec has 16 characters, so the 32-byte buffers of FormatOne never cut
// it and n stays below cap.
void BuildSpec(char* psz, size_t cap, const Conversion& s, const char* pszLength, char cConv, bool bStarPrecision = false) {
    size_t n = static_cast<size_t>(std::snprintf(psz, cap, "%%%s", s.szFlags));
    if (s.iWidth >= 0) n += static_cast<size_t>(std::snprintf(psz + n, cap - n, "%d", s.iWidth));
    if (bStarPrecision) n += static_cast<size_t>(std::snprintf(psz + n, cap - n, ".*"));
    else if (s.iPrecision >= 0) n += static_cast<size_t>(std::snprintf(psz + n, cap - n, ".%d", s.iPrecision));
    std::snprintf(psz + n, cap - n, "%s%c", pszLength, cConv);
}

void FormatOne(Out& out, const Conversion& s, const FormatArg& a) {
    char szSpec[32];
    switch (s.cConv) {
        case 'f':
            BuildSpec(szSpec, sizeof(szSpec), s, "", 'f');
            out.Printf(szSpec, a.f);
            break;
        case 's': {
            const char* str = a.s ? a.s : "(null)";
            size_t len = a.s ? a.len : 6;
            // The length always goes in as the precision, since a string_view need not be
            // terminated and snprintf must not read past it. A smaller precision in the text wins:
            // "%.3s" with "sword" gives "swo".
            if (s.iPrecision >= 0 && static_cast<size_t>(s.iPrecision) < len) len = static_cast<size_t>(s.iPrecision);
            // The precision travels as an int; a larger length could turn negative in the cast,
            // which printf takes as no precision at all.
            if (len > 0x7FFFFFFF) len = 0x7FFFFFFF;
            BuildSpec(szSpec, sizeof(szSpec), s, "", 's', true);
            out.PrintfStr(szSpec, static_cast<int>(len), str);
            break;
        }
        case 'c': {
            Conversion plain = s;
            // printf defines no precision for %c, so one in the text is dropped.
            plain.iPrecision = -1;
            BuildSpec(szSpec, sizeof(szSpec), plain, "", 'c');
            int c = static_cast<int>(static_cast<unsigned char>(a.kind == FormatArg::SIGNED ? a.i : static_cast<long long>(a.u)));
            out.Printf(szSpec, c);
            break;
        }
        case 'd':
        case 'i':
            // The argument's type beats the letter: an unsigned 4000000000 under %d prints as
            // 4000000000, not as a negative number.
            if (a.kind == FormatArg::SIGNED) {
                BuildSpec(szSpec, sizeof(szSpec), s, "ll", 'd');
                out.Printf(szSpec, a.i);
            } else {
                BuildSpec(szSpec, sizeof(szSpec), s, "ll", 'u');
                out.Printf(szSpec, a.u);
            }
            break;
        default: {  // u x X
            unsigned long long u = a.u;
            // An int of -1 under %x gives ffffffff, not sixteen f's. The original width is lost by
            // now, so a long long of -1 prints the same; only values outside the 32-bit range keep
            // all 64 bits.
            if (a.kind == FormatArg::SIGNED) {
                // A negative int prints as its 32-bit pattern, as it always has.
                u = (a.i >= INT32_MIN && a.i <= INT32_MAX) ? static_cast<unsigned long long>(static_cast<uint32_t>(a.i))
                                                           : static_cast<unsigned long long>(a.i);
            }
            BuildSpec(szSpec, sizeof(szSpec), s, "ll", s.cConv);
            out.Printf(szSpec, u);
            break;
        }
    }
}

std::mutex s_ReportMutex;
std::unordered_set<std::string> s_Reported;

void ReportOnce(const char* pszFormat) {
    {
        std::lock_guard<std::mutex> lock(s_ReportMutex);
        // The set holds copies and compares contents, so the same text at another address is not
        // reported again.
        if (s_Reported.size() >= MAX_REPORTED || !s_Reported.insert(pszFormat).second) return;
    }
    // Runs after the lock is released, and passes the text as an argument so that its own
    // conversions are not interpreted.
    DebugPrintf("Text used as a format does not fit its arguments, shown as plain text: \"%s\"\n", pszFormat);
}

}  // namespace

bool FormatTextMatches(const char* pszFormat, const FormatArg* pArgs, size_t uArgCount) {
    if (!pszFormat) return false;
    size_t uArg = 0;
    for (const char* p = pszFormat; *p;) {
        if (*p != '%') {
            ++p;
            continue;
        }
        Conversion s;
        p = ParseSpec(p + 1, &s);
        if (!p) return false;
        if (s.cConv == '%') continue;
        // The count is checked before pArgs is read, so pArgs may be null when uArgCount is 0.
        if (uArg >= uArgCount || !KindFits(s.cConv, pArgs[uArg].kind)) return false;
        ++uArg;
    }
    return true;
}

size_t FormatTextArgs(char* pszOut, size_t uCap, const char* pszFormat, const FormatArg* pArgs,
                      size_t uArgCount, bool* pbOk) {
    // Cleared before the early returns; only the formatted path at the end sets it to true.
    if (pbOk) *pbOk = false;
    if (!pszOut || uCap == 0) return 0;
    Out out{pszOut, uCap, 0};
    if (!pszFormat) {
        pszOut[0] = 0;
        return 0;
    }
    if (!FormatTextMatches(pszFormat, pArgs, uArgCount)) {
        ReportOnce(pszFormat);
        out.Put(pszFormat, std::strlen(pszFormat));
        pszOut[out.pos] = 0;
        return out.pos;
    }
    size_t uArg = 0;
    for (const char* p = pszFormat; *p;) {
        if (*p != '%') {
            // The run holds at least one character, since *p is not '%', so the loop always
            // advances.
            const char* q = std::strchr(p, '%');
            size_t n = q ? static_cast<size_t>(q - p) : std::strlen(p);
            out.Put(p, n);
            p += n;
            continue;
        }
        Conversion s;
        p = ParseSpec(p + 1, &s);  // checked above
        if (s.cConv == '%') {
            out.Put("%", 1);
            continue;
        }
        // The index stays in range because FormatTextMatches consumed the arguments in this same
        // order.
        FormatOne(out, s, pArgs[uArg++]);
    }
    pszOut[out.pos] = 0;
    if (pbOk) *pbOk = true;
    return out.pos;
}

std::string FormatTextStringArgs(const char* pszFormat, const FormatArg* pArgs, size_t uArgCount) {
    char szBuf[4097];
    size_t n = FormatTextArgs(szBuf, sizeof(szBuf), pszFormat, pArgs, uArgCount);
    return std::string(szBuf, n);
}

void ResetFormatReportsForTests() {
    std::lock_guard<std::mutex> lock(s_ReportMutex);
    s_Reported.clear();
}
