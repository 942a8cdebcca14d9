// Arbitrary bytes as the answers the helper reads from the link: an ARP
// reply and a neighbour advertisement, each read within its length.
#include "platform/linux/ArpRequest.h"
#include "platform/linux/NeighbourSolicitation.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <linux/if_packet.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact copy, so that a read past the end is one past the fuzzer's own bytes.
    const std::vector<std::uint8_t> message(data, data + size);
    static const std::uint8_t ownMac[6] = {0x02, 0, 0, 0, 0, 1};
    sockaddr_ll from{};
    from.sll_pkttype = PACKET_HOST;
    std::uint8_t mac[6];
    if (qv::arp::IsReplyToOurRequest(from, message.data(), message.size(), ownMac, 0x0100000A, 0x0200000A,
                                     mac) &&
        (mac[0] & 1) != 0)
        __builtin_trap(); // a group's MAC is never an answer
    static const std::uint8_t v6[16] = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    const qv::IpAddress target(v6, 3);
    const qv::ndp::Arrival arrival{255, 3, false};
    if (qv::ndp::IsAdvertisementForUs(arrival, 3, message.data(), message.size(), target, mac) &&
        (mac[0] & 1) != 0)
        __builtin_trap();
    return 0;
}
