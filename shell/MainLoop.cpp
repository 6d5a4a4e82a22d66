/*
 * Runs the play loop: read the clock, stop at the end time, otherwise handle one message or draw
 * one frame.
 */
#include "shell/MainLoop.h"

namespace vantrel {

LoopEnd runMainLoop(PlayClock& clock, float endTime, const std::function<PumpResult()>& pumpOneMessage,
                    const std::function<void()>& drawFrame, LoopStats* stats) {
    LoopStats counts;
    LoopEnd end = LoopEnd::EndTime;
    for (;;) {
        ++counts.iterations;
        double beats = beatsAt(clock.playPosition());
        if (!(endTime > beats)) break;  // NaN ends it too
        PumpResult pumped = pumpOneMessage();
        if (pumped == PumpResult::Quit) {
            ++counts.messages;
            end = LoopEnd::Quit;
            break;
        }
        if (pumped == PumpResult::Handled) {
            ++counts.messages;
            // A handled message skips the frame, so waiting messages are all taken before the next
            // frame is drawn.
            continue;
        }
        drawFrame();
        ++counts.frames;
    }
    // Stats are written once, after the loop, and only when asked for.
    if (stats != nullptr) *stats = counts;
    return end;
}

}  // namespace vantrel
