/*
 * Accumulates per-kind event counts and last times from Count, plus the resync, sweep and
 * neighbour figures the watch sets, and renders them all as one block of metric text. Each family
 * gets a HELP and a TYPE header line; some samples appear only once there is data for them, while
 * the heartbeat at now is always written.
 */
#include "arp/CWatchMetrics.h"

#include "platform/AddressText.h"
#include "oui/OuiKey.h"

#include <cstdio>

namespace {

double Seconds(CChangeTracker::Clock::time_point when)
{
    // Seconds since the clock's epoch, with fractions kept.
    return std::chrono::duration<double>(when.time_since_epoch()).count();
}

std::string Number(double value)
{
    char text[32];
    // Three decimals, so 1.23456 becomes "1.235"; timestamps keep millisecond precision.
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

} // namespace

void CWatchMetrics::Count(const CChangeTracker::Event& event)
{
    // event.kind must be below kKinds, or it indexes past both arrays.
    const auto kind = static_cast<std::size_t>(event.kind);
    ++m_counts[kind];
    // Overwritten each time, so this holds the time of the last event of its kind that was
    // counted.
    m_lastSeconds[kind] = Seconds(event.when);
}

std::string CWatchMetrics::Text(const CChangeTracker& tracker, CChangeTracker::Clock::time_point now) const
{
    std::string text;
    text += "# HELP quorvane_neighbours Entries of the neighbour table by family and type.\n"
            "# TYPE quorvane_neighbours gauge\n";
    // One sample per family and type pair, in the map's sorted order; an empty map gives the
    // headers alone.
    for (const auto& [key, count] : m_neighbours)
        text += "quorvane_neighbours{family=\"" + key.first + "\",type=\"" + key.second + "\"} " +
                std::to_string(count) + "\n";
    text += "# HELP quorvane_events_total Events the watch reported since it started.\n"
            "# TYPE quorvane_events_total counter\n";
    // Every kind is written, zero counts included, so each series exists from the start.
    for (int k = 0; k < kKinds; ++k)
        text += std::string("quorvane_events_total{event=\"") +
                CChangeTracker::KindName(static_cast<CChangeTracker::Kind>(k)) + "\"} " +
                std::to_string(m_counts[k]) + "\n";
    text += "# HELP quorvane_last_event_timestamp_seconds When the watch last reported each event.\n"
            "# TYPE quorvane_last_event_timestamp_seconds gauge\n";
    // A kind never seen has no timestamp, so its sample is left out rather than written as 0.
    for (int k = 0; k < kKinds; ++k)
        if (m_counts[k] > 0)
            text += std::string("quorvane_last_event_timestamp_seconds{event=\"") +
                    CChangeTracker::KindName(static_cast<CChangeTracker::Kind>(k)) + "\"} " +
                    Number(m_lastSeconds[k]) + "\n";
    text += "# HELP quorvane_watch_resyncs_total Times the watch read the whole table again after a loss.\n"
            "# TYPE quorvane_watch_resyncs_total counter\n"
            "quorvane_watch_resyncs_total " +
            std::to_string(m_nResyncs) + "\n";
    // m_lastSweep stays 0 until SetSweep, so both sweep families are absent until the first sweep.
    if (m_lastSweep > 0)
        text +=
            "# HELP quorvane_last_sweep_timestamp_seconds When the watch's last sweep of the link ended.\n"
            "# TYPE quorvane_last_sweep_timestamp_seconds gauge\n"
            "quorvane_last_sweep_timestamp_seconds " +
            Number(m_lastSweep) +
            "\n"
            "# HELP quorvane_last_sweep_answers Stations that answered the watch's last sweep.\n"
            "# TYPE quorvane_last_sweep_answers gauge\n"
            "quorvane_last_sweep_answers " +
            std::to_string(m_nSweepAnswers) + "\n";
    text += "# HELP quorvane_gateway_info The default gateway and its MAC address now.\n"
            "# TYPE quorvane_gateway_info gauge\n";
    // Written only when the tracker has an IPv4 gateway and holds a station for it on the
    // gateway's interface; otherwise only the headers appear.
    if (const std::uint32_t gateway = tracker.Gateway())
        if (const CChangeTracker::History* history = tracker.Find(gateway, tracker.GatewayInterface()))
            text += "quorvane_gateway_info{family=\"inet\",ip=\"" + qv::InetNtoa(gateway) + "\",mac=\"" +
                    qv::MakeMacText(history->mac.data()) + "\"} 1\n";
    // The heartbeat uses the caller's now, so a reader can tell a stale file from a quiet network.
    text += "# HELP quorvane_watch_heartbeat_timestamp_seconds When the watch last wrote this file.\n"
            "# TYPE quorvane_watch_heartbeat_timestamp_seconds gauge\n"
            "quorvane_watch_heartbeat_timestamp_seconds " +
            Number(Seconds(now)) + "\n";
    return text;
}
