#pragma once

#include "platform/Neighbour.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace qv {

inline constexpr std::size_t kNoLender = std::numeric_limits<std::size_t>::max();

// For each row of the table, the row whose name it shows while it has none
// of its own, or kNoLender. An IPv6 neighbour borrows from the one IPv4 row with its MAC on its
// link, when that MAC answers for no other IPv4 address. A router, the gateway and a host answering for many
// (proxy ARP) lend nothing: their addresses are not one device's.
std::vector<std::size_t> NameLenders(const std::vector<Neighbour>& rows, std::uint32_t gateway);

} // namespace qv
