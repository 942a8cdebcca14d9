/*
 * Encodes a NetBIOS node status request for the wildcard name and picks a usable name out of the
 * reply. The request uses a DNS-like header and a 32-letter first-level encoded name. The parser
 * insists that the reply repeats that name's shape without pointers and carries a node status
 * record of class IN. It then scans the name table for the first unique name with suffix 0x00 or
 * 0x20.
 */
#include "platform/NetbiosMessage.h"

#include "platform/PlainText.h"

namespace qv::netbios {

namespace {

constexpr std::uint16_t kTypeNodeStatus = 0x21;
constexpr std::uint16_t kClassIn = 1;
constexpr std::size_t kEncodedName = 32; // 16 bytes, each as two letters

std::uint16_t Read16(const std::uint8_t* at)
{
    return static_cast<std::uint16_t>(at[0] << 8 | at[1]);
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

} // namespace

std::vector<std::uint8_t> BuildNodeStatusRequest(std::uint16_t id)
{
    std::vector<std::uint8_t> message;
    Put16(message, id);
    Put16(message, 0); // a query, no broadcast
    Put16(message, 1);
    Put16(message, 0);
    Put16(message, 0);
    Put16(message, 0);
    // "*" and fifteen NULs, in the first-level encoding: each half byte as 'A' + it.
    message.push_back(kEncodedName);
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t byte = i == 0 ? '*' : 0;
        // Each half byte becomes a letter: '*' is 0x2A and gives 'C' then 'K', and each NUL gives
        // "AA".
        message.push_back(static_cast<std::uint8_t>('A' + (byte >> 4)));
        message.push_back(static_cast<std::uint8_t>('A' + (byte & 0x0F)));
    }
    message.push_back(0);
    Put16(message, kTypeNodeStatus);
    Put16(message, kClassIn);
    return message;
}

std::optional<std::string> ParseNodeStatusResponse(const std::uint8_t* message, std::size_t length,
                                                   std::uint16_t id)
{
    // The header, then the question's name as it was asked (no pointers in NetBIOS answers).
    if (length < 12 || Read16(message) != id || !(message[2] & 0x80) || (message[3] & 0x0F) != 0 ||
        Read16(message + 6) != 1)
        return std::nullopt;
    std::size_t at = 12;
    // The name must be a length byte of 32, the 32 letters and a zero terminator, 34 bytes in all;
    // the letters themselves are not checked.
    if (at + 1 + kEncodedName + 1 > length || message[at] != kEncodedName ||
        message[at + 1 + kEncodedName] != 0)
        return std::nullopt;
    at += 1 + kEncodedName + 1;
    // After the name come type, class, a 32-bit TTL and the data length, ten bytes in all.
    if (at + 10 > length || Read16(message + at) != kTypeNodeStatus || Read16(message + at + 2) != kClassIn)
        return std::nullopt;
    const std::size_t dataLength = Read16(message + at + 8);
    at += 10;
    if (dataLength < 1 || at + dataLength > length)
        return std::nullopt;
    // The data starts with a count of names; with 2 names it must hold at least 1 + 36 = 37 bytes.
    const std::size_t names = message[at];
    // Each name: 15 bytes, its suffix, and two bytes of flags.
    if (1 + names * 18 > dataLength)
        return std::nullopt;
    for (std::size_t i = 0; i < names; ++i) {
        const std::uint8_t* entry = message + at + 1 + i * 18;
        const std::uint8_t suffix = entry[15];
        const bool group = (entry[16] & 0x80) != 0;
        // Group names and other suffixes are passed over. The first unique 0x00 or 0x20 name ends
        // the scan, whether or not it proves usable.
        if (group || (suffix != 0x00 && suffix != 0x20))
            continue;
        std::string name(reinterpret_cast<const char*>(entry), 15);
        // Padding spaces and NULs are cut from the end, so HOST padded to 15 bytes comes back as
        // four letters.
        while (!name.empty() && (name.back() == ' ' || name.back() == '\0'))
            name.pop_back();
        if (name.empty() || !IsPlainText(name))
            return std::nullopt;
        return name;
    }
    return std::nullopt;
}

} // namespace qv::netbios
