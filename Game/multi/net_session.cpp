/*
 * Carries peer events from the network thread to the main thread. OnDirectPlayMessage keeps the
 * table of reference-counted player contexts, queues game messages and departures, and then hands
 * the event to the wizard's and the stage's hooks. PumpNetInbox takes the queue apart on the main
 * thread, applying each message before posting its notice. The contexts and the inbox have a mutex
 * each, and the code here never holds both at once. InitDirectPlay has to run before any event can
 * come in, and ReleaseDirectPlay ends the flow.
 */
#include "Game/multi/net_session.h"

#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "engine/app.h"
#include "engine/screens.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_state.h"
#include "Game/multi/game_messages.h"
#include "Game/multi/net_game.h"
#include "platform/win/debug.h"
#include "platform/win/sdl/messages.h"
#include "platform/win/wintypes.h"

knet::Peer* g_pPeer = nullptr;
std::atomic<int32_t> g_lNumPlayers{0};
std::mutex g_csPlayerContext;
int32_t g_bLobbyLaunched = 0;
uint8_t g_bNetSettingsLocked = 0;
uint8_t g_bTurnSyncPending = 0;
const knet::AppId g_guidApplication{
    {0x6B, 0x2E, 0x51, 0xC4, 0x0D, 0x93, 0x4A, 0x7F, 0xA1, 0x38, 0x5E, 0x20, 0xD7, 0x44, 0x19, 0xB6}};

namespace {

void PostToWindow(int code) { WinPostMessage(WM_NETNOTIFY, static_cast<WPARAM>(code), 0); }
void WakeWindow() { WinPostMessage(WM_NULL, 0, 0); }

// Either a player's leaving, with data empty, or one game message of at least 4 bytes whose type
// has been checked to be 1 to 16. PumpNetInbox relies on this when it reads data[0].
struct InboxItem {
    bool bPlayerGone = false;
    std::vector<uint8_t> data;
};

std::mutex s_InboxLock;
std::deque<InboxItem> s_Inbox;
std::map<uint32_t, NetPlayerInfo*> s_Contexts;   // under g_csPlayerContext

void Push(InboxItem item)
{
    std::lock_guard<std::mutex> lock(s_InboxLock);
    const bool wasEmpty = s_Inbox.empty();
    s_Inbox.push_back(std::move(item));
    // A loop that sleeps until the window's next message (minimised) must still drain the inbox.
    // Once is enough: the drain takes everything behind the first, and whatever comes after it
    // finds the inbox empty again. Posted with the lock held, so the wake-up is queued by the
    // time anyone sees the message waiting.
    if (wasEmpty && g_pfnWakeMainLoop)
        g_pfnWakeMainLoop();
}

// The table owns one reference and each AcquirePlayerContext adds one, so a context removed from
// the table lives on until its last holder releases it. The count is a plain integer, which is why
// the lock is required.
void DropReference(NetPlayerInfo* p)
{
    // Caller holds g_csPlayerContext.
    if (p && --p->m_lRefCount <= 0)
        delete p;
}

// Length of the well-formed UTF-8 character at s[i] that is no control code (C0, DEL, C1); 0
// when the bytes there are none.
size_t PrintableCharAt(const std::string& s, size_t i)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c >= 0x20 && c < 0x7F)
        return 1;
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;   // the second byte's range (overlongs and surrogates out)
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        lo = c == 0xE0 ? 0xA0 : 0x80;
        hi = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        lo = c == 0xF0 ? 0x90 : 0x80;
        hi = c == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    // The length test comes first, so a character cut off by the end of the string is rejected
    // before its second byte is read. E0 80 80, an overlong form, fails here because E0 needs at
    // least A0 next.
    if (i + n > s.size() || b(i + 1) < lo || b(i + 1) > hi)
        return 0;
    for (size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF)
            return 0;
    if (c == 0xC2 && b(i + 1) < 0xA0)
        return 0;   // U+0080-U+009F: control codes
    return n;
}

NetReceiveContext CurrentContext()
{
    NetReceiveContext ctx;
    ctx.bIsHost = g_bIsHost != 0;
    ctx.screen = g_iScreen;
    ctx.phase = g_iPhase;
    ctx.bSettingsLocked = g_bNetSettingsLocked != 0;
    ctx.bTurnSyncPending = g_bTurnSyncPending != 0;
    ctx.kitCount = g_iKitCount;
    return ctx;
}

}  // namespace

bool (*g_pfnNetHoldMessage)(int type) = nullptr;
void (*g_pfnPostNetNotice)(int code) = PostToWindow;
void (*g_pfnWakeMainLoop)() = WakeWindow;
void (*g_pfnStageNetEvent)(const knet::Event& ev) = nullptr;
void (*g_pfnWizardNetEvent)(const knet::Event& ev) = nullptr;

void CleanPlayerName(const std::string& name, char* out, size_t maxBytes)
{
    size_t used = 0;
    for (size_t i = 0; i < name.size();) {
        const size_t n = PrintableCharAt(name, i);
        if (n == 0) {
            ++i;   // dropped
            continue;
        }
        // Stops before a character that would not fit whole: with maxBytes 13 and 12 bytes used, a
        // two-byte character ends the name at 12. The terminator comes on top, so out needs
        // maxBytes + 1 bytes.
        if (used + n > maxBytes)
            break;
        std::memcpy(out + used, name.data() + i, n);
        used += n;
        i += n;
    }
    out[used] = 0;
}

int InitDirectPlay()
{
    ReleaseDirectPlay();
    knet::PeerConfig cfg;
    cfg.app = g_guidApplication;
    g_pPeer = new knet::Peer(cfg, OnDirectPlayMessage);
    g_bLobbyLaunched = 0;
    return 0;
}

void ReleaseDirectPlay()
{
    if (!g_pPeer)
        return;
    // Closed before g_csPlayerContext is taken: the DestroyPlayer events that closing brings in
    // lock that mutex themselves, and it is not recursive. The loop below drops whatever contexts
    // are still in the table.
    g_pPeer->Close();
    delete g_pPeer;
    g_pPeer = nullptr;
    std::lock_guard<std::mutex> lock(g_csPlayerContext);
    for (auto& [id, p] : s_Contexts)
        DropReference(p);
    s_Contexts.clear();
    g_lNumPlayers = 0;
}

void OnDirectPlayMessage(const knet::Event& ev)
{
    switch (ev.type) {
    case knet::EventType::CreatePlayer: {
        knet::PlayerInfo info;
        if (!g_pPeer || !g_pPeer->GetPlayerInfo(ev.player, &info))
            break;   // gone again already: no context
        auto* p = new NetPlayerInfo{};
        // This first reference belongs to the table. If the id already has a context, the table's
        // reference to the old one is dropped before the new one replaces it.
        p->m_lRefCount = 1;
        p->m_dpnid = ev.player;
        p->m_dwPlayerFlags = info.flags;
        p->m_lSlot = -1;
        CleanPlayerName(info.name, p->m_szPlayerName, 13);
        {
            std::lock_guard<std::mutex> lock(g_csPlayerContext);
            auto old = s_Contexts.find(ev.player);
            if (old != s_Contexts.end())
                DropReference(old->second);
            s_Contexts[ev.player] = p;
        }
        ++g_lNumPlayers;
        break;
    }
    case knet::EventType::DestroyPlayer: {
        {
            std::lock_guard<std::mutex> lock(g_csPlayerContext);
            auto it = s_Contexts.find(ev.player);
            if (it != s_Contexts.end()) {
                DropReference(it->second);
                s_Contexts.erase(it);
            }
        }
        --g_lNumPlayers;
        // Queued after the context lock has been released, so that the departure takes its place
        // behind the messages received before it.
        InboxItem gone;
        gone.bPlayerGone = true;
        Push(std::move(gone));
        break;
    }
    case knet::EventType::Receive:
        if (ev.size >= 4) {
            // The type is the first four bytes, lowest first: 10 00 00 00 in hex gives 16, the
            // highest type accepted. The top byte is shifted as unsigned because it can reach the
            // sign bit.
            const int32_t type = static_cast<int32_t>(ev.data[0] | (ev.data[1] << 8) | (ev.data[2] << 16) |
                                                      (static_cast<uint32_t>(ev.data[3]) << 24));
            if (type >= 1 && type <= 16 && ev.size <= MAX_GAME_MESSAGE) {
                InboxItem item;
                // The bytes are copied, since the item is read later on another thread.
                item.data.assign(ev.data, ev.data + ev.size);
                Push(std::move(item));
            } else if (type >= 1 && type <= 16) {
                DebugPrintf("Game message %d dropped: larger than any message\n", type);
            }
        }
        break;
    default:
        break;
    }
    if (g_pfnWizardNetEvent)
        g_pfnWizardNetEvent(ev);
    if (g_pfnStageNetEvent)
        g_pfnStageNetEvent(ev);
}

NetPlayerInfo* AcquirePlayerContext(uint32_t dpnid)
{
    std::lock_guard<std::mutex> lock(g_csPlayerContext);
    auto it = s_Contexts.find(dpnid);
    if (it == s_Contexts.end())
        return nullptr;
    ++it->second->m_lRefCount;
    return it->second;
}

void ReleasePlayerContext(NetPlayerInfo* pInfo)
{
    std::lock_guard<std::mutex> lock(g_csPlayerContext);
    DropReference(pInfo);
}

void PumpNetInbox()
{
    for (;;) {
        InboxItem item;
        {
            std::lock_guard<std::mutex> lock(s_InboxLock);
            if (s_Inbox.empty())
                return;
            const InboxItem& front = s_Inbox.front();
            // The low byte is the whole type here, because only types 1 to 16 are queued.
            const int type = front.bPlayerGone ? 0 : static_cast<int>(front.data[0]);
            // Asked with the inbox lock held, so the callback must not call NetInboxSize or
            // ClearNetInbox. A departure is asked about as -1, and a held item stays in front,
            // which keeps the order.
            if (g_pfnNetHoldMessage && g_pfnNetHoldMessage(front.bPlayerGone ? -1 : type))
                return;
            item = std::move(s_Inbox.front());
            s_Inbox.pop_front();
        }
        if (item.bPlayerGone) {
            if (g_pfnPostNetNotice)
                g_pfnPostNetNotice(NETNOTE_PLAYERGONE);
            continue;
        }
        // The lock is free again by now, so the network thread can go on queueing. The context is
        // read anew for each message, because the one before may have changed the state it
        // describes.
        const int notice = ReceiveGameMessage(item.data.data(), item.data.size(), CurrentContext());
        if (notice == NETNOTE_TURNSYNC && g_iPeerTurnSyncCode != TURNSYNC_REQUEST)
            g_bTurnSyncPending = 0;   // our request has its answer
        if (notice && g_pfnPostNetNotice)
            g_pfnPostNetNotice(notice);
    }
}

size_t NetInboxSize()
{
    std::lock_guard<std::mutex> lock(s_InboxLock);
    return s_Inbox.size();
}

void ClearNetInbox()
{
    std::lock_guard<std::mutex> lock(s_InboxLock);
    s_Inbox.clear();
}
