// Vendor data: loading the compiled table, parsing the document it comes
// from, lookups by key and by whole MAC, and resident memory after the load.
#include "oui/CVendorDatabase.h"
#include "oui/EmbeddedVendorDocument.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The document's last key, found from its final mac element, for the last-row lookup and walk.
std::string LastKey()
{
    const std::string text(qv::EmbeddedVendorDocumentData(), qv::EmbeddedVendorDocumentSize());
    // 11 is the length of the text searched for, so at points at the key's first character.
    const std::size_t at = text.rfind("<mac addr=\"") + 11;
    return text.substr(at, text.find('"', at) - at);
}

CVendorDatabase& Loaded()
{
    // Built and loaded once per process by the first benchmark that calls it, so the lookup loops
    // time lookups only.
    static CVendorDatabase db({}, "");
    static const bool loaded = db.LoadVendorDatabase();
    (void)loaded;
    return db;
}

// The document parsed, as every start did before the table was compiled in.
CVendorDatabase& Parsed()
{
    // Loaded from the document text instead of the compiled table, for the walk benchmarks.
    static CVendorDatabase db({}, "");
    static const std::string text(qv::EmbeddedVendorDocumentData(), qv::EmbeddedVendorDocumentSize());
    static const bool loaded = db.LoadVendorDocument(text.c_str(), text.size());
    (void)loaded;
    return db;
}

void BM_LoadCompiled(benchmark::State& state)
{
    for (auto _ : state) {
        // A fresh database each iteration, so construction is timed along with the load.
        CVendorDatabase db({}, "");
        benchmark::DoNotOptimize(db.LoadVendorDatabase());
    }
}
BENCHMARK(BM_LoadCompiled)->Unit(benchmark::kMicrosecond);

void BM_ParseDocument(benchmark::State& state)
{
    // The document is copied once, outside the timed loop.
    const std::string text(qv::EmbeddedVendorDocumentData(), qv::EmbeddedVendorDocumentSize());
    for (auto _ : state) {
        CVendorDatabase db({}, "");
        benchmark::DoNotOptimize(db.LoadVendorDocument(text.c_str(), text.size()));
    }
}
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond);

// Reading ieee-data's four CSVs, as a start does after update-ieee-data.
void BM_LoadNewerCsvs(benchmark::State& state)
{
    // Made before the loop, so preparing the folder is not timed.
    qv::bench::NewerIeeeData folder;
    for (auto _ : state) {
        CVendorDatabase db({}, folder.Path());
        benchmark::DoNotOptimize(db.LoadVendorDatabase());
    }
}
BENCHMARK(BM_LoadNewerCsvs)->Unit(benchmark::kMillisecond);

void BM_LookupMac(benchmark::State& state)
{
    CVendorDatabase& db = Loaded();
    std::string vendor;
    // A 36-bit block, and a MAC that falls through to its 24-bit one.
    const std::uint8_t maS[6] = {0x70, 0xB3, 0xD5, 0xF2, 0xF1, 0x23};
    const std::uint8_t maL[6] = {0x00, 0x00, 0x0C, 0x12, 0x34, 0x56};
    for (auto _ : state) {
        benchmark::DoNotOptimize(db.LookupMac(vendor, maS));
        benchmark::DoNotOptimize(db.LookupMac(vendor, maL));
    }
    // Each iteration does two lookups, so items per second counts both.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_LookupMac);

// Shared body of the key lookups: only the repeated call is timed, with the database already
// loaded.
void Lookup(benchmark::State& state, const std::string& key)
{
    CVendorDatabase& db = Loaded();
    std::string vendor;
    for (auto _ : state)
        benchmark::DoNotOptimize(db.LookupVendor(vendor, key));
}

void BM_LookupFirstRow(benchmark::State& state)
{
    Lookup(state, "00-00-00");
}
BENCHMARK(BM_LookupFirstRow);

void BM_LookupLastRow(benchmark::State& state)
{
    Lookup(state, LastKey());
}
BENCHMARK(BM_LookupLastRow);

void BM_LookupAbsentKey(benchmark::State& state)
{
    Lookup(state, "FF-FF-FF");
}
BENCHMARK(BM_LookupAbsentKey);

// The row-by-row walk the table is checked against, for reference.
void Walk(benchmark::State& state, const std::string& key)
{
    // The database Parsed loaded from the document.
    CVendorDatabase& db = Parsed();
    std::string vendor;
    for (auto _ : state)
        benchmark::DoNotOptimize(db.LookupVendorByWalk(vendor, key));
}

void BM_WalkLastRow(benchmark::State& state)
{
    Walk(state, LastKey());
}
BENCHMARK(BM_WalkLastRow)->Unit(benchmark::kMicrosecond);

void BM_WalkAbsentKey(benchmark::State& state)
{
    Walk(state, "FF-FF-FF");
}
BENCHMARK(BM_WalkAbsentKey)->Unit(benchmark::kMicrosecond);

void BM_ResidentGrowthOfLoad(benchmark::State& state)
{
    long growth = 0;
    for (auto _ : state) {
        // Timing is paused while memory is sampled, so only construction and load are timed.
        state.PauseTiming();
        const long before = qv::bench::ResidentKiB();
        state.ResumeTiming();
        auto* db = new CVendorDatabase({}, "");
        db->LoadVendorDatabase();
        state.PauseTiming();
        // Growth is resident size after the load less before it, in KiB.
        growth = qv::bench::ResidentKiB() - before;
        delete db;
        state.ResumeTiming();
    }
    // Reported in MiB: 5120 KiB of growth shows as 5.
    state.counters["rss_growth_MiB"] = static_cast<double>(growth) / 1024.0;
}
// A single iteration, so the counter reports one load's growth.
BENCHMARK(BM_ResidentGrowthOfLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
