#pragma once
#include "graph/Node.h"

namespace vantrel {

// Type 0: a 2D affine transform under a parent, for caption placement; chains.
// Inputs: 0..3 parent matrix P (column order), 4, 5 parent translation T, 6 rotation
// (degrees), 7, 8 local translation t, 9 uniform scale s.
// Outputs: 0..3 P * (rotation * s), 4, 5 T + P * t.
class Transform2DNode final : public Node {
public:
    static constexpr NodeType Type = NodeType::Transform2D;
    Transform2DNode() : Node(Type) {}
    void execute() override;
};

}  // namespace vantrel
