/*
 * Passes the IPv4 table read straight through to the network services.
 */
#include "arp/ArpSnapshot.h"

namespace qv {

std::uint32_t TakeArpSnapshot(INetworkServices& net, std::vector<MIB_IPNETROW>& rows)
{
    return net.ReadIpv4Table(rows);
}

} // namespace qv
