#pragma once

#include "arp/CChangeTracker.h"
#include "arp/Translate.h"

#include <string>
#include <vector>

class CVendorDatabase;

namespace qv {

// What a window makes of a change the watch saw: the lines it marks, with
// the tips that tell what their addresses had before, and the notice it
// gives (none when title is empty), in translate's language.
struct ChangeNotice
{
    struct LineMark
    {
        std::string ip;
        bool gateway; // red: the gateway's line
        std::string tip;
    };
    std::vector<LineMark> marks;
    std::string title;
    std::string text;
};

ChangeNotice DescribeChange(const CChangeTracker::Event& event, CVendorDatabase& vendors,
                            const Translate& translate = Untranslated);

} // namespace qv
