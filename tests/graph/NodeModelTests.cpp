/*
 * Checks the per-node data model without rendering. It covers what DemoGraph::addNode returns for
 * each type id, which types pull a single input group, and the fixed inputs that program nodes
 * report. It also covers how inputValue resolves constants, links, system values and negative
 * indices, the vec3 helpers, and pass-through copying. Nodes are mostly built with the fixture's
 * addNode, and their input and output cells are set directly.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/VectorMath.h"
#include "graph/DemoGraph.h"
#include "graph/NodeFactoryTable.h"
#include "render/ProgramNode.h"
#include "tests/graph/GraphFixture.h"

namespace vantrel {
namespace {

using testing::addNode;
using testing::link;
using testing::setConstant;

// Each valid type id must give a node that starts dirty, with no loop controller, zero counts and
// default cells, which are checked at the last slot of each fixed array, 1023.
TEST(NodeModel, FreshNodeOfEveryTypeStartsDirtyAndUnlooped) {
    DemoGraph graph;
    for (int32_t type = 0; type < NodeTypeCount; ++type) {
        Node* node = graph.addNode(type);
        ASSERT_NE(node, nullptr) << NodeFactoryTable[type].name;
        EXPECT_EQ(static_cast<int32_t>(node->type), type);
        EXPECT_EQ(node->graph, &graph);
        EXPECT_TRUE(node->dirty);
        EXPECT_FALSE(node->visiting);
        EXPECT_EQ(node->loopController, -1);
        EXPECT_EQ(node->inputCount, 0);
        EXPECT_EQ(node->outputCount, 0);
        EXPECT_EQ(node->evalStamp.size(), 1);
        EXPECT_EQ(node->evalStamp.capacity(), 2u);
        EXPECT_EQ(node->execStamp[0], 0);
        EXPECT_EQ(node->outputs[1023].passThrough, -1);
        EXPECT_EQ(node->inputs[1023].source, 0);
        EXPECT_EQ(node->inputCache[1023], 0u);
    }
    // Ids outside the valid range return null and add no node, so the count stays at one node per
    // valid type.
    EXPECT_EQ(graph.addNode(26), nullptr);
    EXPECT_EQ(graph.addNode(-1), nullptr);
    EXPECT_EQ(graph.nodeCount(), NodeTypeCount);
}

TEST(NodeModel, OnlyLoopAndSelectPullOneInputGroup) {
    DemoGraph graph;
    for (int32_t type = 0; type < NodeTypeCount; ++type) {
        const bool expected = type == static_cast<int32_t>(NodeType::Loop) || type == static_cast<int32_t>(NodeType::Select);
        EXPECT_EQ(graph.addNode(type)->selectsInputGroup(), expected) << NodeFactoryTable[type].name;
    }
}

TEST(NodeModel, ProgramNodesReportTheirFixedInputs) {
    // {type, first bound input, further constant inputs}, as the program binding reads them.
    const struct {
        NodeType type;
        int32_t firstBound;
        int32_t fixed[3];
    } rows[] = {
        {NodeType::BlurPyramid, 3, {1, 2, -1}},     {NodeType::ComputeDispatch, 4, {1, 2, 3}},
        {NodeType::FramebufferPass, 1, {-1, -1, -1}}, {NodeType::BlendPass, 2, {1, -1, -1}},
        {NodeType::ShaderPass, 3, {1, 2, -1}},      {NodeType::Scopes, 4, {1, 2, 3}},
    };
    DemoGraph graph;
    for (const auto& row : rows) {
        // Each listed type must construct a ProgramNode, hence the static_cast; the program is
        // input 0, and -1 fills unused fixed slots.
        auto* node = static_cast<ProgramNode*>(graph.addNode(static_cast<int32_t>(row.type)));
        EXPECT_TRUE(NodeFactoryTable[static_cast<int32_t>(row.type)].runsProgram);
        EXPECT_EQ(node->firstBoundParameter(), row.firstBound);
        EXPECT_EQ(node->programParameter(), 0);
        for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(node->fixedParameter(k), row.fixed[k]);
        node->inputCount = 1;
        // programIndex reads the raw bits of input 0, 11, when it is an unlinked KindProgram
        // constant.
        node->inputs[0] = {Unlinked, 11, KindProgram};
        EXPECT_EQ(node->programIndex(), 11);
    }
    int32_t programNodes = 0;
    // Each bool adds as 0 or 1, so this counts the table entries that run a program, and only the
    // six listed types do.
    for (const NodeTypeInfo& info : NodeFactoryTable) programNodes += info.runsProgram;
    EXPECT_EQ(programNodes, 6);
}

TEST(NodeModel, InputValueResolvesLinksSystemValuesAndNegativeIndices) {
    DemoGraph graph;
    // The first two arguments become the RenderWidth and RenderHeight that system selectors 0 and
    // 1 return below.
    graph.setPictureSize(1920, 810, 1080);
    Node* source = addNode(graph, NodeType::Value, 0, 3);
    source->setOutputFloat(2, 4.5f);
    Node* node = addNode(graph, NodeType::Value, 6, 0);
    setConstant(node, 0, 0.25f);
    link(node, 1, 0, 2);
    node->inputs[2] = {SystemSource, 1, KindInteger};
    node->inputs[3] = {SystemSource, 0, KindInteger};
    node->inputs[4] = {SystemSource, 0, KindFramebuffer};
    node->inputs[5] = {SystemSource, 7, KindFloat};

    // {input index, expected bits, why}
    const struct {
        int32_t index;
        uint32_t bits;
        const char* why;
    } rows[] = {
        {0, floatBits(0.25f), "constant bits as stored"},
        {1, floatBits(4.5f), "linked: the source's output value"},
        {2, 810u, "system selector 1 reads RenderHeight"},
        {3, 1920u, "system selector 0 reads RenderWidth"},
        {4, 0u, "system framebuffer 0 is the window's"},
        {5, 7u, "other selectors read themselves"},
        {-1, 7u, "-1 is the last input in use"},
        {-5, floatBits(4.5f), "negative indices count from the end"},
    };
    // A negative index adds inputCount, so with 6 inputs, -1 reads input 5 and -5 reads input 1,
    // the linked 4.5.
    for (const auto& row : rows) EXPECT_EQ(node->inputValue(row.index), row.bits) << row.why;

    EXPECT_FALSE(node->isInputLinked(0));
    EXPECT_TRUE(node->isInputLinked(1));
    EXPECT_TRUE(node->isInputLinked(2)) << "a system value counts as linked";
    EXPECT_TRUE(node->isInputLinked(-1));
}

TEST(NodeModel, Vec3ReadsAndWritesThreeConsecutiveCells) {
    DemoGraph graph;
    Node* node = addNode(graph, NodeType::Camera, 4, 4);
    setConstant(node, 1, 1.0f);
    setConstant(node, 2, -2.0f);
    setConstant(node, 3, 3.5f);
    const vec3 v = node->readVec3(1);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, -2.0f);
    EXPECT_EQ(v.z, 3.5f);
    // Writing at output 1 fills outputs 1, 2 and 3 and leaves output 0 at its initial 0.
    node->writeVec3(1, {7.0f, 8.0f, 9.0f});
    EXPECT_EQ(node->outputFloat(0), 0.0f);
    EXPECT_EQ(node->outputFloat(1), 7.0f);
    EXPECT_EQ(node->outputFloat(3), 9.0f);
}

TEST(NodeModel, PassThroughCopiesInputBitsForOutputsInUse) {
    DemoGraph graph;
    Node* source = addNode(graph, NodeType::Value, 0, 1, KindFramebuffer);
    source->setOutputInt(0, 42);
    Node* node = addNode(graph, NodeType::Value, 3, 1);
    setConstant(node, 0, -0.0f);
    link(node, 2, 0, 0, KindFramebuffer);
    node->outputs[0].passThrough = 2;
    node->outputs[1].passThrough = 0;  // beyond outputCount: never propagated
    // Only outputs below outputCount are copied: output 0 takes the linked 42, while output 1,
    // though it points at the -0.0f constant, stays 0.
    node->propagatePassThrough();
    EXPECT_EQ(node->outputInt(0), 42);
    EXPECT_EQ(node->outputs[1].value, 0u);
}

}  // namespace
}  // namespace vantrel
