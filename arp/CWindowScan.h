#pragma once

#include "arp/CSweeper.h"
#include "arp/Translate.h"

#include <functional>
#include <memory>
#include <string>

class INetworkServices;

// A window's sweep, started and stopped by its user: one at a time, its
// progress and end told as the texts the window shows where the filter's
// count stands.
class CWindowScan
{
public:
    // On the sweep's thread: the window posts each on to its own.
    struct Hooks
    {
        std::function<void(std::string text, bool ended)> show;
        std::function<void()> answered; // a station answered: the list may read the table again
    };

    CWindowScan(std::shared_ptr<INetworkServices> net, qv::Translate translate);
    ~CWindowScan();
    CWindowScan(const CWindowScan&) = delete;
    CWindowScan& operator=(const CWindowScan&) = delete;

    // Stops the sweep under way (empty result), or starts one and gives the
    // text to show at once.
    std::string Toggle(Hooks hooks);
    void Stop();
    bool Running() const;

private:
    std::shared_ptr<INetworkServices> m_net;
    const qv::Translate m_translate;
    std::unique_ptr<CSweeper> m_sweeper;
};
