#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "gl/GlFunctionTable.h"
#include "tests/render/RenderTestSupport.h"

namespace vantrel::test {

// A float picture as the production's render targets hold it: RGBA32F, linear filters,
// mirrored repeat. Pixels are RGBA, bottom row first.
class FloatPicture {
public:
    FloatPicture(int32_t width, int32_t height, const std::vector<float>& rgba);
    FloatPicture(int32_t width, int32_t height, const Rgba& fill);
    ~FloatPicture();
    FloatPicture(const FloatPicture&) = delete;
    FloatPicture& operator=(const FloatPicture&) = delete;

    GLuint texture() const { return texture_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

private:
    GLuint texture_ = 0;
    int32_t width_, height_;
};

// A texture bound on a unit for one run.
struct UnitTexture {
    uint32_t unit;
    GLuint texture;
};

// The pictures a run wrote, one per output, RGBA floats bottom row first.
struct PassResult {
    int32_t width, height;
    std::vector<std::vector<float>> outputs;
    Rgba at(int32_t x, int32_t y, int32_t output = 0) const { return pixelAt(outputs[output], width, x, y); }
};

// Runs production program `program` once over a fresh width x height target with
// `outputs` colour textures cleared to green. Every slot uniform starts at the value the
// program was built with (its default), then `setUniforms` runs with the program
// current; pixelSize is 1 / size and frameIndex `frame`.
PassResult runPostProgram(int32_t program, int32_t width, int32_t height, int32_t outputs,
                          std::initializer_list<UnitTexture> inputs, const std::function<void()>& setUniforms,
                          int32_t frame = 0);

// Uploads a vec3 or float uniform of the current program.
void setUniform(GLint location, float x);
void setUniform(GLint location, float x, float y, float z);

// A CPU bilinear lookup of an RGBA float picture at texture coordinate (u, v) with
// GL_MIRRORED_REPEAT, as GL_LINEAR samples it.
Rgba sampleBilinear(const std::vector<float>& rgba, int32_t width, int32_t height, float u, float v);

bool isFinite(const Rgba& p);

}  // namespace vantrel::test
