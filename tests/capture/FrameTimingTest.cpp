/*
 * Checks the arithmetic the capture tool builds on: a video frame's audio play position, the first
 * frame at a beat, frame-rate parsing, the warm-up schedule and contact-sheet frames and labels.
 * Positions are counted in audio frames at 44,100 per second, and frame 0 sits at the latency
 * offset of 3528, as the case texts work out. Most tests are case tables whose reason is printed
 * beside any failing expectation, so a broken rule names itself. framesOf turns a schedule into
 * frame numbers, either all of them or only the wanted ones.
 */
#include <gtest/gtest.h>

#include "tools/capture/ContactSheet.h"
#include "tools/capture/FrameSchedule.h"
#include "tools/capture/FrameTiming.h"

namespace vantrel::capture {
namespace {

constexpr FrameRate Fps60{60, 1};
// An exact fraction rather than 29.97: the k = 30000 case expects exactly 1001 s of audio plus the
// offset, which only an exact ratio lands on.
constexpr FrameRate Ntsc{30000, 1001};
constexpr FrameRate Fps30{30, 1};
constexpr FrameRate Fps24{24, 1};

// The expected position is k × 44100 × denominator / numerator, rounded with halves going up, plus
// 3528; at 24 fps, k = 1 gives 1837.5, which becomes 1838 and then 5366.
TEST(FrameTiming, FrameKIsRenderedAtItsSongFramePlusTheLatencyOffset) {
    struct Case {
        FrameRate rate;
        int64_t k;
        uint32_t position;
        const char* why;
    };
    const Case cases[] = {
        {Fps60, 0, 3528, "frame 0 shows the latency offset, as live playback does at the start"},
        {Fps60, 1, 4263, "44100/60 = 735 frames per video frame"},
        {Fps60, 7, 8673, "7 x 735 = 5145"},
        {Fps60, 60, 47628, "one second: 44100 + 3528"},
        {Ntsc, 1, 4999, "44100 x 1001/30000 = 1471.47 rounds down to 1471"},
        {Ntsc, 2, 6471, "2942.94 rounds up to 2943"},
        {Ntsc, 5, 10885, "7357.35 rounds to 7357"},
        {Ntsc, 30000, 44147628, "30000 frames last 1001 s exactly: 44,144,100 frames"},
        {Fps24, 1, 5366, "1837.5: a half rounds up to 1838"},
        {Fps24, 3, 9041, "5512.5 rounds up to 5513"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(playPositionOfVideoFrame(c.k, c.rate), c.position) << formatFrameRate(c.rate) << " k=" << c.k << ": " << c.why;
    }
}

// firstFrameAtBeat gives the smallest k whose play position is at or after the beat's position,
// which is also the number of frames before that beat; at 60 fps, beat 1 (22,615.38) gives 735 ×
// 25 + 3528 = 21,903 before it and 22,638 at k = 26.
TEST(FrameTiming, RangesFollowTheMainLoopsEndTest) {
    struct Case {
        double beat;
        FrameRate rate;
        int64_t first;
        const char* why;
    };
    const Case cases[] = {
        {0, Fps60, 0, "the production starts with frame 0 (beat 0.156)"},
        {273, Fps30, 4198, "1470 k + 3528 < 6,174,000 up to k = 4197: a whole capture at 30 fps has 4198 frames"},
        {273, Fps60, 8396, "735 k + 3528 < 6,174,000 up to k = 8395"},
        {1, Fps60, 26, "beat 1 is frame 22,615.38: 735 x 26 + 3528 = 22,638 is the first at or after it"},
        {1.5, Fps60, 42, "beat 1.5 is 33,923.08: 735 x 41 + 3528 = 33,663 is before, 34,398 after"},
        {0.1, Fps60, 0, "a beat before frame 0's starts at frame 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(firstFrameAtBeat(c.beat, c.rate), c.first) << c.why;
    }
}

// The cases pin both ends of the accepted range: 1 and 1000 pass, while 0 and 1001 fail. A
// fraction passes only with a nonzero denominator and a value in that range, so 1001/30000 fails.
// Decimals, signs, trailing text and empty input are all rejected.
TEST(FrameTiming, RatesAreIntegersOrExactFractions) {
    struct Case {
        const char* text;
        bool accepted;
        int64_t numerator, denominator;
    };
    const Case cases[] = {
        {"60", true, 60, 1},         {"30000/1001", true, 30000, 1001}, {"1", true, 1, 1},
        {"1000", true, 1000, 1},     {"0", false, 0, 0},                {"1001", false, 0, 0},
        {"29.97", false, 0, 0},      {"-30", false, 0, 0},              {"60/0", false, 0, 0},
        {"1001/30000", false, 0, 0}, {"30/", false, 0, 0},              {"", false, 0, 0},
        {"60x", false, 0, 0},        {"99999999", false, 0, 0},
    };
    for (const Case& c : cases) {
        FrameRate rate;
        std::string error;
        EXPECT_EQ(parseFrameRate(c.text, rate, error), c.accepted) << "\"" << c.text << "\"";
        // On rejection only the error text is checked; the rate's contents are not compared then.
        if (c.accepted) {
            EXPECT_EQ(rate.numerator, c.numerator) << c.text;
            EXPECT_EQ(rate.denominator, c.denominator) << c.text;
        } else {
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
}

// With wantedOnly false every scheduled frame is kept, warm-up frames included, in schedule order.
std::vector<int64_t> framesOf(const std::vector<ScheduledFrame>& schedule, bool wantedOnly) {
    std::vector<int64_t> frames;
    for (const ScheduledFrame& s : schedule) {
        if (!wantedOnly || s.wanted) frames.push_back(s.frame);
    }
    return frames;
}

// Frames 0 and 1 are always rendered first. Up to four frames before each wanted frame are
// rendered as warm-up. A step is flagged as a jump when frames were skipped right before it, so
// {7} skips frame 2 and jumps at 3, while {6} runs straight through.
TEST(FrameSchedule, WarmUpFramesPrecedeEveryWantedFrameWithTheWholeCapturesNumbers) {
    struct Case {
        std::vector<int64_t> wanted;
        std::vector<int64_t> rendered;
        std::vector<int64_t> jumps;
        const char* why;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, {0, 1, 2, 3}, {}, "from the start: nothing extra"},
        {{26, 27, 28}, {0, 1, 22, 23, 24, 25, 26, 27, 28}, {22}, "the graph's two set-up frames, then four warm-up frames"},
        {{6}, {0, 1, 2, 3, 4, 5, 6}, {}, "a gap of four or fewer frames is rendered through, no jump"},
        {{7}, {0, 1, 3, 4, 5, 6, 7}, {3}, "one frame skipped"},
        {{100, 300}, {0, 1, 96, 97, 98, 99, 100, 296, 297, 298, 299, 300}, {96, 296}, "contact sheet frames far apart"},
        {{100, 102}, {0, 1, 96, 97, 98, 99, 100, 101, 102}, {96}, "close wanted frames share their warm-up"},
        {{1}, {0, 1}, {}, "frame 1 needs frame 0 only"},
    };
    for (const Case& c : cases) {
        const std::vector<ScheduledFrame> schedule = scheduleFrames(c.wanted);
        EXPECT_EQ(framesOf(schedule, false), c.rendered) << c.why;
        // The wanted flag marks exactly the requested frames, in order, so warm-up and set-up
        // frames never count as output.
        EXPECT_EQ(framesOf(schedule, true), c.wanted) << c.why;
        std::vector<int64_t> jumps;
        for (const ScheduledFrame& s : schedule) {
            if (s.jump) jumps.push_back(s.frame);
        }
        EXPECT_EQ(jumps, c.jumps) << c.why;
    }
}

// Each frame is the middle of one of count equal parts of the end-exclusive range, rounded down.
// When count exceeds the range's length, every frame in the range is returned once.
TEST(ContactSheet, FramesAreTheMiddlesOfEqualParts) {
    EXPECT_EQ(contactSheetFrames(0, 42, 4), (std::vector<int64_t>{5, 15, 26, 36})) << "42/8 = 5.25, 15.75, 26.25, 36.75";
    EXPECT_EQ(contactSheetFrames(100, 110, 1), (std::vector<int64_t>{105}));
    EXPECT_EQ(contactSheetFrames(10, 13, 12), (std::vector<int64_t>{10, 11, 12})) << "never more than the range has";
}

// The beat is shown with two decimals, rounded, so 0.156 becomes 0.16. The video time is shown as
// minutes, two-digit seconds and hundredths, so 66.78 s becomes 1:06.78.
TEST(ContactSheet, LabelsGiveBeatAndVideoTime) {
    EXPECT_EQ(contactSheetLabel(130.254, 66.78), "BEAT 130.25  1:06.78");
    EXPECT_EQ(contactSheetLabel(0.156, 0), "BEAT 0.16  0:00.00");
}

}  // namespace
}  // namespace vantrel::capture
