#pragma once

#include "platform/IpAddress.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Remembers, for this run only, which MAC address each station (an IPv4 or
// IPv6 address on one link: the same address on two links is two stations)
// had, and tells what a new observation means: a new station, a changed
// address, a flip-flop back to the one before, a gateway's address changing,
// or the IPv4 gateway's MAC answering for another IPv4 address too. (An IPv6
// host answers for several addresses with one MAC: link-local, global,
// temporary. So does a router for both families. Neither is a sign.)
class CChangeTracker
{
public:
    using Mac = std::array<std::uint8_t, 6>;
    using Clock = std::chrono::system_clock;

    enum class Kind { New, Changed, FlipFlop, GatewayChanged, Shared };

    // An address on a link; ifindex 0 when the link is not known.
    struct Station
    {
        qv::IpAddress addr;
        int ifindex = 0;
        bool operator==(const Station& other) const = default;
    };

    struct Event
    {
        Kind kind;
        qv::IpAddress addr;  // the gateway's for Shared
        Mac mac;             // the address's MAC now
        Mac oldMac{};        // the one before (Shared: the gateway's before; none for New)
        qv::IpAddress other; // Shared: the other address with this MAC
        Clock::time_point when;
        int ifindex = 0; // the link of addr
    };

    // The last two MACs of one address and when each was first and last seen.
    struct History
    {
        Mac mac{};
        Clock::time_point since;
        Clock::time_point lastSeen;
        bool hasPrevious = false;
        Mac previous{};
        Clock::time_point previousSince;
        Clock::time_point previousLastSeen;
        bool changed = false; // its MAC changed in this run
        int ifindex = 0;      // the interface it was last seen on, 0 when not known
    };

    // A remembered station whose interface is gone (renamed, unplugged):
    // kept aside, and taken up by the first station seen at its address.
    struct KeptAside
    {
        qv::IpAddress addr;
        std::string interfaceName; // empty when the state named none
        History history;
        bool gateway = false;
    };

    // At most this many IPv6 routers are pinned: forged advertisements
    // must not pin without bound what the eviction would let go.
    static constexpr std::size_t kMaxPinnedRouters6 = 256;

    explicit CChangeTracker(std::size_t maxAddresses = 65536);

    // The table as first dumped: remembered, no events.
    void Baseline(const qv::IpAddress& addr, const Mac& mac, int ifindex = 0);

    // One entry as the kernel now has it; appends what it means to events.
    void Observe(const qv::IpAddress& addr, const Mac& mac, std::vector<Event>& events, int ifindex = 0);

    // What an earlier run remembered of a station (its link in
    // history.ifindex), as if this run had seen it; wasGateway keeps it as
    // a gateway for eviction.
    void Restore(const qv::IpAddress& addr, const History& history, bool wasGateway);
    // One whose interface is not there now.
    void KeepAside(KeptAside kept);

    // Whether a station is or was the gateway in this run (or a remembered one).
    bool WasGateway(const Station& station) const { return m_gateways.count(station) != 0; }

    // Every station remembered.
    template <typename Visit> void ForEach(Visit&& visit) const
    {
        for (const auto& [station, entry] : m_entries)
            visit(station, entry.history);
    }
    const std::vector<KeptAside>& KeptAsideStations() const { return m_keptAside; }

    // The default gateway: the default route's next hop (network order) on
    // the route's interface; 0 when there is none, ifindex 0 for any link.
    // A station that is or was the gateway is never evicted: a flood of
    // other senders must not make its next change look new.
    void SetGateway(std::uint32_t addr, int ifindex = 0);
    std::uint32_t Gateway() const { return m_gateway.addr.V4(); }
    int GatewayInterface() const { return m_gateway.ifindex; }

    // The IPv6 routers now: the default route's next hop (route true) and
    // the entries the kernel flags as routers. A change of their MAC is a
    // gateway's.
    void SetRouter6(const qv::IpAddress& addr, int ifindex, bool router, bool route = false);
    void ClearRouters6();

    // The station of addr on ifindex; ifindex 0 finds it on any link.
    const History* Find(const qv::IpAddress& addr, int ifindex = 0) const;
    std::size_t Size() const { return m_entries.size() + m_keptAside.size(); }

    static const char* KindName(Kind kind);

private:
    struct Entry
    {
        History history;
        std::list<Station>::iterator age; // position in m_byAge, newest first
        bool pinned = false;              // a gateway: not in m_byAge
    };
    bool IsGateway(const Station& station) const;
    void MarkGateway(const Station& station, bool route = false);
    void Pin(Entry& entry);
    Entry& Touch(const Station& station, bool& created);
    // Whether a kept-aside station at its address gave entry its history.
    bool TakeKeptAside(const Station& station, Entry& entry);
    void Unlink(const Station& station, const Mac& mac);
    void Remember(const Station& station, const Mac& mac);
    static void AddOwner(std::vector<Station>& owners, const Station& station);

    struct MacHash
    {
        std::size_t operator()(const Mac& mac) const;
    };
    struct StationHash
    {
        std::size_t operator()(const Station& station) const;
    };

    std::size_t m_maxAddresses;
    Station m_gateway;
    std::unordered_set<Station, StationHash> m_gateways; // every station that has been a gateway
    std::size_t m_nPinnedRouters6 = 0;
    std::unordered_set<Station, StationHash> m_routers6;
    std::unordered_map<Station, Entry, StationHash> m_entries;
    std::list<Station> m_byAge; // only stations that may be evicted
    std::vector<KeptAside> m_keptAside;
    // Which IPv4 stations each MAC answers for now, to see one shared with the
    // gateway; mostly one, so a vector rather than a set of its own each.
    std::unordered_map<Mac, std::vector<Station>, MacHash> m_byMac;
};
