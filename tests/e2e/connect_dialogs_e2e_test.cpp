// The network match's dialogs as a player goes through them, on the OpenGL device with the mouse
// and keys: the game-mode menu's network entry opens the connect wizard; its pages, its boxes and
// the game name page opened from the game list; the staging area with its chat, a guest joining
// from a second session on this machine's loopback address, the host's question before rejecting
// him, and Esc and Cancel. The pages are saved as connect_e2e_*.png in the shipped data folder.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/netconnect/connect_results.h"
#include "common/netconnect/netconnect.h"
#include "engine/app.h"
#include "engine/core/bytes.h"
#include "engine/interface_items.h"
#include "engine/screens.h"
#include "Game/game_screens.h"
#include "Game/multi/net_game.h"
#include "Game/multi/net_session.h"
#include "Game/NetStage/netstage.h"
#include "platform/ui/ui.h"
#include "platform/win/sdl/msgbox.h"
#include "tests/support/data_folder.h"
#include "tests/support/dialog_user.h"
#include "tests/support/driver.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kNetworkEntry = 134;   // the game-mode menu's network match

int Bright(const std::vector<uint8_t>& f, float x0, float y0, float w, float h)
{
    int n = 0;
    for (int y = static_cast<int>(y0); y < static_cast<int>(y0 + h) && y < 600; ++y)
        for (int x = static_cast<int>(x0); x < static_cast<int>(x0 + w) && x < 800; ++x) {
            const uint8_t* p = f.data() + (static_cast<size_t>(y) * 800 + x) * 4;
            n += p[0] > 190 && p[1] > 190 && p[2] > 190;
        }
    return n;
}

// The other machine's staging area: a view that only drains its events and says its lines (as
// the guest), until its stage ends.
struct OtherView : INetStageView {
    int linesToSay = 0;
    std::atomic<bool> close{false};   // its player presses Esc
    void RunStageDialog(CNetStage& s) override
    {
        const auto end = std::chrono::steady_clock::now() + 20s;
        int said = 0;
        while (!s.Quitting() && std::chrono::steady_clock::now() < end) {
            s.PumpEvents();
            if (close)
                s.OnClose();
            if (said < linesToSay && s.LocalSlot() == 1) {
                s.m_strChatEdit = "line " + std::to_string(said++);
                s.OnSend();
            }
            std::this_thread::sleep_for(1ms);
        }
        if (!s.Quitting())
            s.OnClose();
    }
};

class ConnectDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A player's installation that offers the network: the flag file in the data folder.
        fs::path dat = folder.File("dat");
        const fs::path shipped = fs::read_symlink(dat);
        fs::remove(dat);
        fs::create_directory(dat);
        for (const auto& e : fs::directory_iterator(shipped))
            fs::create_symlink(e.path(), dat / e.path().filename());
        std::ofstream(dat / "multi.dat") << "\n";
        // Ports of this test's own; hosting answers on loopback only when asked there.
        g_wNetSessionPort = 0;
        g_wNetEnumPort = 0;
        DriverOptions o;
        o.nullDevice = false;
        o.registerScreens = RegisterGameScreens;
        ASSERT_TRUE(d.Start(o));
        WinClearBoxRecord();
        SwitchScreen(SCREEN_GAMEMODE);
        d.RunFrame();
    }
    void TearDown() override
    {
        d.Stop();
        g_wNetSessionPort = knet::DEFAULT_SESSION_PORT;
        g_wNetEnumPort = knet::DEFAULT_ENUM_PORT;
    }
    // The network entry clicked: the wizard runs with the user at it until the attempt ends.
    void ClickNetworkEntry()
    {
        CSprite* entry = g_App.m_apSprites[kNetworkEntry];
        ASSERT_TRUE(entry && entry->m_bVisible && entry->m_bClickable) << "the flag file offers the network";
        const RECT& r = entry->m_rcBounds;
        d.Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        d.RunFrame();
    }
    void Shot(const char* name, std::vector<uint8_t>* frame = nullptr)
    {
        std::vector<uint8_t> f;
        unsigned w = 0, h = 0;
        ASSERT_TRUE(d.ReadFrame(&f, &w, &h));
        EXPECT_TRUE(d.SaveFramePng((pictures / (std::string("connect_e2e_") + name + ".png")).string()));
        if (frame)
            *frame = f;
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> out;
        for (const RecordedBox& b : WinRecordedBoxes())
            out.push_back(b.text);
        return out;
    }

    const fs::path pictures = fs::current_path();   // the shipped data folder, where pictures stay
    PrivateDataFolder folder{"connect_e2e"};
    GameDriver d;
};

}  // namespace

// The wizard's pages with their boxes and the game name page, opened from their buttons, each a
// dialog over the one that opened it; Esc closes the game name page and the staging area.
TEST_F(ConnectDialogs, TheWizardsPagesBoxesAndTheStagingArea)
{
    std::vector<uint8_t> box, games, stage;
    DialogUser user(d);
    user.WaitFor("##name")
        .Click("##name")
        .Key(SDLK_a, KMOD_LCTRL)
        .Key(SDLK_BACKSPACE)
        .Click("OK")   // no name: the wizard's box over its page
        .WaitFor("You must enter a valid player name.")
        .Then([&] { Shot("namebox", &box); })
        .Click("OK")
        .WaitFor("##connections")
        .TypeInto("##name", "Tester")
        .Click("OK")
        .WaitFor("Start Search")
        .Then([&] { Shot("games", &games); })
        .Click("Create")   // the game name page over the game list
        .WaitFor("Create Game")
        .Key(SDLK_ESCAPE)
        .WaitFor("Start Search")
        .Click("Create")
        .WaitFor("##game")
        .TypeInto("##game", "Friday Match")
        .Key(SDLK_RETURN)   // in the field: OK
        .WaitFor("##chat")
        .TypeInto("##say", "hello there")
        .WaitUntil([] { return g_pNetStage && g_pNetStage->m_strChatEdit == "hello there"; })
        .Key(SDLK_RETURN)   // in the chat field: Send
        .WaitUntil([] { return g_pNetStage && g_pNetStage->m_strChatEdit.empty(); })
        .Then([&] { Shot("stage", &stage); })
        .Key(SDLK_ESCAPE);   // the whole attempt ends
    ClickNetworkEntry();
    EXPECT_TRUE(user.Done()) << "waiting at: " << user.Waiting();
    EXPECT_FALSE(user.GaveUp());
    EXPECT_EQ(g_iScreen, SCREEN_MAINMENU) << "Esc in the staging area ends the attempt";
    EXPECT_TRUE(BoxTexts().empty()) << "every box was a dialog, none the system's";

    // Each picture shows its dialog's texts inside its frame.
    ASSERT_FALSE(box.empty());
    ASSERT_FALSE(games.empty());
    ASSERT_FALSE(stage.empty());
    EXPECT_GT(Bright(box, 190, 250, 420, 100), 100) << "the box's text and OK";
    EXPECT_GT(Bright(games, 100, 150, 600, 300), 400) << "the game list's texts and buttons";
    EXPECT_GT(Bright(stage, 120, 120, 560, 360), 400) << "the stage's slots, chat and status";
}

// A guest joins the host's staging area from a second session on loopback and chats: the chat
// follows its newest line. The host clicks the guest's slot; the question is a dialog over the
// stage; Yes drops the guest. Cancel goes back to the game list, whose Esc ends the attempt.
TEST_F(ConnectDialogs, TheHostRejectsAGuestAfterItsQuestion)
{
    CNetStage guestStage("Quendrix: MultiMachine Setup");
    OtherView guestView;
    guestView.linesToSay = 60;
    knet::Peer* guest = nullptr;
    std::thread guestThread;
    HRESULT guestResult = 0;
    bool lastLineInView = false;
    std::vector<uint8_t> question;

    DialogUser user(d);
    user.WaitFor("##name")
        .Click("OK")
        .WaitFor("Create")
        .Click("Create")
        .WaitFor("##game")
        .Click("OK")
        .WaitFor("##chat")
        .Then([&] {
            knet::PeerConfig cfg;
            cfg.app = g_guidApplication;
            guest = new knet::Peer(cfg, [&guestStage](const knet::Event& ev) { guestStage.OnNetMessage(ev); });
            guestStage.AttachPeer(guest);
            guestStage.SetView(&guestView);
            ASSERT_EQ(guest->Connect("127.0.0.1", g_pPeer->SessionPort(), "Guest"), knet::NET_OK);
            guestThread = std::thread([&] { guestResult = guestStage.RunStage("Guest", false); });
        })
        .WaitFor("<Guest> line 59")
        .Then([&] {
            float lx = 0, ly = 0, lw = 0, lh = 0, x = 0, y = 0, w = 0, h = 0;
            ASSERT_TRUE(UiFindWidget("##chat", &lx, &ly, &lw, &lh));
            ASSERT_TRUE(UiFindWidget("<Guest> line 59", &x, &y, &w, &h));
            lastLineInView = y >= ly && y + h <= ly + lh + 1.0f;
        })
        .WaitFor("Guest")   // the host's slot button names the guest
        .Click("Guest")
        .WaitFor("Do you want to reject Guest?")
        .Then([&] { Shot("question", &question); })
        .Click("Yes")
        .WaitUntil([&] { return guestStage.Quitting(); })
        .WaitFor("Open")
        .Click("Cancel")   // back to the game list
        .WaitFor("Start Search")
        .Key(SDLK_ESCAPE);
    ClickNetworkEntry();
    EXPECT_TRUE(user.Done()) << "waiting at: " << user.Waiting();
    EXPECT_FALSE(user.GaveUp());
    if (guestThread.joinable())
        guestThread.join();
    delete guest;
    EXPECT_EQ(g_iScreen, SCREEN_MAINMENU);
    EXPECT_TRUE(lastLineInView) << "the chat scrolled to its newest line";
    EXPECT_LE(guestStage.m_aChat.size(), 51u);
    EXPECT_EQ(guestResult, CONNECT_RESULT_BACK) << "the rejected guest goes back to his game list";
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"You were dropped from the game."}) << "the guest's, off the screen";
    ASSERT_FALSE(question.empty());
    EXPECT_GT(Bright(question, 190, 250, 420, 100), 60) << "the question and its buttons";
}

// Another machine hosts a game on loopback; the wizard searches that address, and a double click
// on the game's row joins it. (The other machine's staging area here gives this one no slot, so
// this one's waits for it; the person gives up on it as by the close box, ending the attempt.)
TEST_F(ConnectDialogs, ADoubleClickOnAFoundGameJoinsIt)
{
    CNetStage hostStage("Quendrix: MultiMachine Setup");
    OtherView hostView;
    knet::PeerConfig cfg;
    cfg.app = g_guidApplication;
    knet::Peer host(cfg, [&hostStage](const knet::Event& ev) { hostStage.OnNetMessage(ev); });
    hostStage.AttachPeer(&host);
    hostStage.SetView(&hostView);
    ASSERT_EQ(host.Host("Other Game", "Host", 2, "127.0.0.1", 0, 0), knet::NET_OK);
    std::thread hostThread([&] { hostStage.RunStage("Host", true); });
    g_wNetEnumPort = host.EnumPort();   // where the other machine answers searches

    std::string row;
    bool joinedTheHost = false;
    DialogUser user(d);
    user.WaitFor("##name")
        .TypeInto("##name", "Visitor")
        .Click("OK")
        .WaitFor("Start Search")
        .TypeInto("##address", "127.0.0.1")
        .Click("Start Search")
        .WaitUntil([&] {
            if (!g_pNetConnect)
                return false;
            for (const std::string& line : g_pNetConnect->m_aGameLines)
                if (line.rfind("Other Game (", 0) == 0)
                    row = line;
            return !row.empty() && UiFindWidget(row.c_str(), nullptr, nullptr, nullptr, nullptr);
        })
        .DoubleClick([&] { return row; })
        .WaitUntil([&] {
            knet::PlayerInfo info;
            joinedTheHost = g_pPeer && host.GetPlayerInfo(g_pPeer->LocalPlayer(), &info) && info.name == "Visitor";
            return joinedTheHost;
        });
    ClickNetworkEntry();
    EXPECT_TRUE(user.Done()) << "waiting at: " << user.Waiting();
    EXPECT_TRUE(joinedTheHost) << "the double click joined the game of its row";
    EXPECT_EQ(g_iScreen, SCREEN_MAINMENU);
    hostView.close = true;
    hostThread.join();
    EXPECT_TRUE(BoxTexts().empty());
}

// Another machine hosts on loopback but gives this one no slot. The guest sees the staging area
// from the moment he joins, waiting, and can leave it; the host leaving, or cancelling, ends it.
namespace {

constexpr const char* kStageCaption = "Quendrix: MultiMachine Setup - Multiplayer Stage";

struct WaitingGuestCase {
    const char* name;
    // What happens once the guest sees the stage: his own key or click, or the host's doing.
    std::function<void(DialogUser&, knet::Peer& host)> then;
    bool backAtTheList;                        // the wizard's game list opens again (Esc then ends it)
    std::vector<std::string> boxes;            // what the system's boxes say, in order
};

}  // namespace

TEST_F(ConnectDialogs, AGuestWaitingForHisSlotSeesTheStageAndLeavesIt)
{
    auto sendToGuest = [](knet::Peer& host, int32_t type) {
        uint8_t m[4];
        PutI32(m, type);
        host.SendTo(knet::PLAYER_ALL, m, sizeof m, true);
    };
    const WaitingGuestCase cases[] = {
        {"Cancel", [](DialogUser& u, knet::Peer&) { u.Click("Cancel"); }, true, {}},
        {"Esc", [](DialogUser& u, knet::Peer&) { u.Key(SDLK_ESCAPE); }, false, {}},
        {"the host goes", [](DialogUser& u, knet::Peer& host) { u.Then([&host] { host.Close(); }); }, false,
         {"Error Code: 0x801580C0\nCalling: DoConnectWizard"}},
        {"the host cancels",
         [&](DialogUser& u, knet::Peer& host) {
             u.Then([&] { sendToGuest(host, STAGE_MSGID_CANCELGAME); })
                 .WaitFor("The game was canceled.")
                 .Click("OK");
         },
         true, {}},
    };
    for (const WaitingGuestCase& c : cases) {
        SCOPED_TRACE(c.name);
        WinClearBoxRecord();
        knet::PeerConfig cfg;
        cfg.app = g_guidApplication;
        knet::Peer host(cfg, [](const knet::Event&) {});   // hosts, and never gives a slot
        ASSERT_EQ(host.Host("Slow Host", "Host", 2, "127.0.0.1", 0, 0), knet::NET_OK);
        g_wNetEnumPort = host.EnumPort();
        std::string row, status;
        bool readyOffered = true;
        {
            DialogUser user(d);
            user.WaitFor("##name")
                .Click("OK")
                .WaitFor("Start Search")
                .TypeInto("##address", "127.0.0.1")
                .Click("Start Search")
                .WaitUntil([&] {
                    for (const std::string& line : g_pNetConnect ? g_pNetConnect->m_aGameLines
                                                                 : std::vector<std::string>{})
                        if (line.rfind("Slow Host (", 0) == 0)
                            row = line;
                    return !row.empty() && UiFindWidget(row.c_str(), nullptr, nullptr, nullptr, nullptr);
                })
                .DoubleClick([&] { return row; })
                .WaitFor(kStageCaption)
                .Then([&] {
                    if (std::string(c.name) == "Cancel")
                        Shot("stage_waiting");
                    status = g_pNetStage->m_strStatus;
                    readyOffered = g_pNetStage->m_aRows[0].bReadyEnabled || g_pNetStage->m_aRows[1].bReadyEnabled;
                });
            c.then(user, host);
            if (c.backAtTheList)
                user.WaitFor("Start Search").Key(SDLK_ESCAPE);
            ClickNetworkEntry();
            EXPECT_TRUE(user.Done()) << "waiting at: " << user.Waiting();
            EXPECT_FALSE(user.GaveUp());
        }
        EXPECT_EQ(g_iScreen, SCREEN_MAINMENU);
        EXPECT_FALSE(readyOffered) << "no ready box before the host gives a slot";
        EXPECT_EQ(status, "Waiting for the host to give you a slot.");
        const auto boxes = WinRecordedBoxes();
        ASSERT_EQ(boxes.size(), c.boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_NE(boxes[i].text.find(c.boxes[i]), std::string::npos) << boxes[i].text;
        SwitchScreen(SCREEN_GAMEMODE);
        d.RunFrame();
    }
}
