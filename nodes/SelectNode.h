#pragma once
#include "graph/Node.h"

namespace vantrel {

// Its evaluation pulls only one group of its inputs 2..: with g = max(input 0, 1) groups
// of (input count - 2) / g inputs, only group (input 1 mod g) is brought up to date (as
// LoopNode's does).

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
