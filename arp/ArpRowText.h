#pragma once

#include "platform/NameSource.h"
#include "platform/Neighbour.h"

#include <string>

// One line of the list: the five display texts of a neighbour entry, in
// column order, and the entry as the table read gave it (state and router
// flag with it).
struct ArpRowText
{
    std::string strIp;
    std::string strDnsName;
    std::string strMac;
    std::string strVendor;
    std::string strType;
    qv::NameSource nameSource = qv::NameSource::None; // where strDnsName came from
    qv::Neighbour entry{};                            // empty for a line read back from text

    bool operator==(const ArpRowText&) const = default;
};
