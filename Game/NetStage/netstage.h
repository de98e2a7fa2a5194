// The staging area: after the wizard has hosted or joined, the players meet here, see the slots,
// tick their ready boxes and chat; the host closes or opens a slot, rejects a player, cancels or
// starts the game. The host keeps the slot table and sends it to everybody.
//
// The session's handler reaches the stage on the network thread (OnNetMessage); everything the
// dialog shows changes on the main thread only, through the events the dialog's loop drains
// (PumpEvents). The dialog's state and actions are plain members, so a view (the dialog layer in
// the game, a script in the tests) shows them and calls the actions.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/peer.h"
#include "platform/win/wintypes.h"

struct NetPlayerInfo;

enum StageMessageId : int32_t {
    STAGE_MSGID_SETSLOTID = 0x12001,
    STAGE_MSGID_SETSTAGEDATA = 0x12002,
    STAGE_MSGID_REJECTPLAYER = 0x12003,
    STAGE_MSGID_READY = 0x12004,
    STAGE_MSGID_NOTREADY = 0x12005,
    STAGE_MSGID_STARTGAME = 0x12006,
    STAGE_MSGID_CANCELGAME = 0x12007,
    STAGE_MSGID_CHAT = 0x12008,
};

constexpr int STAGE_SLOTS = 10;
constexpr int STAGE_NAME = 16;
constexpr int STAGE_CHAT_TEXT = 508;
constexpr uint32_t SLOT_OPEN = 0, SLOT_CLOSED = 1, SLOT_PLAYER = 2, SLOT_STATE_MASK = 0x0F, SLOT_READY = 0x10;
constexpr uint32_t STAGE_NO_PLAYER = 0xFFFFFFFFu;
constexpr int STAGE_CHAT_LINES = 50;
constexpr const char* STAGE_BOX_CAPTION = "DirectPlay Multiplayer Stage";
constexpr const char* STAGE_STATUS_INITIAL = "The game status is displayed here.";

struct StageSlot {
    uint32_t m_dwSlotFlags = SLOT_OPEN;
    char m_szPlayerName[STAGE_NAME] = {};
    uint32_t m_dpnid = STAGE_NO_PLAYER;
};

// Stage message sizes (0: not a stage message).
size_t StageMessageSize(int32_t type);
// The slot table as STAGE_MSGID_SETSTAGEDATA (248 bytes) and back; a table with a bad state, stray
// flag bits or an unterminated name is refused.
void WriteStageData(const StageSlot* slots, uint8_t* out);
bool ReadStageData(const uint8_t* data, size_t size, StageSlot* slots);

class CNetStage;

// Shows the stage's dialog and runs its loop until m_bQuit (draining PumpEvents as it goes).
struct INetStageView {
    virtual ~INetStageView() = default;
    virtual void RunStageDialog(CNetStage& stage) = 0;
};

class CNetStage {
public:
    explicit CNetStage(const char* pszTitle);
    virtual ~CNetStage();

    HRESULT AttachPeer(knet::Peer* pPeer);
    HRESULT RunStage(const char* pszName, bool bHost);
    HRESULT OnNetMessage(const knet::Event& ev);                                // network thread
    HRESULT OnStageMessage(uint32_t sender, const uint8_t* data, size_t size);  // network thread
    void SetView(INetStageView* pView) { m_pView = pView; }

    // Host operations (E_FAIL on a guest).
    HRESULT FindFreeSlot(int* pSlot);
    HRESULT SendSlotDataToPlayers();
    HRESULT AddPlayerToStage(NetPlayerInfo* pInfo);
    HRESULT RemovePlayerToStage(NetPlayerInfo* pInfo);
    HRESULT UpdateSessionDesc();
    HRESULT ChangePlayerSlotStatus(int slot);
    HRESULT StartGame();
    HRESULT CancelGame();
    // Both roles.
    HRESULT ChangePlayerReadyStatus(bool bReady);
    HRESULT SendChatMessage();

    // The dialog's events on the main thread: stage data and slot number (WM_APP), chat lines
    // (WM_APP+1), the end of the loop.
    void PumpEvents();

    // ---- What the dialog shows (main thread) ----
    struct SlotRow {
        std::string button;   // the host's slot button
        std::string label;
        bool bReady = false;
        bool bReadyEnabled = false;
    };
    SlotRow m_aRows[STAGE_SLOTS];
    std::string m_strStatus = STAGE_STATUS_INITIAL;
    bool m_bStartEnabled = false;
    bool m_bStartVisible = false;
    bool m_bVisible = false;            // the slots are shown: this machine's slot and the table are known
    std::vector<std::string> m_aChat;
    std::string m_strChatEdit;
    bool IsHost() const { return m_bStageHost != 0; }
    int LocalSlot() const { return m_lLocalSlotNumber; }
    bool LocalReady() const { return m_bLocalReady != 0; }

    // ---- The dialog's actions ----
    void OnCancelButton();              // back to the wizard's game list
    void OnClose();                     // Esc or the close box: the whole attempt ends
    void OnSend() { Report(SendChatMessage(), "SendChatMessage"); }
    void OnStartGame() { Report(StartGame(), "StartGame"); }
    void OnReadyBox() { Report(ChangePlayerReadyStatus(!m_bLocalReady), "ChangePlayerReadyStatus"); }
    void OnSlotButton(int slot) { Report(ChangePlayerSlotStatus(slot), "ChangePlayerSlotStatus"); }

    bool Quitting() const { return m_bQuit.load(); }
    HRESULT Result() const { return m_hrStageResult.load(); }
    // The host's slot table (tests).
    StageSlot SlotAt(int i);

private:
    enum EventKind { EV_UPDATE, EV_CHAT };
    struct StageEvent {
        EventKind kind;
        uint32_t sender = 0;
        std::string text;
    };
    void Post(StageEvent ev);
    // Ends the run with its result (the first reason only); failedCall names a failed operation.
    void Quit(HRESULT result, const char* failedCall = nullptr);
    void Report(HRESULT hr, const char* what);
    HRESULT StageDlgInit();
    void UpdateStage();
    void ShowStageData(const StageSlot* slots);
    void InitHostSlots();
    HRESULT SendTo(uint32_t to, const uint8_t* data, size_t size, bool bNoLoopback);
    void ReleaseContexts();

    // The two the network thread reads while the main thread attaches, runs and leaves the stage.
    std::atomic<knet::Peer*> m_pPeer{nullptr};
    INetStageView* m_pView = nullptr;
    std::atomic<HRESULT> m_hrStageResult{0};
    std::atomic<bool> m_bQuit{false};
    std::mutex m_csQuit;
    const char* m_pszFailedCall = nullptr;   // the failed call that ended the run (under m_csQuit)
    std::atomic<int> m_bStageActive{0};
    std::atomic<int> m_bStageHost{0};
    std::atomic<int> m_bSlotKnown{0};
    int m_bDialogReady = 0;
    std::atomic<int> m_lLocalSlotNumber{-1};
    int m_bLocalReady = 0;
    int m_lPlayerCount = 0;
    char m_szTitle[260] = {};
    char m_szLocalName[STAGE_NAME] = {};
    std::recursive_mutex m_csStageData;   // the slot table and the last stage data
    bool m_bHaveStageData = false;
    StageSlot m_aStageData[STAGE_SLOTS];  // the last SETSTAGEDATA received
    StageSlot m_aStageSlots[STAGE_SLOTS]; // the host's table
    bool m_bHostSlotsReady = false;
    uint32_t m_dwMaxPlayers = 2;
    std::atomic<uint32_t> m_dpnidHost{0};
    std::mutex m_csEvents;
    std::deque<StageEvent> m_Events;
    std::map<uint32_t, NetPlayerInfo*> m_Contexts;   // the stage's references, under m_csStageData
};

extern CNetStage* g_pNetStage;
