#pragma once

#include "platform/IpAddress.h"
#include "platform/NameSource.h"
#include "platform/Neighbour.h"
#include "platform/NetTypes.h"
#include "platform/Sweep.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The operating system's network as the monitor uses it. Every failure is a
// result; nothing throws. Safe to call from several threads at once.
class INetworkServices
{
public:
    virtual ~INetworkServices() = default;

    // Size query (table null): writes the bytes needed into *size, 0 when the
    // table is empty. Fill: NO_ERROR with the rows in the system's order when
    // *size is enough; ERROR_INSUFFICIENT_BUFFER (and the new size) when the
    // table has grown; any other code is a failure.
    virtual std::uint32_t GetIpNetTable(MIB_IPNETTABLE* table, std::uint32_t* size, bool order) = 0;

    // The neighbour table of the families asked for, IPv4 first, each in
    // the system's order: NO_ERROR, ERROR_NO_DATA when it holds none, or a
    // failure code (rows then empty). By default IPv4 through GetIpNetTable's
    // size query and fill, then GetIpv6Neighbours; a system that can read
    // both in one go does.
    virtual std::uint32_t ReadNeighbours(std::vector<qv::Neighbour>& rows, bool ipv4 = true,
                                         bool ipv6 = true);

    // One ARP request for destIp from srcIp (both network order; srcIp 0 means
    // the route's own source). NO_ERROR with the MAC in mac[0..5], or a failure
    // code (see DescribeArpResult). Blocks for at most about 3 s.
    virtual std::uint32_t SendARP(std::uint32_t destIp, std::uint32_t srcIp, void* mac,
                                  std::uint32_t* length) = 0;

    // SendARP, and in detail what was found instead when it fails ("cached
    // AA:BB:CC:DD:EE:FF, STALE"), or how old the kernel's answer is when its
    // cache gave it ("confirmed by the kernel 2 s ago"); empty otherwise.
    virtual std::uint32_t QueryArp(std::uint32_t destIp, std::uint32_t srcIp, void* mac,
                                   std::uint32_t* length, std::string* detail)
    {
        if (detail)
            detail->clear();
        return SendARP(destIp, srcIp, mac, length);
    }

    // Reverse name of addr (network order); false when there is none.
    virtual bool GetHostByAddr(std::uint32_t addr, std::string& name) = 0;

    // The same, telling an answer that there is no name (NXDOMAIN) from no
    // answer at all (a timeout, SERVFAIL), after which a name learned before
    // still stands.
    enum class NameLookup : std::uint8_t { Found, NoName, TryLater };
    virtual NameLookup LookupName(std::uint32_t addr, std::string& name)
    {
        return GetHostByAddr(addr, name) ? NameLookup::Found : NameLookup::NoName;
    }

    // Dotted text of the local address to send from, "127.0.0.1" when none.
    virtual std::string GetLocalAddress() = 0;

    // The IPv4 address (network order) of a host name; false when it has none.
    virtual bool ResolveHost(const std::string& name, std::uint32_t& addr)
    {
        (void)name;
        (void)addr;
        return false;
    }

    // The IPv6 neighbour table for ReadNeighbours' default, in the system's
    // order; false when it cannot be read. None by default.
    virtual bool GetIpv6Neighbours(std::vector<qv::Neighbour>& rows)
    {
        rows.clear();
        return true;
    }

    // Reverse name (ip6.arpa) of an IPv6 neighbour; scope is its interface.
    virtual NameLookup LookupName6(const std::uint8_t (&addr)[16], std::uint32_t scope, std::string& name)
    {
        (void)addr;
        (void)scope;
        (void)name;
        return NameLookup::NoName;
    }

    // The names devices give themselves on their links, many at once: for
    // each question, addr's name from source (Mdns; Netbios for IPv4 only),
    // asked together rather than one after the other; answer gets each
    // question's index as its answer comes, on the calling thread, NoName
    // when the device did not answer within about 1.5 s. None by default.
    struct LanQuestion
    {
        qv::IpAddress addr;
        qv::NameSource source;
    };
    using LanAnswer = std::function<void(std::size_t index, NameLookup found, const std::string& name)>;
    virtual void LookupLanNames(const std::vector<LanQuestion>& questions, const LanAnswer& answer)
    {
        for (std::size_t i = 0; i < questions.size(); ++i)
            answer(i, NameLookup::NoName, std::string());
    }

    // QueryArp for an IPv6 target: one neighbour solicitation from source
    // (empty: the one the kernel would choose). The same result codes.
    virtual std::uint32_t QueryNeighbour6(const qv::IpAddress& target, const qv::IpAddress& source,
                                          std::uint8_t mac[6], std::string* detail)
    {
        (void)target;
        (void)source;
        (void)mac;
        if (detail)
            detail->clear();
        return ERROR_NOT_SUPPORTED_CODE;
    }

    // Dotted text of the default gateway, empty when there is none.
    virtual std::string GetGatewayAddress() { return std::string(); }
    // The on-link IPv4 subnets a sweep of target covers (an interface, a
    // prefix, or empty for every interface); false with reason when target
    // names none.
    virtual bool FindSweepSubnets(const std::string& target, std::vector<qv::SweepSubnet>& subnets,
                                  std::string& reason)
    {
        (void)target;
        subnets.clear();
        reason = "sweeping is not supported on this system";
        return false;
    }
    // ARP requests to every address of subnet at rate a second, and one
    // ICMPv6 echo to all nodes of its link; answers and progress as they come.
    virtual qv::SweepResult Sweep(const qv::SweepSubnet& subnet, int rate,
                                  const qv::SweepCallbacks& callbacks, std::string& reason)
    {
        (void)subnet;
        (void)rate;
        (void)callbacks;
        reason = "sweeping is not supported on this system";
        return qv::SweepResult::Failed;
    }
    // One datagram to addr from this side, so that the kernel resolves it
    // itself and its table holds it.
    virtual void Touch(const qv::IpAddress& addr) { (void)addr; }
};

namespace qv {

// This system's network services, with their defaults.
std::shared_ptr<INetworkServices> MakeNetworkServices();

} // namespace qv
