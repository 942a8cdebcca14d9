/*
 * Turns a tracker event into what a window shows: tips on the lines of the addresses involved and,
 * for gateway events, a notice title and text, each MAC given with its vendor. New gives an empty
 * notice; Shared marks two lines; any other kind marks one line, and only GatewayChanged adds a
 * notice.
 */
#include "arp/ChangeNotice.h"

#include "arp/ArpRowFormatter.h"
#include "oui/OuiKey.h"

#include <ctime>

namespace qv {

ChangeNotice DescribeChange(const CChangeTracker::Event& event, CVendorDatabase& vendors,
                            const Translate& translate)
{
    using Kind = CChangeTracker::Kind;
    ChangeNotice notice;
    // A new station changed nothing: no marks and an empty title, so no notice.
    if (event.kind == Kind::New)
        return notice;
    const auto described = [&](const CChangeTracker::Mac& mac) {
        return Substitute(translate("CMonitorDlg", "%1 (%2)"),
                          {MakeMacText(mac.data()), VendorText(mac.data(), vendors)});
    };
    const std::time_t since = CChangeTracker::Clock::to_time_t(event.when);
    // Zeroed so that when stays an empty string if localtime fails.
    char when[32] = {};
    // Called on the window's thread only: localtime's buffer is not shared.
    if (const std::tm* local = std::localtime(&since))
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", local);
    const std::string ip = event.addr.Text();
    // Here addr is the gateway, marked red, and other is the address now answering with its MAC;
    // both lines get a tip.
    if (event.kind == Kind::Shared) {
        const std::string other = event.other.Text();
        notice.marks.push_back(
            {ip, true,
             Substitute(translate("CMonitorDlg", "Since %1, %2 also uses the gateway's MAC address %3"),
                        {when, other, described(event.mac)})});
        // Usually the attacker: it answers with the gateway's address.
        notice.marks.push_back(
            {other, false,
             Substitute(translate("CMonitorDlg", "Since %1, uses the MAC address %3 of the gateway %2"),
                        {when, ip, described(event.mac)})});
        notice.title = translate("CMonitorDlg", "The gateway's MAC address is shared with another address");
        notice.text = Substitute(
            translate("CMonitorDlg",
                      "The gateway %1 had the MAC address %2 and now has %3; %4 uses this address too."),
            {ip, described(event.oldMac), described(event.mac), other});
        return notice;
    }
    // Any kind but New and Shared marks the address with its old MAC; a non-gateway change leaves
    // title empty, so its line is marked without a notice.
    const bool gateway = event.kind == Kind::GatewayChanged;
    notice.marks.push_back({ip, gateway,
                            Substitute(translate("CMonitorDlg", "Previous MAC address: %1, changed at %2"),
                                       {described(event.oldMac), when})});
    if (gateway) {
        notice.title = translate("CMonitorDlg", "The gateway's MAC address has changed");
        notice.text =
            Substitute(translate("CMonitorDlg", "The MAC address of the gateway %1 changed from %2 to %3."),
                       {ip, described(event.oldMac), described(event.mac)});
    }
    return notice;
}

} // namespace qv
