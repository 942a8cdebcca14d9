#include "arp/CWatchState.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Load = CWatchState::Load;

const char kMarker[] = "{\"format\":\"quorvane-state\",\"version\":1}\n";

std::string Station(const std::string& ip, const std::string& interface, const std::string& lastSeen,
                    bool gateway = false)
{
    return R"({"ip":")" + ip + R"(","family":"inet",)" +
           (interface.empty() ? std::string() : R"("interface":")" + interface + "\",") +
           R"("mac":"00:00:0C:00:00:01","first_seen":"2026-01-01T00:00:00.000Z","last_seen":")" + lastSeen +
           R"(","gateway":)" + (gateway ? "true" : "false") + "}\n";
}

// Whatever is at the path, the watch neither hangs, nor aborts, nor takes
// more than its bounds.
TEST(CWatchState, HostileFilesAreRefusedOrKeptAsideNeverHangOrAbort)
{
    qv::test::TempDir dir;
    const auto read = [&](const std::string& path, std::string* problem = nullptr) {
        CChangeTracker tracker;
        std::string why;
        const Load load = CWatchState(path).Read(tracker, why);
        if (problem)
            *problem = why;
        return load;
    };
    const std::string fifo = dir.Path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(read(fifo), Load::Refused);
    EXPECT_EQ(read("/dev/zero"), Load::Refused);
    const std::string huge = dir.Path() + "/huge";
    std::ofstream(huge) << kMarker;
    ASSERT_EQ(::truncate(huge.c_str(), CWatchState::kMaxBytes + 1), 0);
    std::string problem;
    EXPECT_EQ(read(huge, &problem), Load::Refused);
    EXPECT_EQ(problem, "larger than 64 MiB");
    EXPECT_TRUE(fs::exists(huge));
    const std::string longFirst = dir.Path() + "/long-first";
    std::ofstream(longFirst) << std::string(1 << 20, '1') << "\n";
    EXPECT_EQ(read(longFirst), Load::Foreign);
    // JSON, but not our marker: another program's, or a version we do not know.
    for (const char* first :
         {R"({"format":"quorvane-state","version":2})", R"({"format":"other","version":1})", "[]"}) {
        std::ofstream(longFirst) << first << "\n" << Station("10.0.0.2", "", "2026-01-01T00:00:00.000Z");
        EXPECT_EQ(read(longFirst), Load::Foreign) << first;
    }

    // Lines that are ours in shape but not in bounds: the file is kept aside.
    const std::string ok = "2026-01-01T00:00:00.000Z";
    for (
        const std::string& line : std::vector<std::string>{
            std::string(CWatchState::kMaxLine + 1, ' ') + "\n", Station("10.0.0.1", "", "T-1:-1:-1.-01Z"),
            Station("10.0.0.1", "", "+026-01-01T00:00:00.000Z"),
            Station("10.0.0.1", "", " 2026-1-01T00:00:00.000Z"),
            Station("10.0.0.1", "", "9999-12-31T23:59:59.999Z"),
            Station("10.0.0.1", "", "1969-12-31T23:59:59.999Z"),
            // An IPv4 address that calls itself IPv6.
            R"({"ip":"10.0.0.1","family":"inet6","mac":"00:00:0C:00:00:01","first_seen":"2026-01-01T00:00:00.000Z",)"
            R"("last_seen":"2026-01-01T00:00:00.000Z"})"
            "\n"}) {
        const std::string path = dir.Path() + "/state.jsonl";
        std::ofstream(path) << kMarker << Station("10.0.0.2", "", ok) << line;
        std::string keptAs;
        CChangeTracker tracker;
        EXPECT_EQ(CWatchState(path).Read(tracker, problem, &keptAs), Load::Damaged) << line.substr(0, 80);
        EXPECT_EQ(problem.substr(0, 6), "line 3") << problem;
        EXPECT_TRUE(fs::exists(keptAs)) << keptAs;
        EXPECT_FALSE(fs::exists(path));
    }
    // Every damaged file kept, none replacing another.
    EXPECT_TRUE(fs::exists(dir.Path() + "/state.jsonl.bad.7"));
    // A damaged file that cannot be moved aside is left alone, and said so.
    const std::string stuck = dir.Path() + "/stuck/state.jsonl";
    fs::create_directories(dir.Path() + "/stuck");
    std::ofstream(stuck) << kMarker << "{\n";
    ASSERT_EQ(::chmod((dir.Path() + "/stuck").c_str(), 0500), 0);
    if (::geteuid() != 0) {
        EXPECT_EQ(read(stuck, &problem), Load::Refused);
        EXPECT_NE(problem.find("cannot be kept aside: Permission denied"), std::string::npos) << problem;
        EXPECT_TRUE(fs::exists(stuck));
    }
}

TEST(CWatchState, TimesComeBackExactlyAndOnlyInTheirOneForm)
{
    CChangeTracker::Clock::time_point when;
    ASSERT_TRUE(CWatchState::ParseTime("2026-12-09T17:10:00.123Z", when));
    EXPECT_EQ(CWatchState::TimeText(when), "2026-12-09T17:10:00.123Z");
    EXPECT_TRUE(CWatchState::ParseTime("2200-12-31T23:59:59.999Z", when));
    for (const char* bad :
         {"2026-02-30T00:00:00.000Z", "2026-12-09T24:00:00.000Z", "2026-12-09T17:10:00.123",
          "2026-12-09 17:10:00.123Z", "2201-01-01T00:00:00.000Z", "2026-12-09T17:1a:00.123Z"})
        EXPECT_FALSE(CWatchState::ParseTime(bad, when)) << bad;
}

// Stations of an interface that is gone are written back as they were, and
// a station seen again at that address takes up its history.
TEST(CWatchState, AStationOfAVanishedInterfaceIsKeptAsideAndTakenUpAgain)
{
    qv::test::TempDir dir;
    const std::string path = dir.Path() + "/state.jsonl";
    std::ofstream(path) << kMarker << Station("10.0.0.1", "usb\\\\xFFgone", "2026-01-01T00:00:00.000Z", true)
                        << Station("10.0.0.9", "lo", "2026-01-01T00:00:00.000Z");
    CChangeTracker tracker;
    std::string problem;
    ASSERT_EQ(CWatchState(path).Read(tracker, problem), Load::Loaded) << problem;
    ASSERT_EQ(tracker.KeptAsideStations().size(), 1u);
    EXPECT_EQ(tracker.KeptAsideStations()[0].interfaceName, "usb\xFFgone");
    EXPECT_NE(tracker.Find(0x0900000A, 1), nullptr); // 10.0.0.9 on lo

    std::string reason;
    ASSERT_TRUE(CWatchState(path).Write(tracker, reason)) << reason;
    const std::string written = qv::test::ReadFile(path);
    EXPECT_NE(written.find(R"("ip":"10.0.0.1","family":"inet","interface":"usb\\xFFgone")"),
              std::string::npos)
        << written;

    // The renamed adapter brings the gateway back with another MAC: a gateway change, not a new station.
    tracker.SetGateway(0x0100000A, 7);
    std::vector<CChangeTracker::Event> events;
    tracker.Observe(0x0100000A, {0x02, 0x66, 0, 0, 0, 1}, events, 7);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, CChangeTracker::Kind::GatewayChanged);
    EXPECT_TRUE(tracker.KeptAsideStations().empty());
}

} // namespace
