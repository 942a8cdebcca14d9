#pragma once

#include "platform/Sweep.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class INetworkServices;

// Sweeps every interface's subnets now and then on a thread of its own and
// lets the kernel resolve each station that answered, so that a watch of
// the kernel's table sees the stations that never talk to this machine.
class CPeriodicSweep
{
public:
    CPeriodicSweep(INetworkServices& net, std::chrono::seconds every, int rate = qv::kDefaultSweepRate);
    ~CPeriodicSweep();
    CPeriodicSweep(const CPeriodicSweep&) = delete;
    CPeriodicSweep& operator=(const CPeriodicSweep&) = delete;

    // The first sweep at once, then one each period.
    void Start();

    struct Last
    {
        double endedSeconds = 0; // since the epoch; 0 before the first
        int answers = 0;
        std::string problem; // why the last one could not run, empty when it did
    };
    Last LastSweep() const;

private:
    void Run();
    void SweepOnce();

    INetworkServices& m_net;
    const std::chrono::seconds m_every;
    const int m_nRate;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    Last m_last;
    std::thread m_thread;
};
