#pragma once

#include "platform/INetworkServices.h"
#include "platform/IpAddress.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// A device's own name for itself, asked of the device over its link: at most
// two questions, the second only when the first went unanswered within wait.

// Multicast DNS, one-shot (from an ephemeral port, answered by unicast, so
// port 5353 and any daemon on it are left alone): the PTR record of addr's
// reverse name, "NAME.local". An IPv6 address is asked on its own link.
INetworkServices::NameLookup AskMdnsName(const IpAddress& addr, std::string& name,
                                         std::chrono::milliseconds wait = std::chrono::milliseconds(700));

// NetBIOS node status to UDP 137 of addr (network order): its workstation or
// server name. Only an answer from addr itself counts.
INetworkServices::NameLookup AskNetbiosName(std::uint32_t addr, std::string& name,
                                            std::chrono::milliseconds wait = std::chrono::milliseconds(700));

// Many questions at once, over one socket a family: every question sent,
// those unanswered after wait sent once more, each answer given as it comes
// (index into questions), the silent ones as NoName at the end.
void AskLanNames(const std::vector<INetworkServices::LanQuestion>& questions,
                 const INetworkServices::LanAnswer& answer,
                 std::chrono::milliseconds wait = std::chrono::milliseconds(700));

} // namespace qv
