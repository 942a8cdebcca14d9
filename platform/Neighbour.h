#pragma once

#include "platform/IpAddress.h"
#include "platform/NetTypes.h"

#include <cstdint>

namespace qv {

// What the system says of an entry's reachability.
enum class NeighbourState : std::uint8_t {
    Unknown, // the system does not say (the IPv4 table of old)
    Incomplete,
    Reachable,
    Stale,
    Delay,
    Probe,
    Failed,
    Permanent,
    NoArp,
};

// The kernel's word for a state: "REACHABLE", "STALE", ...; empty for Unknown.
const char* StateName(NeighbourState state);

// One entry of the neighbour table, either family: what the table read
// gives, and what the list's line carries to the window.
struct Neighbour
{
    IpAddress address;
    std::uint32_t ifindex = 0;
    std::uint32_t physLen = 0; // the link-layer address's length as the system gives it
    std::uint8_t phys[8] = {}; // an Ethernet address's 6 bytes, zeros for any other length
    std::uint32_t type = 0;    // MIB_IPNET_TYPE_*
    NeighbourState state = NeighbourState::Unknown;
    bool router = false;            // the system flags it a router
    bool haveCacheInfo = false;     // confirmedAgo is known
    std::uint32_t confirmedAgo = 0; // clock ticks (USER_HZ) since the last confirmation

    // Resolved to an Ethernet address: not still resolving, not failed.
    bool Resolved() const
    {
        return physLen == 6 && state != NeighbourState::Incomplete && state != NeighbourState::Failed &&
               type != MIB_IPNET_TYPE_INVALID;
    }

    bool operator==(const Neighbour&) const = default;
};

// The old IPv4 table's row and back (state and router are not in it).
Neighbour NeighbourOf(const MIB_IPNETROW& row);
MIB_IPNETROW IpNetRowOf(const Neighbour& neighbour);

} // namespace qv
