/*
 * Picks, for each IPv6 neighbour row, the IPv4 row whose name it may show, matching them by
 * unicast Ethernet MAC. A first pass counts the valid IPv4 rows per MAC and remembers the first; a
 * second lends that row only when it is the MAC's sole IPv4 row, on the same interface, and not
 * the gateway.
 */
#include "arp/NameLending.h"

#include <unordered_map>

namespace qv {

namespace {

// A unicast Ethernet address as a key; 0 for anything else.
std::uint64_t MacKey(const std::uint8_t* mac, std::uint32_t length)
{
    // Bit 0 of the first byte marks group addresses; for 00-11-22-33-44-55 the key is
    // 0x001122334455.
    if (length != 6 || (mac[0] & 0x01) != 0)
        return 0;
    std::uint64_t key = 0;
    for (int i = 0; i < 6; ++i)
        key = key << 8 | mac[i];
    return key;
}

} // namespace

std::vector<std::size_t> NameLenders(const std::vector<Neighbour>& rows, std::uint32_t gateway)
{
    struct Owner
    {
        std::size_t row;
        std::size_t count;
    };
    std::unordered_map<std::uint64_t, Owner> owners;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::uint64_t key = MacKey(rows[i].phys, rows[i].physLen);
        if (rows[i].address.IsV6() || key == 0 || rows[i].type == MIB_IPNET_TYPE_INVALID)
            continue;
        // try_emplace keeps the first row seen, but the count rises for each, so a MAC behind two
        // IPv4 addresses ends with count 2 and lends nothing.
        ++owners.try_emplace(key, Owner{i, 0}).first->second.count;
    }
    std::vector<std::size_t> lenders(rows.size(), kNoLender);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].address.IsV6() || rows[i].router)
            continue;
        const auto owner = owners.find(MacKey(rows[i].phys, rows[i].physLen));
        if (owner == owners.end() || owner->second.count != 1)
            continue;
        const Neighbour& lender = rows[owner->second.row];
        if (lender.ifindex == rows[i].ifindex && lender.address.V4() != gateway)
            lenders[i] = owner->second.row;
    }
    return lenders;
}

} // namespace qv
