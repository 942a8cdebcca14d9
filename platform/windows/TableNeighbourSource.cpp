#include "platform/windows/TableNeighbourSource.h"

#include "platform/AddressText.h"
#include "platform/SocketApi.h"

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

bool TableNeighbourSource::ReadTable(std::vector<qv::SeenNeighbour>& entries)
{
    entries.clear();
    return ReadFamily(AF_INET, entries) && ReadFamily(AF_INET6, entries);
}

bool TableNeighbourSource::ReadFamily(unsigned short family, std::vector<qv::SeenNeighbour>& entries)
{
    MIB_IPNET_TABLE2* table = nullptr;
    const DWORD result = ::GetIpNetTable2(static_cast<ADDRESS_FAMILY>(family), &table);
    if (family == AF_INET6 &&
        (result == ERROR_NOT_SUPPORTED || result == ERROR_NOT_FOUND || result == ERROR_INVALID_FUNCTION))
        return true; // no IPv6 here
    if (result != NO_ERROR)
        return false;
    for (ULONG i = 0; i < table->NumEntries; ++i) {
        const MIB_IPNET_ROW2& entry = table->Table[i];
        if (entry.PhysicalAddressLength != 6 || entry.State == NlnsIncomplete ||
            entry.State == NlnsUnreachable)
            continue;
        qv::SeenNeighbour seen;
        std::memcpy(seen.mac.data(), entry.PhysicalAddress, 6);
        if (std::all_of(seen.mac.begin(), seen.mac.end(), [](std::uint8_t b) { return b == 0; }))
            continue; // not resolved, whatever its state says
        // Broadcast and multicast entries are the system's own; told by the
        // MAC's group bit, as x.y.z.255 is a host's address on a wider subnet.
        if ((seen.mac[0] & 1) != 0)
            continue;
        seen.link = static_cast<int>(entry.InterfaceIndex);
        if (entry.Address.si_family == AF_INET6) {
            std::uint8_t bytes[16];
            std::memcpy(bytes, &entry.Address.Ipv6.sin6_addr, 16);
            seen.addr = qv::IpAddress(bytes, entry.InterfaceIndex);
            seen.router = entry.IsRouter != 0;
        } else {
            seen.addr = qv::IpAddress(static_cast<std::uint32_t>(entry.Address.Ipv4.sin_addr.s_addr));
        }
        entries.push_back(seen);
    }
    ::FreeMibTable(table);
    return true;
}

qv::INeighbourSource::Wait TableNeighbourSource::WaitForChanges(std::chrono::milliseconds timeout,
                                                                std::vector<qv::SeenNeighbour>& changed,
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
