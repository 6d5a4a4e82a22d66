/*
 * Holds two helpers shared by pass nodes. One sets the frame-index and pixel-size uniforms of the
 * current program, skipping locations the program does not read. The other hands a render target's
 * colour textures to a node's texture outputs.
 */
#include "render/PassUniforms.h"

#include "graph/DemoGraph.h"
#include "render/ProgramInputBinding.h"
#include "render/RenderTarget.h"
#include "render/ShaderProgramTable.h"
#include "shell/GlFunctionTable.h"

namespace vantrel {

void setPassUniforms(const DemoGraph& graph, int32_t program, int32_t width, int32_t height) {
    if (hasActiveUniform(graph, program, FrameIndexLocation)) gl.glUniform1i(FrameIndexLocation, graph.FrameCounter);
    if (hasActiveUniform(graph, program, PixelSizeLocation)) {
        gl.glUniform2f(PixelSizeLocation, 1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
    }
}

void publishTargetTextures(Node& node, const RenderTarget& target) {
    int32_t texture = 0;
    for (int32_t j = 0; j < node.outputCount; ++j) {
        // If there are more texture outputs than the target has textures, the extra outputs are
        // not written and keep their last value.
        if (node.outputs[j].kind != KindTexture2D || texture >= target.count()) continue;
        node.setOutputInt(j, static_cast<int32_t>(target.texture(texture++)));
    }
}

}  // namespace vantrel
