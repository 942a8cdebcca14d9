/*
 * Replaces a file's contents so that readers see either the old bytes or the new ones. Resolve
 * follows the path's symbolic links by hand and keeps the last folder open. CreateTemporary makes
 * a new NAME.qv-XXXXXXXX beside the target. WriteFileAtomically fills that file, syncs it and
 * renames it over the name. RemoveStaleTemporaries uses the same naming rule, through
 * IsTemporaryOf, to delete the current user's old leftovers. MoveAside renames a file to a free
 * name with a suffix, never replacing anything.
 */
#include "platform/AtomicFile.h"

#include "platform/linux/Fd.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>

#include <dirent.h>
#include <stdio.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

constexpr char kTemporaryMark[] = ".qv-";
constexpr std::size_t kRandomLetters = 8;

// The process's umask without changing it (umask() would race other threads).
mode_t CurrentUmask()
{
    // The "Umask:" line holds an octal value, as in "Umask:\t0022". strtoul skips the tab and
    // reads it in base 8, giving 022. When no such line is found, the fallback is 022.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 022;
}

// The folder that holds the bytes and the name in it, as the kernel would
// resolve path for us; the folder is held open so that nothing renamed
// under it later can send the write elsewhere.
struct Target
{
    Fd folder;
    std::string name;
    // false means the name is free, and status then holds nothing.
    bool exists = false;
    struct stat status
    {
    };
};

// "a/b" gives "a" and "b", "/b" gives "/" and "b", and "b" gives "." and "b". "a/" gives an empty
// name, which Resolve refuses.
void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    const std::size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows up to 40 links, each one relative to the folder that holds it, and fails with ELOOP
// beyond that.
std::optional<Target> Resolve(const std::string& path, std::string& reason)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::string folderPath, name;
        SplitPath(current, folderPath, name);
        if (name.empty() || name == "." || name == "..") {
            reason = std::strerror(EISDIR);
            return std::nullopt;
        }
        Target target;
        target.folder = Fd(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat folder
        {
        };
        if (!target.folder.Ok() || ::fstat(target.folder.Get(), &folder) != 0) {
            reason = std::strerror(errno);
            return std::nullopt;
        }
        target.name = name;
        if (::fstatat(target.folder.Get(), name.c_str(), &target.status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                reason = std::strerror(errno);
                return std::nullopt;
            }
            return target;
        }
        target.exists = true;
        // A sticky, world-writable folder such as /tmp. There, an entry owned by neither us nor
        // the folder's owner is refused.
        const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
        const bool trusted = target.status.st_uid == ::geteuid() || target.status.st_uid == folder.st_uid;
        if (shared && !trusted) {
            reason = S_ISLNK(target.status.st_mode)
                         ? "a link of another user in a shared folder; not followed"
                         : "a file of another user in a shared folder; not replaced";
            return std::nullopt;
        }
        if (S_ISLNK(target.status.st_mode)) {
            char link[PATH_MAX];
            // One byte is kept free for the terminator, which readlinkat does not write.
            const ssize_t length = ::readlinkat(target.folder.Get(), name.c_str(), link, sizeof link - 1);
            if (length < 0) {
                reason = std::strerror(errno);
                return std::nullopt;
            }
            link[length] = '\0';
            current = link[0] == '/' ? std::string(link) : folderPath + "/" + link;
            continue;
        }
        if (!S_ISREG(target.status.st_mode)) {
            reason = S_ISDIR(target.status.st_mode) ? std::strerror(EISDIR) : "not a regular file";
            return std::nullopt;
        }
        return target;
    }
    reason = std::strerror(ELOOP);
    return std::nullopt;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// NAME.qv-XXXXXXXX, created here and now, never an existing file or link.
Fd CreateTemporary(int folder, const std::string& name, std::string& temporary)
{
    // 36 symbols, so each random byte becomes byte % 36: byte 40 gives 'e'.
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[kRandomLetters];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return Fd();
        temporary = name + kTemporaryMark;
        for (unsigned char byte : random)
            temporary += letters[byte % (sizeof letters - 1)];
        // O_EXCL with O_NOFOLLOW only ever yields a file made by this call. Its mode stays 0600
        // until fchmod sets the final one.
        Fd fd(
            ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        // Only a name clash tries again, up to 100 times. Any other error is returned with errno
        // still set.
        if (fd.Ok() || errno != EEXIST)
            return fd;
    }
    return Fd();
}

bool IsTemporaryOf(const std::string& entry, const std::string& name)
{
    const std::string prefix = name + kTemporaryMark;
    // "notes.qv-ab12cd34" is a temporary of "notes": the exact length, then lowercase letters and
    // digits only.
    if (entry.size() != prefix.size() + kRandomLetters || entry.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < entry.size(); ++i)
        if (!((entry[i] >= 'a' && entry[i] <= 'z') || (entry[i] >= '0' && entry[i] <= '9')))
            return false;
    return true;
}

} // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& reason)
{
    std::optional<Target> target = Resolve(path, reason);
    if (!target)
        return false;
    const int folder = target->folder.Get();
    std::string temporary;
    Fd fd = CreateTemporary(folder, target->name, temporary);
    if (!fd.Ok()) {
        reason = std::strerror(errno);
        return false;
    }
    // An existing file keeps all 12 permission bits. A new one gets 0666 less the umask: 0644
    // under 022.
    const mode_t mode = target->exists ? (target->status.st_mode & 07777) : (0666 & ~CurrentUmask());
    // Each step's errno is taken at once: close() and unlink() may change it.
    int error = 0;
    if (::fchmod(fd.Get(), mode) != 0)
        error = errno;
    // A failed fchown is ignored, and the new file stays ours.
    if (!error && target->exists &&
        (target->status.st_uid != ::geteuid() || target->status.st_gid != ::getegid()))
        (void)!::fchown(fd.Get(), target->status.st_uid,
                        target->status.st_gid); // stays the owner's where we may
    if (!error && !WriteAll(fd.Get(), bytes))
        error = errno;
    if (!error && ::fsync(fd.Get()) != 0)
        error = errno;
    if (::close(fd.Release()) != 0 && !error)
        error = errno;
    // What was planted at the name since it was resolved is not written over.
    struct stat now
    {
    };
    // Looked up again just before the rename. If the name is gone, the rename goes ahead. If it is
    // there, it must be the same regular file, by inode, that Resolve found.
    if (!error && ::fstatat(folder, target->name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        (!S_ISREG(now.st_mode) || !target->exists || now.st_ino != target->status.st_ino)) {
        reason = S_ISREG(now.st_mode) ? "it changed while being written"
                                      : "it changed into a link or a special file";
        ::unlinkat(folder, temporary.c_str(), 0);
        return false;
    }
    // Within one folder the rename replaces the old name in one step.
    if (!error && ::renameat(folder, temporary.c_str(), folder, target->name.c_str()) != 0)
        error = errno;
    if (error) {
        ::unlinkat(folder, temporary.c_str(), 0);
        reason = std::strerror(error);
        return false;
    }
    // The rename itself reaches the disk with the folder.
    ::fsync(folder);
    return true;
}

// Tries path+suffix, then path+suffix.2 up to .99. RENAME_NOREPLACE means no existing name is ever
// overwritten. An empty result means failure, with reason set.
std::string MoveAside(const std::string& path, const std::string& suffix, std::string& reason)
{
    for (int n = 1; n < 100; ++n) {
        std::string aside = path + suffix;
        if (n > 1) {
            aside += '.';
            aside += std::to_string(n);
        }
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno != EEXIST) {
            reason = std::strerror(errno);
            return {};
        }
    }
    reason = "too many files of that name beside it";
    return {};
}

// Resolves path as a write would, so that it searches the folder where temporaries of that name
// are made. Returns how many files it removed, and 0 on any failure.
int RemoveStaleTemporaries(const std::string& path, int olderThanSeconds)
{
    std::string reason;
    std::optional<Target> target = Resolve(path, reason);
    if (!target)
        return 0;
    // Uses a duplicate, because closedir closes the descriptor it was given and target->folder is
    // still in use.
    DIR* listing = ::fdopendir(::dup(target->folder.Get()));
    if (!listing)
        return 0;
    // Only files last changed at or before this time are removed.
    const std::time_t before = std::time(nullptr) - olderThanSeconds;
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        struct stat status
        {
        };
        if (IsTemporaryOf(entry->d_name, target->name) &&
            ::fstatat(target->folder.Get(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && status.st_mtime <= before &&
            ::unlinkat(target->folder.Get(), entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(listing);
    return removed;
}

} // namespace qv
