/*
 * Reads a whole file into a string unless it is missing, not a disk file, too big or unreadable,
 * telling these cases apart by the ReadFile result and a reason.
 */
#include "platform/BoundedFile.h"

#include "platform/windows/WideText.h"

#include <windows.h>

namespace qv {

ReadFile ReadBoundedFile(const std::string& path, std::size_t maxBytes, std::string& text,
                         std::string& reason)
{
    // Sharing reads and writes lets the file be read while another process has it open for
    // writing.
    HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        reason = "error " + std::to_string(error);
        // A missing file or folder is reported apart from other failures, which keep their code
        // only as a number.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadFile::Missing
                                                                              : ReadFile::Failed;
    }
    LARGE_INTEGER size{};
    ReadFile result = ReadFile::Read;
    // Pipes, consoles and devices are refused, since they have no size to check against the cap.
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &size)) {
        reason = "not a regular file";
        result = ReadFile::NotRegular;
    } else if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
        // The cap is shown in whole MiB, so 8388608 gives "larger than 8 MiB".
        reason = "larger than " + std::to_string(maxBytes >> 20) + " MiB";
        result = ReadFile::TooLarge;
    } else {
        text.assign(static_cast<std::size_t>(size.QuadPart), '\0');
        DWORD got = 0;
        // One read of the size found, skipped for an empty file. The string is cut to the bytes
        // actually read.
        if (!text.empty() && !::ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &got, nullptr)) {
            reason = "error " + std::to_string(::GetLastError());
            result = ReadFile::Failed;
        }
        text.resize(got);
    }
    ::CloseHandle(file);
    return result;
}

} // namespace qv
