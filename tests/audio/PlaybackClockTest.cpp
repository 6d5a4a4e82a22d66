/*
 * Drives a PlaybackClock through scripted rows of start and read steps and compares each read with
 * the expected frame position. Each read passes a time in microseconds, whether the device is
 * alive and the frames it has played. The rows show a fixed offset of 3528 frames added to the
 * device count while the device lives. Once the device is lost, the clock counts real time at
 * 44,100 frames per second from the position it had reached and keeps doing so. Positions never go
 * back, whether the device count drops or the time is read out of order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/PlaybackClock.h"

namespace vantrel {
namespace {

// One step of a clock's life: start playback, or read the position.
struct Step {
    // devicePlayed and expected are ignored on Start steps.
    enum Kind { Start, Read } kind;
    uint64_t nowUs;
    bool deviceAlive;
    uint32_t devicePlayed;
    uint32_t expected;  // for reads
};

// Frames from real time are truncated: 3.500023 s after a start at 2 s gives 1.500023 × 44,100 =
// 66,151.01, so 66,151, while 22 us gives 66,150.97, so 66,150.
TEST(PlaybackClock, FollowsTheDeviceAndFallsBackToRealTimeFromTheSamePosition) {
    struct Row {
        const char* why;
        std::vector<Step> steps;
        // Which source the clock uses after the row's last step; a device that comes back alive
        // does not bring it back to Device.
        PlaybackClock::Source finalSource;
    };
    // Expected positions: played + 3528 on the device; on real time 44,100 frames per
    // second from the position reached (1 s = 44,100, 0.5 s = 22,050, 1 us = 0.0441).
    const Row rows[] = {
        {"no device: the offset until start, then real time from it",
         {{Step::Read, 1'000'000, false, 0, 3528},
          {Step::Start, 2'000'000, false, 0, 0},
          {Step::Read, 2'000'000, false, 0, 3528},
          {Step::Read, 3'000'000, false, 0, 3528 + 44'100},
          {Step::Read, 3'500'000, false, 0, 3528 + 66'150},
          {Step::Read, 3'500'022, false, 0, 3528 + 66'150},  // 22 us is less than a frame
          {Step::Read, 3'500'023, false, 0, 3528 + 66'151}},
         PlaybackClock::Source::RealTime},
        {"a device plays: its frames plus the offset, whatever the time",
         {{Step::Read, 0, true, 0, 3528},
          {Step::Start, 10, true, 0, 0},
          {Step::Read, 99'000'000, true, 4096, 3528 + 4096},
          {Step::Read, 1, true, 44'100, 3528 + 44'100}},
         PlaybackClock::Source::Device},
        {"a device lost while playing: real time from the last position, for good",
         {{Step::Start, 0, true, 0, 0},
          {Step::Read, 5'000'000, true, 44'100, 47'628},
          {Step::Read, 6'000'000, false, 0, 47'628},
          {Step::Read, 7'000'000, false, 0, 47'628 + 44'100},
          {Step::Read, 8'000'000, true, 200'000, 47'628 + 88'200}},
         PlaybackClock::Source::RealTime},
        {"a device lost before playback: real time from start",
         {{Step::Read, 0, true, 0, 3528},
          {Step::Read, 1'000'000, false, 0, 3528},
          {Step::Read, 1'500'000, false, 0, 3528},
          {Step::Start, 2'000'000, false, 0, 0},
          {Step::Read, 3'000'000, false, 0, 3528 + 44'100}},
         PlaybackClock::Source::RealTime},
        {"a device position that goes back is not followed",
         {{Step::Start, 0, true, 0, 0},
          {Step::Read, 0, true, 10'000, 13'528},
          {Step::Read, 0, true, 2'000, 13'528},
          {Step::Read, 0, true, 10'001, 13'529}},
         PlaybackClock::Source::Device},
        {"a steady clock read out of order does not go back",
         {{Step::Start, 4'000'000, false, 0, 0},
          {Step::Read, 5'000'000, false, 0, 3528 + 44'100},
          {Step::Read, 3'000'000, false, 0, 3528 + 44'100}},
         PlaybackClock::Source::RealTime},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Each row starts from a fresh clock.
        PlaybackClock clock;
        for (size_t i = 0; i < row.steps.size(); ++i) {
            const Step& step = row.steps[i];
            if (step.kind == Step::Start) {
                clock.start(step.nowUs, step.deviceAlive);
                continue;
            }
            // The step index in the message points at the first read that differs.
            EXPECT_EQ(clock.position(step.nowUs, step.deviceAlive, step.devicePlayed), step.expected) << "step " << i;
        }
        EXPECT_EQ(clock.source(), row.finalSource);
    }
}

}  // namespace
}  // namespace vantrel
