/*
 * Feeds hand-built StreamFixture contents to loadProject and loadProjectChecked and checks the
 * graphs they produce. Each stream (floats, shorts, words, bytes, text) is a separate sequence
 * read front to back, so the order of calls on one stream decides which field each value fills.
 * One example is also rendered to show that a loaded graph evaluates, and another covers every
 * loader rule and the timing of the font callback. A table of single-field damages checks that
 * loadProjectChecked rejects each one with a message naming the bad field.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/PlayClock.h"
#include "graph/AnimationNode.h"
#include "graph/DemoGraph.h"
#include "graph/ProjectLoader.h"
#include "render/CaptionNode.h"
#include "tests/graph/GraphFixture.h"
#include "tests/graph/StreamFixture.h"

namespace vantrel {
namespace {

using testing::FixedClock;
using testing::StreamFixture;

// Two nodes: a beat clock and a multiply of its time by 0.5; output node 1, 16 beats.
StreamFixture twoNodeExample() {
    // Shorts are node count 2, output node 1, two loop controllers, input counts 0 and 2, two
    // sources and two pass-through entries. Bytes are two types, two output counts, two input
    // kinds and two output kinds, and the single word is the link's output index.
    StreamFixture s;
    s.f({16.0f, 0.5f});
    s.s({2, 1, 0, 0, 0, 2, 1, 0, 0, 0});
    s.w({0});
    s.b({24, 20, 1, 1, 1, 1, 1, 1});
    return s;
}

TEST(ProjectLoader, TwoNodeExampleLoadsAsDescribed) {
    const StreamFixture s = twoNodeExample();
    DemoGraph graph;
    loadProject(graph, s.streams(), nullptr);
    EXPECT_EQ(graph.EndTime, 16.0f);
    EXPECT_EQ(graph.OutputNodeIndex, 1);
    ASSERT_EQ(graph.nodeCount(), 2);
    const Node* clock = graph.nodes[0];
    const Node* multiply = graph.nodes[1];
    EXPECT_EQ(clock->type, NodeType::BeatClock);
    EXPECT_EQ(clock->inputCount, 0);
    EXPECT_EQ(clock->outputCount, 1);
    EXPECT_EQ(clock->outputs[0].kind, KindFloat);
    EXPECT_EQ(multiply->type, NodeType::Multiply);
    EXPECT_EQ(multiply->loopController, -1);
    ASSERT_EQ(multiply->inputCount, 2);
    EXPECT_EQ(multiply->inputs[0].source, 0);
    EXPECT_EQ(multiply->inputs[0].value, 0u);
    EXPECT_EQ(multiply->inputs[0].kind, KindFloat);
    EXPECT_EQ(multiply->inputs[1].source, Unlinked);
    EXPECT_EQ(multiply->inputFloat(1), 0.5f);
    EXPECT_EQ(multiply->outputs[0].passThrough, -1);
    EXPECT_EQ(multiply->outputs[1].passThrough, -1);

    // Evaluated at 4 beats (90461.538 frames, rounded to 90462): 0.5 x 4.000022.
    FixedClock clock4(90462);
    // The graph reads the play position through this pointer, so clock4 must outlive both
    // renderFrame calls.
    graph.playClock = &clock4;
    graph.renderFrame();
    // The first frame runs only the output node with the clock's initial 0; the second runs the
    // dirty clock and then the multiply on the new time.
    graph.renderFrame();
    // The expected beats are computed in double and rounded to float before the multiply by 0.5,
    // so the comparison is exact.
    const float beats = static_cast<float>(90462.0 / 22615.384615384613);
    EXPECT_EQ(graph.nodes[1]->outputFloat(0), beats * 0.5f);
}

// Four nodes exercising each loader rule:
//   0 BeatClock
//   1 Animation: time linked to node 0, loop length 8; one Hermite clip, keys with flags 209 and 0
//   2 Caption: framebuffer input from the system (the window); follows the animation node
//   3 Value: program-kind constant 11, integer -5, system height; pass-through entries 3, 2, 0
StreamFixture everyRuleExample() {
    StreamFixture s;
    s.f({273.0f, 8.0f});
    s.fBits(11);                        // node 3 input 0: kind 8 keeps the integer's bits
    s.f({0.0f, 8.0f, 0.0f, 4.0f, 10.0f, 20.0f});  // clip start, length, key times, values
    s.s({4, 3});                        // node count, output node
    s.s({0, 0, 0, 0});                  // loop controllers
    s.s({0, 2, 1, 3});                  // input counts
    s.s({1, 0, -31336, 0, 0, -31336});  // sources: node 1, none | system | none, none, system
    s.s({0, 0, 0, 3, 2, 0});            // pass-through entries
    s.s({1, 1});                        // clip count, channel count
    s.w({0, 0, -5, 1});                 // link output 0 | window selector | -5 | height selector
    s.b({24, 25, 2, 6});                // types
    s.b({1, 1, 0, 1});                  // output counts
    s.b({1, 1, 9, 8, 0, 0});            // input kinds
    s.b({1, 1, 0});                     // output kinds
    s.b({4, 0, 0, 1, 2, 209, 0});       // Hermite, Set, target 0, dimension 1, 2 keys, flags
    s.text("Hi\nthere");
    return s;
}

TEST(ProjectLoader, EveryStreamRuleLoadsItsField) {
    const StreamFixture s = everyRuleExample();
    DemoGraph graph;
    // The variable is static so the captureless lambda can reach it, and it is reset before the
    // load so the count covers this load only.
    static int fontCalls;
    fontCalls = 0;
    // The font is made after the animation blocks and before any caption text is set.
    loadProject(graph, s.streams(), [](DemoGraph& g) {
        ++fontCalls;
        EXPECT_EQ(static_cast<AnimationNode*>(g.nodes[1])->clips.size(), 1);
        EXPECT_EQ(static_cast<CaptionNode*>(g.nodes[2])->text, nullptr);
    });
    EXPECT_EQ(fontCalls, 1);
    ASSERT_EQ(graph.nodeCount(), 4);
    EXPECT_EQ(graph.EndTime, 273.0f);
    EXPECT_EQ(graph.OutputNodeIndex, 3);

    const Node* anim = graph.nodes[1];
    EXPECT_EQ(anim->inputs[0].source, 0) << "stored 1 is node 0";
    EXPECT_EQ(anim->inputs[1].source, Unlinked) << "stored 0 is -1";
    EXPECT_EQ(anim->inputFloat(1), 8.0f);
    const Node* caption = graph.nodes[2];
    EXPECT_EQ(caption->inputs[0].source, SystemSource) << "stored -31336";
    EXPECT_EQ(caption->inputs[0].kind, KindFramebuffer);
    EXPECT_EQ(caption->inputValue(0), 0u) << "the window's framebuffer";
    EXPECT_STREQ(static_cast<const CaptionNode*>(caption)->text, "Hi\nthere");
    // "Hi\nthere" is 8 characters plus its terminating zero, the final 9 bytes of the byte stream,
    // so the caption points into the stream's own buffer.
    EXPECT_EQ(static_cast<const void*>(static_cast<const CaptionNode*>(caption)->text),
              static_cast<const void*>(s.bytes.data() + s.bytes.size() - 9))
        << "the text stays in the byte stream";

    const Node* value = graph.nodes[3];
    EXPECT_EQ(value->inputs[0].kind, KindProgram);
    EXPECT_EQ(value->inputs[0].value, 11u) << "a denormal as a float, kept bit for bit";
    EXPECT_EQ(value->inputInt(1), -5) << "unlinked integer from the word stream";
    EXPECT_EQ(value->inputs[2].value, 1u) << "system selector from the word stream";
    // Pass-through entries are stored one higher, as sources are: 3 becomes input 2, 2 becomes
    // input 1 and 0 becomes -1.
    EXPECT_EQ(value->outputs[0].passThrough, 2);
    EXPECT_EQ(value->outputs[1].passThrough, 1) << "entries beyond the output count still land";
    EXPECT_EQ(value->outputs[2].passThrough, -1);
    EXPECT_EQ(value->outputs[3].passThrough, -1) << "outputs beyond the input count keep -1";

    const auto& clips = static_cast<const AnimationNode*>(anim)->clips;
    ASSERT_EQ(clips.size(), 1);
    EXPECT_EQ(clips[0].interpolation, 4);
    EXPECT_EQ(clips[0].length, 8.0f);
    const AnimationChannel& channel = clips[0].channels[0];
    EXPECT_EQ(channel.dimension, 1);
    ASSERT_EQ(channel.keys.size(), 2);
    EXPECT_EQ(channel.keys[0].flags, 209) << "flags are not sign-extended";
    EXPECT_EQ(channel.keys[1].time, 4.0f);
    EXPECT_EQ(channel.keys[1].values[0], 20.0f);

    std::string error;
    DemoGraph checked;
    // The untouched streams pass the checked loader, so each damage row below differs from a valid
    // project in a single field.
    EXPECT_TRUE(loadProjectChecked(checked, s.streams(), nullptr, error)) << error;
}

TEST(ProjectLoader, SingleClipAnimationBlockBuildsItsTree) {
    StreamFixture s;
    s.f({8.0f, 0.0f, 0.0f});                // end time; node inputs: time 0, loop 0
    s.s({1, 0, 0, 2, 0, 0, 0, 0});          // header, loop, input count, sources, pass-throughs
    s.b({25, 1, 1, 1, 1});                  // type, 1 output, input kinds, output kind
    // The block: shorts 1, 1; floats 0, 8, 0, 4, 10, 20; bytes 1, 0, 0, 1, 2, 0, 0.
    s.s({1, 1});
    s.f({0.0f, 8.0f, 0.0f, 4.0f, 10.0f, 20.0f});
    // In order, the bytes are interpolation, blend mode, channel target, dimension, key count and
    // one flags byte per key. The floats are clip start and length, then all key times, then all
    // values.
    s.b({1, 0, 0, 1, 2, 0, 0});
    DemoGraph graph;
    std::string error;
    ASSERT_TRUE(loadProjectChecked(graph, s.streams(), nullptr, error)) << error;
    const auto& clips = static_cast<const AnimationNode*>(graph.nodes[0])->clips;
    ASSERT_EQ(clips.size(), 1);
    EXPECT_EQ(clips[0].start, 0.0f);
    EXPECT_EQ(clips[0].length, 8.0f);
    EXPECT_EQ(clips[0].interpolation, 1);
    EXPECT_EQ(clips[0].blendMode, 0);
    ASSERT_EQ(clips[0].channels.size(), 1);
    const AnimationChannel& channel = clips[0].channels[0];
    EXPECT_EQ(channel.target, 0);
    EXPECT_EQ(channel.dimension, 1);
    ASSERT_EQ(channel.keys.size(), 2);
    const struct {
        float time, value;
    } keys[] = {{0.0f, 10.0f}, {4.0f, 20.0f}};
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(channel.keys[i].time, keys[i].time);
        EXPECT_EQ(channel.keys[i].flags, 0);
        ASSERT_EQ(channel.keys[i].values.size(), 1);
        EXPECT_EQ(channel.keys[i].values[0], keys[i].value);
    }
    graph.renderFrame();
    graph.renderFrame();
    EXPECT_EQ(graph.nodes[0]->outputFloat(0), 10.0f) << "time 0 holds the first key";
}

TEST(ProjectLoader, CheckedLoadRejectsDamagedStreams) {
    // {damage to the every-rule example, words expected in the message}
    struct Row {
        std::function<void(StreamFixture&)> damage;
        const char* message;
    };
    // Indices address the every-rule streams by position. Shorts: 0-1 header, 2-5 loop
    // controllers, 6-9 input counts, 10-15 sources, 16-21 pass-throughs, 22-23 clip and channel
    // counts. Bytes: 0-3 types, 4-7 output counts, 8-13 input kinds, 14-16 output kinds, 17-23
    // animation block. Stored sources and controllers are one higher, so 6 means 5; count and
    // target bytes are signed, so 0xFF is -1.
    const Row rows[] = {
        {[](StreamFixture& s) { s.floats.pop_back(); }, "floats.bin ends"},
        {[](StreamFixture& s) { s.shorts.resize(5); }, "shorts.bin ends"},
        {[](StreamFixture& s) { s.words.pop_back(); }, "words.bin ends"},
        {[](StreamFixture& s) { s.bytes.pop_back(); }, "bytes.bin ends inside a string"},
        {[](StreamFixture& s) { s.bytes.resize(3); }, "bytes.bin ends"},
        {[](StreamFixture& s) { s.shorts.clear(); }, "shorts.bin ends"},
        {[](StreamFixture& s) { s.bytes.push_back(7); }, "bytes.bin has 1 entries left over"},
        {[](StreamFixture& s) { s.floats.push_back(0); }, "floats.bin has 1 entries left over"},
        {[](StreamFixture& s) { s.bytes[0] = 26; }, "node type 26"},
        {[](StreamFixture& s) { s.shorts[0] = static_cast<uint16_t>(-2); }, "node count -2"},
        {[](StreamFixture& s) { s.shorts[2] = 6; }, "loop controller 5"},
        {[](StreamFixture& s) { s.shorts[7] = 1025; }, "input count 1025"},
        {[](StreamFixture& s) { s.bytes[5] = 0xFF; }, "output count -1"},
        {[](StreamFixture& s) { s.shorts[10] = 5; }, "input source 4"},
        {[](StreamFixture& s) { s.shorts[10] = static_cast<uint16_t>(-3); }, "input source -4"},
        {[](StreamFixture& s) { s.shorts[16] = static_cast<uint16_t>(-1); }, "pass-through input -2"},
        {[](StreamFixture& s) { s.words[0] = 1024; }, "source output index 1024"},
        {[](StreamFixture& s) { s.shorts[22] = static_cast<uint16_t>(-1); }, "clip count -1"},
        {[](StreamFixture& s) { s.shorts[23] = 3000; }, "bytes.bin ends"},
        {[](StreamFixture& s) { s.bytes[19] = 0x80; }, "channel target -128"},
        {[](StreamFixture& s) { s.bytes[21] = 0xFE; }, "key count -2"},
        {[](StreamFixture& s) { s.bytes[21] = 100; }, "floats.bin ends"},
    };
    for (const Row& row : rows) {
        StreamFixture s = everyRuleExample();
        row.damage(s);
        DemoGraph graph;
        std::string error;
        // Each row damages a fresh copy of the valid streams, so the message must name that row's
        // field and no earlier one.
        EXPECT_FALSE(loadProjectChecked(graph, s.streams(), nullptr, error)) << "expected: " << row.message;
        EXPECT_NE(error.find(row.message), std::string::npos) << "got: " << error;
    }
}

}  // namespace
}  // namespace vantrel
