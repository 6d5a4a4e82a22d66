/*
 * Checks how DemoGraph::renderFrame chooses which nodes execute in each frame. It uses ProbeNode,
 * a node that records the bits of input 0 on every execute, so tests can count runs and see what
 * each run read. Graphs are built by hand with addProbe and the fixture helpers, then rendered a
 * fixed number of frames before the counts, stamps and outputs are compared. The tests cover the
 * first-frame rule, change-driven re-execution, select-node group pulls, node loops, cycle
 * cutting, pass-through producers, resource inputs and a bad output index. Each table row builds a
 * fresh graph, so no state carries between rows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "graph/DemoGraph.h"
#include "tests/graph/GraphFixture.h"

namespace vantrel {
namespace {

using testing::link;
using testing::setConstant;
using testing::setIntConstant;

// Records every execute: the bits of input 0 it saw; output 0 = input 0 + 1 (as a
// float, or as an integer for an integer input), other outputs copy their input.
class ProbeNode final : public Node {
public:
    ProbeNode() : Node(NodeType::Value) {}
    void execute() override {
        // The push happens before the input-count check, so a node with no inputs still records
        // each run, as 0; executions() counts these entries.
        seen.push_back(inputCount > 0 ? inputValue(0) : 0u);
        if (inputCount == 0) return;
        // The declared kind of input 0 picks the arithmetic: an integer input such as an iteration
        // index 5 yields 6, and a float input 2.0f yields 3.0f.
        if (inputs[0].kind == KindInteger) {
            setOutputInt(0, inputInt(0) + 1);
        } else {
            setOutputFloat(0, inputFloat(0) + 1.0f);
        }
        // Outputs from 1 upward copy the raw bits of the input with the same index, only as far as
        // both counts reach; with 2 inputs and 2 outputs, output 1 mirrors input 1.
        for (int32_t j = 1; j < outputCount && j < inputCount; ++j) outputs[j].value = inputValue(j);
    }
    int32_t executions() const { return static_cast<int32_t>(seen.size()); }
    std::vector<uint32_t> seen;
};

// Mirrors testing::addNode but constructs a ProbeNode directly and pushes it onto graph.nodes, so
// its node index equals the node count before the call. Every input starts as an unlinked float
// constant with bits 0, and every output is float.
ProbeNode* addProbe(DemoGraph& graph, int32_t inputs, int32_t outputs = 1) {
    auto* probe = new ProbeNode();
    probe->graph = &graph;
    probe->inputCount = inputs;
    probe->outputCount = outputs;
    for (int32_t i = 0; i < inputs; ++i) probe->inputs[i] = {Unlinked, 0, KindFloat};
    for (int32_t j = 0; j < outputs; ++j) probe->outputs[j].kind = KindFloat;
    graph.nodes.push(probe);
    return probe;
}

TEST(Evaluation, FirstFrameExecutesOnlyTheOutputNodeWithInitialValues) {
    DemoGraph graph;
    ProbeNode* source = addProbe(graph, 1);
    setConstant(source, 0, 2.0f);
    ProbeNode* output = addProbe(graph, 1);
    link(output, 0, 0, 0);
    graph.OutputNodeIndex = 1;

    graph.renderFrame();
    // The source is dirty, yet the first frame does not run it because only the output node is
    // evaluated.
    EXPECT_EQ(source->executions(), 0);
    ASSERT_EQ(output->executions(), 1);
    EXPECT_EQ(asFloat(output->seen[0]), 0.0f) << "the source's output is still its initial 0";

    // Second frame: the dirty source runs in index order, then the output sees 3.
    graph.renderFrame();
    // The source runs once and computes 2 + 1 = 3, the output reads that value, and FrameCounter
    // counts both renderFrame calls.
    EXPECT_EQ(source->executions(), 1);
    ASSERT_EQ(output->executions(), 2);
    EXPECT_EQ(asFloat(output->seen[1]), 3.0f);
    EXPECT_EQ(graph.FrameCounter, 2);
}

TEST(Evaluation, ConstantInputsExecuteOnlyInTheSecondFrame) {
    DemoGraph graph;
    ProbeNode* constant = addProbe(graph, 1);
    setConstant(constant, 0, 1.0f);
    ProbeNode* output = addProbe(graph, 1);
    link(output, 0, 0, 0);
    graph.OutputNodeIndex = 1;
    // {frame, executions of the constant node after it, its evalStamp[0]}
    const struct {
        int32_t frame, executions, evalStamp;
    } rows[] = {{1, 0, 0}, {2, 1, 1}, {3, 1, 2}, {4, 1, 3}};
    for (const auto& row : rows) {
        graph.renderFrame();
        EXPECT_EQ(constant->executions(), row.executions) << "frame " << row.frame;
        EXPECT_EQ(constant->evalStamp[0], row.evalStamp) << "pulled every frame, frame " << row.frame;
    }
}

TEST(Evaluation, FloatInputsCompareAsFloats) {
    // {first value, second value, executes again, why}
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        // Together the NaN and zero rows show the test is float equality, not bit equality:
        // identical NaN bits still count as a change, while 0 and -0, whose bits differ, do not.
        float before, after;
        bool executesAgain;
        const char* why;
    } rows[] = {
        {1.0f, 1.0f, false, "equal value"},
        {0.0f, -0.0f, false, "zero and negative zero compare equal"},
        {1.0f, 2.0f, true, "changed value"},
        {nan, nan, true, "NaN is unordered, so always different"},
    };
    for (const auto& row : rows) {
        DemoGraph graph;
        ProbeNode* node = addProbe(graph, 1);
        setConstant(node, 0, row.before);
        graph.OutputNodeIndex = 0;
        // Three frames let the node settle before the baseline count is taken, so the difference
        // after the new constant reflects only that change.
        graph.renderFrame();
        graph.renderFrame();
        graph.renderFrame();
        const int32_t before = node->executions();
        setConstant(node, 0, row.after);
        graph.renderFrame();
        EXPECT_EQ(node->executions() - before, row.executesAgain ? 1 : 0) << row.why;
    }
}

TEST(Evaluation, NodeWithoutInputsExecutesAtEveryEvaluation) {
    DemoGraph graph;
    ProbeNode* clock = addProbe(graph, 0);
    ProbeNode* output = addProbe(graph, 1);
    link(output, 0, 0, 0);
    graph.OutputNodeIndex = 1;
    // Frames 2 to 5 each run the clock once, which is 4 runs; with no inputs there is nothing to
    // compare, so it runs whenever it is evaluated.
    for (int32_t frame = 0; frame < 5; ++frame) graph.renderFrame();
    EXPECT_EQ(clock->executions(), 4) << "every frame but the first, which evaluates nothing but the output";
}

TEST(Evaluation, SelectNodePullsOnlyTheSelectedGroup) {
    // A select node over 8 groups of one input each (inputs 2..9), each linked to a probe.
    // {selection, probe evaluated in the frame (-1: none), why}
    const struct {
        // The selection is reduced with the C++ remainder, so 11 gives 3, while -9 gives -1 and,
        // like any negative result, selects no group.
        int32_t selection, pulled;
        const char* why;
    } rows[] = {
        {3, 3, "group 3 is input 5"},
        {11, 3, "11 mod 8 is 3"},
        {0, 0, "first group"},
        {-1, -1, "a negative selection skips every group"},
        {-9, -1, "remainder keeps the sign of the selection"},
    };
    for (const auto& row : rows) {
        DemoGraph graph;
        std::vector<ProbeNode*> probes;
        for (int32_t g = 0; g < 8; ++g) {
            probes.push_back(addProbe(graph, 1));
            setConstant(probes.back(), 0, static_cast<float>(g));
        }
        Node* select = testing::addNode(graph, NodeType::Select, 10, 1);
        // Input 0 holds the group count and input 1 the selection; (10 - 2) / 8 gives one input
        // per group, so group g is input 2 + g, linked to probe g.
        setIntConstant(select, 0, 8);
        setIntConstant(select, 1, 0);
        for (int32_t g = 0; g < 8; ++g) link(select, 2 + g, g, 0);
        graph.OutputNodeIndex = 8;
        graph.renderFrame();
        graph.renderFrame();  // every probe is dirty and runs here
        setIntConstant(select, 1, row.selection);
        // Only the selection changed before this third frame, so a probe stamped with evalStamp[0]
        // == 2 (frame minus 1) was pulled by the select node in this frame.
        graph.renderFrame();
        for (int32_t g = 0; g < 8; ++g) {
            EXPECT_EQ(probes[g]->evalStamp[0] == 2, g == row.pulled) << row.why << ", probe " << g;
        }
    }
}

TEST(Evaluation, SelectingNodeWithMoreGroupsThanInputsPullsNoGroup) {
    DemoGraph graph;
    ProbeNode* probe = addProbe(graph, 0);
    Node* select = testing::addNode(graph, NodeType::Select, 3, 1);
    setIntConstant(select, 0, 4);  // (3 - 2) / 4 = 0 inputs per group
    setIntConstant(select, 1, 0);
    // With zero inputs per group, this link belongs to no group, so the select node never pulls
    // the probe.
    link(select, 2, 0, 0);
    graph.OutputNodeIndex = 1;
    for (int32_t frame = 0; frame < 4; ++frame) graph.renderFrame();
    EXPECT_EQ(probe->executions(), 1) << "only its own dirty evaluation in frame 2";
}

// A node loop of two probes run by a LoopNode: node 0 an outside value, node 1 the
// controller, node 2 the member that starts the loop (first in node order), node 3 the
// member it pulls, which reads the iteration index and the outside value; node 4 the
// output.
struct LoopFixture {
    // Node indices follow construction order (outside 0, controller 1, starter 2, inner 3, output
    // 4), and the hard-coded link sources and loopController 1 depend on that order.
    explicit LoopFixture(int32_t count) {
        outside = addProbe(graph, 1);
        setConstant(outside, 0, 10.0f);
        controller = testing::addNode(graph, NodeType::Loop, 1, 1, KindInteger);
        setIntConstant(controller, 0, count);
        starter = addProbe(graph, 1);
        starter->loopController = 1;
        // The starter reads the inner member's output 0, so evaluating the starter pulls node 3
        // within the same iteration.
        link(starter, 0, 3, 0, KindInteger);
        inner = addProbe(graph, 2, 2);
        inner->loopController = 1;
        // Input 0 is the controller's output 0, the iteration index, read as an integer; input 1
        // brings in the outside value.
        link(inner, 0, 1, 0, KindInteger);
        link(inner, 1, 0, 0);
        output = addProbe(graph, 1);
        link(output, 0, 3, 0, KindInteger);
        graph.OutputNodeIndex = 4;
    }
    DemoGraph graph;
    ProbeNode* outside;
    Node* controller;
    ProbeNode* inner;
    ProbeNode* starter;
    ProbeNode* output;
};

TEST(Evaluation, NodeLoopRunsItsMembersOncePerIteration) {
    LoopFixture loop(7);
    loop.graph.renderFrame();
    loop.graph.renderFrame();
    // With a count of 7, frame 2 runs iterations 0 to 6, each member once per iteration, and the
    // inner probe records the index it read.
    ASSERT_EQ(loop.inner->executions(), 7);
    for (int32_t k = 0; k < 7; ++k) EXPECT_EQ(asInt(loop.inner->seen[k]), k) << "iteration index";
    EXPECT_EQ(loop.starter->executions(), 7);
    EXPECT_EQ(loop.controller->outputInt(0), 6) << "the last iteration index stays";
    EXPECT_EQ(loop.starter->outputInt(0), 8) << "iteration 6 + 1 + 1";
}

TEST(Evaluation, NodeLoopRerunsOnlyOnChange) {
    LoopFixture loop(7);
    loop.graph.renderFrame();
    // Two frames run the loop once; the rows then apply in order to the same fixture, so each
    // row's baseline is the state left by the row before it.
    loop.graph.renderFrame();
    // {what changes before the frame, inner executions in that frame, why}
    struct Row {
        void (*change)(LoopFixture&);
        int32_t executions;
        const char* why;
    };
    const Row rows[] = {
        {[](LoopFixture&) {}, 0, "nothing changed: the loop is skipped"},
        {[](LoopFixture& f) { setConstant(f.outside, 0, 11.0f); }, 7, "an outside input of a member changed"},
        {[](LoopFixture&) {}, 0, "steady again"},
        {[](LoopFixture& f) { setIntConstant(f.controller, 0, 3); }, 3, "only the iteration count changed"},
        {[](LoopFixture& f) { setIntConstant(f.controller, 0, 0); }, 0, "zero iterations run nothing"},
    };
    for (const Row& row : rows) {
        row.change(loop);
        const int32_t before = loop.inner->executions();
        const int32_t controllerOutput = loop.controller->outputInt(0);
        loop.graph.renderFrame();
        EXPECT_EQ(loop.inner->executions() - before, row.executions) << row.why;
        if (row.executions == 0) {
            // When the loop is skipped or runs zero iterations, the controller's output keeps the
            // value from its last run; after the 3-iteration row it stays 2.
            EXPECT_EQ(loop.controller->outputInt(0), controllerOutput) << row.why;
        }
    }
}

TEST(Evaluation, LoopControllerStampedByItsLoopRunsInTheThirdFrame) {
    // The member comes before its controller in node order.
    DemoGraph graph;
    ProbeNode* member = addProbe(graph, 1);
    member->inputs[0] = {1, 0, KindInteger};
    member->loopController = 1;
    Node* controller = testing::addNode(graph, NodeType::Loop, 1, 1, KindInteger);
    setIntConstant(controller, 0, 7);
    graph.renderFrame();
    // Frame 2 runs the loop from the member, which comes first in node order, and the 7 iterations
    // leave the controller's output at the last index, 6.
    graph.renderFrame();
    EXPECT_EQ(member->executions(), 7);
    EXPECT_EQ(controller->outputInt(0), 6);
    // An execStamp[0] of 2 shows the controller's own execute ran in frame 3, following the
    // frame-minus-one stamping, and that execute overwrites the index with the count.
    graph.renderFrame();
    EXPECT_EQ(controller->execStamp[0], 2);
    EXPECT_EQ(controller->outputInt(0), 7) << "its own execute writes the count";
    EXPECT_EQ(member->executions(), 7) << "the loop's inputs did not change";
}

TEST(Evaluation, CycleIsCutAndSeesPreviousOutputs) {
    DemoGraph graph;
    ProbeNode* a = addProbe(graph, 1);
    ProbeNode* b = addProbe(graph, 1);
    link(a, 0, 1, 0);
    link(b, 0, 0, 0);
    graph.OutputNodeIndex = 0;
    graph.renderFrame();  // a: 0 + 1 = 1
    graph.renderFrame();  // b (dirty) pulls a, which sees b busy; b: 1 + 1 = 2; then a: 2 + 1 = 3
    EXPECT_EQ(a->outputFloat(0), 3.0f);
    EXPECT_EQ(b->outputFloat(0), 2.0f);
    graph.renderFrame();  // a pulls b, b sees a busy and takes its 3: b = 4, then a = 5
    EXPECT_EQ(b->outputFloat(0), 4.0f);
    EXPECT_EQ(a->outputFloat(0), 5.0f);
    // a runs in all three frames and b only in frames 2 and 3, because frame 1 evaluates only the
    // output node a.
    EXPECT_EQ(a->executions(), 3);
    EXPECT_EQ(b->executions(), 2);
}

TEST(Evaluation, PassThroughConsumerMakesItsProducerRunFirst) {
    // Node 1 draws into what node 0 makes: its output 0 passes input 1 (node 0's name).
    // {index of the changing input, producer runs again, why}
    const struct {
        int32_t changing;
        bool producerRuns;
        const char* why;
    } rows[] = {
        {0, true, "a change found before the pass-through input dirties the producer"},
        {2, false, "a change found after it comes too late"},
    };
    for (const auto& row : rows) {
        DemoGraph graph;
        ProbeNode* producer = addProbe(graph, 1);
        producer->outputs[0].kind = KindFramebuffer;
        setConstant(producer, 0, 41.0f);
        ProbeNode* consumer = addProbe(graph, 3);
        setConstant(consumer, 0, 0.0f);
        link(consumer, 1, 0, 0, KindFramebuffer);
        setConstant(consumer, 2, 0.0f);
        // Output 0 passes through input 1, the producer's framebuffer. Inputs are checked in index
        // order, so only a change found ahead of input 1 can still make the producer run before
        // the consumer.
        consumer->outputs[0].passThrough = 1;
        graph.OutputNodeIndex = 1;
        // Three frames settle both nodes, so the baseline counts only the change made below.
        for (int32_t frame = 0; frame < 3; ++frame) graph.renderFrame();
        const int32_t before = producer->executions();
        setConstant(consumer, row.changing, 1.0f);
        graph.renderFrame();
        EXPECT_EQ(producer->executions() - before, row.producerRuns ? 1 : 0) << row.why;
        EXPECT_EQ(consumer->outputs[0].value, producer->outputs[0].value) << "passed through";
    }
}

TEST(Evaluation, ResourceInputChangesWhenItsProducerExecuted) {
    DemoGraph graph;
    ProbeNode* producer = addProbe(graph, 1);
    producer->outputs[0].kind = KindTexture2D;
    setConstant(producer, 0, 5.0f);
    ProbeNode* consumer = addProbe(graph, 1);
    link(consumer, 0, 0, 0, KindTexture2D);
    graph.OutputNodeIndex = 1;
    for (int32_t frame = 0; frame < 3; ++frame) graph.renderFrame();
    const int32_t before = consumer->executions();
    producer->dirty = true;  // re-runs with the same result, so the same name
    graph.renderFrame();
    // A resource input counts as changed whenever its producer executed, not by comparing bits, so
    // the consumer reruns even though the texture value is the same.
    EXPECT_EQ(consumer->executions() - before, 1);
}

TEST(Evaluation, OutputIndexOutsideTheNodeListIsDroppedForGood) {
    for (int32_t bad : {2, 100, -7}) {
        DemoGraph graph;
        ProbeNode* a = addProbe(graph, 1);
        ProbeNode* b = addProbe(graph, 1);
        graph.OutputNodeIndex = bad;
        // The first frame resets an index outside 0..nodeCount-1 to -1; with no output node left,
        // frame 1 executes nothing and later frames run only dirty nodes.
        graph.renderFrame();
        EXPECT_EQ(graph.OutputNodeIndex, -1) << bad;
        graph.renderFrame();
        graph.renderFrame();
        EXPECT_EQ(a->executions(), 1) << "only the dirty pass of frame 2";
        EXPECT_EQ(b->executions(), 1);
    }
}

}  // namespace
}  // namespace vantrel
