/*
 * Keeps a bounded history of the MAC each (address, interface) station has shown and turns
 * observations into events. These are new stations, changed or flip-flopping MACs, gateway
 * changes, and an IPv4 MAC shared between the gateway and another address. Unpinned stations sit
 * in m_byAge, most recently seen first, and the last one is evicted when the bound is reached;
 * gateways and pinned IPv6 routers stay outside that list. m_byMac maps each IPv4 MAC to its
 * stations, and the old link is removed before a new MAC is remembered. Restore adds no events,
 * while a kept-aside history continues under Observe.
 */
#include "arp/CChangeTracker.h"

#include <algorithm>
#include <cstring>

using Station = CChangeTracker::Station;

// A bound of 0 becomes 1, so there is always room for at least one station.
CChangeTracker::CChangeTracker(std::size_t maxAddresses) : m_maxAddresses(maxAddresses > 0 ? maxAddresses : 1)
{
}

std::size_t CChangeTracker::MacHash::operator()(const Mac& mac) const
{
    std::uint64_t value = 0;
    // Copies the MAC's bytes into a zeroed 64-bit value, which needs a Mac of no more than eight
    // bytes.
    std::memcpy(&value, mac.data(), mac.size());
    return std::hash<std::uint64_t>()(value);
}

std::size_t CChangeTracker::StationHash::operator()(const Station& station) const
{
    // The interface index is scaled by a large odd constant so that the same address on different
    // interfaces hashes apart.
    return station.addr.Hash() ^ (static_cast<std::size_t>(station.ifindex) * 0x9E3779B97F4A7C15ull);
}

const char* CChangeTracker::KindName(Kind kind)
{
    switch (kind) {
    case Kind::New:
        return "new";
    case Kind::Changed:
        return "changed";
    case Kind::FlipFlop:
        return "flip-flop";
    case Kind::GatewayChanged:
        return "gateway-changed";
    case Kind::Shared:
        return "shared";
    }
    return "";
}

// An IPv6 station is a gateway only if SetRouter6 recorded it. The IPv4 gateway matches by
// address, and by interface only when one was given, since ifindex 0 matches any interface.
bool CChangeTracker::IsGateway(const Station& station) const
{
    if (station.addr.IsV6())
        return m_routers6.count(station) != 0;
    return m_gateway.addr.V4() != 0 && station.addr == m_gateway.addr &&
           (m_gateway.ifindex == 0 || m_gateway.ifindex == station.ifindex);
}

// Remembered as a gateway for good, so never evicted; IPv6 routers only up
// to their bound, unless route: the default route's own next hop.
void CChangeTracker::MarkGateway(const Station& station, bool route)
{
    // A station already marked is skipped, so it does not use up the IPv6 router bound twice.
    if (m_gateways.count(station))
        return;
    if (station.addr.IsV6()) {
        // Once kMaxPinnedRouters6 routers are pinned, another IPv6 router is pinned only when
        // route is set; IPv4 gateways are not counted.
        if (m_nPinnedRouters6 >= kMaxPinnedRouters6 && !route)
            return;
        ++m_nPinnedRouters6;
    }
    m_gateways.insert(station);
    const auto it = m_entries.find(station);
    // An existing entry is pinned now; one created later is pinned by Touch.
    if (it != m_entries.end())
        Pin(it->second);
}

bool CChangeTracker::TakeKeptAside(const Station& station, Entry& entry)
{
    // Matches by address alone, so a station that reappears on another interface resumes its kept
    // history under the new ifindex.
    const auto kept = std::find_if(m_keptAside.begin(), m_keptAside.end(),
                                   [&](const KeptAside& k) { return k.addr == station.addr; });
    if (kept == m_keptAside.end())
        return false;
    entry.history = kept->history;
    entry.history.ifindex = station.ifindex;
    entry.history.changed = false;
    const bool gateway = kept->gateway;
    m_keptAside.erase(kept);
    if (gateway)
        MarkGateway(station);
    return true;
}

CChangeTracker::Entry& CChangeTracker::Touch(const Station& station, bool& created)
{
    auto it = m_entries.find(station);
    created = it == m_entries.end();
    if (!created) {
        // Pinned entries are not in m_byAge. splice moves the others to the front without
        // invalidating their age iterator.
        if (!it->second.pinned)
            m_byAge.splice(m_byAge.begin(), m_byAge, it->second.age);
        return it->second;
    }
    // Evicts before inserting. When every station is pinned, m_byAge is empty, nothing is evicted,
    // and the map grows past the bound.
    if (m_entries.size() >= m_maxAddresses && !m_byAge.empty()) {
        // The longest unseen station that was never the gateway makes room.
        const Station oldest = m_byAge.back();
        m_byAge.pop_back();
        // The evicted station's MAC link is removed while its entry still exists.
        Unlink(oldest, m_entries[oldest].history.mac);
        m_entries.erase(oldest);
    }
    Entry& entry = m_entries[station];
    // A gateway that was marked before its entry existed is created pinned.
    if (m_gateways.count(station)) {
        entry.pinned = true;
    } else {
        m_byAge.push_front(station);
        entry.age = m_byAge.begin();
    }
    return entry;
}

void CChangeTracker::Pin(Entry& entry)
{
    if (entry.pinned)
        return;
    m_byAge.erase(entry.age);
    entry.pinned = true;
}

void CChangeTracker::SetGateway(std::uint32_t addr, int ifindex)
{
    // Address 0 turns off IsGateway and shared detection for IPv4, but stations already marked
    // stay pinned.
    m_gateway = {addr, ifindex};
    if (addr != 0)
        MarkGateway(m_gateway);
}

void CChangeTracker::SetRouter6(const qv::IpAddress& addr, int ifindex, bool router, bool route)
{
    const Station station{addr, ifindex};
    // A station that stops being a router leaves m_routers6 but stays pinned and counted.
    if (!router) {
        m_routers6.erase(station);
        return;
    }
    // The route's own next hop is pinned whatever a flood has taken.
    MarkGateway(station, route);
    // MarkGateway may have refused the station at the bound; only a pinned station becomes a
    // router.
    if (m_gateways.count(station))
        m_routers6.insert(station);
}

void CChangeTracker::ClearRouters6()
{
    m_routers6.clear();
}

void CChangeTracker::Unlink(const Station& station, const Mac& mac)
{
    // IPv6 stations never enter m_byMac. An owner list emptied here has its key removed.
    if (station.addr.IsV6())
        return;
    auto it = m_byMac.find(mac);
    if (it == m_byMac.end())
        return;
    std::erase(it->second, station);
    if (it->second.empty())
        m_byMac.erase(it);
}

void CChangeTracker::AddOwner(std::vector<Station>& owners, const Station& station)
{
    if (std::find(owners.begin(), owners.end(), station) == owners.end())
        owners.push_back(station);
}

void CChangeTracker::Remember(const Station& station, const Mac& mac)
{
    if (!station.addr.IsV6())
        AddOwner(m_byMac[mac], station);
}

// Records a MAC without raising an event. An existing station's old MAC link is removed first so
// that m_byMac does not keep it.
void CChangeTracker::Baseline(const qv::IpAddress& addr, const Mac& mac, int ifindex)
{
    const Station station{addr, ifindex};
    bool created = false;
    Entry& entry = Touch(station, created);
    if (!created)
        Unlink(station, entry.history.mac);
    entry.history.mac = mac;
    entry.history.since = entry.history.lastSeen = Clock::now();
    entry.history.ifindex = ifindex;
    Remember(station, mac);
}

void CChangeTracker::Restore(const qv::IpAddress& addr, const History& history, bool wasGateway)
{
    const Station station{addr, history.ifindex};
    // Marked before Touch so that the entry is created pinned instead of being placed in m_byAge.
    if (wasGateway)
        MarkGateway(station);
    bool created = false;
    Entry& entry = Touch(station, created);
    if (!created)
        Unlink(station, entry.history.mac);
    entry.history = history;
    entry.history.changed = false;
    Remember(station, history.mac);
}

void CChangeTracker::KeepAside(KeptAside kept)
{
    // Bounded as the stations are: the newest kept.
    if (m_keptAside.size() >= m_maxAddresses)
        m_keptAside.erase(m_keptAside.begin());
    kept.history.changed = false;
    m_keptAside.push_back(std::move(kept));
}

void CChangeTracker::Observe(const qv::IpAddress& addr, const Mac& mac, std::vector<Event>& events,
                             int ifindex)
{
    const Clock::time_point now = Clock::now();
    const Station station{addr, ifindex};
    bool created = false;
    Entry& entry = Touch(station, created);
    History& history = entry.history;
    // A new entry takes over a kept-aside history for its address, so the MAC is compared against
    // that history and not reported as new.
    if (created && !m_keptAside.empty() && TakeKeptAside(station, entry))
        created = false;
    if (created) {
        history.mac = mac;
        history.since = history.lastSeen = now;
        history.ifindex = ifindex;
        events.push_back({Kind::New, addr, mac, {}, {}, now, ifindex});
    } else if (history.mac != mac) {
        // A return to the MAC held just before is a flip-flop: A→B→A gives changed, then
        // flip-flop. Any change on the gateway is reported as gateway-changed instead.
        const bool back = history.hasPrevious && history.previous == mac;
        Kind kind = back ? Kind::FlipFlop : Kind::Changed;
        if (IsGateway(station))
            kind = Kind::GatewayChanged;
        events.push_back({kind, addr, mac, history.mac, {}, now, ifindex});
        // The current MAC and its times become the previous ones before the new MAC is set.
        Unlink(station, history.mac);
        history.previous = history.mac;
        history.previousSince = history.since;
        history.previousLastSeen = history.lastSeen;
        history.hasPrevious = true;
        history.mac = mac;
        history.since = history.lastSeen = now;
        history.changed = true;
    } else {
        // The same MAC only refreshes lastSeen and returns before the sharing check.
        history.lastSeen = now;
        return; // the same MAC again: nothing new
    }

    if (addr.IsV6())
        return;
    // Read before this station is added, so the station never finds itself among the owners.
    auto& owners = m_byMac[mac];
    // One MAC now answering, on one link, for the gateway and for another address.
    const bool gatewayHere =
        m_gateway.addr.V4() != 0 && (m_gateway.ifindex == 0 || m_gateway.ifindex == ifindex);
    if (gatewayHere && !owners.empty()) {
        const Station gatewayStation{m_gateway.addr, ifindex};
        const History* gateway = Find(m_gateway.addr, ifindex);
        // The gateway's previous MAC when it has one, otherwise the MAC just seen.
        const Mac gatewayBefore = gateway && gateway->hasPrevious ? gateway->previous : mac;
        // When the gateway itself takes a MAC, only the first other owner on this link is
        // reported. When another station takes the gateway's MAC, that station is reported.
        if (station == gatewayStation) {
            for (const Station& other : owners)
                if (other.ifindex == ifindex && other.addr != m_gateway.addr) {
                    events.push_back(
                        {Kind::Shared, m_gateway.addr, mac, gatewayBefore, other.addr, now, ifindex});
                    break;
                }
        } else if (std::find(owners.begin(), owners.end(), gatewayStation) != owners.end()) {
            events.push_back({Kind::Shared, m_gateway.addr, mac, gatewayBefore, addr, now, ifindex});
        }
    }
    AddOwner(owners, station);
}

// The exact station is tried first. With ifindex 0, any interface with the address matches, and
// the first one the map's iteration reaches is returned.
const CChangeTracker::History* CChangeTracker::Find(const qv::IpAddress& addr, int ifindex) const
{
    if (const auto it = m_entries.find({addr, ifindex}); it != m_entries.end())
        return &it->second.history;
    if (ifindex != 0)
        return nullptr;
    for (const auto& [station, entry] : m_entries)
        if (station.addr == addr)
            return &entry.history;
    return nullptr;
}
