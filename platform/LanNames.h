#pragma once

#include "platform/INetworkServices.h"

#include <chrono>
#include <vector>

namespace qv {

// The names devices give themselves, asked of each device over its link,
// many at once over one socket a family. Multicast DNS is one-shot (from an
// ephemeral port, answered by unicast, so port 5353 and any daemon on it are
// left alone): the PTR record of the address's reverse name, "NAME.local",
// an IPv6 address asked on its own link. NetBIOS is a node status request to
// UDP 137 of the address, and only an answer from that address counts. Every
// question is sent, those unanswered after wait once more; each answer is
// given as it comes (index into questions), the silent ones NoName at the end.
void AskLanNames(const std::vector<INetworkServices::LanQuestion>& questions,
                 const INetworkServices::LanAnswer& answer,
                 std::chrono::milliseconds wait = std::chrono::milliseconds(700));

} // namespace qv
