#include "nodes/SelectNode.h"

namespace vantrel {

void SelectNode::execute() {
    int32_t groups = inputInt(0);
    if (groups < 1) groups = 1;
    int32_t selected = inputInt(1);
    const int32_t n = (inputCount - 2) / groups;
    if (n < 1) return;
    selected %= groups;  // keeps the sign of the selection
    for (int32_t i = 0; i < n; ++i) outputs[i].value = inputValue(2 + n * selected + i);
}

}  // namespace vantrel
