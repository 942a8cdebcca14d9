// quorvane --watch on Linux: the kernel's neighbour announcements, ended by
// SIGINT or SIGTERM through a descriptor.
#include "app/WatchCommand.h"

#include "arp/ArpRowFormatter.h"
#include "arp/CNeighbourWatcher.h"
#include "platform/linux/NetlinkNeighbourSource.h"
#include "arp/CSweeper.h"
#include "arp/CWatchMetrics.h"
#include "arp/CWatchState.h"
#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/PlainText.h"
#include "platform/linux/Netlink.h"

#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <ostream>

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace qv {

namespace {

// State and metrics after changes at most once a second; the metrics also
// every minute, so a quiet LAN is told from a stopped watch.
class WatchFiles
{
public:
    // Holds options and err by reference, so both must outlive it. sweep is null when the watch
    // runs no sweeps, and each use checks for that.
    WatchFiles(const WatchOptions& options, std::ostream& err, const CSweeper* sweep)
        : m_options(options), m_err(err), m_sweep(sweep)
    {
    }

    // Only marks the state dirty; the write waits for a later Tick, which keeps writes to at most
    // one a second.
    void Changed() { m_dirty = true; }
    CWatchMetrics& Metrics() { return m_metrics; }

    // Writes when forced, on a metrics heartbeat, or when dirty and at least a second has passed
    // since the last write. For example, events 0.2 s and 0.7 s after a write both set dirty, and
    // a tick at 1.0 s writes them together.
    void Tick(const CNeighbourWatcher& watcher, bool force)
    {
        using namespace std::chrono;
        const auto now = steady_clock::now();
        // A sweep that ended since the last write is news for the metrics too.
        const bool swept = m_sweep && m_sweep->LastSweep().endedSeconds != m_sweepWritten;
        const bool heartbeat = m_options.metrics && (swept || now - m_lastMetrics >= minutes(1));
        if (!force && !heartbeat && !(m_dirty && now - m_lastWrite >= seconds(1)))
            return;
        // The state file is rewritten only for a change or for the final forced tick; a heartbeat
        // alone touches only the metrics.
        if (m_options.state && (m_dirty || force)) {
            std::string reason;
            if (!CWatchState(*m_options.state).Write(watcher.Tracker(), reason))
                m_err << "quorvane: cannot write " << QuoteForMessage(*m_options.state) << ": " << reason
                      << "\n";
        }
        if (m_options.metrics) {
            // If the dump fails, SetNeighbours is skipped and the earlier counts are not replaced.
            if (const auto rows = netlink::DumpNeighbours()) {
                CWatchMetrics::Neighbours byType;
                for (const Neighbour& row : *rows)
                    ++byType[{row.address.IsV6() ? "inet6" : "inet", TypeText(row.type)}];
                m_metrics.SetNeighbours(std::move(byType));
            }
            m_metrics.SetResyncs(watcher.Resyncs());
            if (m_sweep) {
                const CSweeper::Last last = m_sweep->LastSweep();
                m_metrics.SetSweep(last.endedSeconds, last.answers);
                // Recorded so the next Tick does not count the same sweep as news again.
                m_sweepWritten = last.endedSeconds;
            }
            std::string reason;
            if (!WriteFileAtomically(*m_options.metrics,
                                     m_metrics.Text(watcher.Tracker(), CChangeTracker::Clock::now()), reason))
                m_err << "quorvane: cannot write " << QuoteForMessage(*m_options.metrics) << ": " << reason
                      << "\n";
            m_lastMetrics = now;
        }
        // Both are reset after any write, including a heartbeat, so a heartbeat also restarts the
        // one-second spacing.
        m_dirty = false;
        m_lastWrite = now;
    }

private:
    const WatchOptions& m_options;
    std::ostream& m_err;
    const CSweeper* m_sweep;
    double m_sweepWritten = 0;
    CWatchMetrics m_metrics;
    bool m_dirty = false;
    std::chrono::steady_clock::time_point m_lastWrite{};
    std::chrono::steady_clock::time_point m_lastMetrics{};
};

} // namespace

// The state is restored and locked before any signal setup, so a refused file returns 2 with
// nothing to undo. The stop signals are blocked before signalfd so that they queue on the
// descriptor instead of taking their default action.
int Watch(INetworkServices& net, CVendorDatabase& vendors, const WatchOptions& options, std::ostream& out,
          std::ostream& err)
{
    CNeighbourWatcher::Options settings;
    CNeighbourWatcher watcher(settings);
    FileLock lock;
    const int restored = RestoreWatchState(options, watcher.Tracker(), lock, err);
    if (restored == 2)
        return 2;
    watcher.SetRestored(restored == 1);
    // SIGINT and SIGTERM end the watch through a descriptor, with status 0.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    if (::pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr) != 0) {
        err << "quorvane: cannot take SIGINT and SIGTERM\n";
        return 1;
    }
    // A failed signalfd (-1) is not reported here; it makes watched false below, so the watch ends
    // with status 1.
    const int stopFd = ::signalfd(-1, &stopSignals, SFD_CLOEXEC);
    LoadVendors(vendors, err);
    // The watch's own sweeps make the kernel hold stations that never talk to us.
    std::unique_ptr<CSweeper> sweep;
    // Only a positive --scan-every builds a sweeper; otherwise sweep stays null and no ready
    // callback is set.
    if (options.scanEvery > 0) {
        CSweeper::Options every;
        every.every = std::chrono::seconds(options.scanEvery);
        sweep = std::make_unique<CSweeper>(net, std::move(every));
    }
    WatchFiles files(options, err, sweep.get());
    if (sweep)
        watcher.SetReady([&] { sweep->Start(); });
    if (options.state || options.metrics)
        watcher.SetTick([&] { files.Tick(watcher, false); });
    NetlinkNeighbourSource source(0, stopFd);
    // The && order means Run is entered only with a valid descriptor and an open source, and both
    // failures give the same message.
    const bool watched =
        stopFd >= 0 && source.Ok() && watcher.Run(source, [&](const CChangeTracker::Event& event) {
            // Each event is flushed at once, then counted for the metrics and marked for the next
            // file write.
            out << (options.json ? WatchJson(event, vendors) : WatchLine(event, vendors)) << std::flush;
            files.Metrics().Count(event);
            files.Changed();
        });
    if (stopFd >= 0)
        ::close(stopFd);
    if (!watched) {
        err << "quorvane: cannot watch the neighbour table\n";
        return 1;
    }
    // A final forced tick writes the files even when the last change is less than a second old.
    files.Tick(watcher, true);
    return 0;
}

} // namespace qv
