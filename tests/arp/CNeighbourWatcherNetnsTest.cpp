/*
 * Drives CNeighbourWatcher against the kernel's neighbour table in a test network namespace,
 * changing entries with ip neigh commands and checking which CChangeTracker events come out.
 * Watching runs the watcher's Run loop on its own thread over a NetlinkNeighbourSource, waits for
 * the ready callback, and appends each event under a lock for WaitFor and Events to read. A test
 * is skipped unless QV_REQUIRE_NETNS finds the namespace, and all tests share interface h0.
 */
#include "arp/CNeighbourWatcher.h"
#include "platform/AddressText.h"
#include "platform/linux/NetlinkNeighbourSource.h"
#include "tests/TestSupport.h"
#include "tests/platform/NetnsEnv.h"
#include "oui/OuiKey.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>

namespace {

using qv::test::Shell;
using Kind = CChangeTracker::Kind;

// A watcher on its own thread, as the window runs it; events kept in order.
class Watching
{
public:
    // The ready hook goes into options before the watcher is built, so the constructor returns
    // only after the watcher has called it and the tests' table changes come afterwards.
    // receiveBuffer is passed to the source; the burst test passes 4096.
    explicit Watching(CNeighbourWatcher::Options options = {}, int receiveBuffer = 0)
        : m_source(receiveBuffer)
    {
        options.ready = [this] {
            std::lock_guard<std::mutex> guard(m_lock);
            m_ready = true;
        };
        m_watcher = std::make_unique<CNeighbourWatcher>(std::move(options));
        m_thread = std::thread([this] {
            m_watcher->Run(m_source, [this](const CChangeTracker::Event& event) {
                std::lock_guard<std::mutex> guard(m_lock);
                m_events.push_back(event);
            });
        });
        EXPECT_TRUE(qv::test::WaitUntil([&] {
            std::lock_guard<std::mutex> guard(m_lock);
            return m_ready;
        }));
    }
    ~Watching()
    {
        // Stop must come first: it ends Run, and only then can join return.
        m_source.Stop();
        m_thread.join();
    }
    // Returns a copy, so callers can loop over it without holding the lock while the watcher
    // thread keeps appending.
    std::vector<CChangeTracker::Event> Events()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_events;
    }
    // Waits until an event of kind for ip has come.
    bool WaitFor(Kind kind, const char* ip)
    {
        // Addresses are compared as parsed IpAddress values, so a link-local address needs its
        // zone, as in fe80::98%h0. False means the wait ran out.
        qv::IpAddress addr;
        EXPECT_TRUE(qv::IpAddress::Parse(ip, addr)) << ip;
        return qv::test::WaitUntil([&] {
            for (const auto& event : Events())
                if (event.kind == kind && event.addr == addr)
                    return true;
            return false;
        });
    }
    CNeighbourWatcher& Watcher() { return *m_watcher; }

private:
    NetlinkNeighbourSource m_source;
    std::unique_ptr<CNeighbourWatcher> m_watcher;
    std::thread m_thread;
    std::mutex m_lock;
    bool m_ready = false;
    std::vector<CChangeTracker::Event> m_events;
};

std::string Mac(const CChangeTracker::Mac& mac)
{
    return qv::MakeMacText(mac.data());
}

// The three replaces give New, then Changed naming the old MAC, then FlipFlop when the first MAC
// returns. The entry set to failed has no lladdr, and the size check expects exactly those three
// events.
TEST(NeighbourWatch, ReplacedAddressesGiveNewChangedAndFlipFlopButTheBaselineNothing)
{
    QV_REQUIRE_NETNS();
    Watching watch;
    const auto replace = [](const char* mac) {
        Shell(std::string("ip neigh replace 10.213.1.61 lladdr ") + mac + " nud permanent dev h0");
    };
    replace("02:00:00:00:61:01");
    replace("02:00:00:00:61:02");
    replace("02:00:00:00:61:01");
    Shell("ip neigh replace 10.213.1.61 dev h0 nud failed"); // no address: no event
    ASSERT_TRUE(watch.WaitFor(Kind::FlipFlop, "10.213.1.61"));
    Shell("ip neigh del 10.213.1.61 dev h0");
    const auto events = watch.Events();
    ASSERT_EQ(events.size(), 3u) << "the baseline, an address-less entry or a deletion gave an event";
    EXPECT_EQ(events[0].kind, Kind::New);
    EXPECT_EQ(Mac(events[0].mac), "02:00:00:00:61:01");
    EXPECT_EQ(events[1].kind, Kind::Changed);
    EXPECT_EQ(Mac(events[1].oldMac), "02:00:00:00:61:01");
    EXPECT_EQ(events[2].kind, Kind::FlipFlop);
    EXPECT_EQ(Mac(events[2].mac), "02:00:00:00:61:01");
    EXPECT_EQ(Mac(events[2].oldMac), "02:00:00:00:61:02");
}

TEST(NeighbourWatch, ForgedRepliesForTheGatewayGiveGatewayChangedAndShared)
{
    QV_REQUIRE_NETNS();
    // The kernel takes gratuitous replies, which is how a spoof reaches the cache.
    Shell("sysctl -qw net.ipv4.conf.h0.arp_accept=1");
    Watching watch;
    ASSERT_EQ(watch.Watcher().Tracker().Gateway(), qv::InetAddr("10.213.1.2"));
    const std::string forge =
        "ip netns exec " + qv::test::Env("QV_PEER_NETNS") + " " QV_ARP_FORGE_BIN " --claim p0 ";
    Shell(forge + "10.213.1.3 02:66:00:00:00:99 3");
    Shell(forge + "10.213.1.2 02:66:00:00:00:99 15");
    EXPECT_TRUE(watch.WaitFor(Kind::GatewayChanged, "10.213.1.2"));
    ASSERT_TRUE(watch.WaitFor(Kind::Shared, "10.213.1.2"));
    for (const auto& event : watch.Events())
        if (event.kind == Kind::Shared) {
            EXPECT_EQ(event.other, qv::InetAddr("10.213.1.3"));
            EXPECT_EQ(Mac(event.mac), "02:66:00:00:00:99");
        }
    // Puts arp_accept and the gateway's entry back, so later tests start from the same gateway
    // MAC.
    Shell("sysctl -qw net.ipv4.conf.h0.arp_accept=0");
    Shell("ip neigh del 10.213.1.3 dev h0; ip neigh replace 10.213.1.2 lladdr 00:00:0c:aa:bb:02 nud "
          "reachable dev h0");
}

TEST(NeighbourWatch, TheIpv6RoutersAreGatewaysAndNoIpv6AddressIsShared)
{
    QV_REQUIRE_NETNS();
    Shell("ip addr add fd99:1::1/64 dev h0 nodad && ip -6 route add default via fd99:1::2 dev h0");
    const auto replace = [](const char* ip, const char* mac, const char* flags = "") {
        Shell(std::string("ip -6 neigh replace ") + ip + " lladdr " + mac + " " + flags +
              " nud permanent dev h0");
    };
    // Both routers are set before Watching starts: the default route's next hop and a link-local
    // entry flagged as a router.
    replace("fd99:1::2", "00:00:0c:aa:bb:02");
    replace("fe80::99", "02:00:00:00:99:01", "router");
    Watching watch;
    // The router's MAC on another address of its own, in either family, is no sign.
    replace("fd99:1::3", "00:00:0c:aa:bb:02");
    replace("fd99:1::2", "02:66:00:00:00:99");
    replace("fe80::99", "02:00:00:00:99:02", "router");
    replace("fe80::98", "02:00:00:00:98:01");
    replace("fe80::98", "02:00:00:00:98:02");
    ASSERT_TRUE(watch.WaitFor(Kind::Changed, "fe80::98%h0"));
    EXPECT_TRUE(watch.WaitFor(Kind::GatewayChanged, "fd99:1::2"));
    EXPECT_TRUE(watch.WaitFor(Kind::GatewayChanged, "fe80::99%h0"));
    for (const auto& event : watch.Events())
        EXPECT_NE(event.kind, Kind::Shared) << event.addr.Text() << " " << event.other.Text();
}

TEST(NeighbourWatch, ABurstOfTenThousandChangesLosesNoneThroughTheResync)
{
    QV_REQUIRE_NETNS();
    // awk prints 10000 neigh replace lines for ip -batch. The third octet runs 120 to 159, the
    // fourth 1 to 250, and each MAC ends in last, so every address gets one new MAC per batch.
    const auto batch = [](const char* last) {
        Shell(
            std::string("awk 'BEGIN { for (i = 0; i < 10000; i++) printf \"neigh replace 10.213.%d.%d lladdr "
                        "02:00:00:%02x:%02x:") +
            last +
            " nud permanent dev h0\\n\", 120 + int(i / 250), 1 + i % 250, int(i / 256), i % 256 }' | ip "
            "-batch -");
    };
    // The first batch exists before the watcher starts. The second rewrites every address to end
    // in 02 while the small buffer is overrun.
    batch("01");
    Watching watch({}, 4096); // announcements overrun it
    batch("02");
    // last keeps each IPv4 address's latest MAC and is rebuilt on every poll until 10000 addresses
    // have an event.
    std::map<std::uint32_t, std::string> last;
    ASSERT_TRUE(qv::test::WaitUntil([&] {
        last.clear();
        for (const auto& event : watch.Events())
            if (!event.addr.IsV6())
                last[event.addr.V4()] = Mac(event.mac);
        return last.size() >= 10000;
    })) << last.size()
        << " of 10000 changes seen";
    // A resync count above zero shows the burst really went through the resync path. substr(15) is
    // the final byte of the 17-character MAC text.
    EXPECT_GT(watch.Watcher().Resyncs(), 0) << "the burst never overran the socket";
    for (const auto& [addr, mac] : last)
        ASSERT_EQ(mac.substr(15), "02") << qv::InetNtoa(addr);
    Shell("ip neigh flush dev h0 nud permanent to 10.213.112.0/20");
}

} // namespace
