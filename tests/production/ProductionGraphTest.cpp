// The production's frame graph as the embedded project builds it: node for node, link
// for link, and two frames on the real driver (the ring slot a frame renders into, and a
// scene switch that runs another chain without rebuilding any target).
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "graph/AnimationNode.h"
#include "gl/GlFunctionTable.h"
#include "graph/PictureSize.h"
#include "shell/Production.h"
#include "tests/production/ProductionFixture.h"
#include "tests/support/HeadlessGl.h"

namespace vantrel {
namespace {

using test::CpuProduction;
namespace n = test::nodes;

// An input is linked when its source holds the producing node's index. Its value then holds that
// node's output index instead of a constant's bits.
bool linksTo(const Node& node, int32_t input, int32_t source, int32_t output) {
    return node.inputs[input].source == source && node.inputs[input].value == static_cast<uint32_t>(output);
}
// System inputs keep a selector in value; the picture-size inputs below use selectors 0 and 1.
bool linksToSystem(const Node& node, int32_t input, int32_t selector) {
    return node.inputs[input].source == SystemSource && node.inputs[input].value == static_cast<uint32_t>(selector);
}
// Reads the stored 32 bits as an int. On a linked input this records a failure and still returns
// the output index, so the caller's comparison usually fails too.
int32_t constantInt(const Node& node, int32_t input) {
    EXPECT_EQ(node.inputs[input].source, Unlinked) << "input " << input << " is a constant";
    return asInt(node.inputs[input].value);
}
float constantFloat(const Node& node, int32_t input) {
    EXPECT_EQ(node.inputs[input].source, Unlinked) << "input " << input << " is a constant";
    return asFloat(node.inputs[input].value);
}
// The framebuffer a pass, clear or caption draws into: its last input.
const InputSlot& framebufferInput(const Node& node) { return node.inputs[node.inputCount - 1]; }

TEST(ProductionGraph, HeaderAndNodeTypeCounts) {
    CpuProduction p;
    // 105 nodes numbered 0..104, as in test::nodes; node 72, the scopes, is the graph's output
    // node.
    EXPECT_EQ(p.graph->nodeCount(), 105);
    EXPECT_EQ(p.graph->OutputNodeIndex, 72);
    EXPECT_EQ(p.graph->EndTime, 273.0f);
    EXPECT_EQ(p.node(n::Scopes).type, NodeType::Scopes);

    // How many nodes of each type the production has.
    const std::map<NodeType, int32_t> expected = {
        {NodeType::Transform2D, 13}, {NodeType::Caption, 13},        {NodeType::FramebufferPass, 12},
        {NodeType::AttachmentTexture, 9}, {NodeType::ShaderPass, 8}, {NodeType::Value, 6},
        {NodeType::RenderTarget, 6}, {NodeType::Clear, 5},           {NodeType::Animation, 5},
        {NodeType::Round, 4},        {NodeType::IntToFloat, 3},      {NodeType::Multiply, 3},
        {NodeType::FrameCounter, 2}, {NodeType::VolumeTexture, 2},   {NodeType::Select, 2},
        {NodeType::BeatClock, 2},    {NodeType::BlurPyramid, 1},     {NodeType::Repeat, 1},
        {NodeType::ComputeDispatch, 1}, {NodeType::Delay, 1},        {NodeType::BlendPass, 1},
        {NodeType::Handle, 1},       {NodeType::Loop, 1},            {NodeType::Modulo, 1},
        {NodeType::Camera, 1},       {NodeType::Scopes, 1}};
    // Counting every node by type and comparing whole maps catches a missing type, an extra type
    // or a wrong count. The expected counts add up to 105, matching nodeCount.
    std::map<NodeType, int32_t> counted;
    for (int32_t i = 0; i < p.graph->nodeCount(); ++i) ++counted[p.node(i).type];
    EXPECT_EQ(counted, expected);
}

TEST(ProductionGraph, NamedNodesRunTheirPrograms) {
    CpuProduction p;
    struct Case {
        int32_t node;
        NodeType type;
        int32_t program;  // -1: the node runs none
        const char* role;
    };
    const Case cases[] = {
        {0, NodeType::FramebufferPass, 11, "grading into the window"},
        {1, NodeType::Handle, -1, "blue noise handed on"},
        {2, NodeType::Clear, -1, "window clear"},
        {3, NodeType::FrameCounter, -1, "ring and filter frame number"},
        {4, NodeType::ShaderPass, 17, "temporal filter"},
        {15, NodeType::ComputeDispatch, 1, "blue-noise relaxation"},
        {18, NodeType::Loop, -1, "relaxation loop"},
        {21, NodeType::Select, -1, "ring slot"},
        {22, NodeType::BlurPyramid, 6, "glow pyramid"},
        {23, NodeType::ShaderPass, 8, "motion blur"},
        {24, NodeType::ShaderPass, 3, "first bokeh pass"},
        {27, NodeType::ShaderPass, 7, "bloom composite"},
        {28, NodeType::ShaderPass, 5, "lens dirt"},
        {32, NodeType::Delay, -1, "previous camera"},
        {34, NodeType::BlendPass, 4, "second bokeh pass"},
        {42, NodeType::Animation, -1, "captions"},
        {69, NodeType::ShaderPass, 10, "occlusion"},
        {70, NodeType::ShaderPass, 2, "occlusion filter"},
        {71, NodeType::ShaderPass, 9, "occlusion apply"},
        {72, NodeType::Scopes, 0, "scopes"},
        {74, NodeType::BeatClock, -1, "caption and look clock"},
        {75, NodeType::FrameCounter, -1, "scene frame number"},
        {76, NodeType::FramebufferPass, 16, "slats"},
        {81, NodeType::Animation, -1, "timeline"},
        {82, NodeType::Repeat, -1, "ring target per chain"},
        {83, NodeType::FramebufferPass, 15, "trunk"},
        {84, NodeType::Select, -1, "scene chain"},
        {85, NodeType::FramebufferPass, 14, "block"},
        {88, NodeType::FramebufferPass, 15, "trunk in a band"},
        {89, NodeType::FramebufferPass, 14, "block, window 1 of 3"},
        {90, NodeType::FramebufferPass, 14, "block, window 2 of 3"},
        {91, NodeType::FramebufferPass, 14, "block, window 3 of 3"},
        {92, NodeType::Animation, -1, "three-window cameras"},
        {93, NodeType::FramebufferPass, 12, "chair"},
        {94, NodeType::BeatClock, -1, "timeline clock"},
        {96, NodeType::Camera, -1, "camera"},
        {97, NodeType::FramebufferPass, 14, "block, window 1 of 2"},
        {99, NodeType::FramebufferPass, 14, "block, window 2 of 2"},
        {100, NodeType::Animation, -1, "two-window cameras"},
        {102, NodeType::FramebufferPass, 13, "sticks"},
        {104, NodeType::Animation, -1, "look"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        const Node& node = p.node(c.node);
        EXPECT_EQ(node.type, c.type) << "node " << c.node;
        // A node that runs a program carries the program's number as a constant of kind
        // KindProgram at input 0. Cases marked -1 are checked only for their type.
        if (c.program >= 0) {
            EXPECT_EQ(node.inputs[0].kind, KindProgram);
            EXPECT_EQ(constantInt(node, 0), c.program) << "node " << c.node;
        }
    }
}

TEST(ProductionGraph, ClocksDriveTheAnimations) {
    CpuProduction p;
    struct Case {
        int32_t node, timeSource, timeOutput;
        float loopLength;
    };
    const Case cases[] = {
        {n::Timeline, n::TimelineClock, 0, 294.962f},
        {n::TripleCameras, n::Timeline, n::TimelineLocalTime, 8},
        {n::PairCameras, n::Timeline, n::TimelineLocalTime, 8},
        {n::CaptionTrack, n::Clock, 0, 280},
        {n::Look, n::Clock, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        // Input 0 is the time, linked to a clock or to the timeline's local time. Input 1 is the
        // constant loop length, which is 0 for the look.
        EXPECT_TRUE(linksTo(p.node(c.node), 0, c.timeSource, c.timeOutput));
        EXPECT_FLOAT_EQ(constantFloat(p.node(c.node), 1), c.loopLength);
    }
    // The camera node orthonormalises the timeline's first ten outputs; the delay keeps
    // them for the motion blur.
    for (int32_t k = 0; k < 10; ++k) {
        EXPECT_TRUE(linksTo(p.node(n::Camera), k, n::Timeline, k));
        EXPECT_TRUE(linksTo(p.node(n::PreviousCamera), k, n::Camera, k));
    }
    EXPECT_TRUE(linksTo(p.node(n::SceneIndex), 0, n::Timeline, n::TimelineScene));
}

TEST(ProductionGraph, BlueNoiseIsRelaxedBySevenLoopSteps) {
    CpuProduction p;
    const std::vector<int32_t> members = {n::Relax, n::NoiseA, n::NoiseB, n::NoiseStep};
    for (int32_t i = 0; i < p.graph->nodeCount(); ++i) {
        const bool member = std::find(members.begin(), members.end(), i) != members.end();
        // Exactly the four members have node 18 as their loop controller and every other node has
        // -1, so a node joining or leaving the loop fails here.
        EXPECT_EQ(p.node(i).loopController, member ? n::NoiseLoop : -1) << "node " << i;
    }
    EXPECT_EQ(constantInt(p.node(n::NoiseLoop), 0), 7);
    const Node& size = p.node(n::NoiseSize);
    EXPECT_EQ(constantInt(size, 0), 16);
    EXPECT_EQ(constantInt(size, 1), 16);
    EXPECT_EQ(constantInt(size, 2), 4);
    const Node& relax = p.node(n::Relax);
    // NoiseSize's three constants, 16, 16 and 4, reach the dispatch as its work-group counts on
    // inputs 1..3.
    for (int32_t k = 0; k < 3; ++k) EXPECT_TRUE(linksTo(relax, 1 + k, n::NoiseSize, k)) << "work groups";
    EXPECT_TRUE(linksTo(relax, 4, n::NoiseA, 0));
    EXPECT_EQ(relax.inputs[4].kind, KindImage3D);
    EXPECT_TRUE(linksTo(relax, 5, n::NoiseB, 0));
    EXPECT_EQ(relax.inputs[5].kind, KindImage3D);
    EXPECT_TRUE(linksTo(relax, 6, n::NoiseStep, 0)) << "frameindex is the iteration";
    EXPECT_TRUE(linksTo(p.node(n::NoiseStep), 0, n::NoiseLoop, 0));
    // passThrough 5 makes output 0 carry input 5, the second volume, which the Noise handle then
    // takes.
    EXPECT_EQ(relax.outputs[0].passThrough, 5) << "the second volume goes on";
    EXPECT_TRUE(linksTo(p.node(n::Noise), 0, n::Relax, 0));
    EXPECT_EQ(p.node(n::Noise).outputs[0].kind, KindTexture3D);
}

TEST(ProductionGraph, HistoryRingIsChosenByFrameNumberModFour) {
    CpuProduction p;
    for (int32_t slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        const Node& target = p.node(n::RingTargets[slot]);
        EXPECT_EQ(target.type, NodeType::RenderTarget);
        EXPECT_TRUE(linksToSystem(target, 0, 0) && linksToSystem(target, 1, 1)) << "picture size";
        EXPECT_EQ(constantInt(target, 2), 2) << "colour and distance, normals";
        EXPECT_EQ(constantInt(target, 3), 0) << "no depth";
        const Node& picture = p.node(n::RingPictures[slot]);
        EXPECT_EQ(picture.type, NodeType::AttachmentTexture);
        EXPECT_EQ(constantInt(picture, 0), 0);
        EXPECT_TRUE(linksTo(picture, 1, n::RingTargets[slot], 0));
        // The attachment node reads attachment 0 of its target and passes the target's framebuffer
        // on at output 1. That output is what the ring Select links to.
        EXPECT_EQ(picture.outputs[1].passThrough, 1) << "the framebuffer goes on";
        EXPECT_TRUE(linksTo(p.node(n::RingTarget), 2 + slot, n::RingPictures[slot], 1));
        EXPECT_TRUE(linksTo(p.node(n::Temporal), 3 + slot, n::RingPictures[slot], 0)) << "in_frame" << slot;
    }
    const Node& select = p.node(n::RingTarget);
    EXPECT_EQ(select.inputCount, 6);
    // The Select has four groups of one over inputs 2..5, and its selection comes through
    // RingIndex from RingSlot, frame mod 4. Frame 5 gives 5 mod 4 = 1: group 1, picture 9's output
    // 1, which is target 8's framebuffer.
    EXPECT_EQ(constantInt(select, 0), 4);
    EXPECT_TRUE(linksTo(select, 1, n::RingIndex, 0));
    EXPECT_TRUE(linksTo(p.node(n::RingIndex), 0, n::RingSlot, 0));
    EXPECT_TRUE(linksTo(p.node(n::RingSlot), 0, n::Frames, 0));
    EXPECT_FLOAT_EQ(constantFloat(p.node(n::RingSlot), 1), 4);
    const Node& repeat = p.node(n::SceneTargets);
    EXPECT_TRUE(linksTo(repeat, 0, n::RingTarget, 0));
    // Repeat with one input and eight outputs hands the chosen target to all eight chains, output
    // c to chain c.
    EXPECT_EQ(repeat.outputCount, 8);
}

// The passes of each chain in drawing order, the clear before them (or -1), the program
// and the windows' x ranges.
struct Chain {
    // Node numbers in drawing order; the scene Select links to the last one.
    std::vector<int32_t> passes;
    // A clear run before the first pass, or -1 when the first pass draws straight into the ring
    // target.
    int32_t clear;
    // The program number every pass of the chain runs.
    int32_t program;
    std::vector<std::pair<float, float>> windows;  // empty: the whole picture
};
// Indexed by chain number, the value SceneIndex selects. Chain 4 draws three windows, chain 6 two,
// chain 3 one band, and the rest the whole picture.
const Chain Chains[8] = {
    {{76}, -1, 16, {}},
    {{83}, -1, 15, {}},
    {{85}, -1, 14, {}},
    {{88}, 101, 15, {{0.0f, 1.0f}}},
    {{89, 90, 91}, 103, 14, {{0.02f, 0.323f}, {0.343f, 0.656f}, {0.676f, 0.98f}}},
    {{93}, -1, 12, {}},
    {{97, 99}, 98, 14, {{0.02f, 0.49f}, {0.51f, 0.98f}}},
    {{102}, -1, 13, {}},
};

TEST(ProductionGraph, SceneSelectionChoosesOneOfEightChains) {
    CpuProduction p;
    const Node& select = p.node(n::SceneChain);
    ASSERT_EQ(select.inputCount, 10) << "eight groups of one framebuffer";
    EXPECT_EQ(constantInt(select, 0), 8);
    EXPECT_TRUE(linksTo(select, 1, n::SceneIndex, 0));
    for (int32_t c = 0; c < 8; ++c) {
        SCOPED_TRACE(c);
        const Chain& chain = Chains[c];
        EXPECT_TRUE(linksTo(select, 2 + c, chain.passes.back(), 0)) << "the chain's last pass";
        // The chain draws into this frame's ring target: through its clear, then pass after pass.
        int32_t previous = chain.clear;
        if (chain.clear >= 0) {
            const Node& clear = p.node(chain.clear);
            EXPECT_EQ(clear.type, NodeType::Clear);
            EXPECT_TRUE(linksTo(clear, clear.inputCount - 1, n::SceneTargets, c));
            EXPECT_EQ(constantFloat(clear, 0) + constantFloat(clear, 1) + constantFloat(clear, 2), 0.0f) << "black";
        }
        for (size_t k = 0; k < chain.passes.size(); ++k) {
            const Node& pass = p.node(chain.passes[k]);
            EXPECT_EQ(pass.type, NodeType::FramebufferPass);
            EXPECT_EQ(constantInt(pass, 0), chain.program);
            const InputSlot& fb = framebufferInput(pass);
            // Without a clear, the first pass links straight to SceneTargets output c. Every later
            // draw links to output 0 of the draw before it, so the framebuffer is handed from node
            // to node in drawing order.
            if (previous < 0) {
                EXPECT_TRUE(fb.source == n::SceneTargets && fb.value == static_cast<uint32_t>(c));
            } else {
                EXPECT_TRUE(fb.source == previous && fb.value == 0) << "pass " << chain.passes[k];
            }
            // Output 0 passes the framebuffer input through, which lets the next pass or the
            // Select take it.
            EXPECT_EQ(pass.outputs[0].passThrough, pass.inputCount - 1);
            // Inputs: program, blue noise, camera (10), clip window (4), pass index, frameindex.
            EXPECT_TRUE(linksTo(pass, 1, n::Noise, 0)) << "in_bluenoise";
            // Input 17, frameindex, must come from a FrameCounter node; which one is not fixed.
            const int32_t frameSource = pass.inputs[17].source;
            ASSERT_GE(frameSource, 0) << "frameindex is linked";
            EXPECT_EQ(p.node(frameSource).type, NodeType::FrameCounter) << "the jitter layer the filter expects";
            const int32_t cameraSource = pass.inputs[2].source;
            // Single-pass chains read the main camera. Multi-pass chains read a camera animation
            // with ten outputs per window, so pass k links to output 10 x k: 0, 10 and 20 for
            // chain 4's three windows.
            if (chain.passes.size() == 1) {
                EXPECT_EQ(cameraSource, n::Camera);
            } else {
                EXPECT_EQ(cameraSource, c == 4 ? n::TripleCameras : n::PairCameras);
                EXPECT_EQ(pass.inputs[2].value, 10 * k) << "each window its own camera";
            }
            // Inputs 12 and 14 of the clip window hold each window's left and right x, for example
            // 0.343 and 0.656 for chain 4's middle window.
            if (!chain.windows.empty()) {
                EXPECT_FLOAT_EQ(constantFloat(pass, 12), chain.windows[k].first);
                EXPECT_FLOAT_EQ(constantFloat(pass, 14), chain.windows[k].second);
            }
            previous = chain.passes[k];
        }
    }
    // The filter takes the chosen picture and its normals.
    EXPECT_TRUE(linksTo(p.node(n::ScenePicture), 1, n::SceneChain, 0));
    EXPECT_EQ(constantInt(p.node(n::ScenePicture), 0), 0);
    EXPECT_TRUE(linksTo(p.node(n::SceneNormals), 1, n::SceneChain, 0));
    EXPECT_EQ(constantInt(p.node(n::SceneNormals), 0), 1);
}

TEST(ProductionGraph, PostPassesFollowInOrder) {
    CpuProduction p;
    struct Link {
        int32_t node, input, source, output;
        const char* what;
    };
    // Each row gives node, input index, source node and source output. Together the rows fix the
    // post chain: temporal filter, then occlusion with its filter and apply, motion blur, two
    // bokeh passes, captions, glow, lens dirt, bloom, grading into the window, and finally the
    // scopes.
    const Link links[] = {
        {n::Temporal, 7, n::ScenePicture, 0, "current frame"},
        {n::Temporal, 8, n::SceneNormals, 0, "current normals"},
        {n::Temporal, 9, n::Noise, 0, "blue noise"},
        {n::Temporal, 10, n::Frames, 0, "frameindex"},
        {n::Occlusion, 3, n::Temporal, 0, "occlusion colours"},
        {n::Occlusion, 4, n::SceneNormals, 0, "occlusion normals"},
        {n::OcclusionFilter, 3, n::Occlusion, 0, "filtered occlusion"},
        {n::OcclusionApply, 3, n::Temporal, 0, "picture to darken"},
        {n::OcclusionApply, 4, n::OcclusionFilter, 0, "visibility"},
        {n::MotionBlur, 3, n::OcclusionApply, 0, "motion blur input"},
        {n::MotionBlur, 4, n::Camera, 0, "camera"},
        {n::MotionBlur, 16, n::PreviousCamera, 0, "previous camera"},
        {n::Bokeh, 3, n::MotionBlur, 0, "bokeh input"},
        {n::Bokeh, 4, n::Aperture, 0, "aperture"},
        {n::Bokeh, 5, n::Focus, 0, "focus"},
        {n::BokehBlend, 2, n::Bokeh, 0, "second pass input0"},
        {n::BokehBlend, 3, n::Bokeh, 1, "second pass input1"},
        {n::BokehBlend, 9, n::Sharpened, 0, "into the caption target"},
        {n::ClearParticles, 4, n::Particles, 0, "particles cleared"},
        {n::Captioned, 1, 61, 0, "the last caption's picture"},
        {n::Glow, 3, n::Captioned, 0, "glow source"},
        {n::LensDirt, 3, n::Glow, 0, "lens dirt glow"},
        {n::Bloom, 3, n::LensDirt, 0, "in_raw is the lens dirt"},
        {n::Bloom, 4, n::Glow, 0, "in_glow"},
        {n::Grade, 1, n::Bloom, 0, "grading input"},
        {n::Grade, 28, n::ClearWindow, 0, "into the cleared window"},
        {n::WindowPicture, 1, n::Grade, 0, "the window"},
        {n::Scopes, 4, n::WindowPicture, 0, "scopes input"},
    };
    for (const Link& l : links) EXPECT_TRUE(linksTo(p.node(l.node), l.input, l.source, l.output)) << l.what;
    EXPECT_EQ(p.node(n::Bokeh).outputCount, 2);
    EXPECT_EQ(p.node(n::Temporal).outputCount, 2);
    EXPECT_EQ(constantInt(p.node(n::BokehBlend), 1), 0) << "overwrite, no blending";
    // The window clear draws into the system framebuffer and grading draws into the cleared
    // window, which puts grading after the clear.
    EXPECT_EQ(framebufferInput(p.node(n::ClearWindow)).source, SystemSource) << "the window";
    EXPECT_EQ(framebufferInput(p.node(n::Grade)).source, n::ClearWindow);
    // Half-size occlusion: round(0.5 x picture size), from the system values.
    for (int32_t pass : {n::Occlusion, n::OcclusionFilter}) {
        // Width and height are inputs 1 and 2. For the half-size passes they come from Round nodes
        // rather than straight from the system values.
        const int32_t w = p.node(pass).inputs[1].source, h = p.node(pass).inputs[2].source;
        ASSERT_GE(w, 0);
        ASSERT_GE(h, 0);
        EXPECT_EQ(p.node(w).type, NodeType::Round);
        EXPECT_EQ(p.node(h).type, NodeType::Round);
    }
    // Every other picture-size pass takes its size from the system values.
    for (int32_t pass : {n::Temporal, n::OcclusionApply, n::MotionBlur, n::Bokeh, n::Bloom, n::LensDirt}) {
        EXPECT_TRUE(linksToSystem(p.node(pass), 1, 0) && linksToSystem(p.node(pass), 2, 1)) << pass;
    }
}

TEST(ProductionGraph, ThirteenCaptionsDrawOneAfterAnother) {
    CpuProduction p;
    // The first caption draws over the second bokeh pass's output. Each later caption draws over
    // the one before it, in the order of n::Captions.
    int32_t previous = n::BokehBlend;
    std::vector<int32_t> placements;
    for (int32_t caption : n::Captions) {
        SCOPED_TRACE(caption);
        const Node& node = p.node(caption);
        ASSERT_EQ(node.type, NodeType::Caption);
        EXPECT_TRUE(linksTo(node, node.inputCount - 1, previous, 0));
        EXPECT_EQ(node.outputs[0].passThrough, node.inputCount - 1);
        const int32_t place = node.inputs[0].source;
        ASSERT_GE(place, 0);
        EXPECT_EQ(p.node(place).type, NodeType::Transform2D);
        // A placement node shared by two captions would already be in the list and fail this
        // count.
        EXPECT_EQ(std::count(placements.begin(), placements.end(), place), 0) << "each its own placement";
        placements.push_back(place);
        for (int32_t k = 0; k < 6; ++k) EXPECT_TRUE(linksTo(node, k, place, k));
        for (int32_t k = 0; k < 3; ++k) EXPECT_TRUE(linksTo(node, 6 + k, n::CaptionTrack, 12 + k)) << "shared colour";
        EXPECT_EQ(constantFloat(node, 9), 0.0f) << "not centred";
        // The placement: identity parent, position from the caption track, a fixed scale.
        const Node& t = p.node(place);
        const float identity[6] = {1, 0, 0, 1, 0, 0};
        for (int32_t k = 0; k < 6; ++k) {
            const int32_t s = t.inputs[k].source;
            // A linked parent input is followed one node back and read from that node's input at
            // the linked output's index. The check therefore holds for a source that copies inputs
            // to matching outputs, such as a Value node.
            const float v = s >= 0 ? asFloat(p.node(s).inputs[t.inputs[k].value].value) : asFloat(t.inputs[k].value);
            EXPECT_EQ(v, identity[k]) << "parent input " << k;
        }
        // Inputs 7 and 8, the local position, come from the caption track; input 9, the scale, is
        // a constant.
        EXPECT_EQ(t.inputs[7].source, n::CaptionTrack);
        EXPECT_EQ(t.inputs[8].source, n::CaptionTrack);
        const float scale = constantFloat(t, 9);
        EXPECT_GE(scale, 0.047f);
        EXPECT_LE(scale, 0.198f);
        previous = caption;
    }
}

// ---- On the real driver ----------------------------------------------------------------

class ProductionFrames : public ::testing::Test {
protected:
    // The picture is 32 x 14 inside a window 20 high, and the context is made at window size.
    static constexpr int32_t Width = 32, Height = 14, WindowHeight = 20;
    void SetUp() override {
        ASSERT_TRUE(test::useHeadlessGl(Width, WindowHeight));
        production.createGraphAndLoadProject(clock, PictureSize{Width, Height, WindowHeight});
        // Programs are built before any frame is rendered; programFailure names the one that
        // failed.
        ASSERT_TRUE(production.buildAllPrograms(test::headlessPlatform())) << production.programFailure();
    }
    Node& node(int32_t i) { return *production.graph()->nodes[i]; }
    int32_t frame() { return production.graph()->FrameCounter; }
    // A node run during the last renderFrame carries in execStamp[0] the counter value one below
    // the current one.
    bool executedLastFrame(int32_t i) { return node(i).execStamp[0] == frame() - 1; }

    test::FixedClock clock;
    Production production;
};

TEST_F(ProductionFrames, FrameFiveRendersIntoTheSecondRingTarget) {
    clock.setBeat(4);  // the slats: one pass over the whole picture
    while (frame() < 5) production.renderFrame();
    // Mark every ring picture, then render frame 5.
    std::vector<uint32_t> textures;
    // Each ring picture's texture is filled with -7, so the test can see which slot the next frame
    // overwrites.
    for (int32_t picture : n::RingPictures) {
        textures.push_back(node(picture).outputs[0].value);
        const std::vector<float> mark(Width * Height * 4, -7.0f);
        glBindTexture(GL_TEXTURE_2D, textures.back());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Width, Height, GL_RGBA, GL_FLOAT, mark.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    clock.setBeat(4.1);
    // Frame 5 mod 4 = 1 picks ring slot 1, target node 8, whose framebuffer the scene Select then
    // passes on.
    ASSERT_EQ(frame(), 5);
    production.renderFrame();

    EXPECT_EQ(node(n::SceneChain).outputs[0].value, node(8).outputs[0].value) << "node 8's framebuffer";
    for (int32_t slot = 0; slot < 4; ++slot) {
        const std::vector<float> image = test::readTexture(textures[slot], Width, Height);
        // Alpha holds the distance, read at the centre pixel: ((14 / 2) x 32 + 32 / 2) x 4 + 3 =
        // 963.
        const float centreDistance = image[((Height / 2) * Width + Width / 2) * 4 + 3];
        if (slot == 1) {
            EXPECT_NE(centreDistance, -7.0f) << "the scene was drawn into slot 1";
        } else {
            EXPECT_EQ(centreDistance, -7.0f) << "slot " << slot << " keeps an earlier frame";
        }
    }
    EXPECT_TRUE(executedLastFrame(n::Temporal)) << "the filter merged the ring";
}

TEST_F(ProductionFrames, SwitchingTheSceneRunsAnotherChainWithoutNewTargets) {
    clock.setBeat(4);  // chain 0, the slats
    for (int32_t i = 0; i < 4; ++i) production.renderFrame();
    // After four frames at beat 4, the slats' pass 76 ran in the last frame and the chair's pass
    // 93 did not.
    EXPECT_TRUE(executedLastFrame(76));
    EXPECT_FALSE(executedLastFrame(93));
    // Every target the frame draws into, by name.
    const int32_t owners[] = {5, 8, 10, 12, 29, 33, n::Temporal, n::Occlusion, n::OcclusionFilter, n::OcclusionApply,
                              n::MotionBlur, n::Bokeh, n::Bloom, n::LensDirt, n::Glow};
    std::vector<uint32_t> before;
    // Output 0 of each owner is its target handle. Recording the handles lets the test check that
    // the scene switch creates no new targets.
    for (int32_t o : owners) before.push_back(node(o).outputs[0].value);

    clock.setBeat(20);  // chain 5, the chair
    production.renderFrame();
    // Beat 20 lies in the chair's part of the timeline, so the scene index becomes 5 and the
    // Select picks chain 5.
    EXPECT_EQ(node(n::SceneIndex).outputInt(0), 5);
    EXPECT_TRUE(executedLastFrame(93)) << "the chair's pass ran";
    EXPECT_FALSE(executedLastFrame(76)) << "the slats' pass did not";
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(node(owners[k]).outputs[0].value, before[k]) << "node " << owners[k] << " kept its target";
    }
}

}  // namespace
}  // namespace vantrel
