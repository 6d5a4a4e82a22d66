// The caption report's measurement on pictures whose answers follow from the formulas.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/capture/CaptionContrast.h"

namespace vantrel::capture {
namespace {

RgbImage flat(int32_t width, int32_t height, uint8_t grey) {
    return {width, height, std::vector<uint8_t>(size_t(width) * height * 3, grey)};
}

void fill(RgbImage& image, int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t grey) {
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x) {
            uint8_t* p = image.at(x, y);
            p[0] = p[1] = p[2] = grey;
        }
}

TEST(CaptionContrast, LuminanceAndRatioFollowTheSrgbFormulas) {
    struct Case {
        uint8_t r, g, b;
        double luminance;
    };
    // ((v / 255 + 0.055) / 1.055)^2.4 per channel, weighted 0.2126 / 0.7152 / 0.0722.
    for (const Case& c : {Case{0, 0, 0, 0.0}, Case{255, 255, 255, 1.0}, Case{128, 128, 128, 0.215861},
                          Case{255, 0, 0, 0.2126}, Case{0, 255, 0, 0.7152}, Case{0, 0, 255, 0.0722},
                          Case{10, 10, 10, 10 / 255.0 / 12.92}}) {
        EXPECT_NEAR(relativeLuminance(c.r, c.g, c.b), c.luminance, 1e-6) << int(c.r) << " " << int(c.g) << " " << int(c.b);
    }
    EXPECT_DOUBLE_EQ(contrastRatio(1.0, 0.0), 21.0);
    EXPECT_DOUBLE_EQ(contrastRatio(0.0, 1.0), 21.0);
    EXPECT_DOUBLE_EQ(contrastRatio(0.2, 0.2), 1.0);
}

TEST(CaptionContrast, LettersAreTheCoresAndTheBackgroundIsTheBoxWithoutThem) {
    // A dark picture (grey 40) with a bright bar behind part of the line; the captions add
    // white letters (a 40 x 8 block) and a faint glow (grey 60) around them.
    RgbImage without = flat(200, 100, 40);
    fill(without, 0, 0, 199, 30, 200);  // the bright part of the shot, above the line
    RgbImage with = without;
    fill(with, 40, 46, 99, 61, 60);     // glow
    fill(with, 50, 50, 89, 57, 255);    // letters
    const CaptionContrast c = measureCaptionContrast(with, without);
    EXPECT_EQ(c.letterPixels, 40 * 8);
    // Box: the letters widened by a quarter of their height (2 pixels).
    EXPECT_EQ(c.left, 48);
    EXPECT_EQ(c.right, 91);
    EXPECT_EQ(c.top, 48);
    EXPECT_EQ(c.bottom, 59);
    EXPECT_NEAR(c.letterLuminance, 1.0, 1e-9);
    const double dark = relativeLuminance(40, 40, 40);
    EXPECT_NEAR(c.backgroundLuminance, dark, 1e-9);
    EXPECT_NEAR(c.ratio, 1.05 / (dark + 0.05), 1e-9);
    // Nothing drawn: no letters, ratio 1.
    EXPECT_EQ(measureCaptionContrast(without, without).letterPixels, 0);
    EXPECT_EQ(measureCaptionContrast(without, without).ratio, 1.0);
}

}  // namespace
}  // namespace vantrel::capture
