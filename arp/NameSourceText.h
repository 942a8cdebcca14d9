#pragma once

#include "arp/Translate.h"
#include "platform/NameSource.h"

#include <string>

namespace qv {

// Where a name shown came from, as the name cell's tip says it, in
// translate's language; empty for None.
std::string NameSourceText(NameSource source, const Translate& translate = Untranslated);

} // namespace qv
