/*
 * Tests animation in two layers: evaluateChannel is checked against curves worked out by hand for
 * each interpolation kind, including extrapolation before the first key and past the last, and an
 * AnimationNode added to a DemoGraph is run to check loop wrapping, the clip time window, the
 * order clips blend in, accumulation across rendered frames and clip-local time. makeChannel and
 * evaluate wrap channel setup and read back the first dimension; AnimationFixture holds a node
 * whose input 0 is the time and input 1 the loop length.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "graph/AnimationNode.h"
#include "graph/DemoGraph.h"
#include "tests/graph/GraphFixture.h"

namespace vantrel {
namespace {

// One key as a test writes it: a time, a flag word whose low bits choose Hermite bending, and one
// value per dimension.
struct KeySpec {
    float time;
    int32_t flags;
    std::initializer_list<float> values;
};

// Keys are pushed in the order given and never sorted, so a test can place two keys at the same
// time.
AnimationChannel makeChannel(int32_t target, int32_t dimension, std::initializer_list<KeySpec> keys) {
    AnimationChannel channel;
    channel.target = target;
    channel.dimension = dimension;
    for (const KeySpec& spec : keys) {
        AnimationKey key;
        key.time = spec.time;
        key.flags = spec.flags;
        for (float v : spec.values) key.values.push(v);
        channel.keys.push(key);
    }
    return channel;
}

// The buffer has room for any channel's dimensions, but only the first value is returned, which
// suits the single-dimension channels most rows use.
float evaluate(const AnimationChannel& channel, Interpolation interpolation, float x) {
    float out[MaxChannelDimension + 1];
    evaluateChannel(channel, static_cast<int32_t>(interpolation), x, out);
    return out[0];
}

using I = Interpolation;

TEST(Animation, ChannelValuesMatchHandComputedCurves) {
    const AnimationChannel one = makeChannel(0, 1, {{2, 0, {5}}});
    const AnimationChannel two = makeChannel(0, 1, {{0, 0, {10}}, {4, 0, {20}}});
    const AnimationChannel three = makeChannel(0, 1, {{0, 0, {0}}, {1, 0, {2}}, {2, 0, {0}}});
    const AnimationChannel line = makeChannel(0, 1, {{0, 0, {0}}, {1, 0, {2}}, {2, 0, {4}}, {3, 0, {6}}});
    const AnimationChannel wave = makeChannel(0, 1, {{0, 0, {0}}, {1, 0, {1}}, {2, 0, {0}}, {3, 0, {1}}});
    // bent gives key 1 flags 2 and key 2 flags 1, so the segment between them, where x = 1.25
    // falls, is bent at both its ends.
    const AnimationChannel bent = makeChannel(0, 1, {{0, 0, {0}}, {1, 2, {1}}, {2, 1, {0}}, {3, 0, {1}}});
    // 209 is 0b11010001, bit 0 set and bit 1 clear; flags209 puts it on the segment's start key
    // and ends209 on its end key.
    const AnimationChannel flags209 = makeChannel(0, 1, {{0, 0, {0}}, {1, 209, {1}}, {2, 0, {0}}, {3, 0, {1}}});
    const AnimationChannel ends209 = makeChannel(0, 1, {{0, 0, {0}}, {1, 0, {1}}, {2, 209, {0}}, {3, 0, {1}}});

    const struct {
        const AnimationChannel* channel;
        Interpolation interpolation;
        float x, expected;
        const char* why;
    } rows[] = {
        {&one, I::Hermite, -10, 5, "a single key holds before"},
        {&one, I::Linear, 100, 5, "a single key holds after"},
        {&two, I::Linear, 2, 15, "halfway between 10 and 20"},
        {&two, I::Linear, 6, 25, "past the last key the segment extrapolates"},
        {&two, I::Linear, -2, 5, "before the first key it extrapolates backwards"},
        {&two, I::Step, 2, 10, "step holds the segment start"},
        {&two, I::Step, 4, 20, "at a key time the next segment starts"},
        {&two, I::Step, 6, 20, "step holds the last value"},
        {&two, I::Step, -2, 10, "step holds the first value"},
        {&two, I::CatmullRom, -2, 5, "two keys: every smooth kind becomes linear"},
        {&three, I::CatmullRom, -1, -2, "before the first key: linear on keys 0 and 1"},
        {&three, I::Linear, 3, -2, "past the last key: segment (1, 2) with a = 2"},
        {&three, I::Step, 3, 0, "step past the last key"},
        // Past the last key the virtual neighbour repeats the last value: p = 0, 2, 0, 0,
        // a = 2; k3 = 3, k2 = -5, k1 = 0, k0 = 2: 3*8 - 5*4 + 2 = 6.
        {&three, I::CatmullRom, 3, 6, "Catmull-Rom extrapolates with the cubic"},
        {&line, I::CatmullRom, 1.5f, 3, "collinear keys give the line"},
        // p = 0, 1, 0, 1, a = 0.25: k3 = 2, k2 = -3, k1 = 0, k0 = 1: 2/64 - 3/16 + 1.
        {&wave, I::CatmullRom, 1.25f, 0.84375f, "Catmull-Rom cubic"},
        {&wave, I::CosineBlend, 1.0f, 1.0f, "cosine blend passes through a key"},
        {&wave, I::CosineBlend, 1.5f, 0.5f, "cosine blend midway: 0.5 (0.5 * -0.5 + 0.5 + 0.5 * 1.5)"},
        {&wave, I::Hermite, 1.25f, 0.75f, "Hermite with flags 0 is linear"},
        // Tangents 1 at both keys, slope -1: h10 = 0.140625, h11 = -0.046875, so
        // 0.75 + 0.140625 * 2 - 0.046875 * 2.
        {&bent, I::Hermite, 1.25f, 0.9375f, "flags 2 at the start and 1 at the end bend both ends"},
        {&flags209, I::Hermite, 1.25f, 0.75f, "209 at the start: bit 1 clear, no bend"},
        // Averaged tangent (1 + -1) / 2 = 0 at the end: (a^3 - a^2) * (0 - -1).
        {&ends209, I::Hermite, 1.25f, 0.703125f, "209 at the end: bit 0 bends with the averaged tangent"},
        {&wave, static_cast<I>(7), 1.25f, 0, "an unknown interpolation gives 0"},
    };
    // EXPECT_FLOAT_EQ tolerates the few ulps of rounding left by the cubic, Hermite and cosine
    // terms in float.
    for (const auto& row : rows) {
        EXPECT_FLOAT_EQ(evaluate(*row.channel, row.interpolation, row.x), row.expected) << row.why;
    }

    // w = 0.5 (1 - cos(pi / 4)); lines through the neighbours: 1.25, 0.75, -0.75.
    const double w = 0.5 * (1.0 - std::cos(3.14159265358979 / 4.0));
    // The line values are weighted by w and 1 - w around the middle line and the sum halved;
    // EXPECT_NEAR with 1e-6 absorbs the gap between this double and the float result.
    const double expected = 0.5 * (w * -0.75 + 0.75 + (1.0 - w) * 1.25);
    EXPECT_NEAR(evaluate(wave, I::CosineBlend, 1.25f), expected, 1e-6);
}

TEST(Animation, ZeroLengthSegmentPassesNonFiniteValuesOn) {
    // The last two keys share time 1, so the final segment has zero length.
    const AnimationChannel doubled = makeChannel(0, 1, {{0, 0, {0}}, {1, 0, {5}}, {1, 0, {7}}});
    // Linear over that zero-length segment is expected to give NaN rather than a clamped value,
    // while Step simply holds the last key's 7.
    EXPECT_TRUE(std::isnan(evaluate(doubled, I::Linear, 1.5f)));
    EXPECT_EQ(evaluate(doubled, I::Step, 1.5f), 7.0f);
}

TEST(Animation, ChannelWritesEveryDimension) {
    // At x = 1, halfway from time 0 to 2, each dimension is the mean of its two keys: 0 and 2 give
    // 1, 10 and 20 give 15, -4 and 4 give 0.
    const AnimationChannel channel = makeChannel(0, 3, {{0, 0, {0, 10, -4}}, {2, 0, {2, 20, 4}}});
    float out[3];
    evaluateChannel(channel, static_cast<int32_t>(I::Linear), 1.0f, out);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 15.0f);
    EXPECT_EQ(out[2], 0.0f);
}

// An animation node with constant time and loop inputs and four outputs.
struct AnimationFixture {
    // The node gets two inputs and four float outputs; time and loop both start at 0, so no loop
    // applies until a test sets one.
    AnimationFixture() {
        node = static_cast<AnimationNode*>(testing::addNode(graph, NodeType::Animation, 2, 4));
        setTime(0, 0);
    }
    void setTime(float t, float loop) {
        testing::setConstant(node, 0, t);
        testing::setConstant(node, 1, loop);
    }
    // Each clip carries a single channel, and clips are pushed in call order, the order in which
    // they blend.
    void addClip(float start, float length, I interpolation, BlendMode blend, const AnimationChannel& channel) {
        AnimationClip clip;
        clip.start = start;
        clip.length = length;
        clip.interpolation = static_cast<int32_t>(interpolation);
        clip.blendMode = static_cast<int32_t>(blend);
        clip.channels.push(channel);
        node->clips.push(clip);
    }
    DemoGraph graph;
    AnimationNode* node;
};

TEST(Animation, LoopLengthWrapsTheTimeLine) {
    // A ramp clip over [0, 100): the output is the clip-local time.
    const struct {
        float time, loop, expected;
        const char* why;
    } rows[] = {
        {19, 8, 3, "19 wraps to 3 in an 8-beat loop"},
        {19, 0, 19, "no loop with length 0"},
        {19, -8, 19, "no loop with a negative length"},
        {-1, 8, 7, "negative times wrap forward"},
    };
    // Each row builds a fresh fixture, so no clip or output value carries over; -1 in an 8-beat
    // loop gives 7, wrapping into [0, 8) instead of keeping the sign as std::fmod would.
    for (const auto& row : rows) {
        AnimationFixture f;
        f.addClip(0, 100, I::Linear, BlendMode::Set, makeChannel(0, 1, {{0, 0, {0}}, {100, 0, {100}}}));
        f.setTime(row.time, row.loop);
        // execute is called directly rather than through renderFrame, so only this node runs.
        f.node->execute();
        EXPECT_FLOAT_EQ(f.node->outputFloat(0), row.expected) << row.why;
        EXPECT_TRUE(f.node->dirty) << "keeps itself dirty";
    }
}

TEST(Animation, ClipsCombineByBlendModeInListOrder) {
    const AnimationChannel ten = makeChannel(0, 1, {{0, 0, {10}}});
    const AnimationChannel three = makeChannel(0, 1, {{0, 0, {3}}});
    struct Clip {
        float start, length;
        BlendMode blend;
        const AnimationChannel* channel;
    };
    const struct {
        std::initializer_list<Clip> clips;
        float time;
        float expected;
        const char* why;
    } rows[] = {
        {{{2, 3, BlendMode::Set, &ten}}, 5.0f, -1, "the end is exclusive: the output keeps -1"},
        {{{2, 3, BlendMode::Set, &ten}}, 4.99f, 10, "inside the clip"},
        {{{2, 3, BlendMode::Set, &ten}}, 1.99f, -1, "before the start"},
        {{{0, 8, BlendMode::Set, &ten}, {0, 8, BlendMode::Set, &three}}, 1, 3, "overlapping Set clips: the later wins"},
        {{{0, 8, BlendMode::Set, &ten}, {0, 8, BlendMode::Add, &three}}, 1, 13, "Add acts on the earlier result"},
        {{{0, 8, BlendMode::Set, &ten}, {0, 8, BlendMode::Multiply, &three}}, 1, 30, "Multiply too"},
        {{{0, 8, static_cast<BlendMode>(5), &ten}}, 1, -1, "an unknown blend mode leaves the output"},
    };
    for (const auto& row : rows) {
        AnimationFixture f;
        for (const Clip& clip : row.clips) f.addClip(clip.start, clip.length, I::Linear, clip.blend, *clip.channel);
        // Presetting output 0 to -1 marks it, so a row expecting -1 shows that no clip wrote it.
        f.node->setOutputFloat(0, -1.0f);
        f.setTime(row.time, 0);
        f.node->execute();
        EXPECT_EQ(f.node->outputFloat(0), row.expected) << row.why;
    }
}

TEST(Animation, AddClipAccumulatesAcrossFrames) {
    AnimationFixture f;
    // Target 1 writes output 1; with Step and a single key of 0.5, each execution adds 0.5 to
    // whatever the output held after the previous frame.
    f.addClip(0, 8, I::Step, BlendMode::Add, makeChannel(1, 1, {{0, 0, {0.5f}}}));
    f.graph.OutputNodeIndex = -1;
    // Four executions at 0.5 each give the expected 2.
    for (int32_t frame = 0; frame < 5; ++frame) f.graph.renderFrame();
    // Frame 1 evaluates nothing (no output node); frames 2..5 execute the dirty node.
    EXPECT_EQ(f.node->outputFloat(1), 2.0f);
}

TEST(Animation, ClipLocalTimeStartsAtTheClipStart) {
    AnimationFixture f;
    // Start 10 at time 13 gives local time 3, three quarters of the way to the key at 4, so
    // dimension 0 is 0.75 * 8 = 6 and dimension 1 stays 1; target 2 with two dimensions writes
    // outputs 2 and 3.
    f.addClip(10, 10, I::Linear, BlendMode::Set, makeChannel(2, 2, {{0, 0, {0, 1}}, {4, 0, {8, 1}}}));
    f.setTime(13, 0);
    f.node->execute();
    EXPECT_EQ(f.node->outputFloat(2), 6.0f);
    EXPECT_EQ(f.node->outputFloat(3), 1.0f);
    EXPECT_EQ(f.node->outputFloat(0), 0.0f) << "outputs outside the channel are not written";
}

}  // namespace
}  // namespace vantrel
