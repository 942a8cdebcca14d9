/*
 * Reads a whole file into text, but only if it is a regular file no bigger than maxBytes.
 * Otherwise it returns Missing, Failed, NotRegular or TooLarge and sets a reason. The size from
 * fstat sets the first buffer. The read loop then grows the buffer in 64 KiB steps, capped at
 * maxBytes + 1, so a file that grows past the bound while being read is still caught.
 */
#include "platform/BoundedFile.h"

#include "platform/linux/Fd.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

namespace qv {

ReadFile ReadBoundedFile(const std::string& path, std::size_t maxBytes, std::string& text,
                         std::string& reason)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status
    {
    };
    if (!fd.Ok() || ::fstat(fd.Get(), &status) != 0) {
        reason = std::strerror(errno);
        return errno == ENOENT ? ReadFile::Missing : ReadFile::Failed;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = "not a regular file";
        return ReadFile::NotRegular;
    }
    if (static_cast<std::size_t>(status.st_size) > maxBytes) {
        // maxBytes >> 20 rounds down to whole MiB: a bound of 1.5 MiB reads as "larger than 1
        // MiB".
        reason = "larger than " + std::to_string(maxBytes >> 20) + " MiB";
        return ReadFile::TooLarge;
    }
    // The size may grow while it is read: the bound holds whatever it says.
    text.assign(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t have = 0;
    for (;;) {
        // Only a full buffer is grown, because only read returning 0 proves the end. Example:
        // maxBytes 100 and stat size 100 fill the buffer, which grows to 101, and then read
        // returns 0.
        if (have == text.size()) {
            if (text.size() > maxBytes) {
                reason = "larger than " + std::to_string(maxBytes >> 20) + " MiB";
                return ReadFile::TooLarge;
            }
            text.resize(std::min(maxBytes + 1, text.size() + 65536));
        }
        const ssize_t got = ::read(fd.Get(), text.data() + have, text.size() - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            reason = std::strerror(errno);
            return ReadFile::Failed;
        }
        if (got == 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    text.resize(have);
    return ReadFile::Read;
}

} // namespace qv
