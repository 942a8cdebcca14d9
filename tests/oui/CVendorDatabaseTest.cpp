/*
 * Exercises CVendorDatabase in two ways. LoadVendorDocument takes an XML document of mac rows, and
 * LookupVendor matches a key's exact text, filling vendor only when it returns true.
 * LoadVendorDatabase reads the registry CSVs of the folder given to the constructor and uses them
 * instead of the built-in data only when the folder's .lastupdate is newer. SmallDatabase loads a
 * sample document before each test; UpdateFolder writes a folder and builds a fresh database over
 * it for each lookup, recording its source, date and problems.
 */
#include "tests/TestSupport.h"
#include "oui/CVendorDatabase.h"

#include "oui/RegistryCsv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>
#include <vector>

namespace {

struct SmallDatabase : ::testing::Test
{
    std::string text = qv::test::ReadFile(qv::test::DataDir() + "/vendors_small.xml");
    CVendorDatabase db;
    void SetUp() override
    {
        ASSERT_FALSE(text.empty());
        ASSERT_TRUE(db.LoadVendorDocument(text.c_str(), text.size()));
        // An empty LastParseError means the whole document parsed; the truncated document below is
        // expected to leave it non-empty.
        ASSERT_EQ(db.LastParseError(), "");
    }
    // A miss comes back as "false:" plus vendor's value afterwards, so a test sees both the result
    // and whether vendor was left untouched.
    std::string Lookup(const std::string& key)
    {
        std::string vendor = "untouched";
        return db.LookupVendor(vendor, key) ? vendor : "false:" + vendor;
    }
};

TEST_F(SmallDatabase, FindsTheFirstMatchingRowInDocumentOrder)
{
    EXPECT_EQ(Lookup("00-00-00"), "XEROX CORPORATION");
    EXPECT_EQ(Lookup("00-00-0C"), "CISCO SYSTEMS, INC.");
    EXPECT_EQ(Lookup("00-01-C8"), "THOMAS CONRAD CORP.");
    EXPECT_EQ(Lookup("08-00-30"), "NETWORK RESEARCH CORPORATION");
    EXPECT_EQ(Lookup("00-00-21"), "SUREMAN COMP. & COMMUN. CORP.");
    EXPECT_EQ(Lookup("AA-00-04"), "DIGITAL EQUIPMENT CORPORATION");
}

TEST_F(SmallDatabase, OtherFormsOfAKeyAndAbsentKeysLeaveTheVendorUntouched)
{
    // Keys are compared as exact text, so lower-case hex or colons find nothing.
    EXPECT_EQ(Lookup("00-00-0c"), "false:untouched");
    EXPECT_EQ(Lookup("00:00:0C"), "false:untouched");
    EXPECT_EQ(Lookup("FF-FF-FF"), "false:untouched");
    EXPECT_EQ(Lookup("STRAY"), "false:untouched");
}

// Asking in a changing order shows that no search position carries over from one lookup to the
// next.
TEST_F(SmallDatabase, EachLookupStartsFromTheTop)
{
    EXPECT_EQ(Lookup("AA-00-04"), "DIGITAL EQUIPMENT CORPORATION");
    EXPECT_EQ(Lookup("00-00-00"), "XEROX CORPORATION");
    EXPECT_EQ(Lookup("FF-FF-FF"), "false:untouched");
    EXPECT_EQ(Lookup("00-00-0C"), "CISCO SYSTEMS, INC.");
}

TEST_F(SmallDatabase, LookupsFromTwoThreadsGetTheirOwnAnswers)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"00-00-00", "XEROX CORPORATION"},
        {"AA-00-04", "DIGITAL EQUIPMENT CORPORATION"},
        {"08-00-30", "NETWORK RESEARCH CORPORATION"},
        {"FF-FF-FF", "N/A"}};
    // Each thread counts its mistakes in its own slot of wrong, so no counter is written by both
    // threads. Offsetting i by id makes the threads ask for different keys at the same moment.
    std::vector<int> wrong(2, 0);
    auto work = [&](int id) {
        for (int i = 0; i < 2000; ++i) {
            const auto& [key, expected] = cases[(i + id) % cases.size()];
            std::string vendor;
            if (!db.LookupVendor(vendor, key))
                vendor = "N/A";
            wrong[id] += vendor != expected;
        }
    };
    std::thread a(work, 0), b(work, 1);
    a.join();
    b.join();
    EXPECT_EQ(wrong[0] + wrong[1], 0);
}

// A database never loaded finds nothing. A cut document is still accepted, reports a parse error
// and answers nothing. A null pointer with size 0 is refused.
TEST(VendorDatabaseFailures, NotLoadedMalformedOrCutDocumentsFindNothing)
{
    CVendorDatabase empty;
    std::string vendor = "kept";
    EXPECT_FALSE(empty.LookupVendor(vendor, "00-00-00"));

    const std::string cut = qv::test::ReadFile(qv::test::DataDir() + "/vendors_truncated.xml");
    ASSERT_FALSE(cut.empty());
    CVendorDatabase truncated;
    EXPECT_TRUE(truncated.LoadVendorDocument(cut.c_str(), cut.size())); // handed over, even though bad
    EXPECT_FALSE(truncated.LastParseError().empty());
    EXPECT_FALSE(truncated.LookupVendor(vendor, "00-00-00"));
    EXPECT_EQ(vendor, "kept");

    CVendorDatabase absent;
    EXPECT_FALSE(absent.LoadVendorDocument(nullptr, 0));
    EXPECT_FALSE(absent.LookupVendor(vendor, "00-00-00"));
}

TEST(VendorDatabaseFailures, ADocumentWithoutTheRootNameFindsNothing)
{
    const std::string text = "<Other><mac addr=\"00-00-00\" company=\"X\"/></Other>";
    CVendorDatabase db;
    ASSERT_TRUE(db.LoadVendorDocument(text.c_str(), text.size()));
    std::string vendor;
    EXPECT_FALSE(db.LookupVendor(vendor, "00-00-00"));
}

TEST(VendorDatabaseFailures, TextPastTheGivenSizeIsNeverRead)
{
    // Without a NUL right at the end the bytes are refused rather than over-read.
    const char bytes[] = {'<', 'a', '/', '>', 'X'};
    CVendorDatabase db;
    // Size 4 covers <a/>, but the byte after it is 'X' rather than a NUL, so the load must fail.
    EXPECT_FALSE(db.LoadVendorDocument(bytes, 4));
}

// 100000 rows, a company name of a million bytes, and 10000 nested elements after a row must all
// load and still answer.
TEST(VendorDatabaseHostile, HugeAndDeepDocumentsStillAnswer)
{
    std::string many = "<Macaddresses>";
    for (int i = 0; i < 100000; ++i) {
        char row[64];
        // Row i's key is i's three low bytes in hex: 99999 is 0x01869F, so "01-86-9F" gives
        // C99999.
        std::snprintf(row, sizeof row, "<mac addr=\"%02X-%02X-%02X\" company=\"C%d\"/>", (i >> 16) & 0xFF,
                      (i >> 8) & 0xFF, i & 0xFF, i);
        many += row;
    }
    many += "</Macaddresses>";
    CVendorDatabase db;
    ASSERT_TRUE(db.LoadVendorDocument(many.c_str(), many.size()));
    std::string vendor;
    ASSERT_TRUE(db.LookupVendor(vendor, "01-86-9F"));
    EXPECT_EQ(vendor, "C99999");

    std::string wide = "<Macaddresses><mac addr=\"00-00-01\" company=\"" + std::string(1 << 20, 'W') +
                       "\"/><mac addr=\"00-00-02\" company=\"B\"/></Macaddresses>";
    ASSERT_TRUE(db.LoadVendorDocument(wide.c_str(), wide.size()));
    ASSERT_TRUE(db.LookupVendor(vendor, "00-00-01"));
    EXPECT_EQ(vendor.size(), 1u << 20);
    ASSERT_TRUE(db.LookupVendor(vendor, "00-00-02"));
    EXPECT_EQ(vendor, "B");

    std::string deep = "<Macaddresses><mac addr=\"00-00-03\" company=\"D\"/>";
    for (int i = 0; i < 10000; ++i)
        deep += "<x>";
    for (int i = 0; i < 10000; ++i)
        deep += "</x>";
    deep += "</Macaddresses>";
    ASSERT_TRUE(db.LoadVendorDocument(deep.c_str(), deep.size()));
    ASSERT_TRUE(db.LookupVendor(vendor, "00-00-03"));
    EXPECT_EQ(vendor, "D");
    // A miss after the deep document must still leave vendor as it was.
    vendor = "kept";
    EXPECT_FALSE(db.LookupVendor(vendor, "00-00-04"));
    EXPECT_EQ(vendor, "kept");
}

} // namespace

namespace {

// A download of ieee-data's folder: its .lastupdate and the CSVs given.
struct UpdateFolder
{
    qv::test::TempDir dir;
    UpdateFolder(long long lastUpdate, std::vector<std::pair<const char*, std::string>> files)
    {
        std::ofstream(dir.Path() + "/.lastupdate") << lastUpdate << "\n";
        for (const auto& [name, text] : files)
            std::ofstream(dir.Path() + "/" + name, std::ios::binary) << text;
    }
    std::string Mac(const std::uint8_t* mac)
    {
        // A new database per call, so the folder's files can change between lookups. LookupMac
        // takes six raw bytes and leaves vendor as "none" when nothing matches.
        CVendorDatabase db({}, dir.Path());
        EXPECT_TRUE(db.LoadVendorDatabase());
        source = db.DataSource();
        date = db.DataDate();
        problems = db.UpdateProblems();
        std::string vendor = "none";
        db.LookupMac(vendor, mac);
        return vendor;
    }
    std::string source, date;
    std::vector<std::string> problems;
};

// The registry CSVs' header line, with the CRLF endings the downloads use.
const char kHeader[] = "Registry,Assignment,Organization Name,Organization Address\r\n";
// kNewBlock starts with 2C-CF-67, the assignment in the tests' oui.csv; kCisco starts with
// 00-00-0C, which only the built-in data holds.
const std::uint8_t kNewBlock[6] = {0x2C, 0xCF, 0x67, 0x01, 0x02, 0x03};
const std::uint8_t kCisco[6] = {0x00, 0x00, 0x0C, 0x01, 0x02, 0x03};
constexpr long long k2025 = 1735689600; // 2025-01-01

// The download's oui.csv replaces the built-in MA-L registry, so kCisco now misses. The unclosed
// quote in mam.csv keeps the built-in MA-M data, and the missing registries add their own
// problems, making three.
TEST(VendorUpdates, ANewerDownloadIsUsedAndItsBrokenRegistriesAreNot)
{
    UpdateFolder newer(
        k2025, {{"oui.csv", std::string(kHeader) + "MA-L,2CCF67,Raspberry Pi (Trading) Ltd,Cambridge\r\n"},
                {"mam.csv", std::string(kHeader) + "MA-M,\"unclosed\r\n"}});
    EXPECT_EQ(newer.Mac(kNewBlock), "Raspberry Pi (Trading) Ltd");
    EXPECT_EQ(newer.Mac(kCisco), "none"); // the download's MA-L replaces the built-in one
    EXPECT_EQ(newer.source, newer.dir.Path());
    EXPECT_EQ(newer.date, "2025-01-01");
    // The broken and the missing registries keep the built-in data, and say so.
    ASSERT_EQ(newer.problems.size(), 3u);
    EXPECT_NE(newer.problems[2].find("mam.csv: record 2: broken quoting or a field over 4096 bytes; the "
                                     "built-in MA-M data is used"),
              std::string::npos)
        << newer.problems[2];
    // This block is found in the built-in MA-M data, which is still used after mam.csv failed.
    const std::uint8_t maM[6] = {0x00, 0x55, 0xDA, 0x1F, 0xFF, 0xFF};
    EXPECT_EQ(newer.Mac(maM), "KoolPOS Inc.");
}

TEST(VendorUpdates, AnOlderOrMissingDownloadLeavesTheBuiltInData)
{
    const std::string row = std::string(kHeader) + "MA-L,2CCF67,Raspberry Pi (Trading) Ltd,Cambridge\r\n";
    // An earlier .lastupdate keeps the built-in data and its date. The folder written with -1 does
    // the same and reports no problems.
    UpdateFolder older(1600000000, {{"oui.csv", row}});
    EXPECT_EQ(older.Mac(kNewBlock), "none");
    EXPECT_EQ(older.source, "built in");
    EXPECT_EQ(older.date, "2022-08-27");
    UpdateFolder undated(-1, {{"oui.csv", row}});
    EXPECT_EQ(undated.Mac(kCisco), "Cisco Systems, Inc");
    EXPECT_EQ(undated.source, "built in");
    EXPECT_TRUE(undated.problems.empty());
    // A folder that does not exist still loads, from built-in data, and lists no problems.
    CVendorDatabase missing({}, "/nonexistent/ieee-data");
    EXPECT_TRUE(missing.LoadVendorDatabase());
    EXPECT_EQ(missing.DataSource(), "built in");
    EXPECT_TRUE(missing.UpdateProblems().empty());
}

// What an attacker or a broken download puts in the folder is refused at
// once: never waited on, never read without bound, never shown as a name.
TEST(VendorUpdates, HostileRegistryFilesAreRefusedAndHiddenCharactersDropped)
{
    // The bytes around Pi are hidden characters that must be dropped, so the name reads "Pi Ltd".
    // The 5000-byte field exceeds the 4096-byte bound and fails mam.csv.
    UpdateFolder hostile(
        k2025, {{"oui.csv", std::string(kHeader) + "MA-L,2CCF67,\xE2\x80\x8BPi\xE2\x80\xAE Ltd,x\r\n"},
                {"mam.csv", std::string(kHeader) + "MA-M,AABBCC2," + std::string(5000, 'A') + ",x\r\n"}});
    // A FIFO and a symlink to /dev/zero under registry names must be refused as not regular files,
    // so the load neither blocks on the FIFO nor reads endless zeros.
    ASSERT_EQ(::mkfifo((hostile.dir.Path() + "/oui36.csv").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", (hostile.dir.Path() + "/iab.csv").c_str()), 0);
    EXPECT_EQ(hostile.Mac(kNewBlock), "Pi Ltd");
    ASSERT_EQ(hostile.problems.size(), 3u);
    EXPECT_NE(hostile.problems[0].find("oui36.csv: not a regular file"), std::string::npos)
        << hostile.problems[0];
    EXPECT_NE(hostile.problems[1].find("iab.csv: not a regular file"), std::string::npos)
        << hostile.problems[1];
    EXPECT_NE(hostile.problems[2].find("mam.csv: record 2: broken quoting or a field over 4096"),
              std::string::npos)
        << hostile.problems[2];
    // Over the file's bound: refused before a byte is taken.
    UpdateFolder huge(k2025, {});
    // oui.csv does not exist yet, so truncate fails. The file is then made and grown to one byte
    // over kMaxRegistryBytes, and the load refuses it by size and keeps the built-in MA-L data.
    ASSERT_EQ(::truncate((huge.dir.Path() + "/oui.csv").c_str(), 0), -1);
    std::ofstream(huge.dir.Path() + "/oui.csv") << kHeader;
    ASSERT_EQ(::truncate((huge.dir.Path() + "/oui.csv").c_str(), qv::kMaxRegistryBytes + 1), 0);
    EXPECT_EQ(huge.Mac(kCisco), "Cisco Systems, Inc");
    ASSERT_FALSE(huge.problems.empty());
    EXPECT_NE(huge.problems.back().find("oui.csv: larger than 64 MiB"), std::string::npos)
        << huge.problems.back();
}

} // namespace
