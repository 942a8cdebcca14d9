/*
 * Finds an IPv6 neighbour's link-layer address by sending Neighbor Solicitations on a raw ICMPv6
 * socket and waiting for a solicited advertisement. FindPath checks both addresses, requires an
 * on-link unicast route, and lets the kernel choose a source when none is given.
 * RequestOverIcmp6Socket opens the socket, then ExchangeOverIcmp6Socket sends once a second until
 * the wait ends. Every packet that arrives must pass IsAdvertisementForUs, which checks hop limit,
 * interface, destination, flags, target and link-address option.
 */
#include "platform/linux/NeighbourSolicitation.h"

#include "platform/linux/Fd.h"
#include "platform/linux/Netlink.h"
#include "platform/NetTypes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::ndp {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kNdHopLimit = 255; // RFC 4861: anything else came through a router

using Fd = qv::Fd;

// The scope id comes from the address when it has one, else from ifindex, so an unscoped
// link-local address still names the interface.
sockaddr_in6 SocketAddress(const IpAddress& address, int ifindex)
{
    sockaddr_in6 socketAddress{};
    socketAddress.sin6_family = AF_INET6;
    std::memcpy(&socketAddress.sin6_addr, address.V6(), 16);
    socketAddress.sin6_scope_id =
        address.Scope() != 0 ? address.Scope() : static_cast<std::uint32_t>(ifindex);
    return socketAddress;
}

// Unicast here means IPv6, not all-zero, not multicast (first byte 0xFF) and not ::1.
bool IsUnicast(const IpAddress& address)
{
    static const std::uint8_t loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return address.IsV6() && !address.IsEmpty() && address.V6()[0] != 0xFF &&
           std::memcmp(address.V6(), loopback, 16) != 0;
}

// The interface that carries source, 0 when none does.
int InterfaceOfLocalAddress(const IpAddress& source)
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return 0;
    int index = 0;
    // Stops at the first match; a scoped source must also sit on the interface its scope names.
    for (ifaddrs* it = list; it != nullptr && index == 0; it = it->ifa_next) {
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET6)
            continue;
        const auto* local = reinterpret_cast<const sockaddr_in6*>(it->ifa_addr);
        const int ifindex = static_cast<int>(::if_nametoindex(it->ifa_name));
        if (std::memcmp(&local->sin6_addr, source.V6(), 16) == 0 &&
            (source.Scope() == 0 || static_cast<int>(source.Scope()) == ifindex))
            index = ifindex;
    }
    ::freeifaddrs(list);
    return index;
}

// The source address the kernel picks for target: a connected UDP socket's.
bool ChosenSource(const IpAddress& target, int ifindex, IpAddress& source)
{
    // Finds the source the kernel would use for target. A UDP connect sends nothing; it only fixes
    // the route and source, which getsockname reads back. Port 9 only fills in the address.
    Fd probe(::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in6 to = SocketAddress(target, ifindex);
    to.sin6_port = htons(9);
    sockaddr_in6 local{};
    socklen_t length = sizeof local;
    if (probe.fd < 0 || ::connect(probe.fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 ||
        ::getsockname(probe.fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return false;
    std::uint8_t bytes[16];
    std::memcpy(bytes, &local.sin6_addr, 16);
    source = IpAddress(bytes, static_cast<std::uint32_t>(ifindex));
    return true;
}

// Milliseconds left until the given time, clamped to 0 once it has passed.
int RemainingMs(Clock::time_point until)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

Path FindPath(const IpAddress& target, const IpAddress& source)
{
    Path path;
    // The target must be unicast; an empty source lets the kernel choose, but a given one must
    // also be unicast.
    if (!IsUnicast(target) || (!source.IsEmpty() && !IsUnicast(source))) {
        path.code = ERROR_INVALID_PARAMETER_CODE;
        return path;
    }
    int sourceInterface = 0;
    // A given source must be assigned to a local interface; its interface then restricts the route
    // check below.
    if (!source.IsEmpty() && (sourceInterface = InterfaceOfLocalAddress(source)) == 0) {
        path.code = ERROR_NOT_FOUND_CODE;
        return path;
    }
    const auto route = netlink::GetRoute6(target.V6(), static_cast<int>(target.Scope()));
    static const std::uint8_t onLink[16] = {};
    // Only a target on the source's own link is asked, as for IPv4.
    if (!route || route->type != RTN_UNICAST || std::memcmp(route->gateway6, onLink, 16) != 0 ||
        (sourceInterface != 0 && route->outInterface != sourceInterface)) {
        path.code = ERROR_NETWORK_UNREACHABLE_CODE;
        return path;
    }
    // The source takes the route's interface as its scope, so binding it later picks that link.
    path.ifindex = route->outInterface;
    path.source =
        source.IsEmpty() ? IpAddress() : IpAddress(source.V6(), static_cast<std::uint32_t>(path.ifindex));
    if (source.IsEmpty() && !ChosenSource(target, path.ifindex, path.source)) {
        path.code = ERROR_NETWORK_UNREACHABLE_CODE;
        return path;
    }
    path.code = NO_ERROR_CODE;
    return path;
}

int OpenIcmp6Socket()
{
    return ::socket(AF_INET6, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMPV6);
}

// The advertisement must have arrived on ifindex with hop limit 255, to a unicast address, and
// name exactly our target with the solicited flag. The MAC is taken from its first 8-byte target
// link-address option.
bool IsAdvertisementForUs(const Arrival& arrival, int ifindex, const std::uint8_t* message,
                          std::size_t length, const IpAddress& target, std::uint8_t mac[6])
{
    // A solicited advertisement comes to our own address (RFC 4861 7.1.2).
    if (arrival.hopLimit != kNdHopLimit || arrival.ifindex != ifindex || arrival.toGroup ||
        length < sizeof(nd_neighbor_advert))
        return false;
    nd_neighbor_advert advert;
    std::memcpy(&advert, message, sizeof advert);
    if (advert.nd_na_type != ND_NEIGHBOR_ADVERT || advert.nd_na_code != 0 ||
        !(advert.nd_na_flags_reserved & ND_NA_FLAG_SOLICITED) ||
        std::memcmp(&advert.nd_na_target, target.V6(), 16) != 0)
        return false;
    // The options, each a multiple of 8 bytes; a zero length is invalid.
    for (std::size_t at = sizeof advert; at + 2 <= length;) {
        const std::uint8_t type = message[at];
        const std::size_t size = static_cast<std::size_t>(message[at + 1]) * 8;
        // An option of zero length or running past the packet rejects the whole packet, which also
        // ends the loop.
        if (size == 0 || at + size > length)
            return false;
        if (type == ND_OPT_TARGET_LINKADDR && size == 8) {
            // A group address is no station's.
            if ((message[at + 2] & 1) != 0)
                return false;
            std::memcpy(mac, message + at + 2, 6);
            return true;
        }
        at += size;
    }
    return false;
}

// Our own MAC fills the solicitation's source link-address option. The socket then passes only
// advertisements, sends multicast with hop limit 255 on ifindex, reports each arrival's hop limit,
// interface and destination, and is bound to source so solicitations leave from it. Any setup
// failure is Failed.
Outcome ExchangeOverIcmp6Socket(int fd, int ifindex, const IpAddress& source, const IpAddress& target,
                                std::uint8_t mac[6], std::chrono::milliseconds wait)
{
    std::uint8_t ownMac[6];
    if (!arp::InterfaceMac(ifindex, ownMac))
        return Outcome::Failed;
    const int hops = kNdHopLimit;
    const int on = 1;
    icmp6_filter filter;
    ICMP6_FILTER_SETBLOCKALL(&filter);
    ICMP6_FILTER_SETPASS(ND_NEIGHBOR_ADVERT, &filter);
    const sockaddr_in6 local = SocketAddress(source, ifindex);
    if (::setsockopt(fd, IPPROTO_ICMPV6, ICMP6_FILTER, &filter, sizeof filter) != 0 ||
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, &hops, sizeof hops) != 0 ||
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_IF, &ifindex, sizeof ifindex) != 0 ||
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_RECVHOPLIMIT, &on, sizeof on) != 0 ||
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_RECVPKTINFO, &on, sizeof on) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return Outcome::Failed;

    struct Solicitation
    {
        nd_neighbor_solicit header;
        nd_opt_hdr option;
        std::uint8_t mac[6];
    } solicitation{};
    // The 24-byte solicitation, the 2-byte option header and the 6-byte MAC must pack into 32
    // bytes with no padding, as sent on the wire.
    static_assert(sizeof(Solicitation) == 32);
    solicitation.header.nd_ns_type = ND_NEIGHBOR_SOLICIT;
    std::memcpy(&solicitation.header.nd_ns_target, target.V6(), 16);
    solicitation.option.nd_opt_type = ND_OPT_SOURCE_LINKADDR;
    // nd_opt_len counts 8-byte units, so 1 covers the 2-byte header plus the 6-byte MAC.
    solicitation.option.nd_opt_len = 1;
    std::memcpy(solicitation.mac, ownMac, 6);
    // The kernel fills in the checksum of a raw ICMPv6 socket's messages.
    sockaddr_in6 group{};
    group.sin6_family = AF_INET6;
    // The solicited-node group is ff02::1:ff00:0 plus the target's last three bytes. Example: a
    // target ending 12:3456 gives ff02::1:ff12:3456.
    const std::uint8_t solicitedNode[16] = {
        0xFF, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0xFF, target.V6()[13], target.V6()[14], target.V6()[15]};
    std::memcpy(&group.sin6_addr, solicitedNode, 16);
    group.sin6_scope_id = static_cast<std::uint32_t>(ifindex);

    const Clock::time_point deadline = Clock::now() + wait;
    // The first send is immediate, then one every second: a 3000 ms wait sends at 0, 1 and 2
    // seconds.
    Clock::time_point nextSend = Clock::now();
    while (Clock::now() < deadline) {
        if (Clock::now() >= nextSend) {
            if (::sendto(fd, &solicitation, sizeof solicitation, 0, reinterpret_cast<sockaddr*>(&group),
                         sizeof group) != static_cast<ssize_t>(sizeof solicitation))
                return Outcome::Failed;
            nextSend += std::chrono::seconds(1);
        }
        pollfd waitFor{fd, POLLIN, 0};
        // Waits until the deadline or the next send, whichever is sooner, but at least 1 ms so the
        // loop never polls with a zero timeout.
        const int ready =
            ::poll(&waitFor, 1, std::max(std::min(RemainingMs(deadline), RemainingMs(nextSend)), 1));
        if (ready < 0 && errno != EINTR)
            return Outcome::Failed;
        // A timeout or EINTR goes round again, rechecking the deadline and send time.
        if (ready <= 0)
            continue;
        // 1280 bytes is the IPv6 minimum MTU; a longer packet arrives flagged MSG_TRUNC and is
        // ignored below.
        std::uint8_t message[1280];
        alignas(cmsghdr) std::uint8_t control[CMSG_SPACE(sizeof(int)) + CMSG_SPACE(sizeof(in6_pktinfo))];
        iovec part{message, sizeof message};
        msghdr header{};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        // MSG_DONTWAIT keeps the read from blocking even if poll's packet is no longer there.
        const ssize_t got = ::recvmsg(fd, &header, MSG_DONTWAIT);
        if (got <= 0)
            continue;
        Arrival arrival;
        for (cmsghdr* c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(&header, c)) {
            if (c->cmsg_level == IPPROTO_IPV6 && c->cmsg_type == IPV6_HOPLIMIT)
                std::memcpy(&arrival.hopLimit, CMSG_DATA(c), sizeof(int));
            else if (c->cmsg_level == IPPROTO_IPV6 && c->cmsg_type == IPV6_PKTINFO) {
                in6_pktinfo info;
                std::memcpy(&info, CMSG_DATA(c), sizeof info);
                arrival.ifindex = static_cast<int>(info.ipi6_ifindex);
                // A destination whose first byte is 0xFF was multicast, which a solicited answer
                // never is.
                arrival.toGroup = info.ipi6_addr.s6_addr[0] == 0xFF;
            }
        }
        // Anything but the target's answer to us is ignored until the deadline.
        if (!(header.msg_flags & MSG_TRUNC) &&
            IsAdvertisementForUs(arrival, ifindex, message, static_cast<std::size_t>(got), target, mac))
            return Outcome::Reply;
    }
    return Outcome::NoReply;
}

Outcome RequestOverIcmp6Socket(int ifindex, const IpAddress& source, const IpAddress& target,
                               std::uint8_t mac[6], std::chrono::milliseconds wait)
{
    Fd sock(OpenIcmp6Socket());
    // EPERM or EACCES means raw sockets are not allowed here, so Resolve falls back to the kernel
    // path.
    if (sock.fd < 0)
        return (errno == EPERM || errno == EACCES) ? Outcome::NoPermission : Outcome::Failed;
    return ExchangeOverIcmp6Socket(sock.fd, ifindex, source, target, mac, wait);
}

} // namespace qv::ndp
