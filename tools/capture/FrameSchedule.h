#pragma once
#include <cstdint>
#include <vector>

namespace vantrel::capture {

// Frames a capture renders before a wanted frame so that the graph's state carried
// between frames is what a whole capture has there: the delayed previous camera (one
// frame) and the four-frame history ring the temporal filter reads, whose slot and jitter
// layer the frame number picks. Four frames rewrite every ring slot.
constexpr int64_t WarmUpFrames = 4;

// One graph frame of a capture: video frame `frame`, rendered with FrameCounter equal
// to `frame`. `jump` sets FrameCounter to `frame` first (the frames in between are not
// rendered); `wanted` frames are kept, the others only warm the graph up.
struct ScheduledFrame {
    int64_t frame;
    bool jump;
    bool wanted;
};

// The graph frames that produce `wanted` (ascending, no repeats) exactly as a whole
// capture would. Frames 0 and 1 always come first, since the graph does its one-time work
// there (the first frame executes the output node alone, the second creates every target
// and relaxes the blue noise); each wanted frame further on is preceded by WarmUpFrames
// frames, or by all frames since the last one rendered when that gap is shorter.
std::vector<ScheduledFrame> scheduleFrames(const std::vector<int64_t>& wanted);

}  // namespace vantrel::capture
