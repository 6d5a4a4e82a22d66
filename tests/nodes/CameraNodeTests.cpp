/*
 * Tests the camera and 2D transform nodes by setting constant inputs, running the node and reading
 * its float outputs. The camera rows check that position and field of view pass through unchanged
 * while direction and up become an orthonormal pair. The transform tests check the composed 2x2
 * matrix and translation, both for a single node and when one transform feeds another.
 */
#include <gtest/gtest.h>

#include "graph/DemoGraph.h"
#include "tests/graph/GraphFixture.h"

namespace vantrel {
namespace {

using testing::addNode;
using testing::link;
using testing::setConstant;

Node* camera(DemoGraph& graph, const float (&in)[10]) {
    Node* node = addNode(graph, NodeType::Camera, 10, 10);
    for (int32_t i = 0; i < 10; ++i) setConstant(node, i, in[i]);
    node->execute();
    return node;
}

TEST(CameraNode, OrthonormalisesDirectionAndUp) {
    // {position, direction, up, fov} -> {direction, up}
    const float reciprocal = 1.0f / 5.0f;
    // Row 1 traced: direction (3,0,4) has length 5 and normalises to (0.6, 0, 0.8), and up (0,1,0)
    // is already perpendicular to it. In row 4, up (0,2,2) loses its part along (0,0,1), which
    // leaves (0,2,0), normalised to (0,1,0).
    const struct {
        float in[10];
        float direction[3], up[3];
        const char* why;
    } rows[] = {
        {{1, 2, 3, 3, 0, 4, 0, 1, 0, 40}, {3 * reciprocal, 0, 4 * reciprocal}, {0, 1, 0}, "already orthogonal"},
        {{0, 0, 0, 0, 0, 2, 0, 0, 5, 40}, {0, 0, 1}, {1, 0, 0}, "up parallel to the direction"},
        {{0, 0, 0, 0, 0, 0, 1, 1, 0, 40}, {1, 0, 0}, {0, 1, 0}, "zero direction becomes x, up loses its x"},
        {{0, 0, 0, 0, 0, 1, 0, 2, 2, 40}, {0, 0, 1}, {0, 1, 0}, "up loses its component along the direction"},
    };
    for (const auto& row : rows) {
        DemoGraph graph;
        Node* node = camera(graph, row.in);
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(node->outputFloat(k), row.in[k]) << row.why;
            EXPECT_FLOAT_EQ(node->outputFloat(3 + k), row.direction[k]) << row.why;
            EXPECT_FLOAT_EQ(node->outputFloat(6 + k), row.up[k]) << row.why;
        }
        EXPECT_EQ(node->outputFloat(9), 40.0f);
    }
}

Node* transform(DemoGraph& graph, const float (&in)[10]) {
    Node* node = addNode(graph, NodeType::Transform2D, 10, 6);
    for (int32_t i = 0; i < 10; ++i) setConstant(node, i, in[i]);
    return node;
}

TEST(Transform2DNode, RotatesScalesAndTranslatesInTheParentFrame) {
    DemoGraph graph;
    // The inputs are parent matrix (1,0,0,1), parent translation (0.5,0.2), 90 degrees, local
    // position (1,0) and scale 2. Rotating by 90 and scaling by 2 gives (0,2,-2,0). The
    // translation is (0.5,0.2) plus the identity applied to (1,0), which is (1.5,0.2).
    Node* node = transform(graph, {1, 0, 0, 1, 0.5f, 0.2f, 90, 1, 0, 2});
    node->execute();
    const float expected[6] = {0, 2, -2, 0, 1.5f, 0.2f};
    for (int32_t j = 0; j < 6; ++j) EXPECT_NEAR(node->outputFloat(j), expected[j], 1e-6) << j;

    // The local translation follows the parent's matrix, not the node's own rotation.
    Node* child = transform(graph, {0, 2, -2, 0, 1.5f, 0.2f, 0, 1, 0, 1});
    child->execute();
    // The child's parent matrix (0,2,-2,0) maps local (1,0) to its first column (0,2), so the
    // translation is (1.5,0.2) + (0,2) = (1.5,2.2).
    EXPECT_NEAR(child->outputFloat(4), 1.5f, 1e-6);
    EXPECT_NEAR(child->outputFloat(5), 2.2f, 1e-6);
}

TEST(Transform2DNode, ChainedRotationsAdd) {
    DemoGraph graph;
    transform(graph, {1, 0, 0, 1, 0, 0, 30, 0, 0, 1});  // node 0, the root
    Node* child = transform(graph, {0, 0, 0, 0, 0, 0, 60, 0, 0, 1});
    for (int32_t i = 0; i < 6; ++i) link(child, i, 0, i);
    Node* single = transform(graph, {1, 0, 0, 1, 0, 0, 90, 0, 0, 1});
    graph.OutputNodeIndex = 1;
    graph.renderFrame();
    graph.renderFrame();
    single->execute();
    for (int32_t j = 0; j < 4; ++j) EXPECT_NEAR(child->outputFloat(j), single->outputFloat(j), 1e-6) << j;
}

}  // namespace
}  // namespace vantrel
