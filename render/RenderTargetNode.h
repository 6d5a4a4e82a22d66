#pragma once
#include "graph/Node.h"
#include "render/RenderTargetOwner.h"

namespace vantrel {

// Type 8: owns a render target and publishes it.
// Inputs: 0 width, 1 height, 2 colour texture count (1..16), 3 depth flag (> 0).
// Outputs: 0 framebuffer name or -1, 1 width, 2 height.
class RenderTargetNode final : public Node, public RenderTargetOwner {
public:
    static constexpr NodeType Type = NodeType::RenderTarget;
    RenderTargetNode() : Node(Type) {}

    void execute() override;
};

}  // namespace vantrel
