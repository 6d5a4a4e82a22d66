/*
 * Lists the frames to render for sorted wanted frames: the two start-up frames, then each target
 * with up to WarmUpFrames frames before it.
 */
#include "tools/capture/FrameSchedule.h"

#include <algorithm>

namespace vantrel::capture {

std::vector<ScheduledFrame> scheduleFrames(const std::vector<int64_t>& wanted) {
    std::vector<ScheduledFrame> schedule;
    size_t next = 0;  // first wanted frame not yet scheduled
    auto isWanted = [&](int64_t frame) {
        if (next < wanted.size() && wanted[next] == frame) {
            ++next;
            return true;
        }
        return false;
    };
    for (int64_t frame = 0; frame < 2; ++frame) schedule.push_back({frame, false, isWanted(frame)});
    int64_t last = 1;
    while (next < wanted.size()) {
        const int64_t target = wanted[next];
        // Warm-up never reaches back past the last frame rendered; for wanted {10, 12}, target 10
        // starts at 6 with a jump (6 is not 2), target 12 at 11 without one.
        const int64_t first = std::max(last + 1, target - WarmUpFrames);
        for (int64_t frame = first; frame <= target; ++frame) {
            schedule.push_back({frame, frame == first && first != last + 1, isWanted(frame)});
        }
        last = target;
    }
    return schedule;
}

}  // namespace vantrel::capture
