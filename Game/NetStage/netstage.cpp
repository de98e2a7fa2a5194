/*
 * Runs the waiting room of a network game: the host keeps a table of ten slots, sends the whole of
 * it to everyone after a change, and each machine, the host included, shows the copy it received.
 * AttachPeer comes first, then RunStage, which stays in the view's dialog until Quit has set a
 * result. Network events store what they bring under m_csStageData and post to a queue; PumpEvents
 * drains it on the dialog's side and fills the rows and the chat. A guest changes nothing in the
 * table itself, it asks the host by message.
 */
#include "Game/NetStage/netstage.h"

#include <cstdio>
#include <cstring>

#include "common/netconnect/connect_results.h"
#include "common/netconnect/net_trace.h"
#include "engine/core/bytes.h"
#include "Game/multi/net_game.h"
#include "Game/multi/net_session.h"
#include "platform/win/debug.h"
#include "platform/ui/ui.h"

CNetStage* g_pNetStage = nullptr;

namespace {

// Eight bytes of header, of which the type fills the first four, then 24 per slot: flags (4), name
// (16) and player id (4). With ten slots that is 248.
constexpr size_t STAGE_DATA_BYTES = 8 + STAGE_SLOTS * 24;
// The type (4) and the text (508) end at byte 512; the last four bytes are sent as zero.
constexpr size_t STAGE_CHAT_BYTES = 516;
// A session holds two players: the host and one guest.
constexpr uint32_t STAGE_MAX_PLAYERS = 2;

// At most 13 bytes, whole characters only, nothing a row cannot show.
void CopyName(char* dst, const char* src) { CleanPlayerName(src ? src : "", dst, STAGE_NAME - 3); }


// Builds the short messages: 8 bytes with a value, 4 without, in which case value is ignored. The
// lengths must agree with StageMessageSize, because the receiver drops a message of another size.
std::vector<uint8_t> TypeOnly(int32_t type, int32_t value, bool withValue)
{
    std::vector<uint8_t> m(withValue ? 8 : 4);
    PutI32(m.data(), type);
    if (withValue)
        PutI32(m.data() + 4, value);
    return m;
}

}  // namespace

// The exact size a message of this type must have. A new message type needs a case here, or
// OnStageMessage takes it for a game message and passes over it.
size_t StageMessageSize(int32_t type)
{
    switch (type) {
    case STAGE_MSGID_SETSLOTID: return 8;
    case STAGE_MSGID_SETSTAGEDATA: return STAGE_DATA_BYTES;
    case STAGE_MSGID_REJECTPLAYER: return 4;
    case STAGE_MSGID_READY: return 8;
    case STAGE_MSGID_NOTREADY: return 8;
    case STAGE_MSGID_STARTGAME: return 4;
    case STAGE_MSGID_CANCELGAME: return 4;
    case STAGE_MSGID_CHAT: return STAGE_CHAT_BYTES;
    default: return 0;
    }
}

void WriteStageData(const StageSlot* slots, uint8_t* out)
{
    // Clears bytes 4 to 7 as well, which nothing below writes, so no leftover stack bytes are
    // sent.
    std::memset(out, 0, STAGE_DATA_BYTES);
    PutI32(out, STAGE_MSGID_SETSTAGEDATA);
    for (int i = 0; i < STAGE_SLOTS; ++i) {
        // Slot 2, for example, starts at 8 + 48 = 56, with its name at 60 and its id at 76.
        uint8_t* p = out + 8 + 24 * i;
        PutI32(p, static_cast<int32_t>(slots[i].m_dwSlotFlags));
        // Copying 15 bytes into a zeroed buffer of 16 leaves a zero at the end, whatever the slot
        // held; ReadStageData refuses a name without one.
        char name[STAGE_NAME] = {};
        std::memcpy(name, slots[i].m_szPlayerName, STAGE_NAME - 1);
        std::memcpy(p + 4, name, STAGE_NAME);
        PutI32(p + 20, static_cast<int32_t>(slots[i].m_dpnid));
    }
}

bool ReadStageData(const uint8_t* data, size_t size, StageSlot* slots)
{
    // The size is tested first, so the type is not read from a block that is too short.
    if (size != STAGE_DATA_BYTES || GetI32(data) != STAGE_MSGID_SETSTAGEDATA)
        return false;
    // Filled aside and copied out at the end: a table refused at its last slot leaves the caller's
    // slots as they were.
    StageSlot read[STAGE_SLOTS];
    for (int i = 0; i < STAGE_SLOTS; ++i) {
        const uint8_t* p = data + 8 + 24 * i;
        read[i].m_dwSlotFlags = static_cast<uint32_t>(GetI32(p));
        const uint32_t state = read[i].m_dwSlotFlags & SLOT_STATE_MASK;
        // Bits outside 0x1F are stray, and states above 2 do not exist: 0x12 (a ready player)
        // passes, 0x20 and 0x03 are refused.
        if ((read[i].m_dwSlotFlags & ~(SLOT_STATE_MASK | SLOT_READY)) != 0 || state > SLOT_PLAYER)
            return false;
        if (!GetTextField(p + 4, STAGE_NAME, read[i].m_szPlayerName))
            return false;
        read[i].m_dpnid = static_cast<uint32_t>(GetI32(p + 20));
    }
    std::memcpy(slots, read, sizeof read);
    return true;
}

CNetStage::CNetStage(const char* pszTitle) { std::snprintf(m_szTitle, sizeof m_szTitle, "%s", pszTitle ? pszTitle : ""); }

CNetStage::~CNetStage() { ReleaseContexts(); }

// The references the stage took to the players it saw; a stage that is left needs none of them
// (the session keeps its own until each player goes).
void CNetStage::ReleaseContexts()
{
    // The swap leaves the member map empty, so a second call, as from the destructor after
    // RunStage, releases nothing twice.
    std::map<uint32_t, NetPlayerInfo*> held;
    {
        std::lock_guard<std::recursive_mutex> lock(m_csStageData);
        held.swap(m_Contexts);
    }
    // The player contexts' lock is never taken while the stage's is held.
    for (auto& [id, ctx] : held)
        ReleasePlayerContext(ctx);
}

// Must run before RunStage, which fails without a peer. From here on OnNetMessage handles events,
// even though the dialog may open much later.
HRESULT CNetStage::AttachPeer(knet::Peer* pPeer)
{
    if (!pPeer)
        return E_FAIL;
    // Players of an earlier peer are gone with it.
    ReleaseContexts();
    m_pPeer = pPeer;
    m_bStageActive = 1;
    m_bStageHost = 0;
    // A result may arrive before the dialog runs (the host cancels as we join): it must not be
    // forgotten when the dialog starts.
    {
        std::lock_guard<std::mutex> lock(m_csQuit);
        m_hrStageResult = 0;
        m_bQuit = false;
        m_pszFailedCall = nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(m_csStageData);
    // Makes the next hosted run build a fresh table instead of keeping the slots of the last one.
    m_bHostSlotsReady = false;
    return S_OK;
}

// Opens all the slots and seats the host in slot 0. The host gets no SETSLOTID message, so its
// slot number is set here too.
void CNetStage::InitHostSlots()
{
    // Caller holds m_csStageData.
    for (auto& s : m_aStageSlots)
        s = StageSlot{};
    m_aStageSlots[0].m_dwSlotFlags = SLOT_PLAYER;
    CopyName(m_aStageSlots[0].m_szPlayerName, m_szLocalName);
    // The host's slot carries 0 instead of its network id. Nothing looks it up by sender: ready
    // messages for slot 0 are refused, and the host sets its own flag directly.
    m_aStageSlots[0].m_dpnid = 0;
    m_dwMaxPlayers = STAGE_MAX_PLAYERS;
    m_bHostSlotsReady = true;
    m_lLocalSlotNumber = 0;
    m_bSlotKnown = 1;
}

StageSlot CNetStage::SlotAt(int i)
{
    std::lock_guard<std::recursive_mutex> lock(m_csStageData);
    // Returns a copy; an index out of range gives an open slot with no player.
    return (i >= 0 && i < STAGE_SLOTS) ? m_aStageSlots[i] : StageSlot{};
}

void CNetStage::Post(StageEvent ev)
{
    // This lock may be taken while m_csStageData is held, as in OnStageMessage. The reverse order
    // must not occur, or the two threads could block each other; PumpEvents therefore lets go of
    // it before it handles an event.
    std::lock_guard<std::mutex> lock(m_csEvents);
    m_Events.push_back(std::move(ev));
}

// The first reason to end the stage is its result: a cancel that follows a rejection does not
// turn the rejection into a cancel.
void CNetStage::Quit(HRESULT result, const char* failedCall)
{
    // Test and set happen under one lock, so when both threads end the stage at once, one result
    // and its own call name are kept, not a mixture.
    std::lock_guard<std::mutex> lock(m_csQuit);
    if (m_bQuit)
        return;
    // Only the pointer is kept and RunStage reads it after the dialog, so callers pass string
    // literals.
    m_pszFailedCall = failedCall;
    m_hrStageResult = result;
    m_bQuit = true;   // after the result, so whoever sees the quit sees its reason
}

// Failures come on the network thread too, some with the stage's lock held: the call is noted
// here and its box shown by the main thread once the dialog has ended.
void CNetStage::Report(HRESULT hr, const char* what)
{
    if (FAILED(hr)) {
        DebugPrintf("NetStage: %s failed (0x%08x)\n", what, static_cast<unsigned>(hr));
        Quit(hr, what);
    }
}

HRESULT CNetStage::SendTo(uint32_t to, const uint8_t* data, size_t size, bool bNoLoopback)
{
    // Read once into a local, since RunStage may set m_pPeer to null between the test and the
    // call.
    knet::Peer* peer = m_pPeer.load();
    if (!peer)
        return E_FAIL;
    const int r = peer->SendTo(to, data, size, bNoLoopback);
    // A player who has just gone is no failure of the stage.
    return (r == knet::NET_OK || r == knet::NET_E_NOCONNECTION) ? S_OK : E_FAIL;
}

// Blocks until the stage ends and returns its result. Being dropped or canceled is told to the
// player here and returned as CONNECT_RESULT_BACK, so the caller does not see those two results.
HRESULT CNetStage::RunStage(const char* pszName, bool bHost)
{
    if (!m_pPeer)
        return E_FAIL;
    DebugPrintf("\n\nNetStage: starting stage\n");
    m_bStageHost = bHost ? 1 : 0;
    m_bStageActive = 1;
    {
        // The name goes into the host's table, which a joining player's thread may be filling.
        std::lock_guard<std::recursive_mutex> lock(m_csStageData);
        CopyName(m_szLocalName, pszName);
        if (bHost) {
            // Players who joined while the wizard was finishing keep their slots.
            if (!m_bHostSlotsReady)
                InitHostSlots();
            // The table may have been built when the host's own CreatePlayer event came, with the
            // name from its player context; the name given to RunStage replaces it.
            CopyName(m_aStageSlots[0].m_szPlayerName, m_szLocalName);
            m_lLocalSlotNumber = 0;
            m_bSlotKnown = 1;
        }
    }
    m_aChat.clear();
    m_strChatEdit.clear();
    HRESULT hr = StageDlgInit();
    Report(hr, "StageDlgInit");
    // A result that came before the dialog, or a failed StageDlgInit, skips the dialog altogether.
    // Having no view ends the run as a failure, unless an earlier reason is already set.
    if (m_pView && !m_bQuit)
        m_pView->RunStageDialog(*this);
    else if (!m_pView)
        Quit(E_FAIL);
    {
        // Clears what UpdateStage tests, so a later run shows no rows until its own table and slot
        // number have come.
        std::lock_guard<std::recursive_mutex> lock(m_csStageData);
        m_bHaveStageData = false;
        m_bSlotKnown = 0;
        m_lLocalSlotNumber = -1;
        m_bDialogReady = 0;
        m_bHostSlotsReady = false;
    }
    {
        std::lock_guard<std::mutex> lock(m_csEvents);
        // Events nobody drained would otherwise turn up in the next run, as old chat lines for
        // instance.
        m_Events.clear();
    }
    m_bVisible = false;
    // Cleared before the references are released: OnNetMessage turns away events that arrive from
    // now on, so they do not add new entries to m_Contexts.
    m_bStageActive = 0;
    m_pPeer = nullptr;
    ReleaseContexts();
    const HRESULT result = m_hrStageResult;
    const char* failed = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_csQuit);
        failed = m_pszFailedCall;
    }
    // Traced only when Quit was given a call name. A lost connection comes without one and is
    // simply returned.
    if (FAILED(result) && failed)
        NET_TRACE_ERR(failed, result);
    if (result == CONNECT_RESULT_DROPPED) {
        UiMessageBoxOfType(STAGE_BOX_CAPTION, "You were dropped from the game.", MB_OK);
        return CONNECT_RESULT_BACK;
    }
    if (result == CONNECT_RESULT_GAMECANCELED) {
        UiMessageBoxOfType(STAGE_BOX_CAPTION, "The game was canceled.", MB_OK);
        return CONNECT_RESULT_BACK;
    }
    return result;
}

// Puts the rows and status into their opening state. The host has a start button and can tick its
// box at once; a guest has to wait for its slot number and the table.
HRESULT CNetStage::StageDlgInit()
{
    m_bDialogReady = 1;
    m_bLocalReady = 0;
    m_bVisible = false;
    for (auto& r : m_aRows)
        r = SlotRow{};
    if (m_bStageHost) {
        m_aRows[0].bReadyEnabled = true;
        m_bStartVisible = true;
        m_bStartEnabled = false;
        m_aRows[0].label = m_szLocalName;
        // The broadcast also comes back to the host, and that copy in m_aStageData is what fills
        // the host's own rows later.
        const HRESULT hr = SendSlotDataToPlayers();
        if (FAILED(hr))
            return hr;
        m_strStatus = STAGE_STATUS_INITIAL;
    } else {
        m_bStartVisible = false;
        m_strStatus = "Waiting for the host to give you a slot.";
    }
    // The table and the slot number may both have arrived before the dialog was ready; this makes
    // the first PumpEvents show them.
    Post(StageEvent{EV_UPDATE, 0, {}});
    return S_OK;
}

// Empties the queue and returns without waiting, so the view has to call it again and again from
// its loop.
void CNetStage::PumpEvents()
{
    for (;;) {
        StageEvent ev;
        {
            std::lock_guard<std::mutex> lock(m_csEvents);
            if (m_Events.empty())
                return;
            // Moved out under the lock and handled after it is released, so the network thread can
            // go on posting meanwhile.
            ev = std::move(m_Events.front());
            m_Events.pop_front();
        }
        if (ev.kind == EV_UPDATE) {
            std::lock_guard<std::recursive_mutex> lock(m_csStageData);
            UpdateStage();
            continue;
        }
        // A chat line, named after the sender's player context.
        NetPlayerInfo* ctx = AcquirePlayerContext(ev.sender);
        // Without a context there is no name to show, so the line is dropped.
        if (!ctx)
            continue;
        // The oldest line goes first: with 51 held, one is erased and the new one brings the count
        // back to 51.
        if (m_aChat.size() > STAGE_CHAT_LINES)
            m_aChat.erase(m_aChat.begin());
        m_aChat.push_back(std::string("<") + ctx->m_szPlayerName + "> " + ev.text);
        ReleasePlayerContext(ctx);
    }
}

void CNetStage::UpdateStage()
{
    // Caller holds m_csStageData.
    if (!m_bSlotKnown || !m_bHaveStageData || !m_bDialogReady)
        return;
    const int slot = m_lLocalSlotNumber;
    if (slot < 0 || slot >= STAGE_SLOTS)
        return;
    DebugPrintf("NetStage: updating stage (m_lLocalSlotNumber=%d)\n", slot);
    ShowStageData(m_aStageData);
    // A player can tick only the box in his own row; the other rows keep the disabled state
    // StageDlgInit gave them.
    m_aRows[slot].bReadyEnabled = true;
    m_bVisible = true;
}

// Fills the rows from a table, counts the players and derives the status line and the start button
// from both. Open and closed slots do not hold up readiness.
void CNetStage::ShowStageData(const StageSlot* slots)
{
    bool allReady = true;
    // Kept after the call: StartGame takes the session's player limit from this count.
    m_lPlayerCount = 0;
    for (int i = 0; i < STAGE_SLOTS; ++i) {
        SlotRow& row = m_aRows[i];
        const uint32_t state = slots[i].m_dwSlotFlags & SLOT_STATE_MASK;
        if (state == SLOT_OPEN) {
            row.button = row.label = "Open";
            row.bReady = false;
        } else if (state == SLOT_CLOSED) {
            row.button = row.label = "Closed";
            row.bReady = false;
        } else {
            // Row 0 is the host's, and ChangePlayerSlotStatus does nothing for that slot, so no
            // player name goes on its button.
            if (i != 0)
                row.button = slots[i].m_szPlayerName;
            row.label = slots[i].m_szPlayerName;
            row.bReady = (slots[i].m_dwSlotFlags & SLOT_READY) != 0;
            if (!row.bReady)
                allReady = false;
            ++m_lPlayerCount;
        }
    }
    // Off unless the one branch below turns it on: everyone ready, this machine the host, and at
    // least two players. A host who is ready but alone has a count of 1 and is told to wait.
    m_bStartEnabled = false;
    if (!allReady)
        m_strStatus = m_bLocalReady ? "Waiting until all players check the Ready flag."
                                    : "Ready?  Flag the checkbox next to your name.";
    else if (!m_bStageHost)
        m_strStatus = "All are ready! Waiting for host to start the game.";
    else if (m_lPlayerCount > 1) {
        m_strStatus = "All are ready! Waiting for you to start the game.";
        m_bStartEnabled = true;
    } else
        m_strStatus = "Waiting for more players to join.";
}

HRESULT CNetStage::OnNetMessage(const knet::Event& ev)
{
    knet::Peer* peer = m_pPeer.load();
    if (!peer)
        return E_FAIL;
    if (!m_bStageActive)
        return S_OK;
    switch (ev.type) {
    case knet::EventType::CreatePlayer: {
        // The reference taken here passes to m_Contexts, which gives it up in DestroyPlayer, in
        // ReleaseContexts or when the same id is created again.
        NetPlayerInfo* ctx = AcquirePlayerContext(ev.player);
        if (!ctx)
            return S_OK;
        const bool bLocal = ev.player == peer->LocalPlayer();
        if (ctx->m_dwPlayerFlags & knet::PLAYER_FLAG_HOST) {
            // Later messages count as the host's by comparing their sender with this id, so a
            // guest obeys no host message until this event has come.
            m_dpnidHost = ev.player;
            DebugPrintf("NetStage: Host ID query: Host set to %08x\n", ev.player);
        }
        std::lock_guard<std::recursive_mutex> lock(m_csStageData);
        // A new id inserts a null pointer, so held tells a first sighting from a repeated one.
        NetPlayerInfo*& held = m_Contexts[ev.player];
        if (held)
            ReleasePlayerContext(held);   // the one taken before for the same id
        held = ctx;
        if (bLocal && (ctx->m_dwPlayerFlags & knet::PLAYER_FLAG_HOST)) {
            // We host: the table exists from now on, before the dialog does.
            m_bStageHost = 1;
            CopyName(m_szLocalName, ctx->m_szPlayerName);
            InitHostSlots();
            return S_OK;
        }
        // A guest only remembers the contexts; seats are given out by the host alone.
        if (m_bStageHost && !bLocal) {
            DebugPrintf("NetStage: adding player (name=%s, dpid=%08x)\n", ctx->m_szPlayerName, ev.player);
            Report(AddPlayerToStage(ctx), "AddPlayerToStage");
        }
        return S_OK;
    }
    case knet::EventType::DestroyPlayer: {
        std::lock_guard<std::recursive_mutex> lock(m_csStageData);
        auto it = m_Contexts.find(ev.player);
        if (it == m_Contexts.end())
            return S_OK;
        NetPlayerInfo* ctx = it->second;
        // Out of the map first, but released only at the end, because RemovePlayerToStage still
        // reads the slot and id from the context.
        m_Contexts.erase(it);
        if (m_bStageHost) {
            DebugPrintf("NetStage: removing player (name=%s, dpid=%08x)\n", ctx->m_szPlayerName, ev.player);
            Report(RemovePlayerToStage(ctx), "RemovePlayerToStage");
        }
        ReleasePlayerContext(ctx);
        return S_OK;
    }
    case knet::EventType::Receive:
        return OnStageMessage(ev.player, ev.data, ev.size);
    case knet::EventType::TerminateSession:
        Quit(DPNERR_CONNECTIONLOST);   // the host left, or the connection broke
        return S_OK;
    default:
        return S_OK;
    }
}

HRESULT CNetStage::OnStageMessage(uint32_t sender, const uint8_t* data, size_t size)
{
    // The type is four bytes long, so anything shorter cannot be read at all.
    if (!data || size < 4)
        return E_FAIL;
    const int32_t type = GetI32(data);
    const size_t want = StageMessageSize(type);
    if (want == 0)
        return S_OK;   // not ours (a game message)
    // The exact match is what lets the cases below read at data + 4 without testing the length
    // again.
    if (size != want) {
        DebugPrintf("NetStage: message %x of %zu bytes dropped\n", static_cast<unsigned>(type), size);
        return E_FAIL;
    }
    // m_dpnidHost is 0 until the host is known, so a sender of 0 must not match it.
    const bool fromHost = sender == m_dpnidHost.load() && sender != 0;
    knet::Peer* peer = m_pPeer.load();
    const bool fromSelf = peer && sender == peer->LocalPlayer();
    switch (type) {
    case STAGE_MSGID_SETSLOTID: {
        if (m_bStageHost || !fromHost)
            return E_FAIL;
        const int32_t slot = GetI32(data + 4);
        // Slot 0 is the host's, so a guest can be given 1 to 9.
        if (slot < 1 || slot >= STAGE_SLOTS)
            return S_OK;   // ignored
        DebugPrintf("NetStage: got slot id = %d\n", slot);
        // The number goes in before the flag. UpdateStage tests the flag first on the other thread
        // and would otherwise find the old -1.
        m_lLocalSlotNumber = slot;
        m_bSlotKnown = 1;
        Post(StageEvent{EV_UPDATE, 0, {}});
        return S_OK;
    }
    case STAGE_MSGID_SETSTAGEDATA: {
        // Guests take the table from the host only; the host takes the copy of its own broadcast
        // that comes back to it.
        if (!(fromHost || (m_bStageHost && fromSelf)))
            return E_FAIL;
        StageSlot slots[STAGE_SLOTS];
        // Read into a local array, so a damaged message leaves the last good table on show.
        if (!ReadStageData(data, size, slots)) {
            DebugPrintf("NetStage: damaged stage data dropped\n");
            return E_FAIL;
        }
        DebugPrintf("NetStage: got staged data\n");
        std::lock_guard<std::recursive_mutex> lock(m_csStageData);
        std::memcpy(m_aStageData, slots, sizeof slots);
        m_bHaveStageData = true;
        Post(StageEvent{EV_UPDATE, 0, {}});
        return S_OK;
    }
    case STAGE_MSGID_REJECTPLAYER:
        if (m_bStageHost || !fromHost)
            return E_FAIL;
        Quit(CONNECT_RESULT_DROPPED);
        return S_OK;
    case STAGE_MSGID_READY:
    case STAGE_MSGID_NOTREADY: {
        if (!m_bStageHost)
            return E_FAIL;
        const int32_t slot = GetI32(data + 4);
        if (slot < 0 || slot >= STAGE_SLOTS)
            return S_OK;
        std::lock_guard<std::recursive_mutex> lock(m_csStageData);
        StageSlot& s = m_aStageSlots[slot];
        // Only a player's own slot.
        if ((s.m_dwSlotFlags & SLOT_STATE_MASK) != SLOT_PLAYER || s.m_dpnid != sender || slot == 0)
            return E_FAIL;
        if (type == STAGE_MSGID_READY)
            s.m_dwSlotFlags |= SLOT_READY;
        else
            s.m_dwSlotFlags &= ~SLOT_READY;
        // A send that fails ends the stage through Report; the message itself was handled, so the
        // case still returns S_OK.
        Report(SendSlotDataToPlayers(), "SendSlotDataToPlayers");
        return S_OK;
    }
    case STAGE_MSGID_STARTGAME:
        if (m_bStageHost || !fromHost)
            return E_FAIL;
        DebugPrintf("NetStage: Got STAGE_MSGID_STARTGAME\n");
        Quit(CONNECT_RESULT_FORWARD);
        RequestFullscreenRestore();
        return S_OK;
    case STAGE_MSGID_CANCELGAME:
        // Tested by sender and not by role: a host that received its own cancel would turn its
        // chosen result into a canceled game.
        if (!fromHost || fromSelf)
            return E_FAIL;
        Quit(CONNECT_RESULT_GAMECANCELED);
        return S_OK;
    case STAGE_MSGID_CHAT: {
        char text[STAGE_CHAT_TEXT];
        if (!GetTextField(data + 4, STAGE_CHAT_TEXT, text))
            return E_FAIL;
        // Taken from any player, this one included: the sender sees his own line only when the
        // broadcast comes back.
        Post(StageEvent{EV_CHAT, sender, text});
        return S_OK;
    }
    default:
        return S_OK;
    }
}

// Gives the lowest open slot. A full table returns S_FALSE, which FAILED does not catch, so
// compare with S_OK; pSlot is then left unset.
HRESULT CNetStage::FindFreeSlot(int* pSlot)
{
    if (!m_bStageHost)
        return E_FAIL;
    std::lock_guard<std::recursive_mutex> lock(m_csStageData);
    for (int i = 0; i < STAGE_SLOTS; ++i)
        if ((m_aStageSlots[i].m_dwSlotFlags & SLOT_STATE_MASK) == SLOT_OPEN) {
            *pSlot = i;
            return S_OK;
        }
    return S_FALSE;
}

HRESULT CNetStage::SendSlotDataToPlayers()
{
    if (!m_bStageHost)
        return E_FAIL;
    uint8_t msg[STAGE_DATA_BYTES];
    // Held until the send is done, so that tables leave in the order in which they were made.
    // Callers often hold it already, which is why the mutex is recursive.
    std::lock_guard<std::recursive_mutex> lock(m_csStageData);
    WriteStageData(m_aStageSlots, msg);
    DebugPrintf("NetStage: sending STAGE_MSGID_SETSTAGEDATA to all players\n");
    return SendTo(knet::PLAYER_ALL, msg, sizeof msg, false);
}

// Seats a new player in the first open slot: with the host in 0, the first guest gets 1, or 2 if 1
// is closed. If none is open he is sent a rejection, and a rejection that went out counts as
// success.
HRESULT CNetStage::AddPlayerToStage(NetPlayerInfo* pInfo)
{
    if (!m_bStageHost || !pInfo)
        return E_FAIL;
    std::lock_guard<std::recursive_mutex> lock(m_csStageData);
    // A player can be announced before the host's table has been built.
    if (!m_bHostSlotsReady)
        InitHostSlots();
    int slot = -1;
    if (FindFreeSlot(&slot) != S_OK) {
        auto m = TypeOnly(STAGE_MSGID_REJECTPLAYER, 0, false);
        return SendTo(pInfo->m_dpnid, m.data(), m.size(), true);
    }
    StageSlot& s = m_aStageSlots[slot];
    s.m_dwSlotFlags = SLOT_PLAYER;
    CopyName(s.m_szPlayerName, pInfo->m_szPlayerName);
    s.m_dpnid = pInfo->m_dpnid;
    // RemovePlayerToStage finds the seat again through this number.
    pInfo->m_lSlot = slot;
    DebugPrintf("NetStage: sending new player (dpid=%08x) a STAGE_MSGID_SETSLOTID message\n", pInfo->m_dpnid);
    // Goes to the new player alone. He needs both this number and the table broadcast below before
    // his rows appear.
    auto m = TypeOnly(STAGE_MSGID_SETSLOTID, slot, true);
    const HRESULT hr = SendTo(pInfo->m_dpnid, m.data(), m.size(), true);
    if (FAILED(hr))
        return hr;
    return SendSlotDataToPlayers();
}

HRESULT CNetStage::RemovePlayerToStage(NetPlayerInfo* pInfo)
{
    if (!m_bStageHost || !pInfo)
        return E_FAIL;
    std::lock_guard<std::recursive_mutex> lock(m_csStageData);
    const int slot = pInfo->m_lSlot;
    // The slot must still hold this very player. One who was rejected has lost his seat already,
    // and someone else may be sitting there; clearing it then would throw out the wrong player.
    if (slot < 1 || slot >= STAGE_SLOTS || (m_aStageSlots[slot].m_dwSlotFlags & SLOT_STATE_MASK) != SLOT_PLAYER ||
        m_aStageSlots[slot].m_dpnid != pInfo->m_dpnid)
        return S_OK;
    m_aStageSlots[slot] = StageSlot{};
    return SendSlotDataToPlayers();
}

HRESULT CNetStage::UpdateSessionDesc()
{
    knet::Peer* peer = m_pPeer.load();
    if (!m_bStageHost || !peer)
        return E_FAIL;
    return peer->SetMaxPlayers(m_dwMaxPlayers) == knet::NET_OK ? S_OK : E_FAIL;
}

// The host's slot button: an open slot is closed, a closed one opened, and for a taken one the
// host is asked whether to reject the player.
HRESULT CNetStage::ChangePlayerSlotStatus(int slot)
{
    if (!m_bStageHost)
        return E_FAIL;
    if (slot < 1 || slot >= STAGE_SLOTS)
        return S_OK;
    std::unique_lock<std::recursive_mutex> lock(m_csStageData);
    StageSlot& s = m_aStageSlots[slot];
    const uint32_t state = s.m_dwSlotFlags & SLOT_STATE_MASK;
    if (state == SLOT_OPEN || state == SLOT_CLOSED) {
        s.m_dwSlotFlags = state == SLOT_OPEN ? SLOT_CLOSED : SLOT_OPEN;
        // state still holds the value from before the switch. Closing takes the limit from 2 to 1
        // and no lower, opening takes it back to 2 and no higher.
        if (state == SLOT_OPEN)
            m_dwMaxPlayers = m_dwMaxPlayers > 1 ? m_dwMaxPlayers - 1 : 1;
        else
            m_dwMaxPlayers = m_dwMaxPlayers < STAGE_MAX_PLAYERS ? m_dwMaxPlayers + 1 : STAGE_MAX_PLAYERS;
        const HRESULT hr = UpdateSessionDesc();
        if (FAILED(hr))
            return hr;
    } else {
        // No lock is held while the question is open.
        const uint32_t who = s.m_dpnid;
        char name[STAGE_NAME];
        CopyName(name, s.m_szPlayerName);
        lock.unlock();
        char question[64];
        std::snprintf(question, sizeof question, "Do you want to reject %s?", name);
        const int answer = UiChooseButton(STAGE_BOX_CAPTION, question, {"Yes", "No"}, 0, 1);
        if (answer != 0)
            return S_OK;
        lock.lock();
        // Comparing the id as well catches the case where he left and another player took the same
        // slot.
        if ((s.m_dwSlotFlags & SLOT_STATE_MASK) != SLOT_PLAYER || s.m_dpnid != who)
            return S_OK;   // he left while we were asking
        auto m = TypeOnly(STAGE_MSGID_REJECTPLAYER, 0, false);
        // The result is not looked at: whether or not the message goes out, the slot is freed and
        // the new table sent.
        SendTo(who, m.data(), m.size(), true);
        s = StageSlot{};
    }
    return SendSlotDataToPlayers();
}

HRESULT CNetStage::StartGame()
{
    if (!m_bStageHost)
        return E_FAIL;
    HRESULT hr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_csStageData);
        // The limit becomes the number of players last shown, 2 for a host and one guest, and at
        // least 1 if no table has been shown yet.
        m_dwMaxPlayers = static_cast<uint32_t>(m_lPlayerCount > 0 ? m_lPlayerCount : 1);
        hr = UpdateSessionDesc();
    }
    if (FAILED(hr))
        return hr;
    auto m = TypeOnly(STAGE_MSGID_STARTGAME, 0, false);
    // Sent without loopback, so the host does not hear it and ends its own run with Quit below,
    // once the message has gone out.
    hr = SendTo(knet::PLAYER_ALL, m.data(), m.size(), true);
    if (FAILED(hr))
        return hr;
    Quit(CONNECT_RESULT_FORWARD);
    RequestFullscreenRestore();
    return S_OK;
}

// Only tells the others. The host's own run goes on until OnCancelButton or OnClose ends it, each
// with its own result.
HRESULT CNetStage::CancelGame()
{
    if (!m_bStageHost)
        return E_FAIL;
    auto m = TypeOnly(STAGE_MSGID_CANCELGAME, 0, false);
    return SendTo(knet::PLAYER_ALL, m.data(), m.size(), true);
}

// The host changes slot 0 itself and broadcasts; a guest asks the host. In both cases the row's
// tick changes when the new table arrives, while m_bLocalReady changes at once and picks the
// status text.
HRESULT CNetStage::ChangePlayerReadyStatus(bool bReady)
{
    m_bLocalReady = bReady ? 1 : 0;
    if (m_bStageHost) {
        std::lock_guard<std::recursive_mutex> lock(m_csStageData);
        if (bReady)
            m_aStageSlots[0].m_dwSlotFlags |= SLOT_READY;
        else
            m_aStageSlots[0].m_dwSlotFlags &= ~SLOT_READY;
        return SendSlotDataToPlayers();
    }
    // Still -1 if no slot has been given yet; the host ignores such a number.
    const int slot = m_lLocalSlotNumber;
    auto m = TypeOnly(bReady ? STAGE_MSGID_READY : STAGE_MSGID_NOTREADY, slot, true);
    return SendTo(m_dpnidHost, m.data(), m.size(), true);
}

HRESULT CNetStage::SendChatMessage()
{
    if (m_strChatEdit.empty())
        return S_OK;
    uint8_t msg[STAGE_CHAT_BYTES] = {};
    PutI32(msg, STAGE_MSGID_CHAT);
    // At most 507 bytes of the 508 are filled and the buffer starts as zeros, so a longer text is
    // cut and still ends with a zero.
    std::memcpy(msg + 4, m_strChatEdit.data(), std::min<size_t>(m_strChatEdit.size(), STAGE_CHAT_TEXT - 1));
    m_strChatEdit.clear();
    return SendTo(knet::PLAYER_ALL, msg, sizeof msg, false);
}

void CNetStage::OnCancelButton()
{
    if (m_bStageHost)
        Report(CancelGame(), "CancelGame");
    // If the cancel message failed, Report has already ended the run with that failure. Otherwise
    // the result leads back one step, where OnClose gives up the whole attempt.
    if (!m_bQuit)
        Quit(CONNECT_RESULT_BACK);
}

void CNetStage::OnClose()
{
    if (m_bStageHost)
        Report(CancelGame(), "CancelGame");
    if (!m_bQuit)
        Quit(CONNECT_RESULT_QUIT);
}
