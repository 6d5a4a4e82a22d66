// Cost of the temporal filter (program 17) per frame on the headless context, at the
// preview size and at the picture size: one ShaderPassNode merging a ring of four
// frames that a small stand-in scene (a checkered ground and a ball, jittered like the
// scene programs, with its camera in the corner pixels) drew from a moving camera.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "graph/DemoGraph.h"
#include "render/FullScreenTriangle.h"
#include "render/RenderTarget.h"
#include "render/ShaderPassNode.h"
#include "render/ShaderProgramTable.h"
#include "shaders/ShaderSources.h"
#include "tests/graph/GraphFixture.h"
#include "tests/support/HeadlessGl.h"

namespace vantrel {
namespace {

// Slot 17 of ShaderPrograms.names is pointed at a freshly compiled filter for the benchmark and
// given back afterwards.
constexpr int32_t TemporalProgram = 17;

// The four corner pixels carry the camera with depth -1: position at the origin corner, direction
// at the bottom-right, up at the top-left and field of view at the far corner. Every other pixel
// is jittered by the noise layer frameindex % 4 and hits either a checkered ground at y = 0 or a
// unit ball at (0, 1, 0), writing colour and hit distance (1000 for sky) plus its normal.
constexpr const char* StandInScene = R"(#version 430
layout(binding = 0) uniform sampler3D in_bluenoise;
layout(location = 1) uniform vec3 cam_pos;
layout(location = 2) uniform vec3 cam_dir;
layout(location = 3) uniform vec3 cam_up;
layout(location = 4) uniform float cam_fov;
layout(location = 5) uniform float frameindex;
layout(location = 6) uniform vec2 size;
layout(location = 0) out vec4 out_colorDepth;
layout(location = 1) out vec4 out_normals;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 last = ivec2(size) - 1;
    if (p == ivec2(0)) { out_colorDepth = vec4(cam_pos, -1.0); return; }
    if (p == ivec2(last.x, 0)) { out_colorDepth = vec4(cam_dir, -1.0); return; }
    if (p == ivec2(0, last.y)) { out_colorDepth = vec4(cam_up, -1.0); return; }
    if (p == last) { out_colorDepth = vec4(cam_fov, 0.0, 0.0, -1.0); return; }
    ivec3 n = textureSize(in_bluenoise, 0);
    vec2 jitter = texelFetch(in_bluenoise, ivec3(p.x % n.x, p.y % n.y, int(frameindex) % 4), 0).xy;
    vec2 sc = ((vec2(p) + 0.5 + jitter) / size - 0.5) / 0.5 * vec2(size.x / size.y, 1.0);
    vec3 u = cross(cam_dir, cam_up);
    vec3 k = normalize(vec3(sc, -1.0 / tan(cam_fov * 3.14159265 / 360.0)));
    vec3 d = normalize(u * k.x + cam_up * k.y - cam_dir * k.z);
    float t = 1000.0;
    vec3 normal = -d;
    vec3 colour = vec3(0.4, 0.6, 0.9) * (0.5 + 0.5 * d.y);
    if (d.y < 0.0) {
        float tg = -cam_pos.y / d.y;
        vec3 h = cam_pos + d * tg;
        float checker = mod(floor(h.x) + floor(h.z), 2.0);
        t = tg; normal = vec3(0, 1, 0);
        colour = mix(vec3(0.05, 0.04, 0.03), vec3(0.8, 0.6, 0.4), checker);
    }
    vec3 centre = vec3(0.0, 1.0, 0.0);
    vec3 oc = cam_pos - centre;
    float b = dot(oc, d), c = dot(oc, oc) - 1.0, disc = b * b - c;
    if (disc > 0.0 && -b - sqrt(disc) > 0.0 && -b - sqrt(disc) < t) {
        t = -b - sqrt(disc);
        normal = normalize(cam_pos + d * t - centre);
        colour = vec3(0.7, 0.2, 0.1) * max(0.1, normal.y) + (dot(normal, -d) > 0.995 ? vec3(50.0) : vec3(0.0));
    }
    out_colorDepth = vec4(colour, t);
    out_normals = vec4(normal, 1.0);
}
)";

// A compile failure prints the shader log and returns 0; a link failure returns 0 without a log.
GLuint compileProgram(const char* vertex, const char* fragment) {
    GLuint program = gl.glCreateProgram();
    for (auto [type, source] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}}) {
        GLuint shader = gl.glCreateShader(type);
        gl.glShaderSource(shader, 1, &source, nullptr);
        gl.glCompileShader(shader);
        GLint ok = 0;
        gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (ok != GL_TRUE) {
            std::vector<char> log(65536);
            gl.glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
            std::fprintf(stderr, "%s\n", log.data());
            return 0;
        }
        gl.glAttachShader(program, shader);
    }
    gl.glLinkProgram(program);
    GLint ok = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &ok);
    return ok == GL_TRUE ? program : 0;
}

// Blue-noise stand-in: 16 x 16 x 4 offsets within +-0.8 pixel, as the production's.
GLuint noiseTexture() {
    // glTexImage3D is fetched through the headless platform's procedure lookup rather than the gl
    // table.
    auto texImage3D = reinterpret_cast<PFNGLTEXIMAGE3DPROC>(test::headlessPlatform().procAddress("glTexImage3D"));
    std::vector<float> texels(16 * 16 * 4 * 4);
    // A fixed seed gives the same noise on every run.
    uint32_t state = 777;
    for (size_t i = 0; i < texels.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        // (state >> 8) % 1601 lies in 0..1600, so dividing by 1000 and subtracting 0.8 gives
        // offsets from -0.8 to +0.8.
        texels[i] = static_cast<float>((state >> 8) % 1601) / 1000.0f - 0.8f;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_3D, name);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    texImage3D(GL_TEXTURE_3D, 0, GL_RGBA16F, 16, 16, 4, 0, GL_RGBA, GL_FLOAT, texels.data());
    glBindTexture(GL_TEXTURE_3D, 0);
    return name;
}

void BM_TemporalFilter(benchmark::State& state) {
    const int32_t width = static_cast<int32_t>(state.range(0));
    const int32_t height = static_cast<int32_t>(state.range(1));
    if (!test::useHeadlessGl(64, 27)) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    bindEmptyVertexArray();
    DemoGraph graph;
    const GLuint filter = compileProgram(glsl::fullScreenVertex, glsl::program17Fragment);
    const GLuint scene = compileProgram(glsl::fullScreenVertex, StandInScene);
    if (filter == 0 || scene == 0) {
        state.SkipWithError("a program does not build");
        return;
    }
    // The table's current program is saved so it can be restored at the end, leaving other
    // benchmarks in the process unaffected.
    const uint32_t built = ShaderPrograms.names[TemporalProgram];
    ShaderPrograms.names[TemporalProgram] = filter;
    // Reflection runs after the swap so the graph sees the uniforms of the filter just compiled.
    reflectUniforms(graph, TemporalProgram);
    const GLuint noise = noiseTexture();

    // Frames 0..3 of a camera circling the ball.
    std::array<RenderTarget*, 4> ring{};
    for (int32_t f = 0; f < 4; ++f) {
        ring[f] = new RenderTarget(width, height, 2, false);
        // Angles 0.6 to 0.66 in steps of 0.02 radian on a circle of radius 6 at height 2. For
        // frame 0, px is about 3.39, pz about 4.95 and len about 6.08, and dir points from the
        // camera at the ball's centre (0, 1, 0).
        const float angle = 0.6f + 0.02f * f;
        const float px = 6 * std::sin(angle), pz = 6 * std::cos(angle);
        const float len = std::sqrt(px * px + 1.0f + pz * pz);
        const float dir[3] = {-px / len, -1.0f / len, -pz / len};
        // up: orthogonal to dir, in the plane of dir and world up
        float up[3] = {-dir[0] * dir[1], 1 - dir[1] * dir[1], -dir[2] * dir[1]};
        const float upLength = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
        for (float& c : up) c /= upLength;
        ring[f]->begin();
        gl.glUseProgram(scene);
        gl.glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_3D, noise);
        gl.glUniform3f(1, px, 2.0f, pz);
        gl.glUniform3fv(2, 1, dir);
        gl.glUniform3fv(3, 1, up);
        gl.glUniform1f(4, 50.0f);
        // The frame index selects noise layer f, so the four frames get different jitter.
        gl.glUniform1f(5, static_cast<float>(f));
        gl.glUniform2f(6, static_cast<float>(width), static_cast<float>(height));
        drawFullScreenTriangle();
        gl.glUseProgram(0);
        ring[f]->end();
    }

    // The constants below fill inputs 0 to 10: program, size, the four ring colour textures in
    // frame order, the newest frame's colour and normals, the noise and the value 3.0.
    Node* pass = testing::addNode(graph, NodeType::ShaderPass, 11, 2, KindTexture2D);
    testing::setIntConstant(pass, 0, TemporalProgram, KindProgram);
    testing::setIntConstant(pass, 1, width);
    testing::setIntConstant(pass, 2, height);
    // Texture names are passed as int constants tagged with their texture kind.
    for (int32_t i = 0; i < 4; ++i) testing::setIntConstant(pass, 3 + i, static_cast<int32_t>(ring[i]->texture(0)), KindTexture2D);
    testing::setIntConstant(pass, 7, static_cast<int32_t>(ring[3]->texture(0)), KindTexture2D);
    testing::setIntConstant(pass, 8, static_cast<int32_t>(ring[3]->texture(1)), KindTexture2D);
    testing::setIntConstant(pass, 9, static_cast<int32_t>(noise), KindTexture3D);
    testing::setConstant(pass, 10, 3.0f);
    // This untimed first run keeps the driver's one-off work out of the loop.
    pass->execute();  // the driver finishes compiling at the first draw
    glFinish();

    for (auto _ : state) {
        pass->execute();
        glFinish();
    }

    // The original table entry is restored before the filter program is deleted.
    for (RenderTarget* target : ring) delete target;
    glDeleteTextures(1, &noise);
    gl.glDeleteProgram(scene);
    ShaderPrograms.names[TemporalProgram] = built;
    gl.glDeleteProgram(filter);
}
// Real time per iteration is the time per frame: each waits for the driver (glFinish).
BENCHMARK(BM_TemporalFilter)->Args({480, 202})->Args({1920, 810})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace vantrel
