#pragma once
#include <cstdint>

namespace vantrel {

struct PlatformThread;

// Threads for the Linux backends, with the timed join the standard library lacks: the
// thread marks itself done, the joiner waits for that mark with a time-out.
PlatformThread* startStdThread(void (*entry)(void*), void* argument);
// False when `timeoutMs` passed first; the thread then runs on and its record stays alive.
bool joinStdThread(PlatformThread* thread, uint32_t timeoutMs);

}  // namespace vantrel
