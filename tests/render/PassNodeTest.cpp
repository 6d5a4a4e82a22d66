// Full-screen pass nodes: their own targets, named framebuffers, blending and the window.
#include <gtest/gtest.h>

#include <vector>

#include "graph/DemoGraph.h"
#include "render/BlendPassNode.h"
#include "render/FramebufferPassNode.h"
#include "render/RenderTarget.h"
#include "render/RenderTargetNode.h"
#include "render/ShaderPassNode.h"
#include "render/ShaderProgramTable.h"
#include "tests/graph/GraphFixture.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/HeadlessGl.h"

namespace vantrel {
namespace {

using testing::link;
using testing::setConstant;
using testing::setIntConstant;

// Draws its colour (location 5) on the left half only, and its pixel size and frame
// index into a second output: what a pass gave it shows in the picture.
constexpr const char* ProbeFragment =
    "#version 430\n"
    "layout(location = 1000) uniform vec2 pixelSize;\n"
    "layout(location = 100) uniform int frameIndex;\n"
    "layout(location = 5) uniform vec4 colour = vec4(0.5, 0.25, 0.125, 0.5);\n"
    "in vec2 texcoord;\n"
    "layout(location = 0) out vec4 out0;\n"
    "layout(location = 1) out vec4 out1;\n"
    "void main() {\n"
    "    if (texcoord.x > 0.5) discard;\n"
    "    out0 = colour;\n"
    "    out1 = vec4(pixelSize * 1000.0, float(frameIndex), 1.0);\n"
    "}\n";
// The fixture's ProgramOverride puts the probe in place of program 9, so passes that are given
// index 9 run the probe.
constexpr int32_t ProbeIndex = 9;  // the probe runs under program 9's tables
// These values match the default of the probe's colour uniform, because no test sets that uniform.
const test::Rgba ProbeColour = {0.5f, 0.25f, 0.125f, 0.5f};

GLint integer(GLenum what) {
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}

// Compares all four channels with EXPECT_FLOAT_EQ, which allows a few units in the last place, and
// names the check and the pixel in each failure.
void expectPixel(const std::vector<float>& image, int32_t width, int32_t x, int32_t y, test::Rgba expected,
                 const char* what) {
    const test::Rgba p = test::pixelAt(image, width, x, y);
    EXPECT_FLOAT_EQ(p.r, expected.r) << what << " at " << x << ", " << y;
    EXPECT_FLOAT_EQ(p.g, expected.g) << what << " at " << x << ", " << y;
    EXPECT_FLOAT_EQ(p.b, expected.b) << what << " at " << x << ", " << y;
    EXPECT_FLOAT_EQ(p.a, expected.a) << what << " at " << x << ", " << y;
}

// What every node leaves between nodes.
void expectQuietState() {
    // Checks that no program is current and that blending and depth testing are off.
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

// Setup builds things in order: program tables, a 64 x 27 context, the graph with its picture size
// and uniforms, then the probe compiled and swapped in as program 9.
class PassNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::programGraph();
        ASSERT_TRUE(test::useHeadlessGl(64, 27));
        graph_ = new DemoGraph;
        graph_->setPictureSize(64, 27, 27);
        test::copyProgramUniforms(*graph_);
        probe_ = test::compileTestProgram(test::fullScreenVertexSource(), ProbeFragment);
        ASSERT_NE(probe_, 0u);
        override_ = new test::ProgramOverride(*graph_, ProbeIndex, probe_);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, 64, 27);
    }
    // The override was built from *graph_, so it is deleted before the graph, and the probe
    // program is deleted after both.
    void TearDown() override {
        delete override_;
        delete graph_;
        gl.glDeleteProgram(probe_);
        test::quietTextureUnits();
    }

    // Adds a shader pass whose input 0 is a program index and inputs 1 and 2 are the target width
    // and height. All of its outputs get outputKind, and it is not executed. The downcast holds
    // only if addNode builds a ShaderPassNode for this type.
    ShaderPassNode& shaderPass(int32_t program, int32_t width, int32_t height, int32_t outputs,
                               int32_t outputKind = KindTexture2D) {
        Node* node = testing::addNode(*graph_, NodeType::ShaderPass, 3, outputs, outputKind);
        setIntConstant(node, 0, program, KindProgram);
        setIntConstant(node, 1, width);
        setIntConstant(node, 2, height);
        return static_cast<ShaderPassNode&>(*node);
    }

    // A render target node of width x height with one texture (and depth), executed.
    Node& renderTarget(int32_t width, int32_t height, bool depth) {
        Node* node = testing::addNode(*graph_, NodeType::RenderTarget, 4, 3, KindInteger);
        node->outputs[0].kind = KindFramebuffer;
        setIntConstant(node, 0, width);
        setIntConstant(node, 1, height);
        setIntConstant(node, 2, 1);
        setIntConstant(node, 3, depth ? 1 : 0);
        node->execute();
        return *node;
    }

    int32_t indexOf(const Node& node) const {
        for (int32_t i = 0; i < graph_->nodeCount(); ++i) {
            if (graph_->nodes[i] == &node) return i;
        }
        return -1;
    }

    DemoGraph* graph_ = nullptr;
    GLuint probe_ = 0;
    test::ProgramOverride* override_ = nullptr;
};

// With frame counter 5, the probe fills the left half of the 8 x 4 target with its colour, and the
// right half keeps the green of a new target. The second texture holds 1000 / 8 = 125, 1000 / 4 =
// 250 and 5.
TEST_F(PassNodeTest, ShaderPassDrawsIntoItsOwnGreenStartedTargetAndPublishesItsTextures) {
    ShaderPassNode& node = shaderPass(ProbeIndex, 8, 4, 2);
    graph_->FrameCounter = 5;
    node.execute();
    const GLuint colour = static_cast<GLuint>(node.outputInt(0));
    const GLuint analysis = static_cast<GLuint>(node.outputInt(1));
    ASSERT_NE(colour, 0u);
    ASSERT_NE(analysis, colour);
    const std::vector<float> image = test::readTexture(colour);
    expectPixel(image, 8, 1, 1, ProbeColour, "drawn half");
    expectPixel(image, 8, 6, 2, {0, 1, 0, 1}, "the green clear of a new target");
    expectPixel(test::readTexture(analysis), 8, 0, 0, {1000.0f / 8, 1000.0f / 4, 5, 1},
                "pixel size of the target and the frame counter");
    expectQuietState();
    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), 0);

    // Unchanged inputs keep the target; the green of the right half is gone after a
    // later draw only where the program draws.
    node.execute();
    // Running again with the same inputs keeps the same texture name, so the target was not
    // rebuilt.
    EXPECT_EQ(static_cast<GLuint>(node.outputInt(0)), colour);
}

// Changing input 2 to 6 must delete the old texture and build an 8 x 6 target. On its top row, 5,
// the left pixel is drawn and the right pixel is still green.
TEST_F(PassNodeTest, HeightChangeReplacesTheTargetWithANewGreenOne) {
    ShaderPassNode& node = shaderPass(ProbeIndex, 8, 4, 1);
    node.execute();
    const GLuint before = static_cast<GLuint>(node.outputInt(0));
    setIntConstant(&node, 2, 6);
    node.execute();
    const GLuint after = static_cast<GLuint>(node.outputInt(0));
    EXPECT_NE(after, before) << "a new texture name";
    EXPECT_FALSE(glIsTexture(before)) << "the old target is gone";
    int32_t width = 0, height = 0;
    test::textureSize(after, 0, width, height);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 6);
    const std::vector<float> image = test::readTexture(after);
    expectPixel(image, 8, 1, 5, ProbeColour, "first picture");
    expectPixel(image, 8, 7, 5, {0, 1, 0, 1}, "over a green clear");
}

// Float outputs publish no texture name, so output 0 stays 0, but the node's own target still
// holds the drawn colour.
TEST_F(PassNodeTest, ShaderPassWithoutTextureOutputsStillDraws) {
    ShaderPassNode& node = shaderPass(ProbeIndex, 8, 4, 1, KindFloat);
    node.execute();
    EXPECT_EQ(node.outputInt(0), 0) << "nothing published";
    ASSERT_NE(node.target, nullptr);
    expectPixel(test::readTexture(node.target->texture(0)), 8, 0, 0, ProbeColour, "drawn");
}

// A program index of -1 gives black with alpha 1 on both halves, with no green and no probe
// colour.
TEST_F(PassNodeTest, NegativeProgramClearsTheTargetBlack) {
    ShaderPassNode& node = shaderPass(-1, 8, 4, 1);
    node.execute();
    const std::vector<float> image = test::readTexture(static_cast<GLuint>(node.outputInt(0)));
    expectPixel(image, 8, 0, 0, {0, 0, 0, 1}, "left");
    expectPixel(image, 8, 7, 3, {0, 0, 0, 1}, "right");
    expectQuietState();
}

// Additive blending adds alpha times the colour and ignores depth: 0.25 + 0.5 * 0.5 = 0.5 for red
// and 1 + 0.5 * 0.5 = 1.25 for alpha. Without blending, the depth test decides between overwriting
// and leaving the pixel alone.
TEST_F(PassNodeTest, BlendFlagAddsIgnoringDepthOrOverwritesWithDepthTest) {
    struct Case {
        int32_t blend;
        double clearDepth;
        test::Rgba expected;
        const char* why;
    };
    const test::Rgba before = {0.25f, 0.25f, 0.25f, 1.0f};
    const Case cases[] = {
        // 0.25 + 0.5 * (0.5, 0.25, 0.125, 0.5): alpha times colour added.
        {1, 0.25, {0.5f, 0.375f, 0.3125f, 1.25f}, "additive, in front of nearer depth"},
        {0, 1.0, ProbeColour, "overwrites where the depth test passes"},
        {0, 0.25, before, "the triangle at depth 0.5 fails against 0.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case makes a new target, so draws from earlier cases cannot leak into the picture
        // being checked.
        Node& target = renderTarget(8, 4, true);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target.outputInt(0)));
        glClearColor(before.r, before.g, before.b, before.a);
        glClearDepth(c.clearDepth);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);

        Node* node = testing::addNode(*graph_, NodeType::BlendPass, 3, 1, KindFramebuffer);
        setIntConstant(node, 0, ProbeIndex, KindProgram);
        setIntConstant(node, 1, c.blend);
        link(node, 2, indexOf(target), 0, KindFramebuffer);
        node->execute();
        expectQuietState();
        EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), 0) << "the scope restores the binding";

        auto* owner = static_cast<RenderTargetNode*>(&target);
        const std::vector<float> image = test::readTexture(owner->target->texture(0));
        expectPixel(image, 8, 1, 1, c.expected, "drawn half");
        expectPixel(image, 8, 6, 1, before, "discarded half");
    }
}

// The picture is centred vertically: (40 - 20) / 2 = 10 rows of bar give rows 10 to 29, and (1080
// - 810) / 2 = 135 give rows 135 to 944. The probe must also receive 1 / width and 1 / height of
// the picture, not of the window.
TEST_F(PassNodeTest, WindowPassIsLetterboxedWithThePictureSize) {
    struct Case {
        int32_t renderWidth, renderHeight, windowHeight;
        int32_t firstRow, lastRow;  // rows the picture covers in the window
        const char* why;
    };
    const Case cases[] = {
        {64, 20, 40, 10, 29, "a 64 x 20 picture has 10-row bars in a 40-row window"},
        {1920, 810, 1080, 135, 944, "the production's 1920 x 810 in 1920 x 1080"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const int32_t windowWidth = 64;  // only the left part of a wide picture is read back
        ASSERT_TRUE(test::useHeadlessGl(windowWidth, c.windowHeight));
        graph_->setPictureSize(c.renderWidth, c.renderHeight, c.windowHeight);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, windowWidth, c.windowHeight);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

        Node* node = testing::addNode(*graph_, NodeType::FramebufferPass, 2, 1, KindFramebuffer);
        setIntConstant(node, 0, ProbeIndex, KindProgram);
        // Input 1 is set directly to system output 0, which stands for the window.
        node->inputs[1] = {SystemSource, 0, KindFramebuffer};  // the window
        node->execute();
        expectQuietState();
        EXPECT_EQ(test::uniformFloats(probe_, 1000, 2),
                  (std::vector<float>{1.0f / c.renderWidth, 1.0f / c.renderHeight}));
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[3], c.windowHeight) << "the viewport is restored";

        const std::vector<uint8_t> pixels = test::readPixels(0, 0, windowWidth, c.windowHeight);
        // Tests the 8-bit blue channel at column 2, which lies in the probe's drawn left half. The
        // probe's blue of 0.125 never reaches 255, so only the bars read as blue.
        auto blue = [&](int32_t y) { return pixels[(static_cast<size_t>(y) * windowWidth + 2) * 4 + 2] == 255; };
        EXPECT_TRUE(blue(c.firstRow - 1)) << "bar below";
        EXPECT_FALSE(blue(c.firstRow)) << "first picture row";
        EXPECT_FALSE(blue(c.lastRow)) << "last picture row";
        EXPECT_TRUE(blue(c.lastRow + 1)) << "bar above";
    }
    // Puts back the fixture's 64 x 27 context for the rest of the test.
    ASSERT_TRUE(test::useHeadlessGl(64, 27));
}

// The target is filled blue first. A constant name, a linked -1 and a negative program must all
// leave pixel (1, 1) blue, and only the linked, valid run draws the probe colour.
TEST_F(PassNodeTest, FramebufferPassNeedsALinkedFramebufferOtherThanMinusOne) {
    Node& target = renderTarget(8, 4, false);
    auto* owner = static_cast<RenderTargetNode*>(&target);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target.outputInt(0)));
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // The target's name as a plain constant is refused.
    Node* constant = testing::addNode(*graph_, NodeType::FramebufferPass, 2, 1, KindFramebuffer);
    setIntConstant(constant, 0, ProbeIndex, KindProgram);
    setIntConstant(constant, 1, target.outputInt(0), KindFramebuffer);
    constant->execute();
    // A linked -1 (a render target node with invalid sizes) is declined.
    Node& invalid = renderTarget(0, 4, false);
    ASSERT_EQ(invalid.outputInt(0), -1);
    Node* declined = testing::addNode(*graph_, NodeType::FramebufferPass, 2, 1, KindFramebuffer);
    setIntConstant(declined, 0, ProbeIndex, KindProgram);
    link(declined, 1, indexOf(invalid), 0, KindFramebuffer);
    declined->execute();
    // A negative program binds and restores the framebuffer without drawing.
    Node* noProgram = testing::addNode(*graph_, NodeType::FramebufferPass, 2, 1, KindFramebuffer);
    setIntConstant(noProgram, 0, -1, KindProgram);
    link(noProgram, 1, indexOf(target), 0, KindFramebuffer);
    noProgram->execute();
    expectPixel(test::readTexture(owner->target->texture(0)), 8, 1, 1, {0, 0, 1, 1}, "untouched");

    Node* linked = testing::addNode(*graph_, NodeType::FramebufferPass, 2, 1, KindFramebuffer);
    setIntConstant(linked, 0, ProbeIndex, KindProgram);
    link(linked, 1, indexOf(target), 0, KindFramebuffer);
    linked->execute();
    expectPixel(test::readTexture(owner->target->texture(0)), 8, 1, 1, ProbeColour, "drawn once linked");
    expectQuietState();
}

}  // namespace
}  // namespace vantrel
