#pragma once
#include "graph/Node.h"
#include "render/FramebufferScope.h"

namespace vantrel {

// Type 2: one text drawn with the outline font into a framebuffer.
// Inputs: 0..3 matrix in column order, 4 x, 5 y, 6..8 colour, 9 centring (> 0.5), last
// the framebuffer (must be linked). No outputs.
class CaptionNode final : public Node {
public:
    static constexpr NodeType Type = NodeType::Caption;
    CaptionNode() : Node(Type) {}

    void execute() override;

    FramebufferScope scope;
    const char* text = nullptr;  // NUL-terminated, lines split by '\n'; set by the loader
};

}  // namespace vantrel
