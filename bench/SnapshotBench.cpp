// Neighbour-table snapshot against the real kernel (run it in a test
// namespace: bench/run.sh), beside "ip -4 neigh" on the same table, and the
// formatting of rows with vendor lookups and no DNS.
#include "arp/ArpRowFormatter.h"
#include "platform/linux/LinuxNetworkServices.h"
#include "tests/platform/FakeNetworkServices.h"
#include "oui/CVendorDatabase.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Only whether QV_NETNS is set matters, not its value; both kernel benchmarks skip without it
// rather than touch the host's table.
bool InTestNamespace()
{
    return std::getenv("QV_NETNS") != nullptr;
}

// Exactly n permanent entries on h0.
void FillTable(int n)
{
    // Flushing first keeps the count exact across arguments: the 1000 run followed by the 5000 run
    // leaves 5000 entries, not 6000.
    std::system("ip neigh flush dev h0 nud permanent");
    std::string command =
        "for i in $(seq 0 " + std::to_string(n - 1) +
        "); do echo \"neigh add 10.213.$((100 + i / 250)).$((1 + i % 250)) lladdr "
        "02:00:00:00:$(printf %02x $((i / 256))):$(printf %02x $((i % 256))) nud permanent dev "
        "h0\"; done | ip -batch -";
    if (std::system(command.c_str()) != 0)
        std::abort();
}

void BM_Snapshot(benchmark::State& state)
{
    if (!InTestNamespace()) {
        state.SkipWithError("run through bench/run.sh (needs a test namespace)");
        return;
    }
    FillTable(static_cast<int>(state.range(0)));
    LinuxNetworkServices net;
    std::vector<std::uint8_t> block;
    for (auto _ : state) {
        std::uint32_t size = 0;
        // Each iteration times both calls: the first, with no buffer, only reports the size, and
        // the block is resized to it before the second call fills it.
        net.GetIpNetTable(nullptr, &size, false);
        block.resize(size);
        net.GetIpNetTable(reinterpret_cast<MIB_IPNETTABLE*>(block.data()), &size, false);
        benchmark::DoNotOptimize(block.data());
    }
}
BENCHMARK(BM_Snapshot)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_IpNeighCommand(benchmark::State& state)
{
    if (!InTestNamespace()) {
        state.SkipWithError("run through bench/run.sh (needs a test namespace)");
        return;
    }
    FillTable(static_cast<int>(state.range(0)));
    // Times a whole start of the ip process as well as its read of the table; the output is thrown
    // away.
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system("ip -4 neigh show nud all >/dev/null"));
}
BENCHMARK(BM_IpNeighCommand)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_Format1000Rows(benchmark::State& state)
{
    CVendorDatabase vendors;
    vendors.LoadVendorDatabase();
    std::vector<qv::Neighbour> rows;
    // The first MAC byte is i cut to eight bits, so i = 256 repeats i = 0 and the 1000 rows cycle
    // through 256 distinct prefixes.
    for (int i = 0; i < 1000; ++i)
        rows.push_back(qv::NeighbourOf(
            FakeNetworkServices::Row("10.0.0.1", {static_cast<std::uint8_t>(i), 0x1B, 0x21, 1, 2, 3}, 3)));
    for (auto _ : state)
        for (const qv::Neighbour& row : rows)
            benchmark::DoNotOptimize(qv::FormatNeighbour(row, vendors));
}
BENCHMARK(BM_Format1000Rows)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
