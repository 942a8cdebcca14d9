/*
 * Queues list changes posted from a worker thread and applies them, in order, on the list's
 * thread. Post appends each change under m_lock and sends a single queued call to the receiver's
 * Apply while no wake-up is pending. The receiver's callback runs ApplyQueued, which takes the
 * whole queue and runs it outside the lock. Attach must come before any Post, because Post drops
 * changes while the receiver is null. Detach clears the list, the receiver and anything still
 * queued.
 */
#include "ui/CListSink.h"

#include "ui/CArpListCtrl.h"
#include "ui/CListChangeReceiver.h"

#include <QMetaObject>

CListSink::CListSink(CArpListCtrl* list) : m_pList(list) {}

void CListSink::Attach()
{
    // A child of the list: it goes with the list, on the list's thread.
    auto* receiver = new CListChangeReceiver(
        [sink = weak_from_this()] {
            // The receiver keeps only a weak reference, so a sink that has already been destroyed
            // is skipped instead of called.
            if (auto live = sink.lock())
                live->ApplyQueued();
        },
        m_pList);
    // The receiver is built outside the lock; only publishing it is guarded, because Post reads it
    // under the same lock.
    std::lock_guard<std::mutex> guard(m_lock);
    m_pReceiver = receiver;
}

void CListSink::Post(Change change)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_pList == nullptr || m_pReceiver == nullptr)
        return;
    m_changes.push_back(std::move(change));
    // One pending wake-up covers any number of posts. For example, three posts made before the
    // list's thread runs queue three changes but only one Apply call.
    if (!m_bWakePending) {
        m_bWakePending = true;
        // Only a wake-up crosses threads through Qt; the changes themselves
        // stay in this queue under this lock.
        QMetaObject::invokeMethod(m_pReceiver, "Apply", Qt::QueuedConnection);
    }
}

void CListSink::ApplyQueued()
{
    std::deque<Change> changes;
    CArpListCtrl* list = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Swapping takes everything queued and clears the flag in one locked step, so a Post that
        // comes after this schedules a fresh wake-up instead of being stranded.
        changes.swap(m_changes);
        m_bWakePending = false;
        list = m_pList;
    }
    if (list == nullptr)
        return;
    // Changes run outside the lock, so a worker posting in the meantime is not held up by the
    // list's work.
    for (Change& change : changes)
        change(*list);
}

void CListSink::ReplaceRows(std::vector<ArpRowText> rows)
{
    Post([rows = std::move(rows)](CArpListCtrl& list) mutable { list.ReplaceRows(std::move(rows)); });
}

void CListSink::SetDnsName(const std::string& ipText, const std::string& name, qv::NameSource source)
{
    Post([ip = QString::fromStdString(ipText), value = QString::fromStdString(name),
          source](CArpListCtrl& list) { list.SetDnsName(ip, value, source); });
}

void CListSink::PassFinished(int result)
{
    Post([result](CArpListCtrl& list) { emit list.PassApplied(result); });
}

void CListSink::Detach()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_pList = nullptr;
    m_pReceiver = nullptr;
    m_changes.clear();
}
