#pragma once
#include <cstdint>
#include <functional>

#include "base/PlayClock.h"
#include "platform/Platform.h"

namespace vantrel {

// Why the main loop ended.
enum class LoopEnd { EndTime, Quit };

// Counts of what the loop did, for tests and reports.
struct LoopStats {
    int64_t iterations = 0;
    int64_t messages = 0;
    int64_t frames = 0;
};

// One message or one frame per iteration, until the play position reaches `endTime`
// beats (an unordered comparison also ends it) or the quit message is taken. The
// position is read once per iteration, before anything else; a frame is drawn only when
// no message was waiting.
LoopEnd runMainLoop(PlayClock& clock, float endTime, const std::function<PumpResult()>& pumpOneMessage,
                    const std::function<void()>& drawFrame, LoopStats* stats = nullptr);

}  // namespace vantrel
