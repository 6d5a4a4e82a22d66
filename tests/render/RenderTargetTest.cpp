/*
 * Tests RenderTarget and FramebufferScope on a 64 x 27 headless GL context, reading state back
 * from the driver instead of relying on the classes' getters. Small helpers query integers,
 * texture parameters, level parameters and framebuffer attachments. The fixture resets the draw
 * binding and viewport before each test, so the restore checks compare against known values.
 * Targets are checked for texture format, filtering, wrapping, attachment order, float range,
 * multiple outputs, begin/end and mip-level viewports, texture units and deletion.
 * FramebufferScope is checked for letterboxing, sizing from a target and declining -1.
 */
#include "render/RenderTarget.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "render/FramebufferScope.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/HeadlessGl.h"

namespace vantrel {
namespace {

// The value starts at 0, so a query the driver rejects yields 0 instead of an uninitialised
// number.
GLint integer(GLenum what) {
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}

// The four GLints are in the order GL_VIEWPORT returns them, and currentViewport relies on this
// layout by passing &v.x as the start of a four-value array. The defaulted == and the << below let
// EXPECT_EQ compare and print viewports.
struct Viewport {
    GLint x, y, width, height;
    bool operator==(const Viewport&) const = default;
};
Viewport currentViewport() {
    Viewport v{};
    glGetIntegerv(GL_VIEWPORT, &v.x);
    return v;
}
std::ostream& operator<<(std::ostream& out, const Viewport& v) {
    return out << "(" << v.x << ", " << v.y << ", " << v.width << ", " << v.height << ")";
}

// Binds the texture on the active unit and leaves it bound, so a test that checks that unit's
// binding must do so before calling these helpers, as
// MipLevelLimitsSamplingToTheLevelBelowAndAttachesTheLevel does.
GLint textureParameter(GLuint texture, GLenum what) {
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, what, &value);
    return value;
}

// Always reads level 0.
GLint levelParameter(GLuint texture, GLenum what) {
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, what, &value);
    return value;
}

// Binding GL_FRAMEBUFFER sets both the draw and the read binding. The saved draw binding is put
// back so that tests checking GL_DRAW_FRAMEBUFFER_BINDING afterwards still see their own state.
GLint attachmentParameter(GLuint framebuffer, GLenum attachment, GLenum what) {
    const GLint previous = integer(GL_DRAW_FRAMEBUFFER_BINDING);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLint value = 0;
    gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, what, &value);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return value;
}

class RenderTargetTest : public ::testing::Test {
protected:
    // Each test starts from framebuffer 0 and the full 64 x 27 viewport.
    // TargetScopeReportsTheSizeOfColourAttachmentZero expects exactly this viewport back after
    // leave.
    void SetUp() override {
        ASSERT_TRUE(test::useHeadlessGl(64, 27));
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, 64, 27);
    }
};

TEST_F(RenderTargetTest, NewTargetHasFloatTexturesOfItsSizeAttachedInOrder) {
    struct Case {
        int32_t width, height, count;
        bool depth;
        const char* why;
    };
    // Each case gives a size, a colour texture count and whether there is a depth texture.
    // SCOPED_TRACE attaches the case's text to any failure inside the loop.
    const Case cases[] = {
        {40, 12, 1, false, "one colour texture, the common pass target"},
        {40, 12, 2, true, "two colour textures and a depth texture"},
        {7, 3, 3, false, "odd sizes are kept as given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RenderTarget target(c.width, c.height, c.count, c.depth);
        EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), 0) << "construction leaves framebuffer 0 bound";
        EXPECT_EQ(target.width(), c.width);
        EXPECT_EQ(target.height(), c.height);
        EXPECT_EQ(target.count(), c.count);
        EXPECT_EQ(target.hasDepth(), c.depth);
        for (int32_t i = 0; i < c.count; ++i) {
            const GLuint texture = target.texture(i);
            EXPECT_EQ(levelParameter(texture, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA32F);
            EXPECT_EQ(levelParameter(texture, GL_TEXTURE_WIDTH), c.width);
            EXPECT_EQ(levelParameter(texture, GL_TEXTURE_HEIGHT), c.height);
            EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
            EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
            for (GLenum wrap : {GL_TEXTURE_WRAP_R, GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T}) {
                EXPECT_EQ(textureParameter(texture, wrap), GL_MIRRORED_REPEAT);
            }
            // Colour texture i must sit at GL_COLOR_ATTACHMENT0 + i, which is the order the
            // draw-buffer test relies on to route fragment output i into texture i.
            EXPECT_EQ(attachmentParameter(target.framebufferName(), GL_COLOR_ATTACHMENT0 + i,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
                      static_cast<GLint>(texture));
        }
        // The object type is GL_TEXTURE for an attached depth texture and GL_NONE when there is no
        // depth attachment, so one query serves both branches.
        const GLint depthAttachment = attachmentParameter(target.framebufferName(), GL_DEPTH_ATTACHMENT,
                                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE);
        if (c.depth) {
            // ASSERT ends the test here, so no parameters of name 0 are queried.
            ASSERT_NE(target.depthTexture(), 0u);
            EXPECT_EQ(depthAttachment, GL_TEXTURE);
            EXPECT_EQ(levelParameter(target.depthTexture(), GL_TEXTURE_INTERNAL_FORMAT), GL_DEPTH_COMPONENT32F);
            EXPECT_EQ(textureParameter(target.depthTexture(), GL_TEXTURE_COMPARE_MODE), GL_NONE);
            EXPECT_EQ(textureParameter(target.depthTexture(), GL_TEXTURE_WRAP_S), GL_MIRRORED_REPEAT);
        } else {
            EXPECT_EQ(target.depthTexture(), 0u);
            EXPECT_EQ(depthAttachment, GL_NONE);
        }
    }
}

TEST_F(RenderTargetTest, ColourTexturesKeepTheFullFloatRange) {
    // Scene passes store distances up to the draw distance and negative camera pixels.
    RenderTarget target(4, 2, 1, false);
    // The clear lands in colour texture 0 between begin and end. The values lie outside [0, 1] and
    // must come back unchanged, which a clamping or normalised format would not allow.
    target.begin();
    glClearColor(-2.5f, 1000.0f, 0.25f, -1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    target.end();
    const std::vector<float> image = test::readTexture(target.texture(0));
    // With width 4, pixel (3, 1) starts at float index (1 * 4 + 3) * 4 = 28. Every pixel was
    // cleared alike, so any pixel would serve.
    const test::Rgba p = test::pixelAt(image, 4, 3, 1);
    EXPECT_EQ(p.r, -2.5f);
    EXPECT_EQ(p.g, 1000.0f);
    EXPECT_EQ(p.b, 0.25f);
    EXPECT_EQ(p.a, -1.0f);
}

TEST_F(RenderTargetTest, SixteenTexturesMakeDrawBuffersInAttachmentOrder) {
    RenderTarget target(4, 4, 16, false);
    std::set<GLuint> names;
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_NE(target.texture(i), 0u);
        names.insert(target.texture(i));
        EXPECT_EQ(levelParameter(target.texture(i), GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA32F);
    }
    // The set drops duplicates, so a size of 16 proves that all sixteen names differ.
    EXPECT_EQ(names.size(), 16u) << "sixteen distinct textures";

    // The driver may take fewer than 16 draw buffers (llvmpipe takes 8); every one it
    // takes is attachment i, and fragment output i lands in texture i.
    const int32_t limit = std::min(16, std::min(integer(GL_MAX_DRAW_BUFFERS), integer(GL_MAX_COLOR_ATTACHMENTS)));
    // Eight is the minimum required. With a limit of 8, draw buffers and texture contents are
    // checked for indices 0..7 only, while textures 8..15 were checked above for format alone.
    ASSERT_GE(limit, 8);
    target.begin();
    for (int32_t i = 0; i < limit; ++i) {
        EXPECT_EQ(integer(GL_DRAW_BUFFER0 + i), GL_COLOR_ATTACHMENT0 + i) << "draw buffer " << i;
    }
    // Builds one output per location, and output i writes i + 1 everywhere. With a limit of 8,
    // out7 writes vec4(8.0), so every texture expects a distinct value and a misrouted output
    // shows up as a wrong number.
    std::string fragment = "#version 430\n";
    for (int32_t i = 0; i < limit; ++i) {
        fragment += "layout(location=" + std::to_string(i) + ") out vec4 out" + std::to_string(i) + ";\n";
    }
    fragment += "void main() {\n";
    for (int32_t i = 0; i < limit; ++i) {
        fragment += "  out" + std::to_string(i) + " = vec4(" + std::to_string(i + 1) + ".0);\n";
    }
    fragment += "}\n";
    // The vertex stage places vertices 0, 1 and 2 at (-1, -1), (3, -1) and (-1, 3). That single
    // triangle covers the whole clip square without any vertex buffer, and an empty vertex array
    // is bound for the draw.
    const GLuint program = test::compileTestProgram(
        "#version 430\nvoid main() { gl_Position = vec4(gl_VertexID == 1 ? 3.0 : -1.0, "
        "gl_VertexID == 2 ? 3.0 : -1.0, 0.0, 1.0); }\n",
        fragment.c_str());
    ASSERT_NE(program, 0u);
    GLuint vertexArray = 0;
    gl.glGenVertexArrays(1, &vertexArray);
    gl.glBindVertexArray(vertexArray);
    gl.glUseProgram(program);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 3);
    gl.glUseProgram(0);
    target.end();
    // Pixel (2, 2) of the 4 x 4 texture lies inside the covering triangle.
    for (int32_t i = 0; i < limit; ++i) {
        const std::vector<float> image = test::readTexture(target.texture(i));
        EXPECT_EQ(test::pixelAt(image, 4, 2, 2).r, static_cast<float>(i + 1)) << "texture " << i;
    }
}

// The inner target is entered while the outer one is bound with a non-default viewport. end must
// restore exactly this binding and viewport, not framebuffer 0 and the full window.
TEST_F(RenderTargetTest, BeginAndEndRestoreTheDrawBindingAndViewport) {
    RenderTarget outer(10, 6, 1, false);
    RenderTarget inner(20, 8, 1, false);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, outer.framebufferName());
    glViewport(3, 4, 5, 6);
    inner.begin();
    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(inner.framebufferName()));
    EXPECT_EQ(currentViewport(), (Viewport{0, 0, 20, 8}));
    inner.end();
    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(outer.framebufferName()));
    EXPECT_EQ(currentViewport(), (Viewport{3, 4, 5, 6}));
}

// The viewport of level L is each side divided by 2^L, truncated and at least 1. For example, 1920
// / 8 = 240, 1920 / 128 = 15 and 810 / 128 = 6. The level is stored, so a later begin sets the
// same viewport again.
TEST_F(RenderTargetTest, MipLevelSetsTheViewportOfThatLevelAlsoForLaterBegins) {
    struct Case {
        int32_t width, height, level;
        Viewport expected;
        const char* why;
    };
    const Case cases[] = {
        {1920, 810, 3, {0, 0, 240, 101}, "810 / 8 = 101.25 truncates"},
        {1920, 810, 7, {0, 0, 15, 6}, "the smallest level of the bloom pyramid"},
        {1920, 810, 0, {0, 0, 1920, 810}, "level 0 is the whole picture"},
        {5, 3, 2, {0, 0, 1, 1}, "3 / 4 truncates to 0, but a mip level is at least one pixel high"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RenderTarget target(c.width, c.height, 1, false);
        target.begin();
        target.selectMipLevel(c.level);
        EXPECT_EQ(currentViewport(), c.expected) << "after selectMipLevel";
        target.end();
        EXPECT_EQ(target.mipLevel(), c.level);
        target.begin();
        EXPECT_EQ(currentViewport(), c.expected) << "after a later begin";
        target.end();
    }
}

// The selected level is attached for drawing on every colour texture. Sampling is limited to level
// L - 1 with plain linear filtering, so a pass can read the level below while it writes level L.
// Level 0 gives base 0, max 7 and mipmapped filtering.
TEST_F(RenderTargetTest, MipLevelLimitsSamplingToTheLevelBelowAndAttachesTheLevel) {
    struct Case {
        int32_t level;
        GLint base, max, minFilter;
        const char* why;
    };
    const Case cases[] = {
        {0, 0, 7, GL_LINEAR_MIPMAP_LINEAR, "level 0 opens the whole chain for sampling"},
        {3, 2, 2, GL_LINEAR, "level 3 may read only level 2"},
        {1, 0, 0, GL_LINEAR, "level 1 reads level 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RenderTarget target(64, 32, 2, false);
        target.begin();
        target.selectMipLevel(c.level);
        EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1) << "the last texture's unit stays active";
        EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(target.texture(1)));
        target.end();
        for (int32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(textureParameter(target.texture(i), GL_TEXTURE_BASE_LEVEL), c.base);
            EXPECT_EQ(textureParameter(target.texture(i), GL_TEXTURE_MAX_LEVEL), c.max);
            EXPECT_EQ(textureParameter(target.texture(i), GL_TEXTURE_MIN_FILTER), c.minFilter);
            EXPECT_EQ(attachmentParameter(target.framebufferName(), GL_COLOR_ATTACHMENT0 + i,
                                          GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL),
                      c.level);
        }
        // selectMipLevel leaves unit 1 active, and switching back keeps the next case and later
        // tests on unit 0.
        gl.glActiveTexture(GL_TEXTURE0);
    }
}

TEST_F(RenderTargetTest, BindTextureUsesTheGivenUnit) {
    RenderTarget target(4, 4, 3, false);
    // The first argument is a unit enum and the second a texture index. bindTexture0 is expected
    // to bind texture 0 on unit 0.
    target.bindTexture(GL_TEXTURE5, 2);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE5);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(target.texture(2)));
    target.bindTexture0();
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(target.texture(0)));
    // Clears the bindings on both units the test touched and ends with unit 0 active, so later
    // tests start from empty units.
    glBindTexture(GL_TEXTURE_2D, 0);
    gl.glActiveTexture(GL_TEXTURE5);
    glBindTexture(GL_TEXTURE_2D, 0);
    gl.glActiveTexture(GL_TEXTURE0);
}

TEST_F(RenderTargetTest, DestroyDeletesTexturesAndFramebuffer) {
    // glIsFramebuffer is not in the gl function table, so its entry is fetched from the headless
    // platform.
    auto isFramebuffer = reinterpret_cast<PFNGLISFRAMEBUFFERPROC>(test::headlessPlatform().procAddress("glIsFramebuffer"));
    ASSERT_NE(isFramebuffer, nullptr);
    // Heap allocation lets the destructor run at a chosen point, between the two sets of checks.
    auto* target = new RenderTarget(8, 8, 2, true);
    const GLuint colour0 = target->texture(0), colour1 = target->texture(1), depth = target->depthTexture();
    const GLuint framebuffer = target->framebufferName();
    EXPECT_TRUE(glIsTexture(colour0) && glIsTexture(colour1) && glIsTexture(depth));
    EXPECT_TRUE(isFramebuffer(framebuffer));
    delete target;
    // Deleted names no longer count as textures or framebuffers, so all four checks must turn
    // false.
    EXPECT_FALSE(glIsTexture(colour0) || glIsTexture(colour1) || glIsTexture(depth));
    EXPECT_FALSE(isFramebuffer(framebuffer));
}

// Reuses the headless setup and state reset of RenderTargetTest.
class FramebufferScopeTest : public RenderTargetTest {};

TEST_F(FramebufferScopeTest, WindowScopeIsLetterboxed) {
    // The production's picture in its window; the headless window itself stays 64 x 27.
    const PictureSize picture{1920, 810, 1080};
    // A target binding and a viewport that no other code uses are set first, so that leave has
    // something specific to restore.
    RenderTarget previous(4, 4, 1, false);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, previous.framebufferName());
    glViewport(1, 2, 3, 4);
    FramebufferScope scope;
    // -7 marks both outputs as unwritten, and enter must overwrite them.
    int32_t width = -7, height = -7;
    // Entering framebuffer 0 reports the picture size and centres the picture vertically. The
    // expected y of 135 equals (1080 - 810) / 2.
    ASSERT_TRUE(scope.enter(0, picture, width, height));
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 810);
    EXPECT_EQ(currentViewport(), (Viewport{0, 135, 1920, 810}));
    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    scope.leave();
    EXPECT_EQ(currentViewport(), (Viewport{1, 2, 3, 4}));
    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(previous.framebufferName()));
}

TEST_F(FramebufferScopeTest, TargetScopeReportsTheSizeOfColourAttachmentZero) {
    // A nonzero name is sized from its colour attachment 0, which is 40 x 12. The 64 x 27 picture
    // passed to enter does not affect the result.
    RenderTarget target(40, 12, 2, false);
    // A texture unrelated to the target is bound on unit 0, so the check below can tell that the
    // size query leaves name 0 there rather than this texture.
    GLuint unrelated = 0;
    glGenTextures(1, &unrelated);
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, unrelated);
    FramebufferScope scope;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(scope.enter(static_cast<int32_t>(target.framebufferName()), PictureSize{64, 27, 40}, width, height));
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 12);
    EXPECT_EQ(currentViewport(), (Viewport{0, 0, 40, 12}));
    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(target.framebufferName()));
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0) << "the size query leaves texture 0 on unit 0";
    // leave returns to the state SetUp made, not to the state at construction of the scope.
    scope.leave();
    EXPECT_EQ(currentViewport(), (Viewport{0, 0, 64, 27}));
    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    glDeleteTextures(1, &unrelated);
}

// -1 makes enter return false and leave the outputs, the binding and the viewport as they were.
// leave is therefore not called.
TEST_F(FramebufferScopeTest, MinusOneIsDeclinedWithoutTouchingState) {
    RenderTarget previous(4, 4, 1, false);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, previous.framebufferName());
    glViewport(1, 2, 3, 4);
    FramebufferScope scope;
    int32_t width = 11, height = 12;
    EXPECT_FALSE(scope.enter(-1, PictureSize{64, 27, 40}, width, height));
    EXPECT_EQ(width, 11);
    EXPECT_EQ(height, 12);
    EXPECT_EQ(currentViewport(), (Viewport{1, 2, 3, 4}));
    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(previous.framebufferName()));
    // Unbinds the target before it is destroyed at the end of the scope.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace
}  // namespace vantrel
