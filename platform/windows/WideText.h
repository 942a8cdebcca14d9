/*
 * Header-only text conversions that the Windows files wrap around the system's wide calls and
 * messages.
 */
#pragma once

#include <windows.h>

#include <string>

namespace qv {

// UTF-8, the core's text, to and from the UTF-16 of Windows' own calls.
inline std::wstring Wide(const std::string& text)
{
    // Two passes: the first call, with no buffer, returns the length needed, and the second fills
    // a string of exactly that length. Empty text gives length 0 and an empty result, and the
    // explicit size adds no terminator.
    const int length =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

inline std::string Narrow(const std::wstring& text)
{
    // The same two passes the other way; a length of 0 leaves the string empty.
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                             0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length,
                          nullptr, nullptr);
    return narrow;
}

} // namespace qv
