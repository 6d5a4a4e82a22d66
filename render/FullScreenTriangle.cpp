/*
 * Keeps one empty vertex array bound and draws the attributeless three-vertex triangle that covers
 * the viewport.
 */
#include "render/FullScreenTriangle.h"

#include "gl/GlFunctionTable.h"

namespace vantrel {

void bindEmptyVertexArray() {
    GLuint vertexArray = 0;
    gl.glGenVertexArrays(1, &vertexArray);
    gl.glBindVertexArray(vertexArray);
}

void drawFullScreenTriangle() {
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 3);
}

}  // namespace vantrel
