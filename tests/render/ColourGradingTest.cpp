// Program 11, the final grading, against its formulas. The temporal dither cannot be
// computed on the CPU (it hashes through sin), but for every colour at or above 1/128 it
// is one value per pixel and frame: a picture that saturates to 0.9999 measures it, and
// it is taken off before comparing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/render/PostPassSupport.h"

namespace vantrel {
namespace {

// The same size is used for every picture, and expectedPixel uses it to place pixel centres.
constexpr int32_t Width = 32, Height = 16;
constexpr float Gamma = 1.0f / 2.2f;

// The curve gives 0 at x = 0, because 0.025 / 0.25 - 0.1 = 0.
double filmic(double x) { return (x * (0.15 * x + 0.16 * 0.4) + 0.025) / (x * (0.15 * x + 0.4) + 0.25) - 0.025 / 0.25; }
// Negative input counts as 0, and dividing by filmic(8) makes 8 / 1.41 map to exactly 1.
double toneMapped(double linear) { return filmic(1.41 * std::max(linear, 0.0)) / filmic(8.0); }

// The defaults are neutral: with an offset of 0 the vignette is 1, a strength of 0 turns the
// overlay off, and the ones leave lift, gamma, gain and saturation unchanged.
struct Grading {
    float lift[3] = {1, 1, 1}, gamma[3] = {1, 1, 1}, gain[3] = {1, 1, 1};
    float saturation = 1, liftSaturation = 1, gammaSaturation = 1, gainSaturation = 1;
    float overlayA[3] = {1, 1, 1}, overlayB[3] = {1, 1, 1};
    float overlayAngle = 0, overlayStrength = 0;
    float vignetteOffset = 0, vignetteExponent = 0;
};

// Sets each grading uniform by its fixed location. It is called from grade's callback, while
// runPostProgram has program 11 in use.
void upload(const Grading& g) {
    gl.glUniform3fv(900, 1, g.lift);
    gl.glUniform3fv(901, 1, g.gamma);
    gl.glUniform3fv(902, 1, g.gain);
    test::setUniform(903, g.saturation);
    test::setUniform(992, g.liftSaturation);
    test::setUniform(993, g.gammaSaturation);
    test::setUniform(994, g.gainSaturation);
    gl.glUniform3fv(929, 1, g.overlayA);
    gl.glUniform3fv(930, 1, g.overlayB);
    test::setUniform(931, g.overlayAngle);
    test::setUniform(932, g.overlayStrength);
    test::setUniform(807, g.vignetteOffset);
    test::setUniform(808, g.vignetteExponent);
}

// Steps 1 and 3..6 for one pixel: everything but the grain (off) and the dither.
void expectedPixel(const Grading& g, const float linear[3], int32_t x, int32_t y, double out[3]) {
    // u and v are pixel centres in 0..1.
    const double u = (x + 0.5) / Width, v = (y + 0.5) / Height;
    const double e = std::pow(20.0, g.vignetteExponent);
    const double sx = std::fabs((u - 0.5) * 2 * g.vignetteOffset), sy = std::fabs((v - 0.5) * 2 * g.vignetteOffset);
    // At the centre sx and sy are close to 0, so the vignette is close to 1. The max clamps to 0
    // where the two powers add up to more than 1.
    const double vignette = std::max(0.0, 1 - std::pow(sx, e) - std::pow(sy, e));
    double c[3];
    for (int k = 0; k < 3; ++k) {
        const double graded = std::clamp(toneMapped(linear[k]) * vignette, 0.0, 1.0);
        // A lift of 1 gives 0 and a lift of 1.3 gives 0.06; that value is mixed in over whatever
        // part the gain leaves below 1.
        const double lift = (g.lift[k] - 1) * 0.2;
        c[k] = std::pow(std::clamp(g.gain[k] * graded + lift * (1 - g.gain[k] * graded), 0.0, 1.0), 1.0 / g.gamma[k]);
    }
    // Rec. 709 luma weights.
    const double luma = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
    // The three weights add up to 1 for any luma in 0..1. For example, at luma 0.25 they are 0.5,
    // 0.5 and 0, so the default saturations give s = 1.
    const double s = g.saturation * (g.liftSaturation * std::clamp(1 - 2 * luma, 0.0, 1.0) +
                                     g.gammaSaturation * std::clamp(1 - 2 * std::fabs(0.5 - luma), 0.0, 1.0) +
                                     g.gainSaturation * std::clamp(2 * luma - 1, 0.0, 1.0));
    // t runs from -1 to 1 along the overlay angle. The sign of the strength flips its direction,
    // and a strength of 0 fixes t at 0.
    const double t = std::clamp((std::cos(g.overlayAngle) * (u * 2 - 1) + std::sin(g.overlayAngle) * (v * 2 - 1)) *
                                    (g.overlayStrength > 0 ? 1.0 : g.overlayStrength < 0 ? -1.0 : 0.0),
                                -1.0, 1.0);
    for (int k = 0; k < 3; ++k) {
        // The upper clamp of 0.9999 is why a saturating picture shows the dither on top of a known
        // value.
        c[k] = std::clamp(luma + s * (c[k] - luma), 0.000001, 0.9999);
        const double tint = g.overlayA[k] + (g.overlayB[k] - g.overlayA[k]) * (0.5 + 0.5 * t);
        // This moves c towards c^(1/tint) by |strength|. A strength above 1 goes past that point
        // and can drive c below 0, which the max on the next line stops before the display curve.
        c[k] = c[k] + (std::pow(c[k], 1 / tint) - c[k]) * std::fabs(g.overlayStrength);
        out[k] = std::pow(std::max(c[k], 0.0), 1 / 2.2);
    }
}

class ColourGradingTest : public ::testing::Test {
protected:
    void SetUp() override { test::programGraph(); }

    // Runs program 11 with one output and the picture on unit 0. Location 809 gets the grain
    // amount, which is 0 by default, so the grain is off.
    test::PassResult grade(GLuint picture, const Grading& g, int32_t frame, float noise = 0.0f) {
        return test::runPostProgram(11, Width, Height, 1, {{0, picture}}, [&] {
            upload(g);
            test::setUniform(809, noise);
        }, frame);
    }

    // Per pixel: the dither that frame adds to any colour at or above 1/128.
    std::vector<float> dither(int32_t frame) {
        // 1000 tone-maps above 1, so step 486 clamps it to 1 and the saturation step clamps it to
        // 0.9999. Every pixel then differs from 0.9999^(1/2.2) by the dither alone.
        test::FloatPicture bright(Width, Height, test::Rgba{1000, 1000, 1000, 1});
        const test::PassResult anchor = grade(bright.texture(), Grading{}, frame);
        std::vector<float> d;
        for (int32_t y = 0; y < Height; ++y) {
            for (int32_t x = 0; x < Width; ++x) d.push_back(anchor.at(x, y).r - std::pow(0.9999f, Gamma));
        }
        return d;
    }

    // Compares a graded picture with the CPU formula, after taking the dither off.
    void expectFormula(const Grading& g, const std::vector<float>& linear, int32_t frame, double tolerance) {
        test::FloatPicture picture(Width, Height, linear);
        const test::PassResult result = grade(picture.texture(), g, frame);
        const std::vector<float> d = dither(frame);
        int32_t compared = 0;
        for (int32_t y = 0; y < Height; ++y) {
            for (int32_t x = 0; x < Width; ++x) {
                const size_t i = static_cast<size_t>(y) * Width + x;
                double expected[3];
                expectedPixel(g, &linear[i * 4], x, y, expected);
                const test::Rgba p = result.at(x, y);
                const float got[3] = {p.r, p.g, p.b};
                for (int k = 0; k < 3; ++k) {
                    // Below 1/128 the dither depends on the colour (and the measured one
                    // does not apply): those channels are left out.
                    if (expected[k] < 1.0 / 128) continue;
                    // d[i] was measured on the red channel and is taken off all three channels.
                    ASSERT_NEAR(got[k] - d[i], expected[k], tolerance) << "pixel " << x << ", " << y << " channel " << k;
                    ++compared;
                }
                // Alpha has to come out exactly 1.
                ASSERT_EQ(p.a, 1.0f);
            }
        }
        // Makes sure the 1/128 cut does not skip most of the picture.
        EXPECT_GT(compared, Width * Height * 3 / 2) << "most channels are compared";
    }
};

// A picture of varied colours between 0.02 and 20 (linear).
std::vector<float> variedPicture() {
    std::vector<float> rgba;
    for (int32_t y = 0; y < Height; ++y) {
        for (int32_t x = 0; x < Width; ++x) {
            // Red grows by a factor of 1.25 per column, from 0.02 at x = 0 to about 20 at x = 31.
            // Green rises by 0.4 per row, and blue is red times 1 to 1.4.
            const float a = 0.02f * std::pow(1.25f, static_cast<float>(x));
            rgba.insert(rgba.end(), {a, 0.05f + 0.4f * y, a * (1 + 0.1f * ((x + y) % 5)), 1});
        }
    }
    return rgba;
}

TEST_F(ColourGradingTest, WhitePointEightOver141MapsToOne) {
    // 8 / 1.41 is the white point: tone-mapped it is 1, so with gain 0.5 exactly 0.5, and
    // 0.5^(1/2.2) after the display curve. Its neighbours 7 and 9 (over 1.41) would land
    // 0.0067 below and 0.0096 above.
    Grading half;
    half.gain[0] = half.gain[1] = half.gain[2] = 0.5f;
    test::FloatPicture picture(Width, Height, test::Rgba{8 / 1.41f, 8 / 1.41f, 8 / 1.41f, 1});
    const test::PassResult result = grade(picture.texture(), half, 3);
    const std::vector<float> d = dither(3);
    for (int32_t y = 0; y < Height; ++y) {
        for (int32_t x = 0; x < Width; ++x) {
            // Only green is checked; all three channels are equal in this picture.
            ASSERT_NEAR(result.at(x, y).g - d[y * Width + x], std::pow(0.5, 1 / 2.2), 2e-5) << x << ", " << y;
        }
    }
}

TEST_F(ColourGradingTest, DefaultsLeaveTheToneMappedColourApartFromTheClamp) {
    expectFormula(Grading{}, variedPicture(), 5, 2e-5);
}

TEST_F(ColourGradingTest, VignetteGradingAndOverlayFollowTheFormula) {
    struct Case {
        Grading grading;
        const char* why;
    };
    Grading vignette;
    vignette.vignetteOffset = -0.883f;  // the production's values
    vignette.vignetteExponent = 0.586f;
    Grading overlay;
    overlay.overlayA[0] = 1.5f, overlay.overlayA[2] = 0.6f;
    overlay.overlayB[0] = 0.5f, overlay.overlayB[1] = 1.2f, overlay.overlayB[2] = 2.0f;
    overlay.overlayAngle = 0.7f;
    overlay.overlayStrength = 0.8f;
    // Same colours and angle as overlay, with only the sign and size of the strength changed.
    Grading reversed = overlay;
    reversed.overlayStrength = -0.6f;
    Grading lgg;
    lgg.lift[0] = 1.3f, lgg.lift[2] = 0.8f;
    lgg.gamma[1] = 1.4f, lgg.gamma[2] = 0.7f;
    lgg.gain[0] = 0.9f, lgg.gain[1] = 1.2f;
    lgg.saturation = 1.3f, lgg.liftSaturation = 0.5f, lgg.gammaSaturation = 1.5f, lgg.gainSaturation = 0.8f;
    const Case cases[] = {
        {vignette, "vignette darkens towards the corners"},
        {overlay, "overlay from A to B along 0.7 radians"},
        {reversed, "a negative strength runs the gradient the other way"},
        {lgg, "lift, gamma, gain and luma-dependent saturation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The tolerance is wider than for the defaults because more steps are involved.
        expectFormula(c.grading, variedPicture(), 11, 5e-5);
    }
}

TEST_F(ColourGradingTest, DitherRepeatsEverySixtyFramesWithinItsBound) {
    const std::vector<float> frame7 = dither(7);
    // Frames 67 and 127 are 60 and 120 frames after frame 7, and their dither must be identical to
    // frame 7's.
    EXPECT_EQ(dither(67), frame7);
    EXPECT_EQ(dither(127), frame7);
    const std::vector<float> frame8 = dither(8);
    double change = 0;
    for (size_t i = 0; i < frame7.size(); ++i) change += std::fabs(frame8[i] - frame7[i]);
    // The mean absolute difference per pixel must exceed 0.002 between two frames in a row.
    EXPECT_GT(change / frame7.size(), 0.002) << "the next frame has another pattern";

    // Above 1/128: 1.4 (r - 0.5) / 64 with r in 0..1.
    for (int32_t frame : {0, 1, 30, 59}) {
        const std::vector<float> d = dither(frame);
        const auto [low, high] = std::minmax_element(d.begin(), d.end());
        EXPECT_GE(*low, -0.7f / 64 - 1e-6f) << "frame " << frame;
        EXPECT_LE(*high, 0.7f / 64 + 1e-6f) << "frame " << frame;
        EXPECT_GT(*high - *low, 0.5f / 64) << "noise, not a constant";
    }
    // Black still receives noise, up to 1.4 / 64 away from 0.
    test::FloatPicture black(Width, Height, test::Rgba{0, 0, 0, 1});
    const test::PassResult result = grade(black.texture(), Grading{}, 4);
    float low = 1, high = -1;
    for (int32_t y = 0; y < Height; ++y) {
        for (int32_t x = 0; x < Width; ++x) {
            low = std::min(low, result.at(x, y).r);
            high = std::max(high, result.at(x, y).r);
        }
    }
    EXPECT_GE(low, -1.4f / 64);
    EXPECT_LE(high, 1.4f / 64);
    EXPECT_GT(high - low, 0.5f / 64);
}

TEST_F(ColourGradingTest, NegativeColourAndAStrongOverlayStayFinite) {
    test::FloatPicture black(Width, Height, test::Rgba{0, 0, 0, 1});
    const test::PassResult reference = grade(black.texture(), Grading{}, 9);
    // The curve's denominator vanishes at 1.41 x = -1 and -5/3: such input counts as black.
    for (float linear : {-1 / 1.41f, -5 / (3 * 1.41f), -50.0f}) {
        SCOPED_TRACE(linear);
        test::FloatPicture negative(Width, Height, test::Rgba{linear, linear, linear, 1});
        const test::PassResult result = grade(negative.texture(), Grading{}, 9);
        // The whole output is compared exactly, dither included, so the same frame is used for
        // both.
        EXPECT_EQ(result.outputs[0], reference.outputs[0]);
    }
    // An overlay at strength 3 with a tint of 0.25 drives 0.5 to 3 x 0.0625 - 2 x 0.5 < 0:
    // clamped to 0 before the gamma step, it is black plus a dither of -1.4/64..0.
    Grading strong;
    // Both ends have the same tint, so the gradient position t has no effect.
    for (int k = 0; k < 3; ++k) strong.overlayA[k] = strong.overlayB[k] = 0.25f;
    strong.overlayStrength = 3.0f;
    // The input x is chosen so that filmic(1.41x) / filmic(8) = 0.5.
    const double target = 0.5 * filmic(8.0);  // tone-maps to 0.5
    double lowInput = 0, highInput = 10;  // invert the curve by bisection
    // filmic rises over 0..14.1, so 60 halvings of the range 0..10 pin the input to about 10 /
    // 2^60.
    for (int i = 0; i < 60; ++i) {
        const double mid = (lowInput + highInput) / 2;
        (filmic(1.41 * mid) < target ? lowInput : highInput) = mid;
    }
    test::FloatPicture grey(Width, Height, test::Rgba{static_cast<float>(lowInput), static_cast<float>(lowInput),
                                            static_cast<float>(lowInput), 1});
    const test::PassResult result = grade(grey.texture(), strong, 2);
    for (int32_t y = 0; y < Height; ++y) {
        for (int32_t x = 0; x < Width; ++x) {
            const test::Rgba p = result.at(x, y);
            ASSERT_TRUE(test::isFinite(p)) << x << ", " << y;
            // Red must lie between -1.4/64 and 0, that is, black plus a dither that is not
            // positive.
            ASSERT_LE(p.r, 0.0f);
            ASSERT_GE(p.r, -1.4f / 64);
        }
    }
}

}  // namespace
}  // namespace vantrel
