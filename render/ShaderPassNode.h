#pragma once
#include "render/ProgramNode.h"
#include "render/RenderTargetOwner.h"

namespace vantrel {

// Type 11: runs a program over the full-screen triangle into its own render target,
// one colour texture per output. Inputs: 0 program, 1 width, 2 height, 3.. bound
// inputs. Kind-2 outputs receive the target's texture names in order.
class ShaderPassNode final : public ProgramNode, public RenderTargetOwner {
public:
    static constexpr NodeType Type = NodeType::ShaderPass;
    ShaderPassNode() : ProgramNode(Type) {}

    void execute() override;
    int32_t widthParameter() const { return fixedParameter(0); }
    int32_t heightParameter() const { return fixedParameter(1); }
};

}  // namespace vantrel
