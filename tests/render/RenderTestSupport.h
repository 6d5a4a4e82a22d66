#pragma once
#include <cstdint>
#include <vector>

#include "gl/GlFunctionTable.h"

namespace vantrel::test {

// A test-only program from GLSL text; 0 (and a test failure with the log) when it does
// not compile or link.
GLuint compileTestProgram(const char* vertexSource, const char* fragmentSource);

// Level `level` of a 2D texture as RGBA floats, bottom row first.
std::vector<float> readTexture(GLuint texture, int32_t level = 0);
// Size of level `level` of a 2D texture.
void textureSize(GLuint texture, int32_t level, int32_t& width, int32_t& height);
// RGBA floats of the bound read framebuffer, bottom row first.
std::vector<float> readFloatPixels(int32_t x, int32_t y, int32_t width, int32_t height);

// RGBA of pixel (x, y) of a float image of the given width.
struct Rgba {
    float r, g, b, a;
};
inline Rgba pixelAt(const std::vector<float>& image, int32_t width, int32_t x, int32_t y) {
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {image[i], image[i + 1], image[i + 2], image[i + 3]};
}

}  // namespace vantrel::test

namespace vantrel {
class DemoGraph;
}

namespace vantrel::test {

// A graph on which all 18 production programs were built (once per test process, on a
// headless context of the given size); it owns their active-uniform lists.
DemoGraph& programGraph();

// Gives `graph` copies of the active-uniform lists of programGraph(), so that nodes of
// a fresh graph see which uniforms the built programs read.
void copyProgramUniforms(DemoGraph& graph);

// Puts a test program at a program index for the lifetime of the object, with an
// active-uniform list made by reflection in `graph`; restores the index afterwards.
class ProgramOverride {
public:
    ProgramOverride(DemoGraph& graph, int32_t index, GLuint program);
    ~ProgramOverride();
    ProgramOverride(const ProgramOverride&) = delete;
    ProgramOverride& operator=(const ProgramOverride&) = delete;

private:
    int32_t index_;
    uint32_t previous_;
};

// Uniform values of a program, read back from the driver.
GLint uniformInt(GLuint program, GLint location);
std::vector<float> uniformFloats(GLuint program, GLint location, int32_t components);

// A GL entry point the function table does not hold (queries only tests make).
GlProc procAddress(const char* name);
template <typename Function>
Function glEntry(const char* name) {
    return reinterpret_cast<Function>(procAddress(name));
}

// Texture units as a fresh context has them: 2D and 3D texturing disabled on units 0..7
// and unit 0 active. Program nodes leave their units enabled (with name 0 bound), which
// later fixed-function drawing in the same test process would otherwise inherit.
void quietTextureUnits();

// The full-screen vertex stage of programs 2..17, for test fragment stages.
const char* fullScreenVertexSource();

}  // namespace vantrel::test
