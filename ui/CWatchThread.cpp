/*
 * Runs a CNeighbourWatcher on a thread of its own and hands its events to this object's thread,
 * where they go out as Changed signals. The shared Queue is the only state both threads touch,
 * under its lock. Start must succeed before events flow, and Stop cuts the queue off from the
 * owner before it ends and joins the thread.
 */
#include "ui/CWatchThread.h"

#include "platform/ThreadPriority.h"

#include "arp/CNeighbourWatcher.h"

#include <mutex>
#include <vector>

// Events from the watcher's thread, taken on the owner's.
struct CWatchThread::Queue
{
    std::mutex lock;
    // Set to null by Stop, so events that arrive later are dropped instead of being posted to an
    // object that is going away.
    CWatchThread* owner = nullptr;
    std::vector<CChangeTracker::Event> events;
    // True while a TakeEvents call is queued, so three events before it runs give one call that
    // emits three signals.
    bool wakePending = false;
};

CWatchThread::CWatchThread(INetworkServices& net, QObject* parent)
    : QObject(parent), m_net(net), m_pQueue(std::make_shared<Queue>())
{
    m_pQueue->owner = this;
}

CWatchThread::~CWatchThread()
{
    Stop();
}

bool CWatchThread::Start()
{
    m_pSource = qv::OpenNeighbourSource(m_net);
    if (!m_pSource)
        return false;
    // The lambda holds its own share of the queue, which keeps it alive even if the thread
    // outlives this object's pointer to it.
    m_thread = std::thread([queue = m_pQueue, source = m_pSource.get()] {
        qv::LowerThreadPriority();
        CNeighbourWatcher watcher;
        watcher.Run(*source, [&](const CChangeTracker::Event& event) {
            std::lock_guard<std::mutex> guard(queue->lock);
            if (queue->owner == nullptr)
                return;
            queue->events.push_back(event);
            if (!queue->wakePending) {
                queue->wakePending = true;
                // By name: a functor crossing threads looks like a race to TSan.
                QMetaObject::invokeMethod(queue->owner, "TakeEvents", Qt::QueuedConnection);
            }
        });
    });
    return true;
}

void CWatchThread::Stop()
{
    {
        std::lock_guard<std::mutex> guard(m_pQueue->lock);
        m_pQueue->owner = nullptr;
    }
    // Without a source, Start failed or Stop already ran, as when the destructor follows an
    // explicit Stop.
    if (!m_pSource)
        return;
    // This ends the watcher's Run, so the join below can return.
    m_pSource->Stop();
    if (m_thread.joinable())
        m_thread.join();
    m_pSource.reset();
}

void CWatchThread::TakeEvents()
{
    std::vector<CChangeTracker::Event> events;
    {
        std::lock_guard<std::mutex> guard(m_pQueue->lock);
        events.swap(m_pQueue->events);
        // Cleared under the same lock as the swap, so an event pushed after it posts a fresh call.
        m_pQueue->wakePending = false;
    }
    for (const CChangeTracker::Event& event : events)
        emit Changed(event);
}
