/*
 * Helpers for tests that run one production post-processing program on the GPU and check its
 * output on the CPU. FloatPicture owns an RGBA32F texture set up like the render targets and is
 * used as an input. runPostProgram draws one full-screen pass into a fresh RenderTarget and reads
 * every output back into a PassResult. Before each run, the program's slot uniforms are reset from
 * a per-program cache filled on first use, so values set by an earlier test do not carry into the
 * next. sampleBilinear, with mirror, reproduces GL_LINEAR with GL_MIRRORED_REPEAT, so expected
 * values can be computed from the same float data.
 */
#include "tests/render/PostPassSupport.h"

#include <cmath>
#include <map>

#include "render/FullScreenTriangle.h"
#include "render/RenderTarget.h"
#include "render/ShaderProgramTable.h"
#include "render/UniformSlotTable.h"

namespace vantrel::test {

namespace {

// Acts on whatever texture is bound to GL_TEXTURE_2D, so it must run between the bind and the
// upload.
void setPictureParameters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
}

// The slot values of each program as built, read once before any test changes them.
const std::vector<std::vector<float>>& builtSlotValues(int32_t program) {
    // Keyed by program index; std::map keeps element references stable across later insertions, so
    // the reference handed back stays valid for the rest of the process.
    static std::map<int32_t, std::vector<std::vector<float>>> saved;
    auto found = saved.find(program);
    // Later calls return the first reading even if a test has since changed the uniforms.
    if (found != saved.end()) return found->second;
    std::vector<std::vector<float>> values;
    for (int32_t k = 0; k < uniformSlotCount(program); ++k) {
        const UniformSlot slot = uniformSlot(program, k);
        values.push_back(uniformFloats(programName(program), slot.location, slot.components));
    }
    // Stores a copy in the cache and returns the cached element, not the local vector.
    return saved[program] = values;
}

void restoreSlotValues(int32_t program) {
    const std::vector<std::vector<float>>& values = builtSlotValues(program);
    for (int32_t k = 0; k < uniformSlotCount(program); ++k) {
        const UniformSlot slot = uniformSlot(program, k);
        // Indexed by slot number k; the cache has one entry per slot because it was filled from
        // the same uniformSlotCount.
        const float* v = values[k].data();
        switch (slot.components) {
            case 1: gl.glUniform1fv(slot.location, 1, v); break;
            case 2: gl.glUniform2fv(slot.location, 1, v); break;
            case 3: gl.glUniform3fv(slot.location, 1, v); break;
            // Any component count other than 1, 2 or 3 is uploaded as a vec4.
            default: gl.glUniform4fv(slot.location, 1, v); break;
        }
    }
}

// Maps any integer texel index onto 0..size-1 the way mirrored repeat does. With size 4 the period
// is 8, so -1 becomes 7 and then 8 - 1 - 7 = 0, 4 gives 3, and 9 gives 1.
int32_t mirror(int32_t i, int32_t size) {
    const int32_t period = 2 * size;
    int32_t m = i % period;
    // C++ % keeps the sign of i, so negative indices are brought into 0..period-1 here.
    if (m < 0) m += period;
    return m < size ? m : period - 1 - m;
}

}  // namespace

FloatPicture::FloatPicture(int32_t width, int32_t height, const std::vector<float>& rgba)
    : width_(width), height_(height) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    setPictureParameters();
    // Copies rgba straight in, so it must hold width * height * 4 floats, bottom row first.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

FloatPicture::FloatPicture(int32_t width, int32_t height, const Rgba& fill)
    : FloatPicture(width, height, [&] {
          std::vector<float> rgba;
          for (int32_t i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {fill.r, fill.g, fill.b, fill.a});
          return rgba;
      }()) {}

// Copying is deleted, so each texture name has a single owner that deletes it.
FloatPicture::~FloatPicture() { glDeleteTextures(1, &texture_); }

PassResult runPostProgram(int32_t program, int32_t width, int32_t height, int32_t outputs,
                          std::initializer_list<UnitTexture> inputs, const std::function<void()>& setUniforms,
                          int32_t frame) {
    const GLuint name = programName(program);
    // Runs before any upload to this program, so the first run caches the built-in defaults rather
    // than values a test sets later.
    builtSlotValues(program);
    RenderTarget target(width, height, outputs, false);
    target.begin();
    // Green shows through wherever the pass writes nothing.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The program must be current before restoreSlotValues and setUniforms, since glUniform calls
    // go to the current program.
    gl.glUseProgram(name);
    restoreSlotValues(program);
    for (const UnitTexture& input : inputs) {
        gl.glActiveTexture(GL_TEXTURE0 + input.unit);
        glBindTexture(GL_TEXTURE_2D, input.texture);
    }
    // pixelSize and frameIndex are set after the slot restore and before setUniforms, so a test's
    // callback still has the last word.
    gl.glUniform2f(1000, 1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
    gl.glUniform1i(100, frame);
    if (setUniforms) setUniforms();
    drawFullScreenTriangle();
    gl.glUseProgram(0);
    target.end();
    // Uses the same units as the binding loop, so every input is unbound once the pass is done.
    for (const UnitTexture& input : inputs) {
        gl.glActiveTexture(GL_TEXTURE0 + input.unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    quietTextureUnits();
    PassResult result{width, height, {}};
    // Reads one RGBA float vector per colour output, in attachment order.
    for (int32_t i = 0; i < outputs; ++i) result.outputs.push_back(readTexture(target.texture(i)));
    return result;
}

void setUniform(GLint location, float x) { gl.glUniform1f(location, x); }
void setUniform(GLint location, float x, float y, float z) { gl.glUniform3f(location, x, y, z); }

Rgba sampleBilinear(const std::vector<float>& rgba, int32_t width, int32_t height, float u, float v) {
    // Texel centres sit at half-integers. So u = 0.5 on width 4 gives x = 1.5, x0 = 1 and fx =
    // 0.5, and texels 1 and 2 each weigh 0.5. u = 0 gives x = -0.5 and x0 = -1, and mirror sends
    // both taps to texel 0.
    const double x = static_cast<double>(u) * width - 0.5;
    const double y = static_cast<double>(v) * height - 0.5;
    const double x0 = std::floor(x), y0 = std::floor(y);
    const double fx = x - x0, fy = y - y0;
    double out[4] = {};
    for (int32_t j = 0; j < 2; ++j) {
        for (int32_t i = 0; i < 2; ++i) {
            // The four weights are products of the fx and fy terms and always sum to 1.
            const double w = (i ? fx : 1.0 - fx) * (j ? fy : 1.0 - fy);
            const int32_t tx = mirror(static_cast<int32_t>(x0) + i, width);
            const int32_t ty = mirror(static_cast<int32_t>(y0) + j, height);
            // Four floats per texel, in rows of width texels.
            const size_t at = (static_cast<size_t>(ty) * width + tx) * 4;
            for (int32_t c = 0; c < 4; ++c) out[c] += w * rgba[at + c];
        }
    }
    return {static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2]),
            static_cast<float>(out[3])};
}

// False when any channel is NaN or infinite.
bool isFinite(const Rgba& p) {
    return std::isfinite(p.r) && std::isfinite(p.g) && std::isfinite(p.b) && std::isfinite(p.a);
}

}  // namespace vantrel::test
