// A two-machine peer session in place of DirectPlay's peer object: one machine hosts, the other
// finds it (a UDP query, broadcast or to a typed address) and joins over TCP. Messages are
// delivered whole, guaranteed and in order, to one player or to all. Everything the session has
// to say (players created and destroyed, messages received, the session ended, hosts found)
// arrives through one handler, on the session's own network thread, in the order it happened.
//
// The handler may call SendTo, DestroyPeer, CancelEnum and the Get... queries; it must not call
// Host, Connect or Close (they wait for the network thread).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace knet {

// Result codes (0 success, negative failures), in the spirit of the platform's HRESULTs.
enum : int {
    NET_OK = 0,
    NET_E_GENERIC = -1,
    NET_E_ALREADY = -2,          // already hosting or connected
    NET_E_NOCONNECTION = -3,     // no session, or the player is not in it
    NET_E_ADDRESS = -4,          // the address could not be resolved or bound
    NET_E_TIMEDOUT = -5,
    NET_E_REFUSED = -6,          // the host would not take us (reason in LastRefusal)
    NET_E_INVALIDPARAM = -7,
    NET_E_TOOBIG = -8,
};

// Why a host refused a joining player.
enum RefusalReason : uint32_t {
    REFUSE_NONE = 0,
    REFUSE_WRONG_APP = 1,        // another program, or another version of this one
    REFUSE_FULL = 2,
    REFUSE_NOT_HOSTING = 3,
};

// Why a player left or the session ended.
enum LeaveReason : int {
    LEAVE_NORMAL = 0,            // the player or the session was closed in order
    LEAVE_CONNECTION_LOST = 1,   // end of stream or a socket error
    LEAVE_TIMED_OUT = 2,         // nothing heard within the time-out
    LEAVE_PROTOCOL = 3,          // the peer sent something this layer does not accept
    LEAVE_REMOVED = 4,           // the host removed the player
};

constexpr uint32_t PLAYER_ALL = 0;              // SendTo: every other player
constexpr uint32_t PLAYER_FLAG_LOCAL = 1;
constexpr uint32_t PLAYER_FLAG_HOST = 4;
constexpr uint16_t DEFAULT_SESSION_PORT = 2302;
constexpr uint16_t DEFAULT_ENUM_PORT = 2303;
constexpr uint32_t PROTOCOL_VERSION = 1;
constexpr size_t MAX_MESSAGE_SIZE = 64 * 1024;  // a larger frame ends the connection
constexpr size_t MAX_NAME = 63;                 // session and player names, in bytes

// Where a search of the local network goes: the limited broadcast 255.255.255.255 unless a test
// moves it (to the loopback network's 127.255.255.255, so nothing leaves the machine). False for
// a text that is no IPv4 address (nothing changed).
bool SetLocalSearchAddress(const std::string& address);

struct AppId {
    uint8_t bytes[16];
};
inline bool operator==(const AppId& a, const AppId& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.bytes[i] != b.bytes[i])
            return false;
    return true;
}

struct PlayerInfo {
    uint32_t id = 0;
    uint32_t flags = 0;
    std::string name;
};

struct SessionDesc {
    std::string name;
    uint32_t maxPlayers = 0;
    uint32_t curPlayers = 0;
    uint16_t port = 0;           // the host's session (TCP) port
};

struct HostFound {
    SessionDesc desc;
    std::string address;         // where the answer came from
    uint32_t roundTripMs = 0;
};

enum class EventType {
    CreatePlayer,        // player: a player joined (the local player too, first)
    DestroyPlayer,       // player, reason: a player left (every player, the local one last, on Close)
    Receive,             // player (sender), data, size: one whole message
    TerminateSession,    // reason: the session is over for this machine
    HostFound,           // host: an answer to EnumHosts
    EnumComplete,        // the enumeration's time ran out or it was cancelled
};

struct Event {
    EventType type = EventType::Receive;
    uint32_t player = 0;
    int reason = LEAVE_NORMAL;
    const uint8_t* data = nullptr;   // Receive: valid only during the call
    size_t size = 0;
    HostFound host;
};

using Handler = std::function<void(const Event&)>;

struct PeerConfig {
    AppId app{};
    std::chrono::milliseconds heartbeat{1000};     // how often an idle connection says it lives
    std::chrono::milliseconds timeout{10000};      // silence after which a player is gone
    std::chrono::milliseconds connectTimeout{5000};
};

class Peer {
public:
    Peer(const PeerConfig& config, Handler handler);
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Opens a session on `address` (empty: every interface) with the session port and the
    // enumeration port (0 for either: the system picks one; SessionPort/EnumPort tell which).
    int Host(const std::string& sessionName, const std::string& playerName, uint32_t maxPlayers,
             const std::string& address, uint16_t port, uint16_t enumPort);
    // Joins the session at address:port; waits until the host has taken or refused us.
    int Connect(const std::string& address, uint16_t port, const std::string& playerName);
    // Asks for hosts of this program for `duration`: at `address` (empty: a broadcast on the local
    // network) on the enumeration port. Answers arrive as HostFound, the end as EnumComplete.
    int EnumHosts(const std::string& address, uint16_t enumPort, std::chrono::milliseconds duration);
    void CancelEnum();

    // Queues a copy of the message for `to` (a player id or PLAYER_ALL). With bNoLoopback false a
    // message to all (or to the local player) also reaches this machine's own handler, later,
    // never inside this call.
    int SendTo(uint32_t to, const void* data, size_t size, bool bNoLoopback);
    // The host removes a player from the session.
    int DestroyPeer(uint32_t player);
    // The host changes how many players the session takes (at least those already in it).
    int SetMaxPlayers(uint32_t maxPlayers);
    // Ends the session (hosting: for everyone). DestroyPlayer events follow for every player.
    void Close();

    bool GetPlayerInfo(uint32_t player, PlayerInfo* pInfo) const;
    bool GetSessionDesc(SessionDesc* pDesc) const;
    uint32_t LocalPlayer() const;
    uint32_t HostPlayer() const;
    bool IsHost() const;
    uint16_t SessionPort() const;
    uint16_t EnumPort() const;
    uint32_t LastRefusal() const;

    struct Impl;

private:
    std::shared_ptr<Impl> m_pImpl;
};

}  // namespace knet
