/*
 * Clears the colour, and the depth too when asked, of a framebuffer entered through the scope,
 * with alpha always 1.
 */
#include "render/ClearNode.h"

#include "gl/GlFunctionTable.h"
#include "graph/DemoGraph.h"

namespace vantrel {

void ClearNode::execute() {
    if (graph->withoutGpu) return;
    if (inputCount < 1 || !isInputLinked(-1)) return;
    int32_t width = 0;
    int32_t height = 0;
    if (!scope.enter(inputInt(-1), graph->picture, width, height)) return;
    glClearColor(inputFloat(0), inputFloat(1), inputFloat(2), 1.0f);
    if (inputInt(3) > 0) {
        // glClear leaves the depth buffer untouched while depth writes are masked, so the mask is
        // opened first.
        glDepthMask(GL_TRUE);
        glClearDepth(10000.0);  // clamped to 1
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_COLOR_BUFFER_BIT);
    }
    scope.leave();
}

}  // namespace vantrel
