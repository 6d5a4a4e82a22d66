#pragma once
#include <cstdint>

#include "graph/Node.h"

namespace vantrel {

// Type 24: output 0 = the song time in beats, read from the graph's play clock. Having
// no inputs, it executes at every evaluation.
class BeatClockNode final : public Node {
public:
    static constexpr NodeType Type = NodeType::BeatClock;
    BeatClockNode() : Node(Type) {}
    void execute() override;
};

// Type 13: output 0 = the graph's FrameCounter as a float.
class FrameCounterNode final : public Node {
public:
    static constexpr NodeType Type = NodeType::FrameCounter;
    FrameCounterNode() : Node(Type) {}
    void execute() override;
};

}  // namespace vantrel
