/*
 * Tests runMainLoop, which reads the PlayClock once per iteration and ends with EndTime once that
 * position reaches the end time in beats. Otherwise it pumps, draws a frame only when the pump
 * reports an empty queue, and ends with Quit when the pump says so. Scripted and stepping clocks
 * fix the positions read, and lambdas count the pumps and frames. The last tests use
 * respondToWindowMessage, which answers each message as the platform pumps do.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <vector>

#include "platform/WindowProcedure.h"
#include "shell/MainLoop.h"

namespace vantrel {
namespace {

// Hands out scripted positions, one per read; the last one repeats. A loop that never
// ends sees the position run out after 1000 reads instead of hanging the test.
class ScriptedClock final : public PlayClock {
public:
    explicit ScriptedClock(std::vector<uint32_t> positions) : positions_(std::move(positions)) {}
    uint32_t playPosition() override {
        // Past 1000 reads, UINT32_MAX is returned, which reaches any finite end time, so a loop
        // that never ends fails its checks instead of hanging.
        if (++reads > 1000) return UINT32_MAX;
        uint32_t p = positions_[next_];
        // next_ stops at the last index, so the final position repeats; positions must not be
        // empty, as index 0 is read unguarded.
        if (next_ + 1 < positions_.size()) ++next_;
        return p;
    }
    // Counts every call, including those past the limit, so a test can check one read per
    // iteration.
    int reads = 0;

private:
    std::vector<uint32_t> positions_;
    size_t next_ = 0;
};

// Steps by a fixed amount on every read.
class SteppingClock final : public PlayClock {
public:
    SteppingClock(uint32_t start, uint32_t step) : position_(start), step_(step) {}
    uint32_t playPosition() override {
        // The position is returned before stepping, so the first read is start.
        uint32_t p = position_;
        position_ += step_;
        return p;
    }

private:
    uint32_t position_, step_;
};

// A pump with nothing pending: each iteration that goes on draws a frame.
PumpResult noMessages() { return PumpResult::Empty; }

TEST(MainLoop, EndsOnceThePositionReachesEndTime) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        float endTime;
        std::vector<uint32_t> positions;
        int64_t frames;
        const char* why;
    };
    const Row rows[] = {
        // 273 x 44,100 x 60 / 117 = 6,174,000 frames
        {273.0f, {6'173'999, 6'174'000}, 1, "6,173,999 is short of 273 beats, 6,174,000 is 273 beats"},
        {273.0f, {0, 3528, 6'173'999, 6'174'001}, 3, "every frame follows an end test"},
        {0.0f, {3528}, 0, "EndTime 0 ends before the first frame"},
        {-5.0f, {3528}, 0, "negative EndTime ends before the first frame"},
        {nan, {3528}, 0, "NaN compares unordered and ends the loop"},
        {0.2f, {3528, 4523, 4524}, 2, "0.2 beats = 4523.08 frames: 4523 still plays, 4524 ends"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        ScriptedClock clock(row.positions);
        LoopStats stats;
        int64_t frames = 0;
        // Every iteration below the end draws one frame, so frames equals reads minus the final
        // read. Row 2 reads 0, 3528 and 6,173,999, then ends at 6,174,001: 3 frames, 4 reads.
        LoopEnd end = runMainLoop(clock, row.endTime, noMessages, [&] { ++frames; }, &stats);
        EXPECT_EQ(end, LoopEnd::EndTime);
        EXPECT_EQ(frames, row.frames);
        EXPECT_EQ(stats.frames, row.frames);
        EXPECT_EQ(clock.reads, row.frames + 1) << "the position is read once per iteration";
    }
}

TEST(MainLoop, ContinuousMessagesDrawNoFrameButTheEndTestStillRuns) {
    // 1000 frames per read from 6,170,000: the reads at 6,170,000..6,173,000 go on, the fifth ends.
    SteppingClock clock(6'170'000, 1000);
    int64_t frames = 0, pumped = 0;
    LoopStats stats;
    LoopEnd end = runMainLoop(
        clock, 273.0f,
        [&] {
            ++pumped;
            return PumpResult::Handled;
        },
        [&] { ++frames; }, &stats);
    EXPECT_EQ(end, LoopEnd::EndTime);
    EXPECT_EQ(frames, 0);
    // The fifth iteration ends before pumping, because the end test comes first.
    EXPECT_EQ(pumped, 4);
    EXPECT_EQ(stats.iterations, 5);
}

TEST(MainLoop, EscapeEndsTheLoopNormallyAndOtherKeysAreSwallowed) {
    struct Message {
        WindowMessage message;
        int key;
    };
    struct Row {
        std::vector<Message> messages;  // one pending per iteration; an empty queue draws a frame
        LoopEnd end;
        int64_t frames;
        int swallowed;
        const char* why;
    };
    const Row rows[] = {
        {{{WindowMessage::KeyDown, KeyEscape}}, LoopEnd::Quit, 0, 0, "Escape posts quit, taken next iteration"},
        {{{WindowMessage::KeyDown, 'A'}, {WindowMessage::KeyDown, ' '}, {WindowMessage::Other, 0}},
         LoopEnd::EndTime, 2, 2, "other keys change nothing; frames resume on an empty queue"},
        {{{WindowMessage::KeyDown, 'Q'}, {WindowMessage::KeyDown, KeyEscape}},
         LoopEnd::Quit, 0, 1, "a key before Escape is swallowed, then Escape ends"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        std::deque<Message> queue(row.messages.begin(), row.messages.end());
        bool quitPosted = false;
        int swallowed = 0;
        // Answers each message as the window procedure says, like the platform pumps do.
        auto pump = [&] {
            // Once Escape or an interrupt has posted quit, the next pump reports Quit, so the loop
            // ends one iteration after the message.
            if (quitPosted) return PumpResult::Quit;
            if (queue.empty()) return PumpResult::Empty;
            Message m = queue.front();
            queue.pop_front();
            WindowResponse response = respondToWindowMessage(m.message, m.key);
            if (response == WindowResponse::PostQuit) quitPosted = true;
            if (response == WindowResponse::Swallow) ++swallowed;
            return PumpResult::Handled;
        };
        // The song ends half-way between the reads after the messages and two empty iterations.
        uint32_t perRead = 1000;
        SteppingClock clock(0, perRead);
        // The end lies half a read past the read after the messages. With three messages, reads
        // 0..4000 go on and 5000 ends: three handled iterations, then two empty ones that draw the
        // two frames.
        float endTime = static_cast<float>(beatsAt(perRead * uint32_t(row.messages.size() + 1) + perRead / 2));
        int64_t frames = 0;
        EXPECT_EQ(runMainLoop(clock, endTime, pump, [&] { ++frames; }), row.end);
        EXPECT_EQ(frames, row.frames);
        EXPECT_EQ(swallowed, row.swallowed);
    }
}

TEST(WindowProcedure, AnswersEachMessageAsTheProductionNeeds) {
    struct Row {
        WindowMessage message;
        int key;
        WindowResponse response;
    };
    const Row rows[] = {
        {WindowMessage::KeyDown, 0x1B, WindowResponse::PostQuit},
        {WindowMessage::KeyDown, 'a', WindowResponse::Swallow},
        {WindowMessage::KeyDown, 0x0D, WindowResponse::Swallow},
        {WindowMessage::Destroy, 0, WindowResponse::ExitAtOnce},
        {WindowMessage::Interrupt, 0, WindowResponse::PostQuit},
        {WindowMessage::Other, 0x1B, WindowResponse::Default},
    };
    // 0x1B, the ASCII Escape code, posts quit only on KeyDown. With Other, the key code is ignored
    // and the default answer is given.
    for (const Row& row : rows)
        EXPECT_EQ(respondToWindowMessage(row.message, row.key), row.response) << int(row.message) << " " << row.key;
}

}  // namespace
}  // namespace vantrel
