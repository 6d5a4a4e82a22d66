/*
 * Exercises the graph's small arithmetic, routing and clock nodes one at a time. Each test sets
 * constant or linked inputs, executes the node directly or renders a frame, and then reads the
 * outputs. Several tests first preset outputs to a marker value. That way an output the node left
 * alone can be told apart from one it wrote.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "base/PlayClock.h"
#include "graph/DemoGraph.h"
#include "nodes/ClockNodes.h"
#include "nodes/SelectNode.h"
#include "nodes/ValueNodes.h"
#include "tests/graph/GraphFixture.h"

namespace vantrel {
namespace {

using testing::addNode;
using testing::FixedClock;
using testing::link;
using testing::setConstant;
using testing::setIntConstant;

TEST(ValueNodes, ModuloIsFlooredWithTheSignOfTheDivisor) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float a, b, expected;
        const char* why;
    } rows[] = {
        {-1, 3, 2, "negative dividend wraps up"},
        {7.5f, -2, -0.5f, "sign of the divisor"},
        {6, 4, 2, "plain remainder"},
        {-6, 4, 2, "floored, not truncated"},
        {5, 5, 0, "exact quotient: floor of an integer is itself"},
        {2.5f, 1, 0.5f, "quotient 2.5 floors to 2"},
        {1, 0, nan, "division by zero"},
    };
    // Worked cases: for -1 mod 3, floor(-1/3) = -1, so -1 - 3 x (-1) = 2. For 7.5 mod -2,
    // floor(-3.75) = -4, so 7.5 - (-2)(-4) = -0.5.
    for (const auto& row : rows) {
        const float result = flooredModulo(row.a, row.b);
        if (std::isnan(row.expected)) {
            EXPECT_TRUE(std::isnan(result)) << row.why;
        } else {
            EXPECT_EQ(result, row.expected) << row.why;
        }
    }
    DemoGraph graph;
    Node* node = addNode(graph, NodeType::Modulo, 2, 1);
    setConstant(node, 0, -1);
    setConstant(node, 1, 3);
    node->execute();
    EXPECT_EQ(node->outputFloat(0), 2.0f);
}

TEST(ValueNodes, RoundingTakesHalvesToEven) {
    const struct {
        float value;
        int32_t expected;
    } rows[] = {
        {2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {0.49999997f, 0}, {-0.6f, -1},
        {std::numeric_limits<float>::quiet_NaN(), INT32_MIN}, {3e9f, INT32_MIN}, {-2147483648.0f, INT32_MIN},
    };
    DemoGraph graph;
    Node* node = addNode(graph, NodeType::Round, 1, 1, KindInteger);
    // 0.49999997f is the largest float below 0.5; adding 0.5 to it and flooring would give 1. NaN
    // and values outside the int32 range are all expected to come out as INT32_MIN.
    for (const auto& row : rows) {
        setConstant(node, 0, row.value);
        node->execute();
        EXPECT_EQ(node->outputInt(0), row.expected) << row.value;
    }
}

TEST(ValueNodes, SelectCopiesTheSelectedGroup) {
    // Inputs 2..7 hold 102..107; {groups, selection, expected outputs (or 0 for none)}.
    const struct {
        int32_t groups, selection;
        int32_t expected[3];
        const char* why;
    } rows[] = {
        {2, 3, {105, 106, 107}, "3 mod 2 = 1: inputs 5, 6, 7"},
        {2, 0, {102, 103, 104}, "first group"},
        {0, 4, {102, 103, 104}, "fewer than one group counts as one... of six inputs"},
        {7, 0, {-1, -1, -1}, "more groups than grouped inputs write nothing"},
    };
    // Inputs 2..7 are split into equal groups, and group (selection mod groups) is copied to the
    // outputs. With two groups of three, 3 mod 2 = 1 selects inputs 5..7. Seven groups leave 6 / 7
    // = 0 inputs per group, so nothing is written.
    for (const auto& row : rows) {
        DemoGraph graph;
        Node* node = addNode(graph, NodeType::Select, 8, 6, KindInteger);
        setIntConstant(node, 0, row.groups);
        setIntConstant(node, 1, row.selection);
        for (int32_t i = 2; i < 8; ++i) setIntConstant(node, i, 100 + i);
        // Presetting -1 lets the rows that write nothing be told apart from outputs the node
        // wrote.
        for (int32_t j = 0; j < 6; ++j) node->setOutputInt(j, -1);
        node->execute();
        for (int32_t j = 0; j < 3; ++j) EXPECT_EQ(node->outputInt(j), row.expected[j]) << row.why;
    }
}

TEST(ValueNodes, DelayShowsThePreviousExecutionsInputs) {
    DemoGraph graph;
    Node* node = addNode(graph, NodeType::Delay, 1, 2);
    setConstant(node, 0, 1);
    node->execute();
    EXPECT_EQ(node->outputFloat(0), 1.0f) << "the first execution shows the current input";
    EXPECT_TRUE(node->dirty);
    setConstant(node, 0, 2);
    node->execute();
    EXPECT_EQ(node->outputFloat(0), 1.0f);
    // The input count grows: the new output shows its input's current value at once.
    node->inputCount = 2;
    setConstant(node, 0, 3);
    setConstant(node, 1, 30);
    node->execute();
    EXPECT_EQ(node->outputFloat(0), 2.0f);
    EXPECT_EQ(node->outputFloat(1), 30.0f);
    node->execute();
    EXPECT_EQ(node->outputFloat(0), 3.0f);
}

TEST(ValueNodes, DelayHoldsTheValueOfThePreviousFrame) {
    DemoGraph graph;
    Node* source = addNode(graph, NodeType::Value, 1, 1);
    Node* delay = addNode(graph, NodeType::Delay, 1, 1);
    link(delay, 0, 0, 0);
    Node* consumer = addNode(graph, NodeType::Value, 1, 1);
    link(consumer, 0, 1, 0);
    graph.OutputNodeIndex = 2;
    const float values[] = {5, 6, 7, 8};
    // Frame 1 runs only the consumer; frame 2 the source (6) and the delay's first
    // execution, which shows its current input; from then on the previous frame's.
    const float expected[] = {0, 6, 6, 7};
    // Frames 3 and 4 show 6 and 7, the source's values from frames 2 and 3: each frame the delay
    // passes on its input from one execution earlier.
    for (int32_t frame = 0; frame < 4; ++frame) {
        setConstant(source, 0, values[frame]);
        graph.renderFrame();
        EXPECT_EQ(consumer->outputFloat(0), expected[frame]) << "frame " << frame + 1;
    }
}

TEST(ValueNodes, SmallNodesWriteTheirOutputs) {
    DemoGraph graph;
    graph.FrameCounter = 5;
    Node* repeat = addNode(graph, NodeType::Repeat, 2, 5, KindInteger);
    setIntConstant(repeat, 0, 7);
    setIntConstant(repeat, 1, 8);
    repeat->execute();
    // Repeat cycles its inputs over the outputs. Output j takes input j mod 2, which gives 7, 8,
    // 7, 8, 7.
    const int32_t repeated[] = {7, 8, 7, 8, 7};
    for (int32_t j = 0; j < 5; ++j) EXPECT_EQ(repeat->outputInt(j), repeated[j]);

    Node* emptyRepeat = addNode(graph, NodeType::Repeat, 0, 1);
    emptyRepeat->setOutputInt(0, 9);
    emptyRepeat->execute();
    EXPECT_EQ(emptyRepeat->outputInt(0), 9) << "no input to repeat: nothing written";

    Node* value = addNode(graph, NodeType::Value, 1, 2);
    setConstant(value, 0, 0.25f);
    value->setOutputFloat(1, 4);
    value->execute();
    EXPECT_EQ(value->outputFloat(0), 0.25f);
    EXPECT_EQ(value->outputFloat(1), 4.0f) << "an output without input is left alone";

    Node* toFloat = addNode(graph, NodeType::IntToFloat, 1, 1);
    setIntConstant(toFloat, 0, -3);
    toFloat->execute();
    EXPECT_EQ(toFloat->outputFloat(0), -3.0f);

    Node* multiply = addNode(graph, NodeType::Multiply, 2, 1);
    setConstant(multiply, 0, 1920);
    setConstant(multiply, 1, 0.5f);
    multiply->execute();
    EXPECT_EQ(multiply->outputFloat(0), 960.0f);

    Node* frames = addNode(graph, NodeType::FrameCounter, 0, 1);
    frames->execute();
    // FrameCounter reads the graph's counter, set to 5 above, and writes it as a float.
    EXPECT_EQ(frames->outputFloat(0), 5.0f);

    Node* loop = addNode(graph, NodeType::Loop, 3, 3, KindInteger);
    setIntConstant(loop, 0, -4);
    setIntConstant(loop, 1, 11);
    setConstant(loop, 2, 1.5f);
    loop->execute();
    EXPECT_EQ(loop->outputInt(0), 0) << "a negative count runs no iteration";
    // Even when no iteration runs, inputs 1 and 2 still reach outputs 1 and 2, the float in slot 2
    // included.
    EXPECT_EQ(loop->outputInt(1), 11);
    EXPECT_EQ(loop->outputFloat(2), 1.5f);
}

TEST(ValueNodes, HandleForwardsOnlyLinkedNames) {
    DemoGraph graph;
    Node* names = addNode(graph, NodeType::Value, 0, 2, KindFramebuffer);
    names->setOutputInt(0, 0);
    names->setOutputInt(1, -1);
    // {input, expected, why}
    const struct {
        InputSlot input;
        int32_t expected;
        const char* why;
    } rows[] = {
        {{Unlinked, 5, KindFramebuffer}, -1, "a constant is not a name"},
        {{0, 0, KindFramebuffer}, 0, "linked to the window's framebuffer"},
        {{0, 1, KindFramebuffer}, -1, "linked to no object"},
        {{SystemSource, 0, KindFramebuffer}, 0, "the system's window"},
    };
    // Node 0 names framebuffer 0 at output 0 and nothing (-1) at output 1. A handle forwards a
    // name only through a link to a node or to the system, and writes -1 for a constant.
    for (const auto& row : rows) {
        Node* handle = addNode(graph, NodeType::Handle, 1, 1, KindFramebuffer);
        handle->inputs[0] = row.input;
        handle->execute();
        EXPECT_EQ(handle->outputInt(0), row.expected) << row.why;
    }
}

TEST(ValueNodes, BeatClockConvertsThePlayPosition) {
    const struct {
        uint32_t position;
        float expected;
    } rows[] = {
        {0, 0.0f},
        // A beat is 44100 x 60 / 117 frames, so p frames are p x 117 / 2646000 beats.
        {22615, 2645955.0f / 2646000.0f},  // just under one beat: 0.999983
        {18522000, 819.0f},                // 7 minutes: exactly 819 beats
    };
    DemoGraph graph;
    Node* clock = addNode(graph, NodeType::BeatClock, 0, 1);
    for (const auto& row : rows) {
        // Each row installs its own clock, and the node reads the position from graph.playClock
        // when it executes.
        FixedClock fixed(row.position);
        graph.playClock = &fixed;
        clock->execute();
        EXPECT_EQ(clock->outputFloat(0), row.expected) << row.position;
    }
}

}  // namespace
}  // namespace vantrel
