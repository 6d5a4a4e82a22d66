// Programs 3 and 4, the two hexagonal bokeh passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/render/PostPassSupport.h"

namespace vantrel {
namespace {

struct Bokeh {
    float aperture = 0, focus = 2, maxSize = 1, fudge = 2;
};

void upload(const Bokeh& b) {
    test::setUniform(9, b.aperture);
    test::setUniform(10, b.focus);
    test::setUniform(11, b.maxSize);
    test::setUniform(12, b.fudge);
}

test::PassResult firstPass(const test::FloatPicture& picture, const Bokeh& b) {
    return test::runPostProgram(3, picture.width(), picture.height(), 2, {{0, picture.texture()}}, [&] { upload(b); });
}

// The second pass over the first pass's two outputs.
test::PassResult bothPasses(const test::FloatPicture& picture, const Bokeh& b, const test::FloatPicture& particles) {
    const test::PassResult first = firstPass(picture, b);
    const test::FloatPicture mean(picture.width(), picture.height(), first.outputs[0]);
    const test::FloatPicture line(picture.width(), picture.height(), first.outputs[1]);
    return test::runPostProgram(4, picture.width(), picture.height(), 1,
                                {{0, mean.texture()}, {1, line.texture()}, {2, particles.texture()}},
                                [&] { upload(b); });
}

// 8 x 8 blocks of 0 and 1 (red, green the inverse, blue 0.5), with the distance `depth(x)`.
template <typename Depth>
std::vector<float> checker(int32_t width, int32_t height, Depth depth) {
    std::vector<float> rgba;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const float v = ((x / 8 + y / 8) % 2) ? 1.0f : 0.0f;
            rgba.insert(rgba.end(), {v, 1.0f - v, 0.5f, depth(x)});
        }
    }
    return rgba;
}

// Inside a block, two pixels from its edges: each pass reads bilinearly less than a
// pixel off, so two passes reach at most two pixels.
bool blockInterior(int32_t x, int32_t y) { return x % 8 >= 2 && x % 8 <= 5 && y % 8 >= 2 && y % 8 <= 5; }

TEST(DepthOfFieldTest, MaximumSizeOneCopiesAndAddsTheParticles) {
    test::programGraph();
    std::vector<float> input = checker(12, 8, [](int32_t x) { return 1.0f + x; });
    for (size_t i = 0; i < input.size(); i += 4) input[i + 2] = 0.1f * static_cast<float>(i % 7);
    const test::FloatPicture picture(12, 8, input);
    std::vector<float> dust;
    for (int32_t i = 0; i < 12 * 8; ++i) dust.insert(dust.end(), {-0.25f, 0.125f * (i % 3), 0.0f, -7.0f});
    const test::FloatPicture particles(12, 8, dust);
    for (float maxSize : {1.0f, 0.5f, -3.0f}) {
        SCOPED_TRACE(maxSize);
        Bokeh off;
        off.maxSize = maxSize;
        off.aperture = 5;
        const test::PassResult first = firstPass(picture, off);
        EXPECT_EQ(first.outputs[0], input) << "a copy";
        EXPECT_EQ(first.outputs[1], input) << "the second output gets the copy too";
        const test::PassResult second = bothPasses(picture, off, particles);
        for (size_t i = 0; i < input.size(); i += 4) {
            ASSERT_EQ(second.outputs[0][i], input[i] + 0.25f) << "the particles' absolute value is added";
            ASSERT_FLOAT_EQ(second.outputs[0][i + 1], input[i + 1] + dust[i + 1]);
            ASSERT_EQ(second.outputs[0][i + 2], input[i + 2]);
            ASSERT_EQ(second.outputs[0][i + 3], input[i + 3]) << "alpha from the first pass";
        }
    }
}

TEST(DepthOfFieldTest, CircleOfConfusionScalesToA720RowPicture) {
    test::programGraph();
    // Over one distance every circle is the same, so the first pass's mean alpha is it:
    // clamp(|z - f| / f x aperture x 720 / rows, 1, maximum), at every pixel, borders too.
    struct Case {
        int32_t height;
        float depth;
        Bokeh bokeh;
        float expected;
        const char* why;
    };
    const Case cases[] = {
        {20, 20, {0.01f, 2, 8, 2}, 9 * 0.01f * 36, "3.24 pixels on 20 rows"},
        {40, 20, {0.01f, 2, 8, 2}, 9 * 0.01f * 18, "half as large on twice the rows"},
        {20, 1.5f, {0.02f, 2, 8, 2}, 1, "at least one pixel (0.25 x 0.02 x 36 = 0.18)"},
        {20, 200, {0.5f, 2, 6, 2}, 6, "at most the maximum size"},
        {20, 20, {0, 0, 6, 2}, 1, "a zero focus with a zero aperture stays sharp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const test::FloatPicture picture(10, c.height, test::Rgba{0.2f, 0.4f, 0.6f, c.depth});
        const test::PassResult first = firstPass(picture, c.bokeh);
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < 10; ++x) {
                ASSERT_NEAR(first.at(x, y).a, c.expected, 1e-4f * c.expected) << x << ", " << y;
                ASSERT_NEAR(first.at(x, y).r, 0.2f * c.expected, 1e-4f) << "colour premultiplied by the circle";
            }
        }
    }
}

TEST(DepthOfFieldTest, ZeroApertureKeepsThePictureSharp) {
    test::programGraph();
    const std::vector<float> input = checker(32, 16, [](int32_t x) { return 3.0f + x; });
    const test::FloatPicture picture(32, 16, input);
    const test::FloatPicture particles(32, 16, test::Rgba{0, 0, 0, 0});
    Bokeh sharp;
    sharp.maxSize = 5;
    Bokeh open = sharp;
    open.aperture = 2;
    const test::PassResult kept = bothPasses(picture, sharp, particles);
    const test::PassResult blurred = bothPasses(picture, open, particles);
    int32_t changed = 0;
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            const test::Rgba in = test::pixelAt(input, 32, x, y);
            const test::Rgba out = kept.at(x, y);
            ASSERT_TRUE(test::isFinite(out));
            // Each line's first sample lies half a step off the pixel: less than a
            // pixel of softening, and none inside a block.
            if (blockInterior(x, y)) {
                ASSERT_NEAR(out.r, in.r, 1e-5f) << x << ", " << y;
            }
            ASSERT_GE(out.r, -1e-6f);
            ASSERT_LE(out.r, 1.0f + 1e-6f);
            if (blockInterior(x, y) && std::fabs(blurred.at(x, y).r - in.r) > 0.05f) ++changed;
        }
    }
    EXPECT_GT(changed, 32) << "with an aperture the same block interiors blur";
}

TEST(DepthOfFieldTest, PlaneAtTheFocusStaysSharpWhileFarPixelsSpread) {
    test::programGraph();
    // Left half at the focus distance 2, right half at 20 (a circle of 5 pixels).
    constexpr int32_t Width = 64, Height = 24;
    const std::vector<float> input = checker(Width, Height, [](int32_t x) { return x < Width / 2 ? 2.0f : 20.0f; });
    const test::FloatPicture picture(Width, Height, input);
    const test::FloatPicture particles(Width, Height, test::Rgba{0, 0, 0, 0});
    Bokeh bokeh;
    bokeh.aperture = 1;
    bokeh.maxSize = 5;
    const test::PassResult result = bothPasses(picture, bokeh, particles);
    int32_t spread = 0, far = 0;
    for (int32_t y = 0; y < Height; ++y) {
        for (int32_t x = 0; x < Width; ++x) {
            const test::Rgba in = test::pixelAt(input, Width, x, y);
            const test::Rgba out = result.at(x, y);
            ASSERT_TRUE(test::isFinite(out)) << x << ", " << y;
            // Sharp pixels refuse samples much blurrier than themselves, even next to
            // the far half.
            if (x < Width / 2 && blockInterior(x, y)) {
                ASSERT_NEAR(out.r, in.r, 1e-5f) << x << ", " << y;
            }
            if (x >= Width / 2 + 5 && blockInterior(x, y)) {
                ++far;
                if (std::fabs(out.r - in.r) > 0.1f) ++spread;
            }
        }
    }
    EXPECT_GT(spread, far / 2) << spread << " of " << far << " far block interiors take their neighbours' colour";
}

}  // namespace
}  // namespace vantrel
