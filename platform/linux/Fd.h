/*
 * Owns one POSIX file descriptor and closes it on destruction or when a move assigns another over
 * it. Copies are deleted so that only one owner ever closes it; -1 means none.
 */
#pragma once

#include <unistd.h>

namespace qv {

// A descriptor closed when it goes out of scope.
struct Fd
{
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd(other.Release()) {}
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) {
            if (fd >= 0)
                ::close(fd);
            fd = other.Release();
        }
        return *this;
    }
    bool Ok() const { return fd >= 0; }
    int Get() const { return fd; }
    // Gives up ownership without closing, so the caller must close the returned descriptor.
    int Release()
    {
        const int f = fd;
        fd = -1;
        return f;
    }
};

} // namespace qv
