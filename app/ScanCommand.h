#pragma once

#include "platform/IpAddress.h"
#include "platform/Neighbour.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

class INetworkServices;
class CVendorDatabase;

namespace qv {

struct ScanOptions
{
    std::string target; // an interface, an IPv4 prefix, or empty for every interface
    int rate = 200;
    bool numeric = false;
    bool json = false;
    bool progress = false; // a progress line on err (a terminal)
};

// Which rows a listing prints: keep says whether an address on an
// interface is one; missing rows come after the table's.
struct ListFilter
{
    std::function<bool(const IpAddress& addr, int ifindex)> keep;
    std::vector<Neighbour> missing;
};

// quorvane --list, of the rows filter keeps (all without one).
int ListTable(INetworkServices& net, CVendorDatabase& vendors, bool numeric, bool asJson, bool ipv4,
              bool ipv6, std::ostream& out, std::ostream& err, const ListFilter* filter = nullptr);

// quorvane --scan: sweeps, makes the kernel resolve each station that
// answered, then lists them as --list does. 0 when the sweep ran, 1 when it
// could not, 2 for a target that is not on a link here or too large.
int Scan(INetworkServices& net, CVendorDatabase& vendors, const ScanOptions& options, std::ostream& out,
         std::ostream& err);

} // namespace qv
