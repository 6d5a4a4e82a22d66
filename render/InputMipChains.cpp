#include "render/InputMipChains.h"

#include "shell/GlFunctionTable.h"

namespace vantrel {

void generateInputMipChains(int32_t program) {
    for (const MipChainInput& input : MipChainInputs) {
        if (input.program != program) continue;
        gl.glActiveTexture(GL_TEXTURE0 + input.unit);
        GLint texture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        // The picture changes every frame, so the chain is made again every time.
        if (texture != 0) gl.glGenerateMipmap(GL_TEXTURE_2D);
    }
}

}  // namespace vantrel
