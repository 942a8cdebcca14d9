/*
 * Builds the display texts of the neighbour list from entries and vendor data: type names, vendor
 * or address-kind names, the About box's data line, and a row's columns. FormatNeighbour fills the
 * name column with the address text; CArpRefresher replaces it with a name later.
 */
#include "arp/ArpRowFormatter.h"

#include "platform/AddressText.h"
#include "oui/CVendorDatabase.h"
#include "oui/OuiKey.h"
#include "oui/SpecialAddress.h"

#include <algorithm>

namespace qv {

std::string TypeText(std::uint32_t type)
{
    // Indexed by the type number, so 0 gives the empty text; 5 and above print in decimal, for
    // example 7 as "7".
    static const char* const names[] = {"", "Other", "Invalid", "Dynamic", "Static"};
    if (type > 4)
        return std::to_string(type);
    return names[type];
}

std::string VendorText(const std::uint8_t* mac, CVendorDatabase& vendors)
{
    // All zeros is no address at all, not Xerox's.
    if (std::all_of(mac, mac + 6, [](std::uint8_t b) { return b == 0; }))
        return "N/A";
    // The checks run in order: a fixed text for the address, then the registry, then the address's
    // kind, and "N/A" when none applies.
    if (auto text = ProtocolAddressText(mac))
        return *text;
    std::string vendor;
    if (vendors.LookupMac(vendor, mac))
        return vendor;
    return AddressKindText(mac).value_or("N/A");
}

std::string VendorDataText(const CVendorDatabase& vendors, const Translate& translate)
{
    std::string source = vendors.DataSource();
    // Only the built-in marker is translated; a folder path is shown as it was read.
    if (source == "built in")
        source = translate("VendorData", "built in");
    return Substitute(translate("VendorData", "Vendor data %1 (%2)"), {vendors.DataDate(), source});
}

std::string ResolveHostName(const std::string& ipText, INetworkServices& net)
{
    std::string result = ipText;
    const std::uint32_t address = InetAddr(ipText);
    std::string name;
    // When the lookup fails, the address text is returned unchanged.
    if (net.GetHostByAddr(address, name))
        result = name;
    return result;
}

ArpRowText FormatNeighbour(const Neighbour& neighbour, CVendorDatabase& vendors)
{
    ArpRowText text;
    text.strIp = neighbour.address.Text();
    text.strDnsName = text.strIp;
    text.strMac = MakeMacText(neighbour.phys);
    // An entry without a link-layer address (still resolving, or failed)
    // shows zeros, which are nobody's vendor.
    text.strVendor = neighbour.physLen == 0 ? "N/A" : VendorText(neighbour.phys, vendors);
    text.strType = TypeText(neighbour.type);
    text.entry = neighbour;
    return text;
}

} // namespace qv
