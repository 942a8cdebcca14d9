/*
 * Talks to the kernel's routing netlink in three ways: it dumps the neighbour table, it listens
 * for neighbour and route announcements, and it asks for routes. A private Socket sends one
 * request stamped with its own sequence number and bound port, and keeps only the reply messages
 * that carry both. RunDump repeats the receive until a callback declares the dump done or broken.
 * Neighbour dumps are first captured as raw datagrams by a DumpSource, then walked and parsed by
 * DumpEntries, which reads the whole dump again while the walk reports it interrupted. EventSocket
 * is separate: it is nonblocking, bound to multicast groups, and drained until empty.
 */
#include "platform/linux/Netlink.h"

#include "platform/linux/NeighMessage.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <cstring>
#include <memory>

#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/time.h>
#include <unistd.h>

namespace qv::netlink {

namespace {

// A blocking netlink route socket for one request and its reply, closed when it leaves scope; m_fd
// stays -1 after any setup failure, which Ok reports.
class Socket
{
public:
    Socket()
    {
        m_fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (m_fd < 0)
            return;
        // A kernel that never answers must not hang a refresh pass.
        timeval timeout{2, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_nl local{};
        local.nl_family = AF_NETLINK;
        socklen_t localLength = sizeof local;
        // Binding with port 0 lets the kernel choose a port; getsockname reads back the one
        // chosen, which Send stamps into requests and KeepOurs matches replies against.
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        m_port = local.nl_pid;
        // Sequence numbers start from the clock and rise by one for each socket, across threads,
        // so sockets in one process differ: a clock of 1000 gives the first socket 1001 and the
        // next 1002.
        static std::atomic<std::uint32_t> counter{static_cast<std::uint32_t>(::time(nullptr))};
        m_seq = ++counter;
    }
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool Ok() const { return m_fd >= 0; }

    // Sends the whole struct to the kernel (nl_pid 0) and succeeds only when every byte went out
    // in one datagram; MakeRequest sets nlmsg_len to that same size.
    template <typename Request> bool Send(Request& request)
    {
        request.header.nlmsg_seq = m_seq;
        request.header.nlmsg_pid = m_port;
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        return ::sendto(m_fd, &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&kernel),
                        sizeof kernel) == static_cast<ssize_t>(sizeof request);
    }

    // The next datagram from the kernel, keeping only the messages that
    // answer our request (our sequence number and port); false on error.
    bool Receive(std::uint8_t* buffer, std::size_t capacity, std::size_t& length)
    {
        for (;;) {
            sockaddr_nl from{};
            iovec part{buffer, capacity};
            msghdr message{};
            message.msg_name = &from;
            message.msg_namelen = sizeof from;
            message.msg_iov = &part;
            message.msg_iovlen = 1;
            // With MSG_TRUNC, recvmsg returns the datagram's real length even when it exceeds
            // capacity, which the next check uses to spot a cut reply.
            const ssize_t got = ::recvmsg(m_fd, &message, MSG_TRUNC);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            // A message larger than the buffer was cut: the reply is unusable.
            if (static_cast<std::size_t>(got) > capacity || (message.msg_flags & MSG_TRUNC))
                return false;
            if (from.nl_pid != 0)
                continue; // only the kernel speaks for the kernel
            length = KeepOurs(buffer, static_cast<std::size_t>(got));
            // A datagram holding none of our messages is passed over and the loop waits again; the
            // two-second SO_RCVTIMEO turns a silent kernel into false.
            if (length > 0)
                return true;
        }
    }

private:
    // Compacts buffer in place to the messages with our sequence and port, returning the bytes
    // kept. It stops at the first header that is shorter than a header or reaches past the end.
    // step clamps the aligned length to what remains, so an unpadded last message ends the loop.
    // Example: messages of 20 and 36 bytes where only the second is ours: at 0 it is skipped, at
    // 20 the 36 bytes move to 0, and kept is 36. memmove is used because the ranges can overlap.
    std::size_t KeepOurs(std::uint8_t* buffer, std::size_t length) const
    {
        std::size_t kept = 0;
        for (std::size_t at = 0; length - at >= NLMSG_HDRLEN;) {
            nlmsghdr header;
            std::memcpy(&header, buffer + at, sizeof header);
            if (header.nlmsg_len < NLMSG_HDRLEN || header.nlmsg_len > length - at)
                break;
            const std::size_t step = std::min<std::size_t>(NLMSG_ALIGN(header.nlmsg_len), length - at);
            if (header.nlmsg_seq == m_seq && header.nlmsg_pid == m_port) {
                std::memmove(buffer + kept, buffer + at, step);
                kept += step;
            }
            at += step;
        }
        return kept;
    }

    int m_fd = -1;
    std::uint32_t m_port = 0;
    std::uint32_t m_seq = 0;
};

// The netlink header followed by the request body, sent verbatim, so the struct's layout is the
// layout on the wire.
template <typename Body> struct Request
{
    nlmsghdr header;
    Body body;
};

template <typename Body> Request<Body> MakeRequest(std::uint16_t type, std::uint16_t flags)
{
    // Zero-initialised, so every field and attribute not set afterwards goes out as zero.
    Request<Body> request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = static_cast<std::uint16_t>(NLM_F_REQUEST | flags);
    return request;
}

// How many times DumpEntries reads a neighbour dump again while it comes back interrupted, before
// giving up.
constexpr int kDumpAttempts = 5;
constexpr std::size_t kReceiveBuffer = 256 * 1024;

// Sends request and hands each datagram of the reply to onDatagram until
// it says the dump is over (Done) or broken (Error).
template <typename Request, typename OnDatagram> bool RunDump(Request& request, OnDatagram&& onDatagram)
{
    Socket socket;
    if (!socket.Ok() || !socket.Send(request))
        return false;
    // Dump replies come in pieces of at most 32 KiB; one buffer serves them all.
    const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kReceiveBuffer]);
    for (;;) {
        std::size_t length = 0;
        if (!socket.Receive(buffer.get(), kReceiveBuffer, length))
            return false;
        // Any other status (More) keeps reading datagrams.
        const DumpStatus status = onDatagram(buffer.get(), length);
        if (status == DumpStatus::Done)
            return true;
        if (status == DumpStatus::Error)
            return false;
    }
}

} // namespace

// Reads the rtmsg after the netlink header, then walks attributes from its aligned end up to
// nlmsg_len, copying only known types of the expected size. An RTA_TABLE attribute overrides the
// header's one-byte table. A table above 255 becomes 0, so it cannot alias another table when
// narrowed: 510 would otherwise become 254, the main table.
bool ParseRoute(const std::uint8_t* data, std::size_t length, RouteInfo& route, rtmsg& header)
{
    if (length < NLMSG_HDRLEN + sizeof(rtmsg))
        return false;
    nlmsghdr nl;
    std::memcpy(&nl, data, sizeof nl);
    // Bounding nlmsg_len by length keeps the attribute walk inside data.
    if (nl.nlmsg_type != RTM_NEWROUTE || nl.nlmsg_len > length)
        return false;
    std::memcpy(&header, data + NLMSG_HDRLEN, sizeof header);
    if (header.rtm_family != AF_INET && header.rtm_family != AF_INET6)
        return false;
    route = RouteInfo{};
    route.type = header.rtm_type;
    std::uint32_t table = header.rtm_table;
    for (std::size_t at = NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(rtmsg)); at + sizeof(rtattr) <= nl.nlmsg_len;) {
        rtattr attr;
        std::memcpy(&attr, data + at, sizeof attr);
        // An attribute shorter than its own header, or running past the message, fails the whole
        // message.
        if (attr.rta_len < sizeof(rtattr) || attr.rta_len > nl.nlmsg_len - at)
            return false;
        const std::uint8_t* payload = data + at + RTA_LENGTH(0);
        const std::size_t payloadLength = attr.rta_len - RTA_LENGTH(0);
        if (attr.rta_type == RTA_OIF && payloadLength == 4)
            std::memcpy(&route.outInterface, payload, 4);
        else if (attr.rta_type == RTA_GATEWAY && payloadLength == 4)
            std::memcpy(&route.gateway, payload, 4);
        else if (attr.rta_type == RTA_GATEWAY && payloadLength == 16)
            std::memcpy(route.gateway6, payload, 16);
        else if (attr.rta_type == RTA_PREFSRC && payloadLength == 4)
            std::memcpy(&route.preferredSource, payload, 4);
        else if (attr.rta_type == RTA_TABLE && payloadLength == 4)
            std::memcpy(&table, payload, 4);
        at += RTA_ALIGN(attr.rta_len);
    }
    header.rtm_table = static_cast<unsigned char>(table > 255 ? 0 : table);
    return true;
}

DumpSource KernelNeighbourDump(int family)
{
    // Each call of the returned function opens its own socket, sends a dump request for family and
    // copies every datagram into datagrams. Done and Error both stop reading here, so a broken
    // dump still returns true along with its datagrams.
    return [family](std::vector<std::vector<std::uint8_t>>& datagrams) {
        auto request = MakeRequest<ndmsg>(RTM_GETNEIGH, NLM_F_DUMP);
        request.body.ndm_family = static_cast<std::uint8_t>(family);
        return RunDump(request, [&](const std::uint8_t* data, std::size_t length) {
            datagrams.emplace_back(data, data + length);
            bool ignored = false;
            const DumpStatus status = WalkNetlinkBuffer(
                data, length, [](const std::uint8_t*, std::size_t) {}, ignored);
            // The walk over the whole dump judges a broken one.
            return status == DumpStatus::More ? status : DumpStatus::Done;
        });
    };
}

namespace {

// The entries of a whole dump, parse turning a message into one (true) or
// none; a dump the kernel flags as interrupted is read again.
template <typename Entry, typename Parse>
std::optional<std::vector<Entry>> DumpEntries(const DumpSource& source, Parse parse)
{
    // Each attempt starts with fresh datagrams and entries, so an interrupted read leaves nothing
    // behind; five interrupted reads give nullopt.
    for (int attempt = 0; attempt < kDumpAttempts; ++attempt) {
        std::vector<std::vector<std::uint8_t>> datagrams;
        // An empty source function also gives nullopt.
        if (!source || !source(datagrams))
            return std::nullopt;
        std::vector<Entry> entries;
        entries.reserve(256);
        bool interrupted = false;
        DumpStatus status = DumpStatus::More;
        for (const auto& datagram : datagrams) {
            status = WalkNetlinkBuffer(
                datagram.data(), datagram.size(),
                [&](const std::uint8_t* data, std::size_t length) {
                    Entry entry;
                    if (parse(data, length, entry))
                        entries.push_back(entry);
                },
                interrupted);
            if (status != DumpStatus::More)
                break;
        }
        // Running out of datagrams while the status is still More, or meeting Error, discards the
        // entries parsed so far.
        if (status != DumpStatus::Done)
            return std::nullopt;
        if (!interrupted)
            return entries;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::vector<Neighbour>> DumpNeighbours(int family, const DumpSource& source)
{
    // if_nametoindex gives 0 when there is no "lo"; then no entry is filtered out.
    const unsigned loopback = ::if_nametoindex("lo");
    auto entries = DumpEntries<Neighbour>(source, [&](const std::uint8_t* data, std::size_t length,
                                                      Neighbour& entry) {
        return ParseNeighMessage(data, length, entry, static_cast<std::uint8_t>(family)) == NeighParse::Row &&
               (loopback == 0 || entry.ifindex != loopback);
    });
    if (entries)
        std::stable_partition(entries->begin(), entries->end(),
                              [](const Neighbour& entry) { return !entry.address.IsV6(); });
    return entries;
}

std::optional<std::vector<Neighbour>> DumpNeighbours(int family)
{
    return DumpNeighbours(family, KernelNeighbourDump(family));
}

// Nonblocking, so Drain can read until EAGAIN. Each recvmsg reads into one kReceiveBuffer-byte
// buffer.
EventSocket::EventSocket(int receiveBuffer) : m_buffer(kReceiveBuffer)
{
    m_fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (m_fd < 0)
        return;
    // A burst of changes must not overrun it easily; FORCE works for root only.
    const int size = receiveBuffer > 0 ? receiveBuffer : 8 * 1024 * 1024;
    // A size the caller gives goes straight to SO_RCVBUF. The default 8 MiB is tried with
    // SO_RCVBUFFORCE first and falls back to SO_RCVBUF, which the kernel caps at its rmem_max
    // limit.
    if (receiveBuffer > 0 || ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_NEIGH | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

EventSocket::~EventSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Reads datagrams until the queue is empty (Drained), the kernel reports lost messages (ENOBUFS,
// Overrun), or another error occurs. Callbacks run message by message in arrival order; route
// messages only signal onRoute, with no data.
EventSocket::Read EventSocket::Drain(const std::function<void(const Neighbour& entry, bool deleted)>& onNeigh,
                                     const std::function<void()>& onRoute)
{
    const unsigned loopback = ::if_nametoindex("lo");
    for (;;) {
        sockaddr_nl from{};
        iovec part{m_buffer.data(), m_buffer.size()};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        const ssize_t got = ::recvmsg(m_fd, &message, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return Read::Drained;
            if (errno == ENOBUFS)
                return Read::Overrun;
            return Read::Error;
        }
        if (from.nl_pid != 0 || (message.msg_flags & MSG_TRUNC))
            continue; // not the kernel's, or cut: the resync covers a cut one
        bool interrupted = false;
        WalkNetlinkBuffer(
            m_buffer.data(), static_cast<std::size_t>(got),
            [&](const std::uint8_t* data, std::size_t length) {
                nlmsghdr header;
                std::memcpy(&header, data, sizeof header);
                if (header.nlmsg_type == RTM_NEWROUTE || header.nlmsg_type == RTM_DELROUTE) {
                    onRoute();
                    return;
                }
                if (header.nlmsg_type != RTM_NEWNEIGH && header.nlmsg_type != RTM_DELNEIGH)
                    return;
                const bool deleted = header.nlmsg_type == RTM_DELNEIGH;
                std::vector<std::uint8_t> copy;
                // Only deletions are copied, and the type is rewritten in the copy; data then
                // points at the copy for the rest of this call, and m_buffer stays untouched.
                if (deleted) {
                    // The parser reads a deletion like an addition.
                    copy.assign(data, data + length);
                    header.nlmsg_type = RTM_NEWNEIGH;
                    std::memcpy(copy.data(), &header, sizeof header);
                    data = copy.data();
                }
                Neighbour entry;
                // No family is passed to the parser here, so announcements of both families reach
                // onNeigh.
                if (ParseNeighMessage(data, length, entry) == NeighParse::Row &&
                    (loopback == 0 || entry.ifindex != loopback))
                    onNeigh(entry, deleted);
            },
            interrupted);
    }
}

namespace {

// One route query and the kernel's one answer, of family.
template <typename Request> std::optional<RouteInfo> AskRoute(Request& request, int family)
{
    // Route queries are not dumps. Only the first datagram carrying our messages is read, and
    // ParseRoute reads only its first message, so an error reply fails the RTM_NEWROUTE check and
    // gives nullopt.
    Socket socket;
    if (!socket.Ok() || !socket.Send(request))
        return std::nullopt;
    const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kReceiveBuffer]);
    std::size_t length = 0;
    if (!socket.Receive(buffer.get(), kReceiveBuffer, length))
        return std::nullopt;
    RouteInfo route;
    rtmsg header;
    if (!ParseRoute(buffer.get(), length, route, header) || header.rtm_family != family)
        return std::nullopt;
    return route;
}

} // namespace

std::optional<RouteInfo> GetRoute(std::uint32_t dest)
{
    // Mirrors the wire: a 12-byte rtmsg, then the RTA_DST header and the 4 address bytes; rta_len
    // is RTA_LENGTH(4), which is 8. A rtm_dst_len of 32 asks about this one host.
    struct RouteQuery
    {
        rtmsg route;
        rtattr dstAttr;
        std::uint32_t dst;
    };
    auto request = MakeRequest<RouteQuery>(RTM_GETROUTE, 0);
    request.body.route.rtm_family = AF_INET;
    request.body.route.rtm_dst_len = 32;
    request.body.dstAttr.rta_len = RTA_LENGTH(4);
    request.body.dstAttr.rta_type = RTA_DST;
    request.body.dst = dest;

    return AskRoute(request, AF_INET);
}

std::optional<RouteInfo> GetRoute6(const std::uint8_t (&dest)[16], int outInterface)
{
    // The RTA_OIF attribute follows the 16 address bytes at a 4-aligned offset and is always sent,
    // even when outInterface is 0.
    struct RouteQuery
    {
        rtmsg route;
        rtattr dstAttr;
        std::uint8_t dst[16];
        rtattr oifAttr;
        std::int32_t oif;
    };
    auto request = MakeRequest<RouteQuery>(RTM_GETROUTE, 0);
    request.body.route.rtm_family = AF_INET6;
    request.body.route.rtm_dst_len = 128;
    request.body.dstAttr.rta_len = RTA_LENGTH(16);
    request.body.dstAttr.rta_type = RTA_DST;
    std::memcpy(request.body.dst, dest, 16);
    // A link-local target is asked on its own link; 0 leaves the choice to the kernel.
    request.body.oifAttr.rta_len = RTA_LENGTH(4);
    request.body.oifAttr.rta_type = RTA_OIF;
    request.body.oif = outInterface;

    return AskRoute(request, AF_INET6);
}

// Dumps every route of family and keeps the first with prefix length 0 in the main table of type
// RTN_UNICAST; any later match is ignored. Because of ParseRoute's narrowing, tables above 255
// never count as main.
std::optional<RouteInfo> GetDefaultRoute(int family)
{
    auto request = MakeRequest<rtmsg>(RTM_GETROUTE, NLM_F_DUMP);
    request.body.rtm_family = static_cast<unsigned char>(family);

    std::optional<RouteInfo> found;
    bool interrupted = false;
    const auto onRoute = [&](const std::uint8_t* data, std::size_t length) {
        RouteInfo route;
        rtmsg header;
        if (found || !ParseRoute(data, length, route, header) || header.rtm_family != family)
            return;
        if (header.rtm_dst_len == 0 && header.rtm_table == RT_TABLE_MAIN && route.type == RTN_UNICAST)
            found = route;
    };
    const bool ok = RunDump(request, [&](const std::uint8_t* data, std::size_t length) {
        return WalkNetlinkBuffer(data, length, onRoute, interrupted);
    });
    // A failed dump and a dump without a default route both end as nullopt.
    if (!ok)
        return std::nullopt;
    return found;
}

} // namespace qv::netlink
