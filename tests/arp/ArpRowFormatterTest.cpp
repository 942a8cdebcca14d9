/*
 * Turns fake ARP table rows into the five display texts by passing each row through
 * qv::NeighbourOf and then qv::FormatNeighbour, with vendor names loaded from a small XML file.
 * Since no resolver takes part, the name column holds the address; the fallbacks for unknown
 * vendors, zero or special MACs and unnamed types are checked, as are ResolveHostName's fallback
 * to the address and TypeText's mapping of entry types.
 */
#include "arp/ArpRowFormatter.h"
#include "tests/TestSupport.h"
#include "tests/platform/FakeNetworkServices.h"
#include "oui/CVendorDatabase.h"

#include <gtest/gtest.h>

namespace {

struct Formatter : ::testing::Test
{
    FakeNetworkServices net;
    CVendorDatabase vendors;
    void SetUp() override
    {
        // Static, so the file is read once per process and shared by every test;
        // LoadVendorDocument takes a pointer and a byte count, not a terminated string.
        static const std::string text = qv::test::ReadFile(qv::test::DataDir() + "/vendors_small.xml");
        ASSERT_TRUE(vendors.LoadVendorDocument(text.c_str(), text.size()));
    }
    // Converts the Windows row to a neighbour before formatting, the same order the refresher
    // uses.
    ArpRowText Line(const MIB_IPNETROW& row) { return qv::FormatNeighbour(qv::NeighbourOf(row), vendors); }
};

TEST_F(Formatter, GivesTheFiveTextsInColumnOrder)
{
    const auto text = Line(FakeNetworkServices::Row("192.168.0.1", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, 3));
    EXPECT_EQ(text.strIp, "192.168.0.1");
    EXPECT_EQ(text.strDnsName, "192.168.0.1"); // until the resolver names it
    EXPECT_EQ(text.strMac, "00:1A:2B:3C:4D:5E");
    EXPECT_EQ(text.strVendor, "Ayecom Technology Co., Ltd.");
    EXPECT_EQ(text.strType, "Dynamic");
}

TEST_F(Formatter, UnknownVendorsAndNamesFallBack)
{
    // An incomplete entry has no link-layer address: no owner of 00-00-00 for it.
    auto zero = Line(FakeNetworkServices::Row("10.0.0.5", {}, 2));
    // An empty MAC is shown as six zero bytes, and the vendor column holds N/A instead of the
    // owner of the all-zero prefix.
    EXPECT_EQ(zero.strMac, "00:00:00:00:00:00");
    EXPECT_EQ(zero.strVendor, "N/A");
    // Nor for six zero bytes, which no device has.
    EXPECT_EQ(Line(FakeNetworkServices::Row("10.0.0.6", {0, 0, 0, 0, 0, 0}, 3)).strVendor, "N/A");
    EXPECT_EQ(zero.strDnsName, "10.0.0.5");
    EXPECT_EQ(zero.strType, "Invalid");
    // Broadcast and multicast MACs get a label in the vendor column; the third MAC differs from
    // the first test's by one prefix byte, so only an exact OUI match gives a vendor.
    const std::pair<std::vector<std::uint8_t>, const char*> kinds[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "Broadcast"},
        {{0x01, 0x00, 0x5E, 0x00, 0x00, 0xFB}, "Multicast"},
        {{0x00, 0x1B, 0x2B, 0x3C, 0x4D, 0x5E}, "N/A"}};
    for (const auto& [mac, text] : kinds)
        EXPECT_EQ(Line(FakeNetworkServices::Row("224.0.0.251", mac, 1)).strVendor, text);
}

TEST_F(Formatter, ShowsSixBytesWhateverLengthTheRowDeclares)
{
    auto row = FakeNetworkServices::Row("10.0.0.7", {0xAA, 0x00, 0x04, 0x01, 0x02, 0x03}, 4);
    // The row claims a 4-byte address, yet all six bytes are shown and the vendor is still found;
    // type 4 reads Static.
    row.dwPhysAddrLen = 4;
    const auto text = Line(row);
    EXPECT_EQ(text.strMac, "AA:00:04:01:02:03");
    EXPECT_EQ(text.strVendor, "DIGITAL EQUIPMENT CORPORATION");
    EXPECT_EQ(text.strType, "Static");
}

TEST_F(Formatter, LongNamesAreShownWhole)
{
    const std::string name49(49, 'a');
    // 63+1+63+1+63+1+61 gives 253 characters, the longest a DNS name can be written, so no length
    // limit may cut it.
    const std::string name253 = std::string(63, 'b') + "." + std::string(63, 'c') + "." +
                                std::string(63, 'd') + "." + std::string(61, 'e');
    ASSERT_EQ(name253.size(), 253u);
    net.names[qv::InetAddr("10.0.0.1")] = name49;
    net.names[qv::InetAddr("10.0.0.2")] = name253;
    EXPECT_EQ(qv::ResolveHostName("10.0.0.1", net), name49);
    EXPECT_EQ(qv::ResolveHostName("10.0.0.2", net), name253);
    // An address with no name comes back as its own text.
    EXPECT_EQ(qv::ResolveHostName("10.0.0.3", net), "10.0.0.3");
}

TEST(TypeText, NamesTheFourTypesAndPrintsOthersInDecimal)
{
    // Type 0 gives an empty string; values past 4, up to the 32-bit maximum, are printed in
    // decimal.
    EXPECT_EQ(qv::TypeText(0), "");
    EXPECT_EQ(qv::TypeText(1), "Other");
    EXPECT_EQ(qv::TypeText(2), "Invalid");
    EXPECT_EQ(qv::TypeText(3), "Dynamic");
    EXPECT_EQ(qv::TypeText(4), "Static");
    EXPECT_EQ(qv::TypeText(5), "5");
    EXPECT_EQ(qv::TypeText(4294967295u), "4294967295");
}

} // namespace
