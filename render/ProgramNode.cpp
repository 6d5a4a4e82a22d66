/*
 * Reads a program node's first bound input and constant input indices from the NodeFactoryTable
 * row of its type.
 */
#include "render/ProgramNode.h"

#include "graph/NodeFactoryTable.h"

namespace vantrel {

int32_t ProgramNode::firstBoundParameter() const {
    return NodeFactoryTable[static_cast<int32_t>(type)].firstBoundParameter;
}

int32_t ProgramNode::fixedParameter(int32_t k) const {
    if (k < 0 || k > 2) return -1;
    return NodeFactoryTable[static_cast<int32_t>(type)].fixedParameters[k];
}

}  // namespace vantrel
