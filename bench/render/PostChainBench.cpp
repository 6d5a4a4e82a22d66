// Cost of the post-processing passes on the headless context, at the preview size
// (480 x 202) and at the picture size (1920 x 810), each pass on its own and the whole
// chain in the production's order: ambient occlusion (estimate and filter at half size,
// apply), camera motion blur, the two bokeh passes, the blur pyramid, lens dirt, the
// bloom composite and grading. The passes run as the production's nodes with its fixed
// settings; their input is a G-buffer ray-cast on the CPU (a checkered ground, a row of
// balls, sky at distance 1000) seen from a camera that moved slightly since the last
// frame. Differences from the production: the second bokeh pass and grading draw into
// targets of their own (a ShaderPassNode) instead of an outside framebuffer, grading
// uses the neutral values of its animated uniforms, and the ambient-occlusion estimate
// reads the G-buffer directly instead of the temporal filter's output.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

#include "graph/DemoGraph.h"
#include "render/RenderTarget.h"
#include "render/ShaderPassNode.h"
#include "render/ShaderProgramTable.h"
#include "tests/graph/GraphFixture.h"
#include "tests/support/HeadlessGl.h"

namespace vantrel {
namespace {

// Programs 0..11 take the first stages of the table: everything up to grading.
constexpr int32_t PostProgramCount = 12;

enum Pass : int32_t {
    AoEstimate,
    AoFilter,
    AoApply,
    MotionBlur,
    BokehFirst,
    BokehSecond,
    Pyramid,
    LensDirt,
    BloomComposite,
    Grading,
    PassCount,
    WholeChain = PassCount,
};

struct Camera {
    std::array<float, 3> pos, dir, up;
    float fov;
};

std::array<float, 3> normalized(std::array<float, 3> v) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / length, v[1] / length, v[2] / length};
}

// Looking down the -z axis from 1.5 above the ground, tilted slightly down.
Camera cameraAt(float x, float z) {
    const std::array<float, 3> dir = normalized({0.02f, -0.12f, -1.0f});
    // up: orthogonal to dir, in the plane of dir and world up
    const std::array<float, 3> up = normalized({-dir[0] * dir[1], 1 - dir[1] * dir[1], -dir[2] * dir[1]});
    return {{x, 1.5f, z}, dir, up, 60.0f};
}
const Camera Current = cameraAt(0.0f, 0.0f);
const Camera Previous = cameraAt(-0.03f, 0.08f);

// Colour with the distance along the view ray in alpha, and world-space unit normals
// (zero for the sky), as the scene programs leave them.
void castGBuffer(RenderTarget& target) {
    const int32_t width = target.width(), height = target.height();
    std::vector<float> colour(size_t(width) * height * 4), normals(size_t(width) * height * 4, 0.0f);
    const Camera& c = Current;
    const std::array<float, 3> right = normalized({c.dir[1] * c.up[2] - c.dir[2] * c.up[1],
                                                   c.dir[2] * c.up[0] - c.dir[0] * c.up[2],
                                                   c.dir[0] * c.up[1] - c.dir[1] * c.up[0]});
    const float tanHalf = std::tan(c.fov * 3.14159265f / 360.0f);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const float sx = ((x + 0.5f) / width * 2 - 1) * tanHalf * width / height;
            const float sy = ((y + 0.5f) / height * 2 - 1) * tanHalf;
            std::array<float, 3> d{};
            for (int32_t k = 0; k < 3; ++k) d[k] = c.dir[k] + right[k] * sx + c.up[k] * sy;
            d = normalized(d);
            float t = 1000.0f;
            std::array<float, 3> n{0, 0, 0};
            std::array<float, 3> rgb{0.35f + 0.3f * d[1], 0.5f + 0.3f * d[1], 0.9f};
            if (d[1] < 0.0f && -c.pos[1] / d[1] < 50.0f) {
                t = -c.pos[1] / d[1];
                const float hx = c.pos[0] + d[0] * t, hz = c.pos[2] + d[2] * t;
                const bool dark = (int32_t(std::floor(hx)) + int32_t(std::floor(hz))) % 2 != 0;
                n = {0, 1, 0};
                rgb = dark ? std::array<float, 3>{0.06f, 0.05f, 0.04f} : std::array<float, 3>{0.8f, 0.6f, 0.4f};
            }
            // Balls of radius 1 on the ground, 3 to 40 ahead, alternating left and right.
            for (int32_t b = 0; b < 8; ++b) {
                const std::array<float, 3> centre{(b % 2 ? 1.6f : -1.8f) + 0.2f * b, 1.0f, -3.0f - 5.0f * b};
                const std::array<float, 3> oc{c.pos[0] - centre[0], c.pos[1] - centre[1], c.pos[2] - centre[2]};
                const float h = oc[0] * d[0] + oc[1] * d[1] + oc[2] * d[2];
                const float disc = h * h - (oc[0] * oc[0] + oc[1] * oc[1] + oc[2] * oc[2] - 1.0f);
                if (disc <= 0.0f) continue;
                const float hit = -h - std::sqrt(disc);
                if (hit <= 0.0f || hit >= t) continue;
                t = hit;
                for (int32_t k = 0; k < 3; ++k) n[k] = c.pos[k] + d[k] * t - centre[k];
                n = normalized(n);
                const float lit = std::fmax(0.1f, n[1]);
                rgb = {lit * (0.3f + 0.1f * b), lit * 0.2f, lit * (0.9f - 0.1f * b)};
                if (n[0] * -d[0] + n[1] * -d[1] + n[2] * -d[2] > 0.995f) rgb = {20, 20, 20};  // highlight
            }
            float* pc = &colour[(size_t(y) * width + x) * 4];
            float* pn = &normals[(size_t(y) * width + x) * 4];
            for (int32_t k = 0; k < 3; ++k) pc[k] = rgb[k], pn[k] = n[k];
            pc[3] = t;
            pn[3] = 1.0f;
        }
    }
    for (int32_t i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, target.texture(i));
        const std::vector<float>& texels = i == 0 ? colour : normals;
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_FLOAT, texels.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Appends the inputs of a program node from input 3 on: float constants, then textures.
struct Inputs {
    Node* node;
    int32_t next = 3;
    Inputs& operator()(std::initializer_list<float> values) {
        for (float v : values) testing::setConstant(node, next++, v);
        node->inputCount = next;
        return *this;
    }
    Inputs& camera(const Camera& c) {
        return (*this)({c.pos[0], c.pos[1], c.pos[2], c.dir[0], c.dir[1], c.dir[2], c.up[0], c.up[1], c.up[2]});
    }
    Inputs& texture(uint32_t name) {
        testing::setIntConstant(node, next++, static_cast<int32_t>(name), KindTexture2D);
        node->inputCount = next;
        return *this;
    }
};

// The passes of one picture size, wired as in the production.
struct PostChain {
    DemoGraph graph;
    int32_t width, height;
    std::unique_ptr<RenderTarget> gbuffer, particles;
    std::array<Node*, PassCount> passes{};

    // Program, width and height; Inputs appends the rest.
    Node* addPass(Pass pass, NodeType type, int32_t program, int32_t width_, int32_t height_, int32_t outputs) {
        Node* node = testing::addNode(graph, type, 3, outputs, KindTexture2D);
        testing::setIntConstant(node, 0, program, KindProgram);
        testing::setIntConstant(node, 1, width_);
        testing::setIntConstant(node, 2, height_);
        passes[pass] = node;
        return node;
    }
    // Runs a producer once so that its textures exist, and returns output j's name.
    uint32_t produced(Pass pass, int32_t j = 0) {
        passes[pass]->execute();
        return static_cast<uint32_t>(passes[pass]->outputInt(j));
    }

    PostChain(int32_t w, int32_t h) : width(w), height(h) {
        // The pass nodes set pixelSize and frameIndex where this graph's lists show them.
        for (int32_t program = 0; program < PostProgramCount; ++program) reflectUniforms(graph, program);
        gbuffer = std::make_unique<RenderTarget>(w, h, 2, false);
        castGBuffer(*gbuffer);
        particles = std::make_unique<RenderTarget>(w, h, 1, false);  // cleared to black: nothing is added
        particles->begin();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        particles->end();
        const uint32_t colour = gbuffer->texture(0), normals = gbuffer->texture(1);
        const int32_t halfWidth = int32_t(std::lround(w * 0.5)), halfHeight = int32_t(std::lround(h * 0.5));

        // Ambient occlusion: draw distance 1000, no orthographic blend (fov distance 100),
        // radius 18.525 in world units, strength 1, 7 directions, 11 steps.
        Inputs{addPass(AoEstimate, NodeType::ShaderPass, 10, halfWidth, halfHeight, 1)}
            .camera(Current)({Current.fov, 1000.0f, 0.0f, 100.0f, 18.525f, 0.0f, 1.0f, 7.0f, 11.0f})
            .texture(colour)
            .texture(normals);
        Inputs{addPass(AoFilter, NodeType::ShaderPass, 2, halfWidth, halfHeight, 1)}({1.0f})
            .texture(produced(AoEstimate))
            .texture(colour)
            .texture(normals);
        Inputs{addPass(AoApply, NodeType::ShaderPass, 9, w, h, 1)}({6.043f, 0.863f})
            .texture(colour)
            .texture(produced(AoFilter));
        // Motion blur: debugMode 0.064 (off), shutter 1, the previous frame's camera.
        Inputs{addPass(MotionBlur, NodeType::ShaderPass, 8, w, h, 1)}
            .camera(Current)({Current.fov, 0.064f, 1.0f})
            .camera(Previous)
            .texture(produced(AoApply));
        // Bokeh: aperture 0.969, focus 4.913, maximum size 5, fudge factor 2.
        Inputs{addPass(BokehFirst, NodeType::ShaderPass, 3, w, h, 2)}({0.969f, 4.913f, 5.0f, 2.0f})
            .texture(produced(MotionBlur));
        const uint32_t both = produced(BokehFirst), first = static_cast<uint32_t>(passes[BokehFirst]->outputInt(1));
        Inputs{addPass(BokehSecond, NodeType::ShaderPass, 4, w, h, 1)}({0.969f, 4.913f, 5.0f, 2.0f})
            .texture(both)
            .texture(first)
            .texture(particles->texture(0));
        Inputs{addPass(Pyramid, NodeType::BlurPyramid, 6, w, h, 1)}.texture(produced(BokehSecond));
        const uint32_t pyramid = produced(Pyramid);
        // Lens dirt 0.1 under a bloom envelope of 0.1; the sun slots keep their defaults.
        Inputs{addPass(LensDirt, NodeType::ShaderPass, 5, w, h, 1)}
            .camera(Current)({Current.fov, 1.0f, 0.1f, 0.0f, 0.1f, 1.0f, 0.3f, 0.0f, -0.5f, 0.8f, 1.0f, 1.0f, 1.0f,
                              800.0f, 0.5f})
            .texture(pyramid);
        // Bloom: amount 0.338, shape -2.043, colour 0.065, over the lens dirt.
        Inputs{addPass(BloomComposite, NodeType::ShaderPass, 7, w, h, 1)}({0.338f, -2.043f, 0.065f})
            .texture(produced(LensDirt))
            .texture(pyramid);
        // Grading: neutral lift, gamma, gain, saturations and overlay (the production
        // animates them); grain 0.5, vignette offset -0.883 and exponent 0.586.
        Inputs{addPass(Grading, NodeType::ShaderPass, 11, w, h, 1)}({1, 1, 1, 1, 1, 1, 1, 1, 1})  // lift gamma gain
            ({1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f})  // saturation, vibrance, exposure, saturations
            ({1, 1, 1, 1, 1, 1, 0.0f, 0.0f})        // overlay colours, angle, strength
            ({0.5f, -0.883f, 0.586f})
            .texture(produced(BloomComposite));
        produced(Grading);
        glFinish();
    }

    // Mean of one channel over level 0 of a texture.
    double mean(uint32_t texture, int32_t channel) const {
        GLint w = 0, h = 0;
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        std::vector<float> pixels(size_t(w) * h * 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        double sum = 0.0;
        for (size_t i = size_t(channel); i < pixels.size(); i += 4) sum += pixels[i];
        return pixels.empty() ? 0.0 : sum / double(size_t(w) * h);
    }

    void run(int32_t pass) {
        if (pass == WholeChain) {
            for (Node* node : passes) node->execute();
        } else {
            passes[pass]->execute();
        }
        glFinish();
        ++graph.FrameCounter;
    }
};

// Builds programs 0..11 once; false when one does not build.
bool postPrograms() {
    static const bool built = [] {
        if (!test::useHeadlessGl(64, 27)) return false;
        DemoGraph graph;
        ProgramBuildFailure failure;
        return buildPrograms(graph, ShaderStageTable, ProgramStageCounts, PostProgramCount, nullptr, failure);
    }();
    return built;
}

// One chain at a time, kept while the benchmarks of its size run.
PostChain* chainOf(int32_t width, int32_t height) {
    static std::unique_ptr<PostChain> chain;
    if (!chain || chain->width != width || chain->height != height) {
        chain.reset();
        chain = std::make_unique<PostChain>(width, height);
    }
    return chain.get();
}

// Real time per iteration is the time of the pass: each waits for the driver (glFinish).
void BM_Post(benchmark::State& state, Pass pass) {
    if (!postPrograms()) {
        state.SkipWithError("no headless OpenGL, or a program does not build");
        return;
    }
    PostChain* chain = chainOf(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    chain->run(pass);  // the driver's variant for this target
    for (auto _ : state) chain->run(pass);
    // Mean of the pass's result (grading's for the chain): a check that it drew something.
    const Pass shown = pass == WholeChain ? Grading : pass;
    const uint32_t result = static_cast<uint32_t>(chain->passes[shown]->outputInt(0));
    state.counters["r"] = chain->mean(result, 0);
    state.counters["g"] = chain->mean(result, 1);
    state.counters["b"] = chain->mean(result, 2);
}

// Few iterations: a pass at the picture size takes up to a few hundred ms here.
void preview(benchmark::internal::Benchmark* b) {
    b->Args({480, 202})->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
}
void picture(benchmark::internal::Benchmark* b) {
    b->Args({1920, 810})->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
}

#define POST_BENCHMARKS(sizes)                                                  \
    BENCHMARK_CAPTURE(BM_Post, ao_estimate, AoEstimate)->Apply(sizes);          \
    BENCHMARK_CAPTURE(BM_Post, ao_filter, AoFilter)->Apply(sizes);              \
    BENCHMARK_CAPTURE(BM_Post, ao_apply, AoApply)->Apply(sizes);                \
    BENCHMARK_CAPTURE(BM_Post, motion_blur, MotionBlur)->Apply(sizes);          \
    BENCHMARK_CAPTURE(BM_Post, bokeh_first, BokehFirst)->Apply(sizes);          \
    BENCHMARK_CAPTURE(BM_Post, bokeh_second, BokehSecond)->Apply(sizes);        \
    BENCHMARK_CAPTURE(BM_Post, blur_pyramid, Pyramid)->Apply(sizes);            \
    BENCHMARK_CAPTURE(BM_Post, lens_dirt, LensDirt)->Apply(sizes);              \
    BENCHMARK_CAPTURE(BM_Post, bloom_composite, BloomComposite)->Apply(sizes);  \
    BENCHMARK_CAPTURE(BM_Post, grading, Grading)->Apply(sizes);                 \
    BENCHMARK_CAPTURE(BM_Post, whole_chain, WholeChain)->Apply(sizes)

// Grouped by size, so that each size's chain is set up once.
POST_BENCHMARKS(preview);
POST_BENCHMARKS(picture);

}  // namespace
}  // namespace vantrel
