/*
 * Tests rebuildProgram, which compiles and links new stages for one program index and swaps the
 * result into ShaderPrograms only when both steps succeed. Otherwise the previous program stays,
 * and the result reports the failing stage, a link failure or a bad index in its log. The cases
 * run in order against index 6, so each starts from whatever the previous case left. Every case
 * draws the index to check which colour it now produces. SetUp empties that entry, and TearDown
 * deletes whatever the test built before putting the original name back.
 */
#include "render/ProgramRebuild.h"

#include <gtest/gtest.h>

#include <string>

#include "graph/DemoGraph.h"
#include "render/FullScreenTriangle.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/HeadlessGl.h"

namespace vantrel {
namespace {

constexpr int32_t Program = 6;
constexpr int32_t Size = 8;

// A fragment stage that fills the picture with `colour` and reads a defaulted uniform at
// location 7 (so that it is active).
std::string flatFragment(const char* colour) {
    // The colour is multiplied by gain, which defaults to 1.0, so the colour is unchanged but
    // location 7 is read and stays active.
    return std::string("#version 430\nlayout(location = 7) uniform float gain = 1.0;\nout vec4 outColor;\n"
                       "void main() { outColor = vec4(") +
           colour + ") * gain; }\n";
}

// The middle pixel after drawing the program at index `Program` over the window.
test::Rgba drawn() {
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, Size, Size);
    // Clears to transparent black so that a missing draw cannot match any expected colour.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    gl.glUseProgram(programName(Program));
    drawFullScreenTriangle();
    gl.glUseProgram(0);
    // Size / 2 = 4, so this reads pixel (4, 4) of the 8 x 8 window.
    return test::pixelAt(test::readFloatPixels(0, 0, Size, Size), Size, Size / 2, Size / 2);
}

class ProgramRebuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::useHeadlessGl(Size, Size));
        bindEmptyVertexArray();
        previous_ = ShaderPrograms.names[Program];
        // Starts from an empty entry, so the first case swaps in over 0.
        ShaderPrograms.names[Program] = 0;
    }
    void TearDown() override {
        // Deletes whatever program the last successful case swapped in.
        if (ShaderPrograms.names[Program] != 0) gl.glDeleteProgram(ShaderPrograms.names[Program]);
        ShaderPrograms.names[Program] = previous_;
    }
    uint32_t previous_ = 0;
    DemoGraph graph_;
};

TEST_F(ProgramRebuildTest, SwapsOnlyWhatCompilesAndLinksAndKeepsTheLastGoodProgramOtherwise) {
    const char* vertex = test::fullScreenVertexSource();
    const std::string green = flatFragment("0.0, 1.0, 0.0, 1.0");
    const std::string blue = flatFragment("0.0, 0.0, 1.0, 1.0");
    const std::string broken = "#version 430\nout vec4 outColor;\nvoid main() { outColor = notDeclared; }\n";
    const std::string noMain = "#version 430\nout vec4 outColor;\nvoid shade() { outColor = vec4(1.0); }\n";

    struct Case {
        const char* what;
        int32_t program;
        const std::string* fragment;
        bool swapped;
        int32_t failedStage;
        bool linkFailed;
        const char* inLog;       // "" for no requirement
        test::Rgba afterwards;  // the colour the index draws after the call
    };
    const Case cases[] = {
        {"a first good build", Program, &green, true, -1, false, "", {0, 1, 0, 1}},
        {"a stage that does not compile", Program, &broken, false, 1, false, "stage 1:", {0, 1, 0, 1}},
        {"stages that do not link", Program, &noMain, false, -1, true, "link:", {0, 1, 0, 1}},
        {"an index beyond the programs", ProgramCount, &blue, false, -1, false, "no program 18", {0, 1, 0, 1}},
        {"the next good build", Program, &blue, true, -1, false, "", {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Captured on each pass, so a failed case must leave the name from the case before.
        const uint32_t before = programName(Program);
        const ShaderStage stages[] = {{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, c.fragment->c_str()}};
        const ProgramRebuildResult result = rebuildProgram(graph_, c.program, stages, 2);
        EXPECT_EQ(result.swapped, c.swapped) << result.log;
        EXPECT_EQ(result.failedStage, c.failedStage) << result.log;
        EXPECT_EQ(result.linkFailed, c.linkFailed) << result.log;
        // find("") returns 0, so an empty inLog always passes.
        EXPECT_NE(result.log.find(c.inLog), std::string::npos) << result.log;
        if (c.swapped) {
            EXPECT_NE(programName(Program), before);
            EXPECT_NE(programName(Program), 0u);
            EXPECT_TRUE(hasActiveUniform(graph_, Program, 7)) << "the new program's uniforms are recorded";
        } else {
            EXPECT_EQ(programName(Program), before) << "the last good program stays";
        }
        GLint current = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        EXPECT_EQ(current, 0) << "no program left current";
        const test::Rgba pixel = drawn();
        EXPECT_FLOAT_EQ(pixel.r, c.afterwards.r);
        EXPECT_FLOAT_EQ(pixel.g, c.afterwards.g);
        EXPECT_FLOAT_EQ(pixel.b, c.afterwards.b);
    }
}

}  // namespace
}  // namespace vantrel
