/*
 * Numbers the host addresses of an on-link IPv4 subnet and picks which subnets a sweep covers.
 * HostAt and IndexOf are inverses over 0 to HostCount() - 1. The network and broadcast addresses
 * are left out except for /31 and /32, and our own address is skipped when HoldsSource finds it
 * inside the prefix. SelectSweepSubnets keeps the system's subnets that match an interface name or
 * hold a given prefix, narrowing a subnet to that prefix, and drops duplicates.
 */
#include "platform/Sweep.h"

#include "platform/AddressText.h"
#include "platform/SocketApi.h"

#include <algorithm>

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
    // For /24 there are 256 - 2 = 254 hosts, and 253 when our own address lies inside; /31 gives 2
    // and /32 gives 1.
    return hosts - (HoldsSource() ? 1 : 0);
}

std::uint32_t SweepSubnet::HostAt(std::uint32_t i) const
{
    std::uint32_t host = ntohl(network) + (prefixLength >= 31 ? 0 : 1) + i;
    if (HoldsSource() && host >= ntohl(source))
        ++host;
    return htonl(host);
}

bool SweepSubnet::IndexOf(std::uint32_t ip, std::uint32_t& index) const
{
    const std::uint32_t host = ntohl(ip);
    const std::uint32_t first = ntohl(network) + (prefixLength >= 31 ? 0 : 1);
    if (host < first || ip == source)
        return false;
    index = host - first;
    // Addresses past ours move down one to undo the skip in HostAt. The final check refuses the
    // broadcast address and anything beyond the prefix: in a /24 holding ours, .255 gives 253,
    // which is not below 253.
    if (HoldsSource() && host > ntohl(source))
        --index;
    return index < HostCount();
}

std::string SweepSubnet::Text() const
{
    return InetNtoa(network) + "/" + std::to_string(prefixLength);
}

namespace {

std::uint32_t Mask(int length)
{
    return length <= 0 ? 0 : htonl(0xFFFFFFFFu << (32 - length));
}

bool ParsePrefix(const std::string& text, std::uint32_t& network, int& length)
{
    const std::size_t slash = text.find('/');
    // A slash must be followed by one or two characters, all digits, so /24 passes while /024 and
    // /x do not.
    if (slash == std::string::npos || slash + 1 >= text.size() || text.size() - slash > 3)
        return false;
    for (std::size_t i = slash + 1; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    length = std::stoi(text.substr(slash + 1));
    if (length > 32 || !ParseDottedQuad(text.substr(0, slash), network))
        return false;
    network &= Mask(length);
    return true;
}

} // namespace

bool SelectSweepSubnets(const std::vector<SweepSubnet>& links, const std::string& target,
                        std::vector<SweepSubnet>& subnets, std::string& reason)
{
    subnets.clear();
    std::uint32_t wanted = 0;
    int wantedLength = -1;
    // A target with a slash must parse as a prefix. Otherwise it is taken as an interface name, or
    // as every interface when empty.
    if (target.find('/') != std::string::npos && !ParsePrefix(target, wanted, wantedLength)) {
        reason = "'" + target + "' is not an IPv4 prefix such as 192.168.1.0/24";
        return false;
    }
    for (SweepSubnet subnet : links) {
        if (wantedLength >= 0) {
            // A prefix inside one of our subnets is swept from there.
            if (wantedLength < subnet.prefixLength || (wanted & Mask(subnet.prefixLength)) != subnet.network)
                continue;
            subnet.network = wanted;
            subnet.prefixLength = wantedLength;
        } else if (!target.empty() && subnet.interfaceName != target) {
            continue;
        }
        // A prefix reached through two interfaces, or picked twice, is kept once, from the first
        // link listed.
        if (std::none_of(subnets.begin(), subnets.end(), [&](const SweepSubnet& s) {
                return s.network == subnet.network && s.prefixLength == subnet.prefixLength;
            }))
            subnets.push_back(subnet);
    }
    if (!subnets.empty())
        return true;
    if (wantedLength >= 0)
        reason = target + " is on no link of this machine";
    else if (!target.empty())
        reason = "'" + target + "' is no up interface with an IPv4 address here";
    else
        reason = "no up interface with an IPv4 address";
    return false;
}

} // namespace qv
