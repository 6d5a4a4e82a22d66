#include "render/BlurPyramidNode.h"

#include <utility>

#include "gl/GlFunctionTable.h"
#include "graph/DemoGraph.h"
#include "render/FullScreenTriangle.h"
#include "render/ProgramInputBinding.h"
#include "render/RenderTarget.h"

namespace vantrel {

namespace {

constexpr int32_t PyramidLevels = 8;  // 1920 x 810 down to 15 x 6

// Allocates the whole mip chain of the target's one colour texture.
void allocateMipChain(RenderTarget& target) {
    glBindTexture(GL_TEXTURE_2D, target.texture(0));
    gl.glGenerateMipmap(GL_TEXTURE_2D);
}

}  // namespace

BlurPyramidNode::~BlurPyramidNode() { delete secondTarget; }

void BlurPyramidNode::execute() {
    if (graph->withoutGpu) return;
    const int32_t program = programIndex();
    uint32_t width = inputValue(widthParameter());
    uint32_t height = inputValue(heightParameter());

    // Both targets: one colour texture with its whole mip chain, rebuilt together.
    if (ensureTarget(static_cast<int32_t>(width), static_cast<int32_t>(height), 1, false)) {
        allocateMipChain(*target);
        delete secondTarget;
        secondTarget = new RenderTarget(static_cast<int32_t>(width), static_cast<int32_t>(height), 1, false);
        allocateMipChain(*secondTarget);
    }
    if (program < 0) return;

    bindProgramInputs(*this, false);
    RenderTarget* source = target;
    RenderTarget* destination = secondTarget;
    gl.glActiveTexture(GL_TEXTURE0);
    for (int32_t level = 0; level < PyramidLevels; ++level) {
        gl.glUniform1i(LevelLocation, level);
        gl.glUniform2f(PixelSizeLocation, 1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
        for (int32_t pass = 0; pass < 2; ++pass) {
            gl.glUniform1i(PassLocation, pass);
            // Horizontal passes write the second target, vertical passes the first.
            if (level != 0 || pass != 0) std::swap(source, destination);
            destination->begin();
            destination->selectMipLevel(level);
            if (level == 0 && pass == 0) {
                gl.glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, inputValue(firstBoundParameter()));
            } else {
                source->bindTexture0();
            }
            drawFullScreenTriangle();
            destination->end();
            destination->bindTexture0();
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 8);
        }
        if (width * height == 1) break;
        width = width / 2 > 1 ? width / 2 : 1;
        height = height / 2 > 1 ? height / 2 : 1;
    }
    bindProgramInputs(*this, true);
    gl.glUseProgram(0);
    // Every level ends on a vertical pass, so this is the first target.
    setOutputInt(0, static_cast<int32_t>(destination->texture(0)));
}

}  // namespace vantrel
