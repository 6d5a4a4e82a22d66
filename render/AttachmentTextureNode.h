#pragma once
#include "graph/Node.h"

namespace vantrel {

// Type 14: the texture at one colour attachment of a framebuffer.
// Inputs: 0 attachment index, last the framebuffer (must be linked).
// Output 0: texture name or -1.
class AttachmentTextureNode final : public Node {
public:
    static constexpr NodeType Type = NodeType::AttachmentTexture;
    AttachmentTextureNode() : Node(Type) {}

    void execute() override;
};

}  // namespace vantrel
