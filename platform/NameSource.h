#pragma once

namespace qv {

// Where a neighbour's name came from, in the order a name is preferred.
enum class NameSource { Dns, Mdns, Netbios, None };

// "dns", "mdns", "netbios"; null for None (the IP text stands).
inline const char* NameSourceKey(NameSource source)
{
    switch (source) {
    case NameSource::Dns:
        return "dns";
    case NameSource::Mdns:
        return "mdns";
    case NameSource::Netbios:
        return "netbios";
    case NameSource::None:
        break;
    }
    return nullptr;
}

} // namespace qv
