/*
 * Executes the clock nodes, writing song beats and the frame count as float outputs.
 */
#include "nodes/ClockNodes.h"

#include "base/PlayClock.h"
#include "graph/DemoGraph.h"

namespace vantrel {

void BeatClockNode::execute() {
    // With no play clock attached, beats are taken at position 0.
    const uint32_t position = graph->playClock ? graph->playClock->playPosition() : 0;
    setOutputFloat(0, static_cast<float>(beatsAt(position)));
}

void FrameCounterNode::execute() {
    setOutputFloat(0, static_cast<float>(graph->FrameCounter));
}

}  // namespace vantrel
