/*
 * Runs one user-started sweep per window through a CSweeper and turns its progress and end into
 * ScanText's texts. Toggle either stops the sweep under way or replaces the sweeper with a new one
 * whose callbacks forward to the caller's Hooks; Running and Stop only ask the current sweeper, if
 * there is one.
 */
#include "arp/CWindowScan.h"

#include "arp/ScanText.h"

CWindowScan::CWindowScan(std::shared_ptr<INetworkServices> net, qv::Translate translate)
    : m_net(std::move(net)), m_translate(std::move(translate))
{
}

CWindowScan::~CWindowScan()
{
    Stop();
}

bool CWindowScan::Running() const
{
    return m_sweeper && m_sweeper->Running();
}

void CWindowScan::Stop()
{
    if (m_sweeper)
        m_sweeper->Stop();
}

std::string CWindowScan::Toggle(Hooks hooks)
{
    // A second Toggle while running ends the sweep; without network services nothing can start;
    // either way the caller gets empty text.
    if (Running() || !m_net) {
        Stop();
        return std::string();
    }
    // The last sweep's thread is joined before its sweeper is replaced; the new
    // sweeper is in place before its thread can call back.
    Stop();
    // All three callbacks share one Hooks; show is called unchecked, so the caller must set it,
    // while answered may be empty.
    auto shared = std::make_shared<Hooks>(std::move(hooks));
    CSweeper::Options once;
    once.answered = [shared](std::uint32_t) {
        if (shared->answered)
            shared->answered();
    };
    const qv::Translate& translate = m_translate;
    once.progress = [shared, &translate](std::uint32_t asked, std::uint32_t total, std::uint32_t answers,
                                         int) {
        shared->show(qv::ScanProgressText(asked, total, answers, translate), false);
    };
    // Reads m_sweeper through this, so it relies on m_sweeper being assigned below before Start
    // lets the thread run.
    once.finished = [this, shared, &translate] {
        const CSweeper::Last last = m_sweeper->LastSweep();
        shared->show(qv::ScanEndText(static_cast<std::uint32_t>(last.answers), last.problem, translate),
                     true);
    };
    m_sweeper = std::make_unique<CSweeper>(*m_net, std::move(once));
    m_sweeper->Start();
    return qv::ScanStartText(translate);
}
