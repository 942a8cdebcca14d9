/*
 * Gives the kernel's text for a neighbour state and converts between Neighbour and the IPv4
 * table's MIB_IPNETROW, field by field, in both directions.
 */
#include "platform/Neighbour.h"

#include <cstring>

namespace qv {

const char* StateName(NeighbourState state)
{
    switch (state) {
    case NeighbourState::Incomplete:
        return "INCOMPLETE";
    case NeighbourState::Reachable:
        return "REACHABLE";
    case NeighbourState::Stale:
        return "STALE";
    case NeighbourState::Delay:
        return "DELAY";
    case NeighbourState::Probe:
        return "PROBE";
    case NeighbourState::Failed:
        return "FAILED";
    case NeighbourState::Permanent:
        return "PERMANENT";
    case NeighbourState::NoArp:
        return "NOARP";
    case NeighbourState::Unknown:
        break;
    }
    // Unknown, and any value outside the enum, yields an empty string.
    return "";
}

Neighbour NeighbourOf(const MIB_IPNETROW& row)
{
    Neighbour neighbour;
    neighbour.address = IpAddress(static_cast<std::uint32_t>(row.dwAddr));
    neighbour.ifindex = row.dwIndex;
    neighbour.physLen = row.dwPhysAddrLen;
    // All eight bytes of phys are copied, whatever physLen says.
    std::memcpy(neighbour.phys, row.bPhysAddr, sizeof neighbour.phys);
    neighbour.type = row.dwType;
    return neighbour;
}

MIB_IPNETROW IpNetRowOf(const Neighbour& neighbour)
{
    // Zero-initialised, so fields the row has and Neighbour lacks start at zero; state, router and
    // the cache information are dropped.
    MIB_IPNETROW row{};
    row.dwIndex = neighbour.ifindex;
    row.dwPhysAddrLen = neighbour.physLen;
    std::memcpy(row.bPhysAddr, neighbour.phys, sizeof row.bPhysAddr);
    row.dwAddr = neighbour.address.V4();
    row.dwType = neighbour.type;
    return row;
}

} // namespace qv
