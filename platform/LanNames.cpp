#include "platform/LanNames.h"

#include "platform/MdnsMessage.h"
#include "platform/NetbiosMessage.h"
#include "platform/SocketApi.h"

#include <cstring>
#include <mutex>
#include <random>
#include <vector>
#ifndef _WIN32
#include <sys/time.h>
#include <unistd.h>
#endif

namespace qv {

namespace {

using Clock = std::chrono::steady_clock;
using Lookup = INetworkServices::NameLookup;

constexpr std::uint16_t kMdnsPort = 5353;
constexpr std::uint16_t kNetbiosPort = 137;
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

    // One datagram before deadline: its length, or -1 once the time is up.
    int Receive(std::uint8_t* buffer, std::size_t size, sockaddr_storage& from, Clock::time_point deadline)
    {
        // An error of the socket's own (Windows reports a port unreachable
        // here) is passed over, a few times at most.
        for (int errors = 0; errors < 8;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return -1;
#ifdef _WIN32
            if (!Set(SOL_SOCKET, SO_RCVTIMEO, static_cast<DWORD>(left)))
                return -1;
#else
            if (!Set(SOL_SOCKET, SO_RCVTIMEO,
                     timeval{left / 1000, static_cast<suseconds_t>(left % 1000 * 1000)}))
                return -1;
#endif
            socklen_t length = sizeof from;
            const int got =
                static_cast<int>(::recvfrom(m_socket, reinterpret_cast<char*>(buffer), static_cast<int>(size),
                                            0, reinterpret_cast<sockaddr*>(&from), &length));
            if (got >= 0)
                return got;
#ifdef _WIN32
            if (::WSAGetLastError() == WSAETIMEDOUT)
                return -1;
#else
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return -1;
            if (errno == EINTR)
                continue;
#endif
            ++errors;
        }
        return -1;
    }

    Socket Get() const
    {
        return m_socket;
    }

private:
    Socket m_socket;
};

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

std::uint16_t PortOf(const sockaddr_storage& from)
{
    if (from.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(from).sin_port);
    if (from.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(from).sin6_port);
    return 0;
}

// Sends message to "to" up to twice, and returns what accept makes of the
// first datagram it takes.
template <typename Accept>
Lookup Ask(UdpSocket& socket, const std::vector<std::uint8_t>& message, const sockaddr_storage& to,
           socklen_t toLength, std::chrono::milliseconds wait, Accept accept)
{
    std::vector<std::uint8_t> buffer(kMaxAnswer);
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (!socket.SendTo(message, to, toLength))
            return Lookup::NoName; // no route there: nothing will answer
        const Clock::time_point deadline = Clock::now() + wait;
        sockaddr_storage from{};
        for (int got; (got = socket.Receive(buffer.data(), buffer.size(), from, deadline)) >= 0;)
            if (accept(buffer.data(), static_cast<std::size_t>(got), from))
                return Lookup::Found;
    }
    return Lookup::NoName;
}

} // namespace

Lookup AskMdnsName(const IpAddress& addr, std::string& name, std::chrono::milliseconds wait)
{
    const std::string asked = mdns::ReverseName(addr);
    const std::uint16_t id = NewId();
    std::vector<std::uint8_t> query;
    if (!mdns::BuildPtrQuery(id, asked, query))
        return Lookup::NoName;
    UdpSocket socket(addr.IsV6() ? AF_INET6 : AF_INET);
    if (!socket.Valid())
        return Lookup::NoName;
    sockaddr_storage to{};
    socklen_t toLength = 0;
    // The packet stays on the link it is meant for: one hop, sent out of
    // the interface the address is on.
    if (addr.IsV6()) {
        if (addr.Scope() == 0)
            return Lookup::NoName;
        auto& to6 = reinterpret_cast<sockaddr_in6&>(to);
        to6.sin6_family = AF_INET6;
        to6.sin6_port = htons(kMdnsPort);
        ::inet_pton(AF_INET6, "ff02::fb", &to6.sin6_addr);
        to6.sin6_scope_id = addr.Scope();
        toLength = sizeof to6;
        if (!socket.Set(IPPROTO_IPV6, IPV6_MULTICAST_IF, static_cast<unsigned int>(addr.Scope())) ||
            !socket.Set(IPPROTO_IPV6, IPV6_MULTICAST_HOPS, 255))
            return Lookup::NoName;
        socket.Set(IPPROTO_IPV6, IPV6_MULTICAST_LOOP, 0u);
    } else {
        in_addr source{};
        source.s_addr = SourceFor(addr.V4());
        if (source.s_addr == 0)
            return Lookup::NoName;
        auto& to4 = reinterpret_cast<sockaddr_in&>(to);
        to4.sin_family = AF_INET;
        to4.sin_port = htons(kMdnsPort);
        ::inet_pton(AF_INET, "224.0.0.251", &to4.sin_addr);
        toLength = sizeof to4;
        if (!socket.Set(IPPROTO_IP, IP_MULTICAST_IF, source) ||
            !socket.Set(IPPROTO_IP, IP_MULTICAST_TTL, 255))
            return Lookup::NoName;
        socket.Set(IPPROTO_IP, IP_MULTICAST_LOOP, 0);
    }
    return Ask(socket, query, to, toLength, wait,
               [&](const std::uint8_t* answer, std::size_t length, const sockaddr_storage& from) {
                   if (PortOf(from) != kMdnsPort)
                       return false;
                   auto found = mdns::ParsePtrAnswer(answer, length, id, asked);
                   if (found)
                       name = std::move(*found);
                   return found.has_value();
               });
}

Lookup AskNetbiosName(std::uint32_t addr, std::string& name, std::chrono::milliseconds wait)
{
    const std::uint16_t id = NewId();
    UdpSocket socket(AF_INET);
    if (!socket.Valid())
        return Lookup::NoName;
    sockaddr_storage to{};
    auto& to4 = reinterpret_cast<sockaddr_in&>(to);
    to4.sin_family = AF_INET;
    to4.sin_port = htons(kNetbiosPort);
    to4.sin_addr.s_addr = addr;
    return Ask(socket, netbios::BuildNodeStatusRequest(id), to, sizeof to4, wait,
               [&](const std::uint8_t* answer, std::size_t length, const sockaddr_storage& from) {
                   const auto& from4 = reinterpret_cast<const sockaddr_in&>(from);
                   if (from.ss_family != AF_INET || from4.sin_addr.s_addr != addr ||
                       PortOf(from) != kNetbiosPort)
                       return false;
                   auto found = netbios::ParseNodeStatusResponse(answer, length, id);
                   if (found)
                       name = std::move(*found);
                   return found.has_value();
               });
}

} // namespace qv
