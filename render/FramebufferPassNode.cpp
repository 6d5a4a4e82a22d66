#include "render/FramebufferPassNode.h"

#include "gl/GlFunctionTable.h"
#include "graph/DemoGraph.h"
#include "render/FullScreenTriangle.h"
#include "render/PassUniforms.h"
#include "render/ProgramInputBinding.h"

namespace vantrel {

void FramebufferPassNode::execute() {
    if (graph->withoutGpu) return;
    const int32_t program = programIndex();
    // The framebuffer must come from another node or be the window; a constant is refused.
    if (inputCount < 1 || !isInputLinked(-1)) return;
    int32_t width = 0;
    int32_t height = 0;
    if (!scope.enter(inputInt(-1), graph->picture, width, height)) return;
    if (program >= 0) {
        bindProgramInputs(*this, false);
        setPassUniforms(*graph, program, width, height);
        // Scene programs decide through gl_FragDepth what passes.
        glEnable(GL_DEPTH_TEST);
        drawFullScreenTriangle();
        glDisable(GL_DEPTH_TEST);
        bindProgramInputs(*this, true);
        gl.glUseProgram(0);
    }
    scope.leave();
}

}  // namespace vantrel
