#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qv {

enum class UiLanguage { English, Chinese };

// The first of the user's UI languages (best first, as "zh-CN", "de_DE" or
// "C") that has a catalogue: Chinese for any zh and for the C or POSIX
// locale, which keeps the program as it was first made for a user who
// chose no language; English for any en. English when none has one.
UiLanguage PickUiLanguage(const std::vector<std::string>& uiLanguages);

// The UI languages a POSIX environment names, as glibc reads them:
// LANGUAGE's list unless the locale is C, then the locale of LC_ALL,
// LC_MESSAGES or LANG. getenv gives a variable's value or null.
std::vector<std::string> PosixUiLanguages(const std::function<const char*(const char*)>& getenv);

} // namespace qv
