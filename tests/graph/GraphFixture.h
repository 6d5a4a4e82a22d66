#pragma once
#include <cstdint>

#include "base/PlayClock.h"
#include "graph/DemoGraph.h"
#include "graph/Node.h"

namespace vantrel::testing {

// Builds small graphs by hand: nodes with counted inputs and outputs, constants and
// links, the way the loader fills them.
inline Node* addNode(DemoGraph& graph, NodeType type, int32_t inputs, int32_t outputs,
                     int32_t outputKind = KindFloat) {
    Node* node = graph.addNode(static_cast<int32_t>(type));
    node->inputCount = inputs;
    node->outputCount = outputs;
    for (int32_t i = 0; i < inputs; ++i) node->inputs[i] = {Unlinked, 0, KindFloat};
    for (int32_t j = 0; j < outputs; ++j) node->outputs[j].kind = outputKind;
    return node;
}

inline void setConstant(Node* node, int32_t i, float value) {
    node->inputs[i] = {Unlinked, floatBits(value), KindFloat};
}

inline void setIntConstant(Node* node, int32_t i, int32_t value, int32_t kind = KindInteger) {
    node->inputs[i] = {Unlinked, intBits(value), kind};
}

inline void link(Node* node, int32_t i, int32_t sourceIndex, int32_t output, int32_t kind = KindFloat) {
    node->inputs[i] = {sourceIndex, static_cast<uint32_t>(output), kind};
}

// A play clock standing at one position.
class FixedClock final : public PlayClock {
public:
    explicit FixedClock(uint32_t p) : position(p) {}
    uint32_t playPosition() override { return position; }
    uint32_t position;
};

}  // namespace vantrel::testing
