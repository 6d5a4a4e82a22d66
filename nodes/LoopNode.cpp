#include "nodes/LoopNode.h"

namespace vantrel {

// Executes LoopNode: it clamps a negative count to 0 and copies inputs 1.. bit for bit.
void LoopNode::execute() {
    const int32_t count = inputInt(0);
    setOutputInt(0, count < 0 ? 0 : count);
    for (int32_t j = 1; j < inputCount; ++j) outputs[j].value = inputValue(j);
}

}  // namespace vantrel
