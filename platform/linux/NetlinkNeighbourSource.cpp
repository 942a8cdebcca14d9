/*
 * Serves neighbour changes from the netlink helpers. ReadTable and ReadRoutes take fresh
 * snapshots, while WaitForChanges polls the event socket, an internal eventfd and an optional
 * external stop descriptor, and then drains announcements. The event socket opens in the
 * constructor, before any ReadTable can run.
 */
#include "platform/linux/NetlinkNeighbourSource.h"

#include <cerrno>
#include <cstring>

#include <linux/neighbour.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

NetlinkNeighbourSource::NetlinkNeighbourSource(int receiveBuffer, int stopFd)
    : m_socket(receiveBuffer), m_stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_stopFd(stopFd)
{
}

NetlinkNeighbourSource::~NetlinkNeighbourSource()
{
    if (m_stop >= 0)
        ::close(m_stop);
}

bool NetlinkNeighbourSource::ReadTable(std::vector<qv::Neighbour>& entries)
{
    entries.clear();
    auto dumped = qv::netlink::DumpNeighbours();
    if (!dumped)
        return false;
    entries = std::move(*dumped);
    // Unresolved entries are dropped, as WaitForChanges also drops them.
    std::erase_if(entries, [](const qv::Neighbour& entry) { return !entry.Resolved(); });
    return true;
}

qv::DefaultRoutes NetlinkNeighbourSource::ReadRoutes()
{
    qv::DefaultRoutes routes;
    if (const auto route = qv::netlink::GetDefaultRoute()) {
        routes.gateway = route->gateway;
        routes.gatewayLink = route->outInterface;
    }
    if (const auto route6 = qv::netlink::GetDefaultRoute(AF_INET6)) {
        routes.router6 = qv::IpAddress(route6->gateway6, static_cast<std::uint32_t>(route6->outInterface));
        // Without an IPv6 gateway (an on-link default), router6Link stays 0.
        routes.router6Link = routes.router6.IsEmpty() ? 0 : route6->outInterface;
    }
    return routes;
}

qv::INeighbourSource::Wait NetlinkNeighbourSource::WaitForChanges(std::chrono::milliseconds timeout,
                                                                  std::vector<qv::Neighbour>& changed,
                                                                  bool& routesChanged)
{
    changed.clear();
    routesChanged = false;
    pollfd waitFor[3] = {{m_socket.Fd(), POLLIN, 0}, {m_stop, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
    // With no stopFd only two descriptors are polled. Stop is checked before readiness, so it wins
    // over queued announcements; EINTR counts as a timeout.
    const int ready = ::poll(waitFor, m_stopFd >= 0 ? 3 : 2, static_cast<int>(timeout.count()));
    if (ready < 0)
        return errno == EINTR ? Wait::Timeout : Wait::Failed;
    if (waitFor[1].revents != 0 || (m_stopFd >= 0 && waitFor[2].revents != 0))
        return Wait::Stopped;
    if (ready == 0)
        return Wait::Timeout;
    // An entry that goes is no change of address.
    const auto onNeigh = [&](const qv::Neighbour& entry, bool deleted) {
        if (!deleted && entry.Resolved())
            changed.push_back(entry);
    };
    const auto onRoute = [&] { routesChanged = true; };
    qv::netlink::EventSocket::Read read = m_socket.Drain(onNeigh, onRoute);
    bool overrun = false;
    while (read == qv::netlink::EventSocket::Read::Overrun) {
        // What is still queued is older than the loss: it comes first.
        overrun = true;
        read = m_socket.Drain(onNeigh, onRoute);
    }
    if (read == qv::netlink::EventSocket::Read::Error)
        return Wait::Failed;
    // Overrun tells the caller to read the table again, even though the changes drained after the
    // loss were reported.
    return overrun ? Wait::Overrun : Wait::Changed;
}

void NetlinkNeighbourSource::Stop()
{
    // The eventfd is never read back, so once Stop has run, every later wait also returns Stopped.
    const std::uint64_t one = 1;
    (void)!::write(m_stop, &one, sizeof one);
}

std::unique_ptr<qv::INeighbourSource> qv::OpenNeighbourSource(INetworkServices&, int receiveBuffer)
{
    auto source = std::make_unique<NetlinkNeighbourSource>(receiveBuffer);
    // nullptr when the event socket or the eventfd could not be opened.
    if (!source->Ok())
        return nullptr;
    return source;
}
