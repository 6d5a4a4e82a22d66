#pragma once
#include <cstdint>
#include <vector>

#include "shell/GlFunctionTable.h"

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
