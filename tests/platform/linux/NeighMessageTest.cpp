/*
 * Checks the netlink neighbour code. ParseNeighMessage turns one RTM_NEWNEIGH message into a
 * Neighbour row or reports Skip or Malformed, and NeighStateToType and StateName map kernel
 * states. WalkNetlinkBuffer walks a received buffer message by message, and DumpNeighbours repeats
 * a dump until one is not interrupted. Message builds each input in the kernel's layout, header
 * and ndmsg first, then attributes. It keeps nlmsg_len in step after every change, so a message is
 * inconsistent only where a test edits its bytes afterwards.
 */
#include "platform/AddressText.h"
#include "platform/linux/NeighMessage.h"
#include "platform/linux/Netlink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include <arpa/inet.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

namespace {

// Builds one RTM_NEWNEIGH message the way the kernel lays it out.
struct Message
{
    // The whole message: nlmsghdr, then ndmsg padded to alignment, then attributes.
    std::vector<std::uint8_t> bytes;

    explicit Message(std::uint8_t family = AF_INET, std::uint16_t state = NUD_REACHABLE, int ifindex = 3,
                     std::uint16_t type = RTM_NEWNEIGH)
    {
        bytes.resize(NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(ndmsg)));
        ndmsg neigh{};
        neigh.ndm_family = family;
        neigh.ndm_state = state;
        neigh.ndm_ifindex = ifindex;
        std::memcpy(bytes.data() + NLMSG_HDRLEN, &neigh, sizeof neigh);
        // Header() needs at least an nlmsghdr in bytes, which the resize above provides.
        Header().nlmsg_type = type;
        Fix();
    }
    nlmsghdr& Header() { return *reinterpret_cast<nlmsghdr*>(bytes.data()); }
    // Must follow every growth of bytes. Otherwise nlmsg_len would still give the old size and the
    // parser would stop before the new attribute.
    void Fix() { Header().nlmsg_len = static_cast<std::uint32_t>(bytes.size()); }
    // Appends one attribute. For a six-byte MAC, rta_len is RTA_LENGTH(6) = 10, while RTA_SPACE(6)
    // = 12 bytes are taken; the two padding bytes stay zero from the resize. Returns *this so
    // calls chain.
    Message& Attr(std::uint16_t type, const std::vector<std::uint8_t>& payload)
    {
        rtattr attr{};
        attr.rta_type = type;
        attr.rta_len = static_cast<unsigned short>(RTA_LENGTH(payload.size()));
        const std::size_t at = bytes.size();
        bytes.resize(at + RTA_SPACE(payload.size()));
        std::memcpy(bytes.data() + at, &attr, sizeof attr);
        std::memcpy(bytes.data() + at + RTA_LENGTH(0), payload.data(), payload.size());
        Fix();
        return *this;
    }
    Message& Dst(const char* ip)
    {
        const std::uint32_t a = qv::InetAddr(ip);
        // Uses the four bytes of InetAddr's value, in memory order, as the address payload.
        return Attr(NDA_DST, {reinterpret_cast<const std::uint8_t*>(&a),
                              reinterpret_cast<const std::uint8_t*>(&a) + 4});
    }
    // AF_UNSPEC reads either family. AF_INET or AF_INET6 turns the other family's messages into
    // Skip.
    qv::NeighParse Parse(qv::Neighbour& row, std::uint8_t family = AF_UNSPEC) const
    {
        return qv::ParseNeighMessage(bytes.data(), bytes.size(), row, family);
    }
};

TEST(NeighMessage, ReadsAddressLinkAddressAndType)
{
    qv::Neighbour row;
    Message m(AF_INET, NUD_STALE, 7);
    // The parser has no use for NDA_PROBES, and the message must still parse with it present.
    m.Dst("10.213.1.2").Attr(NDA_LLADDR, {0x02, 0x00, 0x0a, 0xd5, 0x01, 0x02}).Attr(NDA_PROBES, {1, 0, 0, 0});
    ASSERT_EQ(m.Parse(row), qv::NeighParse::Row);
    EXPECT_EQ(row.address.Text(), "10.213.1.2");
    EXPECT_EQ(row.ifindex, 7u);
    EXPECT_EQ(row.physLen, 6u);
    EXPECT_EQ(row.phys[5], 0x02);
    // Bytes past the link address's length stay zero.
    EXPECT_EQ(row.phys[6], 0);
    EXPECT_EQ(row.type, 3u);
    EXPECT_EQ(row.state, qv::NeighbourState::Stale);
    EXPECT_FALSE(row.router);
}

TEST(NeighMessage, StatesMapToTheFourTypeNumbersAndKeepTheirName)
{
    // An unknown state bit such as 0x4000 falls to type 1 with no name, like NUD_NONE.
    const std::tuple<std::uint16_t, std::uint32_t, const char*> cases[] = {
        {NUD_PERMANENT, 4, "PERMANENT"},
        {NUD_REACHABLE, 3, "REACHABLE"},
        {NUD_STALE, 3, "STALE"},
        {NUD_DELAY, 3, "DELAY"},
        {NUD_PROBE, 3, "PROBE"},
        {NUD_INCOMPLETE, 2, "INCOMPLETE"},
        {NUD_FAILED, 2, "FAILED"},
        {NUD_NOARP, 1, "NOARP"},
        {NUD_NONE, 1, ""},
        {0x4000, 1, ""},
    };
    for (const auto& [state, type, name] : cases) {
        EXPECT_EQ(qv::NeighStateToType(state), type) << state;
        EXPECT_STREQ(qv::StateName(qv::NeighStateOf(state)), name) << state;
    }
}

TEST(NeighMessage, OddLinkAddressesLeaveZeroBytesAndTheirRealLength)
{
    qv::Neighbour row;
    Message longAddr;
    // Twenty bytes do not fit the row's address, so none are copied, but the length still reads
    // 20.
    longAddr.Dst("10.0.0.1").Attr(NDA_LLADDR, std::vector<std::uint8_t>(20, 0xAB));
    ASSERT_EQ(longAddr.Parse(row), qv::NeighParse::Row);
    EXPECT_EQ(row.physLen, 20u);
    for (std::uint8_t b : row.phys)
        EXPECT_EQ(b, 0);

    // Reuses row: a message without a link address must reset physLen from the 20 left by the last
    // parse. NUD_FAILED gives type 2.
    Message none(AF_INET, NUD_FAILED);
    none.Dst("10.0.0.9");
    ASSERT_EQ(none.Parse(row), qv::NeighParse::Row);
    EXPECT_EQ(row.physLen, 0u);
    EXPECT_EQ(row.type, 2u);
}

TEST(NeighMessage, SkipsWhatIsNoNeighbourEntry)
{
    qv::Neighbour row;
    // A bridge-family entry, a message without NDA_DST, the unspecified address and a
    // non-neighbour message type are all passed over rather than reported as errors.
    Message bridge(AF_BRIDGE);
    bridge.Dst("10.0.0.1");
    EXPECT_EQ(bridge.Parse(row), qv::NeighParse::Skip);
    Message noDst;
    noDst.Attr(NDA_LLADDR, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(noDst.Parse(row), qv::NeighParse::Skip);
    Message zero;
    zero.Dst("0.0.0.0");
    EXPECT_EQ(zero.Parse(row), qv::NeighParse::Skip);
    Message other(AF_INET, NUD_REACHABLE, 3, RTM_NEWROUTE);
    other.Dst("10.0.0.1");
    EXPECT_EQ(other.Parse(row), qv::NeighParse::Skip);
}

TEST(NeighMessage, TruncatedOrInconsistentMessagesAreMalformed)
{
    qv::Neighbour row;
    Message good;
    good.Dst("10.0.0.1").Attr(NDA_LLADDR, {1, 2, 3, 4, 5, 6});
    // Every cut of a good message is refused without reading past the cut.
    for (std::size_t cut = 0; cut < good.bytes.size(); ++cut) {
        // A cut of 0 gives an empty buffer, which must also be refused.
        std::vector<std::uint8_t> part(good.bytes.begin(), good.bytes.begin() + cut);
        EXPECT_EQ(qv::ParseNeighMessage(part.data(), part.size(), row), qv::NeighParse::Malformed) << cut;
    }
    // Makes the first attribute, right after the ndmsg, claim 200 bytes.
    Message badAttr = good;
    // An attribute that claims more than the message holds.
    reinterpret_cast<rtattr*>(badAttr.bytes.data() + NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(ndmsg)))->rta_len =
        200;
    EXPECT_EQ(badAttr.Parse(row), qv::NeighParse::Malformed);
    // The link address attribute takes the last RTA_SPACE(6) = 12 bytes, and RTA_LENGTH(10) = 14
    // claims two bytes beyond the end.
    Message lastAttr = good;
    // The last attribute, the link address, running past the message's end.
    reinterpret_cast<rtattr*>(lastAttr.bytes.data() + lastAttr.bytes.size() - RTA_SPACE(6))->rta_len =
        RTA_LENGTH(10);
    EXPECT_EQ(lastAttr.Parse(row), qv::NeighParse::Malformed);
    Message shortDst;
    // Three bytes cannot be an IPv4 address.
    shortDst.Attr(NDA_DST, {10, 0, 0});
    EXPECT_EQ(shortDst.Parse(row), qv::NeighParse::Malformed);
    EXPECT_EQ(qv::ParseNeighMessage(nullptr, 0, row), qv::NeighParse::Malformed);
}

TEST(NetlinkBuffer, WalksMessagesUntilDoneAndNotesInterruptedDumps)
{
    Message a, b;
    a.Dst("10.0.0.1");
    b.Dst("10.0.0.2");
    b.Header().nlmsg_flags |= NLM_F_DUMP_INTR;
    std::vector<std::uint8_t> buffer = a.bytes;
    buffer.insert(buffer.end(), b.bytes.begin(), b.bytes.end());
    nlmsghdr done{};
    // A DONE message carries a four-byte status, so its length is NLMSG_LENGTH(4), 20 bytes.
    done.nlmsg_len = NLMSG_LENGTH(4);
    done.nlmsg_type = NLMSG_DONE;
    const std::size_t at = buffer.size();
    buffer.resize(at + NLMSG_SPACE(4));
    std::memcpy(buffer.data() + at, &done, sizeof done);

    int seen = 0;
    bool interrupted = false;
    // Called once for each message other than DONE.
    auto count = [&](const std::uint8_t*, std::size_t) { ++seen; };
    // The walk ends Done because the buffer ends with NLMSG_DONE. It is marked interrupted because
    // b carries NLM_F_DUMP_INTR, yet b's message is still handed to the callback.
    EXPECT_EQ(qv::WalkNetlinkBuffer(buffer.data(), buffer.size(), count, interrupted), qv::DumpStatus::Done);
    EXPECT_EQ(seen, 2);
    EXPECT_TRUE(interrupted);

    seen = 0;
    interrupted = false;
    // Without a DONE the dump continues in a later datagram, so the result is More.
    EXPECT_EQ(qv::WalkNetlinkBuffer(a.bytes.data(), a.bytes.size(), count, interrupted),
              qv::DumpStatus::More);
    EXPECT_EQ(seen, 1);
    // One byte short breaks the last message's length, giving Error. interrupted stays false
    // because a carries no flag.
    EXPECT_EQ(qv::WalkNetlinkBuffer(a.bytes.data(), a.bytes.size() - 1, count, interrupted),
              qv::DumpStatus::Error);
    EXPECT_FALSE(interrupted);
}

TEST(NetlinkBuffer, AnInterruptedDumpIsReadAgainAndOneThatNeverSettlesFails)
{
    Message a, b;
    a.Dst("10.0.0.1");
    b.Dst("10.0.0.2");
    nda_cacheinfo info{};
    // ndm_confirmed 7 must come back unchanged as confirmedAgo 7.
    info.ndm_confirmed = 7;
    b.Attr(NDA_CACHEINFO,
           {reinterpret_cast<std::uint8_t*>(&info), reinterpret_cast<std::uint8_t*>(&info + 1)});
    Message doneMessage;
    doneMessage.bytes.resize(NLMSG_SPACE(4));
    // Only the header matters here; the four-byte status stays zero from the resize.
    doneMessage.Header().nlmsg_type = NLMSG_DONE;
    doneMessage.Fix();
    const std::vector<std::uint8_t> doneBytes = doneMessage.bytes;
    Message interruptedA = a;
    interruptedA.Header().nlmsg_flags |= NLM_F_DUMP_INTR;

    int attempts = 0;
    // source(n) returns a datagram source whose first n-1 calls start with the interrupted copy of
    // a; from call n on, the dump is clean.
    const auto source = [&](int cleanFrom) {
        // cleanFrom is copied because it is a parameter of the outer call and is gone once source
        // returns. Everything else refers to the test's own variables.
        return [&, cleanFrom](std::vector<std::vector<std::uint8_t>>& datagrams) {
            ++attempts;
            datagrams = {attempts >= cleanFrom ? a.bytes : interruptedA.bytes, b.bytes, doneBytes};
            return true;
        };
    };
    // Attempts 1 and 2 are interrupted and attempt 3 is clean.
    const auto entries = qv::netlink::DumpNeighbours(AF_INET, source(3));
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(attempts, 3);
    // Rows from the interrupted reads are dropped, not kept alongside the clean read's rows.
    ASSERT_EQ(entries->size(), 2u); // the last dump's rows only
    EXPECT_EQ((*entries)[1].address, qv::IpAddress(qv::InetAddr("10.0.0.2")));
    EXPECT_TRUE((*entries)[1].haveCacheInfo);
    EXPECT_EQ((*entries)[1].confirmedAgo, 7u);
    EXPECT_EQ((*entries)[1].state, qv::NeighbourState::Reachable);
    attempts = 0;
    // A dump that is always interrupted is given up after 5 reads and yields no result.
    EXPECT_FALSE(qv::netlink::DumpNeighbours(AF_INET, source(100)).has_value());
    EXPECT_EQ(attempts, 5);
}

} // namespace

namespace {

TEST(NeighMessage, Ipv6EntriesKeepTheirAddressRouterFlagAndSkipGroups)
{
    // inet_pton fills the 16 address bytes.
    const auto dst = [](const char* text) {
        std::vector<std::uint8_t> bytes(16);
        inet_pton(AF_INET6, text, bytes.data());
        return bytes;
    };
    Message router(AF_INET6, NUD_STALE, 5);
    router.Attr(NDA_DST, dst("fd99:1::2")).Attr(NDA_LLADDR, {0x00, 0x00, 0x0C, 0xAA, 0xBB, 0x02});
    // The constructor leaves ndm_flags zero, so the router flag is set in place.
    reinterpret_cast<ndmsg*>(router.bytes.data() + NLMSG_HDRLEN)->ndm_flags = NTF_ROUTER;
    qv::Neighbour row;
    ASSERT_EQ(router.Parse(row), qv::NeighParse::Row);
    EXPECT_EQ(row.address.Text(), "fd99:1::2");
    EXPECT_EQ(row.ifindex, 5u);
    // Stale maps to the dynamic type for IPv6 as well.
    EXPECT_EQ(row.type, MIB_IPNET_TYPE_DYNAMIC);
    EXPECT_EQ(row.state, qv::NeighbourState::Stale);
    EXPECT_TRUE(row.router);
    EXPECT_EQ(row.phys[5], 0x02);

    Message group(AF_INET6, NUD_NOARP);
    // ff02::16 is a multicast group, which is passed over.
    group.Attr(NDA_DST, dst("ff02::16"));
    EXPECT_EQ(group.Parse(row), qv::NeighParse::Skip);
    Message shortDst(AF_INET6);
    // Four bytes cannot be an IPv6 address, even though they would fit IPv4.
    shortDst.Attr(NDA_DST, {1, 2, 3, 4});
    EXPECT_EQ(shortDst.Parse(row), qv::NeighParse::Malformed);
    // A read of one family leaves the other's entries alone.
    EXPECT_EQ(router.Parse(row, AF_INET), qv::NeighParse::Skip);
    const Message ipv4 = Message().Dst("10.0.0.1");
    EXPECT_EQ(ipv4.Parse(row, AF_INET6), qv::NeighParse::Skip);
    EXPECT_EQ(ipv4.Parse(row, AF_INET), qv::NeighParse::Row);
}

} // namespace
