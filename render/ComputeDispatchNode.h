#pragma once
#include "render/ProgramNode.h"

namespace vantrel {

// Type 5: dispatches a compute program and issues a full memory barrier.
// Inputs: 0 program, 1..3 work-group counts (below 1 dispatch one), 4.. bound inputs.
// No outputs.
class ComputeDispatchNode final : public ProgramNode {
public:
    static constexpr NodeType Type = NodeType::ComputeDispatch;
    ComputeDispatchNode() : ProgramNode(Type) {}

    void execute() override;
    int32_t groupsXParameter() const { return fixedParameter(0); }
    int32_t groupsYParameter() const { return fixedParameter(1); }
    int32_t groupsZParameter() const { return fixedParameter(2); }
};

}  // namespace vantrel
