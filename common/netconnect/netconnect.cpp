/*
 * Runs the connect wizard as a small state machine: DoConnectWizard opens a page through the view,
 * the page's actions set m_hrDialog and m_bClosed, and that result picks the next step. Found
 * games arrive through OnPeerMessage on the network thread and go into m_HostList under
 * m_csHostList; SessionsDlgTimer1 expires silent ones and rebuilds the shown lines. Joining runs
 * on a thread of its own, polled by SessionsDlgTimer2, while hosting is a direct call. Init must
 * supply the peer before each run, since the wizard drops it at the end.
 */
#include "common/netconnect/netconnect.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/win/debug.h"
#include "platform/ui/ui.h"

CNetConnect* g_pNetConnect = nullptr;

namespace {

uint32_t SteadyMs()
{
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the value wraps after about 49.7 days; times may be
    // compared only by unsigned subtraction.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void CopyText(char* dst, const char* src)
{
    // dst must have room for NETCONNECT_TEXT bytes: longer text is cut to 259 characters plus the
    // terminator, and null gives an empty text.
    std::snprintf(dst, NETCONNECT_TEXT, "%s", src ? src : "");
}

constexpr auto SEARCH_FOREVER = std::chrono::hours(24);
constexpr const char* HINT_SEARCHING = "Looking for games...";
constexpr const char* HINT_IDLE = "Click Start Search to see a list of games.  Click Create to start a new game.";

// The port is part of the key, so two games at one address stay two entries, while a changed name
// or player count still finds the same entry.
std::string HostKey(const knet::HostFound& h) { return h.address + ":" + std::to_string(h.desc.port); }

}  // namespace

uint32_t (*g_pfnNetConnectClock)() = SteadyMs;

CNetConnect::CNetConnect(const char* pszTitle, const knet::AppId& guidApplication)
    : m_guidApplication(guidApplication)
{
    CopyText(m_szTitle, pszTitle);
    CopyText(m_szPreferredProvider, NETCONNECT_TCPIP);
}

CNetConnect::~CNetConnect()
{
    // A join still running uses the raw peer pointer, so destruction blocks until it ends; the
    // peer must live at least that long.
    if (m_Connect.valid())
        m_Connect.wait();
}

void CNetConnect::Init(knet::Peer* pPeer)
{
    m_pPeer = pPeer;
    m_bHaveLobbySettings = 0;
}

void CNetConnect::ReleaseAddresses() { m_bHaveAddresses = false; }

void CNetConnect::SetPlayerName(const char* s) { CopyText(m_szPlayerName, s); }
void CNetConnect::SetSessionName(const char* s) { CopyText(m_szSessionName, s); }
void CNetConnect::SetPreferredProvider(const char* s) { CopyText(m_szPreferredProvider, s); }

// On the dialog layer over the page that opened it (the platform's box where nothing is shown).
void CNetConnect::Box(const char* text, UINT type) { UiMessageBoxOfType(NETCONNECT_BOX_CAPTION, text, type); }

void CNetConnect::RunPage(NetConnectPage page)
{
    // One m_bClosed and one m_hrDialog serve all pages. An action that opens a second page from
    // inside a running one must therefore save both and put them back.
    m_bClosed = false;
    switch (page) {
    case PAGE_CONNECTIONS: ConnectionsDlgOpen(); break;
    case PAGE_SESSIONS: SessionsDlgOpen(); break;
    case PAGE_CREATE: CreateSessionDlgOpen(); break;
    case PAGE_LOBBY_WAIT: break;
    }
    // Without a view nothing could close the page; the failure code makes DoConnectWizard leave
    // its loop.
    if (!m_pView) {
        m_hrDialog = E_FAIL;
        m_bClosed = true;
        return;
    }
    m_pView->RunPage(*this, page);
    if (page == PAGE_SESSIONS)
        StopSearch();   // the page's end cancels a search still running
}

HRESULT CNetConnect::DoConnectWizard(bool bStartAtList)
{
    if (!m_pPeer)
        return E_INVALIDARG;
    // Step 0 is the connection page, 1 the game list, 2 the end. Two forward results from step 0
    // reach 2 and succeed; going back from the list opens the connection page even if the wizard
    // started at the list.
    int step = bStartAtList ? 1 : 0;
    HRESULT result = 0;
    for (;;) {
        m_hrDialog = 0;
        RunPage(step == 0 ? PAGE_CONNECTIONS : PAGE_SESSIONS);
        result = m_hrDialog;
        if (FAILED(result) || result == CONNECT_RESULT_QUIT || result == CONNECT_RESULT_LOBBY)
            break;
        if (result == CONNECT_RESULT_BACK)
            step = step > 0 ? step - 1 : 0;
        else
            ++step;
        if (step == 2) {
            result = CONNECT_RESULT_FORWARD;
            break;
        }
    }
    // The peer is only borrowed for one run: until Init gives one again, DoConnectWizard returns
    // E_INVALIDARG.
    m_pPeer = nullptr;
    return result;
}

// There are no lobbies on this platform: the program is never launched by one.
HRESULT CNetConnect::ConnectUsingLobbySettings() { return E_INVALIDARG; }

// ---- Dialog 10001 ----

void CNetConnect::ConnectionsDlgOpen()
{
    m_strNameEdit = m_szPlayerName;
    m_aConnections = {NETCONNECT_TCPIP, NETCONNECT_LOBBY};
    // The first connection stays selected when the preferred name matches none.
    m_iConnectionSel = 0;
    for (size_t i = 0; i < m_aConnections.size(); ++i)
        if (m_aConnections[i] == m_szPreferredProvider)
            m_iConnectionSel = static_cast<int>(i);
}

void CNetConnect::ConnectionsDlgOnOK()
{
    std::string name = m_strNameEdit.substr(0, NETCONNECT_TEXT - 1);
    if (name.empty()) {
        Box("You must enter a valid player name.", MB_OK);
        return;
    }
    CopyText(m_szPlayerName, name.c_str());
    if (m_iConnectionSel < 0 || m_iConnectionSel >= static_cast<int>(m_aConnections.size()))
        m_iConnectionSel = 0;
    CopyText(m_szPreferredProvider, m_aConnections[m_iConnectionSel].c_str());
    if (m_aConnections[m_iConnectionSel] == NETCONNECT_LOBBY) {
        // RunPage clears m_bClosed and the waiting page's Cancel sets it; without restoring both
        // values, cancelling the wait would close this page too.
        const bool outerClosed = m_bClosed;
        const HRESULT outerResult = m_hrDialog;
        RunPage(PAGE_LOBBY_WAIT);
        m_bClosed = outerClosed;
        m_hrDialog = outerResult;
        if (!m_bHaveLobbySettings)
            return;   // cancelled: the dialog stays
        const HRESULT hr = ConnectUsingLobbySettings();
        m_hrDialog = FAILED(hr) ? hr : CONNECT_RESULT_LOBBY;
        m_bClosed = true;
        return;
    }
    m_dwHostExpiry = 3 * NETCONNECT_ENUM_RETRY_MS;
    m_bHaveAddresses = true;
    m_hrDialog = CONNECT_RESULT_FORWARD;
    m_bClosed = true;
}

void CNetConnect::ConnectionsDlgOnCancel()
{
    m_hrDialog = CONNECT_RESULT_QUIT;
    m_bClosed = true;
}

// ---- Dialog 10002 ----

void CNetConnect::SessionsDlgOpen()
{
    m_bSearching = false;
    m_bConnecting = false;
    m_bCreateEnabled = true;
    ShowGamesListHint();
}

void CNetConnect::ShowGamesListHint()
{
    // The hint is an ordinary list line with game number 0, which no found game has, so selecting
    // it selects nothing. This method takes no lock, because SessionsDlgDisplayEnumList calls it
    // with m_csHostList held.
    m_aGameLines = {m_bSearching ? HINT_SEARCHING : HINT_IDLE};
    m_aGameLineGame = {0};
    m_iGameSel = 0;
    m_bJoinEnabled = false;
}

void CNetConnect::FreeHostList()
{
    std::lock_guard<std::mutex> lock(m_csHostList);
    m_HostList.clear();
    m_bHostListChanged = true;
}

void CNetConnect::StopSearch()
{
    // Does nothing when no search runs, so every way off the page may call it. The flag falls
    // before the hint is shown, since the hint's text depends on it.
    if (!m_bSearching)
        return;
    m_bSearching = false;
    if (m_pPeer)
        m_pPeer->CancelEnum();
    FreeHostList();
    ShowGamesListHint();
}

void CNetConnect::SessionsDlgToggleSearch(bool bOn)
{
    if (!bOn) {
        StopSearch();
        return;
    }
    if (m_bSearching || !m_pPeer)
        return;
    m_bSearching = true;
    {
        // The lock ends with this block, so EnumHosts runs without it and the network thread can
        // store answers.
        std::lock_guard<std::mutex> lock(m_csHostList);
        m_bHostListChanged = true;
    }
    ShowGamesListHint();
    const int hr = m_pPeer->EnumHosts(m_strSearchAddress, m_wEnumPort,
                                      std::chrono::duration_cast<std::chrono::milliseconds>(SEARCH_FOREVER));
    if (hr != knet::NET_OK) {
        DebugPrintf("SessionsDlgEnumHosts failed (%d)\n", hr);
        m_bSearching = false;
        ShowGamesListHint();
        Box("Error enumerating DirectPlay games.", MB_ICONERROR);
    }
}

void CNetConnect::ExpireStaleHosts(uint32_t nowMs)
{
    // nowMs must come from the clock that stamps m_dwLastSeen. With the usual expiry of 3 * 1500 =
    // 4500 ms, an age of 4500 stays and 4501 goes. Entries are only marked invalid, not erased:
    // the same host answering again gets its entry and number back, unless a new game has taken
    // the place.
    std::lock_guard<std::mutex> lock(m_csHostList);
    for (auto& e : m_HostList)
        if (e.m_bValid && nowMs - e.m_dwLastSeen > m_dwHostExpiry) {
            e.m_bValid = false;
            m_bHostListChanged = true;
        }
}

void CNetConnect::SessionsDlgDisplayEnumList()
{
    std::lock_guard<std::mutex> lock(m_csHostList);
    if (!m_bHostListChanged)
        return;
    m_bHostListChanged = false;
    const uint32_t selected = SelectedGame();
    m_aGameLines.clear();
    m_aGameLineGame.clear();
    int select = 0;
    for (size_t i = 0; i < m_HostList.size(); ++i) {
        if (!m_HostList[i].m_bValid)
            continue;
        if (selected != 0 && m_HostList[i].m_dwGame == selected)
            select = static_cast<int>(m_aGameLines.size());
        m_aGameLines.push_back(m_HostList[i].m_szDisplay);
        m_aGameLineGame.push_back(m_HostList[i].m_dwGame);
    }
    if (m_aGameLines.empty()) {
        ShowGamesListHint();
        return;
    }
    m_bJoinEnabled = !m_bConnecting;
    m_iGameSel = select;
}

uint32_t CNetConnect::SelectedGame() const
{
    return m_iGameSel >= 0 && m_iGameSel < static_cast<int>(m_aGameLineGame.size()) ? m_aGameLineGame[m_iGameSel] : 0;
}

void CNetConnect::SessionsDlgTimer1(uint32_t nowMs)
{
    if (!m_bSearching)
        return;
    ExpireStaleHosts(nowMs);
    SessionsDlgDisplayEnumList();
}

void CNetConnect::OnHostFound(const knet::HostFound& h)
{
    char line[NETCONNECT_TEXT];
    // With maxPlayers 0 the limit is left out: "Cup (3) (20ms)" instead of "Cup (3/8) (20ms)".
    if (h.desc.maxPlayers == 0)
        std::snprintf(line, sizeof line, "%s (%d) (%dms)", h.desc.name.c_str(), static_cast<int>(h.desc.curPlayers),
                      static_cast<int>(h.roundTripMs));
    else
        std::snprintf(line, sizeof line, "%s (%d/%d) (%dms)", h.desc.name.c_str(), static_cast<int>(h.desc.curPlayers),
                      static_cast<int>(h.desc.maxPlayers), static_cast<int>(h.roundTripMs));
    std::lock_guard<std::mutex> lock(m_csHostList);
    const std::string key = HostKey(h);
    NetHostEntry* entry = nullptr;
    for (auto& e : m_HostList)
        if (HostKey(e.host) == key)
            entry = &e;
    if (!entry) {
        m_bHostListChanged = true;
        // A new host takes over an expired entry first, so the list grows only when all its
        // entries are valid.
        for (auto& e : m_HostList)
            if (!e.m_bValid) {
                entry = &e;
                break;
            }
        if (!entry) {
            // Inserting may move the whole vector, so the pointer is taken afterwards.
            m_HostList.insert(m_HostList.begin(), NetHostEntry{});
            entry = &m_HostList.front();
        }
        // A new game, also in a place another had: a selection of that other is not this one.
        entry->m_dwGame = ++m_dwLastGame != 0 ? m_dwLastGame : ++m_dwLastGame;
    }
    entry->host = h;
    entry->m_dwLastSeen = g_pfnNetConnectClock();
    // Compared before the new text and flag are stored; an unchanged answer only renews the time
    // and causes no rebuild.
    if (!entry->m_bValid || entry->m_szDisplay != line)
        m_bHostListChanged = true;
    entry->m_szDisplay = line;
    entry->m_bValid = true;
}

void CNetConnect::SessionsDlgJoinGame()
{
    if (!m_pPeer || m_bConnecting)
        return;
    m_bHostPlayer = 0;
    std::string address;
    uint16_t port = 0;
    {
        // Address and port are copied under the lock, because the network thread may change or
        // clear the entries right after. The hint line, or a game that has expired meanwhile,
        // leaves the address empty.
        std::lock_guard<std::mutex> lock(m_csHostList);
        const uint32_t game = SelectedGame();
        for (const NetHostEntry& e : m_HostList)
            if (e.m_bValid && game != 0 && e.m_dwGame == game) {
                address = e.host.address;
                port = e.host.desc.port;
            }
    }
    if (address.empty()) {
        Box("There are no games to join.", MB_OK);
        return;
    }
    m_bConnecting = true;
    m_bJoinEnabled = false;
    m_bCreateEnabled = false;
    knet::Peer* peer = m_pPeer;
    const std::string name = m_szPlayerName;
    // The thread gets copies and the peer pointer, not this object, so it never reads the page's
    // state. m_bConnecting keeps a second join from replacing a running future.
    m_Connect = std::async(std::launch::async, [peer, address, port, name] { return peer->Connect(address, port, name); });
}

void CNetConnect::SessionsDlgTimer2()
{
    // A wait of zero seconds only polls, so the page keeps running during the join. The get below
    // empties the future and may be called once per join.
    if (!m_bConnecting || !m_Connect.valid() ||
        m_Connect.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    m_bConnecting = false;
    m_bCreateEnabled = true;
    const int hr = m_Connect.get();
    if (hr != knet::NET_OK) {
        DebugPrintf("DPN_MSGID_CONNECT_COMPLETE: %d\n", hr);
        {
            // The block must end before the refresh, which locks the same non-recursive mutex.
            std::lock_guard<std::mutex> lock(m_csHostList);
            m_bHostListChanged = true;   // the next refresh enables Join again
        }
        SessionsDlgDisplayEnumList();
        Box("Unable to join game.", MB_ICONERROR);
        return;
    }
    StopSearch();
    m_hrDialog = CONNECT_RESULT_FORWARD;
    m_bClosed = true;
}

void CNetConnect::SessionsDlgCreateGame()
{
    if (!m_pPeer || m_bConnecting)
        return;
    // The name page runs inside this one and would otherwise close it. Its answer comes back in
    // m_bCreateAccepted, and a cancel leaves a running search untouched.
    const bool outerClosed = m_bClosed;
    const HRESULT outerResult = m_hrDialog;
    RunPage(PAGE_CREATE);
    m_bClosed = outerClosed;
    m_hrDialog = outerResult;
    if (!m_bCreateAccepted)
        return;   // cancelled: nothing hosted
    StopSearch();
    m_bHostPlayer = 1;
    const int hr = m_pPeer->Host(m_szSessionName, m_szPlayerName, m_dwMaxPlayers, "", m_wSessionPort, m_wEnumPort);
    if (hr != knet::NET_OK) {
        DebugPrintf("SessionsDlgCreateGame: Host failed (%d)\n", hr);
        Box("Unable to create game.", MB_ICONERROR);
        return;
    }
    m_hrDialog = CONNECT_RESULT_FORWARD;
    m_bClosed = true;
}

void CNetConnect::SessionsDlgOnCancelButton()
{
    StopSearch();
    m_hrDialog = CONNECT_RESULT_BACK;
    m_bClosed = true;
}

void CNetConnect::SessionsDlgOnClose()
{
    StopSearch();
    m_hrDialog = CONNECT_RESULT_QUIT;
    m_bClosed = true;
}

// ---- Dialog 10003 ----

void CNetConnect::CreateSessionDlgOpen()
{
    m_strSessionEdit = m_szSessionName;
    // Cleared at each opening, so an earlier acceptance cannot count for this one.
    m_bCreateAccepted = false;
}

void CNetConnect::CreateSessionDlgOnOK()
{
    std::string name = m_strSessionEdit.substr(0, NETCONNECT_TEXT - 1);
    if (name.empty())
        return;   // stays open
    CopyText(m_szSessionName, name.c_str());
    m_bCreateAccepted = true;
    m_bClosed = true;
}

void CNetConnect::CreateSessionDlgOnCancel()
{
    m_bCreateAccepted = false;
    m_bClosed = true;
}

// ---- Dialog 10004 ----

void CNetConnect::LobbyWaitDlgTimer()
{
    // No lobby ever connects here; the page waits for its Cancel.
}

void CNetConnect::LobbyWaitDlgOnCancel() { m_bClosed = true; }

// ---- The session's messages ----

void CNetConnect::OnPeerMessage(const knet::Event& ev)
{
    // Runs on the network thread, so it changes only the host list and its flag, under the lock.
    // The shown lines are left to the page's timer.
    switch (ev.type) {
    case knet::EventType::HostFound:
        OnHostFound(ev.host);
        break;
    case knet::EventType::EnumComplete: {
        std::lock_guard<std::mutex> lock(m_csHostList);
        m_HostList.clear();
        m_bHostListChanged = true;
        break;
    }
    default:
        break;
    }
}
