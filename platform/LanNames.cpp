/*
 * Asks devices their own names by mDNS PTR queries and NetBIOS node status requests, many at once
 * from two non-blocking UDP sockets, one a family. AskLanNames splits long lists into batches, has
 * Prepare build each question's message and destination, and gives the questions consecutive ids
 * from one random base. It sends every pending question, then polls both sockets until wait
 * passes, and repeats that once for those still unanswered. Replies go through take, which matches
 * the id, sender and port before parsing. Each question's index gets exactly one answer call:
 * Found when a reply parses, otherwise NoName.
 */
#include "platform/LanNames.h"

#include "platform/MdnsMessage.h"
#include "platform/NetbiosMessage.h"
#include "platform/SocketApi.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <mutex>
#include <random>
#include <thread>
#include <unordered_map>
#include <vector>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace qv {

namespace {

using Clock = std::chrono::steady_clock;
using Lookup = INetworkServices::NameLookup;

constexpr std::uint16_t kMdnsPort = 5353;
constexpr std::uint16_t kNetbiosPort = 137;
// Rounds of sending: an unanswered question goes out at most this many times.
constexpr int kTries = 2;
// An mDNS answer may be a jumbo frame's worth.
constexpr std::size_t kMaxAnswer = 9000;

#ifdef _WIN32
using Socket = SOCKET;
constexpr Socket kNoSocket = INVALID_SOCKET;
#else
using Socket = int;
constexpr Socket kNoSocket = -1;
#endif

class UdpSocket
{
public:
    // On a failure the handle is kNoSocket, which Valid reports; SOCK_CLOEXEC keeps the socket out
    // of programs started by exec.
    explicit UdpSocket(int family)
#ifdef _WIN32
        : m_socket(::socket(family, SOCK_DGRAM, IPPROTO_UDP))
#else
        : m_socket(::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP))
#endif
    {
    }
    ~UdpSocket()
    {
        if (m_socket == kNoSocket)
            return;
#ifdef _WIN32
        ::closesocket(m_socket);
#else
        ::close(m_socket);
#endif
    }
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    bool Valid() const
    {
        return m_socket != kNoSocket;
    }

    // The value is passed by address with its own size, so T must be the type the option expects
    // (int, in_addr or unsigned int as used below).
    template <typename T> bool Set(int level, int option, T value)
    {
        return ::setsockopt(m_socket, level, option, reinterpret_cast<const char*>(&value), sizeof value) ==
               0;
    }

    bool SendTo(const std::vector<std::uint8_t>& message, const sockaddr_storage& to, socklen_t length)
    {
        return ::sendto(m_socket, reinterpret_cast<const char*>(message.data()),
                        static_cast<int>(message.size()), 0, reinterpret_cast<const sockaddr*>(&to),
                        length) >= 0;
    }

    bool SetNonBlocking()
    {
#ifdef _WIN32
        u_long on = 1;
        return ::ioctlsocket(m_socket, FIONBIO, &on) == 0;
#else
        // The file's other flags are kept and O_NONBLOCK is added.
        return ::fcntl(m_socket, F_SETFL, ::fcntl(m_socket, F_GETFL) | O_NONBLOCK) == 0;
#endif
    }

    // On a non-blocking socket: a datagram that is there now, or -1. An
    // error of the socket's own (Windows reports a port unreachable here)
    // is passed over.
    int TryReceive(std::uint8_t* buffer, std::size_t size, sockaddr_storage& from)
    {
        // At most 64 errors in a row, so that a socket reporting error after error cannot hold the
        // loop; after that it is treated as empty.
        for (int errors = 0; errors < 64; ++errors) {
            socklen_t length = sizeof from;
            const int got =
                static_cast<int>(::recvfrom(m_socket, reinterpret_cast<char*>(buffer), static_cast<int>(size),
                                            0, reinterpret_cast<sockaddr*>(&from), &length));
            if (got >= 0)
                return got;
#ifdef _WIN32
            if (::WSAGetLastError() == WSAEWOULDBLOCK)
                return -1;
#else
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return -1;
#endif
        }
        return -1;
    }

    // A send that waits a little for room when the socket has none.
    bool SendWaiting(const std::vector<std::uint8_t>& message, const sockaddr_storage& to, socklen_t length)
    {
        // At most about 200 ms (200 sleeps of 1 ms) for room; any other error gives false at once.
        for (int tries = 0; tries < 200; ++tries) {
            if (SendTo(message, to, length))
                return true;
#ifdef _WIN32
            if (::WSAGetLastError() != WSAEWOULDBLOCK)
                return false;
#else
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return false;
#endif
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    Socket Get() const
    {
        return m_socket;
    }

private:
    Socket m_socket;
};

// One generator seeded once for every batch, behind a mutex because mt19937 may not be called from
// two threads at once.
std::uint16_t NewId()
{
    static std::mutex lock;
    static std::mt19937 random{std::random_device{}()};
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<std::uint16_t>(random());
}

// The local address the route to addr leaves from; 0 when there is none.
std::uint32_t SourceFor(std::uint32_t addr)
{
    // Connecting a UDP socket sends nothing but makes the kernel choose the route, whose local
    // address getsockname then reads; the port only completes the destination.
    UdpSocket probe(AF_INET);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kNetbiosPort);
    to.sin_addr.s_addr = addr;
    if (!probe.Valid() || ::connect(probe.Get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0)
        return 0;
    sockaddr_in self{};
    socklen_t length = sizeof self;
    if (::getsockname(probe.Get(), reinterpret_cast<sockaddr*>(&self), &length) != 0)
        return 0;
    return self.sin_addr.s_addr;
}

// 0 for any other family, which matches neither port that take checks.
std::uint16_t PortOf(const sockaddr_storage& from)
{
    if (from.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(from).sin_port);
    if (from.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(from).sin6_port);
    return 0;
}

} // namespace

namespace {

// One question of a batch, ready to go.
struct Asked
{
    std::vector<std::uint8_t> message;
    sockaddr_storage to{};
    socklen_t toLength = 0;
    std::uint32_t source = 0; // IPv4 mDNS: the local address it leaves from
    std::string reverse;      // mDNS: the name asked
    std::uint16_t id = 0;
    // Set once the question has had its answer call, so that no second one follows.
    bool done = false;
};

// The question ready to send; false when it cannot be asked at all.
bool Prepare(const INetworkServices::LanQuestion& question, std::uint16_t id, Asked& asked)
{
    // NetBIOS is asked only of IPv4 addresses; a source other than Netbios or Mdns cannot be asked
    // at all.
    asked.id = id;
    const IpAddress& addr = question.addr;
    if (question.source == NameSource::Netbios) {
        if (addr.IsV6())
            return false;
        asked.message = netbios::BuildNodeStatusRequest(id);
        auto& to4 = reinterpret_cast<sockaddr_in&>(asked.to);
        to4.sin_family = AF_INET;
        to4.sin_port = htons(kNetbiosPort);
        to4.sin_addr.s_addr = addr.V4();
        asked.toLength = sizeof to4;
        return true;
    }
    if (question.source != NameSource::Mdns)
        return false;
    asked.reverse = mdns::ReverseName(addr);
    if (!mdns::BuildPtrQuery(id, asked.reverse, asked.message))
        return false;
    if (addr.IsV6()) {
        // Without a scope there is no interface to send the link-local multicast out of.
        if (addr.Scope() == 0)
            return false;
        auto& to6 = reinterpret_cast<sockaddr_in6&>(asked.to);
        to6.sin6_family = AF_INET6;
        to6.sin6_port = htons(kMdnsPort);
        ::inet_pton(AF_INET6, "ff02::fb", &to6.sin6_addr);
        to6.sin6_scope_id = addr.Scope();
        asked.toLength = sizeof to6;
        return true;
    }
    asked.source = SourceFor(addr.V4());
    auto& to4 = reinterpret_cast<sockaddr_in&>(asked.to);
    to4.sin_family = AF_INET;
    to4.sin_port = htons(kMdnsPort);
    ::inet_pton(AF_INET, "224.0.0.251", &to4.sin_addr);
    asked.toLength = sizeof to4;
    // False when no route gives a local address, since no interface could be chosen for the
    // multicast.
    return asked.source != 0;
}

} // namespace

void AskLanNames(const std::vector<INetworkServices::LanQuestion>& questions,
                 const INetworkServices::LanAnswer& answer, std::chrono::milliseconds wait)
{
    // A question's id is its own: no more than this many at once.
    constexpr std::size_t kBatch = 4096;
    // For 5000 questions the parts are 0–4095 and 4096–4999; index 10 of the second part is
    // reported as 4106.
    if (questions.size() > kBatch) {
        for (std::size_t first = 0; first < questions.size(); first += kBatch) {
            const std::vector<INetworkServices::LanQuestion> part(
                questions.begin() + static_cast<std::ptrdiff_t>(first),
                questions.begin() + static_cast<std::ptrdiff_t>(std::min(first + kBatch, questions.size())));
            AskLanNames(
                part,
                [&](std::size_t i, Lookup found, const std::string& name) { answer(first + i, found, name); },
                wait);
        }
        return;
    }
    UdpSocket socket4(AF_INET);
    UdpSocket socket6(AF_INET6);
    // Non-blocking is required because the polling loop relies on TryReceive returning at once.
    const bool ok4 =
        socket4.Valid() && socket4.SetNonBlocking() && socket4.Set(IPPROTO_IP, IP_MULTICAST_TTL, 255);
    const bool ok6 =
        socket6.Valid() && socket6.SetNonBlocking() && socket6.Set(IPPROTO_IPV6, IPV6_MULTICAST_HOPS, 255);
    // The host's own queries are not looped back to these sockets.
    if (ok4)
        socket4.Set(IPPROTO_IP, IP_MULTICAST_LOOP, 0);
    if (ok6)
        socket6.Set(IPPROTO_IPV6, IPV6_MULTICAST_LOOP, 0u);
    std::vector<Asked> asked(questions.size());
    std::unordered_map<std::uint16_t, std::size_t> byId;
    // The ids wrap within 16 bits: a base of 65530 gives question 10 the id 4, and a batch of at
    // most 4096 keeps them distinct.
    const std::uint16_t base = NewId();
    std::size_t pending = 0;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const std::uint16_t id = static_cast<std::uint16_t>(base + i);
        const bool v6 = questions[i].addr.IsV6();
        // A question that cannot be prepared, or whose family's socket failed, is answered NoName
        // at once and never sent.
        if (!Prepare(questions[i], id, asked[i]) || !(v6 ? ok6 : ok4)) {
            asked[i].done = true;
            answer(i, Lookup::NoName, std::string());
            continue;
        }
        byId[id] = i;
        ++pending;
    }
    // The first two bytes, big-endian, are the message id in both the DNS and the NetBIOS header.
    // A reply with an unknown id, for a question already answered, from the wrong sender or port,
    // or one that does not parse is dropped, and the question stays pending.
    const auto take = [&](const std::uint8_t* data, std::size_t length, const sockaddr_storage& from) {
        if (length < 2)
            return;
        const auto it = byId.find(static_cast<std::uint16_t>(data[0] << 8 | data[1]));
        if (it == byId.end() || asked[it->second].done)
            return;
        const std::size_t i = it->second;
        std::optional<std::string> name;
        if (questions[i].source == NameSource::Netbios) {
            // Only an IPv4 reply from the address asked, from port 137, is parsed.
            const auto& from4 = reinterpret_cast<const sockaddr_in&>(from);
            // Only the address asked answers for itself.
            if (from.ss_family == AF_INET && from4.sin_addr.s_addr == questions[i].addr.V4() &&
                PortOf(from) == kNetbiosPort)
                name = netbios::ParseNodeStatusResponse(data, length, asked[i].id);
        } else if (PortOf(from) == kMdnsPort) {
            // Only the source port is checked here; the parser checks the id and the name asked.
            name = mdns::ParsePtrAnswer(data, length, asked[i].id, asked[i].reverse);
        }
        if (!name)
            return;
        asked[i].done = true;
        --pending;
        answer(i, Lookup::Found, *name);
    };
    std::vector<std::uint8_t> buffer(kMaxAnswer);
    for (int attempt = 0; attempt < kTries && pending > 0; ++attempt) {
        // The interface last set on each socket, so that the multicast interface changes only
        // between questions that leave by different links; both are reset at the start of each
        // round.
        std::uint32_t interface4 = 0;
        unsigned int interface6 = 0;
        for (std::size_t i = 0; i < asked.size(); ++i) {
            if (asked[i].done)
                continue;
            const bool v6 = questions[i].addr.IsV6();
            // Each multicast question out of its own link, one hop.
            if (questions[i].source == NameSource::Mdns && !v6 && asked[i].source != interface4) {
                in_addr source{};
                source.s_addr = interface4 = asked[i].source;
                socket4.Set(IPPROTO_IP, IP_MULTICAST_IF, source);
            } else if (questions[i].source == NameSource::Mdns && v6 &&
                       questions[i].addr.Scope() != interface6) {
                interface6 = questions[i].addr.Scope();
                socket6.Set(IPPROTO_IPV6, IPV6_MULTICAST_IF, interface6);
            }
            (v6 ? socket6 : socket4).SendWaiting(asked[i].message, asked[i].to, asked[i].toLength);
        }
        // A deadline for each round: with the default wait of 700 ms and two rounds, the call can
        // take about 1.4 s plus the sending.
        const Clock::time_point deadline = Clock::now() + wait;
        while (pending > 0 && Clock::now() < deadline) {
            bool got = false;
            sockaddr_storage from{};
            // Each socket is drained until it holds nothing more, and a socket that failed to open
            // is passed over.
            for (UdpSocket* socket : {&socket4, &socket6}) {
                if (!socket->Valid())
                    continue;
                for (int length; (length = socket->TryReceive(buffer.data(), buffer.size(), from)) >= 0;) {
                    got = true;
                    take(buffer.data(), static_cast<std::size_t>(length), from);
                }
            }
            // The 5 ms sleep comes only after a pass in which nothing arrived, so a stream of
            // replies is read without pause.
            if (!got)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // After the last round, every question still unanswered gets NoName.
    for (std::size_t i = 0; i < asked.size(); ++i)
        if (!asked[i].done)
            answer(i, Lookup::NoName, std::string());
}

} // namespace qv
