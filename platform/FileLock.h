#pragma once

#include <string>

namespace qv {

// A lock on a file beside the data it guards, held until destroyed, so
// that two processes never write the same state.
class FileLock
{
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Creates path if need be and locks it. False with reason (which
    // process holds it, when known) when another process has it.
    bool Take(const std::string& path, std::string& reason);

private:
    long long m_handle = -1;
};

} // namespace qv
