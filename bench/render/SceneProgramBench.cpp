// The scene programs on llvmpipe: compile + link + first draw of each (cold when run
// with MESA_SHADER_CACHE_DISABLE=true, warm otherwise), and one frame at 480 x 202 and
// 1920 x 810 from a camera that frames the scene, with the mean marching passes per
// pixel as a counter. With VANTREL_SCENE_PICTURES=<directory> each 480 x 202 frame is
// also written there as sceneNN.png (radiance times VANTREL_SCENE_EXPOSURE, default 1,
// mapped by x / (1 + x), gamma 2.2).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/RenderTarget.h"
#include "render/ShaderProgramTable.h"
#include "shaders/ShaderSources.h"
#include "tests/support/HeadlessGl.h"
#include "tests/support/ProgramStages.h"
#include "tools/capture/PngFile.h"

namespace vantrel {
namespace {

// Returns the source of the stage entry right after the program's first stage in ShaderStageTable;
// compile() uses it as the fragment shader, paired with the shared full-screen vertex shader.
const char* fragmentSource(int32_t program) {
    return ShaderStageTable[test::firstStageOf(program) + 1].source;
}

// The program with a per-pixel count of marching passes in out_normals.a.
std::string countingSource(int32_t program) {
    // Each replace() edits only the first match of its marker and leaves the text as it is when
    // the marker is absent, so a scene without these markers compiles unchanged and its pass
    // counter is not written.
    std::string text = fragmentSource(program);
    auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
    };
    // The three edits declare a counter at the top of the marcher code, add one per distance
    // evaluation in the march loop, and store the total in out_normals.a just before the clip
    // discard, so discarded pixels write nothing.
    replace("// ---- scene/Marcher.glsl\n", "// ---- scene/Marcher.glsl\nfloat benchPasses = 0.0;\n");
    replace("float signedRadius = f(o + d * t);", "float signedRadius = f(o + d * t);\n        benchPasses += 1.0;");
    replace("if (clipped) discard;", "out_normals.a = benchPasses;\n    if (clipped) discard;");
    return text;
}

// Returns 0 when the fragment shader fails to compile or the program fails to link; callers treat
// 0 as "does not build".
GLuint compile(const std::string& fragment) {
    const GLuint vertex = gl.glCreateShader(GL_VERTEX_SHADER);
    const char* vertexText = glsl::fullScreenVertex;
    gl.glShaderSource(vertex, 1, &vertexText, nullptr);
    gl.glCompileShader(vertex);
    const GLuint shader = gl.glCreateShader(GL_FRAGMENT_SHADER);
    const char* text = fragment.c_str();
    gl.glShaderSource(shader, 1, &text, nullptr);
    gl.glCompileShader(shader);
    GLint status = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) return 0;
    const GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, vertex);
    gl.glAttachShader(program, shader);
    gl.glLinkProgram(program);
    gl.glGetProgramiv(program, GL_LINK_STATUS, &status);
    return status == GL_TRUE ? program : 0;
}

struct View {
    float pos[3], target[3], fov;
};

// Cameras that frame each scene as the production shows it.
View viewOf(int32_t program) {
    switch (program) {
        case 12: return {{3.5f, 2.6f, 4.5f}, {0.5f, 2.0f, 0.0f}, 50.0f};
        case 13: return {{4.0f, 2.5f, 5.0f}, {1.0f, 1.0f, 1.0f}, 50.0f};
        case 14: return {{3.0f, 1.6f, 3.5f}, {0.0f, 0.5f, 0.0f}, 50.0f};
        case 15: return {{2.0f, 1.3f, 2.8f}, {0.0f, 0.4f, 0.0f}, 50.0f};
        default: return {{-2.0f, 2.5f, 6.0f}, {1.2f, 0.0f, 0.0f}, 60.0f};
    }
}

void setCamera(const View& v) {
    // Example for the default view: target minus position is (3.2, -2.5, -6), of length
    // sqrt(52.49), about 7.245, which the loop below divides out.
    float dir[3] = {v.target[0] - v.pos[0], v.target[1] - v.pos[1], v.target[2] - v.pos[2]};
    const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    for (float& c : dir) c /= len;
    // right = dir x (0, 1, 0), up = right x dir
    float right[3] = {-dir[2], 0.0f, dir[0]};
    // Renormalising right is needed because dropping the y component of dir makes dir x (0, 1, 0)
    // shorter than one whenever the view tilts up or down.
    const float rl = std::sqrt(right[0] * right[0] + right[2] * right[2]);
    right[0] /= rl;
    right[2] /= rl;
    const float up[3] = {right[1] * dir[2] - right[2] * dir[1], right[2] * dir[0] - right[0] * dir[2],
                         right[0] * dir[1] - right[1] * dir[0]};
    // Uniform locations 1 to 4 take position, direction, up and field of view; glUniform writes to
    // the program in use, so drawFrame calls this only after glUseProgram.
    gl.glUniform3f(1, v.pos[0], v.pos[1], v.pos[2]);
    gl.glUniform3f(2, dir[0], dir[1], dir[2]);
    gl.glUniform3f(3, up[0], up[1], up[2]);
    gl.glUniform1f(4, v.fov);
}

GLuint zeroNoise() {
    // Created once per process on first call: a 4 x 4 x 4 RGBA32F texture of zeros (256 floats),
    // sampled with nearest filtering and bound on unit 0 in every frame.
    static GLuint name = [] {
        GLuint n = 0;
        glGenTextures(1, &n);
        glBindTexture(GL_TEXTURE_3D, n);
        const std::vector<float> zeros(4 * 4 * 4 * 4, 0.0f);
        gl.glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA32F, 4, 4, 4, 0, GL_RGBA, GL_FLOAT, zeros.data());
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return n;
    }();
    return name;
}

void drawFrame(GLuint program, int32_t program_index, RenderTarget& target) {
    // One vertex array, made on first use and shared by every draw; the triangle is drawn without
    // vertex buffers.
    static GLuint vertexArray = [] {
        GLuint n = 0;
        gl.glGenVertexArrays(1, &n);
        return n;
    }();
    gl.glUseProgram(program);
    setCamera(viewOf(program_index));
    // Location 1000 gets the reciprocal pixel size, e.g. (1/480, 1/202) for the small frame.
    gl.glUniform2f(1000, 1.0f / float(target.width()), 1.0f / float(target.height()));
    target.begin();
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_3D, zeroNoise());
    gl.glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 3);
    target.end();
    // Waiting here makes each timed call include the driver finishing the frame, not just queuing
    // it.
    glFinish();
}

std::vector<float> read(uint32_t texture, int32_t width, int32_t height) {
    // Holds RGBA floats for level 0 of the texture, width * height * 4 values, counted in size_t.
    std::vector<float> pixels(size_t(width) * height * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, pixels.data());
    return pixels;
}

void writePicture(int32_t program, const std::vector<float>& colour, int32_t width, int32_t height) {
    const char* directory = std::getenv("VANTREL_SCENE_PICTURES");
    if (directory == nullptr) return;
    const char* exposureText = std::getenv("VANTREL_SCENE_EXPOSURE");
    // A value that atof cannot read becomes 0, which gives an all-black picture.
    const float exposure = exposureText != nullptr ? float(std::atof(exposureText)) : 1.0f;
    capture::RgbImage image{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // OpenGL rows start at the bottom, so picture row y reads texture row height - 1 - y.
            const float* c = &colour[(size_t(height - 1 - y) * width + x) * 4];
            for (int32_t k = 0; k < 3; ++k) {
                const float e = exposure * c[k];
                // Example at exposure 1 and radiance 1: 1 / (1 + 1) = 0.5, raised to 1 / 2.2 gives
                // about 0.73, stored as 186.
                const float v = std::pow(e / (1.0f + e), 1.0f / 2.2f);
                image.at(x, y)[k] = uint8_t(std::lround(255.0f * std::fmin(1.0f, std::fmax(0.0f, v))));
            }
        }
    }
    const std::vector<uint8_t> png = capture::encodePng(image);
    // Program 12 is written as scene12.png; when the file cannot be opened, no picture is written
    // and no error is reported.
    const std::string path = std::string(directory) + "/scene" + std::to_string(program) + ".png";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(png.data(), 1, png.size(), file);
        std::fclose(file);
    }
}

void BM_CompileLinkAndFirstDraw(benchmark::State& state) {
    const int32_t program = int32_t(state.range(0));
    if (!test::useHeadlessGl(64, 27)) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    for (auto _ : state) {
        const GLuint name = compile(fragmentSource(program));
        if (name == 0) {
            state.SkipWithError("does not build");
            return;
        }
        // A 16 x 8 target keeps the draw small, so the time is mostly compiling, linking and the
        // driver's work at first use.
        RenderTarget target(16, 8, 2, false);
        drawFrame(name, program, target);
        gl.glDeleteProgram(name);
    }
}
// DenseRange(12, 16) runs programs 12 through 16, each for a single iteration, since later
// iterations could reuse what the first one compiled.
BENCHMARK(BM_CompileLinkAndFirstDraw)->DenseRange(12, 16)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Frame(benchmark::State& state) {
    const int32_t program = int32_t(state.range(0));
    const int32_t width = int32_t(state.range(1)), height = int32_t(state.range(2));
    if (!test::useHeadlessGl(64, 27)) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    // Compiled programs are kept per index across runs, so the 480 and 1920 registrations of a
    // scene share one build; the 17 slots cover indices 0 to 16.
    static GLuint built[17] = {};
    if (built[program] == 0) built[program] = compile(fragmentSource(program));
    const GLuint name = built[program];
    RenderTarget target(width, height, 2, false);
    // This untimed draw leaves the driver's work for this target size out of the measured loop.
    drawFrame(name, program, target);  // the driver's variant for this target
    for (auto _ : state) drawFrame(name, program, target);

    // Mean passes of the same frame, from the counting variant.
    static GLuint counting[17] = {};
    if (counting[program] == 0) counting[program] = compile(countingSource(program));
    drawFrame(counting[program], program, target);
    const std::vector<float> normals = read(target.texture(1), width, height);
    double passes = 0.0;
    // Sums the alpha channel (indices 3, 7, 11, and so on) of the normals output; dividing by the
    // pixel count gives the mean passes per pixel.
    for (size_t i = 3; i < normals.size(); i += 4) passes += normals[i];
    state.counters["passes"] = passes / double(size_t(width) * height);
    if (width == 480) {
        // The counting variant has just overwritten the target, so the scene is drawn again with
        // the timed program before its colour output is saved.
        drawFrame(name, program, target);
        writePicture(program, read(target.texture(0), width, height), width, height);
    }
}
// ArgsProduct makes one run per program at 480 x 202, three iterations each.
BENCHMARK(BM_Frame)
    ->ArgsProduct({{12, 13, 14, 15, 16}, {480}, {202}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// The 1920 x 810 frames run once each.
BENCHMARK(BM_Frame)
    ->ArgsProduct({{12, 13, 14, 15, 16}, {1920}, {810}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace vantrel
