/*
 * Resolves a neighbour's link-layer address in one of three ways: sending ARP requests itself over
 * a packet socket, nudging the kernel with a datagram and watching its neighbour table through
 * netlink, or running a helper program and reading its output. FindPath checks that an IPv4 target
 * is unicast and directly on a link, and settles the interface and source address the
 * packet-socket path needs. ExchangeOverPacketSocket broadcasts a request each second until a
 * matching reply arrives or the wait ends. All paths report through the same Outcome values, and
 * HelperReason gives the words matched in the helper's output.
 */
#include "platform/linux/ArpRequest.h"

#include "platform/AddressText.h"
#include "platform/linux/Fd.h"
#include "platform/linux/Netlink.h"
#include "platform/NetTypes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <ifaddrs.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <linux/neighbour.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::arp {

namespace {

using Fd = qv::Fd;
using Clock = std::chrono::steady_clock;

#pragma pack(push, 1)
// The ARP payload for Ethernet and IPv4, packed to its 28 bytes on the wire. The 16-bit fields
// hold network-order values, and the addresses are in network order as elsewhere here.
struct ArpPacket
{
    std::uint16_t hardwareType;
    std::uint16_t protocolType;
    std::uint8_t hardwareLength;
    std::uint8_t protocolLength;
    std::uint16_t operation;
    std::uint8_t senderMac[6];
    std::uint32_t senderIp;
    std::uint8_t targetMac[6];
    std::uint32_t targetIp;
};
#pragma pack(pop)
static_assert(sizeof(ArpPacket) == 28);

std::string MacText(const std::uint8_t* mac)
{
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    return text;
}

// Milliseconds until until, never negative, so poll never receives a negative timeout, which would
// mean waiting forever.
int RemainingMs(Clock::time_point until)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Interface index that carries address (network order), 0 when none does.
int InterfaceOfLocalAddress(std::uint32_t address)
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return 0;
    int index = 0;
    // The loop stops at the first IPv4 entry whose address matches; 0 stays when none does or when
    // the name has no index.
    for (ifaddrs* it = list; it != nullptr && index == 0; it = it->ifa_next) {
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET)
            continue;
        if (reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr != address)
            continue;
        std::string name = it->ifa_name;
        name = name.substr(0, name.find(':')); // alias labels such as eth0:1
        index = static_cast<int>(::if_nametoindex(name.c_str()));
    }
    ::freeifaddrs(list);
    return index;
}

bool IsUnicastTarget(std::uint32_t address)
{
    const std::uint32_t host = ntohl(address);
    return host != 0 && host != 0xFFFFFFFFu && (host >> 28) != 0xE;
}

} // namespace

bool InterfaceMac(int ifindex, std::uint8_t mac[6])
{
    ifreq request{};
    if (::if_indextoname(static_cast<unsigned>(ifindex), request.ifr_name) == nullptr)
        return false;
    Fd probe(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    // SIOCGIFHWADDR needs some socket to ask through, and a datagram socket serves; any failure
    // reports no MAC.
    if (probe.fd < 0 || ::ioctl(probe.fd, SIOCGIFHWADDR, &request) != 0)
        return false;
    // Only Ethernet-type hardware yields the six-byte address an ARP packet here carries.
    if (request.ifr_hwaddr.sa_family != ARPHRD_ETHER)
        return false;
    std::memcpy(mac, request.ifr_hwaddr.sa_data, 6);
    return true;
}

std::uint32_t FirstInterfaceAddress(int ifindex)
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return 0;
    std::uint32_t found = 0;
    for (ifaddrs* it = list; it != nullptr && found == 0; it = it->ifa_next) {
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET)
            continue;
        // Down and loopback interfaces are passed over; with ifindex 0, the first remaining IPv4
        // address of any interface is taken.
        if (!(it->ifa_flags & IFF_UP) || (it->ifa_flags & IFF_LOOPBACK))
            continue;
        if (ifindex != 0) {
            std::string name = it->ifa_name;
            name = name.substr(0, name.find(':'));
            if (static_cast<int>(::if_nametoindex(name.c_str())) != ifindex)
                continue;
        }
        found = reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr;
    }
    ::freeifaddrs(list);
    return found;
}

Path FindPath(std::uint32_t target, std::uint32_t source)
{
    Path path;
    if (!IsUnicastTarget(target)) {
        path.code = ERROR_INVALID_PARAMETER_CODE;
        return path;
    }
    int sourceInterface = 0;
    if (source != 0) {
        // A given source must be one of this machine's addresses, and its interface must then
        // match the route's.
        sourceInterface = InterfaceOfLocalAddress(source);
        if (sourceInterface == 0) {
            path.code = ERROR_NOT_FOUND_CODE;
            return path;
        }
    }
    const auto route = netlink::GetRoute(target);
    // Only a target on the source's own link is asked: a route through a
    // gateway would give the router's address, not the target's.
    if (!route || route->type != RTN_UNICAST || route->gateway != 0 ||
        (sourceInterface != 0 && route->outInterface != sourceInterface)) {
        path.code = ERROR_NETWORK_UNREACHABLE_CODE;
        return path;
    }
    if (source == 0)
        source = route->preferredSource ? route->preferredSource : FirstInterfaceAddress(route->outInterface);
    path.code = NO_ERROR_CODE;
    path.ifindex = route->outInterface;
    path.source = source;
    return path;
}

int OpenPacketSocket()
{
    // Protocol 0 at socket() and the protocol at bind(): binding at socket()
    // costs a synchronize_net() in the kernel.
    return ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
}

bool IsReplyToOurRequest(const sockaddr_ll& from, const std::uint8_t* frame, std::size_t length,
                         const std::uint8_t ownMac[6], std::uint32_t source, std::uint32_t target,
                         std::uint8_t mac[6])
{
    // Only frames addressed to this host that hold a whole ARP packet are considered. Copying the
    // frame out, rather than casting it, keeps the field reads free of alignment and aliasing
    // rules.
    if (from.sll_pkttype != PACKET_HOST || length < sizeof(ArpPacket))
        return false;
    ArpPacket reply;
    std::memcpy(&reply, frame, sizeof reply);
    if (ntohs(reply.hardwareType) != ARPHRD_ETHER || ntohs(reply.protocolType) != ETH_P_IP ||
        reply.hardwareLength != 6 || reply.protocolLength != 4 || ntohs(reply.operation) != ARPOP_REPLY)
        return false;
    // The reply must come from the target's address and be addressed to our source address and our
    // MAC, so replies to other hosts' requests are ignored.
    if (reply.senderIp != target || reply.targetIp != source || std::memcmp(reply.targetMac, ownMac, 6) != 0)
        return false;
    // A station's address is never a group's (the low bit of its first byte).
    if ((reply.senderMac[0] & 1) != 0)
        return false;
    std::memcpy(mac, reply.senderMac, 6);
    return true;
}

bool BindArp(int fd, int ifindex)
{
    sockaddr_ll link{};
    link.sll_family = AF_PACKET;
    // Binding to ETH_P_ARP on this one interface limits the socket to ARP frames from that link.
    link.sll_protocol = htons(ETH_P_ARP);
    link.sll_ifindex = ifindex;
    return ::bind(fd, reinterpret_cast<sockaddr*>(&link), sizeof link) == 0;
}

bool BroadcastRequest(int fd, int ifindex, const std::uint8_t ownMac[6], std::uint32_t source,
                      std::uint32_t target)
{
    ArpPacket request{};
    request.hardwareType = htons(ARPHRD_ETHER);
    request.protocolType = htons(ETH_P_IP);
    request.hardwareLength = 6;
    request.protocolLength = 4;
    request.operation = htons(ARPOP_REQUEST);
    std::memcpy(request.senderMac, ownMac, 6);
    request.senderIp = source;
    request.targetIp = target;
    sockaddr_ll broadcast{};
    broadcast.sll_family = AF_PACKET;
    broadcast.sll_protocol = htons(ETH_P_ARP);
    broadcast.sll_ifindex = ifindex;
    broadcast.sll_halen = 6;
    // The link-layer destination is all ones, the Ethernet broadcast; the request's targetMac
    // stays zero from value-initialisation.
    std::memset(broadcast.sll_addr, 0xFF, 6);
    // Counts as sent only when all 28 bytes went out.
    return ::sendto(fd, &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&broadcast),
                    sizeof broadcast) == static_cast<ssize_t>(sizeof request);
}

Outcome ExchangeOverPacketSocket(int fd, int ifindex, std::uint32_t source, std::uint32_t target,
                                 std::uint8_t mac[6], std::chrono::milliseconds wait)
{
    std::uint8_t ownMac[6];
    if (!InterfaceMac(ifindex, ownMac) || !BindArp(fd, ifindex))
        return Outcome::Failed;

    const Clock::time_point deadline = Clock::now() + wait;
    // The first request goes out at once, then one per second: a 3000 ms wait sends at 0, 1 and 2
    // s.
    Clock::time_point nextSend = Clock::now();
    while (Clock::now() < deadline) {
        if (Clock::now() >= nextSend) {
            if (!BroadcastRequest(fd, ifindex, ownMac, source, target))
                return Outcome::Failed;
            nextSend += std::chrono::seconds(1);
        }
        pollfd waitFor{fd, POLLIN, 0};
        // poll waits for whichever comes first, the deadline or the next send. The 1 ms minimum
        // keeps the loop from spinning on a zero timeout when one of them has just been reached.
        const int timeout = std::min(RemainingMs(deadline), RemainingMs(nextSend));
        const int ready = ::poll(&waitFor, 1, std::max(timeout, 1));
        if (ready < 0 && errno != EINTR)
            return Outcome::Failed;
        // A timeout or an interrupted poll goes round again, to resend or to end.
        if (ready <= 0)
            continue;
        std::uint8_t frame[64];
        sockaddr_ll from{};
        socklen_t fromLength = sizeof from;
        // MSG_DONTWAIT keeps the read from blocking; a frame over 64 bytes is cut, which still
        // leaves the 28 the check needs.
        const ssize_t got = ::recvfrom(fd, frame, sizeof frame, MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&from), &fromLength);
        // Anything but the target's answer to us is ignored until the deadline.
        if (got > 0 &&
            IsReplyToOurRequest(from, frame, static_cast<std::size_t>(got), ownMac, source, target, mac))
            return Outcome::Reply;
    }
    return Outcome::NoReply;
}

Outcome RequestOverPacketSocket(int ifindex, std::uint32_t source, std::uint32_t target, std::uint8_t mac[6],
                                std::chrono::milliseconds wait)
{
    Fd sock(OpenPacketSocket());
    // A packet socket needs privilege; EPERM or EACCES reports NoPermission, and any other error
    // is a failure.
    if (sock.fd < 0)
        return (errno == EPERM || errno == EACCES) ? Outcome::NoPermission : Outcome::Failed;
    return ExchangeOverPacketSocket(sock.fd, ifindex, source, target, mac, wait);
}

namespace {

// How a cached entry that is no answer is told.
const char* CachedStateName(NeighbourState state)
{
    const char* name = StateName(state);
    // Incomplete, Failed and the Unknown state's empty name are all shown as UNRESOLVED.
    return state == NeighbourState::Incomplete || state == NeighbourState::Failed || *name == '\0'
               ? "UNRESOLVED"
               : name;
}

} // namespace

Outcome RequestThroughKernel(int ifindex, const IpAddress& source, const IpAddress& target,
                             std::uint8_t mac[6], std::chrono::milliseconds wait, std::string* detail)
{
    const bool v6 = target.IsV6();
    // A datagram socket of the target's family, used only for a send that makes the kernel resolve
    // the target.
    Fd sock(::socket(v6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (sock.fd < 0)
        return Outcome::Failed;
    sockaddr_storage from{};
    sockaddr_storage to{};
    socklen_t length = 0;
    if (v6) {
        auto& from6 = reinterpret_cast<sockaddr_in6&>(from);
        auto& to6 = reinterpret_cast<sockaddr_in6&>(to);
        from6.sin6_family = to6.sin6_family = AF_INET6;
        std::memcpy(&from6.sin6_addr, source.V6(), 16);
        std::memcpy(&to6.sin6_addr, target.V6(), 16);
        from6.sin6_scope_id = source.Scope();
        // A target whose scope is 0 is given ifindex as its scope, so the send names the link to
        // use.
        to6.sin6_scope_id = target.Scope() != 0 ? target.Scope() : static_cast<std::uint32_t>(ifindex);
        to6.sin6_port = htons(9); // discard: nothing is expected to answer
        length = sizeof(sockaddr_in6);
    } else {
        auto& from4 = reinterpret_cast<sockaddr_in&>(from);
        auto& to4 = reinterpret_cast<sockaddr_in&>(to);
        from4.sin_family = to4.sin_family = AF_INET;
        from4.sin_addr.s_addr = source.V4();
        to4.sin_addr.s_addr = target.V4();
        to4.sin_port = htons(9);
        length = sizeof(sockaddr_in);
    }
    // Binding to source makes the kernel send from that address; a source not held here fails the
    // request.
    if (::bind(sock.fd, reinterpret_cast<sockaddr*>(&from), length) != 0)
        return Outcome::Failed;
    const long ticks = ::sysconf(_SC_CLK_TCK);
    // confirmedAgo is in clock ticks, with 100 per second assumed when sysconf gives nothing. At
    // 100 per second, 250 ticks is 2500 ms and one tick is 10 ms.
    const long ticksPerSecond = ticks > 0 ? ticks : 100;
    const Clock::time_point began = Clock::now();
    std::string cached;
    // True once the kernel confirmed target after the request began (or, at
    // the start, holds it REACHABLE: confirmed within its reachable time, so
    // no new confirmation will come); notes the first cached address and
    // state otherwise.
    const auto confirmed = [&](bool atStart) {
        const auto entries = netlink::DumpNeighbours(v6 ? AF_INET6 : AF_INET);
        if (!entries)
            return false;
        for (const Neighbour& entry : *entries) {
            // Only an entry for this very address, on this interface, with a six-byte address
            // counts.
            if (entry.address != target || static_cast<int>(entry.ifindex) != ifindex || entry.physLen != 6)
                continue;
            // The age is counted in clock ticks: allow one tick of rounding.
            const auto age =
                std::chrono::milliseconds(static_cast<long long>(entry.confirmedAgo) * 1000 / ticksPerSecond);
            const auto tick = std::chrono::milliseconds(1000 / ticksPerSecond);
            // At the start a REACHABLE entry is enough. Later checks also need its confirmation
            // time, now minus age, to be no earlier than began, with one tick allowed for
            // rounding.
            if (entry.state == NeighbourState::Reachable && entry.haveCacheInfo &&
                (atStart || Clock::now() - age + tick >= began)) {
                std::memcpy(mac, entry.phys, 6);
                if (atStart && detail)
                    *detail = "confirmed by the kernel " +
                              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(age).count()) +
                              " s ago";
                return true;
            }
            // Only the first matching entry that does not confirm is noted, for the NoReply
            // detail.
            if (cached.empty())
                cached = "cached " + MacText(entry.phys) + ", " + CachedStateName(entry.state);
        }
        return false;
    };
    // Noted before the datagram, which moves a STALE entry on to DELAY.
    if (confirmed(true))
        return Outcome::Reply;

    // One zero byte is enough; only EACCES from the send ends the request, as NoPermission.
    const char probe = 0;
    // The datagram only starts the kernel's resolution; a queued or refused
    // send is fine.
    if (::sendto(sock.fd, &probe, 1, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to), length) < 0 &&
        errno == EACCES)
        return Outcome::NoPermission;

    const Clock::time_point deadline = began + wait;
    // The table is read every 20 ms until a fresh confirmation or the deadline. The deadline
    // counts from began, so the start check is inside the wait.
    for (;;) {
        if (confirmed(false))
            return Outcome::Reply;
        if (Clock::now() >= deadline) {
            if (detail)
                *detail = cached;
            return Outcome::NoReply;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

const char* HelperReason(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Reply:
        return "";
    case Outcome::NoReply:
        return "no reply";
    case Outcome::NoPermission:
        return "no permission";
    case Outcome::Failed:
        break;
    }
    // Failed, and any value outside the enum, reads "network error". These texts are also what
    // RequestThroughHelper looks for in the helper's output.
    return "network error";
}

Outcome RequestThroughHelper(const std::string& path, const IpAddress& source, const IpAddress& target,
                             std::uint8_t mac[6], std::chrono::milliseconds wait)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return Outcome::Failed;
    Fd readEnd(out[0]);
    Fd writeEnd(out[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard input is closed, and its standard output and error both go to the pipe;
    // its environment is empty.
    posix_spawn_file_actions_addclose(&actions, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, 1);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, 2);
    std::string targetText = target.Text();
    std::string sourceText = source.Text();
    // The helper is run as path, target, source, with both addresses in text form.
    char* argv[] = {const_cast<char*>(path.c_str()), targetText.data(), sourceText.data(), nullptr};
    char* envp[] = {nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return Outcome::Failed;
    ::close(writeEnd.fd);
    // Closing the parent's write end just above lets read see end-of-file once the helper has
    // exited; the field is cleared after that close.
    writeEnd.fd = -1;

    std::string text;
    // The helper gets one second beyond the wait before it is killed.
    const Clock::time_point deadline = Clock::now() + wait + std::chrono::seconds(1);
    bool killed = false;
    for (;;) {
        pollfd waitFor{readEnd.fd, POLLIN, 0};
        const int ready = ::poll(&waitFor, 1, std::max(RemainingMs(deadline), 0));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            ::kill(pid, SIGKILL); // it outlived its bound
            killed = true;
            break;
        }
        char chunk[256];
        const ssize_t got = ::read(readEnd.fd, chunk, sizeof chunk);
        if (got <= 0)
            break;
        // About 4 KiB of output at most is kept; later reads still drain the pipe until it ends.
        if (text.size() < 4096)
            text.append(chunk, static_cast<std::size_t>(got));
    }
    int status = 0;
    // The child is reaped in every case, with retries through signals, before its status is read.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (killed || !WIFEXITED(status))
        return Outcome::Failed;
    if (WEXITSTATUS(status) == 0) {
        unsigned bytes[6];
        char end = 0;
        // Success needs six colon-separated hex bytes of one or two digits each, and the character
        // right after the sixth byte must be a newline; anything else after an exit of 0 is a
        // failure.
        if (std::sscanf(text.c_str(), "%2X:%2X:%2X:%2X:%2X:%2X%c", &bytes[0], &bytes[1], &bytes[2], &bytes[3],
                        &bytes[4], &bytes[5], &end) == 7 &&
            end == '\n') {
            for (int i = 0; i < 6; ++i)
                mac[i] = static_cast<std::uint8_t>(bytes[i]);
            return Outcome::Reply;
        }
        return Outcome::Failed;
    }
    // Exit status 1 with a HelperReason text in the output maps back to that outcome; any other
    // ending is a failure.
    if (WEXITSTATUS(status) == 1) {
        if (text.find(HelperReason(Outcome::NoPermission)) != std::string::npos)
            return Outcome::NoPermission;
        if (text.find(HelperReason(Outcome::NoReply)) != std::string::npos)
            return Outcome::NoReply;
    }
    return Outcome::Failed;
}

} // namespace qv::arp
