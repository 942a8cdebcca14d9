#pragma once

#include "platform/INetworkServices.h"

#include <cstdint>
#include <vector>

namespace qv {

// Reads the IPv4 neighbour table into rows, in the system's order, as
// INetworkServices::ReadIpv4Table does: NO_ERROR_CODE with the rows;
// ERROR_NO_DATA_CODE for an empty table; any other code when none could be
// read (rows then empty).
std::uint32_t TakeArpSnapshot(INetworkServices& net, std::vector<MIB_IPNETROW>& rows);

} // namespace qv
