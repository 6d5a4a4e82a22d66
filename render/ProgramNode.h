#pragma once
#include <cstdint>

#include "graph/Node.h"

namespace vantrel {

// Base of every node that runs one GPU program (types 1, 5, 9, 10, 11, 23). Input 0
// holds the program index; inputs from firstBoundParameter() on are bound positionally
// to the program's uniform slots and binding units. The per-type input indices come
// from NodeFactoryTable.
class ProgramNode : public Node {
public:
    explicit ProgramNode(NodeType type) : Node(type) {}

    virtual int32_t firstBoundParameter() const;
    virtual int32_t programParameter() const { return 0; }
    virtual int32_t programIndex() const { return inputInt(programParameter()); }
    // The type's k-th further constant input index (k = 0..2), -1 when it has none.
    virtual int32_t fixedParameter(int32_t k) const;
};

}  // namespace vantrel
