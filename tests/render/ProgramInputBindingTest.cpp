/*
 * Tests bindProgramInputs on a ProgramNode whose input 0 names a program and whose later inputs
 * are walked in order. The tests expect float inputs to fill the program's uniform slots in table
 * order, with each slot uploaded only once it has all its components. 2D and 3D textures, images
 * and storage buffers take the program's units one after another, and other kinds are skipped. A
 * second call with true unbinds every used unit, leaves the program current and uploads nothing.
 * Each test builds nodes in a fresh DemoGraph and reads the resulting state back through small
 * glGet helpers.
 */
#include "render/ProgramInputBinding.h"

#include <gtest/gtest.h>

#include <vector>

#include "graph/DemoGraph.h"
#include "render/ProgramNode.h"
#include "render/ShaderProgramTable.h"
#include "tests/graph/GraphFixture.h"
#include "tests/render/RenderTestSupport.h"

namespace vantrel {
namespace {

using testing::setConstant;
using testing::setIntConstant;

// Plain glGetIntegerv wrapper; for per-unit state the result depends on which unit is active.
GLint integer(GLenum what) {
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}

GLint indexed(GLenum what, GLuint index) {
    // glGetIntegeri_v is looked up once by name. value starts at -1, so a query that writes
    // nothing cannot pass for binding 0.
    static auto getIntegeri = test::glEntry<PFNGLGETINTEGERI_VPROC>("glGetIntegeri_v");
    GLint value = -1;
    getIntegeri(what, index, &value);
    return value;
}

GLint boundOnUnit(GLenum binding, int32_t unit) {
    // Leaves `unit` active, which later checks such as glIsEnabled rely on.
    gl.glActiveTexture(GL_TEXTURE0 + unit);
    return integer(binding);
}

// Allocates storage with no data: 2 x 2 RGBA32F for 2D or 2 x 2 x 2 RGBA16F for 3D. It unbinds the
// target again so the tests start with nothing bound.
GLuint makeTexture(GLenum target) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(target, name);
    if (target == GL_TEXTURE_3D) {
        gl.glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA16F, 2, 2, 2, 0, GL_RGBA, GL_FLOAT, nullptr);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 2, 2, 0, GL_RGBA, GL_FLOAT, nullptr);
    }
    glBindTexture(target, 0);
    return name;
}

class ProgramInputBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // programGraph runs before the graph is made; copyProgramUniforms then fills the new
        // graph's uniform lists.
        test::programGraph();
        graph_ = new DemoGraph;
        test::copyProgramUniforms(*graph_);
    }
    void TearDown() override {
        // Resets the current program and active unit before deleting the graph that owns the
        // nodes.
        gl.glUseProgram(0);
        gl.glActiveTexture(GL_TEXTURE0);
        delete graph_;
        test::quietTextureUnits();
    }

    // A shader pass node (bound inputs from 3) running `program` with `inputs` inputs.
    ProgramNode& passNode(int32_t program, int32_t inputs) {
        // One texture output; the node lives in graph_ and is freed with it in TearDown.
        Node* node = testing::addNode(*graph_, NodeType::ShaderPass, inputs, 1, KindTexture2D);
        // Inputs 0..2 hold the program index and the 8 x 4 size as integers.
        setIntConstant(node, 0, program, KindProgram);
        setIntConstant(node, 1, 8);
        setIntConstant(node, 2, 4);
        // The returned reference is only valid while graph_ lives.
        return static_cast<ProgramNode&>(*node);
    }

    DemoGraph* graph_ = nullptr;
};

TEST_F(ProgramInputBindingTest, MotionBlurInputsLandInTheirSlotsInTableOrder) {
    // Input 3 is the picture, inputs 4..24 the 21 float components of the nine slots.
    ProgramNode& node = passNode(8, 25);
    setConstant(&node, 1, 111.0f);  // width and height as floats: still never uploaded
    setConstant(&node, 2, 222.0f);
    const GLuint picture = makeTexture(GL_TEXTURE_2D);
    setIntConstant(&node, 3, static_cast<int32_t>(picture), KindTexture2D);
    // Input i carries the float i, so each slot's expected values below are its input indices:
    // cam_pos gets 4, 5, 6, cam_fov gets 13 and prevCam_up gets 22, 23, 24.
    for (int32_t i = 4; i <= 24; ++i) setConstant(&node, i, static_cast<float>(i));

    bindProgramInputs(node, false);
    // Binding makes the node's program current.
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), static_cast<GLint>(programName(8)));
    struct Case {
        int32_t location;
        std::vector<float> expected;
        const char* name;
    };
    // Nine slots of 3, 3, 3, 1, 1, 1, 3, 3, 3 components take the 21 floats in this order,
    // whatever their locations.
    const Case cases[] = {
        {1, {4, 5, 6}, "cam_pos"},        {2, {7, 8, 9}, "cam_dir"},       {3, {10, 11, 12}, "cam_up"},
        {4, {13}, "cam_fov"},             {991, {14}, "debugMode"},        {20, {15}, "motionBlurShutter"},
        {11, {16, 17, 18}, "prevCam_pos"}, {12, {19, 20, 21}, "prevCam_dir"}, {13, {22, 23, 24}, "prevCam_up"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(test::uniformFloats(programName(8), c.location, static_cast<int32_t>(c.expected.size())), c.expected)
            << c.name;
    }
    EXPECT_EQ(boundOnUnit(GL_TEXTURE_BINDING_2D, 0), static_cast<GLint>(picture)) << "inColorDepth on unit 0";
    // Unbinds so the texture can be deleted with nothing left on unit 0.
    bindProgramInputs(node, true);
    glDeleteTextures(1, &picture);
}

TEST_F(ProgramInputBindingTest, InterleavedTextureTakesTheNextUnitWhileTheSlotWaitsForItsComponents) {
    ProgramNode& node = passNode(8, 9);
    const GLuint picture = makeTexture(GL_TEXTURE_2D);
    gl.glUseProgram(programName(8));
    // Presets cam_dir so that an unchanged reading proves no upload.
    gl.glUniform3f(2, -5.0f, -5.0f, -5.0f);  // cam_dir before
    setConstant(&node, 3, 1.0f);
    setConstant(&node, 4, 2.0f);
    // The texture sits between cam_pos's second and third floats; it takes unit 0 without ending
    // the slot.
    setIntConstant(&node, 5, static_cast<int32_t>(picture), KindTexture2D);
    setConstant(&node, 6, 3.0f);
    setConstant(&node, 7, 4.0f);  // the first of cam_dir's three: the slot stays short
    setConstant(&node, 8, 5.0f);

    bindProgramInputs(node, false);
    // Inputs 3, 4 and 6 give 1, 2 and 3.
    EXPECT_EQ(test::uniformFloats(programName(8), 1, 3), (std::vector<float>{1, 2, 3}))
        << "cam_pos completes with the float after the texture";
    EXPECT_EQ(test::uniformFloats(programName(8), 2, 3), (std::vector<float>{-5, -5, -5}))
        << "a slot only partly filled is not uploaded";
    EXPECT_EQ(boundOnUnit(GL_TEXTURE_BINDING_2D, 0), static_cast<GLint>(picture));
    bindProgramInputs(node, true);
    glDeleteTextures(1, &picture);
}

TEST_F(ProgramInputBindingTest, OtherKindsConsumeNeitherSlotsNorUnits) {
    // Program 9: slots 200 and 201, units 0 and 1.
    ProgramNode& node = passNode(9, 10);
    const GLuint colour = makeTexture(GL_TEXTURE_2D);
    const GLuint visibility = makeTexture(GL_TEXTURE_2D);
    // Integer, program and framebuffer inputs are skipped. So 0.5 and 0.25 land in the first two
    // slots and the textures on units 0 and 1.
    setIntConstant(&node, 3, 7, KindInteger);
    setConstant(&node, 4, 0.5f);
    setIntConstant(&node, 5, 3, KindProgram);
    setIntConstant(&node, 6, 0, KindFramebuffer);
    setConstant(&node, 7, 0.25f);
    setIntConstant(&node, 8, static_cast<int32_t>(colour), KindTexture2D);
    setIntConstant(&node, 9, static_cast<int32_t>(visibility), KindTexture2D);

    bindProgramInputs(node, false);
    EXPECT_EQ(test::uniformFloats(programName(9), 200, 1), (std::vector<float>{0.5f}));
    EXPECT_EQ(test::uniformFloats(programName(9), 201, 1), (std::vector<float>{0.25f}));
    EXPECT_EQ(boundOnUnit(GL_TEXTURE_BINDING_2D, 0), static_cast<GLint>(colour));
    EXPECT_EQ(boundOnUnit(GL_TEXTURE_BINDING_2D, 1), static_cast<GLint>(visibility));
    bindProgramInputs(node, true);
    glDeleteTextures(1, &colour);
    glDeleteTextures(1, &visibility);
}

TEST_F(ProgramInputBindingTest, UnbindLeavesEveryUsedUnitAtZeroAndUploadsNothing) {
    // Program 17: six 2D textures on units 1..6, then the 3D noise on unit 0.
    ProgramNode& node = passNode(17, 11);
    std::vector<GLuint> textures;
    for (int32_t i = 0; i < 6; ++i) {
        textures.push_back(makeTexture(GL_TEXTURE_2D));
        setIntConstant(&node, 3 + i, static_cast<int32_t>(textures.back()), KindTexture2D);
    }
    const GLuint noise = makeTexture(GL_TEXTURE_3D);
    setIntConstant(&node, 9, static_cast<int32_t>(noise), KindTexture3D);
    setConstant(&node, 10, 42.0f);  // frameindex

    // The units follow the program's table rather than input order: the six 2D textures go to
    // units 1..6 and the later 3D noise to unit 0.
    bindProgramInputs(node, false);
    for (int32_t unit = 1; unit <= 6; ++unit) {
        EXPECT_EQ(boundOnUnit(GL_TEXTURE_BINDING_2D, unit), static_cast<GLint>(textures[unit - 1])) << "unit " << unit;
    }
    EXPECT_EQ(boundOnUnit(GL_TEXTURE_BINDING_3D, 0), static_cast<GLint>(noise));
    EXPECT_EQ(test::uniformFloats(programName(17), 300, 1), (std::vector<float>{42.0f}));

    // Changes the float before unbinding, so reading 42 afterwards shows that unbinding uploads
    // nothing.
    setConstant(&node, 10, 43.0f);
    bindProgramInputs(node, true);
    // Checked before any boundOnUnit call, since those change the active unit.
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0) << "the last unit handled stays active";
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), static_cast<GLint>(programName(17))) << "unbinding makes it current too";
    EXPECT_EQ(test::uniformFloats(programName(17), 300, 1), (std::vector<float>{42.0f})) << "no upload on unbind";
    for (int32_t unit = 1; unit <= 6; ++unit) {
        EXPECT_EQ(boundOnUnit(GL_TEXTURE_BINDING_2D, unit), 0) << "unit " << unit;
        // boundOnUnit made this unit active, so glIsEnabled reports that unit's enable. The test
        // expects the target still enabled after its binding is cleared.
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)) << "unit " << unit;
    }
    EXPECT_EQ(boundOnUnit(GL_TEXTURE_BINDING_3D, 0), 0);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_3D));
    glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    glDeleteTextures(1, &noise);
}

TEST_F(ProgramInputBindingTest, ImagesAndBuffersBindToTheirUnitsAndUnbindUnlayered) {
    struct Case {
        int32_t kind;
        GLboolean layered;
        const char* why;
    };
    const Case cases[] = {
        {KindImage3D, GL_TRUE, "a 3D image is bound layered"},
        {KindImage2D, GL_FALSE, "a 2D image is bound unlayered"},
    };
    // glGetBooleani_v is looked up once by name.
    static auto getBooleani = test::glEntry<PFNGLGETBOOLEANI_VPROC>("glGetBooleani_v");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Program 1: images on units 0 and 1.
        Node* raw = testing::addNode(*graph_, NodeType::ComputeDispatch, 7, 0);
        // A ComputeDispatch node with seven inputs and no outputs, viewed as a ProgramNode; each
        // loop pass adds another node to graph_.
        auto& node = static_cast<ProgramNode&>(*raw);
        setIntConstant(raw, 0, 1, KindProgram);
        const GLuint first = makeTexture(GL_TEXTURE_3D);
        const GLuint second = makeTexture(GL_TEXTURE_3D);
        // The same 3D textures are bound as 3D or 2D images depending on the case's kind.
        setIntConstant(raw, 4, static_cast<int32_t>(first), c.kind);
        setIntConstant(raw, 5, static_cast<int32_t>(second), c.kind);
        setConstant(raw, 6, 3.0f);

        bindProgramInputs(node, false);
        EXPECT_EQ(indexed(GL_IMAGE_BINDING_NAME, 0), static_cast<GLint>(first));
        EXPECT_EQ(indexed(GL_IMAGE_BINDING_NAME, 1), static_cast<GLint>(second));
        // Images are expected read-write with format RGBA16F, the format makeTexture gives 3D
        // textures.
        EXPECT_EQ(indexed(GL_IMAGE_BINDING_ACCESS, 0), GL_READ_WRITE);
        EXPECT_EQ(indexed(GL_IMAGE_BINDING_FORMAT, 0), GL_RGBA16F);
        GLboolean layered = GL_FALSE;
        getBooleani(GL_IMAGE_BINDING_LAYERED, 0, &layered);
        // Only the layered flag differs between the two kinds.
        EXPECT_EQ(layered, c.layered);

        bindProgramInputs(node, true);
        EXPECT_EQ(indexed(GL_IMAGE_BINDING_NAME, 0), 0);
        EXPECT_EQ(indexed(GL_IMAGE_BINDING_NAME, 1), 0);
        getBooleani(GL_IMAGE_BINDING_LAYERED, 0, &layered);
        EXPECT_EQ(layered, GL_FALSE) << "unbinding is always unlayered";
        glDeleteTextures(1, &first);
        glDeleteTextures(1, &second);
    }

    // A storage buffer takes a unit the same way (program 2's first unit).
    ProgramNode& node = passNode(2, 4);
    GLuint buffer = 0;
    gl.glGenBuffers(1, &buffer);
    gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    // A 16-byte storage buffer with no data, left bound to the generic binding point.
    gl.glBufferData(GL_SHADER_STORAGE_BUFFER, 16, nullptr, GL_STATIC_DRAW);
    // Input 3 is program 2's first unit, so the buffer goes to indexed binding 0.
    setIntConstant(&node, 3, static_cast<int32_t>(buffer), KindStorageBuffer);
    bindProgramInputs(node, false);
    EXPECT_EQ(indexed(GL_SHADER_STORAGE_BUFFER_BINDING, 0), static_cast<GLint>(buffer));
    bindProgramInputs(node, true);
    // Unbinding clears the indexed binding as well.
    EXPECT_EQ(indexed(GL_SHADER_STORAGE_BUFFER_BINDING, 0), 0);
    gl.glDeleteBuffers(1, &buffer);
}

TEST_F(ProgramInputBindingTest, InputsBeyondTheTablesAndUnbuiltProgramsAreIgnored) {
    // Program 6 has no slots and one unit: the second texture and the floats go nowhere.
    ProgramNode& node = passNode(6, 7);
    const GLuint first = makeTexture(GL_TEXTURE_2D);
    const GLuint second = makeTexture(GL_TEXTURE_2D);
    setConstant(&node, 3, 1.0f);
    setIntConstant(&node, 4, static_cast<int32_t>(first), KindTexture2D);
    setIntConstant(&node, 5, static_cast<int32_t>(second), KindTexture2D);
    setConstant(&node, 6, 2.0f);
    // Unit 1 is emptied first, so a zero there afterwards shows nothing was bound to it.
    gl.glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    bindProgramInputs(node, false);
    // The first texture takes the single unit; the floats at 3 and 6 have no slot to fill.
    EXPECT_EQ(boundOnUnit(GL_TEXTURE_BINDING_2D, 0), static_cast<GLint>(first));
    EXPECT_EQ(boundOnUnit(GL_TEXTURE_BINDING_2D, 1), 0) << "no unit beyond the program's";
    bindProgramInputs(node, true);

    // Index 18 names no program: nothing is touched, not even the current program.
    ProgramNode& unbuilt = passNode(18, 4);
    setIntConstant(&unbuilt, 3, static_cast<int32_t>(second), KindTexture2D);
    // Program 3 is made current, so an unchanged current program shows the unbuilt index touched
    // nothing.
    gl.glUseProgram(programName(3));
    bindProgramInputs(unbuilt, false);
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), static_cast<GLint>(programName(3)));
    // Unit 0 is still empty from the unbind above, so the texture at input 3 was not bound.
    EXPECT_EQ(boundOnUnit(GL_TEXTURE_BINDING_2D, 0), 0);
    glDeleteTextures(1, &first);
    glDeleteTextures(1, &second);
}

}  // namespace
}  // namespace vantrel
