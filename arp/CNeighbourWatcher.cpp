/*
 * Feeds a CChangeTracker from a neighbour source. Run reads the default routes and a first dump of
 * the table, then loops on the source's change notices, handing each entry to the tracker and
 * passing the events it produces to the sink. The IPv6 default route's next hop is kept in
 * m_route6 and m_route6Link so that the tracker holds it as a router, and an overrun makes it read
 * the routes and the whole table again. The ready and tick callbacks from the options run on this
 * same thread.
 */
#include "arp/CNeighbourWatcher.h"

#include <algorithm>

// The tracker is sized from the options, so m_options must be built first; its declaration before
// m_tracker ensures this.
CNeighbourWatcher::CNeighbourWatcher(Options options)
    : m_options(std::move(options)), m_tracker(m_options.maxAddresses)
{
}

void CNeighbourWatcher::ReadRoutes(qv::INeighbourSource& source)
{
    const qv::DefaultRoutes routes = source.ReadRoutes();
    m_tracker.SetGateway(routes.gateway, routes.gatewayLink);
    // Only a change of next hop or of its interface reaches the tracker: the old hop is unmarked
    // as a router before the new one is marked, so this mark moves rather than piles up.
    if (routes.router6 != m_route6 || routes.router6Link != m_route6Link) {
        if (!m_route6.IsEmpty())
            m_tracker.SetRouter6(m_route6, m_route6Link, false);
        m_route6 = routes.router6;
        // With no route the link is kept at 0 whatever the source gave, so an empty hop always
        // pairs with link 0.
        m_route6Link = routes.router6.IsEmpty() ? 0 : routes.router6Link;
        if (!m_route6.IsEmpty())
            m_tracker.SetRouter6(m_route6, m_route6Link, true, true);
    }
}

void CNeighbourWatcher::Observe(const qv::Neighbour& entry, bool baseline,
                                std::vector<CChangeTracker::Event>& events)
{
    const int link = static_cast<int>(entry.ifindex);
    CChangeTracker::Mac mac;
    // Copies mac.size() bytes of phys, so entry.phys must hold at least that many.
    std::copy(entry.phys, entry.phys + mac.size(), mac.begin());
    // The route's next hop stays a router whatever its entry says.
    if (entry.address.IsV6() && (entry.address != m_route6 || link != m_route6Link))
        m_tracker.SetRouter6(entry.address, link, entry.router);
    // A baseline records the station without making events; Observe compares it with what is held
    // and appends any events.
    if (baseline)
        m_tracker.Baseline(entry.address, mac, link);
    else
        m_tracker.Observe(entry.address, mac, events, link);
}

bool CNeighbourWatcher::ReadTable(qv::INeighbourSource& source, bool baseline, const Sink& sink)
{
    std::vector<qv::Neighbour> entries;
    if (!source.ReadTable(entries))
        return false;
    std::vector<CChangeTracker::Event> events;
    for (const qv::Neighbour& entry : entries)
        Observe(entry, baseline, events);
    for (const CChangeTracker::Event& event : events)
        sink(event);
    return true;
}

bool CNeighbourWatcher::Run(qv::INeighbourSource& source, const Sink& sink)
{
    ReadRoutes(source);
    // The first dump is a baseline only on a fresh start; when the tracker was restored, it is
    // compared, so changes made while not running are reported.
    if (!ReadTable(source, !m_options.restored, sink))
        return false;
    if (m_options.ready)
        m_options.ready();
    if (m_options.tick)
        m_options.tick();
    std::vector<qv::Neighbour> changed;
    std::vector<CChangeTracker::Event> events;
    for (;;) {
        bool routesChanged = false;
        // The wait is bounded to a second so that tick runs about once a second even when nothing
        // changes; events is cleared after each batch so that no event is sent twice.
        const auto wait = source.WaitForChanges(std::chrono::seconds(1), changed, routesChanged);
        if (wait == qv::INeighbourSource::Wait::Stopped)
            return true;
        if (wait == qv::INeighbourSource::Wait::Failed)
            return false;
        if (routesChanged)
            ReadRoutes(source);
        for (const qv::Neighbour& entry : changed)
            Observe(entry, false, events);
        for (const CChangeTracker::Event& event : events)
            sink(event);
        events.clear();
        // An overrun means notices were lost, so the table is read again and compared, not
        // baselined; a failure of that read does not end the loop.
        if (wait == qv::INeighbourSource::Wait::Overrun) {
            ++m_nResyncs;
            ReadRoutes(source);
            ReadTable(source, false, sink);
        }
        if (m_options.tick)
            m_options.tick();
    }
}
