/*
 * Reads the system's neighbour table through GetIpNetTable2 and converts each row to a Neighbour.
 * Each system state is mapped two ways: to the old table's entry type and to the program's own
 * NeighbourState.
 */
#include "platform/windows/NeighbourTable2.h"

#include "platform/SocketApi.h"

#include <cstring>

namespace qv {

namespace {

std::uint32_t TypeOfState(NL_NEIGHBOR_STATE state)
{
    // Permanent rows are static, as in the old table; states that have a MAC are dynamic, and the
    // two without one are invalid.
    switch (state) {
    case NlnsPermanent:
        return MIB_IPNET_TYPE_STATIC;
    case NlnsReachable:
    case NlnsStale:
    case NlnsDelay:
    case NlnsProbe:
        return MIB_IPNET_TYPE_DYNAMIC;
    case NlnsIncomplete:
    case NlnsUnreachable:
        return MIB_IPNET_TYPE_INVALID;
    default:
        return MIB_IPNET_TYPE_OTHER;
    }
}

NeighbourState StateOf(NL_NEIGHBOR_STATE state)
{
    // Any value outside these cases becomes Unknown.
    switch (state) {
    case NlnsUnreachable:
        return NeighbourState::Failed;
    case NlnsIncomplete:
        return NeighbourState::Incomplete;
    case NlnsProbe:
        return NeighbourState::Probe;
    case NlnsDelay:
        return NeighbourState::Delay;
    case NlnsStale:
        return NeighbourState::Stale;
    case NlnsReachable:
        return NeighbourState::Reachable;
    case NlnsPermanent:
        return NeighbourState::Permanent;
    default:
        return NeighbourState::Unknown;
    }
}

} // namespace

bool ReadNeighbourTable2(unsigned short family, std::vector<Neighbour>& rows)
{
    MIB_IPNET_TABLE2* table = nullptr;
    const DWORD result = ::GetIpNetTable2(static_cast<ADDRESS_FAMILY>(family), &table);
    if (family == AF_INET6 &&
        (result == ERROR_NOT_SUPPORTED || result == ERROR_NOT_FOUND || result == ERROR_INVALID_FUNCTION))
        return true;
    if (result != NO_ERROR)
        return false;
    // All-zero and ::1 patterns that IPv6 addresses are compared against.
    static const std::uint8_t unspecified[16] = {};
    static const std::uint8_t loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (ULONG i = 0; i < table->NumEntries; ++i) {
        const MIB_IPNET_ROW2& entry = table->Table[i];
        // The loopback's groups are this machine's own, as Linux leaves out its loopback rows.
        if (entry.InterfaceLuid.Info.IfType == IF_TYPE_SOFTWARE_LOOPBACK)
            continue;
        Neighbour row;
        if (entry.Address.si_family == AF_INET6) {
            std::uint8_t addr[16];
            std::memcpy(addr, &entry.Address.Ipv6.sin6_addr, 16);
            // The multicast range ff00::/8 is told by the first byte.
            if (addr[0] == 0xFF || std::memcmp(addr, unspecified, 16) == 0 ||
                std::memcmp(addr, loopback, 16) == 0)
                continue;
            // The interface index is kept as the address's scope.
            row.address = IpAddress(addr, entry.InterfaceIndex);
        } else {
            row.address = IpAddress(static_cast<std::uint32_t>(entry.Address.Ipv4.sin_addr.s_addr));
        }
        row.ifindex = entry.InterfaceIndex;
        row.physLen = entry.PhysicalAddressLength;
        // Only a six-byte MAC is copied, while physLen keeps whatever length the system reported.
        if (entry.PhysicalAddressLength == 6)
            std::memcpy(row.phys, entry.PhysicalAddress, 6);
        row.type = TypeOfState(entry.State);
        row.state = StateOf(entry.State);
        row.router = entry.IsRouter != 0;
        // Rows are appended and the vector is never cleared here, so the IPv4 and IPv6 calls can
        // fill one list.
        rows.push_back(row);
    }
    ::FreeMibTable(table);
    return true;
}

} // namespace qv
