#include "render/FramebufferScope.h"

#include "gl/GlFunctionTable.h"

namespace vantrel {

bool FramebufferScope::enter(int32_t framebuffer, const PictureSize& picture, int32_t& width, int32_t& height) {
    if (framebuffer == -1) return false;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &savedFramebuffer);
    glGetIntegerv(GL_VIEWPORT, savedViewport);
    if (framebuffer == 0) {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, picture.windowFramebuffer);
        // The picture sits in the middle of the window with bars above and below:
        // (0, 135, 1920, 810) in a 1920 x 1080 window.
        width = picture.renderWidth;
        height = picture.renderHeight;
        glViewport(0, picture.letterboxY(), width, height);
        return true;
    }
    // A framebuffer known only by name: its size is that of colour attachment 0.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    GLint texture = 0;
    gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &texture);
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glBindTexture(GL_TEXTURE_2D, 0);
    glViewport(0, 0, width, height);
    return true;
}

void FramebufferScope::leave() {
    glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(savedFramebuffer));
}

}  // namespace vantrel
