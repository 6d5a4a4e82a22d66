/*
 * Exercises the scopes node, which renders a 924 x 256 image of a source picture: a waveform
 * parade on the left, a vectorscope on the right and a graticule of white lines over both. SetUp
 * gives each test a fresh graph and a 16 x 16 picture cleared to opaque black, so every scope
 * shows a uniformly black source. Most tests build one node through scopes(), execute it and read
 * its first output texture back as RGBA floats. One test skips the node and draws the vectorscope
 * points with program 0 directly, and the last test checks that the node's render target follows
 * its output count.
 */
#include "render/ScopesNode.h"

#include <gtest/gtest.h>

#include <vector>

#include "graph/DemoGraph.h"
#include "render/ProgramInputBinding.h"
#include "render/RenderTarget.h"
#include "render/ShaderProgramTable.h"
#include "tests/graph/GraphFixture.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/HeadlessGl.h"

namespace vantrel {
namespace {

using testing::setConstant;
using testing::setIntConstant;

// Size of the scopes image; pixelAt indexes rows of Width pixels, so this must match the node's
// output, which the first test asserts.
constexpr int32_t Width = 924, Height = 256;

bool isBlack(const test::Rgba& p) { return p.r == 0.0f && p.g == 0.0f && p.b == 0.0f; }
bool isWhite(const test::Rgba& p) { return p.r == 1.0f && p.g == 1.0f && p.b == 1.0f; }

// Looks for pure white in the 3 x 3 block centred on (x, y), so a check allows a line to be
// rasterised one pixel off; every call here passes a point at least one pixel inside the image, so
// the neighbours stay in range.
bool anyWhiteNear(const std::vector<float>& image, int32_t x, int32_t y) {
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            if (isWhite(test::pixelAt(image, Width, x + dx, y + dy))) return true;
        }
    }
    return false;
}

class ScopesTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::programGraph();
        ASSERT_TRUE(test::useHeadlessGl(64, 27));
        graph_ = new DemoGraph;
        test::copyProgramUniforms(*graph_);
        // A one-texture picture that the node samples through input 4; clearing it between begin()
        // and end() makes the source black for every test.
        picture_ = new RenderTarget(16, 16, 1, false);
        picture_->begin();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        picture_->end();
    }
    void TearDown() override {
        delete picture_;
        delete graph_;
        test::quietTextureUnits();
    }

    // Adds a scopes node with six inputs and `outputs` texture outputs, then fills input 0 with
    // the program index, 3 with the point count, 4 with the picture's texture name and 5 with the
    // brightness; inputs 1 and 2 stay unset. Program -1 selects no program.
    ScopesNode& scopes(int32_t program, int32_t points, int32_t outputs = 1) {
        Node* node = testing::addNode(*graph_, NodeType::Scopes, 6, outputs, KindTexture2D);
        setIntConstant(node, 0, program, KindProgram);
        setIntConstant(node, 3, points);
        setIntConstant(node, 4, static_cast<int32_t>(picture_->texture(0)), KindTexture2D);
        setConstant(node, 5, 1.0f);  // brightness
        return static_cast<ScopesNode&>(*node);
    }

    DemoGraph* graph_ = nullptr;
    RenderTarget* picture_ = nullptr;
};

// With no program the node fills its output with opaque red; the three columns on the middle row
// cover the left edge, the centre and the right edge.
TEST_F(ScopesTest, MissingProgramPaintsTheTargetRed) {
    ScopesNode& node = scopes(-1, 100);
    node.execute();
    const std::vector<float> image = test::readTexture(static_cast<GLuint>(node.outputInt(0)));
    ASSERT_EQ(image.size(), static_cast<size_t>(Width) * Height * 4) << "the scopes are 924 x 256";
    for (int32_t x : {0, 462, 923}) {
        const test::Rgba p = test::pixelAt(image, Width, x, 128);
        EXPECT_TRUE(p.r == 1.0f && p.g == 0.0f && p.b == 0.0f && p.a == 1.0f) << "column " << x;
    }
}

TEST_F(ScopesTest, NoPointsDrawOnlyTheGraticule) {
    ScopesNode& node = scopes(0, 0);
    node.execute();
    const std::vector<float> image = test::readTexture(static_cast<GLuint>(node.outputInt(0)));
    int32_t white = 0;
    for (int32_t y = 0; y < Height; ++y) {
        for (int32_t x = 0; x < Width; ++x) {
            const test::Rgba p = test::pixelAt(image, Width, x, y);
            ASSERT_TRUE(isBlack(p) || isWhite(p)) << "only white lines on black, at " << x << ", " << y;
            white += isWhite(p) ? 1 : 0;
        }
    }
    EXPECT_GT(white, 1000);
    // Waveform levels at 0.1 and 0.9 of the height (rows 25.6 and 230.4) over the left
    // 0.64 of the width (591 columns).
    EXPECT_TRUE(anyWhiteNear(image, 300, 25));
    EXPECT_TRUE(anyWhiteNear(image, 300, 230));
    // Row 128 is mid-height, between the two level lines, so no line may pass near column 300
    // there.
    EXPECT_FALSE(anyWhiteNear(image, 300, 128));
    // Column 610 lies past 0.64 * 924 = 591.36.
    EXPECT_FALSE(anyWhiteNear(image, 610, 25)) << "the level lines end at 0.64";
    // Outer vectorscope ring at 45 degrees: (0.82 + 0.18 sin, 0.5 + 0.5 cos) of the size.
    EXPECT_TRUE(anyWhiteNear(image, static_cast<int32_t>((0.82 + 0.18 * 0.7071) * Width),
                             static_cast<int32_t>((0.5 + 0.5 * 0.7071) * Height)));
    // The inner ring at 75 %.
    EXPECT_TRUE(anyWhiteNear(image, static_cast<int32_t>((0.82 + 0.135 * 0.7071) * Width),
                             static_cast<int32_t>((0.5 + 0.375 * 0.7071) * Height)));
    // After execute the node leaves no program bound and blending off, but GL_PROGRAM_POINT_SIZE
    // stays on for later draws in the same context.
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_PROGRAM_POINT_SIZE)) << "left enabled";
}

TEST_F(ScopesTest, BlackPictureParadeLiesOnTheBottomRowInThreeColours) {
    // 65536 points sample the picture once on a 256 x 256 grid.
    ScopesNode& node = scopes(0, 65536);
    node.execute();
    const std::vector<float> image = test::readTexture(static_cast<GLuint>(node.outputInt(0)));
    // Level -255/256 is window row (1 - 255/256) / 2 * 256 = 0.5: row 0. The parade's
    // thirds: red from column 0, green from 197, blue from 394, up to 591.
    struct Case {
        int32_t column;
        int32_t channel;
        const char* why;
    };
    // Columns 100, 300 and 500 fall inside the red, green and blue thirds.
    const Case cases[] = {{100, 0, "red third"}, {300, 1, "green third"}, {500, 2, "blue third"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const test::Rgba p = test::pixelAt(image, Width, c.column, 0);
        const float channels[3] = {p.r, p.g, p.b};
        EXPECT_GT(channels[c.channel], 0.0f);
        for (int32_t k = 0; k < 3; ++k) {
            if (k != c.channel) {
                // The other two channels hold 2 % of the main one, within 1e-4, so each third is
                // tinted toward its own colour.
                EXPECT_NEAR(channels[k], channels[c.channel] * 0.02f, 1e-4f);
            }
        }
        // Every sample of a black picture sits on the lowest level, so rows 1 to 19 above row 0
        // stay empty.
        for (int32_t y = 1; y < 20; ++y) EXPECT_TRUE(isBlack(test::pixelAt(image, Width, c.column, y))) << y;
    }
    EXPECT_TRUE(isBlack(test::pixelAt(image, Width, 620, 0))) << "nothing between parade and vectorscope";
}

TEST_F(ScopesTest, BlackPictureVectorscopePointIsGreyAtTheCentre) {
    // The graticule crosses the centre, so the points are drawn here without it.
    RenderTarget target(Width, Height, 1, false);
    target.begin();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Location 1000 gets the reciprocal of the target size and location 100 texture unit 0, where
    // the picture is bound below.
    const GLuint program = programName(0);
    gl.glUseProgram(program);
    gl.glUniform2f(1000, 1.0f / Width, 1.0f / Height);
    gl.glUniform1f(101, 256.0f);
    gl.glUniform1i(100, 0);
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture_->texture(0));
    glEnable(GL_BLEND);
    // With source-alpha, one blending, each point adds its colour times its alpha, so points
    // landing on the same pixel accumulate instead of overwriting one another.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glDrawArrays(GL_POINTS, 0, 256);
    glDisable(GL_BLEND);
    gl.glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    target.end();

    // Centre x: 0.64 in device coordinates, (1 + 0.64) / 2 * 924 = 757.7; y: 128.
    const std::vector<float> image = test::readTexture(target.texture(0));
    // Sums red over rows 127 and 128, which straddle y = 128, so the total does not depend on
    // which row the points land on; it should reach 256 * 0.6 * 0.5 = 76.8.
    float centre = 0.0f;
    for (int32_t y = 127; y <= 128; ++y) {
        const test::Rgba p = test::pixelAt(image, Width, 757, y);
        EXPECT_EQ(p.r, p.g) << "grey";
        EXPECT_EQ(p.g, p.b) << "grey";
        centre += p.r;
    }
    // Each of the 256 points adds 0.6 grey at half opacity.
    EXPECT_FLOAT_EQ(centre, 256 * 0.6f * 0.5f);
    // Every other pixel from column 600 rightward must be black, so no point may land off the
    // centre.
    for (int32_t x = 600; x < Width; ++x) {
        for (int32_t y = 0; y < Height; ++y) {
            if (x == 757 && (y == 127 || y == 128)) continue;
            ASSERT_TRUE(isBlack(test::pixelAt(image, Width, x, y))) << "only the centre, not " << x << ", " << y;
        }
    }
}

TEST_F(ScopesTest, TargetFollowsTheOutputCountAndPublishesEveryTexture) {
    ScopesNode& node = scopes(0, 0, 2);
    node.execute();
    ASSERT_NE(node.target, nullptr);
    EXPECT_EQ(node.target->count(), 2);
    EXPECT_EQ(node.outputInt(0), static_cast<int32_t>(node.target->texture(0)));
    EXPECT_EQ(node.outputInt(1), static_cast<int32_t>(node.target->texture(1)));
    const int32_t first = node.outputInt(0);
    node.execute();
    // With the output count unchanged, a second execute keeps the same target and therefore the
    // same texture name.
    EXPECT_EQ(node.outputInt(0), first) << "kept while the output count stays";
    // Dropping to one output makes the next execute give a one-texture target whose texture
    // differs from the first.
    node.outputCount = 1;
    node.execute();
    EXPECT_EQ(node.target->count(), 1);
    EXPECT_NE(node.outputInt(0), first);
}

}  // namespace
}  // namespace vantrel
