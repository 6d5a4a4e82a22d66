/*
 * Checks the letterbox that fits a fixed-size picture window into a window of any size.
 * letterboxRect is first checked alone against worked sizes. Then, for each window size,
 * drawWindowPass paints a red and green picture into the framebuffer the letterbox hands out,
 * present copies it into the real window, and windowPixel reads the colours back. The last test
 * follows fit through a series of resizes.
 */
#include "render/WindowLetterbox.h"

#include <gtest/gtest.h>

#include <vector>

#include "gl/GlFunctionTable.h"
#include "render/FramebufferScope.h"
#include "tests/support/HeadlessGl.h"

namespace vantrel {
namespace {

// The side that limits the fit fills the target, and the other side is rounded to the nearest
// pixel (56.25 to 56, 177.8 to 178). The spare pixels are halved by integer division, so at 1366
// wide the one spare pixel gives x = 0 and the odd column falls on the right.
TEST(LetterboxRect, KeepsThePicturesShapeCentredWithBarsOnTheSidesItDoesNotFill) {
    struct Case {
        int32_t pictureWidth, pictureHeight, targetWidth, targetHeight;
        LetterboxRect expected;
        const char* why;
    };
    const Case cases[] = {
        {1920, 1080, 1920, 1080, {0, 0, 1920, 1080}, "the picture's own size"},
        {1920, 1080, 1280, 720, {0, 0, 1280, 720}, "the same shape smaller: no bars"},
        {1920, 1080, 1920, 1200, {0, 60, 1920, 1080}, "16:10: 120 rows split in two"},
        {1920, 1080, 1280, 1024, {0, 152, 1280, 720}, "5:4: 1280 * 9 / 16 = 720, (1024 - 720) / 2"},
        {1920, 1080, 2560, 1080, {320, 0, 1920, 1080}, "wider than 16:9: bars left and right"},
        {1920, 1080, 1366, 768, {0, 0, 1365, 768}, "768 * 16 / 9 = 1365.3 -> 1365, the odd pixel right"},
        {64, 36, 100, 100, {0, 22, 100, 56}, "100 * 36 / 64 = 56.25 -> 56, (100 - 56) / 2 = 22"},
        {64, 36, 200, 100, {11, 0, 178, 100}, "100 * 64 / 36 = 177.8 -> 178, (200 - 178) / 2 = 11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const LetterboxRect r = letterboxRect(c.pictureWidth, c.pictureHeight, c.targetWidth, c.targetHeight);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
}

// Fetches glBlitFramebuffer through the headless platform so each WindowLetterbox can be built
// with the entry point its constructor takes.
PFNGLBLITFRAMEBUFFERPROC blitEntry() {
    return reinterpret_cast<PFNGLBLITFRAMEBUFFERPROC>(test::headlessPlatform().procAddress("glBlitFramebuffer"));
}

// The window pass of a 64 x 28 picture in a 64 x 36 picture window: left half red,
// right half green, drawn where the graph draws "the window".
void drawWindowPass(const PictureSize& picture) {
    FramebufferScope scope;
    int32_t width = 0, height = 0;
    // enter binds picture.windowFramebuffer and places the 28-row picture inside the 36-row
    // picture window. The checks below confirm a viewport 4 rows up and 64 wide.
    ASSERT_TRUE(scope.enter(0, picture, width, height));
    GLint bound = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(picture.windowFramebuffer)) << "the window pass lands in the window framebuffer";
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[1], 4) << "(36 - 28) / 2";
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 28);
    // Scissored clears paint only rows 4..31: columns 0..31 red and 32..63 green. The four rows
    // above and below are left as they were.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 4, 32, 28);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(32, 4, 32, 28);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    scope.leave();
}

enum Colour { Black, Red, Green };

Colour windowPixel(int32_t x, int32_t y) {
    // The pixel is seeded with 7s, so a read that writes nothing fails as a mixed colour instead
    // of passing as black.
    uint8_t p[4] = {7, 7, 7, 7};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    if (p[0] == 0 && p[1] == 0 && p[2] == 0) return Black;
    if (p[0] == 255 && p[1] == 0 && p[2] == 0) return Red;
    if (p[0] == 0 && p[1] == 255 && p[2] == 0) return Green;
    ADD_FAILURE() << "mixed colour " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << " at " << x << "," << y;
    return Black;
}

TEST(WindowLetterbox, ThePictureWindowIsScaledIntoAWindowOfAnotherSizeBetweenBlackBars) {
    struct Probe {
        int32_t x, y;
        Colour colour;
    };
    struct Case {
        int32_t width, height;
        std::vector<Probe> probes;
        const char* why;
    };
    // 64 x 36 into 100 x 100: rect (0, 22, 100, 56), 1.5625 per pixel both ways; the
    // picture's rows 4..31 land on 28.25..72, its red half ends at x = 50.
    // 64 x 36 into 200 x 100: rect (11, 0, 178, 100), 2.78 per pixel; picture rows at
    // 11.1..86.1, the red half ends at x = 11 + 89 = 100.
    const Case cases[] = {
        {100, 100,
         {{10, 10, Black}, {50, 90, Black}, {10, 25, Black}, {10, 74, Black}, {0, 50, Red}, {45, 50, Red},
          {55, 50, Green}, {99, 50, Green}, {20, 30, Red}, {80, 70, Green}},
         "a square window: bars above and below"},
        {200, 100,
         {{5, 50, Black}, {195, 50, Black}, {10, 50, Black}, {189, 50, Black}, {12, 50, Red}, {95, 50, Red},
          {105, 50, Green}, {187, 50, Green}, {100, 5, Black}, {100, 95, Black}},
         "a wide window: bars left and right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(test::useHeadlessGl(c.width, c.height));
        WindowLetterbox letterbox(blitEntry());
        // fit returns true because a size other than 64 x 36 makes an offscreen framebuffer, which
        // the picture then uses as its window.
        EXPECT_TRUE(letterbox.fit(64, 36, c.width, c.height));
        ASSERT_NE(letterbox.framebuffer(), 0u);
        PictureSize picture{64, 28, 36};
        picture.windowFramebuffer = letterbox.framebuffer();
        drawWindowPass(picture);
        // Something left in the real window beforehand must not show through the bars.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // White in the real window makes any pixel that present leaves untouched fail as a mixed
        // colour. This way the bar probes prove that present blacks out the bars.
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, letterbox.framebuffer());
        letterbox.present();
        GLint bound = -1;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(bound, static_cast<GLint>(letterbox.framebuffer())) << "the next frame draws offscreen again";
        // Binding 0 makes windowPixel read the real window, not the offscreen picture.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        for (const Probe& p : c.probes) EXPECT_EQ(windowPixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    }
}

TEST(WindowLetterbox, AtThePicturesOwnSizeThereIsNoOffscreenWindowAndResizesMakeOrDropIt) {
    ASSERT_TRUE(test::useHeadlessGl(64, 36));
    WindowLetterbox letterbox(blitEntry());
    // At the picture's own size fit makes nothing and returns false; a framebuffer of 0 means the
    // pass draws straight into the window.
    EXPECT_FALSE(letterbox.fit(64, 36, 64, 36));
    EXPECT_EQ(letterbox.framebuffer(), 0u);
    // Clearing to black first lets the untouched rows 0..3 read Black at (10, 2).
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // The window pass then draws into the window itself, exactly as without a letterbox.
    drawWindowPass(PictureSize{64, 28, 36});
    letterbox.present();
    EXPECT_EQ(windowPixel(10, 20), Red);
    EXPECT_EQ(windowPixel(50, 20), Green);
    EXPECT_EQ(windowPixel(10, 2), Black);

    // fit returns true only when it makes or drops the framebuffer. Moving between two other
    // sizes, or to 0 x 0, returns false and keeps the same name.
    EXPECT_TRUE(letterbox.fit(64, 36, 100, 100)) << "resized: an offscreen window is made";
    const uint32_t made = letterbox.framebuffer();
    EXPECT_NE(made, 0u);
    EXPECT_FALSE(letterbox.fit(64, 36, 120, 90)) << "another size: the same offscreen window";
    EXPECT_EQ(letterbox.framebuffer(), made);
    EXPECT_EQ(letterbox.rect().y, 11) << "120 * 36 / 64 = 67.5 -> 68 rows, (90 - 68) / 2";
    EXPECT_FALSE(letterbox.fit(64, 36, 0, 0)) << "minimized: kept";
    EXPECT_EQ(letterbox.framebuffer(), made);
    EXPECT_TRUE(letterbox.fit(64, 36, 64, 36)) << "back to the picture's size: dropped";
    EXPECT_EQ(letterbox.framebuffer(), 0u);
    // After the framebuffer is dropped, the draw binding is back at 0.
    GLint bound = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
}

}  // namespace
}  // namespace vantrel
