/*
 * Gives render tests ways to compile test shaders and to read textures, framebuffers and uniforms
 * back as numbers. programGraph builds the production programs once per process into a static
 * graph. copyProgramUniforms gives other graphs copies of that graph's uniform lists, and
 * ProgramOverride swaps a test program into a ShaderPrograms slot for its lifetime. Texture
 * queries save and restore the active unit's 2D binding, while pixel reads set the pack alignment
 * to 1 and leave it so.
 */
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <string>

#include "graph/DemoGraph.h"
#include "render/ShaderProgramTable.h"
#include "shaders/ShaderSources.h"
#include "tests/support/HeadlessGl.h"

namespace vantrel::test {

namespace {

// ADD_FAILURE does not stop the test, and 0 is returned. The 65536-character log buffer is
// streamed as a C string, so it prints up to the driver's terminating null.
GLuint compileStage(GLenum type, const char* source) {
    GLuint shader = gl.glCreateShader(type);
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    GLint status = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        std::string log(65536, '\0');
        gl.glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        ADD_FAILURE() << "test shader does not compile:\n" << log.c_str();
        return 0;
    }
    return shader;
}

}  // namespace

GLuint compileTestProgram(const char* vertexSource, const char* fragmentSource) {
    // Both stages are compiled before either result is checked, so each failing stage reports its
    // own log.
    GLuint vertex = compileStage(GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = compileStage(GL_FRAGMENT_SHADER, fragmentSource);
    if (vertex == 0 || fragment == 0) return 0;
    GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, vertex);
    gl.glAttachShader(program, fragment);
    gl.glLinkProgram(program);
    GLint status = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        std::string log(65536, '\0');
        gl.glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
        ADD_FAILURE() << "test program does not link:\n" << log.c_str();
        return 0;
    }
    return program;
}

// Works on the active unit and puts that unit's previous 2D binding back afterwards.
void textureSize(GLuint texture, int32_t level, int32_t& width, int32_t& height) {
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

std::vector<float> readTexture(GLuint texture, int32_t level) {
    int32_t width = 0, height = 0;
    textureSize(texture, level, width, height);
    // Four floats per pixel, so a 4 x 2 level takes 32 floats. Pack alignment 1 leaves no padding
    // between rows.
    std::vector<float> pixels(static_cast<size_t>(width) * height * 4);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Rows arrive bottom row first, which is the order pixelAt indexes.
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_FLOAT, pixels.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return pixels;
}

// Reads from whichever read framebuffer is bound; no binding is saved or changed.
std::vector<float> readFloatPixels(int32_t x, int32_t y, int32_t width, int32_t height) {
    std::vector<float> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_FLOAT, pixels.data());
    return pixels;
}

DemoGraph& programGraph() {
    // The lambda runs once per process, and the graph is never deleted, so the returned reference
    // stays valid. If the headless context cannot be made, an empty graph is returned without
    // building anything.
    static DemoGraph* graph = [] {
        auto* built = new DemoGraph;
        if (!useHeadlessGl(64, 27)) return built;
        ProgramBuildFailure failure;
        // A build failure is recorded as a non-fatal test failure, and the graph is returned all
        // the same.
        if (!buildAllPrograms(*built, nullptr, failure)) {
            ADD_FAILURE() << "program " << failure.program << " does not build:\n" << failure.log;
        }
        return built;
    }();
    return *graph;
}

void copyProgramUniforms(DemoGraph& graph) {
    const DemoGraph& source = programGraph();
    // For each source program, a new list with copied locations either replaces the graph's entry
    // at that index, deleting the old list, or is appended. Entries of the graph beyond the
    // source's count are left untouched.
    for (int32_t p = 0; p < source.programUniforms.size(); ++p) {
        auto* list = new ActiveUniformList;
        list->locations = source.programUniforms[p]->locations;
        if (p < graph.programUniforms.size()) {
            delete graph.programUniforms[p];
            graph.programUniforms[p] = list;
        } else {
            graph.programUniforms.push(list);
        }
    }
}

ProgramOverride::ProgramOverride(DemoGraph& graph, int32_t index, GLuint program)
    : index_(index), previous_(ShaderPrograms.names[index]) {
    ShaderPrograms.names[index] = program;
    reflectUniforms(graph, index);
}

// Only the program name is restored; the uniform list made in the graph stays.
ProgramOverride::~ProgramOverride() { ShaderPrograms.names[index_] = previous_; }

GlProc procAddress(const char* name) { return headlessPlatform().procAddress(name); }

GLint uniformInt(GLuint program, GLint location) {
    // As a function-local static, the entry point is looked up on the first call only.
    static auto getUniformiv = glEntry<PFNGLGETUNIFORMIVPROC>("glGetUniformiv");
    GLint value = 0;
    getUniformiv(program, location, &value);
    return value;
}

std::vector<float> uniformFloats(GLuint program, GLint location, int32_t components) {
    static auto getUniformfv = glEntry<PFNGLGETUNIFORMFVPROC>("glGetUniformfv");
    // A zeroed buffer of 16 floats receives the uniform, and only the first `components` floats
    // are returned.
    float values[16] = {};
    getUniformfv(program, location, values);
    return std::vector<float>(values, values + components);
}

void quietTextureUnits() {
    // glDisable of GL_TEXTURE_2D and GL_TEXTURE_3D acts on the active unit only, so each of units
    // 0..7 is made active in turn.
    for (GLenum unit = 0; unit < 8; ++unit) {
        gl.glActiveTexture(GL_TEXTURE0 + unit);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_3D);
    }
    gl.glActiveTexture(GL_TEXTURE0);
}

const char* fullScreenVertexSource() { return glsl::fullScreenVertex; }

}  // namespace vantrel::test
