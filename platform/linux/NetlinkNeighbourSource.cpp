#include "platform/linux/NetlinkNeighbourSource.h"

#include <cerrno>
#include <cstring>

#include <linux/neighbour.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// An entry that names a link-layer address; INCOMPLETE and FAILED ones do not.
bool Seen(const qv::netlink::NeighEntry& entry, qv::SeenNeighbour& seen)
{
    if (entry.row.dwPhysAddrLen != 6 || (entry.detail.state & (NUD_INCOMPLETE | NUD_FAILED)))
        return false;
    seen.addr = qv::IpAddress(entry.row.dwAddr);
    seen.link = static_cast<int>(entry.row.dwIndex);
    std::memcpy(seen.mac.data(), entry.row.bPhysAddr, 6);
    return true;
}

bool Seen(const qv::Neighbour6& entry, qv::SeenNeighbour& seen)
{
    if (entry.physLen != 6 || entry.type == MIB_IPNET_TYPE_INVALID)
        return false;
    seen.addr = qv::IpAddress(entry.addr, entry.ifindex);
    seen.link = static_cast<int>(entry.ifindex);
    std::memcpy(seen.mac.data(), entry.phys, 6);
    seen.router = entry.router;
    return true;
}

} // namespace

NetlinkNeighbourSource::NetlinkNeighbourSource(int receiveBuffer, int stopFd)
    : m_socket(receiveBuffer), m_stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_stopFd(stopFd)
{
}

NetlinkNeighbourSource::~NetlinkNeighbourSource()
{
    if (m_stop >= 0)
        ::close(m_stop);
}

bool NetlinkNeighbourSource::ReadTable(std::vector<qv::SeenNeighbour>& entries)
{
    entries.clear();
    const auto entries4 = qv::netlink::DumpIpv4NeighbourEntries();
    if (!entries4)
        return false;
    qv::SeenNeighbour seen;
    for (const qv::netlink::NeighEntry& entry : *entries4)
        if (Seen(entry, seen))
            entries.push_back(seen);
    if (const auto entries6 = qv::netlink::DumpIpv6Neighbours())
        for (const qv::Neighbour6& entry : *entries6)
            if (qv::SeenNeighbour seen6; Seen(entry, seen6))
                entries.push_back(seen6);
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
        routes.router6Link = routes.router6.IsEmpty() ? 0 : route6->outInterface;
    }
    return routes;
}

qv::INeighbourSource::Wait NetlinkNeighbourSource::WaitForChanges(std::chrono::milliseconds timeout,
                                                                  std::vector<qv::SeenNeighbour>& changed,
                                                                  bool& routesChanged)
{
    changed.clear();
    routesChanged = false;
    pollfd waitFor[3] = {{m_socket.Fd(), POLLIN, 0}, {m_stop, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
    const int ready = ::poll(waitFor, m_stopFd >= 0 ? 3 : 2, static_cast<int>(timeout.count()));
    if (ready < 0)
        return errno == EINTR ? Wait::Timeout : Wait::Failed;
    if (waitFor[1].revents != 0 || (m_stopFd >= 0 && waitFor[2].revents != 0))
        return Wait::Stopped;
    if (ready == 0)
        return Wait::Timeout;
    // An entry that goes is no change of address.
    const auto onNeigh = [&](const qv::netlink::NeighEntry& entry, bool deleted) {
        if (qv::SeenNeighbour seen; !deleted && Seen(entry, seen))
            changed.push_back(seen);
    };
    const auto onNeigh6 = [&](const qv::Neighbour6& entry, bool deleted) {
        if (qv::SeenNeighbour seen; !deleted && Seen(entry, seen))
            changed.push_back(seen);
    };
    const auto onRoute = [&] { routesChanged = true; };
    qv::netlink::EventSocket::Read read = m_socket.Drain(onNeigh, onRoute, onNeigh6);
    bool overrun = false;
    while (read == qv::netlink::EventSocket::Read::Overrun) {
        // What is still queued is older than the loss: it comes first.
        overrun = true;
        read = m_socket.Drain(onNeigh, onRoute, onNeigh6);
    }
    if (read == qv::netlink::EventSocket::Read::Error)
        return Wait::Failed;
    return overrun ? Wait::Overrun : Wait::Changed;
}

void NetlinkNeighbourSource::Stop()
{
    const std::uint64_t one = 1;
    (void)!::write(m_stop, &one, sizeof one);
}

std::unique_ptr<qv::INeighbourSource> qv::OpenNeighbourSource(INetworkServices&, int receiveBuffer)
{
    auto source = std::make_unique<NetlinkNeighbourSource>(receiveBuffer);
    if (!source->Ok())
        return nullptr;
    return source;
}
