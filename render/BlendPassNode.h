#pragma once
#include "render/FramebufferScope.h"
#include "render/ProgramNode.h"

namespace vantrel {

// Type 10: as FramebufferPassNode, but input 1 > 0 blends additively without depth
// test. Inputs: 0 program, 1 blend flag, 2.. bound inputs, last the framebuffer (must
// be linked). Writes no outputs itself.
class BlendPassNode final : public ProgramNode {
public:
    static constexpr NodeType Type = NodeType::BlendPass;
    BlendPassNode() : ProgramNode(Type) {}

    void execute() override;
    int32_t blendParameter() const { return fixedParameter(0); }

    FramebufferScope scope;
};

}  // namespace vantrel
