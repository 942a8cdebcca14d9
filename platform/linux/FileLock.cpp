/*
 * Takes an exclusive fcntl lock on a file, created with mode 0600 and never through a symlink. The
 * descriptor stays in m_handle until destruction, because closing it drops the lock.
 */
#include "platform/FileLock.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace qv {

FileLock::~FileLock()
{
    if (m_handle >= 0)
        ::close(static_cast<int>(m_handle));
}

bool FileLock::Take(const std::string& path, std::string& reason)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct flock lock
    {
    };
    // l_start and l_len stay zero, so the lock covers the whole file however long it grows.
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
        const int error = errno;
        struct flock holder = lock;
        // F_GETLK fills in the conflicting lock, so a busy file names its holder's process id.
        if ((error == EAGAIN || error == EACCES) && ::fcntl(fd, F_GETLK, &holder) == 0 &&
            holder.l_type != F_UNLCK)
            reason = "in use by process " + std::to_string(holder.l_pid);
        else
            reason = std::strerror(error);
        ::close(fd);
        return false;
    }
    // The holder's number, for a person who looks.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Truncating first keeps a shorter id from leaving old digits behind; a failed write leaves
    // the lock held.
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    m_handle = fd;
    return true;
}

} // namespace qv
