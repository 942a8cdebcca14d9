/*
 * Checks the filters that decide whether a received packet answers our own address probe:
 * IsReplyToOurRequest for ARP and IsAdvertisementForUs for IPv6 neighbour advertisements. It also
 * checks that FindPath refuses group and loopback targets and that ParseRoute keeps attributes
 * within their message. Reply and Advert each build one message that is accepted. Each case
 * changes a single field of such a message, so a refusal can only come from that field. Accepted
 * also requires the reported MAC to be the peer's, so a filter that says yes with the wrong
 * address still fails.
 */
#include "platform/AddressText.h"
#include "platform/linux/ArpRequest.h"
#include "platform/linux/Netlink.h"
#include "platform/linux/NeighbourSolicitation.h"
#include "platform/NetTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/if_arp.h>

namespace {

// The 0x02 in the first byte marks a locally administered unicast MAC.
const std::uint8_t kOwnMac[6] = {0x02, 0, 0, 0, 0, 0x01};
const std::uint8_t kPeerMac[6] = {0x00, 0x00, 0x0c, 0xaa, 0xbb, 0x02};

// The peer's reply to our request for 10.0.0.2 from 10.0.0.1, as a
// SOCK_DGRAM packet socket hands it over.
struct Reply
{
    // The ARP body for Ethernet and IPv4 in order: hardware and protocol types, their lengths 6
    // and 4, and the operation. Then come the sender MAC at 8, sender IP at 14, target MAC at 18
    // and target IP at 24.
    std::uint8_t frame[28] = {};
    sockaddr_ll from{};
    Reply()
    {
        // PACKET_HOST means the frame was sent to this host's own MAC.
        from.sll_pkttype = PACKET_HOST;
        const std::uint16_t head[3] = {htons(ARPHRD_ETHER), htons(0x0800), 0};
        std::memcpy(frame, head, 4);
        frame[4] = 6;
        frame[5] = 4;
        Operation(ARPOP_REPLY);
        std::memcpy(frame + 8, kPeerMac, 6);
        Ip(14, "10.0.0.2");
        std::memcpy(frame + 18, kOwnMac, 6);
        Ip(24, "10.0.0.1");
    }
    void Operation(std::uint16_t op)
    {
        const std::uint16_t net = htons(op);
        std::memcpy(frame + 6, &net, 2);
    }
    void Ip(int at, const char* text)
    {
        // Stores InetAddr's value byte for byte as it lies in memory, the same form in which the
        // own and target addresses are handed to the filter.
        const std::uint32_t a = qv::InetAddr(text);
        std::memcpy(frame + at, &a, 4);
    }
    bool Accepted() const
    {
        std::uint8_t mac[6] = {};
        return qv::arp::IsReplyToOurRequest(from, frame, sizeof frame, kOwnMac, qv::InetAddr("10.0.0.1"),
                                            qv::InetAddr("10.0.0.2"), mac) &&
               std::memcmp(mac, kPeerMac, 6) == 0;
    }
};

TEST(ArpRequest, OnlyTheTargetsOwnReplyToUsCounts)
{
    EXPECT_TRUE(Reply().Accepted());
    Reply request;
    request.Operation(ARPOP_REQUEST); // a request carries the same addresses
    EXPECT_FALSE(request.Accepted());
    Reply otherSender;
    otherSender.Ip(14, "10.0.0.3");
    EXPECT_FALSE(otherSender.Accepted());
    Reply toAnotherMac;
    // Byte 23 is the last byte of the target MAC.
    toAnotherMac.frame[23] = 0x02;
    EXPECT_FALSE(toAnotherMac.Accepted());
    Reply toAnotherIp;
    toAnotherIp.Ip(24, "10.0.0.9");
    EXPECT_FALSE(toAnotherIp.Accepted());
    Reply broadcast;
    broadcast.from.sll_pkttype = PACKET_BROADCAST;
    EXPECT_FALSE(broadcast.Accepted());
    Reply shortLength;
    // A hardware length of 8 no longer matches Ethernet's 6.
    shortLength.frame[4] = 8;
    EXPECT_FALSE(shortLength.Accepted());
    Reply fromAGroup;
    fromAGroup.frame[8] = 0x01; // a multicast sender MAC
    std::uint8_t mac[6];
    // Called directly rather than through Accepted, because a changed sender MAC would fail
    // Accepted's MAC comparison anyway. This way the refusal has to come from the filter itself.
    EXPECT_FALSE(qv::arp::IsReplyToOurRequest(fromAGroup.from, fromAGroup.frame, sizeof fromAGroup.frame,
                                              kOwnMac, qv::InetAddr("10.0.0.1"), qv::InetAddr("10.0.0.2"),
                                              mac));
}

// The target's solicited advertisement as the ICMPv6 socket hands it over:
// 24 bytes of header, then options.
struct Advert
{
    std::vector<std::uint8_t> message;
    // Arrival on interface 3 with hop limit 255, not to a group address. A lower hop limit means a
    // router forwarded the packet, which the through-a-router case shows is refused.
    qv::ndp::Arrival arrival{255, 3, false};
    qv::IpAddress target;
    Advert()
    {
        // fe80::2 is link-local, so it carries scope 3, the interface the question went out on.
        const std::uint8_t v6[16] = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02};
        target = qv::IpAddress(v6, 3);
        // Type 136 is a neighbour advertisement. Flags byte 0x60 sets the solicited (0x40) and
        // override (0x20) bits, and the 16-byte target follows at offset 8.
        message = {136, 0, 0, 0, 0x60, 0, 0, 0};
        message.insert(message.end(), v6, v6 + 16);
        Option(2, 1, kPeerMac);
    }
    // Appends an option made of its type, its length in units of 8 bytes, a six-byte MAC, and zero
    // padding up to the stated units. A length of 0 still writes 8 bytes.
    void Option(std::uint8_t type, std::uint8_t units, const std::uint8_t* mac)
    {
        message.push_back(type);
        message.push_back(units);
        message.insert(message.end(), mac, mac + 6);
        // For 2 units this adds 8 zero bytes, 16 bytes in all.
        message.resize(message.size() + (units > 1 ? (units - 1) * 8 : 0));
    }
    bool Accepted() const
    {
        std::uint8_t mac[6] = {};
        // Refusals are told by the answer alone, whatever mac holds.
        return qv::ndp::IsAdvertisementForUs(arrival, 3, message.data(), message.size(), target, mac) &&
               std::memcmp(mac, kPeerMac, 6) == 0;
    }
    bool Refused() const
    {
        std::uint8_t mac[6] = {};
        return !qv::ndp::IsAdvertisementForUs(arrival, 3, message.data(), message.size(), target, mac);
    }
};

TEST(NeighbourSolicitation, OnlyTheTargetsSolicitedAnswerToUsCounts)
{
    EXPECT_TRUE(Advert().Accepted());
    Advert throughARouter;
    throughARouter.arrival.hopLimit = 64;
    EXPECT_TRUE(throughARouter.Refused());
    Advert otherLink;
    otherLink.arrival.ifindex = 4;
    EXPECT_TRUE(otherLink.Refused());
    Advert toAllNodes;
    toAllNodes.arrival.toGroup = true;
    EXPECT_TRUE(toAllNodes.Refused());
    Advert unsolicited;
    // 0x20 keeps the override bit but clears the solicited bit.
    unsolicited.message[4] = 0x20;
    EXPECT_TRUE(unsolicited.Refused());
    Advert otherTarget;
    // Byte 23 is the last byte of the target address.
    otherTarget.message[23] = 0x09;
    EXPECT_TRUE(otherTarget.Refused());
    const std::uint8_t broadcast[6] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    Advert groupMac;
    // Cuts off the constructor's option, so only the option added next remains.
    groupMac.message.resize(24);
    groupMac.Option(2, 1, broadcast);
    EXPECT_TRUE(groupMac.Refused());
    Advert longOption; // a target option of 16 bytes is not one of Ethernet's
    longOption.message.resize(24);
    longOption.Option(2, 2, kPeerMac);
    EXPECT_TRUE(longOption.Refused());
    // The zero-length option comes first, so the walk must stop on it before it reaches the valid
    // option behind it.
    Advert zeroLength; // would loop for ever if taken
    zeroLength.message.resize(24);
    zeroLength.Option(14, 0, kPeerMac);
    zeroLength.Option(2, 1, kPeerMac);
    EXPECT_TRUE(zeroLength.Refused());
    Advert afterAnother; // the target option after another one still counts
    afterAnother.message.resize(24);
    afterAnother.Option(14, 1, broadcast);
    afterAnother.Option(2, 1, kPeerMac);
    EXPECT_TRUE(afterAnother.Accepted());
    // A group or the loopback address is never asked.
    std::uint8_t group[16] = {0xff, 0x02};
    group[15] = 1;
    // ff02::1 on scope 3 and ::1 both give ERROR_INVALID_PARAMETER_CODE.
    EXPECT_EQ(qv::ndp::FindPath(qv::IpAddress(group, 3), {}).code, ERROR_INVALID_PARAMETER_CODE);
    std::uint8_t loopback[16] = {};
    loopback[15] = 1;
    EXPECT_EQ(qv::ndp::FindPath(qv::IpAddress(loopback, 0), {}).code, ERROR_INVALID_PARAMETER_CODE);
}

TEST(ArpRequest, ARouteAttributeThatRunsPastItsMessageIsRefused)
{
    // One RTM_NEWROUTE with an RTA_OIF whose length claims the four bytes
    // that follow the message in the buffer.
    std::vector<std::uint8_t> buffer(NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(rtmsg)) + RTA_LENGTH(4));
    nlmsghdr nl{};
    nl.nlmsg_type = RTM_NEWROUTE;
    // The buffer still holds the attribute's payload, so ParseRoute must bound attributes by
    // nlmsg_len, not by the buffer size it is handed.
    nl.nlmsg_len = static_cast<std::uint32_t>(buffer.size() - 4);
    std::memcpy(buffer.data(), &nl, sizeof nl);
    rtmsg header{};
    header.rtm_family = AF_INET;
    header.rtm_type = RTN_UNICAST;
    std::memcpy(buffer.data() + NLMSG_HDRLEN, &header, sizeof header);
    rtattr attr{};
    attr.rta_type = RTA_OIF;
    attr.rta_len = RTA_LENGTH(4);
    const std::size_t at = NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(rtmsg));
    std::memcpy(buffer.data() + at, &attr, sizeof attr);
    const int ifindex = 7;
    std::memcpy(buffer.data() + at + RTA_LENGTH(0), &ifindex, 4);

    qv::netlink::RouteInfo route;
    rtmsg parsed{};
    EXPECT_FALSE(qv::netlink::ParseRoute(buffer.data(), buffer.size(), route, parsed));
    // The same attribute inside its message is read.
    nl.nlmsg_len = static_cast<std::uint32_t>(buffer.size());
    std::memcpy(buffer.data(), &nl, sizeof nl);
    ASSERT_TRUE(qv::netlink::ParseRoute(buffer.data(), buffer.size(), route, parsed));
    // With the length fixed, the four payload bytes become the output interface.
    EXPECT_EQ(route.outInterface, 7);
}

} // namespace
