#pragma once
#include "graph/Node.h"

namespace vantrel {

// Type 22: orthonormalises an animated camera for the programs' cam_ uniforms.
// Inputs: 0..2 position, 3..5 direction, 6..8 up, 9 field of view (degrees).
// Outputs: position, unit direction, unit up orthogonal to it, field of view.
class CameraNode final : public Node {
public:
    static constexpr NodeType Type = NodeType::Camera;
    CameraNode() : Node(Type) {}
    void execute() override;
};

}  // namespace vantrel
