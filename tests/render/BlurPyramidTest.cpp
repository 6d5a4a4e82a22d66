/*
 * Tests BlurPyramidNode by swapping program 6 for CountingBlur, which adds 1 to the red it reads
 * and writes pass, level and 1 / pixelSize.x into green, blue and alpha. Reading a level back
 * therefore shows how many passes led to it, which pass wrote it last and what pixel size it was
 * drawn with. Each test clears a source target to red 10 and adds a BlurPyramid node whose four
 * int inputs are program, width, height and source texture. It then executes the node and reads
 * its output texture. SetUp needs the headless GL context before compiling; TearDown releases the
 * override, graph and program, then quiets the texture units.
 */
#include "render/BlurPyramidNode.h"

#include <gtest/gtest.h>

#include <vector>

#include "graph/DemoGraph.h"
#include "render/RenderTarget.h"
#include "render/ShaderProgramTable.h"
#include "tests/graph/GraphFixture.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/HeadlessGl.h"

namespace vantrel {
namespace {

using testing::setIntConstant;

// Adds 1 to what it reads at the level the pass reads (the level below for horizontal
// passes, the current one for vertical passes), and records pass, level and the width
// its pixel size describes.
constexpr const char* CountingBlur =
    "#version 430\n"
    "layout(binding = 0) uniform sampler2D inColor;\n"
    "layout(location = 1000) uniform vec2 pixelSize;\n"
    "layout(location = 750) uniform int level;\n"
    "layout(location = 751) uniform int pass;\n"
    "in vec2 texcoord;\n"
    "layout(location = 0) out vec4 outColor;\n"
    "void main() {\n"
    "    int sourceLevel = max(level - (1 - pass), 0);\n"
    "    float previous = textureLod(inColor, texcoord, float(sourceLevel)).r;\n"
    "    outColor = vec4(previous + 1.0, float(pass), float(level), 1.0 / pixelSize.x);\n"
    "}\n";

class BlurPyramidTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::programGraph();
        // The context must exist before the graph is built and the program compiled; a failed
        // ASSERT here ends SetUp before any of them is created.
        ASSERT_TRUE(test::useHeadlessGl(64, 27));
        graph_ = new DemoGraph;
        blur_ = test::compileTestProgram(test::fullScreenVertexSource(), CountingBlur);
        ASSERT_NE(blur_, 0u);
        // From here on, program slot 6 of the graph draws with the counting shader; TearDown
        // deletes the override before the graph it was given.
        override_ = new test::ProgramOverride(*graph_, 6, blur_);
    }
    void TearDown() override {
        delete override_;
        delete graph_;
        gl.glDeleteProgram(blur_);
        test::quietTextureUnits();
    }

    // A source picture of width x height holding 10 in red.
    RenderTarget* source(int32_t width, int32_t height) {
        auto* picture = new RenderTarget(width, height, 1, false);
        picture->begin();
        // Red 10 is the base that each counting pass adds 1 to, so a level's red tells how many
        // passes led to it.
        glClearColor(10.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        picture->end();
        return picture;
    }

    BlurPyramidNode& pyramid(int32_t program, uint32_t width, uint32_t height, GLuint picture) {
        // Four int inputs (program, width, height, source texture) and one texture output, filled
        // in by the calls below.
        Node* node = testing::addNode(*graph_, NodeType::BlurPyramid, 4, 1, KindTexture2D);
        setIntConstant(node, 0, program, KindProgram);
        setIntConstant(node, 1, static_cast<int32_t>(width));
        setIntConstant(node, 2, static_cast<int32_t>(height));
        setIntConstant(node, 3, static_cast<int32_t>(picture), KindTexture2D);
        return static_cast<BlurPyramidNode&>(*node);
    }

    DemoGraph* graph_ = nullptr;
    GLuint blur_ = 0;
    test::ProgramOverride* override_ = nullptr;
};

TEST_F(BlurPyramidTest, LevelsHalveDownToOnePixelAndStopThere) {
    struct Case {
        int32_t width, height;
        std::vector<int32_t> levelWidths;
        const char* why;
    };
    const Case cases[] = {
        {1, 1, {1}, "a single pixel makes one level, both passes"},
        {4, 2, {4, 2, 1}, "4 x 2, 2 x 1, 1 x 1, then stop"},
        {20, 3, {20, 10, 5, 2, 1}, "heights held at 1 while the widths halve"},
        {256, 2, {256, 128, 64, 32, 16, 8, 4, 2}, "eight levels at most"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RenderTarget* picture = source(c.width, c.height);
        BlurPyramidNode& node = pyramid(6, c.width, c.height, picture->texture(0));
        node.execute();
        const GLuint output = static_cast<GLuint>(node.outputInt(0));
        ASSERT_EQ(output, node.target->texture(0)) << "the first target holds the pyramid";
        // Uniform 750 still holds the level of the last draw: for 4 x 2 the levels are 0, 1 and 2,
        // so it reads 2.
        EXPECT_EQ(test::uniformInt(blur_, 750), static_cast<int32_t>(c.levelWidths.size()) - 1) << "last level drawn";
        for (size_t level = 0; level < c.levelWidths.size(); ++level) {
            // Two passes per level, each adding 1 to what the one before wrote: the
            // horizontal pass reads the level below of the first target (the source
            // picture for level 0), the vertical pass that level of the second target.
            const std::vector<float> image = test::readTexture(output, static_cast<int32_t>(level));
            ASSERT_FALSE(image.empty());
            const test::Rgba p = test::pixelAt(image, 1, 0, 0);
            // Level 0: the horizontal pass reads the source 10 and writes 11, the vertical pass
            // reads 11 and writes 12; level 1 horizontal reads that 12 and writes 13, vertical
            // writes 14. In general that is 10 + 2 (L + 1).
            EXPECT_EQ(p.r, 10.0f + 2.0f * (level + 1)) << "level " << level;
            EXPECT_EQ(p.g, 1.0f) << "a vertical pass wrote level " << level << " of the first target";
            EXPECT_EQ(p.b, static_cast<float>(level));
            // Alpha is 1 / pixelSize.x, the width the pass was drawn at: for 20 x 3, level 3 gives
            // 20 >> 3 = 2.
            EXPECT_EQ(p.a, static_cast<float>(c.levelWidths[level])) << "pixel size of level " << level;
        }
        // Level 0 keeps the full source size, four floats per pixel.
        EXPECT_EQ(test::readTexture(output, 0).size(), static_cast<size_t>(c.width) * c.height * 4);
        GLint current = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        // The node must leave no program bound after it runs.
        EXPECT_EQ(current, 0);
        delete picture;
    }
}

// Running again at the same size reuses the targets and keeps the output name; changing the width
// input (input 1) from 8 to 4 rebuilds them under a new name.
TEST_F(BlurPyramidTest, OutputNameHoldsAcrossFramesUntilTheSizeChanges) {
    RenderTarget* picture = source(8, 4);
    BlurPyramidNode& node = pyramid(6, 8, 4, picture->texture(0));
    node.execute();
    const int32_t first = node.outputInt(0);
    node.execute();
    EXPECT_EQ(node.outputInt(0), first);
    setIntConstant(&node, 1, 4);
    node.execute();
    EXPECT_NE(node.outputInt(0), first);
    // The first output name no longer names a texture once the targets are rebuilt.
    EXPECT_FALSE(glIsTexture(static_cast<GLuint>(first))) << "both old targets are gone";
    delete picture;
}

// With program -1 nothing is drawn, so the output keeps the 12345 set before execute, yet both
// targets and their mip chains are still created.
TEST_F(BlurPyramidTest, NegativeProgramMakesTargetsButLeavesTheOutput) {
    RenderTarget* picture = source(8, 4);
    BlurPyramidNode& node = pyramid(-1, 8, 4, picture->texture(0));
    node.setOutputInt(0, 12345);
    node.execute();
    EXPECT_EQ(node.outputInt(0), 12345);
    ASSERT_NE(node.target, nullptr);
    ASSERT_NE(node.secondTarget, nullptr);
    int32_t width = 0, height = 0;
    test::textureSize(node.target->texture(0), 3, width, height);
    EXPECT_EQ(width, 1) << "the whole mip chain is allocated: 8 x 4 has level 3 of 1 x 1";
    EXPECT_EQ(height, 1);
    delete picture;
}

}  // namespace
}  // namespace vantrel
