#include "arp/NameLending.h"

#include <unordered_map>

namespace qv {

namespace {

// A unicast Ethernet address as a key; 0 for anything else.
std::uint64_t MacKey(const std::uint8_t* mac, std::uint32_t length)
{
    if (length != 6 || (mac[0] & 0x01) != 0)
        return 0;
    std::uint64_t key = 0;
    for (int i = 0; i < 6; ++i)
        key = key << 8 | mac[i];
    return key;
}

} // namespace

std::vector<std::size_t> NameLenders(const std::vector<MIB_IPNETROW>& ipv4,
                                     const std::vector<Neighbour6>& ipv6, std::uint32_t gateway)
{
    struct Owner
    {
        std::size_t row;
        std::size_t count;
    };
    std::unordered_map<std::uint64_t, Owner> owners;
    for (std::size_t i = 0; i < ipv4.size(); ++i) {
        const std::uint64_t key = MacKey(ipv4[i].bPhysAddr, ipv4[i].dwPhysAddrLen);
        if (key == 0 || ipv4[i].dwType == MIB_IPNET_TYPE_INVALID)
            continue;
        ++owners.try_emplace(key, Owner{i, 0}).first->second.count;
    }
    std::vector<std::size_t> lenders(ipv4.size() + ipv6.size(), kNoLender);
    for (std::size_t i = 0; i < ipv6.size(); ++i) {
        if (ipv6[i].router)
            continue;
        const auto owner = owners.find(MacKey(ipv6[i].phys, ipv6[i].physLen));
        if (owner == owners.end() || owner->second.count != 1)
            continue;
        const MIB_IPNETROW& lender = ipv4[owner->second.row];
        if (lender.dwIndex == ipv6[i].ifindex && lender.dwAddr != gateway)
            lenders[ipv4.size() + i] = owner->second.row;
    }
    return lenders;
}

} // namespace qv
