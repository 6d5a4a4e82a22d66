#pragma once
#include "graph/Node.h"

namespace vantrel {

// Its evaluation pulls only one group of its inputs 2..: with g = max(input 0, 1) groups
// of (input count - 2) / g inputs, only group (input 1 mod g) is brought up to date (as
// SelectNode's does).

// Type 18: controller of a node loop. Output 0 = max(0, input 0), the iteration count;
// during the loop the evaluator writes the iteration index there. Outputs 1.. copy
// inputs 1...
class LoopNode final : public Node {
public:
    static constexpr NodeType Type = NodeType::Loop;
    LoopNode() : Node(Type) {}
    void execute() override;
    bool selectsInputGroup() const override { return true; }
};

}  // namespace vantrel
