/*
 * Finds the IPv4 subnets to sweep from the interface list, then finds the hosts of one subnet in
 * one of two ways. It can pace ARP requests itself over a bound packet socket and match the
 * replies, or run a helper with --sweep and turn the helper's "answer", "echo" and "progress"
 * lines into the same callbacks. Another pair of functions sends one ICMPv6 echo to all nodes of a
 * link and later collects the distinct replies. Both sweeps check callbacks.stop between steps.
 */
#include "platform/linux/ArpSweep.h"

#include "platform/AddressText.h"
#include "platform/linux/ArpRequest.h"
#include "platform/linux/Fd.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qv::arp {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped to 0..INT_MAX so it can go straight to poll() as a timeout: a time already past gives 0,
// never a negative value, which poll would take as "wait forever".
int MsUntil(Clock::time_point when)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
    return left > 0 ? static_cast<int>(std::min<long long>(left, INT_MAX)) : 0;
}

} // namespace

// Keeps one candidate for each up, non-loopback IPv4 address, and leaves the choice for target to
// SelectSweepSubnets.
bool FindSweepSubnets(const std::string& target, std::vector<SweepSubnet>& subnets, std::string& reason)
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    std::vector<SweepSubnet> links;
    for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
        if (it->ifa_addr == nullptr || it->ifa_netmask == nullptr || it->ifa_addr->sa_family != AF_INET ||
            !(it->ifa_flags & IFF_UP) || (it->ifa_flags & IFF_LOOPBACK))
            continue;
        SweepSubnet link;
        // An alias label such as "eth0:1" is cut at the colon, so if_nametoindex is given the
        // interface's own name "eth0".
        link.interfaceName = std::string(it->ifa_name).substr(0, std::string(it->ifa_name).find(':'));
        link.ifindex = static_cast<int>(::if_nametoindex(link.interfaceName.c_str()));
        link.source = reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr;
        const std::uint32_t mask = reinterpret_cast<const sockaddr_in*>(it->ifa_netmask)->sin_addr.s_addr;
        link.prefixLength = __builtin_popcount(mask);
        link.network = link.source & mask;
        links.push_back(link);
    }
    ::freeifaddrs(list);
    return SelectSweepSubnets(links, target, subnets, reason);
}

// Sending and receiving share one loop. When nextSend is due, one request goes to the next silent
// address of the round. Then the loop polls for at most 100 ms and drains the replies. A finished
// round starts again over the silent addresses only. After kSweepTries rounds, or once every
// address has answered, end is set 500 ms ahead and only listening goes on.
SweepResult SweepOverPacketSocket(int fd, const SweepSubnet& subnet, int rate,
                                  const SweepCallbacks& callbacks)
{
    std::uint8_t ownMac[6];
    const std::uint32_t total = subnet.HostCount();
    // Refused before any socket work, so a subnet that is too large leaves fd unbound.
    if (total > kMaxSweepAddresses)
        return SweepResult::Refused;
    if (!InterfaceMac(subnet.ifindex, ownMac) || !BindArp(fd, subnet.ifindex))
        return SweepResult::Failed;
    // The lower bound of 1 keeps the division below from dividing by zero. At rate 100 the gap is
    // 10000 µs.
    rate = std::clamp(rate, 1, kMaxSweepRate);
    const auto gap = std::chrono::microseconds(1000000 / rate);
    // What each address has had: tries sent, and whether it answered.
    std::vector<std::uint8_t> tries(total, 0);
    std::vector<bool> answered(total, false);
    // asked counts addresses sent to at least once, answers counts first replies, round counts
    // passes from 0, and next is the position within the current pass.
    std::uint32_t asked = 0, answers = 0, round = 0, next = 0;
    Clock::time_point nextSend = Clock::now();
    Clock::time_point lastProgress{};
    // Stays max while requests are still being sent. Both leftMs and the send branch test for max
    // to tell which phase they are in.
    Clock::time_point end = Clock::time_point::max();
    // While sending, the estimate is the addresses left in this round plus, when another round
    // remains, every address not yet answered, at 1000/rate ms each, plus the 500 ms tail. For
    // example, 254 hosts at rate 100 with next 54, no answers and a round to come: (200 + 254) ×
    // 10 + 500 = 5040 ms.
    const auto leftMs = [&] {
        if (end != Clock::time_point::max())
            return MsUntil(end);
        std::uint32_t toSend = total - next;
        for (std::uint32_t i = 0; i < total && round + 1 < kSweepTries; ++i)
            toSend += !answered[i];
        return static_cast<int>(toSend * (1000 / rate)) + 500;
    };
    // A report goes out when forced, and otherwise at most once every 100 ms.
    const auto progress = [&](bool now) {
        if (callbacks.progress && (now || Clock::now() - lastProgress >= std::chrono::milliseconds(100))) {
            callbacks.progress(asked, total, answers, leftMs());
            lastProgress = Clock::now();
        }
    };
    while (Clock::now() < end) {
        if (callbacks.stop && callbacks.stop->load())
            return SweepResult::Stopped;
        if (end == Clock::time_point::max() && Clock::now() >= nextSend) {
            // The next address of this round that has not answered.
            while (next < total && answered[next])
                ++next;
            // The pass is over. Restarting at 0 lets the skip loop above pass over the addresses
            // that have answered.
            if (next == total) {
                ++round;
                next = 0;
                const bool silentLeft = std::find(answered.begin(), answered.end(), false) != answered.end();
                if (round >= kSweepTries || !silentLeft)
                    end = Clock::now() + std::chrono::milliseconds(500); // late answers
                // nextSend is left unchanged, so the first request of the new round is sent at
                // once if it is already due.
                continue;
            }
            // A failed send leaves next and tries unchanged, so the same address is tried again
            // one gap later.
            if (!BroadcastRequest(fd, subnet.ifindex, ownMac, subnet.source, subnet.HostAt(next))) {
                // A full queue passes; anything else ends the sweep.
                if (errno != ENOBUFS && errno != EAGAIN)
                    return SweepResult::Failed;
                // Adding to nextSend rather than to now keeps a fixed schedule: after a slow pass
                // the loop sends back to back until it has caught up.
                nextSend += gap;
                continue;
            }
            // tries also records the send, which later lets a reply from an address never asked be
            // rejected. asked grows only on an address's first try.
            asked += tries[next]++ == 0;
            ++next;
            nextSend += gap;
            progress(false);
        }
        pollfd waitFor{fd, POLLIN, 0};
        // The wait lasts until the next send or the end, capped at 100 ms so that stop and
        // progress are checked at least that often.
        const int wait = end == Clock::time_point::max() ? MsUntil(nextSend) : MsUntil(end);
        const int ready = ::poll(&waitFor, 1, std::min(wait, 100));
        if (ready < 0 && errno != EINTR)
            return SweepResult::Failed;
        // Reads without blocking, at most 256 frames in one pass, so a flood of frames cannot hold
        // back the sending.
        for (int drained = 0; ready > 0 && drained < 256; ++drained) {
            std::uint8_t frame[64];
            sockaddr_ll from{};
            socklen_t fromLength = sizeof from;
            const ssize_t got = ::recvfrom(fd, frame, sizeof frame, MSG_DONTWAIT,
                                           reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (got <= 0)
                break;
            // 28 bytes is an Ethernet/IPv4 ARP packet without its link header: an 8-byte header
            // plus 6+4+6+4 address bytes.
            if (got < 28)
                continue;
            std::uint32_t sender = 0;
            // Offset 14 is the sender's IPv4 address: the 8-byte header, then the sender's 6-byte
            // hardware address. It is kept in network order for IndexOf.
            std::memcpy(&sender, frame + 14, 4);
            // Only an address we asked, whose answer is the first.
            std::uint32_t index = 0;
            std::uint8_t mac[6];
            // Passing sender as the target makes IsReplyToOurRequest require that the reply came
            // from the very address it names.
            if (!subnet.IndexOf(sender, index) || tries[index] == 0 || answered[index] ||
                !IsReplyToOurRequest(from, frame, static_cast<std::size_t>(got), ownMac, subnet.source,
                                     sender, mac))
                continue;
            answered[index] = true;
            ++answers;
            if (callbacks.answer)
                callbacks.answer(sender, mac);
        }
        progress(false);
    }
    progress(true);
    return SweepResult::Done;
}

// Lets through only echo replies, sends out of ifindex, and uses hop limit 1 so the request stays
// on the link. It then sends a bare 8-byte echo header to ff02::1 with ifindex as the scope. The
// id, taken from the low 16 bits of the pid, is what TakeEchoReplies matches.
bool EchoAllNodes(int fd, int ifindex)
{
    const int hops = 1;
    icmp6_filter filter;
    ICMP6_FILTER_SETBLOCKALL(&filter);
    ICMP6_FILTER_SETPASS(ICMP6_ECHO_REPLY, &filter);
    if (::setsockopt(fd, IPPROTO_ICMPV6, ICMP6_FILTER, &filter, sizeof filter) != 0 ||
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_IF, &ifindex, sizeof ifindex) != 0 ||
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, &hops, sizeof hops) != 0)
        return false;
    icmp6_hdr echo{};
    echo.icmp6_type = ICMP6_ECHO_REQUEST;
    echo.icmp6_id = htons(static_cast<std::uint16_t>(::getpid()));
    echo.icmp6_seq = htons(1);
    sockaddr_in6 allNodes{};
    allNodes.sin6_family = AF_INET6;
    ::inet_pton(AF_INET6, "ff02::1", &allNodes.sin6_addr);
    allNodes.sin6_scope_id = static_cast<std::uint32_t>(ifindex);
    // The kernel fills in a raw ICMPv6 socket's checksum.
    return ::sendto(fd, &echo, sizeof echo, 0, reinterpret_cast<sockaddr*>(&allNodes), sizeof allNodes) ==
           static_cast<ssize_t>(sizeof echo);
}

// Reads without waiting, at most 4096 datagrams, and returns on the first error, which includes an
// empty queue. Only full-size echo replies carrying our id, from ifindex or with no scope, count.
// seen lives for one call, so an address reported in an earlier call is reported again.
void TakeEchoReplies(int fd, int ifindex, const std::function<void(const IpAddress&)>& echo)
{
    std::vector<IpAddress> seen;
    for (int i = 0; i < 4096; ++i) {
        icmp6_hdr reply{};
        sockaddr_in6 from{};
        socklen_t length = sizeof from;
        const ssize_t got =
            ::recvfrom(fd, &reply, sizeof reply, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 0)
            return;
        if (got < static_cast<ssize_t>(sizeof reply) || reply.icmp6_type != ICMP6_ECHO_REPLY ||
            reply.icmp6_id != htons(static_cast<std::uint16_t>(::getpid())) ||
            (from.sin6_scope_id != 0 && from.sin6_scope_id != static_cast<std::uint32_t>(ifindex)))
            continue;
        std::uint8_t bytes[16];
        std::memcpy(bytes, &from.sin6_addr, 16);
        const IpAddress addr(bytes, static_cast<std::uint32_t>(ifindex));
        if (std::find(seen.begin(), seen.end(), addr) == seen.end()) {
            seen.push_back(addr);
            echo(addr);
        }
    }
}

SweepResult SweepThroughHelper(const std::string& path, const SweepSubnet& subnet, int rate,
                               const SweepCallbacks& callbacks, std::string& reason)
{
    int out[2], err[2];
    // Close-on-exec keeps the pipe ends out of other programs; the dup2 actions give the child its
    // 1 and 2 without that flag.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return SweepResult::Failed;
    Fd readOut(out[0]), writeOut(out[1]);
    if (::pipe2(err, O_CLOEXEC) != 0)
        return SweepResult::Failed;
    Fd readErr(err[0]), writeErr(err[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child runs with stdin closed.
    posix_spawn_file_actions_addclose(&actions, 0);
    posix_spawn_file_actions_adddup2(&actions, writeOut.Get(), 1);
    posix_spawn_file_actions_adddup2(&actions, writeErr.Get(), 2);
    std::string prefix = subnet.Text();
    std::string rateText = std::to_string(rate);
    char sweep[] = "--sweep";
    char* argv[] = {const_cast<char*>(path.c_str()), sweep, prefix.data(), rateText.data(), nullptr};
    char* envp[] = {nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        reason = std::strerror(spawned);
        return SweepResult::Failed;
    }
    // The write ends must not stay open here, or the reads would never see end of file after the
    // child exits.
    writeOut = Fd();
    writeErr = Fd();
    std::string pending, errors;
    bool stopped = false;
    for (bool outOpen = true, errOpen = true; outOpen || errOpen;) {
        // SIGTERM goes only once. Reading goes on until the child closes both pipes.
        if (!stopped && callbacks.stop && callbacks.stop->load()) {
            ::kill(pid, SIGTERM);
            stopped = true;
        }
        // A descriptor of -1 makes poll skip that entry, so a pipe that has closed is not polled
        // again.
        pollfd waitFor[2] = {{outOpen ? readOut.Get() : -1, POLLIN, 0},
                             {errOpen ? readErr.Get() : -1, POLLIN, 0}};
        if (::poll(waitFor, 2, 100) < 0 && errno != EINTR)
            break;
        char chunk[4096];
        if (waitFor[1].revents) {
            const ssize_t got = ::read(readErr.Get(), chunk, sizeof chunk);
            errOpen = got > 0;
            // Appends only while below 4096 bytes, so the text can grow to just under 8192.
            if (got > 0 && errors.size() < 4096)
                errors.append(chunk, static_cast<std::size_t>(got));
        }
        if (!waitFor[0].revents)
            continue;
        const ssize_t got = ::read(readOut.Get(), chunk, sizeof chunk);
        outOpen = got > 0;
        if (got <= 0)
            continue;
        pending.append(chunk, static_cast<std::size_t>(got));
        // Each complete line is taken out. A partial last line stays in pending until the next
        // read. Lines of no known form are ignored.
        for (std::size_t newline; (newline = pending.find('\n')) != std::string::npos;
             pending.erase(0, newline + 1)) {
            const std::string line = pending.substr(0, newline);
            char ip[16] = {};
            unsigned mac[6];
            unsigned asked = 0, total = 0, answers = 0;
            int left = 0;
            std::uint32_t addr = 0;
            // %15s fits the 16-byte ip buffer, and ParseDottedQuad checks what it read.
            if (std::sscanf(line.c_str(), "answer %15s %2x:%2x:%2x:%2x:%2x:%2x", ip, &mac[0], &mac[1],
                            &mac[2], &mac[3], &mac[4], &mac[5]) == 7 &&
                ParseDottedQuad(ip, addr) && callbacks.answer) {
                std::uint8_t bytes[6];
                for (int i = 0; i < 6; ++i)
                    bytes[i] = static_cast<std::uint8_t>(mac[i]);
                callbacks.answer(addr, bytes);
            } else if (IpAddress echoed; line.rfind("echo ", 0) == 0 &&
                                         IpAddress::Parse(line.substr(5), echoed) && echoed.IsV6() &&
                                         callbacks.echo) {
                callbacks.echo(echoed);
            } else if (std::sscanf(line.c_str(), "progress %u %u %u %d", &asked, &total, &answers, &left) ==
                           4 &&
                       callbacks.progress) {
                callbacks.progress(asked, total, answers, left);
            }
        }
    }
    int status = 0;
    // Reaps the child, trying again when a signal interrupts the wait.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    while (!errors.empty() && errors.back() == '\n')
        errors.pop_back();
    // Keeps what follows the first ": " of the child's stderr: "x: y" gives "y".
    reason = errors.substr(errors.find(": ") == std::string::npos ? 0 : errors.find(": ") + 2);
    // A stop requested here wins over whatever exit status the child gave.
    if (stopped)
        return SweepResult::Stopped;
    if (!WIFEXITED(status))
        return SweepResult::Failed;
    switch (WEXITSTATUS(status)) {
    case 0:
        return SweepResult::Done;
    case 3:
        return SweepResult::NoPermission;
    case 4:
        return SweepResult::Busy;
    case 2:
        return SweepResult::Refused;
    default:
        return SweepResult::Failed;
    }
}

} // namespace qv::arp
