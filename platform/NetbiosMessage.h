#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::netbios {

// A node status request (RFC 1002 4.2.17) for the wildcard name "*", to be
// sent to UDP port 137 of the address asked.
std::vector<std::uint8_t> BuildNodeStatusRequest(std::uint16_t id);

// The name a node status response (RFC 1002 4.2.18) to request id gives:
// its first unique workstation (suffix 0x00) or server (0x20) name, the
// trailing spaces cut. Every length is checked; a name that would not show
// as itself is refused.
std::optional<std::string> ParseNodeStatusResponse(const std::uint8_t* message, std::size_t length,
                                                   std::uint16_t id);

} // namespace qv::netbios
