/*
 * Executes HandleNode: it passes on a linked, non-negative integer input, and gives -1 in every
 * other case.
 */
#include "nodes/HandleNode.h"

namespace vantrel {

void HandleNode::execute() {
    const uint32_t value = inputValue(0);
    setOutputInt(0, isInputLinked(0) && asInt(value) >= 0 ? asInt(value) : -1);
}

}  // namespace vantrel
