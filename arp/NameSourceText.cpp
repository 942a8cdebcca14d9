/*
 * Maps a NameSource to the tip saying where a shown name came from, in the NameSourceText context;
 * None and any unnamed value give an empty string.
 */
#include "arp/NameSourceText.h"

namespace qv {

std::string NameSourceText(NameSource source, const Translate& translate)
{
    switch (source) {
    case NameSource::Dns:
        return translate("NameSourceText", "Name from reverse DNS");
    case NameSource::Mdns:
        return translate("NameSourceText", "Name the device gives over multicast DNS");
    case NameSource::Netbios:
        return translate("NameSourceText", "Name the device gives over NetBIOS");
    case NameSource::None:
        break;
    }
    return std::string();
}

} // namespace qv
