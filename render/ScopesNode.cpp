/*
 * Renders the scopes into a fixed 924 x 256 render target. After a black clear it binds the
 * program's inputs, sets the pass and point-count uniforms, and draws the requested number of
 * points additively. It then draws white graticule lines with fixed-function calls. The node's
 * texture outputs get the target's colour textures, and the program's resources are unbound at the
 * end.
 */
#include "render/ScopesNode.h"

#include <cmath>

#include "gl/GlFunctionTable.h"
#include "graph/DemoGraph.h"
#include "render/PassUniforms.h"
#include "render/ProgramInputBinding.h"
#include "render/RenderTarget.h"
#include "render/ShaderProgramTable.h"

namespace vantrel {

namespace {

constexpr int32_t ScopesWidth = 924;
constexpr int32_t ScopesHeight = 256;

// An ellipse of 360 vertices around the vectorscope centre (0.82, 0.5).
void drawRing(float radiusX, float radiusY) {
    glBegin(GL_LINE_LOOP);
    for (int32_t i = 0; i < 360; ++i) {
        // The constant is 2π as a float, so 360 one-degree steps close the loop.
        const float theta = static_cast<float>(i) * 6.2831855f / 360.0f;
        glVertex2f(0.82f + radiusX * std::sin(theta), 0.5f + radiusY * std::cos(theta));
    }
    glEnd();
}

// Lines of the waveform's 10 % and 90 % levels and the vectorscope's rings and axes,
// in target coordinates 0..1.
void drawGraticule() {
    glDisable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glPushMatrix();
    // Scaling by 2 and then shifting by -0.5 maps v to 2v - 1, turning 0..1 into -1..1, so the
    // lines can be written in target coordinates.
    glScalef(2.0f, 2.0f, 1.0f);
    glTranslatef(-0.5f, -0.5f, 0.0f);
    glBegin(GL_LINES);
    glVertex2f(0.0f, 0.1f);
    glVertex2f(0.64f, 0.1f);
    glVertex2f(0.0f, 0.9f);
    glVertex2f(0.64f, 0.9f);
    glEnd();
    drawRing(0.18f, 0.5f);
    drawRing(0.135f, 0.375f);  // 75 % of the outer ring
    glBegin(GL_LINES);
    // Both axes pass through the ring centre, since each pair of end points averages to (0.82,
    // 0.5).
    glVertex2f(0.6985f, 0.1315f);
    glVertex2f(0.9415f, 0.8685f);
    glEnd();
    glBegin(GL_LINES);
    glVertex2f(0.98344f, 0.2785f);
    glVertex2f(0.65656f, 0.7215f);
    glEnd();
    glPopMatrix();
    glEnable(GL_TEXTURE_2D);
}

}  // namespace

void ScopesNode::execute() {
    if (graph->withoutGpu) return;
    const int32_t program = programIndex();
    const int32_t points = inputInt(pointCountParameter());
    const int32_t count =
        outputCount < RenderTarget::MaxColourTextures ? outputCount : RenderTarget::MaxColourTextures;

    // The size is fixed, so after the first run the target is rebuilt only when the output count
    // changes.
    ensureTarget(ScopesWidth, ScopesHeight, count, false);

    target->begin();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (program >= 0) {
        bindProgramInputs(*this, false);
        setPassUniforms(*graph, program, ScopesWidth, ScopesHeight);
        if (hasActiveUniform(*graph, program, NumSamplesLocation)) {
            gl.glUniform1f(NumSamplesLocation, static_cast<float>(points));
        }
        // Points add up at half opacity (the program writes alpha 0.5).
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_PROGRAM_POINT_SIZE);
        glDrawArrays(GL_POINTS, 0, points);
        glDisable(GL_BLEND);
        // The program is released first so that the graticule uses the fixed-function white
        // colour.
        gl.glUseProgram(0);
        drawGraticule();
    } else {
        // Red marks a missing program.
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    target->end();

    publishTargetTextures(*this, *target);
    // The unbind runs only when the bind did, so a missing program leaves every binding unit
    // untouched.
    if (program >= 0) {
        bindProgramInputs(*this, true);
        gl.glUseProgram(0);
    }
}

}  // namespace vantrel
