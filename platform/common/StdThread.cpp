/*
 * Implements timed joins on std::thread: the thread's last step sets done under the record's mutex
 * and notifies ended, so joinStdThread can wait with a time-out before the blocking join.
 */
#include "platform/common/StdThread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vantrel {

struct PlatformThread {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

PlatformThread* startStdThread(void (*entry)(void*), void* argument) {
    // The record lives on the heap and belongs to the joiner; it is deleted only after a
    // successful join.
    auto* t = new PlatformThread;
    t->thread = std::thread([t, entry, argument] {
        entry(argument);
        std::lock_guard lock(t->mutex);
        t->done = true;
        t->ended.notify_all();
    });
    return t;
}

bool joinStdThread(PlatformThread* t, uint32_t timeoutMs) {
    {
        std::unique_lock lock(t->mutex);
        if (!t->ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), [t] { return t->done; })) return false;
    }
    // done is already set, so join returns once the lambda finishes.
    t->thread.join();
    delete t;
    return true;
}

}  // namespace vantrel
