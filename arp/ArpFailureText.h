#pragma once

#include "arp/Translate.h"

#include <cstdint>
#include <string>

namespace qv {

// Why a manual query failed, as the window shows it, in translate's language.
std::string ArpFailureText(std::uint32_t result, const Translate& translate = Untranslated);

} // namespace qv
