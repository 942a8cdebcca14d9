#include "platform/windows/TableNeighbourSource.h"

#include "platform/AddressText.h"
#include "platform/SocketApi.h"
#include "platform/windows/NeighbourTable2.h"

#include <algorithm>
#include <cstring>

TableNeighbourSource::TableNeighbourSource(INetworkServices& net)
    : m_net(net), m_stop(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

TableNeighbourSource::~TableNeighbourSource()
{
    if (m_stop != nullptr)
        ::CloseHandle(m_stop);
}

qv::DefaultRoutes TableNeighbourSource::ReadRoutes()
{
    qv::DefaultRoutes routes;
    qv::ParseDottedQuad(m_net.GetGatewayAddress(), routes.gateway);
    // The gateway is a station on the link its route leaves by.
    DWORD link = 0;
    if (routes.gateway != 0 && ::GetBestInterface(routes.gateway, &link) == NO_ERROR)
        routes.gatewayLink = static_cast<int>(link);
    return routes;
}

bool TableNeighbourSource::ReadTable(std::vector<qv::Neighbour>& entries)
{
    entries.clear();
    if (!qv::ReadNeighbourTable2(AF_INET, entries) || !qv::ReadNeighbourTable2(AF_INET6, entries))
        return false;
    // Broadcast and multicast entries are the system's own, told by the MAC's
    // group bit (x.y.z.255 may be a host on a wider subnet); zeros are not
    // resolved, whatever the state says.
    std::erase_if(entries, [](const qv::Neighbour& entry) {
        return !entry.Resolved() || (entry.phys[0] & 1) != 0 ||
               std::all_of(entry.phys, entry.phys + 6, [](std::uint8_t b) { return b == 0; });
    });
    return true;
}

qv::INeighbourSource::Wait TableNeighbourSource::WaitForChanges(std::chrono::milliseconds timeout,
                                                                std::vector<qv::Neighbour>& changed,
                                                                bool& routesChanged)
{
    changed.clear();
    routesChanged = false;
    if (::WaitForSingleObject(m_stop, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0)
        return Wait::Stopped;
    // The routes too are only read again.
    routesChanged = true;
    return ReadTable(changed) ? Wait::Changed : Wait::Failed;
}

void TableNeighbourSource::Stop()
{
    ::SetEvent(m_stop);
}

std::unique_ptr<qv::INeighbourSource> qv::OpenNeighbourSource(INetworkServices& net, int)
{
    auto source = std::make_unique<TableNeighbourSource>(net);
    if (!source->Ok())
        return nullptr;
    return source;
}
