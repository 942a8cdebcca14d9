// quorvane --scan: every station of the link, through the helper's sweep,
// then the kernel's own table.
#include "app/ScanCommand.h"

#include "platform/AddressText.h"
#include "platform/INetworkServices.h"
#include "platform/PlainText.h"
#include "platform/SocketApi.h"

#include <chrono>
#include <cstring>
#include <map>
#include <ostream>
#include <set>
#include <thread>

namespace qv {

namespace {

// The table's entry for each address answered, waited for a little: the
// kernel resolves each with one request of its own.
std::set<std::uint32_t> Resolved(INetworkServices& net, const std::map<std::uint32_t, Neighbour>& answered)
{
    std::set<std::uint32_t> found;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    for (;;) {
        std::vector<Neighbour> rows;
        net.ReadNeighbours(rows, true, false);
        for (const Neighbour& row : rows)
            if (answered.count(row.address.V4()) && row.Resolved())
                found.insert(row.address.V4());
        if (found.size() == answered.size() || std::chrono::steady_clock::now() >= deadline)
            return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace

int Scan(INetworkServices& net, CVendorDatabase& vendors, const ScanOptions& options, std::ostream& out,
         std::ostream& err)
{
    std::vector<SweepSubnet> subnets;
    std::string reason;
    if (!net.FindSweepSubnets(options.target, subnets, reason)) {
        err << "quorvane: " << QuoteForMessage(reason) << "\n";
        return 2;
    }
    // A named prefix over the bound is refused; of every interface, the large ones are left out.
    std::vector<SweepSubnet> swept;
    for (const SweepSubnet& subnet : subnets) {
        if (subnet.HostCount() <= kMaxSweepAddresses) {
            swept.push_back(subnet);
            continue;
        }
        err << "quorvane: " << subnet.Text() << " (" << subnet.interfaceName << ") has " << subnet.HostCount()
            << " addresses, more than the 4096 a sweep asks; name a smaller prefix, such as "
            << InetNtoa(subnet.source & htonl(0xFFFFFF00u)) << "/24\n";
        if (!options.target.empty())
            return 2;
    }
    if (swept.empty())
        return 1;
    std::map<std::uint32_t, Neighbour> answered;
    std::vector<IpAddress> echoed;
    std::set<int> links;
    for (const SweepSubnet& subnet : swept) {
        SweepCallbacks callbacks;
        callbacks.answer = [&](std::uint32_t ip, const std::uint8_t(&mac)[6]) {
            Neighbour row;
            row.address = IpAddress(ip);
            row.ifindex = static_cast<std::uint32_t>(subnet.ifindex);
            row.physLen = 6;
            std::memcpy(row.phys, mac, 6);
            row.type = MIB_IPNET_TYPE_DYNAMIC;
            answered.emplace(ip, row);
        };
        callbacks.echo = [&](const IpAddress& addr) { echoed.push_back(addr); };
        if (options.progress)
            callbacks.progress = [&](std::uint32_t asked, std::uint32_t total, std::uint32_t answers,
                                     int left) {
                err << "\rquorvane: " << subnet.Text() << ": asked " << asked << " of " << total << ", "
                    << answers << " answered, " << (left + 999) / 1000 << " s left   " << std::flush;
            };
        const SweepResult result = net.Sweep(subnet, options.rate, callbacks, reason);
        if (options.progress)
            err << "\n";
        if (result == SweepResult::NoPermission) {
            err << "quorvane: a sweep sends raw ARP requests, which only the helper may do; give it the "
                   "capability:\n  sudo setcap cap_net_raw+p "
                << QuoteForMessage(reason.empty() ? "quorvane-arping" : reason) << "\n";
            return 1;
        }
        if (result != SweepResult::Done) {
            err << "quorvane: the sweep of " << subnet.Text() << " failed: " << QuoteForMessage(reason)
                << "\n";
            return 1;
        }
        links.insert(subnet.ifindex);
    }
    // The kernel takes no reply it did not ask for: one datagram each makes it ask.
    for (const auto& [ip, row] : answered)
        net.Touch(IpAddress(ip));
    for (const IpAddress& addr : echoed)
        net.Touch(addr);
    const std::set<std::uint32_t> inTable = Resolved(net, answered);
    ListFilter filter;
    filter.keep = [&](const IpAddress& addr, int ifindex) {
        return addr.IsV6() ? links.count(ifindex) != 0 : inTable.count(addr.V4()) != 0;
    };
    // What answered but is not in the table yet is still listed, as the sweep saw it.
    for (const auto& [ip, row] : answered)
        if (!inTable.count(ip))
            filter.missing.push_back(row);
    return ListTable(net, vendors, options.numeric, options.json, true, true, out, err, &filter);
}

} // namespace qv
