#pragma once

#include <functional>
#include <initializer_list>
#include <string>

namespace qv {

// The windows' texts are written in English and looked up in the user's
// language by context and source text, as Qt's translate() does; the core
// says its texts through one of these so that the catalogue holds them.
using Translate = std::function<std::string(const char* context, const char* source)>;

// The source text itself: English.
inline std::string Untranslated(const char*, const char* source)
{
    return source;
}

// pattern with %1 to %9 replaced by args in one pass, as QString::arg
// does: a value that holds "%2" is not replaced again.
std::string Substitute(const std::string& pattern, std::initializer_list<std::string> args);

} // namespace qv
