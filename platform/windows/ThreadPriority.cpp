/*
 * Drops the calling thread one step below normal priority.
 */
#include "platform/ThreadPriority.h"

#include <windows.h>

namespace qv {

void LowerThreadPriority()
{
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

} // namespace qv
