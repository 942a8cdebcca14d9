/*
 * Writes a file so that readers see either the old contents or the new, never a half-written file.
 * The bytes go to a fresh temporary beside the target, are flushed, and then take the target's
 * place in one rename. The temporary's name is the target's name plus the mark and eight random
 * letters, which RemoveStaleTemporaries later matches exactly to delete what interrupted writes
 * left. MoveAside renames a file out of the way under a numbered name, and SystemText turns
 * Windows error codes into the reason strings handed back.
 */
#include "platform/AtomicFile.h"

#include "platform/windows/WideText.h"

#include <windows.h>

#include <bcrypt.h>

#include <string>

namespace qv {

namespace {

constexpr wchar_t kTemporaryMark[] = L".qv-";
// RemoveStaleTemporaries relies on this count to accept only names of exactly this length after
// the mark.
constexpr std::size_t kRandomLetters = 8;

// The system's text in UTF-8, whatever the ANSI code page.
std::string SystemText(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                              FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // With no system text for the code, the reason falls back to the number, as in "error 87".
    std::string result = length > 0 ? Narrow(std::wstring(text, length)) : "error " + std::to_string(code);
    ::LocalFree(text);
    // System messages end in a period and a line break, so "Access is denied.\r\n" becomes "Access
    // is denied", ready to follow other words.
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == '.'))
        result.pop_back();
    return result;
}

// NAME.qv-XXXXXXXX, created anew: a file planted at a guessed name cannot
// stand in the way or be written through.
HANDLE CreateTemporary(const std::wstring& target, std::wstring& temporary)
{
    static const wchar_t letters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    // Only a name collision is retried, with fresh letters, up to 100 times; any other failure
    // returns at once and leaves its code in GetLastError for the caller.
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[kRandomLetters];
        if (::BCryptGenRandom(nullptr, random, sizeof random, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
            return INVALID_HANDLE_VALUE;
        temporary = target + kTemporaryMark;
        for (unsigned char byte : random)
            temporary += letters[byte % (sizeof letters / sizeof letters[0] - 1)];
        // CREATE_NEW fails on any existing name rather than opening it. With share mode 0, no one
        // else can open the temporary while it is written.
        HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

} // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& reason)
{
    const std::wstring target = Wide(path);
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    // Whether a file is already there decides between ReplaceFileW and MoveFileExW below; any
    // failure to read the attributes counts as no file.
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        reason = "it is a folder";
        return false;
    }
    std::wstring temporary;
    HANDLE file = CreateTemporary(target, temporary);
    if (file == INVALID_HANDLE_VALUE) {
        reason = SystemText(::GetLastError());
        return false;
    }
    bool written = true;
    // WriteFile may write less than asked, so the loop goes on from where it got to, and a call
    // that reports zero bytes counts as failure. Chunks are at most 1 MiB, so a 3.5 MiB buffer
    // takes four writes and each length fits a DWORD.
    for (std::size_t at = 0; written && at < bytes.size();) {
        DWORD done = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1u << 20));
        written = ::WriteFile(file, bytes.data() + at, chunk, &done, nullptr) && done > 0;
        at += done;
    }
    // Flushed before the rename, so the target's name does not come to point at data still only in
    // the cache.
    written = written && ::FlushFileBuffers(file);
    // The error is taken before CloseHandle, which could overwrite the thread's last error.
    DWORD error = written ? 0 : ::GetLastError();
    ::CloseHandle(file);
    // ReplaceFileW keeps the old file's ACL, owner and attributes; a new
    // file is simply moved into place.
    if (written) {
        // Without MOVEFILE_REPLACE_EXISTING, the move fails if a file appeared at the target since
        // the attribute check, rather than overwriting it.
        const bool moved =
            exists ? ::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                    REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                   : ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
        if (!moved)
            error = ::GetLastError();
    }
    // On any failure the temporary is deleted, so a failed write leaves nothing beside the target.
    if (error != 0 || !written) {
        reason = SystemText(error);
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

std::string MoveAside(const std::string& path, const std::string& suffix, std::string& reason)
{
    // Tries path plus suffix first, then adds .2, .3 and so on up to .99, so "notes.txt" with
    // ".bad" goes to "notes.txt.bad", then "notes.txt.bad.2". With flags 0 an existing name is
    // never replaced, so a taken name fails with an exists error and the next number is tried. Any
    // other error stops at once, and an empty return means failure with reason set.
    for (int n = 1; n < 100; ++n) {
        std::string aside = path + suffix;
        if (n > 1) {
            aside += '.';
            aside += std::to_string(n);
        }
        if (::MoveFileExW(Wide(path).c_str(), Wide(aside).c_str(), 0))
            return aside;
        const DWORD error = ::GetLastError();
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
            reason = SystemText(error);
            return {};
        }
    }
    reason = "too many files of that name beside it";
    return {};
}

int RemoveStaleTemporaries(const std::string& path, int olderThanSeconds)
{
    // FindFirstFileW returns bare names, so the folder part is kept to rebuild full paths for
    // deletion.
    const std::wstring pattern = Wide(path) + kTemporaryMark + L"*";
    const std::size_t slash = pattern.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"" : pattern.substr(0, slash + 1);
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    FILETIME nowTime;
    ::GetSystemTimeAsFileTime(&nowTime);
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    // FILETIME counts 100-nanosecond ticks, ten million a second, so olderThanSeconds 3600 moves
    // the cutoff back 36,000,000,000 ticks.
    const ULONGLONG before = ticks(nowTime) - static_cast<ULONGLONG>(olderThanSeconds) * 10000000ull;
    int removed = 0;
    do {
        const std::wstring name = found.cFileName;
        const std::size_t mark = name.rfind(kTemporaryMark);
        // The wildcard also matches longer names, so only a name ending in the four-character mark
        // and exactly eight letters counts. Folders and links are never deleted, and a failed
        // delete is just not counted.
        if (mark != std::wstring::npos && name.size() == mark + 4 + kRandomLetters &&
            !(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
            ticks(found.ftLastWriteTime) <= before && ::DeleteFileW((folder + name).c_str()))
            ++removed;
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return removed;
}

} // namespace qv
