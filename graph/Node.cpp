/*
 * Works out a node's effective inputs by following links to other nodes' outputs or to the graph's
 * picture size, and copies pass-through inputs to their outputs after evaluation.
 */
#include "graph/Node.h"

#include "base/VectorMath.h"
#include "graph/DemoGraph.h"

namespace vantrel {

// Each stamp starts with one entry of 0, so index [0] exists before the first evaluation.
Node::Node(NodeType nodeType) : type(nodeType) {
    evalStamp.push(0);
    execStamp.push(0);
}

uint32_t Node::inputValue(int32_t i) const {
    // With 4 inputs, i = -1 reads input 3.
    if (i < 0) i += inputCount;
    const InputSlot& slot = inputs[i];
    if (slot.source >= 0) return graph->nodes[slot.source]->outputs[slot.value].value;
    if (slot.source == SystemSource && slot.kind != KindFramebuffer) {
        if (slot.value == 0) return intBits(graph->picture.renderWidth);
        if (slot.value == 1) return intBits(graph->picture.renderHeight);
    }
    return slot.value;
}

bool Node::isInputLinked(int32_t i) const {
    if (i < 0) i += inputCount;
    return inputs[i].source != Unlinked;
}

vec3 Node::readVec3(int32_t i) const {
    return {inputFloat(i), inputFloat(i + 1), inputFloat(i + 2)};
}

void Node::writeVec3(int32_t i, vec3 v) {
    setOutputFloat(i, v.x);
    setOutputFloat(i + 1, v.y);
    setOutputFloat(i + 2, v.z);
}

void Node::propagatePassThrough() {
    for (int32_t j = 0; j < outputCount; ++j) {
        const int32_t p = outputs[j].passThrough;
        // The read goes through inputValue, so a linked input forwards its source node's current
        // output bits.
        if (p != -1) outputs[j].value = inputValue(p);
    }
}

}  // namespace vantrel
