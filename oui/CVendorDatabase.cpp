/*
 * Keeps one block table per IEEE registry and answers lookups against it under a single mutex. The
 * tables start as views of the compiled data through UseCompiled. LoadVendorDatabase may then
 * replace single registries with CSVs from the update folder, and Fill turns rows of prefix and
 * name into an owned, sorted, de-duplicated table. FindBlock's binary search is the lookup path
 * for both LookupVendor and LookupMac. m_created, m_fromFolder and m_updateProblems describe
 * whatever was loaded last.
 */
#include "oui/CVendorDatabase.h"

#include "oui/OuiKey.h"
#include "oui/RegistryCsv.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace vt = qv::vendor_table;

// The block width picks the registry. Only 36 bits is ambiguous, so there the registry name
// decides: "IAB" goes to Iab and any other name to MA-S.
int CVendorDatabase::RegistryOfBits(int bits, std::string_view registry)
{
    switch (bits) {
    case 24:
        return vt::MaL;
    case 28:
        return vt::MaM;
    default:
        return registry == "IAB" ? vt::Iab : vt::MaS;
    }
}

long long CVendorDatabase::ParseCreated(std::string_view text)
{
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    const std::string copy(text);
    // sscanf needs a NUL-terminated copy, because a string_view need not end in one. Fewer than
    // six numbers read gives 0.
    if (std::sscanf(copy.c_str(), "%d/%d/%d %d:%d:%d", &month, &day, &year, &hour, &minute, &second) != 6)
        return 0;
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    // A day that cannot exist, such as month 13 or February 30, fails ok() and gives 0.
    if (!date.ok())
        return 0;
    // Days since the epoch plus the time of day, counted in whole seconds.
    return (sys_days(date).time_since_epoch() + hours(hour) + minutes(minute) + seconds(second)) / 1s;
}

CVendorDatabase::CVendorDatabase(FailureNotifier notifier, std::string updateFolder)
    : m_notifier(std::move(notifier)), m_strUpdateFolder(std::move(updateFolder))
{
}

// Rebuilds the registry in its own storage. Blocks are sorted by prefix for FindBlock, and each
// name is copied NUL-terminated into ownNames, with its offset stored in the block. The row views
// are not used afterwards, but callers must call this while the text they point into is still
// alive.
void CVendorDatabase::Fill(Registry& registry, Rows rows)
{
    // The first row of a prefix wins, as a walk in document order finds it first.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // unique keeps the first of each run of equal prefixes, which stable_sort left in input order.
    rows.erase(std::unique(rows.begin(), rows.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }),
               rows.end());
    registry.ownBlocks.clear();
    registry.ownNames.clear();
    registry.ownBlocks.reserve(rows.size());
    for (const auto& [prefix, name] : rows) {
        registry.ownBlocks.push_back({prefix, static_cast<std::uint32_t>(registry.ownNames.size())});
        registry.ownNames.append(name);
        registry.ownNames.push_back('\0');
    }
    // The pointers are taken only after every append, because growing ownNames or ownBlocks would
    // move their storage.
    registry.blocks = registry.ownBlocks.data();
    registry.count = registry.ownBlocks.size();
    registry.names = registry.ownNames.data();
}

// Points every registry at the compiled tables, which share one names pool, and drops any owned
// copy.
void CVendorDatabase::UseCompiled()
{
    const vt::Data& data = vt::Compiled();
    for (int r = 0; r < vt::RegistryCount; ++r) {
        Registry& registry = m_registries[r];
        registry.ownBlocks = {};
        registry.ownNames = {};
        registry.blocks = data.blocks[r];
        registry.count = data.counts[r];
        registry.names = data.names;
    }
    m_created = data.created;
    m_fromFolder = false;
}

bool CVendorDatabase::LoadVendorDatabase()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The compiled data is restored first, so each registry that fails below still keeps a usable
    // table.
    UseCompiled();
    m_updateProblems.clear();
    if (m_strUpdateFolder.empty())
        return true;
    // ReadLastUpdate gives -1 when the stamp cannot be read, and -1 is never newer than a
    // non-negative creation time.
    const long long updated = qv::ReadLastUpdate(m_strUpdateFolder);
    if (updated <= m_created)
        return true; // what the build carries is as new
    for (const auto& [name, file] : qv::kRegistryFiles) {
        const std::string path = m_strUpdateFolder + "/" + file;
        std::vector<qv::RegistryRow> rows;
        std::string error;
        if (!qv::ReadRegistryFile(path, name, rows, error)) {
            m_updateProblems.push_back(path + ": " + error + "; the built-in " + name + " data is used");
            continue;
        }
        // Hex digits times four: MA-L has 6 digits for 24 bits, MA-M has 7 for 28, and MA-S and
        // IAB have 9 for 36.
        const int bits = static_cast<int>(qv::AssignmentDigits(name)) * 4;
        Rows blocks;
        blocks.reserve(rows.size());
        for (const qv::RegistryRow& row : rows)
            blocks.emplace_back(std::stoull(row.assignment, nullptr, 16), row.company);
        Fill(m_registries[RegistryOfBits(bits, name)], std::move(blocks));
        m_fromFolder = true;
    }
    // The folder's stamp is taken only when at least one registry came from the folder.
    if (m_fromFolder)
        m_created = updated;
    return true;
}

// lower_bound needs the blocks in ascending prefix order. Only an exact prefix match counts, and
// vendor is then set from the NUL-terminated name at the block's offset.
bool CVendorDatabase::FindBlock(int r, std::uint64_t prefix, std::string& vendor) const
{
    const Registry& registry = m_registries[r];
    const vt::Block* end = registry.blocks + registry.count;
    const vt::Block* it =
        std::lower_bound(registry.blocks, end, prefix,
                         [](const vt::Block& block, std::uint64_t p) { return block.prefix < p; });
    if (it == end || it->prefix != prefix)
        return false;
    vendor.assign(registry.names + it->name);
    return true;
}

bool CVendorDatabase::LookupVendor(std::string& vendor, std::string key)
{
    // The key is parsed before locking because parsing touches no shared state. A malformed key
    // never matches.
    const auto block = qv::ParseBlockKey(key);
    if (!block)
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    // Only registries of the key's width are searched, in index order, so a 36-bit key can try
    // more than one registry.
    for (int r = 0; r < vt::RegistryCount; ++r)
        if (vt::kRegistryBits[r] == block->bits && FindBlock(r, block->prefix, vendor))
            return true;
    return false;
}

bool CVendorDatabase::LookupMac(std::string& vendor, const std::uint8_t* mac)
{
    // For example, shifting by 48 - 24 leaves the first three bytes as the 24-bit prefix. The
    // first registry in index order that holds its prefix gives the answer.
    const std::uint64_t value = qv::MacValue(mac);
    std::lock_guard<std::mutex> guard(m_lock);
    for (int r = 0; r < vt::RegistryCount; ++r)
        if (FindBlock(r, value >> (48 - vt::kRegistryBits[r]), vendor))
            return true;
    return false;
}

std::string CVendorDatabase::DataDate() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    using namespace std::chrono;
    // An m_created of 0 shows as the epoch's own day.
    const year_month_day date(floor<days>(sys_seconds(seconds(m_created))));
    char day[16];
    std::snprintf(day, sizeof day, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return day;
}

long long CVendorDatabase::DataTime() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_created;
}

std::string CVendorDatabase::DataSource() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_fromFolder ? m_strUpdateFolder : "built in";
}

std::vector<std::string> CVendorDatabase::UpdateProblems() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_updateProblems;
}
