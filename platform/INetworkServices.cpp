/*
 * Supplies ReadNeighbours' default. The IPv4 table is read through GetIpNetTable's size query and
 * fill, read again when it grows in between, and its rows are copied out of the raw block. The
 * IPv6 rows from GetIpv6Neighbours are appended after it. A failure of either family empties rows
 * and returns its code.
 */
#include "platform/INetworkServices.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// A table that grows between the size query and the fill is read again.
constexpr int kFillAttempts = 4;

// The IPv4 table through the size query and the fill.
std::uint32_t ReadIpv4Table(INetworkServices& net, std::vector<qv::Neighbour>& rows)
{
    std::unique_ptr<std::uint8_t[]> block;
    std::uint32_t size = 0;
    std::uint32_t result = ERROR_GEN_FAILURE_CODE;
    for (int attempt = 0; attempt < kFillAttempts; ++attempt) {
        size = 0;
        // A size below an empty table's header means there is nothing to read; NO_ERROR or
        // ERROR_INSUFFICIENT_BUFFER then become ERROR_NO_DATA, and any other code is passed on.
        result = net.GetIpNetTable(nullptr, &size, false);
        if (size < IpNetTableSize(0))
            return (result == NO_ERROR_CODE || result == ERROR_INSUFFICIENT_BUFFER_CODE) ? ERROR_NO_DATA_CODE
                                                                                         : result;
        block.reset(new (std::nothrow) std::uint8_t[size]);
        if (!block)
            return ERROR_GEN_FAILURE_CODE;
        // A copy, so that size keeps the allocated length that bounds count below.
        std::uint32_t fillSize = size;
        result = net.GetIpNetTable(reinterpret_cast<MIB_IPNETTABLE*>(block.get()), &fillSize, false);
        // Only a table that grew is read again; after kFillAttempts growths the last
        // ERROR_INSUFFICIENT_BUFFER is returned by the check below.
        if (result != ERROR_INSUFFICIENT_BUFFER_CODE)
            break;
    }
    if (result != NO_ERROR_CODE)
        return result;

    // With size equal to the header plus three rows, count is cut to 3 whatever the block's first
    // word says.
    std::uint32_t count = 0;
    std::memcpy(&count, block.get(), sizeof count);
    // Never trust a count the block cannot hold.
    count = std::min<std::uint32_t>(count, (size - IpNetTableSize(0)) / sizeof(MIB_IPNETROW));
    rows.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        MIB_IPNETROW row;
        std::memcpy(&row, block.get() + IpNetTableSize(0) + i * sizeof row, sizeof row);
        rows.push_back(qv::NeighbourOf(row));
    }
    return NO_ERROR_CODE;
}

} // namespace

std::uint32_t INetworkServices::ReadNeighbours(std::vector<qv::Neighbour>& rows, bool ipv4, bool ipv6)
{
    rows.clear();
    if (ipv4) {
        const std::uint32_t result = ReadIpv4Table(*this, rows);
        // ERROR_NO_DATA from IPv4 is no failure, so IPv6 is still read.
        if (result != NO_ERROR_CODE && result != ERROR_NO_DATA_CODE) {
            rows.clear();
            return result;
        }
    }
    if (ipv6) {
        std::vector<qv::Neighbour> rows6;
        if (!GetIpv6Neighbours(rows6)) {
            rows.clear();
            return ERROR_GEN_FAILURE_CODE;
        }
        rows.insert(rows.end(), rows6.begin(), rows6.end());
    }
    // Both families read without error but holding no rows still give ERROR_NO_DATA.
    return rows.empty() ? ERROR_NO_DATA_CODE : NO_ERROR_CODE;
}
