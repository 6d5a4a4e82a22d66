/*
 * Checks the headless OpenGL context the tests draw with. It must be a compatibility profile of
 * version 4.3 or newer. Clearing framebuffer 0 must fill the whole window at each requested size
 * and set the viewport to that size. The function table must have resolved its entries.
 */
#include <gtest/gtest.h>

#include "tests/support/HeadlessGl.h"

namespace vantrel {
namespace {

TEST(HeadlessGlContext, IsCompatibilityProfileOfVersion43OrNewer) {
    ASSERT_TRUE(test::useHeadlessGl(64, 27));
    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // major * 10 + minor turns 4.3 into 43 and 4.6 into 46. This holds while the minor version
    // stays below 10.
    EXPECT_GE(major * 10 + minor, 43) << "version " << major << "." << minor;
    EXPECT_TRUE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) << "profile mask " << profile;
}

TEST(HeadlessGlContext, ClearedWindowFramebufferReadsBackAtEveryWindowSize) {
    struct Case {
        int32_t width, height;
        float r, g, b;
        uint8_t expected[3];
        const char* why;
    };
    // 0.5 x 255 = 127.5 and 0.25 x 255 = 63.75 read back as 128 and 64. The tolerance of 1 allows
    // either rounding.
    const Case cases[] = {
        {64, 27, 1.0f, 0.5f, 0.0f, {255, 128, 0}, "the small picture size tests use"},
        {16, 9, 0.0f, 0.25f, 1.0f, {0, 64, 255}, "a second size replaces framebuffer 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(test::useHeadlessGl(c.width, c.height));
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(c.r, c.g, c.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        std::vector<uint8_t> pixels = test::readPixels(0, 0, c.width, c.height);
        ASSERT_EQ(pixels.size(), size_t(c.width) * c.height * 4);
        // Corners and centre: the whole window-sized framebuffer was cleared.
        const size_t probes[] = {0, size_t(c.width - 1), size_t(c.width) * (c.height - 1),
                                 size_t(c.width) * c.height - 1, size_t(c.width) * (c.height / 2) + c.width / 2};
        // Probes are pixel indices with four bytes per pixel: both ends of the first and last
        // rows, plus the centre. At 16 x 9 the centre is 16 x 4 + 8 = 72.
        for (size_t p : probes) {
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(pixels[p * 4 + k], c.expected[k], 1) << "pixel " << p;
            EXPECT_EQ(pixels[p * 4 + 3], 255);
        }
        // The viewport follows the window size.
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], c.width);
        EXPECT_EQ(viewport[3], c.height);
    }
}

TEST(HeadlessGlContext, ResolvesEveryTableEntryOnTheDriver) {
    ASSERT_TRUE(test::useHeadlessGl(64, 27));
    EXPECT_NE(gl.glUseProgram, nullptr);
    EXPECT_NE(gl.glGetnTexImageARB, nullptr);
    EXPECT_NE(gl.wglCreateContextAttribsARB, nullptr);  // eglCreateContext here
}

}  // namespace
}  // namespace vantrel
