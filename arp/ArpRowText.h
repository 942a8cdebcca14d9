#pragma once

#include "platform/NameSource.h"

#include <string>

// The five display texts of one neighbour entry, in column order.
struct ArpRowText
{
    std::string strIp;
    std::string strDnsName;
    std::string strMac;
    std::string strVendor;
    std::string strType;
    qv::NameSource nameSource = qv::NameSource::None; // where strDnsName came from

    bool operator==(const ArpRowText&) const = default;
};
