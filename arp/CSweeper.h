#pragma once

#include "platform/Sweep.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class INetworkServices;

// Sweeps every interface's subnets on a thread of its own, once or now and
// then, and lets the kernel resolve each station that answered, so that
// whatever reads the kernel's table sees the stations that never talk to
// this machine.
class CSweeper
{
public:
    struct Options
    {
        std::chrono::seconds every{0}; // 0: one sweep
        int rate = qv::kDefaultSweepRate;
        // On the sweeping thread: each station as it answers (after the
        // kernel was asked to resolve it), and the progress.
        std::function<void(std::uint32_t ip)> answered;
        std::function<void(std::uint32_t asked, std::uint32_t total, std::uint32_t answers, int leftMs)>
            progress;
        std::function<void()> finished; // after each sweep
    };

    CSweeper(INetworkServices& net, Options options);
    ~CSweeper();
    CSweeper(const CSweeper&) = delete;
    CSweeper& operator=(const CSweeper&) = delete;

    // The first sweep at once.
    void Start();
    // Ends the sweep under way and any to come; waits for the thread.
    void Stop();
    bool Running() const { return m_running; }

    struct Last
    {
        double endedSeconds = 0; // since the epoch; 0 before the first
        int answers = 0;
        bool stopped = false;
        std::string problem; // why it could not run, empty when it did
    };
    Last LastSweep() const;

private:
    void Run();
    void SweepOnce();

    INetworkServices& m_net;
    const Options m_options;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    Last m_last;
    std::thread m_thread;
};
