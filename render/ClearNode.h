#pragma once
#include "graph/Node.h"
#include "render/FramebufferScope.h"

namespace vantrel {

// Type 4: clears a framebuffer given by name.
// Inputs: 0..2 colour, 3 depth flag (> 0 clears depth too), last the framebuffer (must
// be linked). No outputs.
class ClearNode final : public Node {
public:
    static constexpr NodeType Type = NodeType::Clear;
    ClearNode() : Node(Type) {}

    void execute() override;

    FramebufferScope scope;
};

}  // namespace vantrel
