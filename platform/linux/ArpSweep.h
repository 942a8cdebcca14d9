#pragma once

#include "platform/Sweep.h"

#include <chrono>
#include <string>
#include <vector>

namespace qv::arp {

// The on-link IPv4 subnets a sweep of target covers: an interface's name,
// an IPv4 prefix one of our interfaces is on ("192.168.1.0/24"), or empty
// for every up, non-loopback interface. False with reason when target is
// neither, or a prefix is on no link of this machine.
bool FindSweepSubnets(const std::string& target, std::vector<SweepSubnet>& subnets, std::string& reason);

// Sweeps subnet over a bound packet socket fd: requests paced at rate a
// second (clamped to kMaxSweepRate), up to kSweepTries to an address, a
// retry only to the silent ones, then a second for late answers. Only the
// reply of an address asked, to our own address and MAC, counts.
SweepResult SweepOverPacketSocket(int fd, const SweepSubnet& subnet, int rate,
                                  const SweepCallbacks& callbacks);

// One ICMPv6 echo request to all nodes (ff02::1) out of ifindex on a raw
// ICMPv6 socket: every IPv6 host of the link answers.
bool EchoAllNodes(int fd, int ifindex);

// The answers to that echo waiting on fd, each told to echo once.
void TakeEchoReplies(int fd, int ifindex, const std::function<void(const IpAddress&)>& echo);

// Runs the helper at path for subnet (--sweep PREFIX RATE), relaying what
// it reports to callbacks; a set stop ends it.
SweepResult SweepThroughHelper(const std::string& path, const SweepSubnet& subnet, int rate,
                               const SweepCallbacks& callbacks, std::string& reason);

} // namespace qv::arp
