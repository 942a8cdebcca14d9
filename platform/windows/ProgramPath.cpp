/*
 * Finds files that sit beside the running program, and tells whether standard error goes to a
 * terminal.
 */
#include "platform/ProgramPath.h"

#include <cstdio>
#include <io.h>

#include "platform/windows/WideText.h"

#include <windows.h>

#include <vector>

namespace qv {

std::string ProgramPath(const char* name)
{
    // Windows keeps a program's own files beside it.
    std::vector<wchar_t> self(MAX_PATH);
    DWORD length = 0;
    // A result equal to the buffer size means the path was cut short, so the buffer doubles, 260
    // to 520 and on, until the path fits.
    while ((length = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()))) ==
           self.size())
        self.resize(self.size() * 2);
    std::wstring folder(self.data(), length);
    // Keeps everything up to the last separator; with none, npos plus one wraps to 0 and the
    // folder is empty.
    folder = folder.substr(0, folder.find_last_of(L"\\/") + 1);
    return Narrow(folder) + name;
}

bool StandardErrorIsTerminal()
{
    return ::_isatty(::_fileno(stderr)) != 0;
}

} // namespace qv
