#pragma once
#include "graph/Node.h"

namespace vantrel {

// Nodes whose evaluation pulls only one group of their inputs 2..: with g = max(input
// 0, 1) groups of (input count - 2) / g inputs, only group (input 1 mod g) is brought
// up to date.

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

// Type 21: multiplexer. Outputs 0..n-1 copy the selected group's inputs; nothing is
// written when there are more groups than grouped inputs.
class SelectNode final : public Node {
public:
    static constexpr NodeType Type = NodeType::Select;
    SelectNode() : Node(Type) {}
    void execute() override;
    bool selectsInputGroup() const override { return true; }
};

}  // namespace vantrel
