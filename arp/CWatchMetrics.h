#pragma once

#include "arp/CChangeTracker.h"

#include <array>
#include <map>
#include <string>

// What the watch tells a fleet's monitoring, in Prometheus' text format for
// node_exporter's textfile collector: counts, never a series per station.
class CWatchMetrics
{
public:
    void Count(const CChangeTracker::Event& event);
    void SetResyncs(int resyncs) { m_nResyncs = resyncs; }
    // When the watch's own last sweep ended (seconds since the epoch) and
    // how many stations answered it; not written before the first.
    void SetSweep(double endedSeconds, int answers)
    {
        m_lastSweep = endedSeconds;
        m_nSweepAnswers = answers;
    }
    // Entries of the neighbour table now, by family ("inet", "inet6") and
    // the list's type text.
    using Neighbours = std::map<std::pair<std::string, std::string>, int>;
    void SetNeighbours(Neighbours byType) { m_neighbours = std::move(byType); }

    // The whole text, with the gateway tracker has now and a heartbeat at now.
    std::string Text(const CChangeTracker& tracker, CChangeTracker::Clock::time_point now) const;

private:
    static constexpr int kKinds = 5;
    std::array<long long, kKinds> m_counts{};
    std::array<double, kKinds> m_lastSeconds{};
    int m_nResyncs = 0;
    double m_lastSweep = 0;
    int m_nSweepAnswers = 0;
    Neighbours m_neighbours;
};
