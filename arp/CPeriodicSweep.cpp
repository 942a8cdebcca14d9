/*
 * Runs a sweep of each interface's subnets on its own thread, once at Start and then once each
 * period, until destruction. SweepOnce collects the addresses that answered or echoed, asks the
 * network services to touch each one after all subnets are done, and records when it ended, how
 * many answers came and the problem under m_lock for LastSweep. m_stop both ends the wait between
 * sweeps and is handed to Sweep so that a sweep under way can end.
 */
#include "arp/CPeriodicSweep.h"

#include "platform/INetworkServices.h"

#include <algorithm>
#include <vector>

CPeriodicSweep::CPeriodicSweep(INetworkServices& net, std::chrono::seconds every, int rate)
    : m_net(net), m_every(every), m_nRate(rate)
{
}

CPeriodicSweep::~CPeriodicSweep()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Set under the lock the waiter holds, so the thread cannot check the predicate, miss this
        // change and then sleep a whole period.
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CPeriodicSweep::Start()
{
    // Must be called at most once; the destructor joins this thread.
    m_thread = std::thread([this] { Run(); });
}

CPeriodicSweep::Last CPeriodicSweep::LastSweep() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_last;
}

void CPeriodicSweep::Run()
{
    for (;;) {
        SweepOnce();
        std::unique_lock<std::mutex> guard(m_lock);
        // With a predicate, wait_for returns true only once m_stop is set, which ends the thread;
        // false means the period passed and another sweep starts.
        if (m_wake.wait_for(guard, m_every, [this] { return m_stop.load(); }))
            return;
    }
}

void CPeriodicSweep::SweepOnce()
{
    std::vector<qv::SweepSubnet> subnets;
    std::string problem;
    int answers = 0;
    std::vector<qv::IpAddress> touched;
    // Keeps each address once, in first-seen order, however often it answers.
    const auto touch = [&](const qv::IpAddress& addr) {
        if (std::find(touched.begin(), touched.end(), addr) == touched.end())
            touched.push_back(addr);
    };
    if (m_net.FindSweepSubnets("", subnets, problem)) {
        qv::SweepCallbacks callbacks;
        callbacks.stop = &m_stop;
        callbacks.answer = [&](std::uint32_t ip, const std::uint8_t(&)[6]) {
            ++answers;
            touch(qv::IpAddress(ip));
        };
        callbacks.echo = touch;
        for (const qv::SweepSubnet& subnet : subnets) {
            // Subnets over the bound are for a person to name a part of.
            if (subnet.HostCount() > qv::kMaxSweepAddresses)
                continue;
            std::string reason;
            const qv::SweepResult result = m_net.Sweep(subnet, m_nRate, callbacks, reason);
            // A stopped sweep returns at once: nothing is touched and m_last keeps the previous
            // sweep.
            if (result == qv::SweepResult::Stopped)
                return;
            // A later failing subnet replaces whatever problem held before, so only the last one
            // is kept.
            if (result != qv::SweepResult::Done)
                problem = subnet.Text() + ": " + reason;
        }
        // The kernel asks each station itself, and so holds it.
        for (const qv::IpAddress& addr : touched)
            m_net.Touch(addr);
    }
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::lock_guard<std::mutex> guard(m_lock);
    m_last = {now, answers, problem};
}
