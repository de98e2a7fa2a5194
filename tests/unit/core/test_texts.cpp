// The language reader's format, as the texts are numbered and fetched.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/texts.h"
#include "temp_dir.h"

namespace {

// Checks how language files become numbered texts. A record is a label, a space and a quoted text;
// numbers are given in order from 0 and the label plays no part. Tests call InitTextResources to
// empty the global table, load from memory or through LoadLanguage, then fetch by number; without
// a new InitTextResources a further load continues the numbering. The rows of the table cover
// parsing, the tests after it the limits on fetch length, number of texts, pool and file size.
struct TextCase {
    const char* name;
    std::string bytes;
    std::map<int, std::string> expect;  // id -> text ("" for not loaded)
    int count;                          // g_iTextCount afterwards
};

class TextFormat : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextFormat, NumbersAndTexts) {
    const TextCase& c = GetParam();
    InitTextResources();
    LoadTextResourceFromMemory(c.bytes.data(), c.bytes.size(), c.name);
    EXPECT_EQ(g_iTextCount, c.count);
    // GetText returns a buffer that the next call overwrites, so each result is copied before it
    // is compared.
    for (const auto& [id, text] : c.expect) EXPECT_EQ(std::string(GetText(id)), text) << "text " << id;
}

// With two quoted runs on the first of two lines, only two texts are loaded: x and y take 0 and 1,
// and z is lost. In the escape rows the file holds one backslash for each pair written here, so
// backslash, backslash, n becomes a backslash and a line feed. A backslash does not protect a
// quote: the text ends there and keeps the backslash.
const TextCase kTextCases[] = {
    {"three_records_any_labels", "zz \"a\"\n7 \"b\"\nLABEL \"c\"\n", {{0, "a"}, {1, "b"}, {2, "c"}}, 3},
    {"record_without_quote_shifts_later", "a \"x\"\nb nothing\nc \"z\"\n", {{0, "x"}, {1, "z"}, {2, ""}}, 2},
    {"two_runs_on_a_line_drop_the_last", "a \"x\" \"y\"\nb \"z\"\n", {{0, "x"}, {1, "y"}, {2, ""}}, 2},
    {"blank_line_changes_nothing", "a \"x\"\n\nb \"y\"\n", {{0, "x"}, {1, "y"}, {2, ""}}, 2},
    {"crlf_line_ends", "a \"x\"\r\nb \"y\"\r\n", {{0, "x"}, {1, "y"}}, 2},
    {"comment_line_counts_but_takes_no_number", "# a comment\na \"x\"\nb \"y\"\n", {{0, "x"}, {1, "y"}, {2, ""}}, 2},
    {"label_without_space_loses_a_record", "a\"x\"\nb \"y\"\n", {{0, "x"}, {1, ""}}, 1},
    {"escapes", "a \"1\\n2\\r3\\t4\"\n", {{0, "1\n2\r3\t4"}}, 1},
    {"other_backslash_stays", "a \"\\q\\N\"\n", {{0, "\\q\\N"}}, 1},
    {"double_backslash_then_n", "a \"\\\\n\"\n", {{0, "\\\n"}}, 1},
    {"backslash_before_closing_quote_kept", "a \"x\\\"\nb \"y\"\n", {{0, "x\\"}, {1, "y"}}, 2},
    {"line_feed_inside_quotes_belongs_to_text", "a \"one\ntwo\"\nb \"z\"\n", {{0, "one\ntwo"}, {1, "z"}}, 2},
    {"last_record_without_line_feed_counts", "a \"x\"\nb \"y\"", {{0, "x"}, {1, "y"}}, 2},
    {"unterminated_quote_stops_safely", "a \"x\"\nb \"y", {{0, "x"}, {1, ""}}, 1},
    {"no_space_at_all", "\"x\"", {{0, ""}}, 0},
    {"empty_text", "a \"\"\nb \"y\"\n", {{0, ""}, {1, "y"}}, 2},
    {"only_a_space", " ", {{0, ""}}, 0},
    {"high_bytes_kept", "a \"\xC0\xFF\"\n", {{0, "\xC0\xFF"}}, 1},
};

// The row's name becomes part of the test name, so it must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TextFormat, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

std::string Records(int n, const std::string& text) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "t \"" + text + "\"\n";
    return s;
}

TEST(Texts, FetchIsCutAt999Characters) {
    InitTextResources();
    std::string data = "a \"" + std::string(1200, 'k') + "\"\n";
    LoadTextResourceFromMemory(data.data(), data.size());
    // GetText and GetText2 both cut at 999 characters; only GetTextStable gives the full 1200.
    EXPECT_EQ(std::string(GetText(0)), std::string(999, 'k'));
    EXPECT_EQ(std::string(GetText2(0)), std::string(999, 'k'));
    EXPECT_EQ(std::string(GetTextStable(0)).size(), 1200u);
}

TEST(Texts, SharedFetchBuffers) {
    InitTextResources();
    std::string data = "a \"first\"\nb \"second\"\n";
    LoadTextResourceFromMemory(data.data(), data.size());
    const char* p1 = GetText(0);
    const char* p2 = GetText(1);
    EXPECT_EQ(p1, p2);  // one buffer: the first pointer now shows the second text
    EXPECT_STREQ(p1, "second");
    // The two functions have separate buffers, so one result of each can be held at the same time.
    const char* q1 = GetText(0);
    const char* q2 = GetText2(1);
    EXPECT_STREQ(q1, "first");
    EXPECT_STREQ(q2, "second");
}

TEST(Texts, TableStopsAtTenThousand) {
    InitTextResources();
    // Five records too many: they are dropped, and the last usable number is MAX_TEXTS - 1.
    std::string data = Records(MAX_TEXTS + 5, "v");
    LoadTextResourceFromMemory(data.data(), data.size());
    EXPECT_EQ(g_iTextCount, MAX_TEXTS);
    EXPECT_STREQ(GetText(MAX_TEXTS - 1), "v");
    EXPECT_EQ(FindText(MAX_TEXTS), TEXT_NOT_FOUND);
}

TEST(Texts, TextThatDoesNotFitThePoolKeepsItsNumber) {
    InitTextResources();
    // The first file nearly fills the pool; the second file's big text cannot fit, the small
    // one after it still can, and it keeps its ordinal number.
    std::string first = "a \"" + std::string(TEXT_POOL_SIZE - 100, 'a') + "\"\n";
    LoadTextResourceFromMemory(first.data(), first.size());
    // Roughly a hundred bytes are left in the pool, too few for 500 characters but enough for
    // "small".
    std::string second = "b \"" + std::string(500, 'b') + "\"\nc \"small\"\n";
    LoadTextResourceFromMemory(second.data(), second.size());
    // The text that did not fit is counted as well; without that, "small" would move to number 1.
    EXPECT_EQ(g_iTextCount, 3);
    EXPECT_STREQ(GetText(1), "");
    EXPECT_STREQ(GetText(2), "small");
    // The next free position may reach the end of the pool but not pass it.
    EXPECT_LE(g_pTextPoolNext, g_szTextPool + TEXT_POOL_SIZE);
}

TEST(Texts, SecondFileAppendsNumbers) {
    InitTextResources();
    std::string a = "a \"x\"\n", b = "b \"y\"\n";
    LoadTextResourceFromMemory(a.data(), a.size());
    LoadTextResourceFromMemory(b.data(), b.size());
    EXPECT_STREQ(GetText(0), "x");
    EXPECT_STREQ(GetText(1), "y");
}

TEST(Texts, MissingFileGivesEmptyTexts) {
    TempCwd cwd;
    InitTextResources();
    LoadLanguage(0);
    EXPECT_EQ(g_iTextCount, 0);
    // Numbers outside the table, negative ones included, also give an empty string and not null.
    for (int id : {0, 1, 865, 9999, -1}) EXPECT_STREQ(GetText(id), "") << id;
}

TEST(Texts, LanguageFilesByNumber) {
    TempCwd cwd;
    TempCwd::Write("English.txt", "a \"english\"\n");  // found ignoring case
    TempCwd::Write("russian.txt", "a \"russian\"\n");
    TempCwd::Write("polish.txt", "a \"polish\"\n");
    // Numbers without a language of their own, such as 7 and -3, fall back to English.
    const std::pair<int, const char*> kCases[] = {{0, "english"}, {1, "polish"}, {2, "russian"}, {7, "english"}, {-3, "english"}};
    for (const auto& [lang, text] : kCases) {
        // Without this the new text would be appended, and text 0 would stay the one from the
        // first round.
        InitTextResources();
        LoadLanguage(lang);
        EXPECT_STREQ(GetText(0), text) << "language " << lang;
    }
}

TEST(Texts, FileLargerThanBufferIsReadOnlyAsFarAsItFits) {
    TempCwd cwd;
    // Records fill the first million bytes exactly; a record beyond them is never seen, and the
    // text cut by the boundary is not loaded.
    std::string rec = "t \"" + std::string(95, 'x') + "\"\n";  // 100 bytes
    std::string data;
    // One record fewer than would fill the buffer leaves 100 bytes, and the next record, 205 bytes
    // long, runs past its end.
    for (int i = 0; i < TEXT_FILE_BUF_SIZE / 100 - 1; ++i) data += rec;
    data += "t \"" + std::string(200, 'y') + "\"\n";  // crosses the boundary
    data += "t \"after\"\n";
    TempCwd::Write("english.txt", data);
    InitTextResources();
    LoadLanguage(0);
    // The cut record has no closing quote inside the buffer, so it is not counted, and its number
    // reads as empty.
    EXPECT_EQ(g_iTextCount, TEXT_FILE_BUF_SIZE / 100 - 1);
    EXPECT_EQ(std::string(GetText(0)), std::string(95, 'x'));
    EXPECT_STREQ(GetText(TEXT_FILE_BUF_SIZE / 100 - 1), "");
}

TEST(Texts, FindTextIsFirstMatchOrNone) {
    InitTextResources();
    EXPECT_EQ(FindText(5), TEXT_NOT_FOUND);
    std::string d = Records(6, "q");
    LoadTextResourceFromMemory(d.data(), d.size());
    // Six records use the numbers 0 to 5, so 5 is the last one found and 6 is already missing.
    EXPECT_EQ(FindText(5), 5);
    EXPECT_EQ(FindText(6), TEXT_NOT_FOUND);
}

}  // namespace
