#pragma once

#include "platform/IpAddress.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

class INetworkServices;

namespace qv {

// One neighbour with a link-layer address, as a watch of the table sees it.
struct SeenNeighbour
{
    IpAddress addr;
    int link = 0; // its interface
    std::array<std::uint8_t, 6> mac{};
    bool router = false; // the system flags it a router (IPv6)
};

// The default routes' next hops and the links they leave by; zero or empty
// when there is none.
struct DefaultRoutes
{
    std::uint32_t gateway = 0;
    int gatewayLink = 0;
    IpAddress router6;
    int router6Link = 0;
};

// The neighbour table as it changes, as the system tells it: Linux
// announces each change, Windows' table is read again each time.
class INeighbourSource
{
public:
    virtual ~INeighbourSource() = default;

    // Every neighbour with a link-layer address now; false when the table
    // cannot be read.
    virtual bool ReadTable(std::vector<SeenNeighbour>& entries) = 0;
    virtual DefaultRoutes ReadRoutes() = 0;

    enum class Wait {
        Changed, // changed holds what changed (a source that cannot tell: the whole table)
        Overrun, // changes were lost: the table must be read again
        Timeout, // nothing within the time
        Stopped, // Stop was called
        Failed
    };
    // Waits at most timeout; routesChanged says whether a route changed.
    virtual Wait WaitForChanges(std::chrono::milliseconds timeout, std::vector<SeenNeighbour>& changed,
                                bool& routesChanged) = 0;

    // Ends the wait under way and every later one; safe from any thread.
    virtual void Stop() = 0;
};

// This system's source; null when its table cannot be watched. net is the
// system's services, borrowed for the source's life.
std::unique_ptr<INeighbourSource> OpenNeighbourSource(INetworkServices& net, int receiveBuffer = 0);

} // namespace qv
