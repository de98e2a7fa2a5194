// The checked formatter for language texts used as formats. A screen passes a text from the
// language file as the format and its own values as the arguments; the file is data, so the
// text is never handed to printf. FormatText accepts only conversions that match the arguments
// the call actually gives:
//   %d %i   an integer            %u %x %X  an integer, printed unsigned
//   %c      an integer (a byte)   %s        a string (const char*, std::string, string_view)
//   %f      a float or double     %%        a percent sign
// each with the flags - + space # 0, a width and a precision of up to three digits, and the
// length modifiers h, hh, l, ll (ignored: the argument's own type decides). Never %n, never a *
// width or precision. A text may use fewer conversions than there are arguments (the later ones
// are left out, as printf would), but a conversion without an argument of its kind makes the
// whole text come out as plain text, unformatted; that is reported once per text in the debug
// output. The output is always bounded by the buffer and terminated (when cap > 0).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

struct FormatArg {
    enum Kind : uint8_t { SIGNED, UNSIGNED, FLOATING, STRING };
    Kind kind;
    union {
        long long i;
        unsigned long long u;
        double f;
        const char* s;
    };
    size_t len = 0;  // for strings

    template <class T>
    static FormatArg From(const T& v) {
        FormatArg a;
        using U = std::decay_t<T>;
        if constexpr (std::is_same_v<U, bool>) {
            a.kind = SIGNED; a.i = v ? 1 : 0;
        } else if constexpr (std::is_enum_v<U>) {
            a.kind = SIGNED; a.i = static_cast<long long>(v);
        } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
            a.kind = SIGNED; a.i = v;
        } else if constexpr (std::is_integral_v<U>) {
            a.kind = UNSIGNED; a.u = v;
        } else if constexpr (std::is_floating_point_v<U>) {
            a.kind = FLOATING; a.f = static_cast<double>(v);
        } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
            a.kind = STRING; a.s = v.data(); a.len = v.size();
        } else if constexpr (std::is_convertible_v<U, const char*>) {
            a.kind = STRING; a.s = v; a.len = a.s ? std::char_traits<char>::length(a.s) : 0;
        } else {
            static_assert(sizeof(U) == 0, "FormatText takes integers, floats and strings only");
        }
        return a;
    }
};

// The formatter over an argument list; returns the number of characters written (not counting
// the terminator). bOk, when given, tells whether the text was formatted (false: plain text).
size_t FormatTextArgs(char* pszOut, size_t uCap, const char* pszFormat, const FormatArg* pArgs,
                      size_t uArgCount, bool* pbOk = nullptr);

// Whether the format's conversions fit the argument kinds (no output, no report).
bool FormatTextMatches(const char* pszFormat, const FormatArg* pArgs, size_t uArgCount);

template <class... Args>
size_t FormatText(char* pszOut, size_t uCap, const char* pszFormat, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return FormatTextArgs(pszOut, uCap, pszFormat, nullptr, 0);
    } else {
        const FormatArg a[] = {FormatArg::From(args)...};
        return FormatTextArgs(pszOut, uCap, pszFormat, a, sizeof...(Args));
    }
}

template <size_t N, class... Args>
size_t FormatText(char (&szOut)[N], const char* pszFormat, const Args&... args) {
    return FormatText(szOut, N, pszFormat, args...);
}

// The same into a string (bounded at 4096 characters).
std::string FormatTextStringArgs(const char* pszFormat, const FormatArg* pArgs, size_t uArgCount);
template <class... Args>
std::string FormatTextString(const char* pszFormat, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return FormatTextStringArgs(pszFormat, nullptr, 0);
    } else {
        const FormatArg a[] = {FormatArg::From(args)...};
        return FormatTextStringArgs(pszFormat, a, sizeof...(Args));
    }
}

// Forgets which texts were reported (tests).
void ResetFormatReportsForTests();
