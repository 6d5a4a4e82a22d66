/*
 * Tests the caption font: lookup of an installed outline family by name, building glyph display
 * lists from a font file, and the metrics and lists of the shared captionFont. drawList renders
 * one display list into a CaptionPicture, with a modelview that maps em units to pixels, and reads
 * the pixels back. Tests compare the drawn bounding box, or single pixels, with the glyph metrics
 * scaled by pixelsPerEm. Every test that uses captionFont first asserts captionFontReady.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/freetype/OutlineFontLookup.h"
#include "platform/freetype/OutlineGlyphBuilder.h"
#include "tests/render/CaptionPicture.h"

namespace vantrel {
namespace {

constexpr test::Rgba Black{0, 0, 0, 1};

// Draws one list with 1 em = `pixelsPerEm` pixels and the glyph origin at pixel (x0, y0).
std::vector<test::Rgba> drawList(test::CaptionPicture& picture, uint32_t list, float x0, float y0,
                                 float pixelsPerEm) {
    // Clearing to black first makes any non-black pixel ink from this list.
    picture.clear(Black);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer());
    glViewport(0, 0, picture.width, picture.height);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The last transform given applies first to vertices. Em coordinates are scaled by
    // pixelsPerEm, offset to (x0, y0), then mapped from pixels to -1..1: with width 128, pixel 64
    // lands on 0.
    glTranslatef(-1, -1, 0);
    glScalef(2.0f / picture.width, 2.0f / picture.height, 1);
    glTranslatef(x0, y0, 0);
    glScalef(pixelsPerEm, pixelsPerEm, 1);
    glColor4f(1, 1, 1, 1);
    glLineWidth(1);
    glCallList(list);
    // Popping undoes the list's own advance translation, so the next draw starts from the same
    // matrix.
    glPopMatrix();
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return picture.read();
}

TEST(CaptionFontLookup, TakesOnlyAnInstalledFamilyFromTheList) {
    struct Case {
        std::vector<const char*> families;
        bool found;
        const char* why;
    };
    const Case cases[] = {
        {{CaptionFontFamilies[0], CaptionFontFamilies[1], CaptionFontFamilies[2]}, true,
         "one of the caption faces is installed (fonts-dejavu-core)"},
        {{"Vantrel No Such Family"}, false, "fontconfig's substitute for an unknown family does not count"},
        {{}, false, "an empty list finds nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        OutlineFontFile font;
        // Returns whether a family was found and fills font only then; the path and family are
        // checked only when found.
        ASSERT_EQ(findOutlineFont(c.families, font), c.found);
        if (!c.found) continue;
        EXPECT_TRUE(std::filesystem::is_regular_file(font.path)) << font.path;
        bool listed = false;
        // The reported family must equal one of the requested names, so a substituted face fails.
        for (const char* family : c.families) listed = listed || font.family == family;
        EXPECT_TRUE(listed) << font.family;
    }
}

TEST(CaptionFontBuilder, UnreadableFontFileIsReportedAndCompilesNothing) {
    ASSERT_TRUE(test::captionFontReady());
    // Two consecutive list names: lists for the first base and lists + 1 for the second.
    const GLuint lists = glGenLists(2);
    GlyphMetrics metrics[CaptionGlyphCount];
    std::string error;
    OutlineFontFile missing{"/nonexistent/vantrel-font.ttf", 0, "Missing"};
    // Must fail and put the file path into the error text.
    EXPECT_FALSE(buildGlyphsFromFont(missing, lists, lists + 1, metrics, error));
    EXPECT_NE(error.find("/nonexistent/vantrel-font.ttf"), std::string::npos) << error;
    // Nothing was compiled: calling the lists draws nothing.
    test::CaptionPicture picture(32, 32);
    // An empty drawn box means the list draws no pixel.
    EXPECT_TRUE(test::drawnBox(drawList(picture, lists, 4, 8, 24), picture.width, Black).empty());
    glDeleteLists(lists, 2);
}

TEST(CaptionFont, MetricsAreInEmUnits) {
    ASSERT_TRUE(test::captionFontReady());
    const GlyphMetrics& m = captionFont.metrics['M'];
    const GlyphMetrics& g = captionFont.metrics['g'];
    const GlyphMetrics& space = captionFont.metrics[' '];
    // Serif capitals stand 0.6 to 0.8 em tall on the baseline; in font units they would
    // be hundreds or thousands.
    EXPECT_GT(m.blackBoxY, 0.6f);
    EXPECT_LT(m.blackBoxY, 0.8f);
    // originY - blackBoxY is the ink bottom relative to the baseline, near 0 for a letter resting
    // on it.
    EXPECT_NEAR(m.originY - m.blackBoxY, 0.0f, 0.02f) << "'M' sits on the baseline";
    EXPECT_GT(m.cellIncX, m.blackBoxX) << "an advance includes the side bearings";
    EXPECT_LT(m.cellIncX, 1.2f);
    EXPECT_LT(g.originY - g.blackBoxY, -0.1f) << "'g' descends below the baseline";
    EXPECT_EQ(space.blackBoxX, 0.0f) << "a space has no ink";
    EXPECT_GT(space.cellIncX, 0.1f) << "but it advances";
    // Advances are horizontal only, for ink and space alike.
    for (int c : {'M', 'g', ' ', 'i'}) EXPECT_EQ(captionFont.metrics[c].cellIncY, 0.0f) << char(c);
}

TEST(CaptionFont, EachListMovesTheOriginByItsGlyphsAdvance) {
    ASSERT_TRUE(test::captionFontReady());
    for (uint32_t base : {captionFont.polygonBase, captionFont.outlineBase}) {
        for (unsigned char c : {'M', 'i', ' ', 'W', '.'}) {
            SCOPED_TRACE(testing::Message() << "list base " << base << " glyph '" << c << "'");
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            glLoadIdentity();
            // A list leaves its advance in the modelview; column-major m[12] and m[13] are the x
            // and y translation.
            glCallList(base + c);
            float m[16];
            glGetFloatv(GL_MODELVIEW_MATRIX, m);
            glPopMatrix();
            EXPECT_NEAR(m[12], captionFont.metrics[c].cellIncX, 1e-6f);
            EXPECT_NEAR(m[13], 0.0f, 1e-6f);
            // A diagonal of 1 means the list adds no scaling.
            EXPECT_EQ(m[0], 1.0f) << "a list only translates";
        }
    }
}

TEST(CaptionFont, FilledGlyphCoversItsBlackBox) {
    ASSERT_TRUE(test::captionFontReady());
    struct Case {
        unsigned char c;
        const char* why;
    };
    const Case cases[] = {
        {'M', "straight strokes and serifs"},
        {'O', "curved outline"},
        {'g', "descender below the baseline"},
        {'j', "ink left of the origin in some faces"},
    };
    const float pixelsPerEm = 80, x0 = 30, y0 = 40;
    test::CaptionPicture picture(128, 128);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const GlyphMetrics& m = captionFont.metrics[c.c];
        const test::PixelBox box =
            test::drawnBox(drawList(picture, captionFont.polygonBase + c.c, x0, y0, pixelsPerEm), picture.width, Black);
        ASSERT_FALSE(box.empty());
        // Ink edges in pixels; a pixel is filled when its centre is inside.
        const float left = x0 + pixelsPerEm * m.originX, right = left + pixelsPerEm * m.blackBoxX;
        const float top = y0 + pixelsPerEm * m.originY, bottom = top - pixelsPerEm * m.blackBoxY;
        // A pixel i, centred at i + 0.5, is inside once i + 0.5 ≥ left, so the first one is
        // ceil(left - 0.5); rasterisation is allowed one pixel of slack.
        EXPECT_NEAR(box.left, std::ceil(left - 0.5f), 1.0f);
        EXPECT_NEAR(box.right, std::floor(right - 0.5f), 1.0f);
        EXPECT_NEAR(box.bottom, std::ceil(bottom - 0.5f), 1.0f);
        EXPECT_NEAR(box.top, std::floor(top - 0.5f), 1.0f);
    }
}

TEST(CaptionFont, CountersOfClosedLettersStayOpen) {
    ASSERT_TRUE(test::captionFontReady());
    const float pixelsPerEm = 100, x0 = 14, y0 = 20;
    test::CaptionPicture picture(128, 128);
    for (unsigned char c : {'O', 'o', 'Q'}) {
        SCOPED_TRACE(testing::Message() << "glyph '" << c << "'");
        const GlyphMetrics& m = captionFont.metrics[c];
        const std::vector<test::Rgba> pixels = drawList(picture, captionFont.polygonBase + c, x0, y0, pixelsPerEm);
        auto at = [&](float emX, float emY) {
            // Truncating turns an em position into a pixel index into the rows of width
            // picture.width.
            const int32_t x = int32_t(x0 + pixelsPerEm * emX), y = int32_t(y0 + pixelsPerEm * emY);
            return pixels[size_t(y) * picture.width + x];
        };
        // Halfway down the ink box, where a bowl's counter is widest.
        const float middleY = m.originY - 0.5f * m.blackBoxY;
        // The bowl at the left edge is ink, the middle of the letter is not.
        EXPECT_FALSE(test::sameColour(at(m.originX + 0.03f, middleY), Black)) << "left stroke";
        EXPECT_TRUE(test::sameColour(at(m.originX + 0.5f * m.blackBoxX, middleY), Black)) << "counter";
    }
}

TEST(CaptionFont, OutlineListTracesTheEdgesOnly) {
    ASSERT_TRUE(test::captionFontReady());
    const float pixelsPerEm = 100, x0 = 14, y0 = 20;
    test::CaptionPicture picture(128, 128);
    const unsigned char c = 'O';
    const GlyphMetrics& m = captionFont.metrics[c];
    auto count = [&](const std::vector<test::Rgba>& pixels) {
        return std::count_if(pixels.begin(), pixels.end(), [](test::Rgba p) { return !test::sameColour(p, Black); });
    };
    const std::vector<test::Rgba> fill = drawList(picture, captionFont.polygonBase + c, x0, y0, pixelsPerEm);
    const std::vector<test::Rgba> outline = drawList(picture, captionFont.outlineBase + c, x0, y0, pixelsPerEm);
    const test::PixelBox fillBox = test::drawnBox(fill, picture.width, Black);
    const test::PixelBox outlineBox = test::drawnBox(outline, picture.width, Black);
    ASSERT_FALSE(outlineBox.empty());
    // Same extent as the filled glyph (one-pixel lines on the same edges)...
    EXPECT_NEAR(outlineBox.left, fillBox.left, 1);
    EXPECT_NEAR(outlineBox.right, fillBox.right, 1);
    EXPECT_NEAR(outlineBox.bottom, fillBox.bottom, 1);
    EXPECT_NEAR(outlineBox.top, fillBox.top, 1);
    // ...but the inside of the thick left side of the bowl stays empty: two one-pixel
    // loops cover far less than the ring they bound.
    const int32_t stemX = int32_t(x0 + pixelsPerEm * (m.originX + 0.04f));
    const int32_t stemY = int32_t(y0 + pixelsPerEm * (m.originY - 0.5f * m.blackBoxY));
    EXPECT_FALSE(test::sameColour(fill[size_t(stemY) * picture.width + stemX], Black));
    EXPECT_TRUE(test::sameColour(outline[size_t(stemY) * picture.width + stemX], Black));
    // The outline must light fewer than three quarters of the pixels the fill does.
    EXPECT_LT(count(outline), count(fill) * 3 / 4);
}

}  // namespace
}  // namespace vantrel
