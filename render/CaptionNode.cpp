#include "render/CaptionNode.h"

#include "gl/Gl.h"
#include "gl/GlFunctionTable.h"
#include "graph/DemoGraph.h"
#include "render/CaptionFont.h"

namespace vantrel {

// The outline passes are half transparent whatever the caption's colour.
constexpr float OutlineAlpha = 0.5f;
constexpr float WideOutlineWidth = 3.0f;    // pixels
constexpr float NarrowOutlineWidth = 2.0f;  // pixels
// Line pitch in heights of the ink of 'M' (the product is taken in single precision).
constexpr float LineSpacing = 1.3f;

void drawCaptionText(const char* text, bool centred, float red, float green, float blue) {
    // A null text, or no font (none created, or the lists failed): nothing to draw.
    if (text == nullptr || captionFont.polygonBase == 0 || captionFont.outlineBase == 0) return;
    const GlyphMetrics* metrics = captionFont.metrics;
    const float lineStep = -(LineSpacing * metrics['M'].blackBoxY);

    glPushMatrix();
    glPushAttrib(GL_LIST_BIT);
    const char* lineStart = text;
    GLsizei count = 0;  // characters of the current line
    float width = 0;    // sum of their advances, em units
    for (const char* c = text;; ++c) {
        if (*c != '\n' && *c != 0) {
            width += metrics[static_cast<unsigned char>(*c)].cellIncX;
            ++count;
            continue;
        }
        // A newline or the terminating NUL ends the line, an empty one too.
        glPushMatrix();
        if (centred) glTranslatef(-0.5f * width, 0, 0);

        glListBase(captionFont.outlineBase);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(red, green, blue, OutlineAlpha);
        glPushMatrix();
        glLineWidth(WideOutlineWidth);
        glCallLists(count, GL_UNSIGNED_BYTE, lineStart);
        glPopMatrix();
        glPushMatrix();
        glLineWidth(NarrowOutlineWidth);
        glCallLists(count, GL_UNSIGNED_BYTE, lineStart);
        glPopMatrix();

        glPushMatrix();
        glListBase(captionFont.polygonBase);
        glDisable(GL_BLEND);
        glDisable(GL_LINE_SMOOTH);
        glColor4f(red, green, blue, 1.0f);
        glCallLists(count, GL_UNSIGNED_BYTE, lineStart);
        glPopMatrix();

        glPopMatrix();
        glTranslatef(0, lineStep, 0);
        if (*c == 0) break;
        lineStart = c + 1;
        count = 0;
        width = 0;
    }
    glLineWidth(1.0f);
    glPopAttrib();
    glPopMatrix();
}

void CaptionNode::execute() {
    if (graph->withoutGpu) return;
    if (!isInputLinked(-1)) return;
    int32_t width = 0, height = 0;
    if (!scope.enter(inputInt(-1), graph->picture, width, height)) return;

    // Glyph units to normalised device coordinates: x spans the width, y is scaled by the
    // aspect ratio so glyphs keep their shape; the position is a fraction of the width.
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const float matrix[16] = {
        inputFloat(0), aspect * inputFloat(1), 0, 0,  //
        inputFloat(2), aspect * inputFloat(3), 0, 0,  //
        0, 0, 0, 0,                                   //
        2 * inputFloat(4) - 1, 2 * aspect * inputFloat(5) - 1, 0, 1,
    };
    // Modelview is the current matrix and the projection is the identity throughout.
    glPushMatrix();
    glLoadMatrixf(matrix);
    gl.glUseProgram(0);
    glDisable(GL_TEXTURE_2D);
    drawCaptionText(text, inputFloat(9) > 0.5f, inputFloat(6), inputFloat(7), inputFloat(8));
    glEnable(GL_TEXTURE_2D);
    glPopMatrix();
    scope.leave();
}

}  // namespace vantrel
