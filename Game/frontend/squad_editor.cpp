// Screen 16, the squad editor: layout, refresh, mouse and the way on to the match.
#include "Game/frontend/squad_editor.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Game/frontend/match_options.h"
#include "Game/frontend/squad_rules.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_state.h"
#include "Game/multi/net_game.h"
#include "engine/app.h"
#include "engine/core/format.h"
#include "engine/core/random.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "engine/scene3d.h"
#include "engine/screens.h"
#include "engine/text_entry.h"
#include "platform/win/debug.h"

// Lets the player edit one side and then leads on to the match. ShowSquadScreen creates the
// sprites with placeholder texts, and RefreshSquadScreen fills them from the squad data, so it may
// run only once they exist. Clicks change the data and end in another refresh, while Continue
// opens the second side, exchanges squads with the other machine or starts the match. The network
// flags outlive a visit to the team-file screens: g_bSquadReturning stops the rebuild from
// clearing them, and LatchSquadNotice updates them meanwhile.
int32_t g_iSquadMarker = 0;
uint8_t g_bPeerSquadReady = 0;
uint8_t g_bSquadSent = 0;
uint8_t g_bSquadPeerGone = 0;
uint8_t g_bSquadReturning = 0;

char g_szTeamFileName[TEAM_NAME_LEN] = {};
SquadPlayer g_aTeamFileSquad[SQUAD_SIZE] = {};
int32_t g_iTeamFileKit = 0;

namespace {

constexpr int ALIGN_LEFT = 0, ALIGN_CENTRE = 1, ALIGN_RIGHT = 32;
constexpr int BENCH_MARKER_FIRST = SQUAD_MARKER_FIRST + SQUAD_FIRST_BENCH;   // 712
constexpr int BENCH_MARKER_LAST = SQUAD_MARKER_FIRST + SQUAD_LAST_BENCH;     // 716
constexpr int STARTER_MARKER_LAST = SQUAD_MARKER_FIRST + SQUAD_STARTERS - 1; // 711
constexpr int TEXT_TITLE = 168, TEXT_TEAM = 169, TEXT_SORT = 171, TEXT_FIRST_HELP = 189;
constexpr int TEXT_KIT_PREVIOUS = 191, TEXT_KIT_NEXT = 192, TEXT_SAVE = 212, TEXT_LOAD = 213;
constexpr int TEXT_CONTINUE = 214, TEXT_MAIN_MENU = 215, TEXT_HOST_WAITING = 216;
constexpr int TEXT_GUEST_WAITING = 217, TEXT_PARTNER_LEFT = 220, TEXT_HOST_READY = 221;
constexpr int TEXT_POINTS = 222, TEXT_RATING = 223, TEXT_PLACEHOLDER = 170;

int s_iHoverItem = 0;

// Any value other than 1 counts as team 0, so the result can index the two-team arrays directly.
int EditTeam() { return g_iEditTeam == 1 ? 1 : 0; }
SquadPlayer& Player(int slot) { return g_aSquad[EditTeam()][slot]; }
// Each column owns 20 sprite numbers, of which the first 16 are used. Column 2, slot 5 is
// SQUAD_VALUE_FIRST + 45.
int ValueSprite(int column, int slot) { return SQUAD_VALUE_FIRST + 20 * column + slot; }

bool IsValueSprite(int s)
{
    // The remainder rejects the four spare numbers at the end of each column's block: offset 45
    // leaves 5 and is a value, offset 57 leaves 17 and is not.
    return s >= SQUAD_VALUE_FIRST && s <= SQUAD_VALUE_LAST && (s - SQUAD_VALUE_FIRST) % 20 < SQUAD_SIZE;
}

// A name field as a terminated string, whatever it holds.
template <size_t N>
std::string FieldText(const char (&field)[N], size_t maxChars)
{
    // The length is bounded by the field, so a name that fills it without a terminator is still
    // read correctly.
    size_t n = strnlen(field, N);
    if (n > maxChars)
        n = maxChars;
    std::string s(field, n);
    // An empty field becomes one space, and that also goes into the transfer area and the league
    // table when a team has no name.
    return s.empty() ? std::string(" ") : s;
}

std::string PositionText(const SquadPlayer& p)
{
    // Goalkeepers, and any role not listed below, keep this text.
    int role = 227;
    switch (p.m_iRole) {
    case ROLE_DEFENDER: role = 225; break;
    case ROLE_MIDFIELDER: role = 224; break;
    case ROLE_FORWARD: role = 226; break;
    default: break;
    }
    std::string s = GetText(role);
    if (p.m_iSide == SIDE_RIGHT)
        s += GetText(228);
    else if (p.m_iSide == SIDE_LEFT)
        s += GetText(229);
    return s;
}

// Slot 2 of kind 'f' gives "interface\pitch\fc.tga"; the sixteen slots use the letters a to p.
std::string MarkerFile(char kind, int slot)
{
    std::string s = "interface\\pitch\\";
    s += kind;
    s += (char)('a' + slot);
    s += ".tga";
    return s;
}

void LoadKitPicture(bool bReload)
{
    char path[KIT_NAME_SIZE + 8];
    KitPicturePath(g_aiTeamKit[EditTeam()], path, (int)sizeof path);
    // A reload only swaps the texture of a sprite that already exists, so the first call after a
    // screen build must pass false.
    if (bReload) {
        ReloadSpriteTexture(SQUAD_KIT_PICTURE, path);
        return;
    }
    // The preview is the middle of the shirt's front (collar, V neck, stripes or hoops) taken
    // from the texture the players wear, whose front runs down the middle of its top half.
    g_iSpriteTexWidth = 512;
    g_iSpriteTexHeight = 512;
    // The source rectangle is 288 - 224 = 64 wide and 200 high, the same as the sprite, so the
    // picture is not scaled. Its middle is 256, half the texture's width.
    LoadSpriteImage(SQUAD_KIT_PICTURE, 707.0f, 119.0f, 64.0f, 200.0f, path, *MakeRect(224.0f, 0.0f, 288.0f, 200.0f), 0);
}

// One label serves as the button and as every waiting message. It is centred again after the text
// is set, because the new text can have another width.
void ShowContinue(int text, bool bClickable, float y = 567.0f)
{
    UseGreenText();
    SetLabelText(SQUAD_CONTINUE, GetText(text));
    MoveSprite(SQUAD_CONTINUE, 0.0f, y);
    CentreLabelAt(SQUAD_CONTINUE, 400.0f);
    if (bClickable)
        ShowButton(SQUAD_CONTINUE);
    else
        ShowStatic(SQUAD_CONTINUE);
}

void ShowPartnerLeft()
{
    ShowContinue(TEXT_PARTNER_LEFT, false, 1.0f);
    if (g_bNetSessionOpen)
        StopMultiplayer();
}

// Steps 3, 5 and 7 always; the computer's team and the league's name only when this machine
// sets the match up alone (bFull).
void StartMatch(bool bFull)
{
    g_bLoadOnStart = 0;
    // Whatever set a kit (a team file, the peer), the match only ever gets a listed one.
    for (int t = 0; t < 2; ++t)
        if (!IsValidKit(g_aiTeamKit[t]))
            g_aiTeamKit[t] = IsValidKit(t) ? t : 0;
    CopySquadToPitch(0, 0);
    if (bFull) {
        if (g_iHumanPlayers <= 1) {
            ApplyComputerFormation(1, 1);
            SpendComputerPoints(1, 1);
        }
        // Two sides in one kit cannot be told apart: team B takes the next kit, whoever on this
        // machine chose it (a network match keeps the kits both machines agreed on).
        if (!g_bNetworkGame && g_iKitCount > 1 && g_aiTeamKit[1] == g_aiTeamKit[0])
            g_aiTeamKit[1] = (g_aiTeamKit[1] + 1) % g_iKitCount;
    }
    // Team B is copied only now, after its computer formation, points and kit are settled; an
    // earlier copy would miss them. The kit step wraps round: with five kits and both sides on 4,
    // team B gets 0.
    CopySquadToPitch(1, 1);
    if (bFull && g_iGameMode == 2)
        CopyName(g_aLeagueTable[0].m_szTeamName, LEAGUE_TEAM_NAME_SIZE, FieldText(g_aszTeamName[0], TEAM_NAME_LEN - 1).c_str());
    FreeAllMeshes();
    FreeAllMorphFrames();
    SwitchScreen(SCREEN_LOADING);
}

void Continue()
{
    // With two players on one machine the first press only reopens this screen for team B. On the
    // second press g_iEditTeam is 1, so control falls through to StartMatch.
    if (g_iHumanPlayers > 1 && !g_bNetworkGame && g_iEditTeam == 0) {
        g_iEditTeam = 1;
        SwitchScreen(SCREEN_SQUAD);
        return;
    }
    if (g_bNetworkGame) {
        if (g_bIsHost) {
            if (!g_bPeerSquadReady)
                return;
            // The squad must go out before the ready notice, because the guest starts its match as
            // soon as that notice arrives.
            SendGameMessage(GAME_MSGID_SQUAD);
            SendGameMessage(GAME_MSGID_READY);
            g_bSquadSent = 1;
            StartMatch(true);
        } else if (!g_bSquadSent) {
            // The guest sends its squad once and then waits; its match starts from OnNotice when
            // the host's ready notice comes. g_bSquadSent makes further presses do nothing.
            SendGameMessage(GAME_MSGID_SQUAD);
            ShowContinue(TEXT_GUEST_WAITING, false);
            SendGameMessage(GAME_MSGID_READY);
            g_bSquadSent = 1;
        }
        return;
    }
    StartMatch(true);
}

void StepKit(int dir)
{
    const int team = EditTeam();
    // With an empty kit list there is nothing to step through, and the picture is left as it is.
    if (g_iKitCount <= 0) {
        g_aiTeamKit[team] = 0;
        return;
    }
    // Team B steps past team A's kit; team A may take team B's (the computer's side then moves on).
    const int k = IsValidKit(g_aiTeamKit[team]) ? g_aiTeamKit[team] : 0;
    g_aiTeamKit[team] = StepKitIndex(k, dir, team == 1 ? g_aiTeamKit[0] : -1);
    LoadKitPicture(true);
}

bool IsHoverItem(int s)
{
    if (s == SQUAD_TEAM_NAME || s == SQUAD_SAVE_TEAM || s == SQUAD_LOAD_TEAM ||
        (s >= SQUAD_KIT_PREVIOUS && s <= SQUAD_SORT))
        return true;
    // The range also holds labels that must not light up, such as the position texts and the help
    // line. These were made unclickable, so the flag below sorts them out.
    if (s < SQUAD_NAME_FIRST || s > SQUAD_HIGHLIGHT_FIRST)
        return false;
    CSprite* p = GetItemSprite(s);
    return p && p->m_bClickable;
}

// Entry opens where the label stands and works on the caller's own buffer, so dest must stay valid
// until WM_TEXTINPUTDONE, whose handler redraws the labels.
void BeginNameEntry(int sprite, int font, char* dest, int maxLen)
{
    float x = 0.0f, y = 0.0f;
    GetSpritePos(sprite, &x, &y);
    g_iTextInputSprite = sprite;
    BeginTextInput(x, y, font, dest, maxLen, dest);
}

void OnLeftClick(int s)
{
    const int team = EditTeam();
    // After the squad went to the other machine nothing may change it.
    if (g_bSquadSent && s != SQUAD_MAIN_MENU)
        return;
    // Branches that open a text entry or leave the screen return at once. Those that edit this
    // side fall through to the refresh at the end.
    if (s >= SQUAD_NAME_FIRST && s < SQUAD_NAME_FIRST + SQUAD_SIZE) {
        BeginNameEntry(s, 1, Player(s - SQUAD_NAME_FIRST).m_szName, PLAYER_NAME_CHARS);
        return;
    } else if (IsValueSprite(s)) {
        int j = SquadColumnOfSprite(s);
        StepAttribute(SQUAD_VALUE_FIRST + 20 * j, (s - SQUAD_VALUE_FIRST) % 20, true, false);
    } else if (s >= SQUAD_MARKER_FIRST && s <= STARTER_MARKER_LAST) {
        // Stored as the slot plus one, so that 0 can mean no selection: sprite 701 gives 1, sprite
        // 711 gives 11.
        g_iSquadMarker = s - (SQUAD_MARKER_FIRST - 1);
    } else if (s >= BENCH_MARKER_FIRST && s <= BENCH_MARKER_LAST) {
        if (g_iSquadMarker > 0) {
            int sub = s - SQUAD_MARKER_FIRST;
            int starter = g_iSquadMarker - 1;
            bool bKeeperA = Player(starter).m_iRole == ROLE_GOALKEEPER;
            bool bKeeperB = Player(sub).m_iRole == ROLE_GOALKEEPER;
            // A keeper changes places only with a keeper and an outfield player only with another,
            // so a swap cannot alter the number of keepers on the pitch. The selection stays on
            // the slot and so passes to the player who came in.
            if (bKeeperA == bKeeperB)
                SwapSquadSlots(starter, sub);
        }
    } else if (s == SQUAD_TEAM_NAME) {
        BeginTeamNameEntry(s, team);
        return;
    } else if (s == SQUAD_SORT) {
        SortSquadByRole();
    } else if (s == SQUAD_KIT_PREVIOUS || s == SQUAD_KIT_NEXT) {
        StepKit(s == SQUAD_KIT_PREVIOUS ? -1 : 1);
    } else if (s == SQUAD_SAVE_TEAM) {
        // The save screen sees only the transfer area, so name, squad and kit must all be copied
        // before the switch.
        CopyName(g_szTeamFileName, TEAM_NAME_LEN, FieldText(g_aszTeamName[team], TEAM_NAME_LEN - 1).c_str());
        std::memcpy(g_aTeamFileSquad, g_aSquad[team], sizeof g_aTeamFileSquad);
        g_iTeamFileKit = g_aiTeamKit[team];
        g_bSquadReturning = 1;
        SwitchScreen(SCREEN_SAVETEAM);
        return;
    } else if (s == SQUAD_LOAD_TEAM) {
        g_bSquadReturning = 1;
        SwitchScreen(SCREEN_LOADTEAM);
        return;
    } else if (s == SQUAD_MAIN_MENU) {
        // Leaving a network match here would leave the partner waiting for good.
        if (g_bNetSessionOpen)
            StopMultiplayer();
        SwitchScreen(SCREEN_MAINMENU);
        return;
    } else if (s == SQUAD_CONTINUE) {
        Continue();   // it shows its own states, or leaves the screen
        return;
    } else if (s == SPRITE_NONE) {
        // A click on empty map moves the selected starter. The lower bound is 1, not 0, so the
        // player in slot 0 can be selected for a swap but not moved.
        if (IsInPitchMap(g_iMouseX, g_iMouseY) && g_iSquadMarker > 1 && g_iSquadMarker <= SQUAD_STARTERS) {
            SquadPlayer& p = Player(g_iSquadMarker - 1);
            // The axes are crossed: the mouse's height on the map gives formation X and its
            // sideways position gives Z. RefreshSquadScreen uses the same pairing in reverse to
            // place the markers.
            p.m_fFormationX = PitchMapToFormationX(g_iMouseY);
            p.m_fFormationZ = PitchMapToFormationZ(g_iMouseX);
            SetFormationFromPitch(g_iSquadMarker - 1, g_iMouseX, g_iMouseY);
        } else {
            return;
        }
    } else {
        return;
    }
    RefreshSquadScreen();
}

void OnMouseMove()
{
    int s = GameAppExists() ? g_App.HitTestSprites() : SPRITE_NONE;
    // A sprite that cannot light up, such as a heading, matches neither branch, so the last item
    // stays lit until the mouse reaches another item or empty space.
    if (IsHoverItem(s)) {
        if (s_iHoverItem && s_iHoverItem != s)
            HoverOff(s_iHoverItem);
        HoverOn(s);
        ShowSquadColumnHelp(s);
        s_iHoverItem = s;
    } else if (s == SPRITE_NONE) {
        if (s_iHoverItem)
            HoverOff(s_iHoverItem);
        s_iHoverItem = 0;
        ShowSquadColumnHelp(0);
    }
}

void OnNotice(int notice)
{
    if (notice == NETNOTE_PLAYERGONE) {
        g_bSquadPeerGone = 1;
        ShowPartnerLeft();
    } else if (notice == NETNOTE_READY && g_bNetSessionOpen) {
        // For the host, ready means the button may be used, unless the partner has already gone.
        // For the guest it is the signal to start, accepted only after its own squad was sent.
        if (g_bIsHost) {
            g_bPeerSquadReady = 1;
            if (!g_bSquadPeerGone)
                ShowContinue(TEXT_HOST_READY, true);
        } else if (g_bSquadSent) {
            StartMatch(false);
        }
    }
}

}  // namespace

void LatchSquadNotice(int notice)
{
    if (notice == NETNOTE_PLAYERGONE) {
        g_bSquadPeerGone = 1;
        if (g_bNetSessionOpen)
            StopMultiplayer();
    } else if (notice == NETNOTE_READY && g_bNetSessionOpen && g_bIsHost) {
        // Only the host needs to keep this notice. The host sends its own after the guest's squad
        // has arrived, and by then the guest can no longer open the team-file screens.
        g_bPeerSquadReady = 1;
    }
}

void RefreshSquadScreen()
{
    const int team = EditTeam();
    char buf[256];
    UseWhiteText();
    FormatText(buf, GetText(TEXT_POINTS), g_aiAbilityPoints[team]);
    SetLabelText(SQUAD_POINTS, buf);
    FormatText(buf, GetText(TEXT_RATING), ComputeTeamRating());
    SetLabelText(SQUAD_RATING, buf);
    for (int p = 0; p < SQUAD_SIZE; ++p)
        SetLabelText(SQUAD_POSITION_FIRST + p, PositionText(Player(p)).c_str());
    UseGreenText();
    SetLabelText(SQUAD_TEAM_NAME, FieldText(g_aszTeamName[team], TEAM_NAME_LEN - 1).c_str());
    for (int p = 0; p < SQUAD_SIZE; ++p) {
        const SquadPlayer& pl = Player(p);
        SetLabelText(SQUAD_NAME_FIRST + p, FieldText(pl.m_szName, PLAYER_NAME_CHARS).c_str());
        for (int j = 0; j < SQUAD_COLUMNS; ++j) {
            const SquadColumn& c = g_aSquadColumns[j];
            FormatText(buf, GetText(c.m_iFormatText), (double)(pl.m_afAttribute[c.m_iAttribute] * c.m_fShownScale));
            SetLabelText(ValueSprite(j, p), buf);
        }
    }
    for (int s = 0; s < SQUAD_STARTERS; ++s) {
        const SquadPlayer& pl = Player(s);
        // Z sets the marker's left edge and X its top. The highlight gets the same place, so
        // showing or hiding it is enough to mark the selection.
        float x = FormationToMarkerLeft(pl.m_fFormationZ), y = FormationToMarkerTop(pl.m_fFormationX);
        MoveSprite(SQUAD_MARKER_FIRST + s, x, y);
        MoveSprite(SQUAD_HIGHLIGHT_FIRST + s, x, y);
        if (g_iSquadMarker == s + 1)
            ShowStatic(SQUAD_HIGHLIGHT_FIRST + s);
        else
            HideSprite(SQUAD_HIGHLIGHT_FIRST + s);
    }
    // The labels have just been rewritten, so the item under the mouse gets its lit look back.
    if (s_iHoverItem)
        HoverOn(s_iHoverItem);
}

int ShowSquadScreen()
{
    SetEventHandler(OnSquadEvent);
    // The number belongs to the sprites of the previous build and must not be carried into this
    // one.
    s_iHoverItem = 0;
    // A return from the team-file screens keeps what the network has said so far.
    if (!g_bSquadReturning) {
        g_bPeerSquadReady = 0;
        g_bSquadSent = 0;
        g_bSquadPeerGone = 0;
    }
    // The flag counts for one return only; left set, it would carry old network flags into the
    // next fresh opening.
    g_bSquadReturning = 0;
    const int team = EditTeam();
    if (!IsValidKit(g_aiTeamKit[team]))
        g_aiTeamKit[team] = 0;
    // The selection outlives the screen, so it is brought back to 0 to 11 before it is used as an
    // index.
    if (g_iSquadMarker < 0 || g_iSquadMarker > SQUAD_STARTERS)
        g_iSquadMarker = 0;

    UseWhiteText();
    LoadBackground(0, "interface\\squad.jpg");
    SetLabel(SQUAD_TITLE, 400.0f, 30.0f, 0, GetText(TEXT_TITLE), ALIGN_CENTRE);
    SetLabel(SQUAD_TEAM_CAPTION, 10.0f, 60.0f, 0, GetText(TEXT_TEAM), ALIGN_LEFT);
    SetLabel(SQUAD_POINTS, 400.0f, 60.0f, 0, GetText(TEXT_PLACEHOLDER), ALIGN_LEFT);
    for (int j = 0; j < SQUAD_COLUMNS; ++j)
        SetLabel(SQUAD_HEADING_FIRST + j, 203.0f + 30.0f * j, 90.0f, 2, GetText(g_aSquadColumns[j].m_iHeadingText), ALIGN_LEFT);
    for (int p = 0; p < SQUAD_SIZE; ++p) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", p + 1);
        SetLabel(SQUAD_ROW_FIRST + p, 3.0f, 110.0f + 20.0f * p, 1, number, ALIGN_LEFT);
        SetLabel(SQUAD_POSITION_FIRST + p, 160.0f, 110.0f + 20.0f * p, 1, GetText(TEXT_PLACEHOLDER), ALIGN_LEFT);
    }
    SetLabel(SQUAD_RATING, 600.0f, 429.0f, 0, GetText(TEXT_PLACEHOLDER), ALIGN_LEFT);
    SetLabel(SQUAD_HELP_LINE, 293.0f, 431.0f, 2, GetText(TEXT_FIRST_HELP), ALIGN_LEFT);
    // White labels only inform. Making them unclickable also keeps IsHoverItem from lighting those
    // inside its range.
    for (int s : {(int)SQUAD_TITLE, (int)SQUAD_TEAM_CAPTION, (int)SQUAD_POINTS, (int)SQUAD_RATING, (int)SQUAD_HELP_LINE})
        MakeUnclickable(s);
    for (int i = 0; i < SQUAD_COLUMNS; ++i)
        MakeUnclickable(SQUAD_HEADING_FIRST + i);
    for (int p = 0; p < SQUAD_SIZE; ++p) {
        MakeUnclickable(SQUAD_ROW_FIRST + p);
        MakeUnclickable(SQUAD_POSITION_FIRST + p);
    }

    UseGreenText();
    SetLabel(SQUAD_TEAM_NAME, 93.0f, 60.0f, 0, GetText(TEXT_PLACEHOLDER), ALIGN_LEFT);
    SetLabel(SQUAD_SORT, 3.0f, 90.0f, 1, GetText(TEXT_SORT), ALIGN_LEFT);
    for (int p = 0; p < SQUAD_SIZE; ++p) {
        SetLabel(SQUAD_NAME_FIRST + p, 29.0f, 110.0f + 20.0f * p, 1, GetText(TEXT_PLACEHOLDER), ALIGN_LEFT);
        for (int j = 0; j < SQUAD_COLUMNS; ++j) {
            SetLabel(ValueSprite(j, p), 203.0f + 30.0f * j, 110.0f + 20.0f * p, 2, GetText(TEXT_PLACEHOLDER), ALIGN_LEFT);
            // A two-digit value's cells reach into the next column: each value answers only
            // in its own column, so a click on a number raises that number.
            LimitHitBoxWidth(ValueSprite(j, p), 30.0f - 1.0f);
        }
    }
    LoadKitPicture(false);
    SetLabel(SQUAD_KIT_PREVIOUS, 713.0f, 327.0f, 0, GetText(TEXT_KIT_PREVIOUS), ALIGN_LEFT);
    SetLabel(SQUAD_KIT_NEXT, 753.0f, 327.0f, 0, GetText(TEXT_KIT_NEXT), ALIGN_LEFT);
    SetLabel(SQUAD_SAVE_TEAM, 767.0f, 500.0f, 0, GetText(TEXT_SAVE), ALIGN_RIGHT);
    SetLabel(SQUAD_LOAD_TEAM, 767.0f, 532.0f, 0, GetText(TEXT_LOAD), ALIGN_RIGHT);
    SetLabel(SQUAD_CONTINUE, 400.0f, 567.0f, 0, GetText(TEXT_CONTINUE), ALIGN_CENTRE);
    SetLabel(SQUAD_MAIN_MENU, 767.0f, 567.0f, 0, GetText(TEXT_MAIN_MENU), ALIGN_RIGHT);
    if (g_iGameMode != 0)
        HideSprite(SQUAD_MAIN_MENU);

    // The markers: starters on the map (placed by the refresh), the bench beside it.
    g_iSpriteTexWidth = 16;
    g_iSpriteTexHeight = 16;
    for (int s = 0; s < SQUAD_SIZE; ++s) {
        float x = (float)PITCH_MAP_LEFT, y = (float)PITCH_MAP_TOP;
        // Starters wait at the map's corner until the refresh places them. The bench is a fixed
        // column 20 apart: slot 11 stands at 457, slot 15 at 537.
        if (s >= SQUAD_FIRST_BENCH) {
            x = 251.0f;
            y = 457.0f + 20.0f * (s - SQUAD_FIRST_BENCH);
        }
        LoadSpriteImage(SQUAD_MARKER_FIRST + s, x, y, 16.0f, 16.0f, MarkerFile('f', s).c_str(), *MakeRect(0.0f, 0.0f, 16.0f, 16.0f), 0);
        LoadSpriteImage(SQUAD_HIGHLIGHT_FIRST + s, x, y, 16.0f, 16.0f, MarkerFile('g', s).c_str(), *MakeRect(0.0f, 0.0f, 16.0f, 16.0f), 0);
        HideSprite(SQUAD_HIGHLIGHT_FIRST + s);
    }

    RefreshSquadScreen();

    // The order sets the priority: a partner who left outranks every waiting or ready state. A
    // guest who has not sent yet matches no case and keeps the plain continue button.
    if (g_bNetworkGame) {
        if (g_bSquadPeerGone)
            ShowPartnerLeft();
        else if (g_bSquadSent && !g_bIsHost)
            ShowContinue(TEXT_GUEST_WAITING, false);
        else if (g_bIsHost)
            ShowContinue(g_bPeerSquadReady ? TEXT_HOST_READY : TEXT_HOST_WAITING, g_bPeerSquadReady != 0);
    }
    g_bInMatch = 0;
    return 0;
}

void OnSquadEvent(int message)
{
    switch (message) {
    case WM_MOUSEMOVE:
        OnMouseMove();
        break;
    case WM_LBUTTONDOWN:
        OnLeftClick(GameAppExists() ? g_App.HitTestSprites() : SPRITE_NONE);
        break;
    case WM_RBUTTONDOWN: {
        int s = GameAppExists() ? g_App.HitTestSprites() : SPRITE_NONE;
        // The right button lowers a value where the left one raises it. It does not pass through
        // OnLeftClick, so the lock after sending the squad is tested here as well.
        if (!g_bNoAbilitySwap && !g_bSquadSent && IsValueSprite(s)) {
            StepAttribute(SQUAD_VALUE_FIRST + 20 * SquadColumnOfSprite(s), (s - SQUAD_VALUE_FIRST) % 20, false, false);
            RefreshSquadScreen();
        }
        break;
    }
    case WM_TEXTINPUTDONE:
        // The typed name is in its buffer by now; the refresh puts it back on the label.
        RefreshSquadScreen();
        break;
    case WM_NETNOTIFY:
        OnNotice(g_iEventParam);
        break;
    default:
        break;
    }
}
