#include "render/RenderTargetNode.h"

#include "graph/DemoGraph.h"
#include "render/RenderTarget.h"
#include "gl/GlFunctionTable.h"

namespace vantrel {

void RenderTargetNode::execute() {
    if (graph->withoutGpu) return;
    const int32_t width = inputInt(0);
    const int32_t height = inputInt(1);
    const int32_t count = inputInt(2);
    const bool depth = inputInt(3) > 0;
    if (width < 1 || height < 1 || count < 1 || count > RenderTarget::MaxColourTextures) {
        // Consumers then do nothing; an earlier target stays.
        setOutputInt(0, -1);
        return;
    }
    if (ensureTarget(width, height, count, depth)) {
        // A new target starts out as zeros, not as undefined memory: the temporal filter
        // reads a camera from ring targets that no scene pass has drawn yet, and zeros
        // carry none.
        target->begin();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        target->end();
    }
    setOutputInt(0, static_cast<int32_t>(target->framebufferName()));
    setOutputInt(1, target->width());
    setOutputInt(2, target->height());
}

}  // namespace vantrel
