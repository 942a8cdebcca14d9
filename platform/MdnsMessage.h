#pragma once

#include "platform/IpAddress.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::mdns {

// A name's bounds, as DNS sets them (RFC 1035 2.3.4).
inline constexpr std::size_t kMaxLabel = 63;
inline constexpr std::size_t kMaxName = 255;

// The reverse name of addr: "4.3.2.1.in-addr.arpa", or the nibbles of an
// IPv6 address under "ip6.arpa".
std::string ReverseName(const IpAddress& addr);

// A one-shot multicast DNS query (RFC 6762 5.1) for the PTR record of name,
// asking for a unicast answer; false when name cannot be a DNS name.
bool BuildPtrQuery(std::uint16_t id, const std::string& name, std::vector<std::uint8_t>& message);

// The name an answer gives for asked (the PTR record's target, "phone.local"),
// when message is a response to query id that answers that very name. Every
// length is checked, compression pointers only point back and are followed
// a bounded number of times, and a name that would not show as itself is
// refused.
std::optional<std::string> ParsePtrAnswer(const std::uint8_t* message, std::size_t length, std::uint16_t id,
                                          const std::string& asked);

} // namespace qv::mdns
