/*
 * Checks NetBIOS node status. BuildNodeStatusRequest asks a host for its name table under the
 * wildcard name. ParseNodeStatusResponse returns one name from the reply only when the reply
 * matches the request id, is a response and fits within its own bytes. Response builds each reply
 * from the real request, so every refused case differs from a good reply in one field.
 */
#include "platform/NetbiosMessage.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// One entry of the name table: text padded to 15 bytes, then the suffix byte and whether it is a
// group name.
struct Name
{
    std::string text;
    std::uint8_t suffix;
    bool group;
};

// A node status response to request id, listing names.
Bytes Response(std::vector<Name> names, std::uint16_t id = 7)
{
    Bytes request = qv::netbios::BuildNodeStatusRequest(id);
    // Keeps the request's 12-byte header, including the id the parser matches, and rewrites its
    // flags and counts.
    Bytes m(request.begin(), request.begin() + 12);
    // 0x84 sets the response bit and the authoritative bit.
    m[2] = 0x84;
    m[5] = 0;                                               // no question in a response
    m[7] = 1;                                               // one answer
    m.insert(m.end(), request.begin() + 12, request.end()); // the name and type, as asked
    // Rdata is a count byte, then 18 bytes per name: 15 of padded text, the suffix, and two flag
    // bytes in which 0x80 marks a group.
    Bytes data = {static_cast<std::uint8_t>(names.size())};
    for (const Name& name : names) {
        std::string padded = name.text;
        padded.resize(15, ' ');
        data.insert(data.end(), padded.begin(), padded.end());
        data.push_back(name.suffix);
        data.push_back(name.group ? 0x84 : 0x04);
        data.push_back(0);
    }
    // Four zero TTL bytes, then the rdata length, high byte first.
    const Bytes ttl = {
        0, 0, 0, 0, static_cast<std::uint8_t>(data.size() >> 8), static_cast<std::uint8_t>(data.size())};
    m.insert(m.end(), ttl.begin(), ttl.end());
    m.insert(m.end(), data.begin(), data.end());
    return m;
}

std::optional<std::string> Parse(const Bytes& m, std::uint16_t id = 7)
{
    return qv::netbios::ParseNodeStatusResponse(m.data(), m.size(), id);
}

TEST(NetbiosMessage, TheRequestAsksForTheWildcardName)
{
    const Bytes request = qv::netbios::BuildNodeStatusRequest(0x0102);
    ASSERT_EQ(request.size(), 50u);
    EXPECT_EQ(request[0], 0x01);
    // Each of the 16 name bytes is split into two nibbles, each added to 'A'. So '*' (0x2A)
    // becomes "CK" and the zero padding after it becomes "AA".
    EXPECT_EQ(request[12], 32);
    EXPECT_EQ(std::string(request.begin() + 13, request.begin() + 17), "CKAA"); // '*' is 0x2A
    // Byte 47 is the low byte of the question type.
    EXPECT_EQ(request[47], 0x21);                                               // NBSTAT
}

TEST(NetbiosMessage, TheFirstUniqueWorkstationOrServerNameAnswers)
{
    // The group name and the suffix 0x03 entry are passed over, and "NAS-01" comes back without
    // its padding.
    EXPECT_EQ(Parse(Response({{"WORKGROUP", 0x00, true}, {"NAS-01", 0x03, false}, {"NAS-01", 0x20, false}})),
              "NAS-01");
    EXPECT_EQ(Parse(Response({{"DESKTOP-7Q", 0x00, false}})), "DESKTOP-7Q");
    const struct
    {
        const char* why;
        Bytes message;
    } refused[] = {
        {"another transaction", Response({{"NAS", 0x20, false}}, 8)},
        {"only group names", Response({{"WORKGROUP", 0x00, true}})},
        {"a control character", Response({{"BAD\x01", 0x20, false}})},
        {"more names than bytes",
         [] {
             Bytes m = Response({{"NAS", 0x20, false}});
             m[62] = 9;
             return m;
         }()},
        {"a truncated record",
         [] {
             Bytes m = Response({{"NAS", 0x20, false}});
             // The rdata ends four bytes before its stated length, inside the last name's entry.
             m.resize(m.size() - 4);
             return m;
         }()},
        {"a request, not a response",
         [] {
             Bytes m = Response({{"NAS", 0x20, false}});
             // Clearing byte 2 drops the response bit.
             m[2] = 0;
             return m;
         }()},
    };
    for (const auto& [why, message] : refused)
        EXPECT_EQ(Parse(message), std::nullopt) << why;
}

} // namespace
