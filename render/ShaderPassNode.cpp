/*
 * Draws a shader pass node's program into the node's own render target and publishes that target's
 * textures to its outputs; without a GPU nothing happens.
 */
#include "render/ShaderPassNode.h"

#include "gl/GlFunctionTable.h"
#include "graph/DemoGraph.h"
#include "render/FullScreenTriangle.h"
#include "render/PassUniforms.h"
#include "render/ProgramInputBinding.h"
#include "render/RenderTarget.h"
#include "render/ShaderProgramTable.h"

namespace vantrel {

void ShaderPassNode::execute() {
    if (graph->withoutGpu) return;
    const int32_t program = programIndex();
    const int32_t width = inputInt(widthParameter());
    const int32_t height = inputInt(heightParameter());
    // At most MaxColourTextures colour textures are made, however many outputs the node has.
    const int32_t count =
        outputCount < RenderTarget::MaxColourTextures ? outputCount : RenderTarget::MaxColourTextures;

    if (ensureTarget(width, height, count, false)) {
        // A new target starts out green, so a pass that draws nothing shows.
        target->begin();
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        target->end();
    }

    target->begin();
    // A negative program index draws nothing and leaves the target cleared to black.
    if (program >= 0) {
        bindProgramInputs(*this, false);
        setPassUniforms(*graph, program, target->width(), target->height());
        drawFullScreenTriangle();
        gl.glUseProgram(0);
    } else {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    target->end();

    // Published after end() on both paths, so the outputs receive the target's textures whether or
    // not a program ran.
    publishTargetTextures(*this, *target);
    if (program >= 0) {
        bindProgramInputs(*this, true);
        gl.glUseProgram(0);
    }
}

}  // namespace vantrel
