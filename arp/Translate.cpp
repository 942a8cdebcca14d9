/*
 * Fills numbered placeholders in a pattern from a list of values in one left-to-right pass.
 */
#include "arp/Translate.h"

#include <vector>

namespace qv {

std::string Substitute(const std::string& pattern, std::initializer_list<std::string> args)
{
    const std::vector<std::string> values(args);
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        // Only one digit is read, so "%10" becomes the first value then "0"; "%3" with two values,
        // or "%0", stays as written.
        if (pattern[i] == '%' && next >= '1' && next <= '9' &&
            static_cast<std::size_t>(next - '1') < values.size()) {
            text += values[static_cast<std::size_t>(next - '1')];
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

} // namespace qv
