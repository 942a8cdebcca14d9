#pragma once

#include "platform/INetworkServices.h"
#include "platform/IpAddress.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Names of addresses, looked up concurrently on a pool of threads so that no
// caller waits on a slow name server or a silent device. Each address is
// asked of reverse DNS (the system resolver: /etc/hosts, resolv.conf's
// servers, timeout and attempts), of the device over multicast DNS and, for
// IPv4, over NetBIOS, all at once; a DNS name is preferred, then mDNS's,
// then NetBIOS's.
class CNameResolver
{
public:
    // What the list shows for an address: its name and where it came from,
    // or the address's own text with source None.
    struct Name
    {
        std::string text;
        qv::NameSource source = qv::NameSource::None;

        bool operator==(const Name&) const = default;
    };

    // Called on a pool thread whenever what addr shows changes; the last call
    // for an address carries what Known gives.
    using Answer = std::function<void(const qv::IpAddress& addr, const Name& name)>;

    static constexpr std::size_t kMaxInFlight = 512;

    // A name learned is asked again only after refresh has passed.
    static constexpr std::chrono::minutes kRefresh{5};

    explicit CNameResolver(std::shared_ptr<INetworkServices> net, std::size_t maxInFlight = kMaxInFlight,
                           std::chrono::milliseconds refresh = kRefresh);
    ~CNameResolver();

    CNameResolver(const CNameResolver&) = delete;
    CNameResolver& operator=(const CNameResolver&) = delete;

    // Where answers go; set before the first Request.
    void SetAnswer(Answer answer);

    // Queues a lookup of addr unless one is already queued or under way, or
    // its name was learned less than the refresh time ago.
    void Request(const qv::IpAddress& addr);
    // The same for a whole list at once: one batch of the devices' questions.
    void Request(const std::vector<qv::IpAddress>& addresses);

    // What the last answer for addr gave in this run, if any came.
    std::optional<Name> Known(const qv::IpAddress& addr) const;

    // What row i of a list shows: the name of addresses[i], else the name of
    // the row lenders[i] (as NameLenders gives), else its IP text.
    Name Shown(const std::vector<qv::IpAddress>& addresses, const std::vector<std::size_t>& lenders,
               std::size_t i) const;

    // Waits until nothing is pending or bound has passed; true when idle.
    bool WaitIdle(std::chrono::milliseconds bound) const;

    // Drops what is queued and every answer still to come. Threads inside a
    // lookup are not waited for: they end on their own, holding only what
    // they share ownership of.
    void Stop();

    struct State;

private:
    std::shared_ptr<State> m_state;
};
