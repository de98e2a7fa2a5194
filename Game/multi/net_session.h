// The game's hold on the peer session: the peer object and its handler, the players' contexts,
// and the inbox. The handler runs on the session's network thread and changes no game state: it
// copies every game message (and every player's leaving) into the inbox, which the main thread
// drains once per loop pass, in arrival order, applying each message before the notice it
// raises is posted, so a screen never sees a notice before the state it announces.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/net/peer.h"

// One player of the session (in memory only).
struct NetPlayerInfo {
    int32_t m_lRefCount;
    uint32_t m_dpnid;
    uint32_t m_dwPlayerFlags;
    int32_t m_lSlot;
    char m_szPlayerName[16];
};

// A player's name as the other machine gave it, made fit to show: control codes and bytes that
// are no UTF-8 dropped, then cut to maxBytes (whole characters only) and terminated.
void CleanPlayerName(const std::string& name, char* out, size_t maxBytes);

extern knet::Peer* g_pPeer;
extern std::atomic<int32_t> g_lNumPlayers;
extern std::mutex g_csPlayerContext;
extern int32_t g_bLobbyLaunched;      // never set: there are no lobbies here
extern uint8_t g_bNetSettingsLocked;  // START MATCH given: the settings no longer change
extern uint8_t g_bTurnSyncPending;    // our end-turn request awaits its answer

// The game's application id: every copy of the game finds only the sessions of this one.
extern const knet::AppId g_guidApplication;

// (Re)creates the peer with OnDirectPlayMessage as its handler (no session yet).
int InitDirectPlay();
// Closes and frees the peer; DestroyPlayer events come in for every player first.
void ReleaseDirectPlay();
// The peer's handler.
void OnDirectPlayMessage(const knet::Event& ev);

// Drains the inbox on the main thread (the frame loop and the dialogs' loops call it).
void PumpNetInbox();
// While it returns true the inbox keeps the message of this type and everything after it.
extern bool (*g_pfnNetHoldMessage)(int type);
// Where notices go (the main window's queue as WM_NETNOTIFY unless a test replaces it).
extern void (*g_pfnPostNetNotice)(int code);
// Called on the network thread when a message arrives at an empty inbox, so that a main loop
// waiting for window messages runs its next pass (a WM_NULL to the main window).
extern void (*g_pfnWakeMainLoop)();
// The staging area's and the wizard's share of every event (left to them; null when absent).
extern void (*g_pfnStageNetEvent)(const knet::Event& ev);
extern void (*g_pfnWizardNetEvent)(const knet::Event& ev);

// The player context of a player, with a reference taken (null when unknown); drop it with
// ReleasePlayerContext.
NetPlayerInfo* AcquirePlayerContext(uint32_t dpnid);
void ReleasePlayerContext(NetPlayerInfo* pInfo);

// How many received messages wait (tests).
size_t NetInboxSize();
void ClearNetInbox();
