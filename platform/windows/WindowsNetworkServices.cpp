/*
 * Implements the network services on Windows over the IP Helper API and Winsock. The adapter list
 * is read afresh on each call. It yields the main adapter for the local and gateway addresses, and
 * every up link for sweeps. Neighbour reads go through GetIpNetTable2, falling back to the base
 * class when the IPv4 table cannot be read. Sweeps run SendARP on a pool of threads that share one
 * lock for pacing, counting and callbacks.
 */
#include "platform/windows/WindowsNetworkServices.h"

#include "platform/AddressText.h"
#include "platform/PlainText.h"
#include "platform/LanNames.h"
#include "platform/ReverseName.h"
#include "platform/SocketApi.h"
#include "platform/windows/NeighbourTable2.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>
#include <memory>

namespace {

// The adapters with their IPv4 addresses and gateways; null when none can be read.
std::unique_ptr<std::uint8_t[]> Adapters()
{
    // Starts at 16 KiB. On ERROR_BUFFER_OVERFLOW the call sets size to what it needs and the list
    // is asked for again, up to four times in all, since adapters can change between calls; any
    // other error gives null.
    ULONG size = 16 * 1024;
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[size]);
        const ULONG result =
            ::GetAdaptersAddresses(AF_INET, GAA_FLAG_INCLUDE_GATEWAYS | GAA_FLAG_SKIP_DNS_SERVER, nullptr,
                                   reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.get()), &size);
        if (result == NO_ERROR)
            return buffer;
        if (result != ERROR_BUFFER_OVERFLOW)
            break;
    }
    return nullptr;
}

std::uint32_t V4Of(const SOCKET_ADDRESS& address)
{
    // The IPv4 address in network byte order, or 0 for a missing or non-IPv4 address, so callers
    // can skip it with a plain truth test.
    if (address.lpSockaddr == nullptr || address.lpSockaddr->sa_family != AF_INET)
        return 0;
    return reinterpret_cast<const sockaddr_in*>(address.lpSockaddr)->sin_addr.s_addr;
}

// The up adapter that has a default gateway, else any up one that is not loopback.
const IP_ADAPTER_ADDRESSES* MainAdapter(const std::uint8_t* buffer)
{
    const IP_ADAPTER_ADDRESSES* fallback = nullptr;
    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer); adapter;
         adapter = adapter->Next) {
        // Adapters that are down, loopback or without an address are never chosen, not even as
        // fallback.
        if (adapter->OperStatus != IfOperStatusUp || adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK ||
            adapter->FirstUnicastAddress == nullptr)
            continue;
        if (adapter->FirstGatewayAddress != nullptr)
            return adapter;
        if (fallback == nullptr)
            fallback = adapter;
    }
    return fallback;
}

} // namespace

WindowsNetworkServices::WindowsNetworkServices()
{
    WSADATA data;
    // The destructor calls WSACleanup only to balance a successful start.
    m_winsock = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

WindowsNetworkServices::~WindowsNetworkServices()
{
    if (m_winsock)
        ::WSACleanup();
}

std::uint32_t WindowsNetworkServices::GetIpNetTable(MIB_IPNETTABLE* table, std::uint32_t* size, bool order)
{
    // The size goes in and comes back out, so a caller told the buffer is too small gets the size
    // needed.
    ULONG bytes = *size;
    const ULONG result = ::GetIpNetTable(table, &bytes, order ? TRUE : FALSE);
    *size = bytes;
    return result;
}

std::uint32_t WindowsNetworkServices::SendARP(std::uint32_t destIp, std::uint32_t srcIp, void* mac,
                                              std::uint32_t* length)
{
    ULONG bytes = *length;
    const DWORD result = ::SendARP(destIp, srcIp, mac, &bytes);
    *length = bytes;
    return result;
}

bool WindowsNetworkServices::GetHostByAddr(std::uint32_t addr, std::string& name)
{
    // Any outcome but Found, a miss or a failure alike, is false.
    return LookupName(addr, name) == NameLookup::Found;
}

INetworkServices::NameLookup WindowsNetworkServices::LookupName(std::uint32_t addr, std::string& name)
{
    return qv::ReverseName(addr, name);
}

INetworkServices::NameLookup WindowsNetworkServices::LookupName6(const std::uint8_t (&addr)[16],
                                                                 std::uint32_t scope, std::string& name)
{
    return qv::ReverseName6(addr, scope, name);
}

std::uint32_t WindowsNetworkServices::ReadNeighbours(std::vector<qv::Neighbour>& rows, bool ipv4, bool ipv6)
{
    // The newer table gives each entry's state and router flag; where the
    // system lacks it, the old table and its size query.
    rows.clear();
    // If the IPv4 table cannot be read, the base class reads the neighbours its own way and the
    // IPv6 read here is skipped.
    if (ipv4 && !qv::ReadNeighbourTable2(AF_INET, rows))
        return INetworkServices::ReadNeighbours(rows, ipv4, ipv6);
    // An IPv6 failure throws away the IPv4 rows too, so the caller does not get half a table.
    if (ipv6 && !qv::ReadNeighbourTable2(AF_INET6, rows)) {
        rows.clear();
        return ERROR_GEN_FAILURE_CODE;
    }
    // A successful read that found nothing reports no data.
    return rows.empty() ? ERROR_NO_DATA_CODE : NO_ERROR_CODE;
}

bool WindowsNetworkServices::GetIpv6Neighbours(std::vector<qv::Neighbour>& rows)
{
    rows.clear();
    return qv::ReadNeighbourTable2(AF_INET6, rows);
}

std::uint32_t WindowsNetworkServices::QueryNeighbour6(const qv::IpAddress& target,
                                                      const qv::IpAddress& source, std::uint8_t mac[6],
                                                      std::string* detail)
{
    // detail is only cleared; nothing below fills it.
    if (detail)
        detail->clear();
    MIB_IPNET_ROW2 row{};
    row.Address.Ipv6.sin6_family = AF_INET6;
    std::memcpy(&row.Address.Ipv6.sin6_addr, target.V6(), 16);
    row.Address.Ipv6.sin6_scope_id = target.Scope();
    // The target's scope doubles as the interface to ask on; with scope 0, the system's best route
    // to the target picks one.
    row.InterfaceIndex = target.Scope();
    SOCKADDR_INET from{};
    // An empty source leaves the choice of source address to the system.
    if (!source.IsEmpty()) {
        from.Ipv6.sin6_family = AF_INET6;
        std::memcpy(&from.Ipv6.sin6_addr, source.V6(), 16);
        from.Ipv6.sin6_scope_id = source.Scope();
    }
    if (row.InterfaceIndex == 0) {
        DWORD best = 0;
        if (::GetBestInterfaceEx(reinterpret_cast<sockaddr*>(&row.Address.Ipv6), &best) != NO_ERROR)
            return ERROR_NETWORK_UNREACHABLE_CODE;
        row.InterfaceIndex = best;
    }
    // The system sends the solicitation itself and waits for the answer.
    const DWORD result = ::ResolveIpNetEntry2(&row, source.IsEmpty() ? nullptr : &from);
    if (result != NO_ERROR)
        return result;
    // A reply whose MAC is not six bytes long is reported as a bad name.
    if (row.PhysicalAddressLength != 6)
        return ERROR_BAD_NET_NAME_CODE;
    std::memcpy(mac, row.PhysicalAddress, 6);
    return NO_ERROR_CODE;
}

std::string WindowsNetworkServices::GetLocalAddress()
{
    const auto buffer = Adapters();
    const IP_ADAPTER_ADDRESSES* adapter = buffer ? MainAdapter(buffer.get()) : nullptr;
    // The first IPv4 address of the main adapter, or the loopback address when there is none.
    if (adapter != nullptr)
        for (auto* unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next)
            if (const std::uint32_t address = V4Of(unicast->Address))
                return qv::InetNtoa(address);
    return "127.0.0.1";
}

std::string WindowsNetworkServices::GetGatewayAddress()
{
    const auto buffer = Adapters();
    const IP_ADAPTER_ADDRESSES* adapter = buffer ? MainAdapter(buffer.get()) : nullptr;
    // Empty when no adapter could be chosen or the chosen one has no IPv4 gateway.
    if (adapter != nullptr)
        for (auto* gateway = adapter->FirstGatewayAddress; gateway; gateway = gateway->Next)
            if (const std::uint32_t address = V4Of(gateway->Address))
                return qv::InetNtoa(address);
    return std::string();
}

bool WindowsNetworkServices::ResolveHost(const std::string& name, std::uint32_t& addr)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    // Asks for IPv4 only and takes the first result.
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return true;
}

bool WindowsNetworkServices::FindSweepSubnets(const std::string& target,
                                              std::vector<qv::SweepSubnet>& subnets, std::string& reason)
{
    const std::unique_ptr<std::uint8_t[]> buffer = Adapters();
    if (!buffer) {
        subnets.clear();
        reason = "cannot read this machine's addresses";
        return false;
    }
    std::vector<qv::SweepSubnet> links;
    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.get()); adapter;
         adapter = adapter->Next) {
        // Every address of every up, non-loopback adapter is offered, gateway or not;
        // SelectSweepSubnets chooses among them for the target.
        if (adapter->OperStatus != IfOperStatusUp || adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK)
            continue;
        for (auto* unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next) {
            qv::SweepSubnet link;
            link.ifindex = static_cast<int>(adapter->IfIndex);
            link.interfaceName = adapter->AdapterName;
            link.source = V4Of(unicast->Address);
            link.prefixLength = unicast->OnLinkPrefixLength;
            link.network =
                link.source & (link.prefixLength <= 0 ? 0u : htonl(0xFFFFFFFFu << (32 - link.prefixLength)));
            links.push_back(link);
        }
    }
    return qv::SelectSweepSubnets(links, target, subnets, reason);
}

qv::SweepResult WindowsNetworkServices::Sweep(const qv::SweepSubnet& subnet, int rate,
                                              const qv::SweepCallbacks& callbacks, std::string& reason)
{
    const std::uint32_t total = subnet.HostCount();
    if (total > qv::kMaxSweepAddresses) {
        reason = "more than 4096 addresses";
        return qv::SweepResult::Refused;
    }
    // Rate 100 gives 10,000 µs between sends; a rate of 0 or less becomes one per second.
    const auto gap = std::chrono::microseconds(1000000 / std::clamp(rate, 1, qv::kMaxSweepRate));
    std::mutex lock;
    std::uint32_t next = 0, answers = 0;
    std::atomic<std::uint32_t> done{0};
    std::atomic<bool> unsupported{false};
    auto sendAt = std::chrono::steady_clock::now();
    const auto work = [&] {
        for (;;) {
            std::uint32_t i = 0;
            {
                std::lock_guard<std::mutex> guard(lock);
                if (next >= total || unsupported || (callbacks.stop && callbacks.stop->load()))
                    return;
                i = next++;
                // The sleep happens under the lock, so workers start their sends one gap apart
                // however many there are.
                std::this_thread::sleep_until(sendAt);
                sendAt += gap;
            }
            std::uint8_t mac[8] = {};
            ULONG length = sizeof mac;
            // Called outside the lock, so slow replies overlap across threads while their starts
            // stay paced.
            const DWORD result = ::SendARP(subnet.HostAt(i), subnet.source, mac, &length);
            // Ends every worker at its next turn and makes the sweep fail.
            if (result == ERROR_NOT_SUPPORTED)
                unsupported = true;
            // Only six-byte answers count. The answer callback runs under the lock, so two threads
            // never call it at once.
            if (result == NO_ERROR && length == 6) {
                std::lock_guard<std::mutex> guard(lock);
                ++answers;
                const std::uint8_t(&found)[6] = *reinterpret_cast<const std::uint8_t(*)[6]>(mac);
                if (callbacks.answer)
                    callbacks.answer(subnet.HostAt(i), found);
            }
            ++done;
        }
    };
    // SendARP waits up to about 3 s for an absent host: many wait at once.
    std::vector<std::thread> workers;
    // With total 0 or a stop already set, each worker returns at once.
    for (int w = 0; w < 64; ++w)
        workers.emplace_back(work);
    while (done < total && !unsupported && !(callbacks.stop && callbacks.stop->load())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (callbacks.progress) {
            std::lock_guard<std::mutex> guard(lock);
            // Reports addresses started, not finished. Time left is the remaining addresses times
            // the gap, in ms, so total 254, next 54 and gap 10,000 µs give 2000.
            callbacks.progress(next, total, answers, static_cast<int>((total - next) * gap.count() / 1000));
        }
    }
    // The workers are joined before returning, since the lambda captures locals by reference.
    for (std::thread& worker : workers)
        worker.join();
    if (unsupported) {
        reason = "this system's SendARP does not send ARP requests";
        return qv::SweepResult::Failed;
    }
    if (callbacks.progress)
        callbacks.progress(total, total, answers, 0);
    // A stop seen at the end gives Stopped even if every address was done.
    return callbacks.stop && callbacks.stop->load() ? qv::SweepResult::Stopped : qv::SweepResult::Done;
}

std::shared_ptr<INetworkServices> qv::MakeNetworkServices()
{
    // Made whether or not Winsock started.
    return std::make_shared<WindowsNetworkServices>();
}
