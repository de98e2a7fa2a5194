// The peer session on standalone Asio. One network thread runs every socket; the public calls
// post their work to it (waiting only where a result must come back), so the session's state is
// touched by that thread alone, apart from the player table the Get... queries read under a lock.
//
// TCP frames: a 32-bit little-endian length, then a kind byte and its body.
//   HELLO    guest -> host: application id, protocol version, player name
//   WELCOME  host -> guest: the guest's id, the host's id, the session, the players already in it
//   REFUSE   host -> guest: a RefusalReason
//   DATA     from, to, the message
//   JOINED / LEFT   host -> guests: a player came or went
//   HEARTBEAT       an idle connection's sign of life
//   BYE             an orderly end (host: the session is over)
// UDP enumeration: a query (magic, application id, version, sequence number) and the host's
// answer (the same, then the session's port, player counts and name).
#include "platform/net/peer.h"

#include <asio.hpp>

#include <algorithm>
#include <array>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "platform/net/wire.h"

namespace knet {

namespace {

using Clock = std::chrono::steady_clock;
using asio::ip::tcp;
using asio::ip::udp;

// The first byte of each frame body. The values travel on the wire between machines, so a
// renumbering needs a new PROTOCOL_VERSION. HELLO and WELCOME or REFUSE are legal only before a
// connection is established; afterwards both ends treat them as a protocol breach.
enum FrameKind : uint8_t {
    FK_HELLO = 1,
    FK_WELCOME = 2,
    FK_REFUSE = 3,
    FK_DATA = 4,
    FK_JOINED = 5,
    FK_LEFT = 6,
    FK_HEARTBEAT = 7,
    FK_BYE = 8,
};

constexpr uint32_t ENUM_QUERY_MAGIC = 0x5154534Bu;   // "KSTQ"
constexpr uint32_t ENUM_REPLY_MAGIC = 0x5254534Bu;   // "KSTR"
// Magic, application id, version, sequence number: 28 bytes. EnumServe ignores a datagram of any
// other length, so this sum must follow what EnumSend writes.
constexpr size_t ENUM_QUERY_SIZE = 4 + 16 + 4 + 4;
constexpr size_t MAX_FRAME = MAX_MESSAGE_SIZE + 9;   // kind, from, to and the largest message
// Must stay below 256, because WELCOME writes the number of other players as a single byte (63 at
// most with this limit).
constexpr size_t MAX_SESSION_PLAYERS = 64;
constexpr auto ENUM_RESEND = std::chrono::milliseconds(500);
// How long DoClose lets the BYE frames drain before it cuts the remaining sockets; it bounds the
// time Close keeps its caller waiting.
constexpr auto CLOSE_LINGER = std::chrono::milliseconds(250);

using Buffer = std::shared_ptr<std::vector<uint8_t>>;

// The length counts the body without its own four bytes: a lone heartbeat goes out as 01 00 00 00
// 07. The buffer is shared, so one frame can sit in the queues of several connections without
// being copied and lives until the last write has finished.
Buffer MakeFrame(const WireWriter& body)
{
    auto buf = std::make_shared<std::vector<uint8_t>>();
    buf->reserve(body.bytes.size() + 4);
    WireWriter len;
    len.U32(static_cast<uint32_t>(body.bytes.size()));
    buf->insert(buf->end(), len.bytes.begin(), len.bytes.end());
    buf->insert(buf->end(), body.bytes.begin(), body.bytes.end());
    return buf;
}

// For kinds without a body of their own, such as HEARTBEAT and BYE.
Buffer KindFrame(uint8_t kind)
{
    WireWriter w;
    w.U8(kind);
    return MakeFrame(w);
}

// The search's broadcast address; set before a search starts, read on the network thread.
std::mutex g_SearchAddressLock;
asio::ip::address_v4 g_SearchAddress = asio::ip::address_v4::broadcast();

// Returns a copy made under the lock, so the search works on a stable value even if another thread
// sets a new address meanwhile.
asio::ip::address LocalSearchAddress()
{
    std::lock_guard<std::mutex> lock(g_SearchAddressLock);
    return g_SearchAddress;
}

}  // namespace

// Parses before it takes the lock, so a malformed address answers false and leaves the previous
// one in force. A search already running keeps its target, since DoEnum copied the address into
// enumTarget.
bool SetLocalSearchAddress(const std::string& address)
{
    std::error_code ec;
    const asio::ip::address_v4 a = asio::ip::make_address_v4(address, ec);
    if (ec)
        return false;
    std::lock_guard<std::mutex> lock(g_SearchAddressLock);
    g_SearchAddress = a;
    return true;
}

// One TCP link, on either side. It is held by shared_ptr because each pending read or write
// captures it: it may leave the host's tables while a last frame is still going out, and is
// destroyed when the last handler lets go.
struct Connection {
    explicit Connection(asio::io_context& io) : sock(io) {}
    tcp::socket sock;
    // On the host this is the guest's id, on a guest the host's id.
    uint32_t player = 0;            // 0 until the handshake is done
    bool established = false;
    bool closed = false;
    // Once set, Write accepts no more frames, and WriteNext closes the socket when the queue has
    // run empty.
    bool closeAfterWrite = false;
    // True while an async_write is in flight. Two at once on a socket could mix their bytes, so a
    // new frame then only joins the queue.
    bool writing = false;
    uint8_t header[4] = {};
    // Reused for each incoming frame. Receive events point straight into it, so their data holds
    // only until the handler returns.
    std::vector<uint8_t> body;
    // The frame being written stays at the front until its write completes, so an empty queue
    // means that nothing is in flight either.
    std::deque<Buffer> outq;
    // Start of the handshake's time allowance, measured against connectTimeout.
    Clock::time_point opened = Clock::now();
    // Time of the last complete frame; the bytes of a partly received one do not count.
    Clock::time_point lastHeard = Clock::now();
};
using ConnPtr = std::shared_ptr<Connection>;

struct Peer::Impl {
    PeerConfig cfg;
    Handler handler;

    asio::io_context io;
    // Keeps io.run() from returning while no socket or timer has work, for instance before the
    // first Host or Connect.
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    tcp::acceptor acceptor{io};
    udp::socket enumServer{io};
    udp::socket enumClient{io};
    asio::steady_timer heartbeatTimer{io};
    asio::steady_timer enumTimer{io};
    asio::steady_timer lingerTimer{io};
    std::thread thread;

    // Read by the Get... queries from any thread.
    mutable std::mutex mu;
    // Written on the network thread under mu. That thread is the only writer, which is why it may
    // read hosting, connected and the ids without the lock. The exception is desc.maxPlayers,
    // which SetMaxPlayers changes from the caller's thread.
    std::map<uint32_t, PlayerInfo> players;
    SessionDesc desc;
    uint32_t localId = 0;
    uint32_t hostId = 0;
    bool hosting = false;
    bool connected = false;
    uint32_t lastRefusal = REFUSE_NONE;
    // Kept after the session closes; only the next successful DoHost replaces it.
    uint16_t enumPort = 0;

    // Network thread only.
    std::map<uint32_t, ConnPtr> conns;   // hosting: the guests by player id
    std::vector<ConnPtr> pending;        // hosting: accepted, no hello yet
    ConnPtr hostConn;                    // joined: the connection to the host
    // Ids count up from 2 within a session, 1 being the host. They are not handed out again when a
    // guest leaves, so a late message cannot reach a newcomer under an old number.
    uint32_t nextId = 2;
    // Borrowed from the stack of the waiting Peer::Connect and non-null only while a join is
    // undecided. CompleteConnect answers it and clears it.
    std::promise<int>* pConnectResult = nullptr;
    std::string joinName;

    std::array<uint8_t, 1500> enumServerBuf{};
    udp::endpoint enumServerFrom;
    std::array<uint8_t, 1500> enumClientBuf{};
    udp::endpoint enumClientFrom;
    udp::endpoint enumTarget;
    bool enumerating = false;
    uint32_t enumSeq = 0;
    uint32_t enumNonce = 0;
    // Send time by sequence number. Entries stay until the search ends, so a slow answer to an
    // earlier query is still matched and timed correctly.
    std::map<uint32_t, Clock::time_point> enumSent;
    Clock::time_point enumEnd;

    Impl(const PeerConfig& c, Handler h) : cfg(c), handler(std::move(h))
    {
        // Started in the body rather than in the initialiser list, so every member the network
        // thread uses has been constructed by then.
        thread = std::thread([this] { io.run(); });
    }

    ~Impl()
    {
        // The thread must be joined before the members go, as io.run() still uses the sockets and
        // timers. After stop, handlers that have not yet run are not run any more.
        work.reset();
        io.stop();
        if (thread.joinable())
            thread.join();
    }

    // Runs fn on the network thread and waits for its result.
    template <class Fn>
    auto RunSync(Fn fn) -> decltype(fn())
    {
        // A call from inside the event handler is already on this thread. Posting and waiting
        // there would block the very thread that has to do the work.
        if (std::this_thread::get_id() == thread.get_id())
            return fn();
        std::packaged_task<decltype(fn())()> task(std::move(fn));
        auto fut = task.get_future();
        // The task lives on this stack and is posted by reference, which works because the get
        // below does not return until it has run. An exception thrown by fn comes out of that get.
        asio::post(io, [&task] { task(); });
        return fut.get();
    }

    void Emit(const Event& ev)
    {
        // Runs the handler directly on the network thread, so a slow handler holds up all traffic.
        // Callers must have released mu first: the handler may use the Get... queries, and the
        // mutex is not recursive.
        if (handler)
            handler(ev);
    }
    void EmitPlayer(EventType type, uint32_t player, int reason = LEAVE_NORMAL)
    {
        Event ev;
        ev.type = type;
        ev.player = player;
        ev.reason = reason;
        Emit(ev);
    }

    // ---- Writing ----------------------------------------------------------------------------

    void Write(const ConnPtr& c, Buffer buf)
    {
        // A frame for a link that is closing is dropped silently; the loss of the connection is
        // reported by other means.
        if (c->closed || c->closeAfterWrite)
            return;
        c->outq.push_back(std::move(buf));
        // If a write is under way, its completion handler picks the new frame up through
        // WriteNext; starting another here would break the one-at-a-time rule.
        if (!c->writing)
            WriteNext(c);
    }

    void WriteNext(const ConnPtr& c)
    {
        if (c->closed)
            return;
        // The queue has drained. This is the only place that clears writing after a successful
        // write, and where a close asked for by FinishAndClose takes effect.
        if (c->outq.empty()) {
            c->writing = false;
            if (c->closeAfterWrite)
                CloseSocket(c);
            return;
        }
        c->writing = true;
        // The handler's copy keeps the bytes alive until the write has completed, whatever happens
        // to the queue in the meantime.
        Buffer front = c->outq.front();
        asio::async_write(c->sock, asio::buffer(*front), [this, c, front](std::error_code ec, size_t) {
            if (ec) {
                c->writing = false;
                Drop(c, LEAVE_CONNECTION_LOST);
                return;
            }
            c->outq.pop_front();
            WriteNext(c);
        });
    }

    // Lets queued frames go out, with an optional last one, and then closes. A null last adds
    // nothing, and with an empty queue the socket closes at once. Unlike Drop it raises no event
    // and leaves the player table alone.
    void FinishAndClose(const ConnPtr& c, Buffer last)
    {
        if (c->closed || c->closeAfterWrite)
            return;
        if (last)
            c->outq.push_back(std::move(last));
        // Set after the last frame is queued, and before WriteNext, which looks at it as soon as
        // the queue is empty.
        c->closeAfterWrite = true;
        if (!c->writing)
            WriteNext(c);
    }

    void CloseSocket(const ConnPtr& c)
    {
        if (c->closed)
            return;
        // Set before the socket is closed, so that handlers of the aborted operations find the
        // flag and do nothing more. Errors are ignored because the other end may already have
        // gone.
        c->closed = true;
        std::error_code ec;
        c->sock.shutdown(tcp::socket::shutdown_both, ec);
        c->sock.close(ec);
    }

    // ---- Reading ----------------------------------------------------------------------------

    void ReadFrame(const ConnPtr& c)
    {
        // Reads one frame in two steps, the four length bytes and then the body, and starts over
        // only after the frame was handled. Thus one read is pending per connection and body is
        // never refilled while an event still points into it.
        asio::async_read(c->sock, asio::buffer(c->header), [this, c](std::error_code ec, size_t) {
            if (ec) {
                Drop(c, LEAVE_CONNECTION_LOST);
                return;
            }
            WireReader r(c->header, 4);
            const uint32_t len = r.U32();
            // Checked before the resize, so a wild length cannot claim a huge buffer. Zero is
            // refused because each frame needs at least its kind byte.
            if (len == 0 || len > MAX_FRAME) {
                Drop(c, LEAVE_PROTOCOL);
                return;
            }
            c->body.resize(len);
            asio::async_read(c->sock, asio::buffer(c->body), [this, c](std::error_code ec2, size_t) {
                if (ec2) {
                    Drop(c, LEAVE_CONNECTION_LOST);
                    return;
                }
                // The connection may have been closed between the arrival of the bytes and this
                // handler.
                if (c->closed)
                    return;
                c->lastHeard = Clock::now();
                // A false answer ends the reading for good; the frame handler has by then closed
                // the connection or arranged for it to close.
                const bool keep = hosting ? HostFrame(c) : GuestFrame(c);
                if (keep && !c->closed)
                    ReadFrame(c);
            });
        });
    }

    // ---- Hosting ----------------------------------------------------------------------------

    void Accept()
    {
        auto c = std::make_shared<Connection>(io);
        acceptor.async_accept(c->sock, [this, c](std::error_code ec) {
            if (ec)
                return;   // the acceptor was closed
            // Frames are small and wait for no reply, so Nagle's algorithm would only delay them.
            // If the option cannot be set, the connection still works.
            std::error_code ignore;
            c->sock.set_option(tcp::no_delay(true), ignore);
            c->opened = c->lastHeard = Clock::now();
            // Until its HELLO arrives the connection is known only here, where Beat finds it and
            // drops it after connectTimeout.
            pending.push_back(c);
            ReadFrame(c);
            Accept();
        });
    }

    // Only the host flag is sent. The local flag is true on one machine alone and would mislead
    // the receiver about which player is its own.
    Buffer PlayerFrame(uint8_t kind, const PlayerInfo& p)
    {
        WireWriter w;
        w.U8(kind);
        w.U32(p.id);
        w.U32(p.flags & PLAYER_FLAG_HOST);
        w.Name(p.name, MAX_NAME);
        return MakeFrame(w);
    }

    void Refuse(const ConnPtr& c, uint32_t reason)
    {
        WireWriter w;
        w.U8(FK_REFUSE);
        w.U32(reason);
        // The connection leaves pending right after this, but the write handler still holds it
        // until the REFUSE frame is out.
        FinishAndClose(c, MakeFrame(w));
        std::erase(pending, c);
    }

    // One frame from a guest; false ends the reading.
    bool HostFrame(const ConnPtr& c)
    {
        WireReader r(c->body.data(), c->body.size());
        const uint8_t kind = r.U8();
        if (!c->established) {
            // Before the handshake nothing but HELLO is accepted, so a stranger can neither send
            // messages nor appear in the player table.
            if (kind != FK_HELLO) {
                Drop(c, LEAVE_PROTOCOL);
                return false;
            }
            AppId app;
            r.Bytes(app.bytes, 16);
            const uint32_t version = r.U32();
            std::string name = r.Name(MAX_NAME);
            if (!r.AtEnd()) {
                Drop(c, LEAVE_PROTOCOL);
                return false;
            }
            if (!(app == cfg.app) || version != PROTOCOL_VERSION) {
                Refuse(c, REFUSE_WRONG_APP);
                return false;
            }
            PlayerInfo info;
            bool full;
            {
                std::lock_guard<std::mutex> lock(mu);
                // The test and the insertion share one lock, so SetMaxPlayers on another thread
                // cannot change the limit in between. With maxPlayers 4 and the host plus three
                // guests present, 4 >= 4 refuses the next one.
                full = players.size() >= desc.maxPlayers;
                if (!full) {
                    info.id = nextId++;
                    info.flags = 0;
                    info.name = name;
                    players[info.id] = info;
                    desc.curPlayers = static_cast<uint32_t>(players.size());
                }
            }
            if (full) {
                Refuse(c, REFUSE_FULL);
                return false;
            }
            std::erase(pending, c);
            c->player = info.id;
            c->established = true;
            // From here broadcasts include this guest. WELCOME is still its first frame, because
            // it is queued further down in this same call and no other handler can run before
            // that. GuestFrame drops the link if anything but WELCOME or REFUSE comes first.
            conns[info.id] = c;

            WireWriter w;
            w.U8(FK_WELCOME);
            w.U32(info.id);
            w.U32(hostId);
            std::vector<PlayerInfo> others;
            {
                std::lock_guard<std::mutex> lock(mu);
                w.U32(desc.maxPlayers);
                w.Name(desc.name, MAX_NAME);
                for (const auto& [id, p] : players)
                    if (id != info.id)
                        others.push_back(p);
            }
            w.U8(static_cast<uint8_t>(others.size()));
            for (const auto& p : others) {
                w.U32(p.id);
                w.U32(p.flags & PLAYER_FLAG_HOST);
                w.Name(p.name, MAX_NAME);
            }
            Write(c, MakeFrame(w));
            // The others learn of the newcomer now, ahead of any DATA from it: TCP keeps the
            // order, and GuestFrame treats data from an unknown sender as a breach.
            for (auto& [id, other] : conns)
                if (id != info.id && other->established)
                    Write(other, PlayerFrame(FK_JOINED, info));
            EmitPlayer(EventType::CreatePlayer, info.id);
            return true;
        }
        switch (kind) {
        case FK_DATA: {
            r.U32();   // the sender's own idea of its id is not trusted
            const uint32_t to = r.U32();
            // A message must hold at least one byte. Its upper limit has already been enforced
            // through MAX_FRAME.
            if (!r.ok || r.pos >= r.size) {
                Drop(c, LEAVE_PROTOCOL);
                return false;
            }
            const uint8_t* data = r.p + r.pos;
            const size_t size = r.size - r.pos;
            // Guest to guest: the host only relays and raises no event of its own. An unknown
            // receiver is no breach, since that player may have left while the message was on its
            // way; the message is then dropped.
            if (to != PLAYER_ALL && to != hostId) {
                auto it = conns.find(to);
                if (it != conns.end() && it->first != c->player)
                    Write(it->second, DataFrame(c->player, to, data, size));
                return true;
            }
            if (to == PLAYER_ALL)
                for (auto& [id, other] : conns)
                    if (id != c->player && other->established)
                        Write(other, DataFrame(c->player, to, data, size));
            // Reached for a message to the host or to everyone. The data still lies in the
            // connection's body, so a handler that wants to keep it has to copy it.
            Event ev;
            ev.type = EventType::Receive;
            ev.player = c->player;
            ev.data = data;
            ev.size = size;
            Emit(ev);
            return !c->closed;
        }
        // Nothing to do beyond checking that it is empty: ReadFrame has already renewed lastHeard.
        case FK_HEARTBEAT:
            return r.AtEnd() ? true : (Drop(c, LEAVE_PROTOCOL), false);
        case FK_BYE:
            Drop(c, LEAVE_NORMAL);
            return false;
        default:
            Drop(c, LEAVE_PROTOCOL);
            return false;
        }
    }

    Buffer DataFrame(uint32_t from, uint32_t to, const uint8_t* data, size_t size)
    {
        WireWriter w;
        // Nine bytes of head: kind, from and to. A 10-byte message makes a 19-byte body and 23
        // bytes on the wire.
        w.bytes.reserve(size + 9);
        w.U8(FK_DATA);
        w.U32(from);
        w.U32(to);
        w.Bytes(data, size);
        return MakeFrame(w);
    }

    void EnumServe()
    {
        enumServer.async_receive_from(asio::buffer(enumServerBuf), enumServerFrom,
                                      [this](std::error_code ec, size_t n) {
            // Only an aborted receive or a closed socket ends the loop. Other errors must not,
            // because some systems report an unreachable earlier receiver as a receive error on a
            // UDP socket.
            if (ec == asio::error::operation_aborted || !enumServer.is_open())
                return;
            if (!ec && n == ENUM_QUERY_SIZE) {
                WireReader r(enumServerBuf.data(), n);
                const uint32_t magic = r.U32();
                AppId app;
                r.Bytes(app.bytes, 16);
                const uint32_t version = r.U32();
                const uint32_t seq = r.U32();
                // Queries from other games or versions get no answer at all, so such a host simply
                // does not show up in their search.
                if (r.AtEnd() && magic == ENUM_QUERY_MAGIC && app == cfg.app && version == PROTOCOL_VERSION) {
                    WireWriter w;
                    w.U32(ENUM_REPLY_MAGIC);
                    w.Bytes(cfg.app.bytes, 16);
                    w.U32(PROTOCOL_VERSION);
                    // The searcher's own number goes back unchanged; it matches the answer to the
                    // query with it and works out the round trip.
                    w.U32(seq);
                    {
                        std::lock_guard<std::mutex> lock(mu);
                        w.U16(desc.port);
                        w.U32(desc.maxPlayers);
                        w.U32(desc.curPlayers);
                        w.Name(desc.name, MAX_NAME);
                    }
                    std::error_code ignore;
                    // A failed send is ignored, as the searcher repeats its query while its search
                    // lasts.
                    enumServer.send_to(asio::buffer(w.bytes), enumServerFrom, 0, ignore);
                }
            }
            EnumServe();
        });
    }

    // Opens the TCP listener and the UDP responder, and only when both stand does it publish the
    // session. Any failure before that closes what was opened and leaves the state untouched, so
    // the call can be repeated with other ports.
    int DoHost(const std::string& sessionName, const std::string& playerName, uint32_t maxPlayers,
               const std::string& address, uint16_t port, uint16_t ePort)
    {
        if (hosting || connected)
            return NET_E_ALREADY;
        if (maxPlayers < 1 || maxPlayers > MAX_SESSION_PLAYERS)
            return NET_E_INVALIDPARAM;
        std::error_code ec;
        asio::ip::address addr = asio::ip::address_v4::any();
        if (!address.empty()) {
            addr = asio::ip::make_address(address, ec);
            if (ec)
                return NET_E_ADDRESS;
        }
        tcp::endpoint ep(addr, port);
        acceptor.open(ep.protocol(), ec);
        // Each step runs only while ec is still clear, so the first failure is the one tested at
        // the end.
        if (!ec)
            acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec)
            acceptor.bind(ep, ec);
        if (!ec)
            acceptor.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) {
            std::error_code ignore;
            acceptor.close(ignore);
            return NET_E_ADDRESS;
        }
        udp::endpoint uep(addr, ePort);
        enumServer.open(uep.protocol(), ec);
        if (!ec)
            enumServer.set_option(udp::socket::reuse_address(true), ec);
        if (!ec)
            enumServer.bind(uep, ec);
        if (ec) {
            std::error_code ignore;
            acceptor.close(ignore);
            enumServer.close(ignore);
            return NET_E_ADDRESS;
        }
        {
            std::lock_guard<std::mutex> lock(mu);
            hosting = true;
            localId = hostId = 1;
            nextId = 2;
            lastRefusal = REFUSE_NONE;
            players.clear();
            players[1] = PlayerInfo{1, PLAYER_FLAG_LOCAL | PLAYER_FLAG_HOST, playerName.substr(0, MAX_NAME)};
            desc.name = sessionName.substr(0, MAX_NAME);
            desc.maxPlayers = maxPlayers;
            desc.curPlayers = 1;
            // Asked from the socket rather than copied from the argument: with port 0 the system
            // picks a free one, and the enumeration answer has to name the real number.
            desc.port = acceptor.local_endpoint().port();
            enumPort = enumServer.local_endpoint().port();
        }
        // The host's own player is announced before any guest can be accepted. The handler
        // therefore runs while Peer::Host is still waiting for its result.
        EmitPlayer(EventType::CreatePlayer, 1);
        Accept();
        EnumServe();
        StartHeartbeat();
        return NET_OK;
    }

    // ---- Joining ----------------------------------------------------------------------------

    void CompleteConnect(int result)
    {
        // Several paths can decide a join: welcome, refusal, lost link, deadline or Close. The
        // first one wins. Clearing the pointer matters because a promise can be set only once and
        // is gone as soon as Connect returns.
        if (pConnectResult) {
            pConnectResult->set_value(result);
            pConnectResult = nullptr;
        }
    }

    bool GuestFrame(const ConnPtr& c)
    {
        WireReader r(c->body.data(), c->body.size());
        const uint8_t kind = r.U8();
        if (!c->established) {
            if (kind == FK_REFUSE) {
                const uint32_t reason = r.U32();
                {
                    std::lock_guard<std::mutex> lock(mu);
                    // Stored before CompleteConnect, so LastRefusal is up to date when Connect
                    // returns. A malformed refusal still counts as one, but without a reason.
                    lastRefusal = r.AtEnd() ? reason : REFUSE_NONE;
                }
                CloseSocket(c);
                hostConn.reset();
                CompleteConnect(NET_E_REFUSED);
                return false;
            }
            if (kind != FK_WELCOME) {
                Drop(c, LEAVE_PROTOCOL);
                return false;
            }
            const uint32_t me = r.U32();
            const uint32_t host = r.U32();
            const uint32_t maxPlayers = r.U32();
            std::string session = r.Name(MAX_NAME);
            const uint32_t count = r.U8();
            std::vector<PlayerInfo> others;
            for (uint32_t i = 0; i < count && r.ok; ++i) {
                PlayerInfo p;
                p.id = r.U32();
                p.flags = r.U32() & PLAYER_FLAG_HOST;
                p.name = r.Name(MAX_NAME);
                others.push_back(p);
            }
            bool hostListed = false;
            for (const auto& p : others) {
                if (p.id == PLAYER_ALL || p.id == me)
                    r.ok = false;
                hostListed = hostListed || p.id == host;
            }
            // The list must fit the session: distinct ids for us and the host, the host among the
            // others, and room for us too. With count 3 a maxPlayers of 4 passes (3 + 1 = 4),
            // while 3 is a breach.
            if (!r.AtEnd() || me == PLAYER_ALL || host == PLAYER_ALL || me == host || !hostListed ||
                maxPlayers < 2 || maxPlayers > MAX_SESSION_PLAYERS || count + 1 > maxPlayers) {
                Drop(c, LEAVE_PROTOCOL);
                return false;
            }
            {
                std::lock_guard<std::mutex> lock(mu);
                connected = true;
                localId = me;
                hostId = host;
                players.clear();
                players[me] = PlayerInfo{me, PLAYER_FLAG_LOCAL, joinName};
                for (const auto& p : others)
                    players[p.id] = p;
                desc.name = session;
                desc.maxPlayers = maxPlayers;
                desc.curPlayers = static_cast<uint32_t>(players.size());
                desc.port = c->sock.remote_endpoint().port();
            }
            c->established = true;
            c->player = host;
            // Our own player comes first, then those already present. All these events are
            // delivered before CompleteConnect releases the caller, so the handler knows the whole
            // table by the time Connect returns.
            EmitPlayer(EventType::CreatePlayer, me);
            for (const auto& p : others)
                EmitPlayer(EventType::CreatePlayer, p.id);
            StartHeartbeat();
            CompleteConnect(NET_OK);
            return true;
        }
        switch (kind) {
        case FK_DATA: {
            const uint32_t from = r.U32();
            // The receiver field is skipped, as the host has already done the routing.
            r.U32();
            bool known;
            {
                std::lock_guard<std::mutex> lock(mu);
                known = players.count(from) && from != localId;
            }
            if (!r.ok || r.pos >= r.size || !known) {
                Drop(c, LEAVE_PROTOCOL);
                return false;
            }
            Event ev;
            ev.type = EventType::Receive;
            ev.player = from;
            ev.data = r.p + r.pos;
            ev.size = r.size - r.pos;
            Emit(ev);
            return !c->closed;
        }
        case FK_JOINED: {
            PlayerInfo p;
            p.id = r.U32();
            p.flags = r.U32() & PLAYER_FLAG_HOST;
            p.name = r.Name(MAX_NAME);
            bool fine;
            {
                std::lock_guard<std::mutex> lock(mu);
                // The table may not gain a repeated id or outgrow the limit it was given in
                // WELCOME; either one means the two ends no longer agree, and the link is dropped.
                fine = r.AtEnd() && p.id != PLAYER_ALL && !players.count(p.id) &&
                       players.size() < desc.maxPlayers;
                if (fine) {
                    players[p.id] = p;
                    desc.curPlayers = static_cast<uint32_t>(players.size());
                }
            }
            if (!fine) {
                Drop(c, LEAVE_PROTOCOL);
                return false;
            }
            EmitPlayer(EventType::CreatePlayer, p.id);
            return true;
        }
        case FK_LEFT: {
            const uint32_t id = r.U32();
            bool fine;
            {
                std::lock_guard<std::mutex> lock(mu);
                // The erase comes last in the chain so that it runs only for an acceptable id. The
                // host's own end is never told this way; it arrives as BYE or as a lost
                // connection.
                fine = r.AtEnd() && id != localId && id != hostId && players.erase(id) == 1;
                desc.curPlayers = static_cast<uint32_t>(players.size());
            }
            if (!fine) {
                Drop(c, LEAVE_PROTOCOL);
                return false;
            }
            // LEFT carries only the id, so guests see LEAVE_NORMAL even when the host timed the
            // player out or removed it.
            EmitPlayer(EventType::DestroyPlayer, id, LEAVE_NORMAL);
            return true;
        }
        case FK_HEARTBEAT:
            return r.AtEnd() ? true : (Drop(c, LEAVE_PROTOCOL), false);
        case FK_BYE:
            // Sent when the host closes the session and also when it removes just this guest.
            // Either way Drop ends the session here.
            Drop(c, LEAVE_NORMAL);
            return false;
        default:
            Drop(c, LEAVE_PROTOCOL);
            return false;
        }
    }

    void DoConnect(const std::string& address, uint16_t port, const std::string& playerName,
                   std::promise<int>* result)
    {
        // hostConn is tested as well because a join still in its handshake has not set connected
        // yet.
        if (hosting || connected || hostConn) {
            result->set_value(NET_E_ALREADY);
            return;
        }
        std::error_code ec;
        tcp::resolver resolver(io);
        auto found = resolver.resolve(address, std::to_string(port), ec);
        if (ec || found.empty()) {
            result->set_value(NET_E_ADDRESS);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mu);
            lastRefusal = REFUSE_NONE;
        }
        // Up to here failures answer the caller directly; from here on the answer goes through
        // CompleteConnect.
        pConnectResult = result;
        joinName = playerName.substr(0, MAX_NAME);
        auto c = std::make_shared<Connection>(io);
        hostConn = c;
        asio::async_connect(c->sock, found, [this, c](std::error_code cec, const tcp::endpoint&) {
            // The deadline or Close may have given up this attempt, and a new one may even have
            // begun. A late completion must not touch either.
            if (c != hostConn || c->closed)
                return;
            if (cec) {
                CloseSocket(c);
                hostConn.reset();
                CompleteConnect(NET_E_NOCONNECTION);
                return;
            }
            std::error_code ignore;
            c->sock.set_option(tcp::no_delay(true), ignore);
            c->opened = c->lastHeard = Clock::now();
            WireWriter w;
            w.U8(FK_HELLO);
            w.Bytes(cfg.app.bytes, 16);
            w.U32(PROTOCOL_VERSION);
            w.Name(joinName, MAX_NAME);
            Write(c, MakeFrame(w));
            ReadFrame(c);
        });
        // The handshake's own deadline.
        auto deadline = std::make_shared<asio::steady_timer>(io, cfg.connectTimeout);
        // The handler holds the timer itself, which would otherwise be destroyed, and so
        // cancelled, at the end of this function. It is not stopped on success, hence the tests:
        // it acts only if this very join is still undecided. The heartbeat cannot do this job,
        // since on a guest it starts only after WELCOME.
        deadline->async_wait([this, c, deadline](std::error_code) {
            if (c == hostConn && !c->established && pConnectResult) {
                CloseSocket(c);
                hostConn.reset();
                CompleteConnect(NET_E_TIMEDOUT);
            }
        });
    }

    // ---- Losing a connection ------------------------------------------------------------------

    void Drop(const ConnPtr& c, int reason)
    {
        // Makes a second call harmless: a read and a write on the same link often fail together,
        // and only the first may raise events.
        if (c->closed)
            return;
        CloseSocket(c);
        if (hosting) {
            std::erase(pending, c);
            // A guest that never finished its handshake was never announced, so its going is not
            // announced either.
            if (!c->established)
                return;
            conns.erase(c->player);
            bool known;
            {
                std::lock_guard<std::mutex> lock(mu);
                known = players.erase(c->player) == 1;
                desc.curPlayers = static_cast<uint32_t>(players.size());
            }
            // DestroyPeer has already taken the player out and told everyone; a second LEFT would
            // make the guests drop the host.
            if (!known)
                return;
            WireWriter w;
            w.U8(FK_LEFT);
            w.U32(c->player);
            Buffer left = MakeFrame(w);
            for (auto& [id, other] : conns)
                Write(other, left);
            EmitPlayer(EventType::DestroyPlayer, c->player, reason);
            return;
        }
        // After DoClose has let go of the connections, late errors on them end here without
        // events.
        if (c != hostConn)
            return;
        hostConn.reset();
        if (!c->established) {
            CompleteConnect(reason == LEAVE_PROTOCOL ? NET_E_GENERIC : NET_E_NOCONNECTION);
            return;
        }
        // The host is gone: so is everyone else, and the session.
        std::vector<uint32_t> gone;
        {
            std::lock_guard<std::mutex> lock(mu);
            for (const auto& [id, p] : players)
                if (id != localId)
                    gone.push_back(id);
            // Our own entry stays, and so does connected. The session is only fully gone after
            // Close, which reports our own player's end; until then a new Host or Connect answers
            // NET_E_ALREADY.
            for (uint32_t id : gone)
                players.erase(id);
            desc.curPlayers = static_cast<uint32_t>(players.size());
        }
        for (uint32_t id : gone)
            EmitPlayer(EventType::DestroyPlayer, id, reason);
        Event ev;
        ev.type = EventType::TerminateSession;
        ev.reason = reason;
        Emit(ev);
    }

    // ---- Heartbeat and time-outs --------------------------------------------------------------

    void StartHeartbeat()
    {
        // At most a quarter of the time-out, so a few late beats do not cost the connection. With
        // a heartbeat of 10 s and a time-out of 20 s the period is 5 s. The floor of 5 ms keeps
        // tiny settings from spinning the thread.
        auto period = std::min(cfg.heartbeat, cfg.timeout / 4);
        if (period < std::chrono::milliseconds(5))
            period = std::chrono::milliseconds(5);
        heartbeatTimer.expires_after(period);
        heartbeatTimer.async_wait([this](std::error_code ec) {
            // The timer ends itself when neither a hosted session nor a link to a host is left.
            if (ec || (!hosting && !hostConn))
                return;
            Beat();
            StartHeartbeat();
        });
    }

    void Beat()
    {
        const auto now = Clock::now();
        // A copy of the list, because Drop removes entries from conns and pending while the loop
        // runs.
        std::vector<ConnPtr> all;
        for (auto& [id, c] : conns)
            all.push_back(c);
        for (auto& c : pending)
            all.push_back(c);
        if (hostConn)
            all.push_back(hostConn);
        for (auto& c : all) {
            if (c->closed)
                continue;
            if (!c->established) {
                if (now - c->opened > cfg.connectTimeout)
                    Drop(c, LEAVE_TIMED_OUT);
                continue;
            }
            if (now - c->lastHeard > cfg.timeout) {
                Drop(c, LEAVE_TIMED_OUT);
                continue;
            }
            // A queued frame is itself a sign of life for the other end, so a heartbeat would add
            // nothing.
            if (c->outq.empty())
                Write(c, KindFrame(FK_HEARTBEAT));
        }
    }

    // ---- Enumeration --------------------------------------------------------------------------

    void EnumSend()
    {
        WireWriter w;
        w.U32(ENUM_QUERY_MAGIC);
        w.Bytes(cfg.app.bytes, 16);
        w.U32(PROTOCOL_VERSION);
        // With a nonce of 0x12340000 the queries carry 0x12340001, 0x12340002 and so on. An answer
        // left over from an earlier search is thus unlikely to match an entry in enumSent.
        const uint32_t seq = enumNonce + (++enumSeq);
        w.U32(seq);
        enumSent[seq] = Clock::now();
        std::error_code ignore;
        enumClient.send_to(asio::buffer(w.bytes), enumTarget, 0, ignore);
    }

    void EnumReceive()
    {
        enumClient.async_receive_from(asio::buffer(enumClientBuf), enumClientFrom,
                                      [this](std::error_code ec, size_t n) {
            if (ec == asio::error::operation_aborted || !enumerating)
                return;
            if (!ec) {
                WireReader r(enumClientBuf.data(), n);
                const uint32_t magic = r.U32();
                AppId app;
                r.Bytes(app.bytes, 16);
                const uint32_t version = r.U32();
                const uint32_t seq = r.U32();
                HostFound h;
                h.desc.port = r.U16();
                h.desc.maxPlayers = r.U32();
                h.desc.curPlayers = r.U32();
                h.desc.name = r.Name(MAX_NAME);
                auto sent = enumSent.find(seq);
                // Every condition must hold, or the datagram is ignored without ending the search:
                // anyone can send to this port. The host's port must be usable and its player
                // counts plausible.
                if (r.AtEnd() && magic == ENUM_REPLY_MAGIC && app == cfg.app && version == PROTOCOL_VERSION &&
                    sent != enumSent.end() && h.desc.port != 0 && h.desc.maxPlayers <= MAX_SESSION_PLAYERS &&
                    h.desc.curPlayers <= h.desc.maxPlayers) {
                    // The address is the one the datagram came from; only the port is taken from
                    // the answer, as the host may be bound to all its interfaces.
                    h.address = enumClientFrom.address().to_string();
                    h.roundTripMs = static_cast<uint32_t>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent->second).count());
                    Event ev;
                    ev.type = EventType::HostFound;
                    ev.host = h;
                    // Raised for each valid answer. A host that hears several queries is reported
                    // several times, so the handler has to recognise repeats.
                    Emit(ev);
                }
            }
            if (enumerating)
                EnumReceive();
        });
    }

    void EnumTick()
    {
        if (!enumerating)
            return;
        const auto now = Clock::now();
        if (now >= enumEnd) {
            EnumStop();
            return;
        }
        EnumSend();
        // The last wait is cut to the time left. A search of 1200 ms sends at about 0, 500 and
        // 1000 ms, waits 200 ms more and stops.
        enumTimer.expires_after(std::min<Clock::duration>(ENUM_RESEND, enumEnd - now));
        enumTimer.async_wait([this](std::error_code ec) {
            if (!ec)
                EnumTick();
        });
    }

    void EnumStop()
    {
        if (!enumerating)
            return;
        // Cleared first, so that the aborted receive does not start again and a second stop raises
        // no second event. EnumComplete comes once per search, whether it ran out, was cancelled
        // or ended with Close.
        enumerating = false;
        std::error_code ignore;
        enumTimer.cancel();
        enumClient.close(ignore);
        enumSent.clear();
        Event ev;
        ev.type = EventType::EnumComplete;
        Emit(ev);
    }

    int DoEnum(const std::string& address, uint16_t port, std::chrono::milliseconds duration)
    {
        if (enumerating)
            return NET_E_ALREADY;
        if (port == 0)
            return NET_E_INVALIDPARAM;
        std::error_code ec;
        asio::ip::address addr = LocalSearchAddress();
        if (!address.empty()) {
            udp::resolver resolver(io);
            auto found = resolver.resolve(udp::v4(), address, std::to_string(port), ec);
            if (ec || found.empty())
                return NET_E_ADDRESS;
            addr = found.begin()->endpoint().address();
        }
        enumTarget = udp::endpoint(addr, port);
        enumClient.open(udp::v4(), ec);
        // The system refuses to send to a broadcast address without this option. A search aimed at
        // a given address does without it.
        if (!ec && address.empty())
            enumClient.set_option(asio::socket_base::broadcast(true), ec);
        if (!ec)
            enumClient.bind(udp::endpoint(udp::v4(), 0), ec);
        if (ec) {
            std::error_code ignore;
            enumClient.close(ignore);
            return NET_E_ADDRESS;
        }
        std::random_device rd;
        // The low 16 bits are left free for the running number, and the clear top bit keeps the
        // sum from wrapping.
        enumNonce = rd() & 0x7FFF0000u;
        enumSeq = 0;
        // Both the flag and enumEnd must be set before the two calls below, which give up at once
        // without them.
        enumerating = true;
        enumEnd = Clock::now() + duration;
        EnumReceive();
        EnumTick();
        return NET_OK;
    }

    // ---- Sending and closing ------------------------------------------------------------------

    void DoSend(uint32_t to, Buffer msg, bool bNoLoopback)
    {
        if (hosting) {
            // The host sends a copy straight to each receiver. A message to its own id matches no
            // connection and is left to the loopback below.
            for (auto& [id, c] : conns)
                if (c->established && (to == PLAYER_ALL || to == id))
                    Write(c, DataFrame(hostId, to, msg->data(), msg->size()));
        } else if (connected && hostConn && hostConn->established) {
            // A guest sends a single frame whatever the receiver, and the host passes it on. For
            // PLAYER_ALL from guest 3 the host forwards to the other guests and then takes it
            // itself.
            if (to != localId)
                Write(hostConn, DataFrame(localId, to, msg->data(), msg->size()));
        } else {
            // The session can end between SendTo's check and this call; the message is then lost
            // without an event.
            return;
        }
        // The sender also receives its own broadcast unless it asked not to.
        if (!bNoLoopback && (to == PLAYER_ALL || to == localId)) {
            Event ev;
            ev.type = EventType::Receive;
            ev.player = localId;
            ev.data = msg->data();
            ev.size = msg->size();
            Emit(ev);
        }
    }

    void DoClose(std::promise<void>* done)
    {
        // The order here matters. The tables are emptied first, so the queries already show no
        // session while the DestroyPlayer events arrive, and errors on the closing links find
        // nothing left to report. The others' events come first, our own last, and the waiting
        // caller is released at the very end.
        EnumStop();
        std::vector<ConnPtr> closing;
        std::vector<uint32_t> gone;
        uint32_t me;
        {
            std::lock_guard<std::mutex> lock(mu);
            me = localId;
            for (const auto& [id, p] : players)
                if (id != localId)
                    gone.push_back(id);
            players.clear();
            hosting = connected = false;
            localId = hostId = 0;
            desc = SessionDesc{};
        }
        std::error_code ignore;
        acceptor.close(ignore);
        enumServer.close(ignore);
        heartbeatTimer.cancel();
        for (auto& [id, c] : conns)
            closing.push_back(c);
        for (auto& c : pending)
            closing.push_back(c);
        if (hostConn)
            closing.push_back(hostConn);
        conns.clear();
        pending.clear();
        hostConn.reset();
        CompleteConnect(NET_E_NOCONNECTION);
        // Only a finished handshake earns a BYE; a link without one closes once its queue is
        // empty.
        for (auto& c : closing)
            FinishAndClose(c, c->established ? KindFrame(FK_BYE) : nullptr);
        for (uint32_t id : gone)
            EmitPlayer(EventType::DestroyPlayer, id, LEAVE_NORMAL);
        if (me != 0)
            EmitPlayer(EventType::DestroyPlayer, me, LEAVE_NORMAL);
        // Let the goodbyes go out, then close whatever is still open.
        WaitClosed(std::move(closing), Clock::now() + CLOSE_LINGER, done);
    }

    void WaitClosed(std::vector<ConnPtr> closing, Clock::time_point deadline, std::promise<void>* done)
    {
        // Polls with a short timer instead of blocking, because the goodbyes are written by this
        // same thread. It ends when each link has closed itself or the linger time is over.
        const bool busy = std::any_of(closing.begin(), closing.end(), [](const ConnPtr& c) { return !c->closed; });
        if (!busy || Clock::now() >= deadline) {
            for (auto& c : closing)
                CloseSocket(c);
            done->set_value();
            return;
        }
        lingerTimer.expires_after(std::chrono::milliseconds(2));
        lingerTimer.async_wait([this, closing = std::move(closing), deadline, done](std::error_code) mutable {
            WaitClosed(std::move(closing), deadline, done);
        });
    }
};

Peer::Peer(const PeerConfig& config, Handler handler) : m_pImpl(std::make_shared<Impl>(config, std::move(handler))) {}

Peer::~Peer()
{
    // Must come before the reset: it says goodbye while the network thread still runs. Releasing
    // Impl then stops and joins that thread.
    Close();
    m_pImpl.reset();
}

int Peer::Host(const std::string& sessionName, const std::string& playerName, uint32_t maxPlayers,
               const std::string& address, uint16_t port, uint16_t enumPort)
{
    Impl* p = m_pImpl.get();
    return p->RunSync([=] { return p->DoHost(sessionName, playerName, maxPlayers, address, port, enumPort); });
}

int Peer::Connect(const std::string& address, uint16_t port, const std::string& playerName)
{
    Impl* p = m_pImpl.get();
    if (std::this_thread::get_id() == p->thread.get_id())
        return NET_E_GENERIC;   // would wait for itself
    std::promise<int> result;
    auto fut = result.get_future();
    // The promise may live on this stack because get waits until some path has answered. Connect
    // therefore blocks for as long as connectTimeout allows, plus the name lookup.
    asio::post(p->io, [=, &result] { p->DoConnect(address, port, playerName, &result); });
    return fut.get();
}

int Peer::EnumHosts(const std::string& address, uint16_t enumPort, std::chrono::milliseconds duration)
{
    Impl* p = m_pImpl.get();
    return p->RunSync([=] { return p->DoEnum(address, enumPort, duration); });
}

void Peer::CancelEnum()
{
    Impl* p = m_pImpl.get();
    // Does not wait: the search may still report a host before its EnumComplete arrives.
    asio::post(p->io, [p] { p->EnumStop(); });
}

// Checks what can be checked at once and posts the rest. NET_OK means the message was queued, not
// that it arrived.
int Peer::SendTo(uint32_t to, const void* data, size_t size, bool bNoLoopback)
{
    Impl* p = m_pImpl.get();
    if (!data || size == 0)
        return NET_E_INVALIDPARAM;
    if (size > MAX_MESSAGE_SIZE)
        return NET_E_TOOBIG;
    {
        std::lock_guard<std::mutex> lock(p->mu);
        if (!p->hosting && !p->connected)
            return NET_E_NOCONNECTION;
        if (to != PLAYER_ALL && !p->players.count(to))
            return NET_E_NOCONNECTION;
    }
    // The bytes are copied, so the caller may reuse its buffer as soon as this returns.
    auto msg = std::make_shared<std::vector<uint8_t>>(static_cast<const uint8_t*>(data),
                                                      static_cast<const uint8_t*>(data) + size);
    asio::post(p->io, [p, to, msg, bNoLoopback] { p->DoSend(to, msg, bNoLoopback); });
    return NET_OK;
}

int Peer::DestroyPeer(uint32_t player)
{
    Impl* p = m_pImpl.get();
    {
        std::lock_guard<std::mutex> lock(p->mu);
        if (!p->hosting || player == p->localId || !p->players.count(player))
            return NET_E_NOCONNECTION;
    }
    asio::post(p->io, [p, player] {
        // Looked up again here, since the guest may have left between the check above and this
        // handler.
        auto it = p->conns.find(player);
        if (it == p->conns.end())
            return;
        // A copy of the pointer, because the erase below destroys the one in the map.
        ConnPtr c = it->second;
        // Say goodbye first, then let the connection go as a removal.
        p->Write(c, KindFrame(FK_BYE));
        p->conns.erase(it);
        {
            std::lock_guard<std::mutex> lock(p->mu);
            // Taken out of the table now, so that the Drop which follows when the guest hangs up
            // finds no player and stays silent.
            p->players.erase(player);
            p->desc.curPlayers = static_cast<uint32_t>(p->players.size());
        }
        c->closeAfterWrite = true;
        if (!c->writing)
            p->WriteNext(c);
        WireWriter w;
        w.U8(FK_LEFT);
        w.U32(player);
        Buffer left = MakeFrame(w);
        for (auto& [id, other] : p->conns)
            p->Write(other, left);
        p->EmitPlayer(EventType::DestroyPlayer, player, LEAVE_REMOVED);
    });
    return NET_OK;
}

int Peer::SetMaxPlayers(uint32_t maxPlayers)
{
    std::lock_guard<std::mutex> lock(m_pImpl->mu);
    if (!m_pImpl->hosting)
        return NET_E_NOCONNECTION;
    if (maxPlayers < 1 || maxPlayers > MAX_SESSION_PLAYERS)
        return NET_E_INVALIDPARAM;
    // Nobody is put out by a lower limit. With four players present and a new limit of 2,
    // newcomers are refused until fewer than 2 are left.
    m_pImpl->desc.maxPlayers = maxPlayers;
    return NET_OK;
}

void Peer::Close()
{
    Impl* p = m_pImpl.get();
    if (!p || std::this_thread::get_id() == p->thread.get_id())
        return;   // never from the handler: it would wait for itself
    bool inSession;
    {
        std::lock_guard<std::mutex> lock(p->mu);
        inSession = p->hosting || p->connected;
    }
    if (inSession) {
        std::promise<void> done;
        auto fut = done.get_future();
        // The promise is answered by WaitClosed, so this waits for the goodbyes to go out, up to
        // CLOSE_LINGER.
        asio::post(p->io, [p, &done] { p->DoClose(&done); });
        fut.wait();
        return;
    }
    // Not in a session; still stop an enumeration and a join in progress.
    p->RunSync([p] {
        // A second Close also ends up here and finds nothing to do. A Connect waiting on another
        // thread is released with NET_E_NOCONNECTION.
        p->EnumStop();
        if (p->hostConn) {
            p->CloseSocket(p->hostConn);
            p->hostConn.reset();
            p->CompleteConnect(NET_E_NOCONNECTION);
        }
        return 0;
    });
}

bool Peer::GetPlayerInfo(uint32_t player, PlayerInfo* pInfo) const
{
    std::lock_guard<std::mutex> lock(m_pImpl->mu);
    auto it = m_pImpl->players.find(player);
    if (it == m_pImpl->players.end() || !pInfo)
        return false;
    *pInfo = it->second;
    return true;
}

bool Peer::GetSessionDesc(SessionDesc* pDesc) const
{
    std::lock_guard<std::mutex> lock(m_pImpl->mu);
    if ((!m_pImpl->hosting && !m_pImpl->connected) || !pDesc)
        return false;
    *pDesc = m_pImpl->desc;
    return true;
}

uint32_t Peer::LocalPlayer() const
{
    std::lock_guard<std::mutex> lock(m_pImpl->mu);
    // 0 before a session and after Close. It survives the loss of the host, when only Close resets
    // it.
    return m_pImpl->localId;
}

uint32_t Peer::HostPlayer() const
{
    std::lock_guard<std::mutex> lock(m_pImpl->mu);
    return m_pImpl->hostId;
}

bool Peer::IsHost() const
{
    std::lock_guard<std::mutex> lock(m_pImpl->mu);
    return m_pImpl->hosting;
}

uint16_t Peer::SessionPort() const
{
    std::lock_guard<std::mutex> lock(m_pImpl->mu);
    // On the host the port it listens on, on a guest the host's port it connected to, otherwise
    // the default of an empty description.
    return m_pImpl->desc.port;
}

uint16_t Peer::EnumPort() const
{
    std::lock_guard<std::mutex> lock(m_pImpl->mu);
    return m_pImpl->enumPort;
}

uint32_t Peer::LastRefusal() const
{
    std::lock_guard<std::mutex> lock(m_pImpl->mu);
    // Reset when a new Host or Connect gets under way, so it speaks only of the latest attempt.
    return m_pImpl->lastRefusal;
}

}  // namespace knet
