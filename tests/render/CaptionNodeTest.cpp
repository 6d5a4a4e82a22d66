/*
 * Tests a caption node by building a small graph in which a value node hands a framebuffer name to
 * the caption's last input, executing the node and reading the picture back. Expected ink
 * positions are worked out on the CPU: GlyphToPixels maps the 'M' glyph's ink rectangle through
 * the node's matrix and position into pixels, and expectInkBox allows for the outline drawn around
 * the ink. The tests cover transforms, a letterboxed window, centring of each line, empty lines,
 * how the outline blends, inputs that must draw nothing, and the GL state left for the next node.
 * Every test first needs the caption font built once on the headless context.
 */
#include "render/CaptionNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "render/FramebufferScope.h"
#include "tests/render/CaptionPicture.h"

namespace vantrel {
namespace {

// Every picture is cleared to this colour, and drawnBox counts any other colour as drawn, so it
// must differ from each caption colour the tests use.
constexpr test::Rgba Background{0.2f, 0.4f, 0.6f, 1.0f};

// Inputs of a caption node as the project places it.
struct Placement {
    // The constructor copies these four values into inputs 0 to 3, in this order.
    float m[4];     // matrix, column order
    float x, y;     // position: fraction of the width, height above the bottom in widths
    float colour[3];
    // Goes to input 9; EachLineIsCentredOnItsOwnWidth shows that only values above one half centre
    // the lines.
    float centring;
};

// A caption node whose last input is linked to output 0 of a source node holding the
// framebuffer name, as a render target node hands it along.
struct CaptionScene {
    // Owned by the scene and deleted in its destructor.
    DemoGraph* graph = new DemoGraph;
    Node* source = nullptr;
    CaptionNode* caption = nullptr;

    CaptionScene(int32_t framebuffer, const char* text, const Placement& p) {
        // WindowCaptionLandsInTheLetterboxedPicture calls this again with its own sizes after the
        // scene is built.
        graph->setPictureSize(64, 27, 40);
        source = graph->addNode(int32_t(NodeType::Value));
        source->outputCount = 1;
        // The framebuffer name travels as the bit pattern of an int;
        // DrawsNothingWithoutATargetTextOrFont overwrites it with -1 to mean no target.
        source->outputs[0] = {intBits(framebuffer), KindFramebuffer, -1};
        caption = static_cast<CaptionNode*>(graph->addNode(int32_t(NodeType::Caption)));
        // Ten float inputs (matrix, position, colour, centring) and then the framebuffer input at
        // index 10.
        caption->inputCount = 11;
        const float values[10] = {p.m[0], p.m[1], p.m[2], p.m[3], p.x, p.y,
                                  p.colour[0], p.colour[1], p.colour[2], p.centring};
        // Each float input is Unlinked, so the node reads the value stored as float bits in the
        // input itself.
        for (int32_t i = 0; i < 10; ++i) caption->inputs[i] = {Unlinked, floatBits(values[i]), KindFloat};
        // The first field here is 0 rather than Unlinked, which links this input to the source's
        // output; the test with Fault::UnlinkedTarget shows that the stored value alone is not
        // enough.
        caption->inputs[10] = {0, 0, KindFramebuffer};
        caption->text = text;
    }
    ~CaptionScene() { delete graph; }
};

// Glyph units to pixels of a w x h picture, worked out from the node's matrix: column 0
// (m0, a m1), column 1 (m2, a m3), translation (2x - 1, 2ay - 1), a = w / h, then
// normalised device coordinates to pixels.
struct GlyphToPixels {
    Placement p;
    float w, h;
    // For the first case of TextDrawsInsideTheBoxOfItsTransform (160 x 80, so a = 2; x = 0.3, y =
    // 0.1), the glyph origin maps to nx = -0.4 and ny = -0.6, which is pixel (48, 16); 16 pixels
    // is 0.1 of the width, as the position expects.
    void map(float gx, float gy, float& px, float& py) const {
        const float a = w / h;
        const float nx = p.m[0] * gx + p.m[2] * gy + (2 * p.x - 1);
        // Scaling by a gives one glyph unit the same number of pixels in y as in x (m3 / 2 * w),
        // so a tall or wide picture does not stretch the glyph.
        const float ny = a * (p.m[1] * gx + p.m[3] * gy) + (2 * a * p.y - 1);
        px = (nx + 1) / 2 * w;
        py = (ny + 1) / 2 * h;
    }
    // Pixel-space bounds of a glyph-space rectangle.
    void box(float x0, float y0, float x1, float y1, float& left, float& bottom, float& right, float& top) const {
        // Sentinels beyond any pixel, so the first mapped corner sets all four bounds.
        left = bottom = 1e9f;
        right = top = -1e9f;
        // Rotation or shear can carry any corner to an extreme, and for an affine map the extremes
        // of a rectangle lie at its corners, so all four corners are mapped.
        for (float gx : {x0, x1}) {
            for (float gy : {y0, y1}) {
                float px, py;
                map(gx, gy, px, py);
                left = std::min(left, px);
                right = std::max(right, px);
                bottom = std::min(bottom, py);
                top = std::max(top, py);
            }
        }
    }
};

const GlyphMetrics& glyph(unsigned char c) { return captionFont.metrics[c]; }

// The drawn pixels reach past the ink by the 3-pixel outline: about 1.5 pixels.
void expectInkBox(const test::PixelBox& drawn, float left, float bottom, float right, float top) {
    ASSERT_FALSE(drawn.empty());
    // drawn.left + 0.5 is the centre of the outermost drawn column. It should lie about one pixel
    // outside the ink edge, and the tolerance of 1.2 leaves room for rasterisation.
    EXPECT_NEAR(drawn.left + 0.5f, left - 1, 1.2f);
    EXPECT_NEAR(drawn.right + 0.5f, right + 1, 1.2f);
    EXPECT_NEAR(drawn.bottom + 0.5f, bottom - 1, 1.2f);
    EXPECT_NEAR(drawn.top + 0.5f, top + 1, 1.2f);
}

class CaptionNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the font no caption can draw; an assertion in SetUp ends the test before its
        // body runs.
        ASSERT_TRUE(test::captionFontReady());
        // Later tests check that the node leaves binding 0 in place, so each test starts from it.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
};

TEST_F(CaptionNodeTest, TextDrawsInsideTheBoxOfItsTransform) {
    struct Case {
        int32_t width, height;
        Placement p;
        const char* why;
    };
    const Case cases[] = {
        {160, 80, {{0.5f, 0, 0, 0.5f}, 0.3f, 0.1f, {1, 1, 1}, 0}, "scaled and placed; y in widths"},
        {160, 80, {{0, 0.4f, -0.4f, 0}, 0.6f, 0.1f, {1, 1, 1}, 0}, "turned 90 degrees counter-clockwise"},
        {160, 80, {{0.4f, 0, 0.3f, 0.4f}, 0.2f, 0.1f, {1, 1, 1}, 0}, "sheared: column 1 leans right"},
        {64, 128, {{0.8f, 0, 0, 0.8f}, 0.1f, 0.8f, {1, 1, 1}, 0}, "a tall picture keeps the glyph's shape"},
    };
    // 'M' has ink in every test, and its metrics give the rectangle expected on screen.
    const GlyphMetrics& m = glyph('M');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        test::CaptionPicture picture(c.width, c.height);
        picture.clear(Background);
        CaptionScene scene(int32_t(picture.framebuffer()), "M", c.p);
        scene.caption->execute();
        float left, bottom, right, top;
        // The ink rectangle runs right from the origin by blackBoxX and down from originY by
        // blackBoxY.
        GlyphToPixels{c.p, float(c.width), float(c.height)}.box(m.originX, m.originY - m.blackBoxY,
                                                                 m.originX + m.blackBoxX, m.originY, left, bottom,
                                                                 right, top);
        expectInkBox(test::drawnBox(picture.read(), c.width, Background), left, bottom, right, top);
    }
}

TEST_F(CaptionNodeTest, WindowCaptionLandsInTheLetterboxedPicture) {
    // A 96 x 40 picture in a 96 x 60 window: bars of 10 rows below and above.
    ASSERT_TRUE(test::useHeadlessGl(96, 60));
    // The node draws straight into the default framebuffer here, so it is bound and cleared to
    // black to serve as the background.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const Placement p{{0.5f, 0, 0, 0.5f}, 0.4f, 0.05f, {1, 1, 1}, 0};
    CaptionScene scene(0, "M", p);
    scene.graph->setPictureSize(96, 40, 60);
    scene.caption->inputs[10] = {SystemSource, 0, KindFramebuffer};  // the window's framebuffer
    scene.caption->execute();

    // Four bytes per pixel, bottom row first; they are converted to floats so that drawnBox can
    // compare them with black.
    const std::vector<uint8_t> bytes = test::readPixels(0, 0, 96, 60);
    std::vector<test::Rgba> pixels(96 * 60);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = {bytes[i * 4] / 255.0f, bytes[i * 4 + 1] / 255.0f, bytes[i * 4 + 2] / 255.0f, 1};
    const GlyphMetrics& m = glyph('M');
    float left, bottom, right, top;
    // Mapped in the 96 x 40 picture, then raised by the lower bar to reach window rows.
    GlyphToPixels{p, 96, 40}.box(m.originX, m.originY - m.blackBoxY, m.originX + m.blackBoxX, m.originY, left, bottom,
                                 right, top);
    const float bar = 10;
    expectInkBox(test::drawnBox(pixels, 96, {0, 0, 0, 1}), left, bottom + bar, right, top + bar);
    // Returns to the 64 x 64 context that captionFontReady set up, for the tests that follow.
    ASSERT_TRUE(test::useHeadlessGl(64, 64));
}

TEST_F(CaptionNodeTest, EachLineIsCentredOnItsOwnWidth) {
    struct Case {
        float centring;
        bool centred;
        const char* why;
    };
    const Case cases[] = {
        {1.0f, true, "centring on"},
        {0.51f, true, "just above one half"},
        {0.5f, false, "one half is not above one half: lines start at the position"},
        {0.0f, false, "centring off"},
    };
    const GlyphMetrics& m = glyph('M');
    // Each glyph in a line moves the pen by one cell advance, so a line of n 'M's spans (n - 1)
    // advances plus one black box.
    const float advance = m.cellIncX;
    // The test assumes the node moves each line down by 1.3 'M' heights.
    const float lineStep = 1.3f * m.blackBoxY;
    const int32_t width = 320, height = 160;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Placed at half the width, so centred lines straddle the middle of the picture and
        // uncentred ones start there.
        const Placement p{{0.15f, 0, 0, 0.15f}, 0.5f, 0.2f, {1, 1, 1}, c.centring};
        test::CaptionPicture picture(width, height);
        picture.clear(Background);
        CaptionScene scene(int32_t(picture.framebuffer()), "MMMM\nM", p);
        scene.caption->execute();
        const std::vector<test::Rgba> pixels = picture.read();
        const GlyphToPixels toPixels{p, float(width), float(height)};

        // Line 1 holds four advances, line 2 one; centring shifts each by half its own.
        struct Line {
            int32_t glyphs;
            float down;
        };
        for (const Line line : {Line{4, 0}, Line{1, lineStep}}) {
            SCOPED_TRACE(::testing::Message() << line.glyphs << " glyphs");
            // With centring, a line of 4 glyphs starts 2 advances left of the position and a line
            // of 1 glyph starts half an advance left.
            const float shift = c.centred ? -0.5f * line.glyphs * advance : 0.0f;
            float left, bottom, right, top;
            toPixels.box(shift + m.originX, m.originY - m.blackBoxY - line.down,
                         shift + (line.glyphs - 1) * advance + m.originX + m.blackBoxX, m.originY - line.down, left,
                         bottom, right, top);
            // The rows of this line with its outline; the lines are 0.3 'M' heights (5 pixels) apart.
            const test::PixelBox drawn =
                test::drawnBox(pixels, width, Background, int32_t(std::floor(bottom)) - 2, int32_t(std::ceil(top)) + 2);
            ASSERT_FALSE(drawn.empty());
            EXPECT_NEAR(drawn.centreX(), 0.5f * (left + right), 1.0f);
            // The left edge tells a centred line from one that starts at the position, even where
            // the centre alone might agree.
            EXPECT_NEAR(drawn.left + 0.5f, left - 1, 1.2f);
        }
    }
}

TEST_F(CaptionNodeTest, EmptyLinesStillMoveDownOneLineStep) {
    struct Case {
        const char* text;
        int32_t firstLine, lastLine;  // lines holding the visible 'M's
        const char* why;
    };
    const Case cases[] = {
        {"M", 0, 0, "one line"},
        {"M\n", 0, 0, "an empty last line draws nothing"},
        {"\nM", 1, 1, "an empty first line moves the next one down"},
        {"M\n\nM", 0, 2, "an empty middle line takes a full line step"},
    };
    const GlyphMetrics& m = glyph('M');
    const float lineStep = 1.3f * m.blackBoxY;
    const int32_t width = 120, height = 120;
    const Placement p{{0.3f, 0, 0, 0.3f}, 0.3f, 0.8f, {1, 1, 1}, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        test::CaptionPicture picture(width, height);
        picture.clear(Background);
        CaptionScene scene(int32_t(picture.framebuffer()), c.text, p);
        scene.caption->execute();
        // unused takes the bounds that are not needed from each box call.
        float left, bottom, right, top, unused;
        const GlyphToPixels toPixels{p, float(width), float(height)};
        // With centring off, every 'M' starts at the same x, so left and right come from one
        // glyph. The top comes from the top edge of the first visible line.
        toPixels.box(m.originX, m.originY - lineStep * c.firstLine, m.originX + m.blackBoxX,
                     m.originY - lineStep * c.firstLine, left, unused, right, top);
        toPixels.box(m.originX, m.originY - m.blackBoxY - lineStep * c.lastLine, m.originX + m.blackBoxX,
                     m.originY - m.blackBoxY - lineStep * c.lastLine, unused, bottom, unused, unused);
        expectInkBox(test::drawnBox(picture.read(), width, Background), left, bottom, right, top);
    }
}

// Over a background B, each outline pass mixes in the colour C at alpha 0.5; a pixel that
// k such draws touched holds B + (C - B)(1 - 2^-k) with alpha 1/2 + 2^-(k+1), since the
// alpha blends the same way (0.5 * 0.5 + A * 0.5). The fill then writes C at alpha 1.
TEST_F(CaptionNodeTest, OutlinesBlendAtHalfAlphaAndTheFillIsOpaque) {
    // Every channel of this colour differs from the background, so each blend count k gives a
    // colour distinct from the others.
    const test::Rgba colour{1.0f, 0.0f, 0.5f, 1.0f};
    const int32_t width = 160, height = 80;
    test::CaptionPicture picture(width, height);
    picture.clear(Background);
    CaptionScene scene(int32_t(picture.framebuffer()), "MO",
                       {{0.4f, 0, 0, 0.4f}, 0.1f, 0.1f, {colour.r, colour.g, colour.b}, 0});
    scene.caption->execute();

    // Indexed by k from 1 to 7; index 0 stays unused.
    int32_t fill = 0, unexplained = 0, byBlendCount[8] = {};
    for (const test::Rgba& px : picture.read()) {
        if (test::sameColour(px, Background)) continue;
        if (test::sameColour(px, colour)) {
            ++fill;
            continue;
        }
        bool explained = false;
        // Worked example for k = 1: keep = 0.5, so red is 0.2 + 0.8 x 0.5 = 0.6 and alpha is 0.75.
        for (int k = 1; k < 8 && !explained; ++k) {
            const float keep = std::ldexp(1.0f, -k);  // share of the background left
            const test::Rgba mixed{Background.r + (colour.r - Background.r) * (1 - keep),
                                   Background.g + (colour.g - Background.g) * (1 - keep),
                                   Background.b + (colour.b - Background.b) * (1 - keep), 0.5f + keep / 2};
            // Looser than the default tolerance of 1e-4, for the blending arithmetic.
            if (test::sameColour(px, mixed, 1e-3f)) {
                ++byBlendCount[k];
                explained = true;
            }
        }
        if (!explained) ++unexplained;
    }
    EXPECT_GT(fill, 100) << "opaque fill";
    EXPECT_GT(byBlendCount[1], 20) << "pixels only the 3-pixel pass reached: one half-alpha blend";
    EXPECT_GT(byBlendCount[2], 20) << "pixels both outline passes reached";
    // Every pixel that is not background must be fill or a whole number of half-alpha blends.
    EXPECT_EQ(unexplained, 0);
}

TEST_F(CaptionNodeTest, DrawsNothingWithoutATargetTextOrFont) {
    enum class Fault { UnlinkedTarget, TargetMinusOne, NullText, NoFont, NoGpu };
    struct Case {
        Fault fault;
        const char* why;
    };
    const Case cases[] = {
        {Fault::UnlinkedTarget, "the framebuffer input must be linked, even to a valid name"},
        {Fault::TargetMinusOne, "framebuffer -1 means none"},
        {Fault::NullText, "a caption without text"},
        {Fault::NoFont, "no font was found: the lists are missing"},
        {Fault::NoGpu, "a graph evaluated without GL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        test::CaptionPicture picture(64, 32);
        picture.clear(Background);
        CaptionScene scene(int32_t(picture.framebuffer()), "M", {{1, 0, 0, 1}, 0.1f, 0.05f, {1, 1, 1}, 0});
        // A copy of the global font, put back right after execute so that later cases and tests
        // have it again after Fault::NoFont.
        const CaptionFont font = captionFont;
        switch (c.fault) {
            case Fault::UnlinkedTarget:
                // The value field holds a valid framebuffer name, but the input is Unlinked.
                scene.caption->inputs[10] = {Unlinked, picture.framebuffer(), KindFramebuffer};
                break;
            case Fault::TargetMinusOne: scene.source->outputs[0].value = intBits(-1); break;
            case Fault::NullText: scene.caption->text = nullptr; break;
            case Fault::NoFont: captionFont = CaptionFont{}; break;
            case Fault::NoGpu: scene.graph->withoutGpu = true; break;
        }
        // An unusual viewport, so any change the node makes to it shows.
        glViewport(1, 2, 3, 4);
        scene.caption->execute();
        captionFont = font;

        GLint binding = -1, viewport[4] = {};
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &binding);
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(binding, 0) << "binding left as it was";
        // Packs the four single-digit values into one number so that one check covers all of them.
        EXPECT_EQ(viewport[0] * 1000 + viewport[1] * 100 + viewport[2] * 10 + viewport[3], 1234);
        EXPECT_TRUE(test::drawnBox(picture.read(), 64, Background).empty());
    }
}

TEST_F(CaptionNodeTest, LeavesTheStateTheNextNodeExpects) {
    test::CaptionPicture picture(64, 32);
    picture.clear(Background);
    CaptionScene scene(int32_t(picture.framebuffer()), "Two\nlines", {{0.2f, 0, 0, 0.2f}, 0.1f, 0.2f, {1, 1, 1}, 1});
    // The steps from here to glViewport set state away from its defaults; the node must hand each
    // of them back unchanged or in the state the next node expects.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.25f, 0, 0);
    glListBase(7);
    glDisable(GL_TEXTURE_2D);
    glViewport(1, 2, 3, 4);
    GLint depthBefore = 0;
    // Any push on the modelview stack without a matching pop would leave the depth changed.
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);

    scene.caption->execute();

    auto integer = [](GLenum what) {
        GLint v = 0;
        glGetIntegerv(what, &v);
        return v;
    };
    float lineWidth = 0, modelview[16] = {};
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "blending left off";
    EXPECT_EQ(lineWidth, 1.0f);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)) << "texturing re-enabled";
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(integer(GL_LIST_BASE), 7) << "list base restored";
    EXPECT_EQ(integer(GL_MODELVIEW_STACK_DEPTH), depthBefore);
    // In column order, element 12 is the x translation set by glTranslatef above.
    EXPECT_EQ(modelview[12], 0.25f) << "modelview restored";
    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(integer(GL_VIEWPORT), 1);
    EXPECT_FALSE(test::drawnBox(picture.read(), 64, Background).empty()) << "and it did draw";
    // Resets the modelview matrix and list base to their defaults so that later tests do not
    // inherit them.
    glLoadIdentity();
    glListBase(0);
}

}  // namespace
}  // namespace vantrel
