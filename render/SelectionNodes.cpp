/*
 * Executes the loop controller and the multiplexer; the multiplexer copies only the group that
 * inputs 0 and 1 choose.
 */
#include "render/SelectionNodes.h"

namespace vantrel {

void LoopNode::execute() {
    const int32_t count = inputInt(0);
    setOutputInt(0, count < 0 ? 0 : count);
    for (int32_t j = 1; j < inputCount; ++j) outputs[j].value = inputValue(j);
}

void SelectNode::execute() {
    int32_t groups = inputInt(0);
    if (groups < 1) groups = 1;
    int32_t selected = inputInt(1);
    // Seven inputs in 2 groups give n = 2; selection 3 then reads inputs 4 and 5.
    const int32_t n = (inputCount - 2) / groups;
    if (n < 1) return;
    selected %= groups;  // keeps the sign of the selection
    for (int32_t i = 0; i < n; ++i) outputs[i].value = inputValue(2 + n * selected + i);
}

}  // namespace vantrel
