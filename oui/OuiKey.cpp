/*
 * Converts between MAC bytes and the text forms the program shows, accepts from users and finds in
 * the vendor document. ParseBlockKey and MacValue produce the right-aligned prefixes that the
 * registry tables are searched by.
 */
#include "oui/OuiKey.h"

#include <cctype>
#include <cstdio>

namespace qv {

std::string MakeOuiKey(const std::uint8_t* mac)
{
    // Eight characters plus the NUL.
    char text[9];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X", mac[0], mac[1], mac[2]);
    return text;
}

std::string MakeMacText(const std::uint8_t* mac)
{
    // By hand: a list of many thousand lines makes this a hot path.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // 17 is twelve digits plus five colons. The string is prefilled with ':' so the loop writes
    // only digits.
    std::string text(17, ':');
    for (int i = 0; i < 6; ++i) {
        text[3 * i] = kDigits[mac[i] >> 4];
        text[3 * i + 1] = kDigits[mac[i] & 0x0F];
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> ParseMacText(std::string_view text)
{
    std::string digits;
    char separator = 0;
    std::size_t group = 0; // digits since the last separator
    std::size_t separators = 0;
    for (const char c : text) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            digits.push_back(c);
            ++group;
            continue;
        }
        // Any other character makes the text invalid.
        if (c != '-' && c != ':' && c != '.')
            return std::nullopt;
        // One separator kind, between whole groups: pairs, or fours for '.'.
        if ((separator && c != separator) || group != (c == '.' ? 4u : 2u))
            return std::nullopt;
        separator = c;
        group = 0;
        ++separators;
    }
    // Six digits is an OUI and twelve is a whole MAC.
    if (digits.size() != 6 && digits.size() != 12)
        return std::nullopt;
    // For example, "0000.0c12.3456" ends on a group of four, and 2 separators + 1 = 12 / 4 groups.
    // For "00-00-0C", 2 + 1 = 6 / 2.
    if (separator && (group != (separator == '.' ? 4u : 2u) ||
                      separators + 1 != digits.size() / (separator == '.' ? 4 : 2)))
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::optional<MacBlock> ParseBlockKey(std::string_view key)
{
    MacBlock block;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        // Every third character must be '-' and may not end the key, so "00-00-" is rejected.
        if (i % 3 == 2) {
            if (c != '-' || i + 1 == key.size())
                return std::nullopt;
            continue;
        }
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // For example, "74-1A-E0-9" gives seven digits: prefix 0x741AE09 and bits 28.
        block.prefix = (block.prefix << 4) | static_cast<std::uint64_t>(digit);
        block.bits += 4;
    }
    // Empty text gives 0 bits and is rejected along with every other width.
    if (block.bits != 24 && block.bits != 28 && block.bits != 36)
        return std::nullopt;
    return block;
}

std::string MakeBlockKey(std::string_view hexDigits)
{
    std::string key;
    for (std::size_t i = 0; i < hexDigits.size(); ++i) {
        // There is no validation; the digits are paired as given.
        if (i > 0 && i % 2 == 0)
            key += '-';
        key += hexDigits[i];
    }
    return key;
}

std::uint64_t MacValue(const std::uint8_t* mac)
{
    std::uint64_t value = 0;
    // For example, bytes 00 00 0C 12 34 56 become 0x00000C123456.
    for (int i = 0; i < 6; ++i)
        value = (value << 8) | mac[i];
    return value;
}

} // namespace qv
