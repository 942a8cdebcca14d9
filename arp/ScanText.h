#pragma once

#include "arp/Translate.h"

#include <cstdint>
#include <string>

namespace qv {

// What a window says of a sweep, where the filter's count stands, in
// translate's language: starting, under way, and at its end (problem: why
// it could not sweep, empty when it did).
std::string ScanStartText(const Translate& translate = Untranslated);
std::string ScanProgressText(std::uint32_t asked, std::uint32_t total, std::uint32_t answers,
                             const Translate& translate = Untranslated);
std::string ScanEndText(std::uint32_t answers, const std::string& problem,
                        const Translate& translate = Untranslated);

} // namespace qv
