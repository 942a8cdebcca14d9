#pragma once

#include "arp/CChangeTracker.h"
#include "platform/INeighbourSource.h"
#include "platform/INetworkServices.h"

#include <QObject>

#include <memory>
#include <thread>

// The neighbour watcher on a thread of its own; what it sees reaches this
// object's thread as Changed signals.
class CWatchThread : public QObject
{
    Q_OBJECT
public:
    // net: borrowed while it runs.
    explicit CWatchThread(INetworkServices& net, QObject* parent = nullptr);
    ~CWatchThread() override;

    // False when the table cannot be watched.
    bool Start();
    // Ends the watch at once: the watcher waits only on its source.
    void Stop();

    struct Queue;

signals:
    void Changed(const CChangeTracker::Event& event);

private:
    Q_INVOKABLE void TakeEvents();

    INetworkServices& m_net;
    std::shared_ptr<Queue> m_pQueue;
    std::unique_ptr<qv::INeighbourSource> m_pSource;
    std::thread m_thread;
};
