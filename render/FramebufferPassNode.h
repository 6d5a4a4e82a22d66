#pragma once
#include "render/FramebufferScope.h"
#include "render/ProgramNode.h"

namespace vantrel {

// Type 9: runs a program over the full-screen triangle into a framebuffer given by
// name, with the depth test on. Inputs: 0 program, 1.. bound inputs, last the
// framebuffer (must be linked). Writes no outputs itself.
class FramebufferPassNode final : public ProgramNode {
public:
    static constexpr NodeType Type = NodeType::FramebufferPass;
    FramebufferPassNode() : ProgramNode(Type) {}

    void execute() override;

    FramebufferScope scope;
};

}  // namespace vantrel
