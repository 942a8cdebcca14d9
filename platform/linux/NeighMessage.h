#pragma once

#include "platform/Neighbour.h"
#include "platform/NetTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace qv {

enum class NeighParse {
    Row,      // a neighbour entry, row filled
    Skip,     // well-formed but not for the table (another family, no address, 0.0.0.0,
              // the unspecified IPv6 address, a multicast group)
    Malformed // cut short or inconsistent
};

// Neighbour state bits to the table's type number, and to the state.
std::uint32_t NeighStateToType(std::uint16_t state);
NeighbourState NeighStateOf(std::uint16_t state);

// One netlink message (header included) of an RTM_NEWNEIGH dump or
// announcement to one row, of either family (family AF_UNSPEC) or of the one
// given (Skip for the other). Reads nothing outside data[0..length).
NeighParse ParseNeighMessage(const std::uint8_t* data, std::size_t length, Neighbour& row,
                             std::uint8_t family = 0);

enum class DumpStatus {
    More, // the buffer ended before NLMSG_DONE
    Done, // NLMSG_DONE seen
    Error // NLMSG_ERROR or a malformed buffer
};

// Walks the messages of one received buffer, calling onMessage for each
// data message; stops at NLMSG_DONE, NLMSG_ERROR or a malformed header.
// interrupted is set when the kernel flagged the dump inconsistent.
DumpStatus WalkNetlinkBuffer(const std::uint8_t* data, std::size_t length,
                             const std::function<void(const std::uint8_t*, std::size_t)>& onMessage,
                             bool& interrupted);

} // namespace qv
