#pragma once

#include <string>
#include <string_view>

namespace qv {

// Replaces the file at path with bytes so that it is never seen half
// written: a temporary beside it, every byte written, flushed and synced,
// then renamed over it. A symlink's target is replaced, not the link, but
// only a link the system itself would follow for us: in a folder that
// anyone may write and that sticks (/tmp), a link or file of another user
// is refused, as fs.protected_symlinks and protected_regular refuse them.
// A path that is not a regular file (a FIFO, a device, a folder) is
// refused too. Links are resolved at each call. An existing file keeps its
// mode, a new one gets 0666 less the umask. On any failure the old file
// stays as it was, no temporary is left, and reason holds the text
// ("No space left on device").
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& reason);

// Removes what a killed WriteFileAtomically to path left: our own regular
// temporaries beside its target, last changed more than olderThanSeconds
// ago. The number removed.
int RemoveStaleTemporaries(const std::string& path, int olderThanSeconds);

// Moves path to path + suffix, or to path + suffix + ".2" and on when that
// is taken: nothing there before is ever replaced. The new name, or empty
// with reason.
std::string MoveAside(const std::string& path, const std::string& suffix, std::string& reason);

} // namespace qv
