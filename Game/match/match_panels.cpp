// The info panel (the selected player's attributes, in three sizes, refreshed every match frame)
// and the bench panel (the substitute on offer, with its six buttons), drawn over the lower left
// of the match screen from the level's loaded panel pictures.
#include <algorithm>
#include <cstring>

#include "engine/core/format.h"
#include "engine/core/options.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "Game/match/match_hud.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/squads.h"
#include "Game/match/sim/substitutions.h"
#include "Game/match/sim/turn_cycle.h"
#include "platform/win/debug.h"

float g_fInfoPanelX = 10.0f;
float g_fInfoPanelY = INFO_PANEL_LOWEST_Y;
uint8_t g_bInfoPanelShown = 1;

namespace {

constexpr int PANEL_FONT = 2;
constexpr int LABEL_BUF = 256;
constexpr int NAME_LABEL = 0;       // label index of the name line
constexpr int STAMINA_LABEL = 5;
constexpr int VALUE_NONE = -1;      // the label has no attribute value
constexpr int VALUE_STAMINA = -2;

// One label of either panel: its place, what it shows on each and how it is written.
struct PanelLabel {
    float x, y;
    int infoText;
    int attribute;    // ATTR_*, or VALUE_NONE / VALUE_STAMINA
    double factor;
    int benchText;
    bool black;       // the name line and the bottom row sit on the light bands
};

const PanelLabel kLabels[PANEL_LABELS] = {
    {4, 17, 515, VALUE_NONE, 1, 537, true},                // 1150: number and name
    {4, 38, 521, ATTR_RUN_SPEED, 10, 542, false},           // 1151
    {4, 51, 522, ATTR_TURN_RATE, 100, 543, false},
    {4, 64, 523, ATTR_CONTROL, 1, 544, false},
    {4, 77, 524, ATTR_FITNESS, 1, 545, false},
    {4, 99, 517, VALUE_STAMINA, 1, 538, true},              // 1155
    {123, 38, 525, ATTR_TACKLING, 1, 546, false},           // 1156
    {123, 51, 526, ATTR_HIGH_BALL, 100, 547, false},
    {123, 64, 527, ATTR_LOW_BALL, 100, 548, false},
    {123, 77, 528, ATTR_THROW_IN, 1, 549, false},
    {246, 38, 529, ATTR_BALL_SPEED, 10, 550, false},        // 1160
    {246, 51, 530, ATTR_PASS_SHORT, 1, 551, false},
    {246, 64, 531, ATTR_PASS_MEDIUM, 1, 552, false},
    {246, 77, 532, ATTR_PASS_LONG, 1, 553, false},
    {369, 38, 533, ATTR_BALL_TURN_RATE, 100, 554, false},   // 1164
    {369, 51, 534, ATTR_SHOT_SHORT, 1, 555, false},
    {369, 64, 535, ATTR_SHOT_MEDIUM, 1, 556, false},
    {369, 77, 536, ATTR_SHOT_LONG, 1, 557, false},
    {123, 99, 518, ATTR_RESISTANCE, 1, 539, true},          // 1168
    {246, 99, 519, ATTR_CURVE, 10, 540, true},
    {369, 99, 520, ATTR_SET_PIECE, 1, 541, true},
};

struct PanelPicture {
    int sprite;
    const char* file;
    int width, height;
    float y;
};

const PanelPicture kPictures[] = {
    {1100, "textures\\128top.tga", 128, 32, 0},  {1101, "textures\\128mid.tga", 128, 64, 32},
    {1102, "textures\\128bot.tga", 128, 32, 96}, {1103, "textures\\256top.tga", 256, 32, 0},
    {1104, "textures\\256mid.tga", 256, 64, 32}, {1105, "textures\\256bot.tga", 256, 32, 96},
    {1106, "textures\\512top.tga", 512, 32, 0},  {1107, "textures\\512mid.tga", 512, 64, 32},
    {1108, "textures\\512bot.tga", 512, 32, 96},
};

struct PanelIcon {
    int sprite;
    const char* file;
    float x, y;
};

const PanelIcon kIcons[] = {
    {ITEM_ICON_BALL, "textures\\infball.tga", 111, 14},
    {ITEM_ICON_STUN, "textures\\infstun.tga", 111, 14},
    {ITEM_ICON_TIRED, "textures\\inftire.tga", 101, 97},
};

struct BenchButton {
    int sprite;
    int text;
    float x, y;
    bool onInfoPanel;   // beside the info panel's name line (its origin, not the bench's)
};

const BenchButton kButtons[] = {
    {ITEM_BENCH_PREV_SLOT, 509, 194, 17, false},  {ITEM_BENCH_NEXT_SLOT, 510, 224, 17, false},
    {ITEM_BENCH_CANCEL, 511, 254, 17, false},     {ITEM_BENCH_SUBSTITUTE, 512, 354, 17, false},
    {ITEM_BENCH_PREV_PLAYER, 513, 194, 17, true}, {ITEM_BENCH_NEXT_PLAYER, 514, 224, 17, true},
};

// The formats, fetched once when the panels are made (the panel is written every frame).
const char* s_apszInfoFormat[PANEL_LABELS];
const char* s_apszBenchFormat[PANEL_LABELS];
const char* s_apszNameFormat[2];   // team A, team B
// What each info label shows now: it is laid out again only when that changes.
char s_aszInfoShown[PANEL_LABELS][LABEL_BUF];

void Picture(int sprite, float x, float y, int w, int h, const char* file)
{
    g_iSpriteTexWidth = w;
    g_iSpriteTexHeight = h;
    LoadSpriteImage(sprite, x, y, (float)w, (float)h, file, *MakeRect(0.0f, 0.0f, (float)w, (float)h),
                    (uint16_t)SPRITE_FLAG_BORROW);
    MakeUnclickable(sprite);
}

// A label rewritten in its panel colour; the screen's own colours are left as they were.
void WriteLabel(int sprite, const char* text, bool black)
{
    const TextColourState saved = g_TextColours;
    const uint8_t c = black ? 0 : 255;
    g_TextColours.text = {c, c, c};
    SetLabelText(sprite, text);
    g_TextColours = saved;
}

// The text of label k for a value (the name line takes the number and name instead).
void FormatValue(char (&out)[LABEL_BUF], const char* format, const PanelLabel& l, const float* attributes,
                 float stamina)
{
    if (l.attribute == VALUE_NONE)
        FormatText(out, format);
    else if (l.attribute == VALUE_STAMINA)
        FormatText(out, format, (double)stamina);
    else
        FormatText(out, format, (double)attributes[l.attribute] * l.factor);
}

void SetShown(int first, int last, bool bShown)
{
    for (int s = first; s <= last; ++s) {
        if (bShown)
            ShowStatic(s);
        else
            HideSprite(s);
    }
}

bool IsPlayer(int p) { return p >= 0 && p < MATCH_PLAYERS; }

}  // namespace

void CreateMatchPanels()
{
    const TextColourState saved = g_TextColours;
    // A place saved lower (by an older game) would put the panel under the ticker.
    const float x0 = g_fInfoPanelX, y0 = std::min(g_fInfoPanelY, INFO_PANEL_LOWEST_Y);
    for (const PanelPicture& p : kPictures)
        Picture(p.sprite, x0, y0 + p.y, p.width, p.height, p.file);
    for (int i = 0; i < 3; ++i) {
        const PanelPicture& p = kPictures[6 + i];   // the bench uses the large panel's pictures
        Picture(ITEM_BENCH_BACK_FIRST + i, x0, BENCH_PANEL_Y + p.y, p.width, p.height, p.file);
    }
    for (const PanelIcon& icon : kIcons)
        Picture(icon.sprite, x0 + icon.x, y0 + icon.y, 32, 32, icon.file);

    for (int k = 0; k < PANEL_LABELS; ++k) {
        const PanelLabel& l = kLabels[k];
        const uint8_t c = l.black ? 0 : 255;
        g_TextColours.text = {c, c, c};
        SetPlainLabel(ITEM_INFO_LABEL_FIRST + k, x0 + l.x, y0 + l.y, PANEL_FONT, " ", 0);
        MakeUnclickable(ITEM_INFO_LABEL_FIRST + k);
        SetPlainLabel(ITEM_BENCH_LABEL_FIRST + k, x0 + l.x, BENCH_PANEL_Y + l.y, PANEL_FONT, " ", 0);
        MakeUnclickable(ITEM_BENCH_LABEL_FIRST + k);
        s_apszInfoFormat[k] = GetTextStable(l.infoText);
        s_apszBenchFormat[k] = GetTextStable(l.benchText);
        std::strcpy(s_aszInfoShown[k], " ");
    }
    s_apszNameFormat[0] = GetTextStable(515);
    s_apszNameFormat[1] = GetTextStable(516);
    // The bench buttons: black letters on a white shadow.
    SetTextColours(0, 0, 0, 255, 255, 255);
    for (const BenchButton& b : kButtons)
        SetLabel(b.sprite, x0 + b.x, (b.onInfoPanel ? y0 : BENCH_PANEL_Y) + b.y, PANEL_FONT, GetText(b.text), 0);
    g_TextColours = saved;

    ShowInfoPanel(g_Options.m_iInfoPanelSize);
    HideBenchPanel();
}

void HideInfoPanel()
{
    SetShown(ITEM_INFO_SMALL_FIRST, ITEM_INFO_LARGE_FIRST + 2, false);
    SetShown(ITEM_INFO_LABEL_FIRST, ITEM_INFO_LABEL_FIRST + PANEL_LABELS - 1, false);
    SetShown(ITEM_ICON_BALL, ITEM_ICON_STUN, false);
    g_bInfoPanelShown = 0;
}

void ShowInfoPanel(int size)
{
    HideInfoPanel();
    if (size <= 0)
        return;   // 0 hides it; a negative size from a damaged options file does too
    SetShown(ITEM_INFO_LABEL_FIRST, ITEM_INFO_LABEL_FIRST + STAMINA_LABEL, true);
    if (size == 1) {
        SetShown(ITEM_INFO_SMALL_FIRST, ITEM_INFO_SMALL_FIRST + 2, true);
    } else if (size == 2) {
        SetShown(ITEM_INFO_MEDIUM_FIRST, ITEM_INFO_MEDIUM_FIRST + 2, true);
        SetShown(ITEM_INFO_LABEL_FIRST + 6, ITEM_INFO_LABEL_FIRST + 9, true);
    } else {
        SetShown(ITEM_INFO_LARGE_FIRST, ITEM_INFO_LARGE_FIRST + 2, true);
        SetShown(ITEM_INFO_LABEL_FIRST + 6, ITEM_INFO_LABEL_FIRST + PANEL_LABELS - 1, true);
    }
    g_bInfoPanelShown = 1;
}

void RefreshInfoPanel()
{
    const int size = g_Options.m_iInfoPanelSize;
    if (size <= 0) {
        if (g_bInfoPanelShown)
            HideInfoPanel();
        return;
    }
    // Against the computer the panel belongs to team A's planning.
    if (g_iHumanPlayers == 1) {
        if (g_iPhase != PHASE_A_PLANS) {
            if (g_bInfoPanelShown)
                HideInfoPanel();
            return;
        }
        if (!g_bInfoPanelShown)
            ShowInfoPanel(size);
    }
    const int p = g_iSelectedPlayer;
    if (!IsPlayer(p))
        return;
    const MatchPlayer& mp = g_aPlayer[p];

    for (int k = 0; k < PANEL_LABELS; ++k) {
        const PanelLabel& l = kLabels[k];
        char text[LABEL_BUF];
        if (k == NAME_LABEL) {
            char name[16];
            const char* format = s_apszNameFormat[p < TEAM_SIZE ? 0 : 1];
            FormatText(text, format ? format : "", MatchPlayerNumber(p), MatchPlayerName(p, name));
        } else {
            FormatValue(text, s_apszInfoFormat[k] ? s_apszInfoFormat[k] : "", l, mp.m_afAttribute, mp.m_fStamina);
        }
        if (std::strcmp(text, s_aszInfoShown[k]) != 0) {
            WriteLabel(ITEM_INFO_LABEL_FIRST + k, text, l.black);
            std::strcpy(s_aszInfoShown[k], text);
        }
    }

    // With two humans a hidden panel stays hidden, icons and all.
    if (!g_bInfoPanelShown)
        return;
    if (mp.m_iStunTurns > 0) {
        ShowStatic(ITEM_ICON_STUN);
        HideSprite(ITEM_ICON_BALL);
    } else {
        HideSprite(ITEM_ICON_STUN);
        if (g_iBallOwner == p + 1)
            ShowStatic(ITEM_ICON_BALL);
        else
            HideSprite(ITEM_ICON_BALL);
    }
    if (100.0f - mp.m_afAttribute[ATTR_FITNESS] > mp.m_fStamina)
        ShowStatic(ITEM_ICON_TIRED);
    else
        HideSprite(ITEM_ICON_TIRED);
    g_bInfoPanelShown = 1;
}

void ShowBenchPanel()
{
    SetShown(ITEM_BENCH_BACK_FIRST, ITEM_BENCH_BACK_FIRST + 2, true);
    SetShown(ITEM_BENCH_LABEL_FIRST, ITEM_BENCH_LABEL_FIRST + PANEL_LABELS - 1, true);
    for (const BenchButton& b : kButtons)
        ShowButton(b.sprite);
}

void HideBenchPanel()
{
    SetShown(ITEM_BENCH_BACK_FIRST, ITEM_BENCH_BACK_FIRST + 2, false);
    SetShown(ITEM_BENCH_LABEL_FIRST, ITEM_BENCH_LABEL_FIRST + PANEL_LABELS - 1, false);
    for (const BenchButton& b : kButtons)
        HideSprite(b.sprite);
}

void FillBenchPanel()
{
    const int slot = g_iBenchSlot;
    if (slot < SQUAD_FIRST_BENCH || slot > SQUAD_LAST_BENCH) {
        DebugPrintf("Bench panel: bench slot %d is not a bench slot; nothing shown\n", slot);
        return;
    }
    const int team = IsPlayer(g_iSelectedPlayer) && g_iSelectedPlayer >= TEAM_SIZE ? TEAM_B : TEAM_A;
    const SquadPlayer& sp = g_aSquad[team][slot];
    for (int k = 0; k < PANEL_LABELS; ++k) {
        const PanelLabel& l = kLabels[k];
        const char* format = s_apszBenchFormat[k] ? s_apszBenchFormat[k] : "";
        char text[LABEL_BUF];
        if (k == NAME_LABEL) {
            char name[SQUAD_NAME_LEN + 1];
            std::memcpy(name, sp.m_szName, SQUAD_NAME_LEN);
            name[SQUAD_NAME_LEN] = 0;
            FormatText(text, format, slot + 1, name);
        } else if (k == STAMINA_LABEL) {
            FormatText(text, format);   // a substitute comes on fresh
        } else {
            FormatValue(text, format, l, sp.m_afAttribute, 100.0f);
        }
        WriteLabel(ITEM_BENCH_LABEL_FIRST + k, text, l.black);
    }
}

// A button's caption and its picture (900 above it) together. Over the network the pass button
// never shows on the machine that is not planning.
void ShowButtonPair(int sprite, uint8_t bShow)
{
    if (sprite == ITEM_PASS_CAPTION && IsNetworkMatch() &&
        ((g_bIsHost && g_iPhase == PHASE_B_PLANS) || (!g_bIsHost && g_iPhase == PHASE_A_PLANS)))
        bShow = 0;
    for (int item : {sprite, sprite + 900}) {
        if (bShow)
            ShowButton(item);
        else
            HideSprite(item);
    }
}
