#pragma once

namespace qv {

// The calling thread yields the processor to the others: background work
// (names, a pass over a big table, the watch's first read) must not slow
// the window's keystrokes. Best effort; nothing changes where it cannot.
void LowerThreadPriority();

} // namespace qv
