/*
 * Holds a lock file for the object's life: the handle that opens it stays open until destruction,
 * and its share mode keeps a second writer from opening the file. The holder writes its process
 * number into the file, so a refused process can name who holds it.
 */
#include "platform/FileLock.h"

#include "platform/windows/WideText.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

namespace qv {

FileLock::~FileLock()
{
    // Closing the handle releases the lock; the file itself stays on disk.
    if (m_handle >= 0)
        ::CloseHandle(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(m_handle)));
}

bool FileLock::Take(const std::string& path, std::string& reason)
{
    // Opened with no sharing: a second holder cannot open it at all.
    HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        reason =
            error == ERROR_SHARING_VIOLATION ? "in use by another process" : "error " + std::to_string(error);
        // The holder allows reads, so a read-only open that shares write access succeeds and can
        // read the number the holder wrote.
        if (error == ERROR_SHARING_VIOLATION) {
            // The holder wrote its number in it.
            HANDLE reader =
                ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            char pid[16] = {};
            DWORD got = 0;
            if (reader != INVALID_HANDLE_VALUE) {
                // At most 15 bytes are read into the zeroed 16, so the text stays terminated, and
                // a trailing newline is cut, so "4242\n" becomes "4242".
                if (::ReadFile(reader, pid, sizeof pid - 1, &got, nullptr) && got > 0)
                    reason =
                        "in use by process " + std::string(pid, std::strlen(pid) - (pid[got - 1] == '\n'));
                ::CloseHandle(reader);
            }
        }
        return false;
    }
    // The file is cut to nothing before the number is written, so a shorter number leaves none of
    // an earlier holder's digits behind.
    const std::string pid = std::to_string(::GetCurrentProcessId()) + "\n";
    DWORD done = 0;
    ::SetEndOfFile(file);
    ::WriteFile(file, pid.data(), static_cast<DWORD>(pid.size()), &done, nullptr);
    // The handle is stored as a number; the destructor turns it back and closes it when it is
    // nonnegative.
    m_handle = static_cast<long long>(reinterpret_cast<std::intptr_t>(file));
    return true;
}

} // namespace qv
