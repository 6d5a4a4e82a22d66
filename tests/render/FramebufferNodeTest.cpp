// Render target, clear, attachment and handle nodes.
#include <gtest/gtest.h>

#include <vector>

#include "graph/DemoGraph.h"
#include "render/RenderTarget.h"
#include "render/RenderTargetNode.h"
#include "tests/graph/GraphFixture.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/HeadlessGl.h"

namespace vantrel {
namespace {

using testing::link;
using testing::setConstant;
using testing::setIntConstant;

// Reads one integer of GL state; the tests use it to check which framebuffer is bound for drawing
// after a node has run.
GLint integer(GLenum what) {
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}

// Each test gets a 64 x 27 headless GL context, a fresh DemoGraph and the window framebuffer
// bound, so a node's binding changes can be measured against 0.
class FramebufferNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::useHeadlessGl(64, 27));
        graph_ = new DemoGraph;
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    void TearDown() override { delete graph_; }

    // Adds a render target node with four integer inputs (width, height, texture count, depth
    // flag) and three outputs. Output 0 is retyped as a framebuffer because it carries the
    // framebuffer name, and outputs 1 and 2 carry the size. The node is not executed here. The
    // downcast holds only if addNode builds a RenderTargetNode for this type.
    RenderTargetNode& targetNode(int32_t width, int32_t height, int32_t count, int32_t depth) {
        Node* node = testing::addNode(*graph_, NodeType::RenderTarget, 4, 3, KindInteger);
        node->outputs[0].kind = KindFramebuffer;
        setIntConstant(node, 0, width);
        setIntConstant(node, 1, height);
        setIntConstant(node, 2, count);
        setIntConstant(node, 3, depth);
        return static_cast<RenderTargetNode&>(*node);
    }

    // Searches the graph's node pointers in order to find the index that link() needs, and returns
    // -1 when the node is not in the graph.
    int32_t indexOf(const Node& node) const {
        for (int32_t i = 0; i < graph_->nodeCount(); ++i) {
            if (graph_->nodes[i] == &node) return i;
        }
        return -1;
    }

    DemoGraph* graph_ = nullptr;
};

// After a valid 8 x 4 build with two textures, each bad input (17 textures, 0 textures, width 0,
// height -1) must publish -1 as the framebuffer name. The size outputs and the target object must
// stay unchanged.
TEST_F(FramebufferNodeTest, RenderTargetNodePublishesItsTargetAndRefusesInvalidSizes) {
    RenderTargetNode& node = targetNode(8, 4, 2, 0);
    node.execute();
    ASSERT_NE(node.target, nullptr);
    const int32_t framebuffer = node.outputInt(0);
    EXPECT_EQ(framebuffer, static_cast<int32_t>(node.target->framebufferName()));
    EXPECT_EQ(node.outputInt(1), 8);
    EXPECT_EQ(node.outputInt(2), 4);
    EXPECT_EQ(node.target->count(), 2);
    // Kept so that each invalid run can prove the node neither deleted nor replaced its target.
    RenderTarget* kept = node.target;

    struct Case {
        int32_t width, height, count;
        const char* why;
    };
    const Case invalid[] = {
        {8, 4, 17, "more than 16 textures"}, {8, 4, 0, "no texture"}, {0, 4, 2, "no width"}, {8, -1, 2, "no height"},
    };
    for (const Case& c : invalid) {
        SCOPED_TRACE(c.why);
        setIntConstant(&node, 0, c.width);
        setIntConstant(&node, 1, c.height);
        setIntConstant(&node, 2, c.count);
        node.execute();
        EXPECT_EQ(node.outputInt(0), -1);
        EXPECT_EQ(node.outputInt(1), 8) << "size outputs keep their values";
        EXPECT_EQ(node.outputInt(2), 4);
        EXPECT_EQ(node.target, kept) << "the earlier target stays";
    }
    // Going back to the first inputs gives the first framebuffer name again, so the kept target is
    // reused and not rebuilt.
    setIntConstant(&node, 0, 8);
    setIntConstant(&node, 1, 4);
    setIntConstant(&node, 2, 2);
    node.execute();
    EXPECT_EQ(node.outputInt(0), framebuffer) << "valid again: the same target";
}

// The cases run in sequence on one node, so their changes add up: depth is switched on and then
// off, the count becomes 3, the width 6 and the height 5, which the checks after the loop confirm.
TEST_F(FramebufferNodeTest, EveryTargetInputReplacesTheTarget) {
    struct Case {
        int32_t input, value;
        const char* why;
    };
    const Case cases[] = {
        {3, 1, "depth on"}, {3, 0, "depth off again"}, {2, 3, "texture count"}, {0, 6, "width"}, {1, 5, "height"},
    };
    RenderTargetNode& node = targetNode(8, 4, 1, 0);
    node.execute();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const int32_t before = node.outputInt(0);
        // Taken before the run, because afterwards node.target points at the new target and the
        // old texture name can only be tested through glIsTexture.
        const GLuint texture = node.target->texture(0);
        setIntConstant(&node, c.input, c.value);
        node.execute();
        EXPECT_NE(node.outputInt(0), before) << "a new framebuffer name";
        EXPECT_FALSE(glIsTexture(texture)) << "the old target is destroyed";
    }
    EXPECT_FALSE(node.target->hasDepth());
    EXPECT_EQ(node.target->count(), 3);
    EXPECT_EQ(node.outputInt(1), 6);
    EXPECT_EQ(node.outputInt(2), 5);
}

// A 4 x 2 target with depth is first cleared to depth 0.25 with the depth mask left off. Flag 0
// must leave both the depth and the mask alone. Flag 1 must clear depth to 1 and leave writes
// enabled.
TEST_F(FramebufferNodeTest, ClearTouchesDepthOnlyWithItsDepthFlag) {
    struct Case {
        int32_t depthFlag;
        float expectedDepth;
        GLboolean expectedMask;
        const char* why;
    };
    const Case cases[] = {
        {0, 0.25f, GL_FALSE, "colour only: depth and the depth mask untouched"},
        {1, 1.0f, GL_TRUE, "depth cleared to 1 (10000 clamped), writes enabled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RenderTargetNode& target = targetNode(4, 2, 1, 1);
        target.execute();
        gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target.outputInt(0)));
        // The mask must be on for this glClear to write the 0.25 depth. It is switched off at the
        // end so the test can see whether the clear node turns depth writes on itself.
        glDepthMask(GL_TRUE);
        glClearDepth(0.25);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDepthMask(GL_FALSE);

        // Inputs 0 to 2 are the clear colour, 3 is the depth flag and 4 is the framebuffer, linked
        // from the target's output 0. Alpha is never set, yet 1 is expected.
        Node* clear = testing::addNode(*graph_, NodeType::Clear, 5, 1, KindFramebuffer);
        setConstant(clear, 0, 0.5f);
        setConstant(clear, 1, 0.25f);
        setConstant(clear, 2, 0.75f);
        setIntConstant(clear, 3, c.depthFlag);
        link(clear, 4, indexOf(target), 0, KindFramebuffer);
        clear->execute();

        // pixelAt with width 4 at (3, 1) is the last pixel of the 4 x 2 texture. depth[5] is row
        // 1, column 1, because 1 * 4 + 1 = 5 in the 8 depth values.
        const std::vector<float> colour = test::readTexture(target.target->texture(0));
        const test::Rgba p = test::pixelAt(colour, 4, 3, 1);
        EXPECT_EQ(p.r, 0.5f);
        EXPECT_EQ(p.g, 0.25f);
        EXPECT_EQ(p.b, 0.75f);
        EXPECT_EQ(p.a, 1.0f);
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_EQ(mask, c.expectedMask);
        glBindTexture(GL_TEXTURE_2D, target.target->depthTexture());
        std::vector<float> depth(8);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(depth[5], c.expectedDepth);
        // Only a restored window binding gives 0 here.
        EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    }
    glDepthMask(GL_TRUE);
}

// The target is filled blue through its own begin and end. The clear node gets the name only as a
// constant, and the blue pixel that survives shows that an unlinked framebuffer is not cleared.
TEST_F(FramebufferNodeTest, ClearOfAnUnlinkedFramebufferDoesNothing) {
    RenderTargetNode& target = targetNode(4, 2, 1, 0);
    target.execute();
    target.target->begin();
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    target.target->end();
    Node* clear = testing::addNode(*graph_, NodeType::Clear, 5, 1, KindFramebuffer);
    setIntConstant(clear, 4, target.outputInt(0), KindFramebuffer);  // a constant, not a link
    clear->execute();
    EXPECT_EQ(test::pixelAt(test::readTexture(target.target->texture(0)), 4, 0, 0).b, 1.0f);
}

// Three sources are prepared: a valid target with two textures, a zero-width target that publishes
// -1, and a value node that publishes the window framebuffer 0. Attachment 5 is past the two
// textures and reports 0; every refused case reports -1.
TEST_F(FramebufferNodeTest, AttachmentTextureReportsTheTextureAtAnAttachment) {
    RenderTargetNode& target = targetNode(4, 2, 2, 0);
    target.execute();
    RenderTargetNode& invalid = targetNode(0, 2, 2, 0);
    invalid.execute();
    ASSERT_EQ(invalid.outputInt(0), -1);
    Node* window = testing::addNode(*graph_, NodeType::Value, 1, 1, KindFramebuffer);
    setIntConstant(window, 0, 0, KindFramebuffer);
    window->execute();

    struct Case {
        int32_t attachment;
        int32_t source;  // node index, or -1 for a constant framebuffer input
        int32_t expected;
        const char* why;
    };
    const int32_t targetIndex = indexOf(target);
    const Case cases[] = {
        {1, targetIndex, static_cast<int32_t>(target.target->texture(1)), "colour attachment 1"},
        {0, targetIndex, static_cast<int32_t>(target.target->texture(0)), "colour attachment 0"},
        {5, targetIndex, 0, "an empty attachment reports 0"},
        {-1, targetIndex, -1, "a negative index"},
        {0, indexOf(invalid), -1, "framebuffer -1"},
        {0, indexOf(*window), -1, "the window has no attachment textures"},
        {0, -1, -1, "an unlinked framebuffer"},
    };
    // A separate 2 x 2 target is bound before each run so that restoring the binding is checked
    // against a non-zero name. Restoring to 0 would pass by accident.
    RenderTarget elsewhere(2, 2, 1, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Node* node = testing::addNode(*graph_, NodeType::AttachmentTexture, 2, 1, KindTexture2D);
        setIntConstant(node, 0, c.attachment);
        // A negative source means that the valid target's name is given as a constant input rather
        // than a link.
        if (c.source >= 0) {
            link(node, 1, c.source, 0, KindFramebuffer);
        } else {
            setIntConstant(node, 1, target.outputInt(0), KindFramebuffer);
        }
        gl.glBindFramebuffer(GL_FRAMEBUFFER, elsewhere.framebufferName());
        node->execute();
        EXPECT_EQ(node->outputInt(0), c.expected);
        EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(elsewhere.framebufferName()))
            << "the binding is restored";
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

// The source publishes 0 on output 0 and -7 on output 1, and in linked cases the case value picks
// one of these outputs. A constant 5 gives -1, a linked 0 passes through as 0 and a linked -7
// becomes -1.
TEST_F(FramebufferNodeTest, HandleForwardsOnlyLinkedNames) {
    Node* source = testing::addNode(*graph_, NodeType::Value, 2, 2, KindInteger);
    setIntConstant(source, 0, 0);
    setIntConstant(source, 1, -7);
    source->execute();
    struct Case {
        bool linked;
        int32_t value;  // constant, or the source output
        int32_t expected;
        const char* why;
    };
    const Case cases[] = {
        {false, 5, -1, "a constant name is not forwarded"},
        {true, 0, 0, "a linked 0 (the window) is"},
        {true, 1, -1, "a linked negative name becomes -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Node* handle = testing::addNode(*graph_, NodeType::Handle, 1, 1, KindTexture2D);
        if (c.linked) {
            link(handle, 0, indexOf(*source), c.value, KindTexture2D);
        } else {
            setIntConstant(handle, 0, c.value, KindTexture2D);
        }
        handle->execute();
        EXPECT_EQ(handle->outputInt(0), c.expected);
    }
}

}  // namespace
}  // namespace vantrel
