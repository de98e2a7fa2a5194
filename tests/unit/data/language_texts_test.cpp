// The shipped language files, English and Russian (code page 1251), read through the game's own
// reader: every record well formed, every number where the screens fetch it, every formatted
// text with exactly the conversions its caller passes, names that fit their fields, and only
// characters the glyph sheets draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/char_advance.h"
#include "engine/core/format.h"
#include "engine/core/texts.h"

namespace {

const std::string kDataDir = std::string(KESTRANE_SOURCE_DIR) + "/data";

struct Language {
    const char* pszFile;
    int iNumber;  // as LoadLanguage takes it
    bool bAsciiOnly;
};
const Language kLanguages[] = {{"english.txt", 0, true}, {"russian.txt", 2, false}};

// Texts 0 to 866 are fetched by the game.
constexpr int kUsedTexts = 867;

// Conversions each formatted text must carry, in order: d an integer, s a string, f a double.
struct FormatCase {
    int iFirst, iLast;
    const char* pszConversions;
};
const FormatCase kFormats[] = {
    {15, 15, "d"},        // loading progress, percent
    {142, 142, "d"},      // league round number
    {222, 222, "d"},      // squad points left
    {223, 223, "d"},      // team rating
    {230, 245, "f"},      // squad attribute values
    {322, 323, "s"},      // friendly verdicts with the winner's name
    {337, 338, "s"},      // cup verdicts
    {350, 350, "d"},      // league result round number
    {353, 354, "s"},      // league verdicts
    {377, 377, "d"},      // pause menu slot number
    {383, 383, "ss"},     // saved-game description: mode name, time
    {385, 385, "ss"},
    {387, 387, "ss"},
    {392, 392, "d"},      // load-game slot number
    {396, 396, "d"},      // save-team slot number
    {400, 400, "d"},      // load-team slot number
    {401, 401, "s"},      // a failed save: the slot's description
    {433, 437, "s"},      // phase line with a team name
    {438, 439, "ds"},     // selected player: number, name
    {447, 456, "s"},      // restart banners with a team name
    {460, 461, "s"},      // corner banners
    {462, 469, "ds"},     // ticker player labels: number, name
    {470, 470, "s"},      // offside
    {471, 471, "ss"},     // foul: victim, fouler
    {472, 473, "s"},      // knock, injury
    {478, 478, "s"},      // substitution
    {479, 479, "ss"},     // tackle: loser, winner
    {480, 484, "s"},      // control, high ball, low ball, shot, pass
    {515, 516, "ds"},     // info panel name line: number, name
    {517, 536, "f"},      // info panel values
    {537, 537, "ds"},     // bench panel name line: bench slot, name
    {539, 557, "f"},      // bench panel values
};

// Team names (at most 11 characters) and player names (at most 12).
const int kTeamNameIds[] = {558, 559, 118, 120, 122, 124, 126, 848, 849, 850, 851, 852, 853, 854,
                            855, 856, 857, 858, 859, 860, 861, 862, 863, 864, 865};
constexpr int kFirstPlayerName = 560, kLastPlayerName = 847;

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The conversion letters of a format, in order ("%%" is not one); flags, width, precision
// and length modifiers are skipped. Returns "?" for a conversion the formatter would refuse.
std::string Conversions(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') continue;
        ++i;
        if (i < s.size() && s[i] == '%') continue;
        while (i < s.size() && std::strchr("-+ #0", s[i])) ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        if (i < s.size() && s[i] == '.') {
            ++i;
            while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        }
        while (i < s.size() && (s[i] == 'h' || s[i] == 'l')) ++i;
        if (i >= s.size()) return out + "?";
        char c = s[i] == 'i' ? 'd' : s[i];
        out += std::strchr("dsf", c) ? c : '?';
    }
    return out;
}

const char* ExpectedConversions(int id) {
    for (const FormatCase& c : kFormats)
        if (id >= c.iFirst && id <= c.iLast) return c.pszConversions;
    return "";
}

// Sample arguments of the kinds a caller passes: the widest values the game produces.
std::vector<FormatArg> SampleArgs(const std::string& kinds, const char* pszName) {
    std::vector<FormatArg> args;
    for (char k : kinds) {
        if (k == 'd') args.push_back(FormatArg::From(100));
        else if (k == 'f') args.push_back(FormatArg::From(100.0));
        else args.push_back(FormatArg::From(pszName));
    }
    return args;
}

std::string Formatted(int id, const char* pszName, size_t uCap = 4096) {
    std::string kinds = ExpectedConversions(id);
    std::vector<FormatArg> args = SampleArgs(kinds, pszName);
    std::vector<char> buf(uCap);
    FormatTextArgs(buf.data(), buf.size(), GetText(id), args.data(), args.size());
    return buf.data();
}

class LanguageTexts : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        InitTextResources();
        LoadTextResource(Path().c_str());
    }
    void TearDown() override { InitTextResources(); }
    static std::string Path() { return kDataDir + "/" + GetParam().pszFile; }
};

INSTANTIATE_TEST_SUITE_P(Files, LanguageTexts, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return std::string(info.param.iNumber == 0 ? "English" : "Russian");
                         });

TEST_P(LanguageTexts, EveryLineIsOneRecordNumberedInOrder) {
    const std::string file = ReadFileBytes(Path());
    ASSERT_FALSE(file.empty()) << Path();
    ASSERT_EQ(file.back(), '\n') << "the last record must end with a line feed";
    size_t pos = 0;
    int line = 0;
    while (pos < file.size()) {
        size_t eol = file.find('\n', pos);
        ASSERT_NE(eol, std::string::npos);
        const std::string rec = file.substr(pos, eol - pos);
        SCOPED_TRACE("line " + std::to_string(line + 1) + ": " + rec);
        // label, one space, one quoted run, nothing after it
        size_t sp = rec.find(' ');
        ASSERT_NE(sp, std::string::npos);
        EXPECT_EQ(rec.substr(0, sp), "T" + std::to_string(line)) << "labels name the text's number";
        ASSERT_GT(rec.size(), sp + 2);
        EXPECT_EQ(rec[sp + 1], '"');
        EXPECT_EQ(rec.back(), '"');
        const std::string body = rec.substr(sp + 2, rec.size() - sp - 3);
        EXPECT_EQ(body.find('"'), std::string::npos) << "one quoted run per line";
        EXPECT_EQ(rec.find('\r'), std::string::npos);
        pos = eol + 1;
        ++line;
    }
    EXPECT_EQ(line, kUsedTexts);
}

TEST_P(LanguageTexts, ReaderLoadsOneTextPerRecord) {
    EXPECT_EQ(g_iTextCount, kUsedTexts);
    const std::string file = ReadFileBytes(Path());
    size_t pos = 0;
    for (int id = 0; id < kUsedTexts; ++id) {
        size_t open = file.find('"', pos);
        size_t close = file.find('"', open + 1);
        ASSERT_NE(close, std::string::npos);
        ASSERT_STREQ(GetText(id), file.substr(open + 1, close - open - 1).c_str()) << "text " << id;
        pos = file.find('\n', close) + 1;
    }
    EXPECT_STREQ(GetText(kUsedTexts), "") << "nothing beyond the last record";
}

TEST_P(LanguageTexts, CaptionIsTheGameName) { EXPECT_STREQ(GetText(0), "Kestrane"); }

TEST_P(LanguageTexts, LanguageNumberLoadsTheFileFromTheDataFolder) {
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(kDataDir);
    InitTextResources();
    LoadLanguage(GetParam().iNumber);
    std::filesystem::current_path(old);
    EXPECT_EQ(g_iTextCount, kUsedTexts);
    EXPECT_STREQ(GetText(0), "Kestrane");
}

// ASCII, or (Russian only) a letter of code page 1251 that every font advances over.
bool Drawable(unsigned char c, bool bAsciiOnly) {
    if (c >= 32 && c < 127) return true;
    if (bAsciiOnly || !(c == 168 || c == 184 || c >= 192)) return false;
    return GetCharAdvance(0, c) > 0 && GetCharAdvance(1, c) > 0 && GetCharAdvance(2, c) > 0;
}

TEST_P(LanguageTexts, TextsArePrintableAndFitAGlyphLabel) {
    for (int id = 0; id < kUsedTexts; ++id) {
        const std::string t = GetText(id);
        EXPECT_LE(t.size(), 299u) << "text " << id;  // a text sprite holds 299 characters
        for (unsigned char c : t)
            EXPECT_TRUE(Drawable(c, GetParam().bAsciiOnly)) << "text " << id << " has code " << int(c);
    }
}

TEST(RussianTexts, EveryTextIsTranslatedWhereEnglishHasWords) {
    // The names and the maker's name stay in Latin letters; every other English text with a
    // word in it has Cyrillic letters in Russian, and the same conversions in the same order.
    std::vector<std::string> english, russian;
    for (const Language& l : kLanguages) {
        InitTextResources();
        LoadTextResource((kDataDir + "/" + l.pszFile).c_str());
        std::vector<std::string>& out = l.iNumber == 0 ? english : russian;
        for (int id = 0; id < kUsedTexts; ++id) out.push_back(GetText(id));
    }
    InitTextResources();
    const std::set<int> kept{0, 363, 365, 371};  // the game's and the maker's names
    auto isName = [&](int id) {
        return kept.count(id) || std::find(std::begin(kTeamNameIds), std::end(kTeamNameIds), id) != std::end(kTeamNameIds) ||
               (id >= kFirstPlayerName && id <= kLastPlayerName);
    };
    for (int id = 0; id < kUsedTexts; ++id) {
        EXPECT_EQ(Conversions(russian[id]), Conversions(english[id])) << "text " << id;
        // A word: two letters in a row, one of them small ("Sp", "Pts"; not "GK" or "%d %s").
        bool words = false, cyrillic = false;
        const std::string& e = english[id];
        for (size_t i = 1; i < e.size(); ++i)
            words |= std::isalpha(static_cast<unsigned char>(e[i - 1])) && std::isalpha(static_cast<unsigned char>(e[i])) &&
                     (std::islower(static_cast<unsigned char>(e[i - 1])) || std::islower(static_cast<unsigned char>(e[i])));
        for (unsigned char c : russian[id]) cyrillic |= c >= 192 || c == 168 || c == 184;
        if (isName(id)) {
            EXPECT_EQ(russian[id], english[id]) << "text " << id << ": names are kept";
        } else if (words) {
            EXPECT_TRUE(cyrillic) << "text " << id << ": \"" << english[id] << "\" untranslated";
        }
    }
}

TEST_P(LanguageTexts, FormattedTextsCarryExactlyTheirCallersConversions) {
    for (int id = 0; id < kUsedTexts; ++id) {
        const std::string t = GetText(id);
        const std::string want = ExpectedConversions(id);
        EXPECT_EQ(Conversions(t), want) << "text " << id << ": \"" << t << "\"";
        if (want.empty()) {
            // Plain texts may still reach a formatter; a lone percent sign would then be eaten.
            EXPECT_EQ(t.find('%'), std::string::npos) << "text " << id << ": \"" << t << "\"";
        } else {
            std::vector<FormatArg> args = SampleArgs(want, "Name");
            EXPECT_TRUE(FormatTextMatches(t.c_str(), args.data(), args.size())) << "text " << id;
        }
    }
}

TEST_P(LanguageTexts, FormattedLinesFitTheBuffersTheyAreBuiltIn) {
    const char* const pszTeam = "Brackenholt";  // 11 characters
    for (int id = 433; id <= 437; ++id)  // the phase line: 100 bytes
        EXPECT_LT(Formatted(id, pszTeam).size(), 100u) << "text " << id;
    for (int id = 438; id <= 439; ++id)
        for (int suffix = 440; suffix <= 443; ++suffix)
            EXPECT_LT((Formatted(id, "WWWWWWWWWWWW") + GetText(suffix)).size(), 100u) << id << "+" << suffix;
    for (int id = 445; id <= 461; ++id)  // the banner: 256 bytes
        EXPECT_LT(Formatted(id, pszTeam).size(), 256u) << "text " << id;
    for (int id = 462; id <= 469; ++id)  // ticker labels and messages: 256 bytes each
        EXPECT_LT(Formatted(id, "WWWWWWWWWWWW").size(), 256u) << "text " << id;
    for (int id = 470; id <= 484; ++id) {
        std::string label = Formatted(463, "WWWWWWWWWWWW");
        EXPECT_LT(Formatted(id, label.c_str()).size(), 256u) << "text " << id;
    }
    for (int id = 515; id <= 557; ++id)  // panel labels: 256 bytes
        EXPECT_LT(Formatted(id, "WWWWWWWWWWWW").size(), 256u) << "text " << id;
}

TEST_P(LanguageTexts, TeamNamesFitElevenCharacters) {
    for (int id : kTeamNameIds) {
        const size_t n = std::strlen(GetText(id));
        EXPECT_GE(n, 1u) << "text " << id;
        EXPECT_LE(n, 11u) << "text " << id << ": \"" << GetText(id) << "\"";
    }
    // The sixteen league rows: the player's default team and clubs 0-14, all told apart.
    std::set<std::string> league{GetText(558)};
    for (int id = 848; id <= 862; ++id) league.insert(GetText(id));
    EXPECT_EQ(league.size(), 16u);
}

TEST_P(LanguageTexts, PlayerNamesFitTwelveCharactersAndDifferWithinASquad) {
    for (int first = kFirstPlayerName; first <= kLastPlayerName; first += 16) {
        std::set<std::string> squad;
        for (int id = first; id < first + 16; ++id) {
            const size_t n = std::strlen(GetText(id));
            EXPECT_GE(n, 1u) << "text " << id;
            EXPECT_LE(n, 12u) << "text " << id << ": \"" << GetText(id) << "\"";
            squad.insert(GetText(id));
        }
        EXPECT_EQ(squad.size(), 16u) << "squad from text " << first;
    }
}

TEST_P(LanguageTexts, MatchLineTextsHoldWhatTheirBuildersTakeFromThem) {
    // The chat prefix is the first three characters of text 414.
    EXPECT_GE(std::strlen(GetText(414)), 3u);
    // The clock built for 0:00 (minutes text, separator, seconds text) reads as its first label.
    // Each fetch is copied at once: GetText's buffer is shared.
    auto text = [](int id) { return std::string(GetText(id)); };
    const std::string zero = text(488) + text(490) + text(491);
    EXPECT_EQ(zero, text(407));
    // 5:05 is built from text 489, "5", text 490, text 492, "5": as wide as 0:00.
    const std::string five = text(489) + "5" + text(490) + text(492) + "5";
    EXPECT_EQ(five.size(), zero.size());
}

}  // namespace
