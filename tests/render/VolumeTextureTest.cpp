// Volume textures, compute dispatches and the blue-noise relaxation loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graph/DemoGraph.h"
#include "render/ComputeDispatchNode.h"
#include "render/ShaderProgramTable.h"
#include "render/VolumeTextureNode.h"
#include "shaders/ShaderSources.h"
#include "tests/graph/GraphFixture.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/HeadlessGl.h"

namespace vantrel {
namespace {

using testing::link;
using testing::setConstant;
using testing::setIntConstant;

struct Size3 {
    int32_t width, height, depth;
};

// Binds the texture to the 3D target, reads the three dimensions of the given mip level and
// unbinds again, so callers never find a 3D binding left behind.
Size3 levelSize(GLuint texture, int32_t level) {
    glBindTexture(GL_TEXTURE_3D, texture);
    Size3 size{};
    glGetTexLevelParameteriv(GL_TEXTURE_3D, level, GL_TEXTURE_WIDTH, &size.width);
    glGetTexLevelParameteriv(GL_TEXTURE_3D, level, GL_TEXTURE_HEIGHT, &size.height);
    glGetTexLevelParameteriv(GL_TEXTURE_3D, level, GL_TEXTURE_DEPTH, &size.depth);
    glBindTexture(GL_TEXTURE_3D, 0);
    return size;
}

// RGBA floats of level 0 of a 3D texture, x fastest, then y, then layer.
std::vector<float> readVolume(GLuint texture) {
    // The vector holds width × height × depth × 4 floats, and the product is taken in size_t; a 16
    // × 16 × 4 volume gives 1024 texels and 4096 floats.
    const Size3 size = levelSize(texture, 0);
    std::vector<float> texels(static_cast<size_t>(size.width) * size.height * size.depth * 4);
    glBindTexture(GL_TEXTURE_3D, texture);
    // A pack alignment of 1 keeps rows from being padded, so the data glGetTexImage writes fits
    // the vector exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_3D, 0, GL_RGBA, GL_FLOAT, texels.data());
    glBindTexture(GL_TEXTURE_3D, 0);
    return texels;
}

// Reads one integer texture parameter, such as a filter or wrap mode, and leaves the 3D target
// unbound afterwards.
GLint texture3DParameter(GLuint texture, GLenum what) {
    glBindTexture(GL_TEXTURE_3D, texture);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_3D, what, &value);
    glBindTexture(GL_TEXTURE_3D, 0);
    return value;
}

class VolumeTextureTest : public ::testing::Test {
protected:
    // The headless GL context must come up before the DemoGraph is built. If the ASSERT fails,
    // SetUp returns early and graph_ stays null, which TearDown's delete handles.
    void SetUp() override {
        test::programGraph();
        ASSERT_TRUE(test::useHeadlessGl(64, 27));
        graph_ = new DemoGraph;
        test::copyProgramUniforms(*graph_);
    }
    void TearDown() override {
        delete graph_;
        test::quietTextureUnits();
    }

    // Adds a VolumeTexture node with three integer inputs (width, height, depth) and one Texture3D
    // output. The static_cast assumes addNode builds a VolumeTextureNode for this type. The node
    // is not executed here, so it has no texture until execute().
    VolumeTextureNode& volume(int32_t width, int32_t height, int32_t depth) {
        Node* node = testing::addNode(*graph_, NodeType::VolumeTexture, 3, 1, KindTexture3D);
        setIntConstant(node, 0, width);
        setIntConstant(node, 1, height);
        setIntConstant(node, 2, depth);
        return static_cast<VolumeTextureNode&>(*node);
    }

    // Finds a node by linear search on pointer identity, because link() takes source nodes by
    // index; returns -1 if the node is not in the graph.
    int32_t indexOf(const Node& node) const {
        for (int32_t i = 0; i < graph_->nodeCount(); ++i) {
            if (graph_->nodes[i] == &node) return i;
        }
        return -1;
    }

    // This pointer is owned by the fixture, created in SetUp and deleted in TearDown.
    DemoGraph* graph_ = nullptr;
};

TEST_F(VolumeTextureTest, NewVolumeIsAZeroedHalfFloatTextureWithItsMipChain) {
    VolumeTextureNode& node = volume(16, 16, 4);
    node.execute();
    const GLuint name = static_cast<GLuint>(node.outputInt(0));
    ASSERT_NE(name, 0u);
    glBindTexture(GL_TEXTURE_3D, name);
    GLint format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glBindTexture(GL_TEXTURE_3D, 0);
    EXPECT_EQ(format, GL_RGBA16F);
    const Size3 base = levelSize(name, 0);
    EXPECT_EQ(base.width, 16);
    EXPECT_EQ(base.height, 16);
    EXPECT_EQ(base.depth, 4);
    // Each mip level halves every dimension down to 1. For 16 × 16 × 4, level 1 is 8 × 8 × 2 and
    // level 2 is 4 × 4 × 1, so level 2 only has these sizes if the full chain was allocated.
    EXPECT_EQ(levelSize(name, 2).width, 4) << "the mip chain is allocated";
    EXPECT_EQ(levelSize(name, 2).depth, 1);
    EXPECT_EQ(texture3DParameter(name, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(texture3DParameter(name, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    for (GLenum wrap : {GL_TEXTURE_WRAP_R, GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T}) {
        EXPECT_EQ(texture3DParameter(name, wrap), GL_REPEAT);
    }
    const std::vector<float> texels = readVolume(name);
    EXPECT_TRUE(std::all_of(texels.begin(), texels.end(), [](float v) { return v == 0.0f; }))
        << "cleared to zero, so the first relaxation step reads zeros";
}

// The cases run in order on one node, so each one starts from the state the previous one left.
TEST_F(VolumeTextureTest, SizeBelowOneHidesTheTextureAndRestoringItGivesTheSameName) {
    VolumeTextureNode& node = volume(8, 8, 2);
    node.execute();
    const int32_t first = node.outputInt(0);
    struct Case {
        Size3 size;
        bool sameName;
        // An output of -2 means "expect the node's current texture name"; any other value is
        // compared as is.
        int32_t output;  // -2: the texture name
        const char* why;
    };
    // The zero and negative sizes keep the first texture alive, so returning to 8 × 8 × 2 gets the
    // same name back. Only the change of depth to 3 replaces it.
    const Case cases[] = {
        {{8, 0, 2}, true, 0, "a size of 0 outputs no texture"},
        {{8, 8, -1}, true, 0, "a negative size too"},
        {{8, 8, 2}, true, -2, "the old sizes hand out the old name again"},
        {{8, 8, 3}, false, -2, "one changed dimension replaces the texture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        setIntConstant(&node, 0, c.size.width);
        setIntConstant(&node, 1, c.size.height);
        setIntConstant(&node, 2, c.size.depth);
        node.execute();
        if (c.output == -2) {
            EXPECT_EQ(node.outputInt(0), static_cast<int32_t>(node.textureName));
        } else {
            EXPECT_EQ(node.outputInt(0), c.output);
        }
        EXPECT_EQ(node.textureName == static_cast<uint32_t>(first), c.sameName);
        EXPECT_TRUE(glIsTexture(node.textureName)) << "the kept or new texture exists";
    }
    EXPECT_FALSE(glIsTexture(static_cast<GLuint>(first))) << "the replaced texture is deleted";
    const GLuint last = node.textureName;
    // The graph's slot is cleared first so the graph no longer points at the node this test
    // deletes itself.
    graph_->nodes[indexOf(node)] = nullptr;
    delete &node;
    EXPECT_FALSE(glIsTexture(last)) << "destroying the node deletes its texture";
}

TEST_F(VolumeTextureTest, GroupCountsBelowOneDispatchOneGroup) {
    // Marks the texel of every work group's id in a 4 x 4 x 4 image.
    const char* marker =
        "#version 430\n"
        "layout(local_size_x = 1) in;\n"
        "layout(binding = 0, rgba16f) uniform image3D marks;\n"
        "void main() { imageStore(marks, ivec3(gl_WorkGroupID), vec4(1.0)); }\n";
    // The marker shader has one invocation per group, so each texel set to 1.0 is exactly one work
    // group that ran.
    const GLuint shader = gl.glCreateShader(GL_COMPUTE_SHADER);
    gl.glShaderSource(shader, 1, &marker, nullptr);
    gl.glCompileShader(shader);
    const GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, shader);
    gl.glLinkProgram(program);
    // For as long as it lives, the override makes program 1 of the graph resolve to the marker
    // program.
    test::ProgramOverride override(*graph_, 1, program);

    struct Case {
        int32_t program, x, y, z;
        Size3 groups;  // the grid that runs
        const char* why;
    };
    const Case cases[] = {
        {1, 0, -3, 2, {1, 1, 2}, "0 and -3 become one group"},
        {1, 2, 1, 1, {2, 1, 1}, "positive counts are taken as they are"},
        {1, -1, -1, -1, {1, 1, 1}, "all below one: a single group"},
        {-1, 2, 2, 2, {0, 0, 0}, "a negative program dispatches nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case gets a new zeroed 4 × 4 × 4 volume and a new dispatch node, so marks from an
        // earlier case cannot leak into the next one.
        VolumeTextureNode& marks = volume(4, 4, 4);
        marks.execute();
        Node* node = testing::addNode(*graph_, NodeType::ComputeDispatch, 5, 0);
        setIntConstant(node, 0, c.program, KindProgram);
        setIntConstant(node, 1, c.x);
        setIntConstant(node, 2, c.y);
        setIntConstant(node, 3, c.z);
        // Input 4 of the dispatch is bound as the image at binding 0 that the marker shader
        // writes.
        link(node, 4, indexOf(marks), 0, KindImage3D);
        node->execute();
        const std::vector<float> texels = readVolume(marks.textureName);
        for (int32_t z = 0; z < 4; ++z) {
            for (int32_t y = 0; y < 4; ++y) {
                for (int32_t x = 0; x < 4; ++x) {
                    const bool ran = x < c.groups.width && y < c.groups.height && z < c.groups.depth;
                    // Only the red channel is checked, at index ((z × 4 + y) × 4 + x) × 4. For
                    // example, x = 1, y = 0, z = 1 gives ((4 + 0) × 4 + 1) × 4 = 68.
                    EXPECT_EQ(texels[((z * 4 + y) * 4 + x) * 4], ran ? 1.0f : 0.0f) << x << ", " << y << ", " << z;
                }
            }
        }
        // After a dispatch, or a skipped one, the current program is expected to be back at 0.
        GLint current = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        EXPECT_EQ(current, 0);
    }
    gl.glDeleteProgram(program);
}

// The mean distance from each jittered sample point (texel + offset) of all layers to
// its nearest neighbour among the points of all layers, the plane wrapping around at its
// edges. Points spread evenly push this mean up.
double meanNearestNeighbour(const std::vector<float>& texels, int32_t size, int32_t layers) {
    struct Point {
        double x, y;
    };
    // One point is made per texel of every layer: the texel's x and y plus its red and green
    // offsets. A 16 × 16 × 4 volume gives 1024 points, and each one is compared against all the
    // others.
    std::vector<Point> points;
    for (int32_t layer = 0; layer < layers; ++layer) {
        for (int32_t y = 0; y < size; ++y) {
            for (int32_t x = 0; x < size; ++x) {
                const size_t i = ((static_cast<size_t>(layer) * size + y) * size + x) * 4;
                points.push_back({x + texels[i], y + texels[i + 1]});
            }
        }
    }
    double sum = 0.0;
    for (size_t a = 0; a < points.size(); ++a) {
        // The value 1e9 stands for "no neighbour yet"; with a single point it stays that way. With
        // no points at all, the division below is 0/0.
        double nearest = 1e9;
        for (size_t b = 0; b < points.size(); ++b) {
            if (a == b) continue;
            double dx = std::abs(points[a].x - points[b].x);
            double dy = std::abs(points[a].y - points[b].y);
            // The distance wraps around the plane. With size 16, points at x = 0.2 and x = 15.9
            // are 15.7 apart directly but 0.3 apart across the edge.
            dx = std::min(dx, size - dx);
            dy = std::min(dy, size - dy);
            nearest = std::min(nearest, std::hypot(dx, dy));
        }
        sum += nearest;
    }
    return sum / static_cast<double>(points.size());
}

TEST_F(VolumeTextureTest, SevenRelaxationStepsKeepOffsetsInRangeAndSpreadThemMoreEvenly) {
    // The production's loop: LoopNode (7 iterations) controls an IntToFloat of the
    // iteration, the two 16 x 16 x 4 volumes and the dispatch of program 1 over
    // 16 x 16 x 4 groups; a HandleNode passes the second volume on and pulls the loop.
    Node* loop = testing::addNode(*graph_, NodeType::Loop, 1, 1, KindInteger);
    setIntConstant(loop, 0, 7);
    Node* index = testing::addNode(*graph_, NodeType::IntToFloat, 1, 1, KindFloat);
    // Source index 0 is the loop node, which works only because it was the first node added to the
    // graph.
    link(index, 0, 0, 0, KindInteger);
    VolumeTextureNode& first = volume(16, 16, 4);
    VolumeTextureNode& second = volume(16, 16, 4);
    Node* dispatch = testing::addNode(*graph_, NodeType::ComputeDispatch, 7, 0);
    setIntConstant(dispatch, 0, 1, KindProgram);
    setIntConstant(dispatch, 1, 16);
    setIntConstant(dispatch, 2, 16);
    setIntConstant(dispatch, 3, 4);
    link(dispatch, 4, indexOf(first), 0, KindImage3D);
    link(dispatch, 5, indexOf(second), 0, KindImage3D);
    link(dispatch, 6, indexOf(*index), 0, KindFloat);
    Node* handle = testing::addNode(*graph_, NodeType::Handle, 1, 1, KindTexture3D);
    link(handle, 0, indexOf(second), 0, KindTexture3D);
    // Setting loopController to 0 places these four nodes under the loop at index 0, so they run
    // again on each iteration.
    for (Node* member : {index, static_cast<Node*>(&first), static_cast<Node*>(&second), dispatch}) {
        member->loopController = 0;
    }
    graph_->OutputNodeIndex = indexOf(*handle);
    // Three frames are rendered. The output node is the handle, which passes the second volume on.
    for (int32_t frame = 0; frame < 3; ++frame) graph_->renderFrame();

    ASSERT_NE(second.textureName, 0u);
    EXPECT_EQ(handle->outputInt(0), static_cast<int32_t>(second.textureName));
    // The float uniform that program 1 reads last held 6, the final value of iterations 0 to 6.
    EXPECT_EQ(test::uniformFloats(programName(1), 200, 1), (std::vector<float>{6.0f})) << "the last step was 6";
    const std::vector<float> relaxed = readVolume(second.textureName);
    for (size_t i = 0; i < relaxed.size(); i += 4) {
        // The relaxation step clamps each offset to ±0.8 and writes nothing to blue or alpha, so
        // all four limits hold for every texel.
        ASSERT_LE(std::abs(relaxed[i]), 0.8f) << "texel " << i / 4;
        ASSERT_LE(std::abs(relaxed[i + 1]), 0.8f) << "texel " << i / 4;
        EXPECT_EQ(relaxed[i + 2], 0.0f);
        EXPECT_EQ(relaxed[i + 3], 0.0f);
    }

    // The start offsets as program 1 makes them: its own text with the step's result
    // replaced by the generated offset.
    std::string source = glsl::program1Compute;
    // The step line is swapped for "c = o0;" so that the program writes its starting offsets
    // unchanged. If the text is not found, the test stops here.
    const std::string step = "c = clamp(c + force / count * 0.5, -0.8, 0.8);";
    const size_t at = source.find(step);
    ASSERT_NE(at, std::string::npos);
    source.replace(at, step.size(), "c = o0;");
    const char* text = source.c_str();
    const GLuint shader = gl.glCreateShader(GL_COMPUTE_SHADER);
    gl.glShaderSource(shader, 1, &text, nullptr);
    gl.glCompileShader(shader);
    const GLuint startProgram = gl.glCreateProgram();
    gl.glAttachShader(startProgram, shader);
    gl.glLinkProgram(startProgram);
    // The starting offsets are generated into fresh zeroed volumes, with frame index 0 set through
    // the float constant on input 6.
    VolumeTextureNode& starts = volume(16, 16, 4);
    starts.execute();
    VolumeTextureNode& unused = volume(16, 16, 4);
    unused.execute();
    {
        test::ProgramOverride override(*graph_, 1, startProgram);
        Node* once = testing::addNode(*graph_, NodeType::ComputeDispatch, 7, 0);
        setIntConstant(once, 0, 1, KindProgram);
        setIntConstant(once, 1, 2);
        setIntConstant(once, 2, 2);
        setIntConstant(once, 3, 1);
        link(once, 4, indexOf(starts), 0, KindImage3D);   // read at frameindex 0
        link(once, 5, indexOf(unused), 0, KindImage3D);  // written
        setConstant(once, 6, 0.0f);
        once->execute();
    }
    gl.glDeleteProgram(startProgram);
    // The written volume, not the one read, holds the starting offsets.
    const std::vector<float> start = readVolume(unused.textureName);

    // The four layers jitter four consecutive frames, which the temporal filter merges:
    // relaxation pushes each texel's offsets in the four layers apart, so the union of
    // the four layers' points spreads out (on llvmpipe the mean nearest-neighbour
    // distance grows from 0.22 to 0.39 texels), while single layers stay near 0.7.
    const double startSpread = meanNearestNeighbour(start, 16, 4);
    const double relaxedSpread = meanNearestNeighbour(relaxed, 16, 4);
    // RecordProperty stores both means in the test's XML report, so they can be compared across
    // runs.
    RecordProperty("startMeanNearestNeighbour", std::to_string(startSpread));
    RecordProperty("relaxedMeanNearestNeighbour", std::to_string(relaxedSpread));
    // Relaxation must raise the mean nearest-neighbour distance by more than half. For example, a
    // start of 0.22 would require the relaxed value to be above 0.33.
    EXPECT_GT(relaxedSpread, startSpread * 1.5) << "start " << startSpread << ", relaxed " << relaxedSpread;
}

}  // namespace
}  // namespace vantrel
