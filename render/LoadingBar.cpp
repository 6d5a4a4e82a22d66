#include "render/LoadingBar.h"

#include "gl/GlFunctionTable.h"

namespace vantrel {

void drawLoadingBar(int32_t program) {
    gl.glUseProgram(0);
    glPushMatrix();
    // 18 units of 0.0783 make 1.41 of the 2-unit-wide screen; one unit high is 0.1.
    glScalef(0.07833333f, 0.1f, 1.0f);
    glBegin(GL_LINE_LOOP);
    glVertex2f(-9.0f, 0.0f);
    glVertex2f(9.0f, 0.0f);
    glVertex2f(9.0f, 1.0f);
    glVertex2f(-9.0f, 1.0f);
    glEnd();
    glRecti(-9, 0, program - 9, 1);
    glPopMatrix();
}

}  // namespace vantrel
