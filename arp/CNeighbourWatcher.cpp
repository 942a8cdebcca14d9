#include "arp/CNeighbourWatcher.h"

CNeighbourWatcher::CNeighbourWatcher(Options options)
    : m_options(std::move(options)), m_tracker(m_options.maxAddresses)
{
}

void CNeighbourWatcher::ReadRoutes(qv::INeighbourSource& source)
{
    const qv::DefaultRoutes routes = source.ReadRoutes();
    m_tracker.SetGateway(routes.gateway, routes.gatewayLink);
    if (routes.router6 != m_route6 || routes.router6Link != m_route6Link) {
        if (!m_route6.IsEmpty())
            m_tracker.SetRouter6(m_route6, m_route6Link, false);
        m_route6 = routes.router6;
        m_route6Link = routes.router6.IsEmpty() ? 0 : routes.router6Link;
        if (!m_route6.IsEmpty())
            m_tracker.SetRouter6(m_route6, m_route6Link, true, true);
    }
}

void CNeighbourWatcher::Observe(const qv::SeenNeighbour& entry, bool baseline,
                                std::vector<CChangeTracker::Event>& events)
{
    // The route's next hop stays a router whatever its entry says.
    if (entry.addr.IsV6() && (entry.addr != m_route6 || entry.link != m_route6Link))
        m_tracker.SetRouter6(entry.addr, entry.link, entry.router);
    if (baseline)
        m_tracker.Baseline(entry.addr, entry.mac, entry.link);
    else
        m_tracker.Observe(entry.addr, entry.mac, events, entry.link);
}

bool CNeighbourWatcher::ReadTable(qv::INeighbourSource& source, bool baseline, const Sink& sink)
{
    std::vector<qv::SeenNeighbour> entries;
    if (!source.ReadTable(entries))
        return false;
    std::vector<CChangeTracker::Event> events;
    for (const qv::SeenNeighbour& entry : entries)
        Observe(entry, baseline, events);
    for (const CChangeTracker::Event& event : events)
        sink(event);
    return true;
}

bool CNeighbourWatcher::Run(qv::INeighbourSource& source, const Sink& sink)
{
    ReadRoutes(source);
    if (!ReadTable(source, !m_options.restored, sink))
        return false;
    if (m_options.ready)
        m_options.ready();
    if (m_options.tick)
        m_options.tick();
    std::vector<qv::SeenNeighbour> changed;
    std::vector<CChangeTracker::Event> events;
    for (;;) {
        bool routesChanged = false;
        const auto wait = source.WaitForChanges(std::chrono::seconds(1), changed, routesChanged);
        if (wait == qv::INeighbourSource::Wait::Stopped)
            return true;
        if (wait == qv::INeighbourSource::Wait::Failed)
            return false;
        if (routesChanged)
            ReadRoutes(source);
        for (const qv::SeenNeighbour& entry : changed)
            Observe(entry, false, events);
        for (const CChangeTracker::Event& event : events)
            sink(event);
        events.clear();
        if (wait == qv::INeighbourSource::Wait::Overrun) {
            ++m_nResyncs;
            ReadRoutes(source);
            ReadTable(source, false, sink);
        }
        if (m_options.tick)
            m_options.tick();
    }
}
