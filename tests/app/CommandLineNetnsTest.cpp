#include "tests/TestSupport.h"
#include "tests/platform/NetnsEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using qv::test::Shell;

const std::string kBin = QV_QUORVANE_BIN;

TEST(CommandLineNetns, ListPrintsTheKernelTable)
{
    QV_REQUIRE_NETNS();
    std::string out;
    ASSERT_EQ(Shell(kBin + " --list", &out), 0);
    EXPECT_NE(out.find("10.213.1.2\tpeer.quorvane.test\t00:00:0C:AA:BB:02\tCisco Systems, Inc\tDynamic\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("10.213.1.50\t" + qv::test::Env("QV_NAME49") +
                       "\t00:00:0C:12:34:56\tCisco Systems, Inc\tStatic\n"),
              std::string::npos);
    EXPECT_NE(out.find("10.213.1.52\t" + qv::test::Env("QV_NAME253") +
                       "\t02:00:00:00:00:52\tLocally administered\tOther\n"),
              std::string::npos);
    EXPECT_NE(out.find("10.213.1.99\t10.213.1.99\t00:00:00:00:00:00\tN/A\tInvalid\n"), std::string::npos);
    EXPECT_EQ(out.find("0.0.0.0"), std::string::npos);
}

TEST(CommandLineNetns, ArpShowsTheLivePeer)
{
    QV_REQUIRE_NETNS();
    std::string out;
    ASSERT_EQ(Shell(kBin + " --arp 10.213.1.2", &out), 0);
    EXPECT_EQ(out, "00:00:0C:AA:BB:02\tCisco Systems, Inc\n");
    ASSERT_EQ(Shell(kBin + " --arp 10.213.1.2 --source 10.213.1.1", &out), 0);
    EXPECT_EQ(out, "00:00:0C:AA:BB:02\tCisco Systems, Inc\n");
}

TEST(CommandLineNetns, ArpSaysWhyItFailed)
{
    QV_REQUIRE_NETNS();
    std::string err;
    EXPECT_EQ(Shell(kBin + " --arp 10.213.3.2 2>&1 >/dev/null", &err), 1);
    EXPECT_NE(err.find("not on a link"), std::string::npos) << err;
    EXPECT_EQ(Shell(kBin + " --arp 10.213.1.2 --source 10.213.1.77 2>&1 >/dev/null", &err), 1);
    EXPECT_NE(err.find("not an address of this machine"), std::string::npos) << err;
    EXPECT_EQ(Shell(kBin + " --arp 10.213.1.97 2>&1 >/dev/null", &err), 1);
    EXPECT_NE(err.find("no reply"), std::string::npos) << err;
    EXPECT_EQ(Shell(kBin + " --arp 10.213.1 2>/dev/null"), 2);
}

TEST(CommandLineNetns, WithoutRawSocketsTheKernelResolvesForUs)
{
    QV_REQUIRE_NETNS();
    if (Shell("command -v setpriv >/dev/null") != 0)
        GTEST_SKIP() << "setpriv (util-linux) is missing";
    // A copy that the unprivileged user can reach, wherever the build lives.
    qv::test::TempDir dir;
    const std::string copy = dir.Path() + "/quorvane";
    std::filesystem::copy_file(kBin, copy);
    std::filesystem::permissions(dir.Path(), std::filesystem::perms(0755));
    std::filesystem::permissions(copy, std::filesystem::perms(0755));
    const std::string asNobody =
        "setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all " + copy;
    std::string out;
    // A fresh entry: the fallback has to wait for the kernel's own request.
    Shell("ip neigh del 10.213.1.2 dev h0");
    ASSERT_EQ(Shell(asNobody + " --arp 10.213.1.2", &out), 0);
    EXPECT_EQ(out, "00:00:0C:AA:BB:02\tCisco Systems, Inc\n");
    EXPECT_EQ(Shell(asNobody + " --arp 10.213.1.96 2>/dev/null"), 1);
    ASSERT_EQ(Shell(asNobody + " --list", &out), 0);
    EXPECT_NE(out.find("10.213.1.50\t"), std::string::npos);
}

// Copies of the program and its helper where the unprivileged user reaches
// them; the helper gets its file capability as the package gives it.
struct UnprivilegedCopies
{
    qv::test::TempDir dir;
    std::string program = dir.Path() + "/quorvane";
    std::string window = dir.Path() + "/quorvane-window";
    std::string helper = dir.Path() + "/quorvane-arping";
    const std::string asNobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all ";

    explicit UnprivilegedCopies(bool withHelper)
    {
        std::filesystem::permissions(dir.Path(), std::filesystem::perms(0755));
        std::filesystem::copy_file(kBin, program);
        std::filesystem::copy_file(QV_WINDOW_BIN, window);
        if (withHelper) {
            std::filesystem::copy_file(QV_ARPING_BIN, helper);
            Shell("setcap cap_net_raw+p " + helper);
        }
    }
    static bool CanRun()
    {
        return Shell("command -v setpriv >/dev/null && command -v setcap >/dev/null") == 0;
    }
};

// CapPrm and CapEff of a running process.
std::string Capabilities(const std::string& pid)
{
    std::string caps;
    Shell("grep -E '^Cap(Prm|Eff)' /proc/" + pid + "/status | tr -s '\\t ' ' '", &caps);
    return caps;
}

TEST(CommandLineNetns, UnprivilegedQueriesGoThroughTheHelperAndTheFallbackTakesNoStaleEntry)
{
    QV_REQUIRE_NETNS();
    if (!UnprivilegedCopies::CanRun())
        GTEST_SKIP() << "setpriv or setcap is missing";
    std::string out;
    {
        UnprivilegedCopies copies(true);
        // A wrong stale entry: only a real request and reply can give the peer's MAC in time.
        Shell("ip neigh replace 10.213.1.2 lladdr 02:00:00:00:00:99 nud stale dev h0");
        ASSERT_EQ(Shell(copies.asNobody + copies.program + " --arp 10.213.1.2", &out), 0);
        EXPECT_EQ(out, "00:00:0C:AA:BB:02\tCisco Systems, Inc\n");

        // While the helper waits for an absent host it holds no capability at all.
        ASSERT_EQ(Shell(copies.asNobody + copies.helper + " 10.213.1.93 10.213.1.1 >/dev/null 2>&1 & echo $!",
                        &out),
                  0);
        const std::string pid = out.substr(0, out.find('\n'));
        std::string caps;
        const std::string none = "CapPrm: 0000000000000000\nCapEff: 0000000000000000\n";
        const auto noNewPrivs = [&] { return Shell("grep -q NoNewPrivs:.1 /proc/" + pid + "/status") == 0; };
        for (int i = 0; i < 100 && !(noNewPrivs() && Capabilities(pid) == none); ++i)
            Shell("sleep 0.01");
        EXPECT_EQ(Capabilities(pid), none);
        EXPECT_TRUE(noNewPrivs());
        // Not dumpable: its /proc files are root's, not its user's.
        EXPECT_EQ(Shell("test \"$(stat -c %u /proc/" + pid + "/environ)\" = 0"), 0);
        EXPECT_EQ(
            Shell("wait " + pid + " 2>/dev/null; while kill -0 " + pid + " 2>/dev/null; do sleep 0.05; done"),
            0);
    }
    UnprivilegedCopies alone(false);
    std::string err;
    // 10.213.1.51 is STALE and nobody is there: the cache is no answer.
    EXPECT_EQ(Shell(alone.asNobody + alone.program + " --arp 10.213.1.51 2>&1 >/dev/null", &err), 1);
    EXPECT_NE(err.find("no confirmed reply; cached AA:00:04:00:00:51, STALE"), std::string::npos) << err;
    EXPECT_NE(err.find("permission denied"), std::string::npos) << err;
    // A host the kernel holds REACHABLE sends no new confirmation: the entry is the answer.
    ASSERT_EQ(Shell("ip neigh del 10.213.1.2 dev h0; ping -c1 -W2 10.213.1.2 >/dev/null && ip neigh show "
                    "10.213.1.2 | grep -q REACHABLE"),
              0);
    ASSERT_EQ(
        Shell(alone.asNobody + alone.program + " --arp 10.213.1.2 2>" + alone.dir.Path() + "/err", &out), 0);
    EXPECT_EQ(out, "00:00:0C:AA:BB:02\tCisco Systems, Inc\n");
    EXPECT_NE(qv::test::ReadFile(alone.dir.Path() + "/err").find("confirmed by the kernel"),
              std::string::npos);
}

TEST(CommandLineNetns, AnIpv6TargetIsSolicitedThroughTheHelperAndForgedAdvertisementsAreIgnored)
{
    QV_REQUIRE_NETNS();
    if (!UnprivilegedCopies::CanRun())
        GTEST_SKIP() << "setpriv or setcap is missing";
    const std::string peer = "ip netns exec " + qv::test::Env("QV_PEER_NETNS") + " ";
    ASSERT_EQ(
        Shell("ip addr add fd99:1::1/64 dev h0 nodad && " + peer + "ip addr add fd99:1::2/64 dev p0 nodad"),
        0);
    UnprivilegedCopies copies(true);
    std::string out;
    // A wrong stale entry: only a real solicitation and advertisement give the peer's MAC in time.
    Shell("ip -6 neigh replace fd99:1::2 lladdr 02:00:00:00:00:99 nud stale dev h0");
    ASSERT_EQ(Shell(copies.asNobody + copies.program + " --arp fd99:1::2", &out), 0);
    EXPECT_EQ(out, "00:00:0C:AA:BB:02\tCisco Systems, Inc\n");

    // Unsolicited, hop limit 64, another target, no link-layer option: none answers.
    Shell(peer + QV_ARP_FORGE_BIN " --na fd99:1::1 fd99:1::99 4 >/dev/null 2>&1 &");
    std::string err;
    EXPECT_EQ(Shell(copies.asNobody + copies.program + " --arp fd99:1::99 2>&1 >/dev/null", &err), 1);
    EXPECT_NE(err.find("no reply"), std::string::npos) << err;
}

// Both families, as ip lists them; -4 and -6 choose one.
TEST(CommandLineNetns, ListShowsIpv6NeighboursAfterIpv4OnesAndTheFamilyFlagsChoose)
{
    QV_REQUIRE_NETNS();
    const std::string peer = "ip -n " + qv::test::Env("QV_PEER_NETNS") + " ";
    // The peer forwards: its advertisements say it is a router.
    const std::string forwarding =
        "ip netns exec " + qv::test::Env("QV_PEER_NETNS") + " sysctl -qw net.ipv6.conf.p0.forwarding=";
    ASSERT_EQ(Shell(forwarding + "1 && ip addr add fd99:1::1/64 dev h0 nodad && " + peer +
                    "addr add fd99:1::2/64 dev p0 nodad && "
                    "ping -6 -c1 -W2 fd99:1::2 >/dev/null"),
              0);
    // The peer's link-local address answers once its duplicate detection is over.
    ASSERT_TRUE(qv::test::WaitUntil(
        [] { return Shell("ping -6 -c1 -W1 fe80::200:cff:feaa:bb02%h0 >/dev/null 2>&1") == 0; }));
    std::string out;
    ASSERT_EQ(Shell(kBin + " --list -n", &out), 0);
    const std::size_t v4 = out.find("10.213.1.2\t");
    const std::size_t global = out.find("fd99:1::2\tfd99:1::2\t00:00:0C:AA:BB:02\tCisco Systems, Inc\t");
    EXPECT_NE(global, std::string::npos) << out;
    EXPECT_NE(out.find("fe80::200:cff:feaa:bb02%h0\t"), std::string::npos) << out;
    EXPECT_LT(v4, global);
    EXPECT_EQ(out.find("ff02:"), std::string::npos) << "a multicast group is no neighbour";
    ASSERT_EQ(Shell(kBin + " -6 --list -n", &out), 0);
    EXPECT_EQ(out.find("10.213.1.2\t"), std::string::npos);
    EXPECT_NE(out.find("fd99:1::2\t"), std::string::npos);
    ASSERT_EQ(Shell(kBin + " --list -4 -n", &out), 0);
    EXPECT_EQ(out.find("fd99:"), std::string::npos);
    ASSERT_EQ(Shell(kBin + " --list -6 --json", &out), 0);
    EXPECT_NE(out.find(R"("ip":"fd99:1::2","name":"fd99:1::2")"), std::string::npos) << out;
    // The kernel's state and router flag come with it.
    const std::size_t row = out.find(R"("ip":"fd99:1::2")");
    ASSERT_NE(row, std::string::npos) << out;
    EXPECT_NE(out.substr(row, out.find('}', row) - row)
                  .find(R"("interface":"h0","family":"inet6","state":"reachable","router":true)"),
              std::string::npos)
        << out;
    Shell(forwarding + "0; ip addr del fd99:1::1/64 dev h0; " + peer +
          "addr del fd99:1::2/64 dev p0; ip -6 neigh flush dev h0");
}

// quorvane --watch --state as the service runs it: started, stopped with
// SIGTERM once its first dump is compared (its metrics written).
struct WatchRun
{
    std::string out, err;
    int status = -1;
    // whileRunning is called once the watch has written its metrics.
    WatchRun(const std::string& dir, const std::string& options,
             const std::function<void()>& whileRunning = {})
    {
        for (const char* file : {"/metrics.prom", "/pid", "/status"})
            std::filesystem::remove(dir + file);
        Shell("sh -c '" + kBin + " --watch " + options + " --metrics " + dir + "/metrics.prom >" + dir +
              "/out 2>" + dir + "/err & echo $! >" + dir + "/pid; wait $!; echo $? >" + dir +
              "/status' </dev/null >/dev/null 2>&1 &");
        const auto exists = [&](const char* file) { return std::filesystem::exists(dir + file); };
        qv::test::WaitUntil([&] { return exists("/metrics.prom") || exists("/status"); });
        EXPECT_TRUE(qv::test::WaitUntil([&] { return !qv::test::ReadFile(dir + "/pid").empty(); }));
        if (whileRunning && exists("/metrics.prom"))
            whileRunning();
        Shell("kill -TERM " + qv::test::ReadFile(dir + "/pid") + " 2>/dev/null");
        EXPECT_TRUE(qv::test::WaitUntil([&] { return !qv::test::ReadFile(dir + "/status").empty(); }));
        status = std::atoi(qv::test::ReadFile(dir + "/status").c_str());
        out = qv::test::ReadFile(dir + "/out");
        err = qv::test::ReadFile(dir + "/err");
    }
};

TEST(CommandLineNetns, AWatchWithStateReportsWhatChangedWhileItWasStopped)
{
    QV_REQUIRE_NETNS();
    qv::test::TempDir dir;
    const std::string state = dir.Path() + "/state.jsonl";
    const std::string options = "--json --state " + state;
    Shell("ip -6 neigh replace fe80::77 lladdr 00:00:0c:00:06:77 nud permanent dev h0");
    WatchRun first(dir.Path(), options);
    EXPECT_EQ(first.out, ""); // nothing remembered yet: the table is the baseline
    const std::string saved = qv::test::ReadFile(state);
    ASSERT_EQ(saved.substr(0, saved.find('\n')), R"({"format":"quorvane-state","version":1})");
    EXPECT_NE(saved.find(R"("ip":"10.213.1.2")"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"("ip":"fe80::77%h0","family":"inet6")"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"("gateway":true)"), std::string::npos) << saved;

    // The same table again: nothing to say.
    WatchRun same(dir.Path(), options);
    EXPECT_EQ(same.out, "");
    // The gateway's MAC changes and a station appears while no watch runs.
    Shell("ip neigh replace 10.213.1.2 lladdr 02:66:00:00:00:01 dev h0 && "
          "ip neigh replace 10.213.1.77 lladdr 00:00:0c:00:00:77 nud permanent dev h0 && "
          "ip -6 neigh replace fe80::77 lladdr 02:00:00:00:06:78 nud permanent dev h0");
    WatchRun after(dir.Path(), options);
    Shell("ip neigh replace 10.213.1.2 lladdr 00:00:0c:aa:bb:02 dev h0; ip neigh del 10.213.1.77 dev h0");
    EXPECT_EQ(after.status, 0);
    EXPECT_NE(after.out.find(R"("event":"gateway-changed","ip":"10.213.1.2","mac":"02:66:00:00:00:01")"),
              std::string::npos)
        << after.out;
    EXPECT_NE(after.out.find(R"("old_mac":"00:00:0C:AA:BB:02")"), std::string::npos) << after.out;
    EXPECT_NE(after.out.find(R"("event":"new","ip":"10.213.1.77")"), std::string::npos) << after.out;
    EXPECT_NE(after.out.find(R"("event":"changed","ip":"fe80::77%h0","mac":"02:00:00:00:06:78")"),
              std::string::npos)
        << after.out;

    // Not ours: refused, untouched.
    const std::string foreign = dir.Path() + "/foreign.txt";
    std::ofstream(foreign) << "192.168.0.1 00:11:22:33:44:55\n";
    WatchRun refused(dir.Path(), "--state " + foreign);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("is not a quorvane state file"), std::string::npos) << refused.err;
    EXPECT_EQ(qv::test::ReadFile(foreign), "192.168.0.1 00:11:22:33:44:55\n");
    // Ours, damaged further on: kept aside, and the watch starts afresh.
    std::ofstream(state) << R"({"format":"quorvane-state","version":1})"
                         << "\n{\"ip\":\n";
    WatchRun damaged(dir.Path(), options);
    EXPECT_EQ(damaged.status, 0);
    EXPECT_NE(damaged.err.find("is damaged (line 2 does not parse); kept as " + state + ".bad"),
              std::string::npos)
        << damaged.err;
    EXPECT_EQ(damaged.out, "");
    EXPECT_TRUE(std::filesystem::exists(state + ".bad"));
    EXPECT_NE(qv::test::ReadFile(state).find(R"("ip":"10.213.1.2")"), std::string::npos);
}

// One watch a state file; its files only where asked; whatever an interface is called.
TEST(CommandLineNetns, AWatchHoldsItsStateAloneAndWritesOnlyWhereAsked)
{
    QV_REQUIRE_NETNS();
    qv::test::TempDir dir, second;
    const std::string pub = dir.Path() + "/pub", state = pub + "/state.jsonl";
    ASSERT_EQ(::mkdir(pub.c_str(), 01777), 0);
    ::chmod(pub.c_str(), 01777);
    std::ofstream(dir.Path() + "/secret") << "root only";
    std::ofstream(state + ".qv-k1lled00") << "a killed write's";
    // The dummy driver is not in every kernel: a veth pair stands in.
    const std::string bad = "\"$(printf 'bad\\377')\"";
    Shell("ip link add " + bad + " type veth peer name qvbadpeer && ip link set " + bad +
          " up && ip link set qvbadpeer up && ip neigh replace 10.213.9.9 lladdr 00:00:0c:00:09:09 nud "
          "permanent dev " +
          bad + " && ip -6 neigh replace fe80::78 lladdr 00:00:0c:00:06:78 nud permanent dev h0");
    std::string metrics;
    WatchRun first(dir.Path(), "--state " + state, [&] {
        metrics = qv::test::ReadFile(dir.Path() + "/metrics.prom");
        WatchRun twice(second.Path(), "--state " + state);
        EXPECT_EQ(twice.status, 2);
        EXPECT_NE(twice.err.find(state + " is in use by process " +
                                 qv::test::ReadFile(dir.Path() + "/pid").substr(0, 3)),
                  std::string::npos)
            << twice.err;
        // Another user's link planted after the start is not written through.
        Shell("ln -s " + dir.Path() + "/secret " + state + " && chown -h nobody " + state +
              " && ip neigh replace 10.213.1.61 lladdr 00:00:0c:00:00:61 nud permanent dev h0");
        EXPECT_TRUE(qv::test::WaitUntil([&] {
            return qv::test::ReadFile(dir.Path() + "/err")
                       .find("a link of another user in a shared folder") != std::string::npos;
        }));
    });
    Shell("ip neigh del 10.213.1.61 dev h0; ip -6 neigh del fe80::78 dev h0");
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(qv::test::ReadFile(dir.Path() + "/secret"), "root only");
    EXPECT_FALSE(std::filesystem::exists(state + ".qv-k1lled00"));
    EXPECT_NE(metrics.find(R"(quorvane_neighbours{family="inet6",type="Static"})"), std::string::npos)
        << metrics;
    EXPECT_NE(metrics.find(R"(quorvane_neighbours{family="inet",type="Static"})"), std::string::npos)
        << metrics;
    // The file of the stop, with the interface whose name is not UTF-8 escaped.
    std::filesystem::remove(state);
    WatchRun last(dir.Path(), "--state " + state);
    EXPECT_EQ(last.status, 0) << last.err;
    EXPECT_NE(qv::test::ReadFile(state).find(R"("interface":"bad\\xFF")"), std::string::npos);
    Shell("ip link del qvbadpeer");
    WatchRun missing(dir.Path(), "--state " + dir.Path() + "/none/state.jsonl");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("none/state.jsonl: its folder does not exist"), std::string::npos)
        << missing.err;
}

// A LAN of the test's own beside the fixture's: live devices, a silent one,
// one that loses the first request.
struct Lan
{
    explicit Lan(bool names = false)
    {
        up = Shell(std::string(QV_SOURCE_DIR) + "/tests/netns/lan.sh up s" + (names ? " names" : "")) == 0;
    }
    ~Lan() { Shell(std::string(QV_SOURCE_DIR) + "/tests/netns/lan.sh down s"); }
    bool up = false;
};

TEST(CommandLineNetns, AScanFindsEveryStationThatAnswersAndLeavesTheKernelsTableClean)
{
    QV_REQUIRE_NETNS();
    if (!UnprivilegedCopies::CanRun() || Shell("command -v nft >/dev/null") != 0)
        GTEST_SKIP() << "setpriv, setcap or nft is missing";
    Lan lan;
    ASSERT_TRUE(lan.up);
    UnprivilegedCopies copies(true);
    std::string out;
    ASSERT_EQ(Shell(copies.asNobody + copies.program + " --scan lan0 -n", &out), 0);
    for (const char* live : {"10.214.0.11\t", "10.214.0.12\t", "10.214.0.13\t", "10.214.0.14\t",
                             "10.214.0.16\t", "fe80::ff:fe00:211%lan0\t", "fe80::ff:fe00:216%lan0\t"})
        EXPECT_NE(out.find(live), std::string::npos) << live << " missing from\n" << out;
    EXPECT_EQ(out.find("10.214.0.15"), std::string::npos) << "the silent device was invented";
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 10) << out;
    // The kernel's own table holds them now, and no failed entry for the empty addresses.
    std::string listed, failed, asked;
    Shell(kBin + " --list -n -4", &listed);
    EXPECT_NE(listed.find("10.214.0.16\t"), std::string::npos) << listed;
    Shell("ip neigh show dev lan0 | grep -cE 'FAILED|INCOMPLETE'", &failed);
    EXPECT_LE(std::atoi(failed.c_str()), 20);
    // Two requests to the silent address, no more.
    Shell("ip netns exec qvld5s nft list table arp counted | grep -o 'packets [0-9]*'", &asked);
    EXPECT_EQ(asked, "packets 2\n");

    // The helper's own bounds, whoever calls it.
    Shell("ip addr add 10.215.0.1/16 dev lan0");
    std::string err;
    EXPECT_EQ(Shell(copies.asNobody + copies.program + " --scan 10.215.0.0/16 2>&1 >/dev/null", &err), 2);
    EXPECT_NE(err.find("more than the 4096 a sweep asks; name a smaller prefix"), std::string::npos) << err;
    EXPECT_EQ(Shell(copies.asNobody + copies.helper + " --sweep 10.215.0.0/16 200 >/dev/null 2>&1"), 2);
    EXPECT_EQ(Shell(copies.asNobody + copies.helper + " --sweep 192.0.2.0/24 200 >/dev/null 2>&1"), 2);
    Shell("ip addr del 10.215.0.1/16 dev lan0");
    // One sweep of an interface at a time.
    std::string busy;
    Shell(copies.asNobody + copies.helper +
              " --sweep 10.214.0.0/24 10 >/dev/null 2>&1 & p=$!; "
              "until grep -q quorvane-sweep /proc/net/unix; do sleep 0.02; done; " +
              copies.asNobody + copies.helper +
              " --sweep 10.214.0.0/25 200 2>&1; echo status $?; kill $p; wait $p",
          &busy);
    EXPECT_NE(busy.find("a sweep of lan0 is already running\nstatus 4"), std::string::npos) << busy;
    // A rate asked far above the cap is held to 500 a second: 253 addresses, twice for the silent.
    std::string took;
    Shell("s=$(date +%s%N); " + copies.asNobody + copies.helper +
              " --sweep 10.214.0.0/24 100000 >/dev/null 2>&1; echo $(( ($(date +%s%N) - s) / 1000000 ))",
          &took);
    EXPECT_GE(std::atoi(took.c_str()), 900) << "ms for 500 requests";

    // Without the capability: how to grant it, and no sweep through the kernel instead.
    Shell("setcap -r " + copies.helper);
    EXPECT_EQ(Shell(copies.asNobody + copies.program + " --scan lan0 2>&1 >/dev/null", &err), 1);
    EXPECT_NE(err.find("sudo setcap cap_net_raw+p " + copies.helper), std::string::npos) << err;
}

// The watch's own sweep: a station that never talked to this machine is new.
TEST(CommandLineNetns, AWatchThatSweepsSeesStationsThatNeverTalkedToUs)
{
    QV_REQUIRE_NETNS();
    if (Shell("command -v nft >/dev/null") != 0)
        GTEST_SKIP() << "nft is missing";
    Lan lan;
    ASSERT_TRUE(lan.up);
    Shell("ip neigh flush dev lan0");
    qv::test::TempDir dir;
    std::string metrics;
    WatchRun run(dir.Path(), "--json --scan-every 60", [&] {
        // Three links, one after the other, about 3 s each (more under the sanitizers).
        bool swept = false;
        for (int wait = 0; wait < 4 && !swept; ++wait)
            swept = qv::test::WaitUntil([&] {
                metrics = qv::test::ReadFile(dir.Path() + "/metrics.prom");
                // The lan's five, and the fixture's peer and router on the other links.
                return metrics.find("quorvane_last_sweep_answers 7\n") != std::string::npos;
            });
        EXPECT_TRUE(swept) << metrics;
    });
    EXPECT_EQ(run.status, 0) << run.err;
    for (const char* ip : {"10.214.0.11", "10.214.0.16"})
        EXPECT_NE(run.out.find(std::string(R"("event":"new","ip":")") + ip + "\""), std::string::npos)
            << run.out;
    EXPECT_EQ(run.out.find("10.214.0.15"), std::string::npos);
    EXPECT_NE(metrics.find("quorvane_last_sweep_timestamp_seconds "), std::string::npos);
}

// Names from DNS, else as the devices give them over mDNS, else over NetBIOS,
// each with its source, on both families; a device that says nothing keeps
// its address, and is asked no more than twice.
TEST(CommandLineNetns, EachDeviceIsNamedByItsBestSourceOnBothFamilies)
{
    QV_REQUIRE_NETNS();
    if (Shell("command -v avahi-daemon >/dev/null && command -v nmbd >/dev/null && command -v nft "
              ">/dev/null") != 0)
        GTEST_SKIP() << "avahi-daemon, nmbd or nft is missing";
    Lan lan(true);
    ASSERT_TRUE(lan.up);
    Shell("ip netns exec qvld10s nft add table ip counted");
    Shell("ip netns exec qvld10s nft add chain ip counted input '{ type filter hook input priority 0; }'");
    Shell("ip netns exec qvld10s nft add rule ip counted input ip saddr 10.214.0.1 udp dport 137 counter");
    Shell("for i in $(seq 11 20); do ping -c 1 -W 1 10.214.0.$i >/dev/null 2>&1 & done; "
          "ping -c 2 -W 1 -I lan0 ff02::1 >/dev/null 2>&1; wait");
    std::string out;
    ASSERT_EQ(Shell(kBin + " --list --json", &out), 0);
    const auto named = [](const std::string& ip, const std::string& name, const char* source) {
        return R"({"ip":")" + ip + R"(","name":")" + name + R"(","name_source":)" +
               (source ? std::string("\"") + source + "\"" : "null") + ",";
    };
    for (const std::string& row :
         {named("10.214.0.11", "gateway.lan", "dns"), named("10.214.0.12", "laptop.lan", "dns"),
          named("10.214.0.13", "printer.local", "mdns"), named("10.214.0.17", "tv.local", "mdns"),
          named("10.214.0.18", "NAS", "netbios"), named("10.214.0.19", "DESKTOP-7Q", "netbios"),
          named("10.214.0.20", "10.214.0.20", nullptr),
          named("fe80::ff:fe00:213%lan0", "printer.local", "mdns"),
          // The one IPv4 address of the same MAC lends its name, whatever its source.
          named("fe80::ff:fe00:212%lan0", "laptop.lan", "dns"),
          named("fe80::ff:fe00:218%lan0", "NAS", "netbios"),
          named("fe80::ff:fe00:220%lan0", "fe80::ff:fe00:220%lan0", nullptr)})
        EXPECT_NE(out.find(row), std::string::npos) << row << " missing from\n" << out;
    // The text keeps its five columns.
    std::string text;
    Shell(kBin + " --list -4 | grep '^10.214.0.14'", &text);
    EXPECT_EQ(text, "10.214.0.14\tphone.local\t02:00:00:00:02:14\tLocally administered\tDynamic\n");
    std::string asked;
    Shell("ip netns exec qvld10s nft list table ip counted | grep -o 'packets [0-9]*'", &asked);
    EXPECT_EQ(asked, "packets 4\n") << "two NetBIOS questions for each of the two runs";
}

// libcap-ng tells syslog of what it could not drop: the helper is given a
// /dev/log of the test's own, in a mount namespace of its own.
TEST(CommandLineNetns, TheHelperWritesNothingToSyslog)
{
    QV_REQUIRE_NETNS();
    if (!UnprivilegedCopies::CanRun() || Shell("command -v unshare >/dev/null") != 0)
        GTEST_SKIP() << "setpriv, setcap or unshare is missing";
    UnprivilegedCopies copies(true);
    const std::string logPath = copies.dir.Path() + "/log";
    const int log = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, logPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(log, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::filesystem::permissions(logPath, std::filesystem::perms(0666));
    std::string out;
    EXPECT_EQ(Shell("unshare --mount sh -c 'mount -t tmpfs none /dev && touch /dev/log && mount --bind " +
                        logPath + " /dev/log && " + copies.asNobody + copies.helper +
                        " 10.213.1.2 10.213.1.1'",
                    &out),
              0);
    EXPECT_EQ(out, "00:00:0C:AA:BB:02\n");
    char line[512];
    const ssize_t got = ::recv(log, line, sizeof line, MSG_DONTWAIT);
    EXPECT_LT(got, 0) << std::string(line, got > 0 ? static_cast<std::size_t>(got) : 0);
    ::close(log);
}

TEST(CommandLineNetns, AUsersQtPluginCannotOpenAPacketSocketEvenInACopyGivenTheCapability)
{
    QV_REQUIRE_NETNS();
    if (!UnprivilegedCopies::CanRun())
        GTEST_SKIP() << "setpriv or setcap is missing";
    UnprivilegedCopies copies(false);
    Shell("setcap cap_net_raw+ep " + copies.program + " && setcap cap_net_raw+ep " + copies.window);
    // The user's plugin folder, and a place for its report.
    const std::string plugins = copies.dir.Path() + "/plugins";
    std::filesystem::create_directories(plugins + "/imageformats");
    std::filesystem::copy_file(QV_PLUGIN_FILE, plugins + "/imageformats/libprobe.so");
    std::filesystem::permissions(plugins, std::filesystem::perms(0777));
    const std::string probe = plugins + "/probe";
    std::string out;
    ASSERT_EQ(Shell("cd " + plugins + " && QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH=" + plugins +
                        " QV_PROBE_FILE=" + probe + " " + copies.asNobody + copies.program +
                        " >/dev/null 2>err & echo $!",
                    &out),
              0);
    const std::string pid = out.substr(0, out.find('\n'));
    const bool loaded = qv::test::WaitUntil([&] { return !qv::test::ReadFile(probe).empty(); });
    EXPECT_EQ(Capabilities(pid), "CapPrm: 0000000000000000\nCapEff: 0000000000000000\n");
    Shell("kill " + pid);
    ASSERT_TRUE(loaded) << "Qt never loaded the plugin";
    EXPECT_EQ(qv::test::ReadFile(probe).substr(0, 7), "refused") << qv::test::ReadFile(probe);
    const std::string err = qv::test::ReadFile(plugins + "/err");
    EXPECT_NE(err.find("CAP_NET_RAW belongs on quorvane-arping"), std::string::npos) << err;
}

} // namespace

namespace {

TEST(StartWithoutDisplay, SaysSoInOneLineAndExitsOne)
{
    std::string err;
    EXPECT_EQ(
        Shell("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + kBin + " 2>&1 >/dev/null", &err), 1);
    EXPECT_EQ(err, "quorvane: no display to open the window on (use 'quorvane --list' in a terminal)\n");
    // A display that is named but cannot be reached gives the same line, not Qt's abort.
    EXPECT_EQ(
        Shell("env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:97 " + kBin + " 2>&1 >/dev/null", &err), 1);
    EXPECT_NE(err.find("quorvane: no display to open the window on"), std::string::npos) << err;
}

} // namespace
