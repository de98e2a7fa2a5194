// Every font's characters 32-255 and a few Russian texts, drawn through the game's own text
// sprites on the OpenGL device and saved as pictures (glyphs_e2e_*.png in the data folder) for a
// person to look at; the test checks that every row of characters and every text left ink.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/core/format.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "engine/screens.h"
#include "tests/support/driver.h"

namespace {

constexpr int kFirstLabel = 10;
// 14 rows of 16 codes: 32-47 ... 240-255.
constexpr int kRows = 14;
int g_iSheetFont = 0;    // the font whose characters the screen shows, or -1 for the Russian texts
std::vector<int> g_aiLabels;  // labels the screen built, each to be checked for ink

// Russian texts to show: menu words, help lines, verdicts, banners and ticker lines.
const int kRussianIds[] = {3, 4, 22, 49, 95, 189, 246, 253, 344, 359, 364, 375, 447, 471, 474, 517};

// A text as the game shows it: its conversions filled with a club, a player label or a number.
std::string Shown(int id)
{
    char out[300];
    switch (id) {
    case 447:
        FormatText(out, GetText(id), "Brackenholt");
        break;
    case 471:
        FormatText(out, GetText(id), "7 E. Hartlake", "4 S. Vellwick");
        break;
    case 517:
        FormatText(out, GetText(id), 87.0);
        break;
    default:
        return GetText(id);
    }
    return out;
}

std::string SheetRow(int row)
{
    std::string s;
    for (int c = 32 + row * 16; c < 48 + row * 16; ++c)
        s += static_cast<char>(c);
    return s;
}

int BuildSheetScreen()
{
    g_dwClearColour = 0xFF000000;
    UseWhiteText();
    g_aiLabels.clear();
    int id = kFirstLabel;
    if (g_iSheetFont >= 0) {
        const float line = g_iSheetFont == 0 ? 28.0f : 20.0f;
        for (int row = 0; row < kRows; ++row) {
            SetPlainLabel(id, 20, 10 + row * line, g_iSheetFont, SheetRow(row).c_str(), 0);
            g_aiLabels.push_back(id++);
        }
        // Narrow and wide letters side by side: one size, one baseline.
        const float y = 10 + kRows * line + 6;
        SetPlainLabel(id, 20, y, g_iSheetFont, "Hn1ltfecoTHa Title effect: football 1-0", 0);
        g_aiLabels.push_back(id++);
        SetPlainLabel(id, 20, y + line, g_iSheetFont,
                      "\xd4\xf3\xf2\xe1\xee\xeb \xcc\xee\xf1\xea\xe2\xe0 \xdd\xea\xf1\xef\xf0\xe5\xf1\xf1 "
                      "\xa8\xeb\xea\xe0 \xff\xf9\xe8\xea",  // Футбол Москва Экспресс Ёлка ящик
                      0);
        g_aiLabels.push_back(id++);
    } else {
        // The application loaded English; the Russian file replaces it for this screen.
        InitTextResources();
        LoadTextResource("russian.txt");
        float y = 10;
        for (int font = 0; font < 3; ++font)
            for (int i = 0; i < 5; ++i) {
                int text = kRussianIds[(font * 5 + i) % (sizeof kRussianIds / sizeof kRussianIds[0])];
                SetLabel(id, 20, y, font, Shown(text).c_str(), 0);
                g_aiLabels.push_back(id++);
                y += font == 0 ? 30.0f : 22.0f;
            }
        SetLabel(id, 20, y + 10, 1, Shown(kRussianIds[15]).c_str(), 0);
        g_aiLabels.push_back(id++);
    }
    for (int label : g_aiLabels)
        MakeUnclickable(label);
    return 0;
}

void RegisterSheetScreen()
{
    ClearScreenBuilders();
    RegisterScreenBuilder(SCREEN_TITLE, BuildSheetScreen);
}

class GlyphSheetsE2E : public ::testing::Test {
protected:
    void TearDown() override
    {
        d.Stop();
        InitTextResources();
        LoadLanguage(0);
    }

    // Shows the screen, saves it and checks every label drew lit pixels inside its bounds.
    void ShowAndCheck(const char* png)
    {
        DriverOptions o;
        o.nullDevice = false;
        o.registerScreens = RegisterSheetScreen;
        ASSERT_TRUE(d.Start(o));
        d.MouseMove(790, 590);  // the pointer out of the way of the letters
        ASSERT_TRUE(d.RunFrame(0.02));
        std::vector<uint8_t> rgba;
        unsigned w = 0, h = 0;
        ASSERT_TRUE(d.ReadFrame(&rgba, &w, &h));
        EXPECT_TRUE(d.SaveFramePng(png));
        ASSERT_FALSE(g_aiLabels.empty());
        for (int label : g_aiLabels) {
            const CSprite* s = g_App.m_apSprites[label];
            ASSERT_LT(s->m_rcBounds.left, s->m_rcBounds.right) << "label " << label << ": \"" << s->m_szText << "\"";
            int lit = 0;
            for (int y = std::max(0, static_cast<int>(s->m_rcBounds.top)); y < std::min<int>(h, s->m_rcBounds.bottom); ++y)
                for (int x = std::max(0, static_cast<int>(s->m_rcBounds.left)); x < std::min<int>(w, s->m_rcBounds.right); ++x)
                    if (rgba[(static_cast<size_t>(y) * w + x) * 4] > 128)
                        ++lit;
            EXPECT_GT(lit, 5) << png << ", label " << label << ": \"" << s->m_szText << "\"";
        }
    }

    GameDriver d;
};

TEST_F(GlyphSheetsE2E, EveryFontsCharactersAreDrawn)
{
    const char* const kPng[3] = {"glyphs_e2e_font0.png", "glyphs_e2e_font1.png", "glyphs_e2e_font2.png"};
    for (int font = 0; font < 3; ++font) {
        SCOPED_TRACE(font);
        g_iSheetFont = font;
        ShowAndCheck(kPng[font]);
        d.Stop();
    }
}

TEST_F(GlyphSheetsE2E, RussianTextsInEveryFont)
{
    g_iSheetFont = -1;
    ShowAndCheck("glyphs_e2e_russian.png");
    EXPECT_EQ(g_iTextCount, 867) << "russian.txt in the data folder";
}

}  // namespace
