#pragma once

#include <cstddef>
#include <string>

namespace qv {

enum class ReadFile {
    Read,       // text holds the whole file
    Missing,    // there is no such file
    NotRegular, // a FIFO, a device, a folder: never read, never waited on
    TooLarge,   // over maxBytes: not read
    Failed      // reason says why
};

// Reads a whole regular file of at most maxBytes. Input from a path a user
// or an attacker can name is never waited on or taken without a bound.
ReadFile ReadBoundedFile(const std::string& path, std::size_t maxBytes, std::string& text,
                         std::string& reason);

} // namespace qv
