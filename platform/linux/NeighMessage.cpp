/*
 * Turns rtnetlink neighbour messages into Neighbour rows and walks received netlink buffers
 * message by message. Every length comes from the buffer itself. So each header and attribute is
 * checked against the bytes that remain before memcpy copies it out, which also avoids unaligned
 * reads. WalkNetlinkBuffer hands each data message to a callback. The kernel's state bits map both
 * to the table's type number and to a NeighbourState.
 */
#include "platform/linux/NeighMessage.h"

#include <cstring>

#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

namespace qv {

// Bits are tested in priority order: a permanent entry is static whatever else is set. A state
// with none of the listed bits, such as NOARP alone, falls through to other.
std::uint32_t NeighStateToType(std::uint16_t state)
{
    if (state & NUD_PERMANENT)
        return MIB_IPNET_TYPE_STATIC;
    if (state & (NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE))
        return MIB_IPNET_TYPE_DYNAMIC;
    if (state & (NUD_INCOMPLETE | NUD_FAILED))
        return MIB_IPNET_TYPE_INVALID;
    return MIB_IPNET_TYPE_OTHER;
}

// First match wins. NOARP is checked before the reachability states, so an entry with both reports
// NoArp.
NeighbourState NeighStateOf(std::uint16_t state)
{
    if (state & NUD_PERMANENT)
        return NeighbourState::Permanent;
    if (state & NUD_NOARP)
        return NeighbourState::NoArp;
    if (state & NUD_REACHABLE)
        return NeighbourState::Reachable;
    if (state & NUD_STALE)
        return NeighbourState::Stale;
    if (state & NUD_DELAY)
        return NeighbourState::Delay;
    if (state & NUD_PROBE)
        return NeighbourState::Probe;
    if (state & NUD_INCOMPLETE)
        return NeighbourState::Incomplete;
    if (state & NUD_FAILED)
        return NeighbourState::Failed;
    return NeighbourState::Unknown;
}

NeighParse ParseNeighMessage(const std::uint8_t* data, std::size_t length, Neighbour& row,
                             std::uint8_t family)
{
    if (data == nullptr || length < NLMSG_HDRLEN)
        return NeighParse::Malformed;
    nlmsghdr header;
    std::memcpy(&header, data, sizeof header);
    // nlmsg_len must fit the given bytes; from here on, messageEnd bounds every read, not length.
    if (header.nlmsg_len < NLMSG_HDRLEN || header.nlmsg_len > length)
        return NeighParse::Malformed;
    if (header.nlmsg_type != RTM_NEWNEIGH)
        return NeighParse::Skip;
    const std::size_t messageEnd = header.nlmsg_len;
    const std::size_t ndmAt = NLMSG_HDRLEN;
    if (messageEnd < ndmAt + sizeof(ndmsg))
        return NeighParse::Malformed;
    ndmsg neigh;
    std::memcpy(&neigh, data + ndmAt, sizeof neigh);
    // Only IPv4 and IPv6 entries are kept. With family AF_UNSPEC both pass; otherwise only the one
    // asked for does.
    if ((neigh.ndm_family != AF_INET && neigh.ndm_family != AF_INET6) ||
        (family != AF_UNSPEC && neigh.ndm_family != family))
        return NeighParse::Skip;
    const std::size_t dstLength = neigh.ndm_family == AF_INET ? 4 : 16;
    row = Neighbour{};
    std::uint8_t dst[16] = {};
    bool haveDst = false;
    // Attributes start at the aligned end of ndmsg, and each is rounded up to 4 bytes by
    // RTA_ALIGN.
    for (std::size_t at = ndmAt + NLMSG_ALIGN(sizeof(ndmsg)); at < messageEnd;) {
        if (messageEnd - at < sizeof(rtattr))
            return NeighParse::Malformed;
        rtattr attr;
        std::memcpy(&attr, data + at, sizeof attr);
        // A length shorter than the attribute header, or running past the message, rejects the
        // whole message.
        if (attr.rta_len < sizeof(rtattr) || attr.rta_len > messageEnd - at)
            return NeighParse::Malformed;
        const std::uint8_t* payload = data + at + RTA_LENGTH(0);
        const std::size_t payloadLength = attr.rta_len - RTA_LENGTH(0);
        // NLA_TYPE_MASK strips the nested and byte-order flag bits before the type is compared.
        switch (attr.rta_type & NLA_TYPE_MASK) {
        case NDA_DST:
            if (payloadLength != dstLength)
                return NeighParse::Malformed;
            std::memcpy(dst, payload, dstLength);
            haveDst = true;
            break;
        case NDA_LLADDR:
            // physLen keeps the attribute's true length even when phys stays zeroed.
            row.physLen = static_cast<std::uint32_t>(payloadLength);
            // Only an Ethernet-sized address is shown; any other length leaves zeros.
            if (payloadLength == 6)
                std::memcpy(row.phys, payload, 6);
            break;
        case NDA_CACHEINFO:
            // A cache info shorter than nda_cacheinfo is ignored rather than rejected, leaving
            // haveCacheInfo false.
            if (payloadLength >= sizeof(nda_cacheinfo)) {
                nda_cacheinfo info;
                std::memcpy(&info, payload, sizeof info);
                row.haveCacheInfo = true;
                row.confirmedAgo = info.ndm_confirmed;
            }
            break;
        default:
            break;
        }
        at += RTA_ALIGN(attr.rta_len);
    }
    static const std::uint8_t unspecified[16] = {};
    // Multicast groups have entries of their own (NOARP), but no neighbour.
    if (!haveDst || std::memcmp(dst, unspecified, dstLength) == 0 || (dstLength == 16 && dst[0] == 0xFF))
        return NeighParse::Skip;
    row.ifindex = static_cast<std::uint32_t>(neigh.ndm_ifindex);
    if (dstLength == 4) {
        std::uint32_t v4;
        std::memcpy(&v4, dst, 4);
        row.address = IpAddress(v4);
    } else {
        std::uint8_t v6[16];
        std::memcpy(v6, dst, 16);
        // The interface index becomes the IPv6 address's scope, since link-local addresses repeat
        // across links.
        row.address = IpAddress(v6, row.ifindex);
    }
    row.type = NeighStateToType(neigh.ndm_state);
    row.state = NeighStateOf(neigh.ndm_state);
    row.router = (neigh.ndm_flags & NTF_ROUTER) != 0;
    return NeighParse::Row;
}

// More means the buffer ended without NLMSG_DONE, so the caller must receive another buffer and
// walk again. interrupted is only ever set, never cleared, so one flag can cover a whole
// multi-buffer dump.
DumpStatus WalkNetlinkBuffer(const std::uint8_t* data, std::size_t length,
                             const std::function<void(const std::uint8_t*, std::size_t)>& onMessage,
                             bool& interrupted)
{
    std::size_t at = 0;
    while (at < length) {
        if (length - at < NLMSG_HDRLEN)
            return DumpStatus::Error;
        nlmsghdr header;
        std::memcpy(&header, data + at, sizeof header);
        if (header.nlmsg_len < NLMSG_HDRLEN || header.nlmsg_len > length - at)
            return DumpStatus::Error;
        if (header.nlmsg_flags & NLM_F_DUMP_INTR)
            interrupted = true;
        // DONE and ERROR end the walk before any later message in the same buffer is looked at.
        if (header.nlmsg_type == NLMSG_DONE)
            return DumpStatus::Done;
        if (header.nlmsg_type == NLMSG_ERROR)
            return DumpStatus::Error;
        if (header.nlmsg_type != NLMSG_NOOP)
            onMessage(data + at, header.nlmsg_len);
        at += NLMSG_ALIGN(header.nlmsg_len);
    }
    return DumpStatus::More;
}

} // namespace qv
