#pragma once
#include "render/ProgramNode.h"
#include "render/RenderTargetOwner.h"

namespace vantrel {

// Type 1: a Gaussian blur pyramid of input 3 in eight mip levels, ping-ponging between
// the owned target (A, output 0's texture) and `secondTarget` (B).
// Inputs: 0 program, 1 width, 2 height (unsigned), 3 source texture and further bound
// inputs. Output 0: texture of target A.
class BlurPyramidNode final : public ProgramNode, public RenderTargetOwner {
public:
    static constexpr NodeType Type = NodeType::BlurPyramid;
    BlurPyramidNode() : ProgramNode(Type) {}
    ~BlurPyramidNode() override;  // deletes secondTarget before the bases

    void execute() override;
    int32_t widthParameter() const { return fixedParameter(0); }
    int32_t heightParameter() const { return fixedParameter(1); }

    RenderTarget* secondTarget = nullptr;
};

}  // namespace vantrel
