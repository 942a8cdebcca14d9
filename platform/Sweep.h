#pragma once

#include "platform/IpAddress.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

// One on-link IPv4 subnet to sweep: the interface, our address on it and
// the prefix (network order).
struct SweepSubnet
{
    int ifindex = 0;
    std::string interfaceName;
    std::uint32_t source = 0;
    std::uint32_t network = 0;
    int prefixLength = 0;

    // Host addresses in it (not the network's nor the broadcast address,
    // but for /31 and /32), ours left out.
    std::uint32_t HostCount() const;
    // Whether our own address is in it (and so not asked).
    bool HoldsSource() const;
    // The i-th host address asked (network order), ours skipped.
    std::uint32_t HostAt(std::uint32_t i) const;
    // The reverse: which of them ip is; false for an address not asked.
    bool IndexOf(std::uint32_t ip, std::uint32_t& index) const;
    std::string Text() const; // "192.168.1.0/24"
};

// Of links (each an up interface's own subnet, as the system lists them),
// those a sweep of target covers: an interface's name, an IPv4 prefix
// inside one of them (swept from that interface), or every one for an
// empty target; a subnet on two interfaces once. False with reason when
// target names none.
bool SelectSweepSubnets(const std::vector<SweepSubnet>& links, const std::string& target,
                        std::vector<SweepSubnet>& subnets, std::string& reason);

// A sweep is bounded whatever is asked of it.
inline constexpr std::uint32_t kMaxSweepAddresses = 4096;
inline constexpr int kDefaultSweepRate = 200;
inline constexpr int kMaxSweepRate = 500;
inline constexpr int kSweepTries = 2; // a retry only to the silent ones; never more than 3

struct SweepCallbacks
{
    // A station answered: its address (network order) and MAC.
    std::function<void(std::uint32_t ip, const std::uint8_t (&mac)[6])> answer;
    // An IPv6 host of the link answered the echo to all nodes.
    std::function<void(const IpAddress& addr)> echo;
    // Addresses asked so far, of total, answers so far, and the time left (ms).
    std::function<void(std::uint32_t asked, std::uint32_t total, std::uint32_t answers, int leftMs)> progress;
    const std::atomic<bool>* stop = nullptr; // set to end the sweep early
};

enum class SweepResult { Done, Stopped, NoPermission, Busy, Refused, Failed };

} // namespace qv
