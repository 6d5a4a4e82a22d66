/*
 * Draws one full-screen program pass into a named framebuffer, either additively blended or
 * depth-tested, and restores both states afterwards.
 */
#include "render/BlendPassNode.h"

#include "gl/GlFunctionTable.h"
#include "graph/DemoGraph.h"
#include "render/FullScreenTriangle.h"
#include "render/PassUniforms.h"
#include "render/ProgramInputBinding.h"

namespace vantrel {

void BlendPassNode::execute() {
    if (graph->withoutGpu) return;
    const int32_t program = programIndex();
    if (inputCount < 1 || !isInputLinked(-1)) return;
    int32_t width = 0;
    int32_t height = 0;
    // The scope declines -1, and then no state has been saved, so the node returns without calling
    // leave.
    if (!scope.enter(inputInt(-1), graph->picture, width, height)) return;
    const int32_t blend = inputInt(blendParameter());
    // Without a program, the framebuffer is still bound and released, but nothing is drawn.
    if (program >= 0) {
        bindProgramInputs(*this, false);
        setPassUniforms(*graph, program, width, height);
        if (blend > 0) {
            // Adds alpha times colour, whatever lies in front.
            glDisable(GL_DEPTH_TEST);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glEnable(GL_BLEND);
        } else {
            glEnable(GL_DEPTH_TEST);
            glDisable(GL_BLEND);
        }
        drawFullScreenTriangle();
        // Blending and depth testing both end off, so later nodes start from a known state
        // whichever branch ran.
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        bindProgramInputs(*this, true);
        gl.glUseProgram(0);
    }
    scope.leave();
}

}  // namespace vantrel
