/*
 * Provides the network services interface on Linux. Neighbour tables come from rtnetlink dumps.
 * Link-layer addresses come from a raw socket as root, else from a separate helper program, with
 * RequestThroughKernel as the fallback. Names come from reverse lookups and getaddrinfo. Results
 * are the interface's numeric codes. The only state is the reply wait and helper path fixed at
 * construction, which Resolve and Sweep read on each call.
 */
#include "platform/linux/LinuxNetworkServices.h"

#include "platform/AddressText.h"
#include "platform/linux/ArpRequest.h"
#include "platform/linux/NeighbourSolicitation.h"
#include "platform/linux/Netlink.h"
#include "platform/PlainText.h"
#include "platform/LanNames.h"
#include "platform/ReverseName.h"
#include "platform/ProgramPath.h"
#include "platform/linux/ArpSweep.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

LinuxNetworkServices::LinuxNetworkServices(std::chrono::milliseconds arpWait, std::string helperPath)
    : m_arpWait(arpWait), m_strHelperPath(std::move(helperPath))
{
}

std::string LinuxNetworkServices::DefaultHelperPath()
{
    return qv::ProgramPath("quorvane-arping");
}

// Uses a two-call size protocol: a null table or a *size below needed only sets *size and returns
// the insufficient-buffer code, so the caller calls again with a larger buffer. An empty table
// sets *size to 0 and returns no-data. Each call takes a fresh dump, so the row count can differ
// between the two calls.
std::uint32_t LinuxNetworkServices::GetIpNetTable(MIB_IPNETTABLE* table, std::uint32_t* size, bool order)
{
    if (size == nullptr)
        return ERROR_INVALID_PARAMETER_CODE;
    const auto entries = qv::netlink::DumpNeighbours(AF_INET);
    if (!entries)
        return ERROR_GEN_FAILURE_CODE;
    std::vector<MIB_IPNETROW> rows;
    rows.reserve(entries->size());
    for (const qv::Neighbour& entry : *entries)
        rows.push_back(qv::IpNetRowOf(entry));
    if (rows.empty()) {
        *size = 0;
        return ERROR_NO_DATA_CODE;
    }
    const std::uint32_t needed = IpNetTableSize(rows.size());
    if (table == nullptr || *size < needed) {
        *size = needed;
        return ERROR_INSUFFICIENT_BUFFER_CODE;
    }
    if (order)
        std::stable_sort(rows.begin(), rows.end(), [](const MIB_IPNETROW& a, const MIB_IPNETROW& b) {
            return ntohl(a.dwAddr) < ntohl(b.dwAddr);
        });
    table->dwNumEntries = static_cast<std::uint32_t>(rows.size());
    // The copy relies on the size check above against IpNetTableSize for room for every row.
    std::memcpy(table->table, rows.data(), rows.size() * sizeof(MIB_IPNETROW));
    return NO_ERROR_CODE;
}

std::uint32_t LinuxNetworkServices::ReadNeighbours(std::vector<qv::Neighbour>& rows, bool ipv4, bool ipv6)
{
    // One dump for both families: no size query that reads the table once more.
    if (!ipv4 && !ipv6) {
        rows.clear();
        return ERROR_NO_DATA_CODE;
    }
    auto dumped = qv::netlink::DumpNeighbours(ipv4 && ipv6 ? AF_UNSPEC : ipv4 ? AF_INET : AF_INET6);
    if (!dumped) {
        rows.clear();
        return ERROR_GEN_FAILURE_CODE;
    }
    rows = std::move(*dumped);
    // rows is cleared on every failure. No-data is returned both for an empty dump and when
    // neither family is asked for.
    return rows.empty() ? ERROR_NO_DATA_CODE : NO_ERROR_CODE;
}

std::uint32_t LinuxNetworkServices::SendARP(std::uint32_t destIp, std::uint32_t srcIp, void* mac,
                                            std::uint32_t* length)
{
    return QueryArp(destIp, srcIp, mac, length, nullptr);
}

std::uint32_t LinuxNetworkServices::QueryArp(std::uint32_t destIp, std::uint32_t srcIp, void* mac,
                                             std::uint32_t* length, std::string* detail)
{
    // The buffer must hold a 6-byte Ethernet address. *length is set to 6 only when a reply
    // arrives and is left untouched otherwise.
    if (mac == nullptr || length == nullptr || *length < 6)
        return ERROR_INVALID_USER_BUFFER_CODE;
    // FindPath chooses the interface and source, and its error code is returned unchanged.
    const qv::arp::Path path = qv::arp::FindPath(destIp, srcIp);
    if (path.code != NO_ERROR_CODE)
        return path.code;
    std::uint8_t found[6] = {};
    // Resolving into a local array means mac is written only after a reply.
    const std::uint32_t result = Resolve(path.ifindex, path.source, destIp, found, detail);
    if (result == NO_ERROR_CODE) {
        std::memcpy(mac, found, 6);
        *length = 6;
    }
    return result;
}

std::uint32_t LinuxNetworkServices::QueryNeighbour6(const qv::IpAddress& target, const qv::IpAddress& source,
                                                    std::uint8_t mac[6], std::string* detail)
{
    if (detail)
        detail->clear();
    // Same path-then-resolve order as QueryArp, through the IPv6 neighbour path.
    const qv::ndp::Path path = qv::ndp::FindPath(target, source);
    if (path.code != NO_ERROR_CODE)
        return path.code;
    return Resolve(path.ifindex, path.source, target, mac, detail);
}

// As root (effective uid 0), it uses the ICMPv6 or packet socket directly; otherwise it runs the
// helper if it is executable. A NoPermission or Failed outcome then falls back to
// RequestThroughKernel. The outcome maps as follows: Reply is no error, NoReply is bad net name,
// NoPermission is access denied, and Failed is general failure.
std::uint32_t LinuxNetworkServices::Resolve(int ifindex, const qv::IpAddress& source,
                                            const qv::IpAddress& target, std::uint8_t mac[6],
                                            std::string* detail)
{
    // Stays NoPermission when neither root nor a runnable helper is available, which sends the
    // request straight to the kernel path.
    qv::arp::Outcome outcome = qv::arp::Outcome::NoPermission;
    if (::geteuid() == 0)
        outcome = target.IsV6()
                      ? qv::ndp::RequestOverIcmp6Socket(ifindex, source, target, mac, m_arpWait)
                      : qv::arp::RequestOverPacketSocket(ifindex, source.V4(), target.V4(), mac, m_arpWait);
    else if (!m_strHelperPath.empty() && ::access(m_strHelperPath.c_str(), X_OK) == 0)
        // The raw request runs in the helper, the one file that may hold CAP_NET_RAW.
        outcome = qv::arp::RequestThroughHelper(m_strHelperPath, source, target, mac, m_arpWait);
    // Noted before the kernel fallback overwrites outcome, so that a NoReply from it can still be
    // reported as a permission problem.
    const bool mayNotSend = outcome == qv::arp::Outcome::NoPermission;
    if (mayNotSend || outcome == qv::arp::Outcome::Failed)
        outcome = qv::arp::RequestThroughKernel(ifindex, source, target, mac, m_arpWait, detail);
    // The kernel had nothing to go on: the cause is the missing capability.
    if (mayNotSend && outcome == qv::arp::Outcome::NoReply)
        outcome = qv::arp::Outcome::NoPermission;
    switch (outcome) {
    case qv::arp::Outcome::Reply:
        return NO_ERROR_CODE;
    case qv::arp::Outcome::NoReply:
        return ERROR_BAD_NET_NAME_CODE;
    case qv::arp::Outcome::NoPermission:
        return ERROR_ACCESS_DENIED_CODE;
    case qv::arp::Outcome::Failed:
        break;
    }
    return ERROR_GEN_FAILURE_CODE;
}

bool LinuxNetworkServices::GetHostByAddr(std::uint32_t addr, std::string& name)
{
    return LookupName(addr, name) == NameLookup::Found;
}

INetworkServices::NameLookup LinuxNetworkServices::LookupName(std::uint32_t addr, std::string& name)
{
    return qv::ReverseName(addr, name);
}

INetworkServices::NameLookup LinuxNetworkServices::LookupName6(const std::uint8_t (&addr)[16],
                                                               std::uint32_t scope, std::string& name)
{
    return qv::ReverseName6(addr, scope, name);
}

// Tries, in order, the default route's preferred source, the first address of that route's
// interface, then FirstInterfaceAddress(0), and finally the loopback text.
std::string LinuxNetworkServices::GetLocalAddress()
{
    // The host name maps to 127.0.1.1 on Debian; the default route's source is
    // the address the ARP request would really leave from.
    if (const auto route = qv::netlink::GetDefaultRoute()) {
        std::uint32_t address = route->preferredSource;
        if (address == 0)
            address = qv::arp::FirstInterfaceAddress(route->outInterface);
        if (address != 0)
            return qv::InetNtoa(address);
    }
    if (const std::uint32_t address = qv::arp::FirstInterfaceAddress(0))
        return qv::InetNtoa(address);
    return "127.0.0.1";
}

std::string LinuxNetworkServices::GetGatewayAddress()
{
    // The default route's gateway is on the link GetLocalAddress sends from.
    const auto route = qv::netlink::GetDefaultRoute();
    // An empty string means there is no default route or it has no gateway.
    return route && route->gateway != 0 ? qv::InetNtoa(route->gateway) : std::string();
}

// IPv4 only. The first address getaddrinfo lists is taken, in network order as s_addr holds it.
// Setting SOCK_DGRAM keeps the same address from being listed once per socket type.
bool LinuxNetworkServices::ResolveHost(const std::string& name, std::uint32_t& addr)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return true;
}

bool LinuxNetworkServices::FindSweepSubnets(const std::string& target, std::vector<qv::SweepSubnet>& subnets,
                                            std::string& reason)
{
    return qv::arp::FindSweepSubnets(target, subnets, reason);
}

// A sweep runs only through an executable helper; access checks it with the real user's
// permissions. On NoPermission the reason becomes the helper's path.
qv::SweepResult LinuxNetworkServices::Sweep(const qv::SweepSubnet& subnet, int rate,
                                            const qv::SweepCallbacks& callbacks, std::string& reason)
{
    // Only the helper may hold the raw socket; without it there is no sweep.
    if (m_strHelperPath.empty() || ::access(m_strHelperPath.c_str(), X_OK) != 0) {
        reason = "the helper quorvane-arping is not installed";
        return qv::SweepResult::Failed;
    }
    const qv::SweepResult result =
        qv::arp::SweepThroughHelper(m_strHelperPath, subnet, rate, callbacks, reason);
    if (result == qv::SweepResult::NoPermission)
        reason = m_strHelperPath; // the file that needs the capability
    return result;
}

// Sends one empty UDP datagram to port 9 so the kernel resolves addr's link-layer address and
// fills its neighbour cache without a raw socket. The socket is non-blocking, and every failure is
// ignored.
void LinuxNetworkServices::Touch(const qv::IpAddress& addr)
{
    // The discard port: nothing answers, but the kernel must resolve the address to send.
    const int fd = ::socket(addr.IsV6() ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    sockaddr_storage to{};
    socklen_t length = 0;
    if (addr.IsV6()) {
        auto* to6 = reinterpret_cast<sockaddr_in6*>(&to);
        to6->sin6_family = AF_INET6;
        to6->sin6_port = htons(9);
        std::memcpy(&to6->sin6_addr, addr.V6(), 16);
        // A link-local IPv6 address needs its scope id to pick the outgoing interface.
        to6->sin6_scope_id = addr.Scope();
        length = sizeof *to6;
    } else {
        auto* to4 = reinterpret_cast<sockaddr_in*>(&to);
        to4->sin_family = AF_INET;
        to4->sin_port = htons(9);
        to4->sin_addr.s_addr = addr.V4();
        length = sizeof *to4;
    }
    (void)::sendto(fd, "", 0, 0, reinterpret_cast<sockaddr*>(&to), length);
    ::close(fd);
}

// Builds the default configuration from the header's defaults: a 3000 ms wait and
// DefaultHelperPath().
std::shared_ptr<INetworkServices> qv::MakeNetworkServices()
{
    return std::make_shared<LinuxNetworkServices>();
}
