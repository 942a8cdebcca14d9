#include "platform/Sweep.h"

#include "platform/AddressText.h"
#include "platform/SocketApi.h"

namespace qv {

bool SweepSubnet::HoldsSource() const
{
    const std::uint32_t mask = prefixLength <= 0 ? 0 : 0xFFFFFFFFu << (32 - prefixLength);
    return (ntohl(source) & mask) == ntohl(network);
}

std::uint32_t SweepSubnet::HostCount() const
{
    if (prefixLength <= 1)
        return 0xFFFFFFFFu; // far past any bound
    // /31 and /32 have no network or broadcast address (RFC 3021).
    const std::uint32_t hosts = prefixLength >= 32   ? 1
                                : prefixLength == 31 ? 2
                                                     : (1u << (32 - prefixLength)) - 2;
    return hosts - (HoldsSource() ? 1 : 0);
}

std::uint32_t SweepSubnet::HostAt(std::uint32_t i) const
{
    std::uint32_t host = ntohl(network) + (prefixLength >= 31 ? 0 : 1) + i;
    if (HoldsSource() && host >= ntohl(source))
        ++host;
    return htonl(host);
}

std::string SweepSubnet::Text() const
{
    return InetNtoa(network) + "/" + std::to_string(prefixLength);
}

} // namespace qv
