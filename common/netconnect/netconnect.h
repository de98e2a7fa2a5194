// The connect wizard: the player names himself and picks a connection type, then searches the
// network for games of this program, joins one, or creates one and hosts it. Each of its four
// dialogs is a page of plain state and actions here; a view (the dialog layer in the game, a
// script in the tests) shows a page and calls its actions until the page closes.
#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "common/netconnect/connect_results.h"
#include "platform/net/peer.h"
#include "platform/win/wintypes.h"


constexpr int NETCONNECT_TEXT = 260;
constexpr const char* NETCONNECT_TCPIP = "DirectPlay8 TCP/IP Service Provider";
constexpr const char* NETCONNECT_LOBBY = "Wait for Lobby Connection";
constexpr const char* NETCONNECT_BOX_CAPTION = "DirectPlay Sample";
// The TCP/IP connection's enumeration retry interval; a silent host leaves the list after three.
constexpr uint32_t NETCONNECT_ENUM_RETRY_MS = 1500;

// One found game.
struct NetHostEntry {
    knet::HostFound host;
    std::string m_szDisplay;      // "%s (%d/%d) (%dms)", at most 259 characters
    uint32_t m_dwLastSeen = 0;
    bool m_bValid = false;
    uint32_t m_dwGame = 0;        // this game's own number while it stays in the list (never 0)
};

// The pages (dialogs 10001-10004).
enum NetConnectPage { PAGE_CONNECTIONS = 10001, PAGE_SESSIONS = 10002, PAGE_CREATE = 10003, PAGE_LOBBY_WAIT = 10004 };

class CNetConnect;

// Shows a page and runs it until it closes (the page's m_bClosed); the game's view holds the frame
// loop while it runs, as a modal dialog does.
struct INetConnectView {
    virtual ~INetConnectView() = default;
    virtual void RunPage(CNetConnect& wizard, NetConnectPage page) = 0;
};

class CNetConnect {
public:
    CNetConnect(const char* pszTitle, const knet::AppId& guidApplication);
    virtual ~CNetConnect();

    void Init(knet::Peer* pPeer);
    void ReleaseAddresses();
    HRESULT DoConnectWizard(bool bStartAtList);
    HRESULT ConnectUsingLobbySettings();
    void OnPeerMessage(const knet::Event& ev);   // the session's network thread

    void SetMaxPlayers(uint32_t n) { m_dwMaxPlayers = n; }
    void SetPlayerName(const char* s);
    void SetSessionName(const char* s);
    void SetPreferredProvider(const char* s);
    const char* GetPlayerName() const { return m_szPlayerName; }
    const char* GetSessionName() const { return m_szSessionName; }
    const char* GetPreferredProvider() const { return m_szPreferredProvider; }
    bool IsHost() const { return m_bHostPlayer != 0; }
    bool IsLobbyLaunched() const { return m_bHaveLobbySettings != 0; }
    const char* GetTitle() const { return m_szTitle; }
    // The game whose sessions the wizard hosts and finds.
    const knet::AppId& GetApplication() const { return m_guidApplication; }
    void SetView(INetConnectView* pView) { m_pView = pView; }
    // Where hosting listens and searching asks (the defaults outside tests).
    void SetPorts(uint16_t session, uint16_t enumeration) { m_wSessionPort = session; m_wEnumPort = enumeration; }

    // ---- Dialog 10001: player name and connection type ----
    std::string m_strNameEdit;
    std::vector<std::string> m_aConnections;    // the providers, then the lobby entry
    int m_iConnectionSel = 0;
    void ConnectionsDlgOpen();
    void ConnectionsDlgOnOK();
    void ConnectionsDlgOnCancel();

    // ---- Dialog 10002: the game list ----
    bool m_bSearching = false;
    bool m_bJoinEnabled = false;
    bool m_bCreateEnabled = true;
    std::vector<std::string> m_aGameLines;       // what the list shows
    // The game of each line by its number (0 the hint line): found games come in at the front of
    // the host list between refreshes, so a line names its game, not a place in the list.
    std::vector<uint32_t> m_aGameLineGame;
    int m_iGameSel = 0;
    std::string m_strSearchAddress;              // the TCP/IP connection's question: empty searches the local network
    void SessionsDlgOpen();
    void SessionsDlgToggleSearch(bool bOn);
    void SessionsDlgTimer1(uint32_t nowMs);      // every 250 ms while searching
    void SessionsDlgJoinGame();
    void SessionsDlgTimer2();                    // every 100 ms while joining
    void SessionsDlgCreateGame();
    void SessionsDlgOnCancelButton();            // back to dialog 10001
    void SessionsDlgOnClose();                   // Esc or the close box: the whole attempt ends
    bool IsConnecting() const { return m_bConnecting; }

    // ---- Dialog 10003: the game name ----
    std::string m_strSessionEdit;
    bool m_bCreateAccepted = false;
    void CreateSessionDlgOpen();
    void CreateSessionDlgOnOK();
    void CreateSessionDlgOnCancel();

    // ---- Dialog 10004: waiting for a lobby ----
    void LobbyWaitDlgTimer();
    void LobbyWaitDlgOnCancel();

    // The page that runs closes when this is set; its result is m_hrDialog.
    bool m_bClosed = false;
    HRESULT m_hrDialog = 0;

    // The found games (tests and the view read them under the lock).
    std::mutex m_csHostList;
    std::vector<NetHostEntry> m_HostList;
    bool m_bHostListChanged = false;
    uint32_t m_dwLastGame = 0;   // the last number given to a found game
    uint32_t m_dwHostExpiry = 3 * NETCONNECT_ENUM_RETRY_MS;

private:
    void ShowGamesListHint();
    void ExpireStaleHosts(uint32_t nowMs);
    void SessionsDlgDisplayEnumList();
    uint32_t SelectedGame() const;   // the selected line's game, 0 for none
    void OnHostFound(const knet::HostFound& host);
    void FreeHostList();
    void StopSearch();
    void RunPage(NetConnectPage page);
    void Box(const char* text, UINT type);

    knet::Peer* m_pPeer = nullptr;
    INetConnectView* m_pView = nullptr;
    knet::AppId m_guidApplication;
    uint32_t m_dwMaxPlayers = 2;
    char m_szTitle[NETCONNECT_TEXT] = {};
    char m_szPreferredProvider[NETCONNECT_TEXT] = {};
    char m_szSessionName[NETCONNECT_TEXT] = {};
    char m_szPlayerName[NETCONNECT_TEXT] = {};
    bool m_bHaveAddresses = false;
    int m_bHostPlayer = 0;
    int m_bHaveLobbySettings = 0;
    bool m_bConnecting = false;
    std::future<int> m_Connect;
    uint16_t m_wSessionPort = knet::DEFAULT_SESSION_PORT;
    uint16_t m_wEnumPort = knet::DEFAULT_ENUM_PORT;
};

extern CNetConnect* g_pNetConnect;
// The time base of the host list (milliseconds; tests may replace it).
extern uint32_t (*g_pfnNetConnectClock)();
