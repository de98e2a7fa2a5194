// The checked formatter for language texts used as formats.
#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/format.h"
#include "platform/win/debug.h"

namespace {

// Checks a printf-like formatter that compares each conversion with the type of its argument. A
// row of the table pairs a format and its arguments with the expected text and verdict, and
// Formatter runs each row through FormatTextArgs. The plain tests use FormatText and
// FormatTextString for buffer limits, a null format and the reporting of mismatches. A refused
// format is output as it stands, cut to the buffer like other text.
struct FormatCase {
    const char* fmt;
    std::vector<FormatArg> args;
    const char* expect;
    bool ok;
};

// Wraps each value with FormatArg::From, so the C++ type of the literal decides which conversions
// will accept it; Args() gives an empty list.
template <class... A>
std::vector<FormatArg> Args(const A&... a) {
    return {FormatArg::From(a)...};
}

class Formatter : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formatter, OutputAndVerdict) {
    const FormatCase& c = GetParam();
    char buf[256];
    // Starts as the opposite of the expected verdict, so the check fails if the call never writes
    // it.
    bool bOk = !c.ok;
    size_t n = FormatTextArgs(buf, sizeof(buf), c.fmt, c.args.data(), c.args.size(), &bOk);
    EXPECT_STREQ(buf, c.expect) << "format \"" << c.fmt << "\"";
    EXPECT_EQ(n, std::strlen(c.expect));
    EXPECT_EQ(bOk, c.ok) << "format \"" << c.fmt << "\"";
}

// Defined above the table because globals in one file are initialised in order, and the rows read
// both strings while being built.
const std::string kName = "Rovers";
// The view stops inside the literal with no terminator there, so the formatter must go by its
// length and print "Harbou".
const std::string_view kView = std::string_view("Harbourside", 6);

// Some results worth tracing: "%05.1f" rounds 3.14159 to 3.1 and pads with zeros to "003.1";
// "%5.2s" first cuts "abcdef" to "ab", then pads it to five; "%.0f" of 2.5 gives 2, the even
// neighbour. Surplus arguments are accepted, missing ones are not.
const FormatCase kFormatCases[] = {
    // Accepted.
    {"Goal by %s!", Args("Ann"), "Goal by Ann!", true},
    {"%d-%d", Args(2, 1), "2-1", true},
    {"[%3d|%-4d|%05.1f]", Args(7, 42, 3.14159), "[  7|42  |003.1]", true},
    {"%+d % d", Args(5, 5), "+5  5", true},
    {"%i %u %x %X", Args(-3, 7u, 255, 255), "-3 7 ff FF", true},
    {"%u", Args(-1), "4294967295", true},
    {"%c%c", Args('o', 107), "ok", true},
    {"100%%", Args(), "100%", true},
    {"%% %d%%", Args(50), "% 50%", true},
    {"%5.2s|%-5s|", Args("abcdef", "ab"), "   ab|ab   |", true},
    {"%s and %s", Args(kName, kView), "Rovers and Harbou", true},
    {"%.0f %.3f", Args(2.5f, 1.0), "2 1.000", true},
    {"%ld %hd %lld", Args(1, 2, 3LL), "1 2 3", true},
    {"%d", Args(1, 2), "1", true},                // fewer conversions than arguments
    {"no conversions", Args(9), "no conversions", true},
    {"%s", Args(static_cast<const char*>(nullptr)), "(null)", true},
    {"%d", Args(true), "1", true},
    // Refused: the text comes out as it stands.
    {"%s", Args(3), "%s", false},
    {"%d", Args("three"), "%d", false},
    {"%f", Args(3), "%f", false},
    {"%d", Args(1.5), "%d", false},
    {"%d %d", Args(1), "%d %d", false},
    {"%d", Args(), "%d", false},
    {"%n", Args(0), "%n", false},
    {"%d%n", Args(1, 2), "%d%n", false},
    {"%*d", Args(5, 1), "%*d", false},
    {"%.*s", Args(2, "ab"), "%.*s", false},
    {"%1000d", Args(1), "%1000d", false},
    {"%.1000f", Args(1.0), "%.1000f", false},
    {"%p", Args(1), "%p", false},
    {"%Lf", Args(1.0), "%Lf", false},
    {"%zd", Args(1), "%zd", false},
    {"50%", Args(), "50%", false},
    {"%q", Args(), "%q", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, Formatter, ::testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Formatter, OutputIsBoundedAndTerminated) {
    struct Cut {
        size_t cap;
        const char* expect;
    };
    // The same text and arguments into ever smaller buffers.
    for (const Cut& c : {Cut{64, "Team Rovers: 12"}, Cut{8, "Team Ro"}, Cut{2, "T"}, Cut{1, ""}}) {
        char buf[80];
        // The fill makes the byte just after the allowed range recognisable; buf is larger than
        // the largest cap, so that byte exists.
        std::memset(buf, 'Z', sizeof(buf));
        size_t n = FormatText(buf, c.cap, "Team %s: %d", "Rovers", 12);
        EXPECT_STREQ(buf, c.expect) << c.cap;
        // The count is what was written, not what was needed as with snprintf: cap 8 gives 7 for a
        // text of 15.
        EXPECT_EQ(n, std::strlen(c.expect));
        EXPECT_EQ(buf[c.cap], 'Z') << "wrote past the buffer, cap " << c.cap;
    }
    char untouched = 'Z';
    // With no capacity there is no room even for a terminator, so nothing may be written.
    EXPECT_EQ(FormatText(&untouched, 0, "x"), 0u);
    EXPECT_EQ(untouched, 'Z');
}

TEST(Formatter, WideConversionsStayInTheBuffer) {
    char buf[16];
    // 999 is accepted where the table refuses 1000. The first number becomes 998 spaces and a 1,
    // so the 15 characters that fit are all spaces.
    size_t n = FormatText(buf, sizeof(buf), "%999d|%.999f|%999s", 1, 1.0, "x");
    EXPECT_EQ(n, 15u);
    EXPECT_EQ(std::string(buf), std::string(15, ' '));
    char plain[8];
    EXPECT_EQ(FormatText(plain, sizeof(plain), "%s is too long", 1), 7u);  // refused, cut plain text
    EXPECT_STREQ(plain, "%s is t");
}

TEST(Formatter, StringVariant) {
    EXPECT_EQ(FormatTextString("%s %d", std::string("Half"), 2), "Half 2");
    EXPECT_EQ(FormatTextString("%d", "x"), "%d");
    EXPECT_EQ(FormatTextString(nullptr), "");
}

std::vector<std::string> g_Lines;
// The hook is a plain function, so the lines go to a global; each is copied into a string there.
void Capture(const char* psz) { g_Lines.push_back(psz); }

TEST(Formatter, MismatchReportedOncePerText) {
    // Texts already reported are remembered across calls, so forget them before counting.
    ResetFormatReportsForTests();
    g_Lines.clear();
    SetDebugOutputHook(Capture);
    char buf[64];
    FormatText(buf, sizeof(buf), "Score %s", 1);
    FormatText(buf, sizeof(buf), "Score %s", 2);
    FormatText(buf, sizeof(buf), "Other %n", 2);
    FormatText(buf, sizeof(buf), "Fine %d", 2);
    SetDebugOutputHook(nullptr);
    // Four calls give two lines: the repeated "Score %s" stays silent although its argument
    // changed, and "Fine %d" matches.
    ASSERT_EQ(g_Lines.size(), 2u);
    EXPECT_NE(g_Lines[0].find("Score %s"), std::string::npos);
    EXPECT_NE(g_Lines[1].find("Other %n"), std::string::npos);
}

}  // namespace
