/*
 * Runs real peers against each other on this machine and checks joining, message delivery, host
 * searches, refusals and the ways a session ends. Each peer reports through a handler that a
 * Recorder turns into a mutex-guarded list of events, and a test waits for an event count before
 * it reads that list. The host and guest fixtures tie a recorder to a peer, while RawClient writes
 * hand-built frames straight to a host's socket. Hosts take any free port, so a test asks the host
 * for its port before anything connects to it.
 */
#include <asio.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/net/peer.h"
#include "platform/net/wire.h"

using namespace knet;
using namespace std::chrono_literals;

namespace {

constexpr AppId kApp{{0x4B, 0x65, 0x73, 0x74, 0x72, 0x61, 0x6E, 0x65, 1, 2, 3, 4, 5, 6, 7, 8}};

// An owned copy of one event. The payload goes into a vector so that it can still be compared
// after the handler has returned.
struct Seen {
    EventType type;
    uint32_t player;
    int reason;
    std::vector<uint8_t> data;
    HostFound host;
};

// Records every event a peer reports; waits are bounded.
struct Recorder {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<Seen> events;
    std::atomic<bool>* pInsideSend = nullptr;   // set by the sending thread around its call
    std::thread::id sender;
    bool sawEventInsideSend = false;

    // The returned handler captures this, so the recorder must stay at one address and outlive the
    // peer that holds the handler.
    Handler MakeHandler()
    {
        return [this](const Event& ev) {
            std::lock_guard<std::mutex> lock(mu);
            // A handler run from within the send itself would run on the sender's own thread.
            if (pInsideSend && pInsideSend->load() && std::this_thread::get_id() == sender)
                sawEventInsideSend = true;
            events.push_back(Seen{ev.type, ev.player, ev.reason,
                                  std::vector<uint8_t>(ev.data, ev.data + ev.size), ev.host});
            cv.notify_all();
        };
    }

    // Counts what has come so far, without waiting. A zero or unchanged count proves something
    // only once the moment for the event has passed.
    size_t Count(EventType t)
    {
        std::lock_guard<std::mutex> lock(mu);
        size_t n = 0;
        for (auto& e : events)
            n += e.type == t;
        return n;
    }

    // Waits until at least n events of the type have been recorded since the start, not n new
    // ones, so a second departure is awaited as a total of 2. The predicate runs with mu held and
    // is checked before sleeping, so earlier events count too. False means the limit ran out.
    bool WaitFor(EventType t, size_t n, std::chrono::milliseconds limit = 5000ms)
    {
        std::unique_lock<std::mutex> lock(mu);
        return cv.wait_for(lock, limit, [&] {
            size_t k = 0;
            for (auto& e : events)
                k += e.type == t;
            return k >= n;
        });
    }

    // Copies under the lock in order of arrival, so index 0 is the oldest event of that type and
    // the result can be read while more events come in.
    std::vector<Seen> Of(EventType t)
    {
        std::lock_guard<std::mutex> lock(mu);
        std::vector<Seen> out;
        for (auto& e : events)
            if (e.type == t)
                out.push_back(e);
        return out;
    }
};

PeerConfig Config(std::chrono::milliseconds timeout = 10000ms)
{
    PeerConfig c;
    c.app = kApp;
    c.timeout = timeout;
    // The shorter timers follow the time-out: 10000ms gives a 1000ms heartbeat and a 5000ms
    // connect limit, 400ms gives 100ms and 400ms. A quarter leaves room for several heartbeats
    // before the other side gives up.
    c.heartbeat = std::min<std::chrono::milliseconds>(1000ms, timeout / 4);
    c.connectTimeout = std::min<std::chrono::milliseconds>(5000ms, timeout);
    return c;
}

// rec is declared before peer, so it is built first and destroyed last; events that the peer
// reports while it shuts down still find a living recorder.
struct HostFixture {
    Recorder rec;
    Peer peer;
    explicit HostFixture(uint32_t maxPlayers = 2, std::chrono::milliseconds timeout = 10000ms)
        : peer(Config(timeout), rec.MakeHandler())
    {
        // EXPECT is used because gtest's ASSERT macros return from the function and so cannot be
        // used in a constructor.
        EXPECT_EQ(peer.Host("Kestrane", "Hoster", maxPlayers, "127.0.0.1", 0, 0), NET_OK);
    }
    uint16_t Port() const { return peer.SessionPort(); }
};

struct GuestFixture {
    Recorder rec;
    Peer peer;
    explicit GuestFixture(const PeerConfig& cfg = Config()) : peer(cfg, rec.MakeHandler()) {}
};

// Puts a four-byte length in front. It counts the body alone, so a 10-byte body becomes 14 bytes
// on the wire.
std::vector<uint8_t> Frame(const WireWriter& body)
{
    WireWriter f;
    f.U32(static_cast<uint32_t>(body.bytes.size()));
    f.Bytes(body.bytes.data(), body.bytes.size());
    return f.bytes;
}

// The frame a connection has to send first: kind 1, the 16 id bytes, the protocol version and a
// name. A host drops a connection that starts with data instead.
std::vector<uint8_t> Hello(const AppId& app = kApp, uint32_t version = PROTOCOL_VERSION)
{
    WireWriter w;
    w.U8(1);
    w.Bytes(app.bytes, 16);
    w.U32(version);
    w.Name("raw", MAX_NAME);
    return Frame(w);
}

// Kind 4 and two four-byte numbers, the second being the recipient, come before the message. A
// 1-byte message thus makes a 10-byte body and a 14-byte frame.
std::vector<uint8_t> Data(uint32_t to, const std::vector<uint8_t>& msg)
{
    WireWriter w;
    w.U8(4);
    w.U32(99);
    w.U32(to);
    w.Bytes(msg.data(), msg.size());
    return Frame(w);
}

// A hand-driven TCP client for what a well-behaved peer never does.
struct RawClient {
    // Never run, because the client uses blocking calls only. It must be declared before sock,
    // which is built from it.
    asio::io_context io;
    asio::ip::tcp::socket sock{io};
    explicit RawClient(uint16_t port)
    {
        sock.connect({asio::ip::make_address("127.0.0.1"), port});
        sock.set_option(asio::ip::tcp::no_delay(true));
    }
    void Send(const std::vector<uint8_t>& bytes) { asio::write(sock, asio::buffer(bytes)); }
};

// Builds a message whose content tells which one it is. From four bytes up, the first four hold i,
// low byte first: i = 599 starts 57 02 00 00 in hex. Shorter ones keep the pattern alone, so size
// 1 with i = 18 gives 558 & 0xFF = 46. A lost, swapped or cut message then differs from the
// expected one.
std::vector<uint8_t> Numbered(uint32_t i, size_t size)
{
    std::vector<uint8_t> m(size);
    for (size_t k = 0; k < size; ++k)
        m[k] = static_cast<uint8_t>((i * 31 + k * 7) & 0xFF);
    if (size >= 4)
        for (int b = 0; b < 4; ++b)
            m[b] = static_cast<uint8_t>(i >> (8 * b));
    return m;
}

}  // namespace

TEST(PeerSession, HostAndJoinReportPlayersOnBothSides)
{
    HostFixture host;
    GuestFixture guest;
    ASSERT_EQ(guest.peer.Connect("127.0.0.1", host.Port(), "Joiner"), NET_OK);
    ASSERT_TRUE(host.rec.WaitFor(EventType::CreatePlayer, 2));
    ASSERT_TRUE(guest.rec.WaitFor(EventType::CreatePlayer, 2));

    auto hostSeen = host.rec.Of(EventType::CreatePlayer);
    EXPECT_EQ(hostSeen[0].player, host.peer.LocalPlayer());   // the local player comes first
    const uint32_t guestId = guest.peer.LocalPlayer();
    EXPECT_EQ(hostSeen[1].player, guestId);
    auto guestSeen = guest.rec.Of(EventType::CreatePlayer);
    EXPECT_EQ(guestSeen[0].player, guestId);
    EXPECT_EQ(guestSeen[1].player, host.peer.LocalPlayer());

    PlayerInfo info;
    ASSERT_TRUE(host.peer.GetPlayerInfo(guestId, &info));
    EXPECT_EQ(info.name, "Joiner");
    EXPECT_EQ(info.flags, 0u);
    ASSERT_TRUE(guest.peer.GetPlayerInfo(guest.peer.HostPlayer(), &info));
    EXPECT_EQ(info.name, "Hoster");
    EXPECT_EQ(info.flags & PLAYER_FLAG_HOST, PLAYER_FLAG_HOST);
    ASSERT_TRUE(guest.peer.GetPlayerInfo(guestId, &info));
    EXPECT_EQ(info.flags & PLAYER_FLAG_LOCAL, PLAYER_FLAG_LOCAL);

    SessionDesc desc;
    ASSERT_TRUE(guest.peer.GetSessionDesc(&desc));
    EXPECT_EQ(desc.name, "Kestrane");
    EXPECT_EQ(desc.maxPlayers, 2u);
    EXPECT_EQ(desc.curPlayers, 2u);
    EXPECT_TRUE(host.peer.IsHost());
    EXPECT_FALSE(guest.peer.IsHost());
}

TEST(PeerSession, MessagesArriveWholeAndInOrderBothWays)
{
    HostFixture host;
    GuestFixture guest;
    ASSERT_EQ(guest.peer.Connect("127.0.0.1", host.Port(), "Joiner"), NET_OK);
    // The sizes are used in turn, so 600 messages use each of the ten 60 times. The last two are
    // the extremes: one byte and the largest message a send accepts.
    const size_t sizes[] = {4, 12, 13, 41, 76, 113, 204, 4632, 1, MAX_MESSAGE_SIZE};
    constexpr uint32_t N = 600;
    for (uint32_t i = 0; i < N; ++i) {
        auto m = Numbered(i, sizes[i % std::size(sizes)]);
        // The last argument suppresses the sender's own copy. With false the guest would also
        // receive its own messages and its count would exceed N.
        ASSERT_EQ(guest.peer.SendTo(PLAYER_ALL, m.data(), m.size(), true), NET_OK);
        ASSERT_EQ(host.peer.SendTo(guest.peer.LocalPlayer(), m.data(), m.size(), true), NET_OK);
    }
    ASSERT_TRUE(host.rec.WaitFor(EventType::Receive, N));
    ASSERT_TRUE(guest.rec.WaitFor(EventType::Receive, N));
    auto atHost = host.rec.Of(EventType::Receive);
    auto atGuest = guest.rec.Of(EventType::Receive);
    // WaitFor is content with more than N, so the exact sizes are checked to catch a message
    // delivered twice.
    ASSERT_EQ(atHost.size(), N);
    ASSERT_EQ(atGuest.size(), N);
    for (uint32_t i = 0; i < N; ++i) {
        const auto want = Numbered(i, sizes[i % std::size(sizes)]);
        EXPECT_EQ(atHost[i].data, want) << i;
        EXPECT_EQ(atHost[i].player, guest.peer.LocalPlayer());
        EXPECT_EQ(atGuest[i].data, want) << i;
        EXPECT_EQ(atGuest[i].player, host.peer.LocalPlayer());
    }
}

TEST(PeerSession, LoopbackToSelfIsQueuedNeverInsideTheSend)
{
    std::atomic<bool> insideSend{false};
    HostFixture host;
    host.rec.pInsideSend = &insideSend;
    host.rec.sender = std::this_thread::get_id();
    const uint8_t msg[] = {5, 0, 0, 0};
    for (int i = 0; i < 50; ++i) {
        // The flag is up only during the call. An event that arrives at that moment on another
        // thread is fine, which is why the handler also compares thread ids.
        insideSend = true;
        ASSERT_EQ(host.peer.SendTo(PLAYER_ALL, msg, sizeof msg, false), NET_OK);
        insideSend = false;
    }
    ASSERT_TRUE(host.rec.WaitFor(EventType::Receive, 50));
    EXPECT_FALSE(host.rec.sawEventInsideSend);
    EXPECT_EQ(host.rec.Of(EventType::Receive)[0].player, host.peer.LocalPlayer());
    // With no loopback nothing comes back.
    ASSERT_EQ(host.peer.SendTo(PLAYER_ALL, msg, sizeof msg, true), NET_OK);
    // An event that must not come cannot be waited for, so a wrong one gets 50ms to show up.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(host.rec.Count(EventType::Receive), 50u);
}

TEST(PeerSession, BadSendsAreRefused)
{
    Recorder rec;
    Peer idle(Config(), rec.MakeHandler());
    const uint8_t msg[] = {1, 2, 3, 4};
    EXPECT_EQ(idle.SendTo(PLAYER_ALL, msg, 4, true), NET_E_NOCONNECTION);
    HostFixture host;
    EXPECT_EQ(host.peer.SendTo(PLAYER_ALL, msg, 0, true), NET_E_INVALIDPARAM);
    std::vector<uint8_t> big(MAX_MESSAGE_SIZE + 1);
    EXPECT_EQ(host.peer.SendTo(PLAYER_ALL, big.data(), big.size(), true), NET_E_TOOBIG);
    EXPECT_EQ(host.peer.SendTo(77, msg, 4, true), NET_E_NOCONNECTION);
    EXPECT_EQ(host.peer.Host("again", "x", 2, "127.0.0.1", 0, 0), NET_E_ALREADY);
}

TEST(PeerSession, AThirdPlayerAndAnotherProgramAreRefused)
{
    // The limit includes the host's own player, so 2 leaves room for one guest.
    HostFixture host(2);
    GuestFixture first;
    ASSERT_EQ(first.peer.Connect("127.0.0.1", host.Port(), "One"), NET_OK);
    GuestFixture third;
    EXPECT_EQ(third.peer.Connect("127.0.0.1", host.Port(), "Three"), NET_E_REFUSED);
    EXPECT_EQ(third.peer.LastRefusal(), REFUSE_FULL);

    PeerConfig other = Config();
    other.app.bytes[15] ^= 0xFF;
    // The session is already full at this point, yet the refusal names the wrong program: the id
    // is judged before the free places.
    GuestFixture stranger(other);
    EXPECT_EQ(stranger.peer.Connect("127.0.0.1", host.Port(), "Other"), NET_E_REFUSED);
    EXPECT_EQ(stranger.peer.LastRefusal(), REFUSE_WRONG_APP);

    SessionDesc desc;
    ASSERT_TRUE(host.peer.GetSessionDesc(&desc));
    EXPECT_EQ(desc.curPlayers, 2u);
    EXPECT_EQ(host.rec.Count(EventType::CreatePlayer), 2u);
}

TEST(PeerSession, ConnectingToNobodyFails)
{
    // The system picks an unused port for the acceptor, which closes at the end of the block, so
    // the number is valid but nobody listens there.
    uint16_t freePort;
    {
        asio::io_context io;
        asio::ip::tcp::acceptor a(io, {asio::ip::make_address("127.0.0.1"), 0});
        freePort = a.local_endpoint().port();
    }
    GuestFixture guest;
    EXPECT_EQ(guest.peer.Connect("127.0.0.1", freePort, "Lost"), NET_E_NOCONNECTION);
    EXPECT_EQ(guest.peer.Connect("no such host.invalid", 2302, "Lost"), NET_E_ADDRESS);
}

TEST(PeerSession, EnumerationAtATypedAddressFindsTheHost)
{
    HostFixture host;
    // Noise on the enumeration port is ignored.
    {
        asio::io_context io;
        asio::ip::udp::socket s(io, asio::ip::udp::v4());
        const asio::ip::udp::endpoint to(asio::ip::make_address("127.0.0.1"), host.peer.EnumPort());
        std::vector<uint8_t> junk = {1, 2, 3};
        s.send_to(asio::buffer(junk), to);
        std::vector<uint8_t> longer(1400, 0x4B);
        s.send_to(asio::buffer(longer), to);
    }
    Recorder rec;
    Peer finder(Config(), rec.MakeHandler());
    ASSERT_EQ(finder.EnumHosts("127.0.0.1", host.peer.EnumPort(), 400ms), NET_OK);
    ASSERT_TRUE(rec.WaitFor(EventType::EnumComplete, 1));
    auto found = rec.Of(EventType::HostFound);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].host.desc.name, "Kestrane");
    EXPECT_EQ(found[0].host.desc.port, host.Port());
    EXPECT_EQ(found[0].host.desc.maxPlayers, 2u);
    EXPECT_EQ(found[0].host.desc.curPlayers, 1u);
    EXPECT_EQ(found[0].host.address, "127.0.0.1");
    EXPECT_LT(found[0].host.roundTripMs, 1000u);

    // Another program's hosts stay hidden.
    PeerConfig other = Config();
    other.app.bytes[0] ^= 1;
    Recorder rec2;
    Peer stranger(other, rec2.MakeHandler());
    ASSERT_EQ(stranger.EnumHosts("127.0.0.1", host.peer.EnumPort(), 200ms), NET_OK);
    // Waiting for the end of the search gives the zero count its meaning: an answer would have
    // come before it.
    ASSERT_TRUE(rec2.WaitFor(EventType::EnumComplete, 1));
    EXPECT_EQ(rec2.Count(EventType::HostFound), 0u);
}

TEST(PeerSession, ASearchOfTheLocalNetworkGoesWhereTheSearchAddressSays)
{
    // A text that is no IPv4 address changes nothing.
    for (const char* bad : {"", "nonsense", "127.255.255", "::1", "300.1.1.1"})
        EXPECT_FALSE(SetLocalSearchAddress(bad)) << bad;
    // The loopback network's broadcast: the search stays on this machine and finds the host.
    // (The host listens on every interface, as the game's does: one bound to 127.0.0.1 alone
    // takes no broadcast.)
    ASSERT_TRUE(SetLocalSearchAddress("127.255.255.255"));
    Recorder hostRec;
    Peer host(Config(), hostRec.MakeHandler());
    ASSERT_EQ(host.Host("Kestrane", "Hoster", 2, "", 0, 0), NET_OK);
    Recorder rec;
    Peer finder(Config(), rec.MakeHandler());
    // An empty address asks for a search of the local network, which goes to the search address
    // set above.
    ASSERT_EQ(finder.EnumHosts("", host.EnumPort(), 400ms), NET_OK);
    ASSERT_TRUE(rec.WaitFor(EventType::EnumComplete, 1));
    auto found = rec.Of(EventType::HostFound);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].host.desc.port, host.SessionPort());
    EXPECT_EQ(found[0].host.address.rfind("127.", 0), 0u) << found[0].host.address;
    // The search address belongs to the process and not to a peer, so it is set to the general
    // broadcast address for searches that come later.
    ASSERT_TRUE(SetLocalSearchAddress("255.255.255.255"));
}

TEST(PeerSession, CancelledEnumerationEndsAtOnce)
{
    Recorder rec;
    Peer finder(Config(), rec.MakeHandler());
    ASSERT_EQ(finder.EnumHosts("127.0.0.1", 9, 60000ms), NET_OK);
    finder.CancelEnum();
    // The 2000ms limit is far below the 60000ms search, so only the cancel can make this wait
    // succeed.
    EXPECT_TRUE(rec.WaitFor(EventType::EnumComplete, 1, 2000ms));
}

TEST(PeerSession, FramesSplitAtAnyByteArriveWhole)
{
    HostFixture host;
    RawClient raw(host.Port());
    std::vector<uint8_t> stream = Hello();
    std::vector<std::vector<uint8_t>> sent;
    for (uint32_t i = 0; i < 20; ++i) {
        sent.push_back(Numbered(i, 1 + i * 37));
        auto f = Data(PLAYER_ALL, sent.back());
        stream.insert(stream.end(), f.begin(), f.end());
    }
    // Odd chunk sizes, with pauses, so the reader sees every kind of partial read.
    size_t at = 0, step = 1;
    while (at < stream.size()) {
        const size_t n = std::min(step, stream.size() - at);
        raw.Send(std::vector<uint8_t>(stream.begin() + at, stream.begin() + at + n));
        at += n;
        // The chunk sizes run 1, 3, 5, 7, 9, 11, 13, 2, 4, 6, 8, 10, 12, 14 and then from 3 again:
        // 13 % 13 + 2 = 2 switches to the even ones and 14 % 13 + 2 = 3 back. They drift against
        // the frame borders, so the cuts fall at changing places.
        step = step % 13 + 2;
        if (at % 5 == 0)
            std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(host.rec.WaitFor(EventType::Receive, sent.size()));
    auto got = host.rec.Of(EventType::Receive);
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(got[i].data, sent[i]);
}

TEST(PeerSession, PlayersLeaveByEndOfStreamByCloseAndByTimeOut)
{
    // The counts below are running totals. CreatePlayer starts at 1 for the host's own player, so
    // the three visitors bring it to 2, 3 and 4.
    HostFixture host(4, 400ms);
    {
        RawClient raw(host.Port());
        raw.Send(Hello());
        ASSERT_TRUE(host.rec.WaitFor(EventType::CreatePlayer, 2));
    }   // the socket closes: end of stream
    ASSERT_TRUE(host.rec.WaitFor(EventType::DestroyPlayer, 1));
    EXPECT_EQ(host.rec.Of(EventType::DestroyPlayer)[0].reason, LEAVE_CONNECTION_LOST);

    {
        // The guest needs the short setting too: it brings its heartbeat down to 100ms, whereas
        // the default of 1000ms would exceed the host's 400ms time-out.
        GuestFixture guest(Config(400ms));
        ASSERT_EQ(guest.peer.Connect("127.0.0.1", host.Port(), "Polite"), NET_OK);
        ASSERT_TRUE(host.rec.WaitFor(EventType::CreatePlayer, 3));
        // Heartbeats keep an idle but living player in the session past the time-out.
        std::this_thread::sleep_for(900ms);
        EXPECT_EQ(host.rec.Count(EventType::DestroyPlayer), 1u);
    }   // closed in order
    ASSERT_TRUE(host.rec.WaitFor(EventType::DestroyPlayer, 2));
    EXPECT_EQ(host.rec.Of(EventType::DestroyPlayer)[1].reason, LEAVE_NORMAL);

    RawClient silent(host.Port());
    silent.Send(Hello());
    ASSERT_TRUE(host.rec.WaitFor(EventType::CreatePlayer, 4));
    // The socket stays open and sends nothing after the hello, so neither end of stream nor an
    // orderly close can be the cause.
    ASSERT_TRUE(host.rec.WaitFor(EventType::DestroyPlayer, 3, 3000ms));
    EXPECT_EQ(host.rec.Of(EventType::DestroyPlayer)[2].reason, LEAVE_TIMED_OUT);
}

TEST(PeerSession, HostileFramesEndOnlyTheirConnection)
{
    HostFixture host(2, 600ms);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> oversized;
    {
        WireWriter w;
        // Only the length is sent, claiming a body of 2147483647 bytes that never follows.
        w.U32(0x7FFFFFFF);
        oversized = w.bytes;
    }
    std::vector<uint8_t> dataFirst = Data(PLAYER_ALL, {1, 2, 3, 4});
    std::vector<uint8_t> zeroLength = {0, 0, 0, 0};
    std::vector<uint8_t> badName;
    {
        WireWriter w;
        w.U8(1);
        w.Bytes(kApp.bytes, 16);
        w.U32(PROTOCOL_VERSION);
        // Up to here the frame matches Hello(). The name is written by hand, as a length of 3 and
        // its bytes, to get the line break into it.
        w.U8(3);
        w.Bytes("a\nb", 3);
        badName = Frame(w);
    }
    const Case cases[] = {{"oversized length", oversized}, {"data before hello", dataFirst},
                          {"zero length", zeroLength}, {"control codes in the name", badName}};
    for (const auto& c : cases) {
        RawClient raw(host.Port());
        raw.Send(c.bytes);
        std::vector<uint8_t> buf(64);
        std::error_code ec;
        // Blocks until the host acts. Success would mean that the host had sent bytes back, so an
        // error is the expected result.
        raw.sock.read_some(asio::buffer(buf), ec);   // the host hangs up
        EXPECT_TRUE(ec) << c.what;
    }
    EXPECT_EQ(host.rec.Count(EventType::CreatePlayer), 1u);
    // The host still takes a proper guest.
    GuestFixture guest(Config(600ms));
    // With two places in all, this would be refused as full if a dropped connection still held
    // one.
    EXPECT_EQ(guest.peer.Connect("127.0.0.1", host.Port(), "After"), NET_OK);
}

TEST(PeerSession, TheHostClosingEndsTheGuestsSession)
{
    GuestFixture guest;
    {
        HostFixture host;
        ASSERT_EQ(guest.peer.Connect("127.0.0.1", host.Port(), "Joiner"), NET_OK);
        host.peer.Close();
        // There is no wait here: Close must have delivered the host's last events before it
        // returns.
        auto destroyed = host.rec.Of(EventType::DestroyPlayer);
        ASSERT_EQ(destroyed.size(), 2u);
        EXPECT_EQ(destroyed.back().player, 1u);   // the local player last
    }
    ASSERT_TRUE(guest.rec.WaitFor(EventType::TerminateSession, 1));
    EXPECT_EQ(guest.rec.Of(EventType::TerminateSession)[0].reason, LEAVE_NORMAL);
    EXPECT_EQ(guest.rec.Count(EventType::DestroyPlayer), 1u);
    const uint8_t msg[] = {1, 0, 0, 0};
    // A peer whose session has ended accepts the send, while one that never had a session answers
    // NET_E_NOCONNECTION.
    EXPECT_EQ(guest.peer.SendTo(PLAYER_ALL, msg, 4, true), NET_OK);   // lost, as after any close
}

TEST(PeerSession, TheHostCanRemoveAPlayer)
{
    HostFixture host;
    GuestFixture guest;
    ASSERT_EQ(guest.peer.Connect("127.0.0.1", host.Port(), "Unwanted"), NET_OK);
    // Nothing waits for CreatePlayer first: once Connect has returned NET_OK, the host must
    // already know the guest's number.
    ASSERT_EQ(host.peer.DestroyPeer(guest.peer.LocalPlayer()), NET_OK);
    ASSERT_TRUE(host.rec.WaitFor(EventType::DestroyPlayer, 1));
    EXPECT_EQ(host.rec.Of(EventType::DestroyPlayer)[0].reason, LEAVE_REMOVED);
    ASSERT_TRUE(guest.rec.WaitFor(EventType::TerminateSession, 1));
    EXPECT_EQ(host.peer.DestroyPeer(host.peer.LocalPlayer()), NET_E_NOCONNECTION);
}
