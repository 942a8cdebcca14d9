#pragma once

#include "platform/Neighbour.h"

#include <vector>

namespace qv {

// The system's neighbour table of family (AF_INET or AF_INET6) with each
// entry's state and router flag, appended to rows; the loopback interface's
// entries, IPv6 multicast groups and the unspecified address left out.
// True with nothing added where the system has no table of that family
// (Wine's IPv6).
bool ReadNeighbourTable2(unsigned short family, std::vector<Neighbour>& rows);

} // namespace qv
