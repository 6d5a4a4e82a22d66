#pragma once
#include "graph/Node.h"

namespace vantrel {

// Type 15: output 0 = a linked input 0 that holds a name (0 or more), else -1.
class HandleNode final : public Node {
public:
    static constexpr NodeType Type = NodeType::Handle;
    HandleNode() : Node(Type) {}
    void execute() override;
};

}  // namespace vantrel
