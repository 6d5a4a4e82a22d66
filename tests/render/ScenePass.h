#pragma once
// What the scene program tests share: float vectors for their CPU references, uniform
// settings, and one full-screen draw of a scene program with a zero jitter volume.
#include <cmath>
#include <cstdint>
#include <vector>

#include "gl/GlFunctionTable.h"
#include "render/RenderTarget.h"
#include "render/ShaderProgramTable.h"
#include "shaders/ShaderSources.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/ProgramStages.h"
#include "tests/support/Vector3.h"

namespace vantrel::test::scene {

using V3 = Vector3<float>;

// Fragment stage of a program in the stage table: programs 2..17 take a vertex and a
// fragment stage each.
inline const char* fragmentSource(int32_t program) {
    return ShaderStageTable[firstStageOf(program) + 1].source;
}

// A uniform value at a location, 1 to 4 components.
struct Setting {
    int32_t location;
    std::vector<float> value;
};

inline void upload(const Setting& s) {
    const float* v = s.value.data();
    switch (s.value.size()) {
        case 1: gl.glUniform1f(s.location, v[0]); break;
        case 2: gl.glUniform2f(s.location, v[0], v[1]); break;
        case 3: gl.glUniform3f(s.location, v[0], v[1], v[2]); break;
        default: gl.glUniform4f(s.location, v[0], v[1], v[2], v[3]); break;
    }
}

// What one draw of a program wrote into the two attachments.
struct Picture {
    int32_t width = 0, height = 0;
    std::vector<float> colour, normals;
    Rgba at(int32_t x, int32_t y) const { return pixelAt(colour, width, x, y); }
    Rgba normalAt(int32_t x, int32_t y) const { return pixelAt(normals, width, x, y); }
};

// One full-screen draw of `program` into `target`, over what it holds. The settings are
// uploaded first and their previous values put back afterwards, so the programs, built
// once per process, keep their defaults between tests. The jitter volume is all zeros:
// every ray goes through its pixel centre.
inline void drawInto(RenderTarget& target, GLuint program, const std::vector<Setting>& settings) {
    static GLuint noise = [] {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_3D, name);
        const std::vector<float> zeros(4 * 4 * 4 * 4, 0.0f);
        gl.glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA32F, 4, 4, 4, 0, GL_RGBA, GL_FLOAT, zeros.data());
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_3D, 0);
        return name;
    }();
    static GLuint vertexArray = [] {
        GLuint name = 0;
        gl.glGenVertexArrays(1, &name);
        return name;
    }();

    gl.glUseProgram(program);
    std::vector<Setting> previous;
    for (const Setting& s : settings) {
        previous.push_back({s.location, uniformFloats(program, s.location, int32_t(s.value.size()))});
        upload(s);
    }
    gl.glUniform2f(1000, 1.0f / float(target.width()), 1.0f / float(target.height()));

    target.begin();
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_3D, noise);
    gl.glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 3);
    target.end();
    glBindTexture(GL_TEXTURE_3D, 0);

    for (const Setting& s : previous) upload(s);
    gl.glUseProgram(0);
}

inline Picture readPicture(const RenderTarget& target) {
    return {target.width(), target.height(), readTexture(target.texture(0)), readTexture(target.texture(1))};
}

// Clears both attachments of `target` to `value`.
inline void clearTarget(RenderTarget& target, float value) {
    target.begin();
    glClearColor(value, value, value, value);
    glClear(GL_COLOR_BUFFER_BIT);
    target.end();
}

}  // namespace vantrel::test::scene
