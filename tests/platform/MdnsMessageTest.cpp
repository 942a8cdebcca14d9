/*
 * Checks the mDNS reverse-lookup messages. ReverseName turns an address into its in-addr.arpa or
 * ip6.arpa name, and BuildPtrQuery writes a PTR question for that name. ParsePtrAnswer returns the
 * answer's target name only when the response is well formed and answers that transaction and that
 * name. The helpers build each response by hand around a real query, so every hostile case differs
 * from a good answer in one place. Parse always expects transaction id 0x1234.
 */
#include "platform/AddressText.h"
#include "platform/MdnsMessage.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// In the question, this name's labels start at offsets 12, 14, 16, 20, 24 and 32 (the label
// "arpa"), and the closing zero sits at 37. The answer's rdata therefore starts at 54. The "tv"
// case points at 32, and the hostile pointers below point at 54 and 56.
const std::string kAsked = "5.1.168.192.in-addr.arpa";

// A response to query 0x1234 for kAsked: the question, then one PTR answer
// whose owner is a pointer to the question's name and whose target is rdata.
Bytes Answer(const Bytes& rdata, std::uint16_t id = 0x1234, const std::string& owner = kAsked)
{
    // Flags 0x84 mark a response with the authoritative bit set. The four counts give one
    // question, one answer and no other records.
    Bytes m = {static_cast<std::uint8_t>(id >> 8),
               static_cast<std::uint8_t>(id),
               0x84,
               0x00,
               0,
               1,
               0,
               1,
               0,
               0,
               0,
               0};
    Bytes question;
    EXPECT_TRUE(qv::mdns::BuildPtrQuery(id, owner, question));
    // Drops the query's own 12-byte header, so only its question follows the header built here.
    m.insert(m.end(), question.begin() + 12, question.end());
    // Owner 0xC0 12 is a compression pointer to the question name at offset 12. Then come type 12
    // (PTR), class 0x8001, TTL 120 and the two-byte rdata length.
    const Bytes record = {0xC0, 12, 0, 12, 0x80, 1, 0, 0, 0, 120, 0, static_cast<std::uint8_t>(rdata.size())};
    m.insert(m.end(), record.begin(), record.end());
    m.insert(m.end(), rdata.begin(), rdata.end());
    return m;
}

// Builds one DNS label as a length byte followed by the text. No length limit is applied, so
// over-long labels can be built for the refusal cases.
Bytes Label(const std::string& text)
{
    Bytes b(text.size() + 1);
    b[0] = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), b.begin() + 1);
    return b;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::optional<std::string> Parse(const Bytes& m, const std::string& asked = kAsked)
{
    return qv::mdns::ParsePtrAnswer(m.data(), m.size(), 0x1234, asked);
}

TEST(MdnsMessage, ReverseNamesAndTheQueryAreAsDnsWritesThem)
{
    EXPECT_EQ(qv::mdns::ReverseName(qv::IpAddress(qv::InetAddr("192.168.1.5"))), kAsked);
    qv::IpAddress v6;
    ASSERT_TRUE(qv::IpAddress::Parse("2001:db8::1", v6));
    EXPECT_EQ(qv::mdns::ReverseName(v6),
              "1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.8.b.d.0.1.0.0.2.ip6.arpa");
    Bytes query;
    ASSERT_TRUE(qv::mdns::BuildPtrQuery(0xBEEF, "a.local", query));
    // A query has zero flags. The question's class 0x8001 is IN with the top bit set, which mDNS
    // reads as a request for a unicast reply.
    EXPECT_EQ(query, (Bytes{0xBE, 0xEF, 0,   0,   0,   1,   0,   0, 0, 0,  0,    0, 1,
                            'a',  5,    'l', 'o', 'c', 'a', 'l', 0, 0, 12, 0x80, 1}));
    // An empty label and a 64-byte label, one past DNS's 63, are both refused.
    EXPECT_FALSE(qv::mdns::BuildPtrQuery(1, "a..local", query));
    EXPECT_FALSE(qv::mdns::BuildPtrQuery(1, std::string(64, 'x') + ".local", query));
}

TEST(MdnsMessage, OnlyAWellFormedAnswerToWhatWasAskedGivesItsName)
{
    const Bytes phone = Join({Label("phone"), Label("local"), {0}});
    EXPECT_EQ(Parse(Answer(phone)), "phone.local");
    EXPECT_EQ(Parse(Answer(phone), "5.1.168.192.IN-ADDR.ARPA"), "phone.local"); // names match in any case
    // A target that points back into the question ("local" is not there, but "arpa" is).
    EXPECT_EQ(Parse(Answer(Join({Label("tv"), {0xC0, 32}}))), "tv.arpa");

    // With rdata at 54, {0xC0, 54} points at itself and {0xC0, 56} points at a label later than
    // itself. Five labels of 63, 63, 63, 63 and 40 bytes, with their length bytes and the root,
    // make 298 bytes, past the 255 allowed for a name.
    const struct
    {
        const char* why;
        Bytes message;
    } hostile[] = {
        {"another transaction", Answer(phone, 0x9999)},
        {"an answer for another address", Answer(phone, 0x1234, "6.1.168.192.in-addr.arpa")},
        {"a pointer to itself", Answer({0xC0, 54})},
        {"a pointer forward", Answer({0xC0, 56, 2, 'x', 'y', 0})},
        {"a label of 64", Answer(Join({Label(std::string(64, 'a')), {0}}))},
        {"a name of 300", Answer(Join({Label(std::string(63, 'a')),
                                       Label(std::string(63, 'b')),
                                       Label(std::string(63, 'c')),
                                       Label(std::string(63, 'd')),
                                       Label(std::string(40, 'e')),
                                       {0}}))},
        {"a truncated record",
         [&] {
             Bytes m = Answer(phone);
             // Cutting three bytes leaves the message shorter than the record's stated rdata
             // length.
             m.resize(m.size() - 3);
             return m;
         }()},
        {"a control character", Answer(Join({Label("bad\x07name"), {0}}))},
        {"a format character", Answer(Join({Label("bad\xE2\x80\xAEname"), {0}}))},
        {"a query, not a response",
         [&] {
             Bytes m = Answer(phone);
             // Byte 2 holds the QR bit, so zeroing it turns the response into a query.
             m[2] = 0;
             return m;
         }()},
        {"an empty name", Answer({0})},
    };
    // The why text names the case that failed.
    for (const auto& [why, message] : hostile)
        EXPECT_EQ(Parse(message), std::nullopt) << why;
}

} // namespace
