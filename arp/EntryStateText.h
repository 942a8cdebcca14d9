#pragma once

#include "arp/Translate.h"
#include "platform/Neighbour.h"

#include <string>

namespace qv {

// What the system says of an entry beyond its type, as the type cell's tip
// says it in translate's language: its reachability, and that it is a
// router; empty where the system says neither.
std::string EntryStateText(const Neighbour& entry, const Translate& translate = Untranslated);

} // namespace qv
