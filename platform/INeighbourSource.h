#pragma once

#include "platform/IpAddress.h"
#include "platform/Neighbour.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

class INetworkServices;

namespace qv {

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

    // Every neighbour resolved to a unicast link-layer address now; false
    // when the table cannot be read.
    virtual bool ReadTable(std::vector<Neighbour>& entries) = 0;
    virtual DefaultRoutes ReadRoutes() = 0;

    enum class Wait {
        Changed, // changed holds what changed (a source that cannot tell: the whole table)
        Overrun, // changes were lost: the table must be read again
        Timeout, // nothing within the time
        Stopped, // Stop was called
        Failed
    };
    // Waits at most timeout; routesChanged says whether a route changed.
    virtual Wait WaitForChanges(std::chrono::milliseconds timeout, std::vector<Neighbour>& changed,
                                bool& routesChanged) = 0;

    // Ends the wait under way and every later one; safe from any thread.
    virtual void Stop() = 0;
};

// This system's source; null when its table cannot be watched. net is the
// system's services, borrowed for the source's life.
std::unique_ptr<INeighbourSource> OpenNeighbourSource(INetworkServices& net, int receiveBuffer = 0);

} // namespace qv
