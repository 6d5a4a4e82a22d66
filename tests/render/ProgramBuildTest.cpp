// Start-up building: the loading bar, failures that stop start-up, reflection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/DemoGraph.h"
#include "render/RenderTarget.h"
#include "render/ShaderProgramTable.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/HeadlessGl.h"

namespace vantrel {
namespace {

// A minimal fragment stage that links with the full-screen vertex stage and writes white to output
// 0.
constexpr const char* GoodFragment =
    "#version 430\n"
    "layout(location = 0) out vec4 out0;\n"
    "void main() { out0 = vec4(1.0); }\n";

// Programs built by a test replace entries of the process-wide table; they are put back
// afterwards for the other tests.
class ProgramBuildTest : public ::testing::Test {
protected:
    // programGraph runs first, so the saved table is the one the tests start from; TearDown copies
    // it back over whatever a test built.
    void SetUp() override {
        test::programGraph();
        saved_ = ShaderPrograms;
    }
    void TearDown() override {
        ShaderPrograms = saved_;
        // Also leaves no program current for the next test.
        gl.glUseProgram(0);
    }
    ShaderProgramTable saved_;
};

bool isLit(const std::vector<uint8_t>& pixels, int32_t width, int32_t x, int32_t y) {
    // Pixels are 8-bit RGBA in rows of width. A pixel counts as lit when red, green and blue all
    // exceed 128; alpha is ignored.
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return pixels[i] > 128 && pixels[i + 1] > 128 && pixels[i + 2] > 128;
}

bool anyLit(const std::vector<uint8_t>& pixels, int32_t width, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    // Both ranges are inclusive.
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            if (isLit(pixels, width, x, y)) return true;
        }
    }
    return false;
}

TEST_F(ProgramBuildTest, LoadingBarFillsOneUnitPerBuiltProgramAfterTheFirst) {
    // On a 200 x 100 window the bar spans x (1 -+ 18 * 0.0783333 / 2) * 100 = 29.5 .. 170.5
    // and y 50 .. 55; after program i its fill reaches ((i - 9) * 0.0783333 + 1) * 100.
    constexpr int32_t Width = 200, Height = 100;
    ASSERT_TRUE(test::useHeadlessGl(Width, Height));
    // Draws and reads the window's default framebuffer, not a render target.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);  // the start-up colour

    std::vector<std::vector<uint8_t>> frames;
    DemoGraph graph;
    ProgramBuildFailure failure;
    // The present callback grabs the whole window each time buildAllPrograms presents a frame.
    ASSERT_TRUE(buildAllPrograms(graph, [&] { frames.push_back(test::readPixels(0, 0, Width, Height)); }, failure));
    ASSERT_EQ(frames.size(), 18u) << "one presented frame per program";

    const std::vector<uint8_t>& first = frames.front();
    // With i = 0 the fill ends at ((0 - 9) * 0.0783333 + 1) * 100 = 29.5, the bar's own left edge,
    // so the middle is still dark.
    EXPECT_FALSE(isLit(first, Width, 100, 52)) << "nothing filled after program 0";
    EXPECT_TRUE(anyLit(first, Width, 100, 100, 49, 50)) << "bottom edge of the outline";
    EXPECT_TRUE(anyLit(first, Width, 100, 100, 54, 55)) << "top edge";
    EXPECT_TRUE(anyLit(first, Width, 28, 30, 52, 52)) << "left edge";
    EXPECT_TRUE(anyLit(first, Width, 169, 171, 52, 52)) << "right edge";
    // These ranges leave a pixel or two of margin around 29.5, 170.5 and rows 50 and 55 for how
    // the outline rasterises.
    EXPECT_FALSE(anyLit(first, Width, 0, 27, 0, Height - 1)) << "nothing left of the bar";
    EXPECT_FALSE(anyLit(first, Width, 173, Width - 1, 0, Height - 1)) << "nothing right of the bar";
    EXPECT_FALSE(anyLit(first, Width, 0, Width - 1, 0, 47)) << "nothing below";
    EXPECT_FALSE(anyLit(first, Width, 0, Width - 1, 57, Height - 1)) << "nothing above";

    const std::vector<uint8_t>& last = frames.back();
    // After program 17 the fill reaches ((17 - 9) * 0.0783333 + 1) * 100 ≈ 162.7. So column 161 is
    // filled, while 164 and 167, still inside the outline that ends at 170.5, are not.
    for (int32_t x : {31, 100, 161}) EXPECT_TRUE(isLit(last, Width, x, 52)) << "filled column " << x;
    for (int32_t x : {164, 167}) EXPECT_FALSE(isLit(last, Width, x, 52)) << "the 18th unit stays empty: " << x;
    EXPECT_FALSE(anyLit(last, Width, 0, Width - 1, 57, Height - 1));

    GLint current = -1;
    // Checks that buildAllPrograms leaves no program current once it returns.
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0) << "no program is current when the first frame starts";
    // Resizes the headless window back to 64 x 27 before the test ends.
    ASSERT_TRUE(test::useHeadlessGl(64, 27));
}

TEST_F(ProgramBuildTest, StageThatDoesNotCompileStopsWithItsLog) {
    const char* vertex = test::fullScreenVertexSource();
    // The stages form one flat array that counts splits two per program. The broken fragment is
    // program 1's second stage and index 3 overall.
    const ShaderStage stages[] = {
        {GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, GoodFragment},
        {GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, "#version 430\nvoid main() { undefinedThing = 1.0; }\n"},
        {GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, GoodFragment},
    };
    const int32_t counts[] = {2, 2, 2};
    // Zeroes program 2's entry first, so a zero afterwards shows it was not built rather than left
    // over from programGraph.
    ShaderPrograms.names[2] = 0;
    DemoGraph graph;
    int32_t presents = 0;
    ProgramBuildFailure failure;
    // The callback counts presents; one present per program built before the failure is expected.
    EXPECT_FALSE(buildPrograms(graph, stages, counts, 3, [&] { ++presents; }, failure));
    EXPECT_EQ(failure.program, 1);
    // failure.stage indexes the flat stages array, not the stages within the failing program.
    EXPECT_EQ(failure.stage, 3) << "the cursor runs on across programs";
    ASSERT_NE(failure.log, nullptr);
    EXPECT_NE(std::string(failure.log).find("undefinedThing"), std::string::npos) << failure.log;
    EXPECT_EQ(presents, 1) << "the bar shows program 0 only";
    char caption[128];
    describeProgramBuildFailure(failure, caption, sizeof caption);
    EXPECT_STREQ(caption, "GLSL program 1: fragment stage 3 does not compile");
    // Program 0 was built before the failure and stays in the table.
    EXPECT_NE(programName(0), 0u);
    EXPECT_EQ(programName(1), 0u) << "a failed program is not left behind";
    EXPECT_EQ(programName(2), 0u) << "nothing after the failure is built";
}

TEST_F(ProgramBuildTest, ProgramThatDoesNotLinkStopsWithItsLog) {
    const ShaderStage stages[] = {
        {GL_VERTEX_SHADER, "#version 430\nvoid helper() {}\n"},  // compiles, but has no main
        {GL_FRAGMENT_SHADER, GoodFragment},
    };
    const int32_t counts[] = {2};
    DemoGraph graph;
    ProgramBuildFailure failure;
    // No present callback is given; buildPrograms must accept nullptr.
    EXPECT_FALSE(buildPrograms(graph, stages, counts, 1, nullptr, failure));
    EXPECT_EQ(failure.program, 0);
    // Both stages compile, so failure.stage is -1 and only the link log explains the failure.
    EXPECT_EQ(failure.stage, -1) << "a link failure names no stage";
    ASSERT_NE(failure.log, nullptr);
    EXPECT_GT(std::string(failure.log).size(), 0u);
    char caption[128];
    describeProgramBuildFailure(failure, caption, sizeof caption);
    EXPECT_STREQ(caption, "GLSL program 0 does not link");
}

TEST_F(ProgramBuildTest, ReflectionRecordsPositiveLocationsIntoFreshLists) {
    const ShaderStage stages[] = {
        {GL_VERTEX_SHADER, test::fullScreenVertexSource()},
        {GL_FRAGMENT_SHADER,
         "#version 430\n"
         "layout(location = 0) uniform float t = 1.0;\n"
         "layout(location = 5) uniform float u = 1.0;\n"
         "layout(location = 0) out vec4 out0;\n"
         "void main() { out0 = vec4(t, u, 0.0, 1.0); }\n"},
        {GL_VERTEX_SHADER, test::fullScreenVertexSource()},
        {GL_FRAGMENT_SHADER, GoodFragment},
    };
    const int32_t counts[] = {2, 2};
    DemoGraph graph;
    // A stale list from before is replaced, not extended.
    graph.programUniforms.push(new ActiveUniformList);
    // A list holding a stale location 999 sits at index 0 before the build.
    graph.programUniforms[0]->locations.push(999);
    ProgramBuildFailure failure;
    ASSERT_TRUE(buildPrograms(graph, stages, counts, 2, nullptr, failure));
    // Exactly one list per program afterwards, so the stale list was not kept alongside the new
    // ones.
    ASSERT_EQ(graph.programUniforms.size(), 2);
    EXPECT_EQ(gl.glGetUniformLocation(programName(0), "t"), 0) << "t is active at location 0";
    // Only locations greater than zero are recorded, so t at 0 is left out even though it is
    // active.
    EXPECT_FALSE(hasActiveUniform(graph, 0, 0)) << "but location 0 is never recorded";
    EXPECT_TRUE(hasActiveUniform(graph, 0, 5));
    EXPECT_FALSE(hasActiveUniform(graph, 0, 999));
    // Only u at 5 remains in program 0's list; the stale 999 is gone.
    EXPECT_EQ(graph.programUniforms[0]->locations.size(), 1);
    EXPECT_EQ(graph.programUniforms[1]->locations.size(), 0) << "a program without uniforms has an empty list";
}

// Whether a program is still a placeholder: one of its stages calls placeholderColour
// (its declaration is the first mention).
bool isPlaceholder(GLuint program) {
    // Looked up once by name and kept in function statics.
    static auto getAttachedShaders = test::glEntry<PFNGLGETATTACHEDSHADERSPROC>("glGetAttachedShaders");
    static auto getShaderSource = test::glEntry<PFNGLGETSHADERSOURCEPROC>("glGetShaderSource");
    // At most four attached shaders are read; count reports how many were written.
    GLuint shaders[4] = {};
    GLsizei count = 0;
    getAttachedShaders(program, 4, &count, shaders);
    for (GLsizei i = 0; i < count; ++i) {
        GLint length = 0;
        gl.glGetShaderiv(shaders[i], GL_SHADER_SOURCE_LENGTH, &length);
        // GL_SHADER_SOURCE_LENGTH includes the terminating null, so the buffer has one spare byte.
        std::string source(static_cast<size_t>(length) + 1, '\0');
        getShaderSource(shaders[i], length + 1, nullptr, source.data());
        const size_t declared = source.find("placeholderColour(");
        // A placeholder needs a second mention after the declaration, that is, a call. A stage
        // that only declares the function does not count.
        if (declared != std::string::npos && source.find("placeholderColour(", declared + 1) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST_F(ProgramBuildTest, PlaceholdersDrawDistinctFlatColours) {
    std::vector<test::Rgba> colours;
    // Eight by four with two colour outputs; only output 0 is read.
    RenderTarget target(8, 4, 2, false);
    // Walks indices 2..17, skipping 12..16 and any program that is no longer a placeholder.
    for (int32_t p = 2; p < 18; ++p) {
        if (p >= 12 && p <= 16) continue;  // the scene programs draw their scenes
        SCOPED_TRACE("program " + std::to_string(p));
        if (!isPlaceholder(programName(p))) continue;  // the finished programs have their own tests
        target.begin();
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        gl.glUseProgram(programName(p));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 3);
        gl.glUseProgram(0);
        target.end();
        const std::vector<float> image = test::readTexture(target.texture(0));
        // Pixel (0, 0) is the reference that every other pixel must equal exactly.
        const test::Rgba first = test::pixelAt(image, 8, 0, 0);
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 8; ++x) {
                const test::Rgba c = test::pixelAt(image, 8, x, y);
                ASSERT_TRUE(c.r == first.r && c.g == first.g && c.b == first.b) << "flat at " << x << ", " << y;
            }
        }
        // A pixel that still has the green clear colour would mean the program drew nothing.
        EXPECT_FALSE(first.r == 0.0f && first.g == 1.0f && first.b == 0.0f) << "covers the green clear";
        for (const test::Rgba& other : colours) {
            // Sums the absolute RGB differences against every earlier placeholder. For example,
            // (1, 0, 0) against (0.9, 0, 0) gives 0.1 and fails.
            const float difference =
                std::abs(other.r - first.r) + std::abs(other.g - first.g) + std::abs(other.b - first.b);
            EXPECT_GT(difference, 0.2f) << "tell-apart colours";
        }
        colours.push_back(first);
    }
}

}  // namespace
}  // namespace vantrel
