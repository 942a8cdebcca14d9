/*
 * Drives qv::RunCommandLine as a program would be run, with fake network services and an
 * empty-constructed vendor database, and checks both the exit status and the exact text written to
 * the captured out and err streams. The statuses the tests rely on are -1 with no arguments, 0 on
 * success, 1 when a lookup, reply or table read yields nothing, and 2 for a command line that is
 * rejected before any network work. The streams live in the fixture and so collect output across
 * Run calls in one test, which is why tests reset them with str("") before the checks that need
 * only the latest output.
 */
#include "app/CommandLine.h"
#include "tests/platform/FakeNetworkServices.h"
#include "oui/CVendorDatabase.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>

namespace {

// Counts newline characters, so one message ending in '\n' gives 1, and text with no trailing
// newline counts one less than its visible lines.
int Lines(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

struct Cli : ::testing::Test
{
    FakeNetworkServices net;
    CVendorDatabase vendors{{}, ""};
    std::ostringstream out, err;
    // Takes the arguments by value so data() yields writable char buffers that outlive the call;
    // argc counts the prepended program name, and the vector ends without a null pointer, so only
    // argc bounds the array.
    int Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), "quorvane");
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        return qv::RunCommandLine(static_cast<int>(argv.size()), argv.data(), net, vendors, out, err);
    }
};

TEST_F(Cli, NoArgumentsMeansTheWindow)
{
    // -1 differs from every status a command-line action returns, so the caller can tell that no
    // action was asked for.
    EXPECT_EQ(Run({}), -1);
}

TEST_F(Cli, VendorAcceptsKeysAndMacsInAnyCommonForm)
{
    // The colon, bare-OUI and dotted forms of the same prefix must all give the same vendor line;
    // upper and lower case hex are both accepted.
    EXPECT_EQ(Run({"--vendor", "00:00:0c:12:34:56"}), 0);
    EXPECT_EQ(Run({"--vendor", "00000C"}), 0);
    EXPECT_EQ(Run({"--vendor", "0000.0c12.3456"}), 0);
    EXPECT_EQ(Run({"--vendor", "52:54:00:12:34:56"}), 0);
    EXPECT_EQ(out.str(),
              "Cisco Systems, Inc\nCisco Systems, Inc\nCisco Systems, Inc\nQEMU/KVM virtual NIC\n");
    out.str("");
    // A well-formed OUI with no known owner is not an error: it prints N/A on stdout and exits 1.
    EXPECT_EQ(Run({"--vendor", "2C-CF-67"}), 1);
    EXPECT_EQ(out.str(), "N/A\n");
    out.str("");
    // Text that parses as neither form exits 2, writes nothing to stdout, and quotes the input
    // after the program name on stderr.
    EXPECT_EQ(Run({"--vendor", "zz:zz:zz"}), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "quorvane: 'zz:zz:zz' is not a MAC address or OUI\n");
}

TEST_F(Cli, BadOptionsExitWithStatusTwoAndOneLine)
{
    // The cases are an unknown option, options missing their value, a stray operand, two actions
    // at once, and -n or --source given alongside no action or the wrong action; each must give
    // exactly one error line.
    for (std::vector<std::string> args : {std::vector<std::string>{"--frobnicate"},
                                          {"--vendor"},
                                          {"--list", "x"},
                                          {"--list", "--watch"},
                                          {"-n"},
                                          {"-n", "--arp", "10.0.0.1"},
                                          {"--source", "10.0.0.2", "--list"},
                                          {"--arp"},
                                          {"--arp", "10.0.0.1", "--source"}}) {
        err.str("");
        EXPECT_EQ(Run(args), 2) << args[0];
        EXPECT_EQ(Lines(err.str()), 1) << err.str();
    }
    // Octet 300 is out of range, and a --source that names no address is rejected too; arpCalls
    // staying 0 shows both are refused before any request is sent.
    EXPECT_EQ(Run({"--arp", "10.0.0.300"}), 2);
    EXPECT_EQ(Run({"--arp", "10.0.0.1", "--source", "nowhere"}), 2);
    EXPECT_EQ(net.arpCalls.load(), 0);
    // What is echoed cannot drive the terminal.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"\x1B]0;pwned\a"}, {"--arp", "\x1B]0;pwned\a"}}) {
        err.str("");
        EXPECT_EQ(Run(args), 2);
        // Control bytes in echoed input are written as \x escapes, with the bell as \x07, so no
        // raw escape byte reaches stderr.
        EXPECT_NE(err.str().find("'\\x1B]0;pwned\\x07'"), std::string::npos) << err.str();
        EXPECT_EQ(err.str().find('\x1B'), std::string::npos);
    }
}

TEST_F(Cli, HelpListsTheOptions)
{
    EXPECT_EQ(Run({"--help"}), 0);
    for (const char* option : {"--list", "--numeric", "--arp", "--source", "--vendor", "--help", "--version"})
        EXPECT_NE(out.str().find(option), std::string::npos) << option;
    out.str("");
    EXPECT_EQ(Run({"--version"}), 0);
    // QV_VERSION joins the adjacent literals at compile time, so the expected text follows the
    // build's version.
    EXPECT_EQ(out.str(), "quorvane " QV_VERSION "\nvendor data 2022-08-27 (built in)\n");
}

TEST_F(Cli, ListPrintsOneTabSeparatedLinePerRow)
{
    // Type 3 is printed by name and type 5 in decimal, matching TypeText; the first byte 0x02
    // marks the second MAC as locally administered.
    net.rows = {FakeNetworkServices::Row("10.0.0.1", {0x00, 0x00, 0x0C, 1, 2, 3}, 3),
                FakeNetworkServices::Row("10.0.0.2", {0x02, 0, 0, 0, 0, 2}, 5)};
    net.names[qv::InetAddr("10.0.0.1")] = "one.test";
    EXPECT_EQ(Run({"--list"}), 0);
    EXPECT_EQ(out.str(), "10.0.0.1\tone.test\t00:00:0C:01:02:03\tCisco Systems, Inc\tDynamic\n"
                         "10.0.0.2\t10.0.0.2\t02:00:00:00:00:02\tLocally administered\t5\n");
    out.str("");
    EXPECT_EQ(Run({"-n", "--list"}), 0);
    EXPECT_EQ(Run({"--list", "--numeric"}), 0);
    // Both lookups come from the first plain --list run, one per row; the two numeric runs add
    // none and show the address in the name column.
    EXPECT_EQ(net.lookups.load(), 2) << "-n asked for names";
    EXPECT_EQ(out.str(), "10.0.0.1\t10.0.0.1\t00:00:0C:01:02:03\tCisco Systems, Inc\tDynamic\n"
                         "10.0.0.2\t10.0.0.2\t02:00:00:00:00:02\tLocally administered\t5\n"
                         "10.0.0.1\t10.0.0.1\t00:00:0C:01:02:03\tCisco Systems, Inc\tDynamic\n"
                         "10.0.0.2\t10.0.0.2\t02:00:00:00:00:02\tLocally administered\t5\n");
    out.str("");
    net.rows.clear();
    // An empty table is still a success: exit 0 with no output at all.
    EXPECT_EQ(Run({"--list"}), 0);
    EXPECT_EQ(out.str(), "");
    net.rows = {FakeNetworkServices::Row("10.0.0.1", {1, 2, 3, 4, 5, 6}, 3)};
    net.failFill = true;
    // A failed table read exits 1 with one error line rather than printing a partial list.
    EXPECT_EQ(Run({"--list"}), 1);
    EXPECT_EQ(Lines(err.str()), 1);
}

// Names reach JSON through its library's escaping: any text comes back as it was.
TEST_F(Cli, ListAsJsonParsesBackToTheSameTexts)
{
    net.rows = {FakeNetworkServices::Row("10.0.0.1", {0x00, 0x00, 0x0C, 1, 2, 3}, 3)};
    // The name mixes a quote, a backslash, U+2028, a control byte, markup and non-ASCII text, each
    // of which JSON must escape or carry through for the parse to give it back unchanged.
    const std::string hostile = "we\"ird\\name\u2028\x01</script>名前";
    net.names[qv::InetAddr("10.0.0.1")] = hostile;
    ASSERT_EQ(Run({"--json", "--list"}), 0);
    const auto list = nlohmann::json::parse(out.str());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["name"], hostile);
    EXPECT_EQ(list[0]["ip"], "10.0.0.1");
    EXPECT_EQ(list[0]["vendor"], "Cisco Systems, Inc");
    EXPECT_EQ(list[0]["family"], "inet");
    // --json applies only to --list; with --arp it is a usage error.
    EXPECT_EQ(Run({"--json", "--arp", "10.0.0.1"}), 2);
}

TEST_F(Cli, ArpPrintsMacAndVendorOrSaysWhyNot)
{
    // The fake answers an ARP request to this address with this MAC; any other target gets no
    // reply.
    net.arpReplies[qv::InetAddr("10.0.0.1")] = {0xAA, 0x00, 0x04, 0x00, 0x01, 0x02};
    EXPECT_EQ(Run({"--arp", "10.0.0.1"}), 0);
    // With no --source, the request is sent from the fake's local address.
    EXPECT_EQ(net.lastArpSrc, qv::InetAddr("10.0.0.2")); // the local address by default
    EXPECT_EQ(Run({"--arp", "10.0.0.1", "--source", "10.0.0.7"}), 0);
    EXPECT_EQ(net.lastArpSrc, qv::InetAddr("10.0.0.7"));
    EXPECT_EQ(out.str(), "AA:00:04:00:01:02\tDIGITAL EQUIPMENT CORPORATION\n"
                         "AA:00:04:00:01:02\tDIGITAL EQUIPMENT CORPORATION\n");
    // A target that does not answer exits 1, and the reason goes to stderr.
    EXPECT_EQ(Run({"--arp", "10.0.0.9"}), 1);
    EXPECT_NE(err.str().find("no reply"), std::string::npos) << err.str();
    // A host name is resolved; an address with a typo is never asked for as one.
    net.hosts["router.test"] = "10.0.0.1";
    out.str("");
    // A host name is first resolved through the fake's host table and then asked for over ARP like
    // a literal address.
    EXPECT_EQ(Run({"--arp", "router.test"}), 0);
    EXPECT_EQ(out.str(), "AA:00:04:00:01:02\tDIGITAL EQUIPMENT CORPORATION\n");
    // A name that does not resolve is a usage error (2), not a missing reply (1).
    EXPECT_EQ(Run({"--arp", "nowhere.test"}), 2);
}

} // namespace
