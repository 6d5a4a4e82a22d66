#pragma once
#include <cmath>
#include <cstdint>

#include <vector>

#include "base/PlayClock.h"
#include "data/project/EmbeddedProject.h"
#include "graph/DemoGraph.h"
#include "graph/ProjectLoader.h"
#include "gl/GlFunctionTable.h"

namespace vantrel::test {

// The nodes of the production that the tests name; their numbers are the frame graph's.
namespace nodes {
constexpr int32_t Grade = 0, Noise = 1, ClearWindow = 2, Frames = 3, Temporal = 4;
constexpr int32_t RingTargets[4] = {5, 8, 10, 12};
constexpr int32_t RingPictures[4] = {20, 9, 11, 13};
constexpr int32_t RingSlot = 6, RingIndex = 7, NoiseSize = 14, Relax = 15, NoiseA = 16, NoiseB = 17;
constexpr int32_t NoiseLoop = 18, NoiseStep = 19, RingTarget = 21, Glow = 22, MotionBlur = 23, Bokeh = 24;
constexpr int32_t Focus = 25, Aperture = 26, Bloom = 27, LensDirt = 28, Particles = 29, ClearParticles = 30;
constexpr int32_t PreviousCamera = 32, Sharpened = 33, BokehBlend = 34, Captioned = 35, CaptionTrack = 42;
constexpr int32_t Occlusion = 69, OcclusionFilter = 70, OcclusionApply = 71, Scopes = 72, WindowPicture = 73;
constexpr int32_t Clock = 74, SceneFrames = 75, ScenePicture = 77, Timeline = 81, SceneTargets = 82;
constexpr int32_t SceneChain = 84, SceneIndex = 86, SceneNormals = 87, TripleCameras = 92, TimelineClock = 94;
constexpr int32_t Camera = 96, PairCameras = 100, Look = 104;
// Captions in drawing order, and each one's placement.
constexpr int32_t Captions[13] = {43, 36, 38, 40, 45, 47, 49, 51, 53, 55, 57, 59, 61};
// Outputs of node 81.
constexpr int32_t TimelineScene = 10, TimelineLocalTime = 18;
// Outputs of node 104: cg_global_gain is 6..8.
constexpr int32_t LookGain = 6;
}  // namespace nodes

// The song position held where a test puts it.
class FixedClock final : public PlayClock {
public:
    uint32_t position = 0;
    uint32_t playPosition() override { return position; }
    // The first position whose beat-clock reading is not below `beat`.
    void setBeat(double beat) {
        position = static_cast<uint32_t>(std::ceil(beat * SamplesPerBeat));
        while (beatsAt(position) < beat) ++position;
    }
};

// The embedded project loaded without a GPU: every node evaluates, none draws.
struct CpuProduction {
    DemoGraph* graph = new DemoGraph;
    FixedClock clock;

    CpuProduction() {
        graph->withoutGpu = true;
        graph->playClock = &clock;
        loadProject(*graph, embeddedProject(), nullptr);
    }
    ~CpuProduction() { delete graph; }
    CpuProduction(const CpuProduction&) = delete;
    CpuProduction& operator=(const CpuProduction&) = delete;

    Node& node(int32_t i) const { return *graph->nodes[i]; }
    // One frame at `beat`: every animation is evaluated there.
    void frameAt(double beat) {
        clock.setBeat(beat);
        graph->renderFrame();
    }
};

// Level 0 of a width x height texture as RGBA floats, bottom row first.
inline std::vector<float> readTexture(uint32_t texture, int32_t width, int32_t height) {
    std::vector<float> image(static_cast<size_t>(width) * height * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, image.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return image;
}

}  // namespace vantrel::test
