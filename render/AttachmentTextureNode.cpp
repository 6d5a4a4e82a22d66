#include "render/AttachmentTextureNode.h"

#include "gl/GlFunctionTable.h"
#include "graph/DemoGraph.h"

namespace vantrel {

void AttachmentTextureNode::execute() {
    if (graph->withoutGpu) return;
    const bool linked = inputCount > 0 && isInputLinked(-1);
    const int32_t framebuffer = linked ? inputInt(-1) : -1;
    const int32_t attachment = inputInt(0);
    // The window's framebuffer has no colour attachment textures to report, and asking
    // it would leave the answer undefined.
    if (framebuffer == -1 || framebuffer == 0 || attachment < 0) {
        setOutputInt(0, -1);
        return;
    }
    GLint saved = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &saved);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    // An attachment beyond the framebuffer's reports 0, as an empty one does.
    GLint texture = 0;
    gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(attachment),
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &texture);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(saved));
    setOutputInt(0, texture);
}

}  // namespace vantrel
