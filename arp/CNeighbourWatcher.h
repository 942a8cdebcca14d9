#pragma once

#include "arp/CChangeTracker.h"
#include "platform/INeighbourSource.h"

#include <functional>

// Watches the system's neighbour table as it changes, on any system: the
// table read first is the baseline, then every change the source tells is
// compared with what was seen, and lost changes (an overrun) make it read
// the whole table again.
class CNeighbourWatcher
{
public:
    using Sink = std::function<void(const CChangeTracker::Event& event)>;

    struct Options
    {
        std::function<void()> ready; // after the baseline, on the watching thread
        std::size_t maxAddresses = 65536;
        // The tracker holds what an earlier run remembered: the first dump
        // is compared with it rather than taken as the baseline.
        bool restored = false;
        // Called on the watching thread after each batch of events and at
        // least once a second.
        std::function<void()> tick;
    };

    CNeighbourWatcher() : CNeighbourWatcher(Options()) {}
    explicit CNeighbourWatcher(Options options);

    // Watches until the source is stopped; sink gets each event as it is
    // seen. False when the table cannot be watched.
    bool Run(qv::INeighbourSource& source, const Sink& sink);

    const CChangeTracker& Tracker() const { return m_tracker; }
    CChangeTracker& Tracker() { return m_tracker; }
    void SetRestored(bool restored) { m_options.restored = restored; }
    void SetTick(std::function<void()> tick) { m_options.tick = std::move(tick); }
    void SetReady(std::function<void()> ready) { m_options.ready = std::move(ready); }
    int Resyncs() const { return m_nResyncs; }

private:
    bool ReadTable(qv::INeighbourSource& source, bool baseline, const Sink& sink);
    void ReadRoutes(qv::INeighbourSource& source);
    void Observe(const qv::Neighbour& entry, bool baseline, std::vector<CChangeTracker::Event>& events);

    Options m_options;
    CChangeTracker m_tracker;
    int m_nResyncs = 0;
    qv::IpAddress m_route6; // the IPv6 default route's next hop, empty when none
    int m_route6Link = 0;   // and its interface
};
