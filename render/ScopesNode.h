#pragma once
#include "render/ProgramNode.h"
#include "render/RenderTargetOwner.h"

namespace vantrel {

// Type 23: video scopes of a picture drawn as points into its own 924 x 256 target.
// Inputs: 0 program, 1 and 2 unused, 3 point count, 4.. bound inputs. Kind-2 outputs
// receive the target's texture names in order.
class ScopesNode final : public ProgramNode, public RenderTargetOwner {
public:
    static constexpr NodeType Type = NodeType::Scopes;
    ScopesNode() : ProgramNode(Type) {}

    void execute() override;
    int32_t pointCountParameter() const { return fixedParameter(2); }
};

}  // namespace vantrel
