/*
 * Runs sweeps of each interface's subnets on a thread of its own, once or each period from the
 * options, reporting through the option callbacks. Each new address is touched as soon as it
 * answers, and answered is called for it only that first time. Start and Stop can be repeated:
 * Start stops and joins any earlier thread first, and Stop ends both the wait and a sweep under
 * way through m_stop. Each sweep's end time, answer count, whether it was stopped and its last
 * problem are kept under m_lock for LastSweep.
 */
#include "arp/CSweeper.h"

#include "platform/INetworkServices.h"

#include <algorithm>
#include <vector>

CSweeper::CSweeper(INetworkServices& net, Options options) : m_net(net), m_options(std::move(options)) {}

CSweeper::~CSweeper()
{
    Stop();
}

void CSweeper::Start()
{
    // Any earlier thread must be joined before m_thread is assigned, since assigning to a joinable
    // std::thread terminates the program.
    Stop();
    // Cleared only after the old thread is gone, so that thread cannot see false and carry on.
    m_stop = false;
    m_running = true;
    m_thread = std::thread([this] { Run(); });
}

void CSweeper::Stop()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Set under the lock the waiter holds, so the change cannot fall between its predicate
        // check and its sleep.
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

CSweeper::Last CSweeper::LastSweep() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_last;
}

void CSweeper::Run()
{
    for (;;) {
        SweepOnce();
        if (m_options.finished)
            m_options.finished();
        std::unique_lock<std::mutex> guard(m_lock);
        // A period of zero or less gives a single sweep; otherwise the wait ends early, and the
        // loop with it, only when m_stop is set.
        if (m_options.every.count() <= 0 ||
            m_wake.wait_for(guard, m_options.every, [this] { return m_stop.load(); }))
            break;
    }
    m_running = false;
}

void CSweeper::SweepOnce()
{
    std::vector<qv::SweepSubnet> subnets;
    std::string problem;
    int answers = 0;
    bool stopped = false;
    std::vector<qv::IpAddress> touched;
    // The kernel asks each station itself, and so holds it.
    const auto touch = [&](const qv::IpAddress& addr) {
        // Returns whether addr was new, so answered fires once per station while answers counts
        // every reply.
        if (std::find(touched.begin(), touched.end(), addr) != touched.end())
            return false;
        touched.push_back(addr);
        m_net.Touch(addr);
        return true;
    };
    if (m_net.FindSweepSubnets("", subnets, problem)) {
        qv::SweepCallbacks callbacks;
        callbacks.stop = &m_stop;
        callbacks.answer = [&](std::uint32_t ip, const std::uint8_t(&)[6]) {
            ++answers;
            if (touch(qv::IpAddress(ip)) && m_options.answered)
                m_options.answered(ip);
        };
        callbacks.echo = [&](const qv::IpAddress& addr) { touch(addr); };
        callbacks.progress = m_options.progress;
        for (const qv::SweepSubnet& subnet : subnets) {
            // Subnets over the bound are for a person to name a part of.
            if (subnet.HostCount() > qv::kMaxSweepAddresses)
                continue;
            std::string reason;
            const qv::SweepResult result = m_net.Sweep(subnet, m_options.rate, callbacks, reason);
            // A stop still records m_last below, with stopped set and the answers counted so far.
            if (result == qv::SweepResult::Stopped) {
                stopped = true;
                break;
            }
            // Only the last failing subnet's problem is kept; a permission failure gets its own
            // message built with reason.
            if (result == qv::SweepResult::NoPermission)
                problem = "no permission to send raw ARP requests: sudo setcap cap_net_raw+p " + reason;
            else if (result != qv::SweepResult::Done)
                problem = subnet.Text() + ": " + reason;
        }
    }
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::lock_guard<std::mutex> guard(m_lock);
    m_last = {now, answers, stopped, problem};
}
