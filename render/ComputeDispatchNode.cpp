#include "render/ComputeDispatchNode.h"

#include "gl/GlFunctionTable.h"
#include "graph/DemoGraph.h"
#include "render/ProgramInputBinding.h"

namespace vantrel {

void ComputeDispatchNode::execute() {
    if (graph->withoutGpu) return;
    if (programIndex() < 0) return;
    bindProgramInputs(*this, false);
    const int32_t x = inputInt(groupsXParameter());
    const int32_t y = inputInt(groupsYParameter());
    const int32_t z = inputInt(groupsZParameter());
    gl.glDispatchCompute(x < 1 ? 1 : x, y < 1 ? 1 : y, z < 1 ? 1 : z);
    bindProgramInputs(*this, true);
    gl.glUseProgram(0);
    // Every later read of the written images, in any form, sees the results.
    gl.glMemoryBarrier(GL_ALL_BARRIER_BITS);
}

}  // namespace vantrel
