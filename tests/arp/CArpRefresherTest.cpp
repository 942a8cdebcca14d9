/*
 * Checks CArpRefresher, which reads the neighbour tables, formats each row and hands the whole
 * list to a sink, then sends name lookups to a pool (Names()) that fills the name column later.
 * RefreshArpList runs one pass on the calling thread and returns 1 when lines were listed and 0
 * when the table was empty or could not be read; Start and Stop run the same pass on a worker once
 * per period. The fixture shares the fake services, the vendor database and a RecordingSink
 * through shared_ptr, and its pass callback records each result under a mutex and signals a
 * condition variable so the test thread can wait for the worker. Blocking the fake resolver shows
 * lines before names arrive, and WaitIdle waits until they have.
 */
#include "arp/CArpRefresher.h"
#include "tests/TestSupport.h"
#include "tests/arp/RecordingSink.h"
#include "tests/platform/FakeNetworkServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::vector<std::string>>;

struct Refresher : ::testing::Test
{
    // Shared ownership lets the refresher and its pending lookups keep these alive after the test
    // drops its own handles; the last test counts on that.
    std::shared_ptr<FakeNetworkServices> net = std::make_shared<FakeNetworkServices>();
    std::shared_ptr<CVendorDatabase> vendors = std::make_shared<CVendorDatabase>();
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::mutex lock;
    std::condition_variable passed;
    // Both are written by the pass callback, which may run on the worker thread, so they are read
    // only under lock.
    int passes = 0;
    std::vector<int> results;

    void SetUp() override
    {
        static const std::string text = qv::test::ReadFile(qv::test::DataDir() + "/vendors_small.xml");
        ASSERT_TRUE(vendors->LoadVendorDocument(text.c_str(), text.size()));
        // The rows are out of address order on purpose: the sink must receive them in table order,
        // unsorted.
        net->rows = {FakeNetworkServices::Row("10.0.0.1", {0x00, 0x00, 0x0C, 1, 2, 3}, 3),
                     FakeNetworkServices::Row("10.0.0.3", {0xAA, 0x00, 0x04, 1, 2, 3}, 4),
                     FakeNetworkServices::Row("10.0.0.2", {0x02, 0, 0, 0, 0, 9}, 2)};
        net->names[qv::InetAddr("10.0.0.1")] = "router.test";
    }
    std::unique_ptr<CArpRefresher> Make(std::chrono::milliseconds period)
    {
        // The callback captures this, so the fixture must outlive the refresher; the last Services
        // member is left null.
        CArpRefresher::Services s{net, vendors, sink,
                                  [this](int result) {
                                      std::lock_guard<std::mutex> guard(lock);
                                      ++passes;
                                      results.push_back(result);
                                      passed.notify_all();
                                  },
                                  nullptr};
        return std::make_unique<CArpRefresher>(std::move(s), period);
    }
    bool WaitForPasses(int n)
    {
        std::unique_lock<std::mutex> guard(lock);
        // The predicate guards against spurious wake-ups; false means n passes did not finish
        // within 10 seconds.
        return passed.wait_for(guard, 10s, [&] { return passes >= n; });
    }
};

TEST_F(Refresher, APassListsEveryRowAtOnceAndNamesFillInAsTheyCome)
{
    net->blockResolver = true;
    auto refresher = Make(1h);
    // With lookups blocked the pass still returns at once, and every name cell holds the address.
    EXPECT_EQ(refresher->RefreshArpList(), 1);
    // Vendor texts come from the XML file, so their case differs from the command-line test's
    // built-in names.
    EXPECT_EQ(sink->Lines(),
              (Lines{{"10.0.0.1", "10.0.0.1", "00:00:0C:01:02:03", "CISCO SYSTEMS, INC.", "Dynamic"},
                     {"10.0.0.3", "10.0.0.3", "AA:00:04:01:02:03", "DIGITAL EQUIPMENT CORPORATION", "Static"},
                     {"10.0.0.2", "10.0.0.2", "02:00:00:00:00:09", "Locally administered", "Invalid"}}));
    // A second pass while the names are still out asks for none of them again.
    EXPECT_EQ(refresher->RefreshArpList(), 1);
    ASSERT_TRUE(qv::test::WaitUntil([&] { return net->lookups.load() == 3; }));
    net->ReleaseResolver();
    // Once released, the pool delivers the answers, and WaitIdle returns after all of them have
    // reached the sink.
    ASSERT_TRUE(refresher->Names().WaitIdle(10s));
    EXPECT_EQ(net->lookups.load(), 3);
    EXPECT_EQ(sink->Lines()[0][1], "router.test");
    EXPECT_EQ(sink->Lines()[1][1], "10.0.0.3");

    // The next pass lists the learned name at once.
    net->blockResolver = true;
    // The learned name is used straight away, even though a new lookup would block.
    EXPECT_EQ(refresher->RefreshArpList(), 1);
    EXPECT_EQ(sink->Lines()[0][1], "router.test");
    net->ReleaseResolver();
}

TEST_F(Refresher, TheNextPassReplacesTheLinesAndTheSameAddressTwiceGivesTwoLines)
{
    auto refresher = Make(1h);
    ASSERT_EQ(refresher->RefreshArpList(), 1);
    net->rows = {FakeNetworkServices::Row("10.0.0.9", {1, 2, 3, 4, 5, 6}, 3),
                 FakeNetworkServices::Row("10.0.0.9", {1, 2, 3, 4, 5, 7}, 3)};
    ASSERT_EQ(refresher->RefreshArpList(), 1);
    const Lines lines = sink->Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0][2], "01:02:03:04:05:06");
    EXPECT_EQ(lines[1][2], "01:02:03:04:05:07");
    // Each pass replaces the sink's whole list, so the first pass's three lines are gone, and
    // equal addresses with different MACs stay two lines.
    EXPECT_EQ(sink->replaces, 2);

    // IPv6 neighbours follow the IPv4 ones in the same change.
    qv::Neighbour six;
    const std::uint8_t fd02[16] = {0xFD, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02};
    // The second argument is 0, so this address carries no link index.
    six.address = qv::IpAddress(fd02, 0);
    six.physLen = 6;
    const std::uint8_t cisco[6] = {0x00, 0x00, 0x0C, 0xAA, 0xBB, 0x02};
    std::copy(cisco, cisco + 6, six.phys);
    six.type = MIB_IPNET_TYPE_STATIC;
    net->rows6 = {six};
    net->names6["fd00::2"] = "router6.lan";
    ASSERT_EQ(refresher->RefreshArpList(), 1);
    // Its name comes through the same pool.
    ASSERT_TRUE(refresher->Names().WaitIdle(5s));
    // The IPv6 line comes after both IPv4 lines in one replacement.
    ASSERT_EQ(sink->Lines().size(), 3u);
    EXPECT_EQ(sink->Lines()[2], (std::vector<std::string>{"fd00::2", "router6.lan", "00:00:0C:AA:BB:02",
                                                          "CISCO SYSTEMS, INC.", "Static"}));
}

// An IPv6 neighbour without a name of its own shows the name of its
// device's one IPv4 address on its link, as soon as that name comes; the
// gateway, a router, and a MAC that answers for several addresses lend none.
TEST_F(Refresher, AnIpv6NeighbourBorrowsTheNameOfItsDevicesOneIpv4AddressOnly)
{
    // The nas MAC stands for one IPv4 address, while the proxy MAC answers for both .6 and .7.
    const std::vector<std::uint8_t> nas{0x02, 0, 0, 0, 0, 5}, proxy{0x02, 0, 0, 0, 0, 6};
    net->rows = {FakeNetworkServices::Row("10.0.0.1", {0x00, 0x00, 0x0C, 1, 2, 3}, 3),
                 FakeNetworkServices::Row("10.0.0.5", nas, 3), FakeNetworkServices::Row("10.0.0.6", proxy, 3),
                 FakeNetworkServices::Row("10.0.0.7", proxy, 3)};
    // The gateway's MAC lends its name to no IPv6 neighbour.
    net->gatewayAddress = "10.0.0.1";
    net->SetName("10.0.0.6", "proxy.lan");
    net->SetLanName("10.0.0.5", qv::NameSource::Netbios, "NAS");
    const auto six = [](std::uint8_t last, const std::vector<std::uint8_t>& mac, std::uint32_t ifindex,
                        bool router) {
        std::uint8_t bytes[16] = {0xFD};
        bytes[15] = last;
        qv::Neighbour n;
        n.address = qv::IpAddress(bytes, ifindex);
        n.ifindex = ifindex;
        n.physLen = 6;
        std::copy(mac.begin(), mac.end(), n.phys);
        n.type = MIB_IPNET_TYPE_DYNAMIC;
        n.router = router;
        return n;
    };
    // Traced against the expected names: fd00::5 has nas's MAC on link 2 and is no router, so it
    // borrows NAS; fd00::15 is a router, fd00::25 is on link 3, fd00::6 shares the proxy MAC, and
    // fd00::1 has the gateway's MAC, so each of those keeps its own address.
    net->rows6 = {six(0x05, nas, 2, false), six(0x15, nas, 2, true), six(0x25, nas, 3, false),
                  six(0x06, proxy, 2, false), six(0x01, {0x00, 0x00, 0x0C, 1, 2, 3}, 2, false)};
    auto refresher = Make(1h);
    ASSERT_EQ(refresher->RefreshArpList(), 1);
    ASSERT_TRUE(refresher->Names().WaitIdle(5s));
    std::vector<std::string> names;
    for (const auto& line : sink->Lines())
        names.push_back(line[1]);
    EXPECT_EQ(names, (std::vector<std::string>{"router.test", "NAS", "proxy.lan", "10.0.0.7", "NAS",
                                               "fd00::15", "fd00::25", "fd00::6", "fd00::1"}));
}

TEST_F(Refresher, EmptyOrFailingSnapshotsLeaveAnEmptyList)
{
    auto refresher = Make(1h);
    ASSERT_EQ(refresher->RefreshArpList(), 1);
    net->failFill = true;
    // A failed read returns 0 and also clears the lines of the pass before, so no stale list stays
    // on show.
    EXPECT_EQ(refresher->RefreshArpList(), 0);
    EXPECT_TRUE(sink->Lines().empty());
    net->failFill = false;
    net->rows.clear();
    EXPECT_EQ(refresher->RefreshArpList(), 0);
    EXPECT_TRUE(sink->Lines().empty());
}

TEST_F(Refresher, ATableThatGrowsBeforeTheFillIsReadAgain)
{
    auto refresher = Make(1h);
    // The table grows before two fills, so the pass reads it three times before the counts agree.
    net->growBeforeFills = 2;
    EXPECT_EQ(refresher->RefreshArpList(), 1);
    EXPECT_EQ(sink->Lines().size(), 3u);
    EXPECT_EQ(net->fills.load(), 3);
    // The fill claims 1000 more rows than it returns, and only the rows in the buffer are read.
    net->claimExtraRows = 1000; // only what the block holds is read
    EXPECT_EQ(refresher->RefreshArpList(), 1);
    EXPECT_EQ(sink->Lines().size(), 3u);
    net->claimExtraRows = 0;
    net->growBeforeFills = 100; // never settles: give up for this period
    // A table that keeps growing ends the pass with 0 and an empty list until the next period.
    EXPECT_EQ(refresher->RefreshArpList(), 0);
    EXPECT_TRUE(sink->Lines().empty());
}

TEST_F(Refresher, TheWorkerRepeatsPassesEachPeriod)
{
    auto refresher = Make(5ms);
    refresher->Start();
    ASSERT_TRUE(WaitForPasses(3));
    EXPECT_TRUE(refresher->Stop(5s));
    std::lock_guard<std::mutex> guard(lock);
    for (int result : results)
        EXPECT_EQ(result, 1);
    // Every pass replaced the list, so it still holds three lines, not three per pass.
    EXPECT_EQ(sink->Lines().size(), 3u);
}

TEST_F(Refresher, StopEndsASleepingWorkerAtOnce)
{
    auto refresher = Make(1h);
    refresher->Start();
    ASSERT_TRUE(WaitForPasses(1));
    // The worker sleeps for an hour: only a wake-up lets it end in time.
    EXPECT_TRUE(refresher->Stop(5s));
}

TEST_F(Refresher, AStuckResolverHoldsNoPassBackAndStopIsPrompt)
{
    net->blockResolver = true;
    auto refresher = Make(1h);
    refresher->Start();
    ASSERT_TRUE(WaitForPasses(1));
    EXPECT_EQ(sink->Lines().size(), 3u);
    ASSERT_TRUE(qv::test::WaitUntil([&] { return net->lookups.load() == 3; }));
    // Lookups that never answer are not waited for.
    EXPECT_TRUE(refresher->Stop(500ms));
    refresher.reset();
    sink.reset();
    vendors.reset();
    net->ReleaseResolver(); // the lookups end, their answers are dropped
    // A use count of 1 shows that every lookup finished after release and let go of the fake
    // services, even though the refresher, sink and vendors were already gone.
    EXPECT_TRUE(qv::test::WaitUntil([&] { return net.use_count() == 1; }));
}

} // namespace
