/*
 * Checks joinStdThread's timeout. The started thread polls the released flag every millisecond, so
 * a 20 ms join must fail while it waits. Once the flag is set, a join of up to ten seconds
 * succeeds and the thread has run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/common/StdThread.h"

namespace vantrel {
namespace {

std::atomic<bool> released{false};
std::atomic<bool> ran{false};

void waitForRelease(void*) {
    while (!released.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ran = true;
}

TEST(StdThread, TimedJoinGivesUpOnAStuckThreadAndSucceedsOnceItEnds) {
    PlatformThread* thread = startStdThread(&waitForRelease, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_FALSE(joinStdThread(thread, 20)) << "the thread is still waiting";
    EXPECT_FALSE(ran.load());
    released = true;
    EXPECT_TRUE(joinStdThread(thread, 10'000));
    EXPECT_TRUE(ran.load());
}

}  // namespace
}  // namespace vantrel
