// quorvane --watch on Windows: the one watcher over the system's table,
// which its source reads again once a second.
#include "app/WatchCommand.h"

#include "arp/CWatchState.h"
#include "platform/FileLock.h"
#include "platform/AddressText.h"
#include "platform/INetworkServices.h"
#include "platform/PlainText.h"
#include "platform/SocketApi.h"
#include "arp/CNeighbourWatcher.h"
#include "platform/INeighbourSource.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <vector>

namespace qv {

namespace {

// The source that the console handler stops. The handler runs on a thread of its own, so this is
// set before the handler is installed and cleared after it is removed.
INeighbourSource* g_source = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD)
{
    // Ctrl+C, Ctrl+Break or the console closing: the watch ends with status 0.
    if (g_source)
        g_source->Stop();
    // TRUE claims the event, so the default handler does not end the process and Run can return
    // normally.
    return TRUE;
}

} // namespace

// The Linux-only options are rejected with 2 before the state file is touched or locked.
int Watch(INetworkServices& net, CVendorDatabase& vendors, const WatchOptions& options, std::ostream& out,
          std::ostream& err)
{
    if (options.metrics) {
        err << "quorvane: --metrics is for node_exporter, which this system does not run\n";
        return 2;
    }
    if (options.scanEvery > 0) {
        err << "quorvane: --scan-every is not supported on this system\n";
        return 2;
    }
    CNeighbourWatcher watcher;
    FileLock lock;
    const int restored = RestoreWatchState(options, watcher.Tracker(), lock, err);
    if (restored == 2)
        return 2;
    watcher.SetRestored(restored == 1);
    // Assigned before the handler is installed, so a Ctrl+C that arrives at once still finds the
    // source.
    const std::unique_ptr<INeighbourSource> source = OpenNeighbourSource(net);
    g_source = source.get();
    if (!source || !::SetConsoleCtrlHandler(OnConsoleEvent, TRUE)) {
        err << "quorvane: cannot take Ctrl+C\n";
        return 1;
    }
    LoadVendors(vendors, err);
    bool dirty = false;
    // dirty is cleared even when the write fails, so a failing file is tried again only after the
    // next event.
    const auto save = [&] {
        std::string reason;
        if (!CWatchState(*options.state).Write(watcher.Tracker(), reason))
            err << "quorvane: cannot write " << QuoteForMessage(*options.state) << ": " << reason << "\n";
        dirty = false;
    };
    // Without --state no tick is set, and dirty is set but never read.
    if (options.state)
        watcher.SetTick([&] {
            if (dirty)
                save();
        });
    const bool watched = watcher.Run(*source, [&](const CChangeTracker::Event& event) {
        out << (options.json ? WatchJson(event, vendors) : WatchLine(event, vendors)) << std::flush;
        dirty = true;
    });
    ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    g_source = nullptr;
    if (!watched) {
        err << "quorvane: cannot watch the neighbour table\n";
        return 1;
    }
    // A final save whether or not anything is dirty, so the file matches the tracker at exit.
    if (options.state)
        save();
    return 0;
}

} // namespace qv
