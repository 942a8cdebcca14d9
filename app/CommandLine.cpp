/*
 * Turns the arguments into one command plus its options, checks that the options fit that command,
 * and runs it: help, version, vendor lookup, table listing, scan, watch, or one ARP request or
 * neighbour solicitation. ListTable reads the neighbour table, optionally narrows it with a
 * ListFilter supplied by the scan, resolves names in a pool and prints tab-separated text or JSON.
 * RestoreWatchState, WatchLine and WatchJson are the watch command's helpers for its state file
 * and its output lines. RunCommandLine returns -1 when there are no arguments at all, a value
 * apart from the 0, 1 and 2 exit codes the commands use.
 */
#include "app/CommandLine.h"
#include "app/ScanCommand.h"
#include "app/WatchCommand.h"

#include "arp/ArpRowFormatter.h"
#include "arp/CNameResolver.h"
#include "arp/NameLending.h"
#include "arp/CWatchState.h"
#include "platform/AddressText.h"
#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/INetworkServices.h"
#include "platform/PlainText.h"
#include "platform/ProgramPath.h"
#include "oui/CVendorDatabase.h"
#include "oui/OuiKey.h"
#include "oui/SpecialAddress.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <iostream>
#include <map>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qv {

namespace {

// Fields in the order they are documented.
using json = nlohmann::ordered_json;

// The limits written here (4096 addresses, 500 a second, 60 seconds) are literal text, not taken
// from kMaxSweepAddresses, kMaxSweepRate or the checks below, so the help must be edited by hand
// if those change.
const char kUsage[] =
    "Usage: quorvane [OPTION]...\n"
    "Watches this machine's neighbour (ARP and IPv6) cache.\n"
    "With no option the window opens. Options may come in any order.\n"
    "\n"
    "  --list [-n|--numeric] [-4|-6]\n"
    "                               print the neighbour table once: IP address, DNS name,\n"
    "                               MAC address, vendor, type, separated by tabs; IPv4\n"
    "                               entries, then IPv6 ones (-4 or -6 for one family);\n"
    "                               -n shows addresses as names and sends no DNS query\n"
    "  --scan [TARGET] [--rate N] [-n]\n"
    "                               find every station of the link: ARP requests to each\n"
    "                               address of TARGET (an interface or an on-link IPv4 prefix\n"
    "                               of at most 4096 addresses; all up interfaces without one),\n"
    "                               N a second (default 200, at most 500), two to a silent\n"
    "                               address, and one ICMPv6 echo to all nodes; then prints\n"
    "                               the stations that answered as --list does. Needs the\n"
    "                               helper's capability (see the README)\n"
    "  --arp TARGET [--source SRC]  send one ARP request for TARGET (a neighbour\n"
    "                               solicitation for an IPv6 one) and print the MAC\n"
    "                               address and its vendor\n"
    "  --vendor MAC|OUI             print who a MAC address (or its first three bytes) belongs\n"
    "                               to: the longest registered IEEE block, or what kind of\n"
    "                               address it is; exit 1 when nobody is known, 2 when it is\n"
    "                               not a MAC address\n"
    "  --watch                      print a line for each neighbour whose MAC address is new or\n"
    "                               changes (new, changed, flip-flop, gateway-changed, shared)\n"
    "                               until interrupted: TIME EVENT IP MAC VENDOR OLD_MAC OLD_VENDOR\n"
    "    --state FILE               remember stations in FILE across runs: changes made while\n"
    "                               the watch was stopped are reported at the next start\n"
    "    --metrics FILE             write Prometheus metrics to FILE (node_exporter's textfile\n"
    "                               collector) at start and after changes\n"
    "    --scan-every SECONDS       sweep the link as --scan does every SECONDS (at least 60),\n"
    "                               so that stations that never talk to this machine are seen\n"
    "  --json                       with --list or --scan, one JSON array; with --watch, one JSON object\n"
    "                               per event\n"
    "  --version                    show the version and the vendor data's date and source\n"
    "  --help                       show this help\n";

} // namespace

void LoadVendors(CVendorDatabase& vendors, std::ostream& err)
{
    // Commands call this only when they print vendors, so --help and argument errors never load
    // the database; each update problem goes to err but does not stop the command.
    vendors.LoadVendorDatabase();
    for (const std::string& problem : vendors.UpdateProblems())
        err << "quorvane: " << QuoteForMessage(problem) << "\n";
}

namespace {

int NameVendor(const std::string& text, CVendorDatabase& vendors, std::ostream& out, std::ostream& err)
{
    // The text is checked before the database is loaded, so a malformed argument fails fast with
    // exit code 2.
    const auto bytes = ParseMacText(text);
    if (!bytes) {
        err << "quorvane: '" << QuoteForMessage(text) << "' is not a MAC address or OUI\n";
        return 2;
    }
    LoadVendors(vendors, err);
    std::string vendor;
    if (bytes->size() == 6) {
        vendor = VendorText(bytes->data(), vendors);
    } else {
        // A three-byte OUI is padded with zero bytes to a full address so the key and address-kind
        // helpers, which take six bytes, can read it: "00:1A:2B" becomes {0x00, 0x1A, 0x2B, 0, 0,
        // 0}.
        const std::uint8_t padded[6] = {(*bytes)[0], (*bytes)[1], (*bytes)[2], 0, 0, 0};
        if (!vendors.LookupVendor(vendor, MakeOuiKey(padded)))
            vendor = AddressKindText(padded).value_or("N/A");
    }
    out << vendor << '\n';
    // Exit code 1 depends on the exact text "N/A", so an unknown result from either branch counts
    // only when it is spelled exactly that way.
    return vendor == "N/A" ? 1 : 0;
}

} // namespace

// An entry's state as --list --json says it ("reachable", "stale", ...);
// null where the system does not say.
nlohmann::ordered_json StateJson(NeighbourState state)
{
    // An empty name from StateName becomes JSON null; any other name is lowercased whatever case
    // it arrives in.
    std::string key = StateName(state);
    if (key.empty())
        return nullptr;
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

nlohmann::ordered_json InterfaceJson(int ifindex)
{
    // An index with no name becomes null rather than an empty string.
    const std::string name = InterfaceName(static_cast<std::uint32_t>(ifindex));
    return name.empty() ? json(nullptr) : json(name);
}

int ListTable(INetworkServices& net, CVendorDatabase& vendors, bool numeric, bool asJson, bool ipv4,
              bool ipv6, std::ostream& out, std::ostream& err, const ListFilter* filter)
{
    std::vector<Neighbour> rows;
    // The two flags pick the families that are read; ERROR_NO_DATA_CODE means an empty table,
    // which prints nothing and still exits 0.
    const std::uint32_t result = net.ReadNeighbours(rows, ipv4, ipv6);
    if (result != NO_ERROR_CODE && result != ERROR_NO_DATA_CODE) {
        err << "quorvane: cannot read the neighbour table (error " << result << ")\n";
        return 1;
    }
    // Only Scan passes a filter: rows it rejects are dropped, the rows the sweep saw but the table
    // lacks are appended, and the stable partition restores IPv4-before-IPv6 while keeping the
    // order inside each family.
    if (filter) {
        std::erase_if(rows, [&](const Neighbour& row) {
            return !filter->keep(row.address, static_cast<int>(row.ifindex));
        });
        rows.insert(rows.end(), filter->missing.begin(), filter->missing.end());
        // IPv4 first, as the kernel lists each family.
        std::stable_partition(rows.begin(), rows.end(),
                              [](const Neighbour& row) { return !row.address.IsV6(); });
    }
    std::vector<IpAddress> addresses;
    addresses.reserve(rows.size());
    for (const Neighbour& row : rows)
        addresses.push_back(row.address);
    // The pool only borrows net: every lookup has ended before it goes.
    CNameResolver names(std::shared_ptr<INetworkServices>(&net, [](INetworkServices*) {}));
    // The lookups start before the vendor data is loaded and the rows formatted, so they run
    // alongside that work; with -n no query is ever made.
    if (!numeric)
        names.Request(addresses);
    LoadVendors(vendors, err);
    std::vector<ArpRowText> all;
    all.reserve(rows.size());
    for (const Neighbour& row : rows)
        all.push_back(FormatNeighbour(row, vendors));
    if (!numeric) {
        std::uint32_t gateway = 0;
        // The gateway stays 0 unless the gateway text parses as IPv4, so IPv6 or missing gateways
        // reach NameLenders as 0.
        if (IpAddress address; IpAddress::Parse(net.GetGatewayAddress(), address) && !address.IsV6())
            gateway = address.V4();
        const std::vector<std::size_t> lenders = NameLenders(rows, gateway);
        // Repeats the one-hour wait until the pool reports idle; there is no overall limit, and
        // the resolver must finish before it is destroyed because it borrows net.
        while (!names.WaitIdle(std::chrono::hours(1))) {
        }
        for (std::size_t i = 0; i < all.size(); ++i) {
            // Index i lines up rows, addresses and all because all three were built from the same
            // filtered rows in the same order.
            CNameResolver::Name name = names.Shown(addresses, lenders, i);
            all[i].strDnsName = std::move(name.text);
            all[i].nameSource = name.source;
        }
    }
    if (asJson) {
        json list = json::array();
        for (const ArpRowText& text : all) {
            list.push_back(
                {{"ip", text.strIp},
                 {"name", text.strDnsName},
                 {"name_source",
                  NameSourceKey(text.nameSource) ? json(NameSourceKey(text.nameSource)) : json(nullptr)},
                 {"mac", text.strMac},
                 {"vendor", text.strVendor},
                 {"type", text.strType},
                 {"interface", InterfaceJson(static_cast<int>(text.entry.ifindex))},
                 {"family", text.entry.address.IsV6() ? "inet6" : "inet"},
                 {"state", StateJson(text.entry.state)},
                 {"router", text.entry.router}});
        }
        // Indent -1 prints the array on one line; the replace handler substitutes invalid UTF-8 in
        // names or vendors instead of throwing.
        out << list.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
        return 0;
    }
    // One write: a stream insert per cell costs more than the table's read.
    std::string lines;
    // 80 bytes a row is only a reservation guess; a longer row just makes the string grow.
    lines.reserve(all.size() * 80);
    for (const ArpRowText& text : all)
        for (const std::string* cell :
             {&text.strIp, &text.strDnsName, &text.strMac, &text.strVendor, &text.strType}) {
            lines += *cell;
            // The cell is found by its address, not its text, so a type that happens to equal
            // another cell's text still ends the row.
            lines += cell == &text.strType ? '\n' : '\t';
        }
    out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
    return 0;
}

// Returns 2 to refuse the watch, 1 when stations were restored from the state file, and 0 to start
// with an empty tracker; the caller's FileLock keeps holding the state file's lock after the
// return.
int RestoreWatchState(const WatchOptions& options, CChangeTracker& tracker, FileLock& lock, std::ostream& err)
{
    for (const auto& path : {options.state, options.metrics}) {
        if (!path)
            continue;
        const std::filesystem::path folder = std::filesystem::path(*path).parent_path();
        std::error_code error;
        // A bare file name has an empty parent path, which is checked as the current directory.
        if (!std::filesystem::is_directory(folder.empty() ? "." : folder, error)) {
            err << "quorvane: " << QuoteForMessage(*path) << ": its folder does not exist\n";
            return 2;
        }
    }
    if (options.metrics)
        RemoveStaleTemporaries(*options.metrics, 60);
    if (!options.state)
        return 0;
    const std::string file = QuoteForMessage(*options.state);
    std::string problem;
    // The lock lives beside the state file: "/var/lib/q.state" locks "/var/lib/q.state.lock", so a
    // second watch on the same file gets exit code 2.
    if (!lock.Take(*options.state + ".lock", problem)) {
        err << "quorvane: " << file << " is " << problem << "; one watch a state file\n";
        return 2;
    }
    // Under the lock, any temporary of ours is a killed write's.
    RemoveStaleTemporaries(*options.state, 0);
    std::string keptAs;
    // Foreign and Refused leave the file as it is and refuse to start; Damaged has already been
    // set aside as keptAs, so the watch starts afresh; Missing is an ordinary first run.
    switch (CWatchState(*options.state).Read(tracker, problem, &keptAs)) {
    case CWatchState::Load::Foreign:
        err << "quorvane: " << file << " is not a quorvane state file (" << problem << "); left as it is\n";
        return 2;
    case CWatchState::Load::Refused:
        err << "quorvane: " << file << " cannot be read as a state file (" << problem << "); left as it is\n";
        return 2;
    case CWatchState::Load::Damaged:
        err << "quorvane: " << file << " is damaged (" << problem << "); kept as " << QuoteForMessage(keptAs)
            << ", starting afresh\n";
        return 0;
    case CWatchState::Load::Loaded:
        return 1;
    case CWatchState::Load::Missing:
        break;
    }
    return 0;
}

std::string WatchLine(const CChangeTracker::Event& event, CVendorDatabase& vendors)
{
    char when[32] = {};
    // If localtime fails, when stays empty and the line begins with a tab.
    const std::time_t time = CChangeTracker::Clock::to_time_t(event.when);
    // One thread writes the lines: localtime's own buffer is safe here.
    if (const std::tm* local = std::localtime(&time))
        std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", local);
    std::string line = std::string(when) + '\t' + CChangeTracker::KindName(event.kind) + '\t' +
                       event.addr.Text() + '\t' + MakeMacText(event.mac.data()) + '\t' +
                       VendorText(event.mac.data(), vendors) + '\t';
    // The last columns depend on the event kind: Shared gives the other IP, New leaves them empty,
    // and every other kind gives the old MAC address and its vendor.
    if (event.kind == CChangeTracker::Kind::Shared)
        line += event.other.Text() + '\t';
    else if (event.kind != CChangeTracker::Kind::New)
        line += MakeMacText(event.oldMac.data()) + '\t' + VendorText(event.oldMac.data(), vendors);
    else
        line += '\t';
    return line + '\n';
}

std::string WatchJson(const CChangeTracker::Event& event, CVendorDatabase& vendors)
{
    // All keys are present on every event, as null until filled, so readers find a fixed set of
    // fields; only other_ip is added, for Shared.
    json object = {{"time", CWatchState::TimeText(event.when)},
                   {"event", CChangeTracker::KindName(event.kind)},
                   {"ip", event.addr.Text()},
                   {"mac", MakeMacText(event.mac.data())},
                   {"vendor", VendorText(event.mac.data(), vendors)},
                   {"old_mac", nullptr},
                   {"old_vendor", nullptr},
                   {"interface", nullptr}};
    // Shared is not New, so it also carries old_mac and old_vendor.
    if (event.kind != CChangeTracker::Kind::New) {
        object["old_mac"] = MakeMacText(event.oldMac.data());
        object["old_vendor"] = VendorText(event.oldMac.data(), vendors);
    }
    if (event.kind == CChangeTracker::Kind::Shared)
        object["other_ip"] = event.other.Text();
    // Index 0 leaves interface null instead of asking for a name.
    if (event.ifindex != 0)
        object["interface"] = InterfaceJson(event.ifindex);
    return object.dump(-1, ' ', false, json::error_handler_t::replace) + '\n';
}

namespace {

// An IPv6 target: one neighbour solicitation.
int SolicitOne(const std::string& target, const std::string* source, INetworkServices& net,
               CVendorDatabase& vendors, std::ostream& out, std::ostream& err)
{
    IpAddress targetIp;
    IpAddress sourceIp;
    if (!IpAddress::Parse(target, targetIp) || !targetIp.IsV6()) {
        err << "quorvane: '" << QuoteForMessage(target) << "' is not an IPv6 address with a known zone\n";
        return 2;
    }
    // A link-local target without a zone cannot be tied to a link, so the message shows the
    // "%interface" form the parse accepts.
    if (targetIp.IsLinkLocal() && targetIp.Scope() == 0) {
        err << "quorvane: a link-local address needs its interface: " << QuoteForMessage(target) << "%eth0\n";
        return 2;
    }
    // Without --source, the default-constructed sourceIp is passed and QueryNeighbour6 is left to
    // pick the source itself.
    if (source && (!IpAddress::Parse(*source, sourceIp) || !sourceIp.IsV6())) {
        err << "quorvane: '" << QuoteForMessage(*source) << "' is not an IPv6 address\n";
        return 2;
    }
    std::uint8_t mac[6] = {};
    std::string detail;
    const std::uint32_t result = net.QueryNeighbour6(targetIp, sourceIp, mac, &detail);
    if (result != NO_ERROR_CODE) {
        err << "quorvane: neighbour solicitation for " << targetIp.Text()
            << (source ? " from " + sourceIp.Text() : std::string())
            << " failed: " << DescribeArpResult(result);
        // detail is printed in both cases: as the reason for a failure, or as a note on err beside
        // a successful reply.
        if (!detail.empty())
            err << " (no confirmed reply; " << detail << ")";
        err << "\n";
        return 1;
    }
    out << MakeMacText(mac) << '\t' << VendorText(mac, vendors) << '\n';
    if (!detail.empty())
        err << "quorvane: " << targetIp.Text() << ": " << detail << "\n";
    return 0;
}

int SendOne(const std::string& target, const std::string* source, INetworkServices& net,
            CVendorDatabase& vendors, std::ostream& out, std::ostream& err)
{
    // Any colon means IPv6; dotted quads and host names never contain one.
    if (target.find(':') != std::string::npos)
        return SolicitOne(target, source, net, vendors, out, err);
    std::uint32_t targetIp = 0;
    // Only what cannot be an address is asked of the resolver: a mistyped
    // address must not become a name query.
    const bool name =
        std::any_of(target.begin(), target.end(), [](unsigned char c) { return std::isalpha(c); });
    if (!ParseDottedQuad(target, targetIp) && !(name && net.ResolveHost(target, targetIp))) {
        err << "quorvane: '" << QuoteForMessage(target) << "' is not an IPv4 address"
            << (name ? " or a host name with one" : "") << "\n";
        return 2;
    }
    // Without --source, the machine's local address is used, and it must be IPv4 too.
    const std::string sourceText = source ? *source : net.GetLocalAddress();
    std::uint32_t sourceIp = 0;
    if (!ParseDottedQuad(sourceText, sourceIp)) {
        err << "quorvane: '" << QuoteForMessage(sourceText) << "' is not an IPv4 address\n";
        return 2;
    }
    // The buffer holds eight bytes while length says six, so a reply longer than six bytes still
    // fits; only the first six are printed.
    std::uint8_t mac[8] = {};
    std::uint32_t length = 6;
    std::string detail;
    const std::uint32_t result = net.QueryArp(targetIp, sourceIp, mac, &length, &detail);
    if (result != NO_ERROR_CODE) {
        err << "quorvane: ARP request for " << target << " from " << sourceText
            << " failed: " << DescribeArpResult(result);
        if (!detail.empty())
            err << " (no confirmed reply; " << detail << ")";
        err << "\n";
        return 1;
    }
    out << MakeMacText(mac) << '\t' << VendorText(mac, vendors) << '\n';
    if (!detail.empty())
        err << "quorvane: " << target << ": " << detail << "\n";
    return 0;
}

} // namespace

int RunCommandLine(int argc, char** argv, INetworkServices& net, CVendorDatabase& vendors, std::ostream& out,
                   std::ostream& err)
{
    // No arguments means no command-line work; -1 tells the caller to do something else, such as
    // open the window.
    if (argc <= 1)
        return -1;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto bad = [&](const std::string& message) {
        err << "quorvane: " << message << " (see quorvane --help)\n";
        return 2;
    };
    // One command, its value and its options, in any order.
    std::string command;
    std::string value;
    std::optional<std::string> source;
    bool numeric = false;
    bool only4 = false;
    bool only6 = false;
    WatchOptions watch;
    ScanOptions scan;
    // The \r progress line is drawn only on a real terminal, and only when err is the process's
    // standard error.
    scan.progress = &err == &std::cerr && StandardErrorIsTerminal();
    bool rateGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue = arg == "--arp" || arg == "--vendor" || arg == "--source" ||
                                arg == "--state" || arg == "--metrics" || arg == "--rate" ||
                                arg == "--scan-every";
        // Checked before the branches, so "quorvane --arp" with nothing after fails here rather
        // than reading past the end.
        if (takesValue && i + 1 >= args.size())
            return bad(arg + " needs a value");
        if (arg == "-n" || arg == "--numeric") {
            numeric = true;
        } else if (arg == "-4" || arg == "-6") {
            (arg == "-4" ? only4 : only6) = true;
        } else if (arg == "--source") {
            source = args[++i];
        } else if (arg == "--json") {
            watch.json = true;
        } else if (arg == "--state") {
            watch.state = args[++i];
        } else if (arg == "--metrics") {
            watch.metrics = args[++i];
        } else if (arg == "--scan-every") {
            const std::string& text = args[++i];
            // Digits only and at most seven of them, so stoi cannot overflow or see a sign: "90"
            // gives 90, while "59", "+90" and "1e3" are refused.
            if (text.empty() || text.size() > 7 || !std::all_of(text.begin(), text.end(), ::isdigit) ||
                std::stoi(text) < 60)
                return bad("--scan-every takes a number of seconds, at least 60");
            watch.scanEvery = std::stoi(text);
        } else if (arg == "--rate") {
            const std::string& text = args[++i];
            // "999999" passes the checks and is then clamped to kMaxSweepRate, so an oversized
            // rate is lowered rather than refused.
            if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), ::isdigit) ||
                std::stoi(text) < 1)
                return bad("--rate takes a number of requests a second");
            scan.rate = std::min(std::stoi(text), kMaxSweepRate);
            rateGiven = true;
        } else if (arg == "--scan") {
            if (!command.empty())
                return bad(command + " and " + arg + " cannot go together");
            command = arg;
            // The target is optional: the next word unless it is an option.
            if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-')
                scan.target = args[++i];
        } else if (arg == "--help" || arg == "-h" || arg == "--version" || arg == "--list" ||
                   arg == "--watch" || arg == "--arp" || arg == "--vendor") {
            if (!command.empty())
                return bad(command + " and " + arg + " cannot go together");
            // -h becomes --help so the checks below see a single name for it.
            command = arg == "-h" ? "--help" : arg;
            // Only --arp and --vendor reach this branch with a value; the other commands here take
            // none.
            if (takesValue)
                value = args[++i];
        } else {
            return bad("unknown option '" + QuoteForMessage(arg) + "'");
        }
    }
    if (command.empty())
        return bad("an option such as --list is needed");
    // These checks run after the whole loop, so an option may come before or after its command.
    if (numeric && command != "--list" && command != "--scan")
        return bad("-n goes with --list or --scan");
    if (rateGiven && command != "--scan")
        return bad("--rate goes with --scan");
    if ((only4 || only6) && command != "--list")
        return bad("-4 and -6 go with --list");
    if (source && command != "--arp")
        return bad("--source goes with --arp");
    if (watch.json && command != "--list" && command != "--watch" && command != "--scan")
        return bad("--json goes with --list, --scan or --watch");
    if ((watch.state || watch.metrics || watch.scanEvery) && command != "--watch")
        return bad("--state, --metrics and --scan-every go with --watch");

    if (command == "--help") {
        out << kUsage;
        return 0;
    }
    if (command == "--version") {
        LoadVendors(vendors, err);
        out << "quorvane " QV_VERSION "\nvendor data " << vendors.DataDate() << " (" << vendors.DataSource()
            << ")\n";
        return 0;
    }
    if (command == "--vendor")
        return NameVendor(value, vendors, out, err);
    if (command == "--list")
        // Both, as ip does, unless one is chosen.
        return ListTable(net, vendors, numeric, watch.json, only4 || !only6, only6 || !only4, out, err);
    if (command == "--scan") {
        scan.numeric = numeric;
        scan.json = watch.json;
        return Scan(net, vendors, scan, out, err);
    }
    if (command == "--watch")
        return Watch(net, vendors, watch, out, err);
    LoadVendors(vendors, err);
    // Every other command has returned above, so only --arp is left here, and value holds its
    // target.
    return SendOne(value, source ? &*source : nullptr, net, vendors, out, err);
}

} // namespace qv
