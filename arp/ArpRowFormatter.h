#pragma once

#include "arp/ArpRowText.h"
#include "arp/Translate.h"
#include "platform/INetworkServices.h"
#include "platform/NetTypes.h"

#include <string>

class CVendorDatabase;

namespace qv {

// "Other", "Invalid", "Dynamic", "Static"; empty for 0; decimal above 4.
std::string TypeText(std::uint32_t type);

// What names mac's maker or kind: a virtual router's or NIC's text, the
// company of its longest registered block, "Broadcast", "Multicast",
// "Locally administered", or "N/A" (unknown, or all zeros).
std::string VendorText(const std::uint8_t* mac, CVendorDatabase& vendors);

// Which vendor data is in use, as the About box says it, in translate's
// language: "Vendor data DATE (built in)", or the folder it was read from.
std::string VendorDataText(const CVendorDatabase& vendors, const Translate& translate = Untranslated);

// Reverse name of a dotted address, or the text itself when there is none.
std::string ResolveHostName(const std::string& ipText, INetworkServices& net);

// One entry's line, without asking for its name: its address text (RFC
// 5952 with the zone of a link-local IPv6 address) as address and name, MAC
// text, vendor ("N/A" when unknown or without a link-layer address), type
// text; the entry rides along.
ArpRowText FormatNeighbour(const Neighbour& neighbour, CVendorDatabase& vendors);

} // namespace qv
