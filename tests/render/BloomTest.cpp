// Programs 6 (pyramid blur), 7 (bloom composite) and 5 (lens dirt).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "tests/render/PostPassSupport.h"

namespace vantrel {
namespace {

// A texture with the given levels (RGBA floats each, level 0 first), mirrored repeat and
// mipmapped minification, as the pyramid targets are sampled.
class LevelTexture {
public:
    // Uploads each given level as RGBA32F at its halved size; each level vector must hold
    // levelSize(width, level) × levelSize(height, level) × 4 floats.
    LevelTexture(int32_t width, int32_t height, const std::vector<std::vector<float>>& levels) {
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
        // Capping the maximum level at the last supplied one keeps a mipmapped texture complete
        // without the full chain to 1 x 1: two levels give maximum level 1.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels.size()) - 1);
        for (size_t level = 0; level < levels.size(); ++level) {
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA32F, levelSize(width, level),
                         levelSize(height, level), 0, GL_RGBA, GL_FLOAT, levels[level].data());
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    ~LevelTexture() { glDeleteTextures(1, &texture_); }
    GLuint texture() const { return texture_; }
    // Halves per level and floors at 1, as GL sizes mip levels: 32 >> 1 = 16, while 2 >> 5 = 0
    // becomes 1.
    static int32_t levelSize(int32_t size, size_t level) { return std::max(1, size >> level); }

private:
    GLuint texture_ = 0;
};

// Pseudo-random colours in 0..1 with every 13th pixel very bright (50).
std::vector<float> speckled(int32_t count, uint32_t seed) {
    // Four floats per pixel, so the result holds count × 4 values; the same seed always gives the
    // same picture.
    std::vector<float> rgba;
    for (int32_t i = 0; i < count; ++i) {
        // A linear congruential step; unsigned arithmetic wraps modulo 2^32.
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 put v in [0, 1).
        const float v = static_cast<float>(seed >> 8) / 16777216.0f;
        // Pixels 5, 18, 31, ... get red and green multiplied by 50; blue and alpha are not scaled.
        const float bright = (i % 13 == 5) ? 50.0f : 1.0f;
        rgba.insert(rgba.end(), {v * bright, (1 - v) * bright, 0.5f * v, 1});
    }
    return rgba;
}

// Checks program 6 pixel by pixel against a 17-tap Gaussian computed here from bilinear samples of
// the level the pass reads.
TEST(BloomTest, PyramidPassIsAGaussianWithTheLumaWeightWhereItReadsFullSizePixels) {
    test::programGraph();
    constexpr int32_t Width = 32, Height = 16;
    // Level 1 holds a quarter as many pixels, 16 x 8, matching levelSize halving.
    const std::vector<std::vector<float>> levels = {speckled(Width * Height, 1), speckled(Width * Height / 4, 2)};
    const LevelTexture source(Width, Height, levels);
    struct Case {
        int32_t level, pass, sourceLevel;
        bool lumaWeight;
        const char* why;
    };
    // The source level is the level below for horizontal passes (clamped at 0) and the same level
    // for vertical passes. The luma weight applies exactly when that source is level 0.
    const Case cases[] = {
        {0, 0, 0, true, "level 0 horizontal: the input picture"},
        {0, 1, 0, true, "level 0 vertical"},
        {1, 0, 0, true, "level 1 horizontal still reads level 0, so the weight applies"},
        {1, 1, 1, false, "level 1 vertical"},
        {2, 0, 1, false, "level 2 horizontal reads level 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Output size halves per level: level 2 draws 8 x 4.
        const int32_t w = Width >> c.level, h = Height >> c.level;
        const int32_t sw = Width >> c.sourceLevel, sh = Height >> c.sourceLevel;
        // The source texture goes on unit 0, and the lambda sets the level and pass uniforms
        // before the draw.
        const test::PassResult result = test::runPostProgram(6, w, h, 1, {{0, source.texture()}}, [&] {
            gl.glUniform1i(750, c.level);
            gl.glUniform1i(751, c.pass);
        });
        // Level 0 blurs with sigma 1.2 and every other level with 2.4.
        const double sigma = c.level == 0 ? 1.2 : 2.4;
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                double sum[3] = {}, total = 0;
                // Tap offsets step in output pixels (i / w) but sample the source level at sw. For
                // level 1 horizontal, w = 16 and sw = 32, so each tap moves two source pixels.
                for (int32_t i = -8; i <= 8; ++i) {
                    const float u = (x + 0.5f) / w + (c.pass == 0 ? i / static_cast<float>(w) : 0.0f);
                    const float v = (y + 0.5f) / h + (c.pass == 1 ? i / static_cast<float>(h) : 0.0f);
                    const test::Rgba s = test::sampleBilinear(levels[c.sourceLevel], sw, sh, u, v);
                    double weight = std::exp(-i * i / (2 * sigma * sigma));
                    // Each tap's weight is divided by 1 plus its Rec. 709 luma. A bright speckle
                    // with v = 0.5 has r = g = 25 and b = 0.25, giving luma ≈ 23.2, so its weight
                    // shrinks about 24-fold.
                    if (c.lumaWeight) weight /= 1 + std::max(0.0, 0.2126 * s.r + 0.7152 * s.g + 0.0722 * s.b);
                    sum[0] += weight * s.r, sum[1] += weight * s.g, sum[2] += weight * s.b;
                    total += weight;
                }
                const test::Rgba p = result.at(x, y);
                // The tolerance grows with the expected value, 1e-4 × (1 + value), so the bright
                // sums are not held to an absolute 1e-4.
                ASSERT_NEAR(p.r, sum[0] / total, 1e-4 * (1 + sum[0] / total)) << x << ", " << y;
                ASSERT_NEAR(p.g, sum[1] / total, 1e-4 * (1 + sum[1] / total)) << x << ", " << y;
                ASSERT_NEAR(p.b, sum[2] / total, 1e-4 * (1 + sum[2] / total)) << x << ", " << y;
                // All source pixels have alpha 1, and the pass must write exactly 1.
                ASSERT_EQ(p.a, 1.0f);
            }
        }
    }
}

// The expected colour is the input moved toward a mean of the eight glow levels by amount. Level i
// is weighted (i + 1)^shape and tinted by three sine waves a third of a turn apart.
TEST(BloomTest, CompositeMixesTheWeightedTintedMeanOfEightLevels) {
    test::programGraph();
    // A glow pyramid whose level i is one flat colour.
    std::vector<std::vector<float>> levels;
    double levelColour[8][3];
    for (int32_t i = 0; i < 8; ++i) {
        levelColour[i][0] = 0.1 + 0.1 * i, levelColour[i][1] = 2.0 - 0.2 * i, levelColour[i][2] = (i % 3) * 0.5;
        // From a 128 x 2 base, level 1 is 64 x 1 and level 7 is 1 x 1, so eight levels end at one
        // pixel.
        const int32_t count = LevelTexture::levelSize(128, i) * LevelTexture::levelSize(2, i);
        std::vector<float> level;
        for (int32_t k = 0; k < count; ++k) {
            level.insert(level.end(), {static_cast<float>(levelColour[i][0]), static_cast<float>(levelColour[i][1]),
                                       static_cast<float>(levelColour[i][2]), 1});
        }
        levels.push_back(level);
    }
    // Each level is one flat colour, so wherever and however the program samples a level it gets
    // that colour.
    const LevelTexture glow(128, 2, levels);
    std::vector<float> raw;
    // Alpha 0.25 + k differs per pixel, so the alpha check below catches any pixel taking alpha
    // from elsewhere.
    for (int32_t k = 0; k < 16 * 4; ++k) raw.insert(raw.end(), {0.01f * k, 0.3f, 1.0f - 0.01f * k, 0.25f + k});
    const test::FloatPicture picture(16, 4, raw);

    const float shape = 0.7f, tintAmount = 0.3f;
    double mean[3] = {}, total = 0;
    for (int32_t i = 0; i < 8; ++i) {
        // With shape 0.7, level 0 weighs 1 and level 7 weighs 8^0.7 ≈ 4.29.
        const double w = std::pow(i + 1.0, shape);
        const double x = 2.0 * i, third = 2 * 3.14159265 / 3;
        // Level 0 (x = 0) gives the tint {1, 1 + 0.3 sin(2π/3) ≈ 1.26, ≈ 0.74}.
        const double tint[3] = {1 + tintAmount * std::sin(x), 1 + tintAmount * std::sin(x + third),
                                1 + tintAmount * std::sin(x - third)};
        // The tint multiplies the colour, but total adds only the untinted weights, so tints are
        // not normalised away.
        for (int k = 0; k < 3; ++k) mean[k] += levelColour[i][k] * w * tint[k];
        total += w;
    }
    // Amount 0 must return the picture exactly, amount 1 the mean alone, and 0.4 a mix of the two.
    for (double amount : {0.0, 1.0, 0.4}) {
        SCOPED_TRACE(amount);
        // The picture is bound on unit 0 and the glow pyramid on unit 1; the first uniform gets
        // the mix amount.
        const test::PassResult result = test::runPostProgram(7, 16, 4, 1, {{0, picture.texture()}, {1, glow.texture()}}, [&] {
            test::setUniform(202, static_cast<float>(amount));
            test::setUniform(204, shape);
            test::setUniform(205, tintAmount);
        });
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 16; ++x) {
                const test::Rgba in = test::pixelAt(raw, 16, x, y);
                const test::Rgba p = result.at(x, y);
                const float inRgb[3] = {in.r, in.g, in.b}, got[3] = {p.r, p.g, p.b};
                for (int k = 0; k < 3; ++k) {
                    const double expected = inRgb[k] + (mean[k] / total - inRgb[k]) * amount;
                    if (amount == 0.0) {
                        ASSERT_EQ(got[k], inRgb[k]) << "the picture unchanged";
                    } else {
                        ASSERT_NEAR(got[k], expected, 1e-5) << x << ", " << y << " channel " << k;
                    }
                }
                ASSERT_EQ(p.a, in.a) << "alpha from the picture";
            }
        }
    }
}

// Runs program 5 with a glow pyramid on unit 1 and checks every pixel for finiteness and for the
// colour each dirt case requires.
TEST(BloomTest, LensDirtIsBlackWithoutDirtAndNeverNaN) {
    test::programGraph();
    std::vector<std::vector<float>> bright, endless;
    for (int32_t i = 0; i < 7; ++i) {
        // Seven levels of a 64 x 32 base: level 6 is 64 >> 6 = 1 by max(1, 32 >> 6) = 1.
        const int32_t count = LevelTexture::levelSize(64, i) * LevelTexture::levelSize(32, i);
        bright.push_back(speckled(count, 7 + i));
        // Every texel, alpha included, is +infinity, the case that must not turn into NaN.
        endless.push_back(std::vector<float>(static_cast<size_t>(count) * 4, std::numeric_limits<float>::infinity()));
    }
    const LevelTexture pyramid(64, 32, bright);
    const LevelTexture infinite(64, 32, endless);
    struct Case {
        GLuint pyramid;
        float dirt;
        const char* why;
    };
    const Case cases[] = {
        {pyramid.texture(), 0.0f, "no dirt: black, alpha 1"},
        {pyramid.texture(), -1.0f, "negative dirt: the same"},
        {pyramid.texture(), 0.1f, "dirt lit by the pyramid"},
        {infinite.texture(), 0.1f, "an infinite glow gives transparent black, not NaN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const test::PassResult result = test::runPostProgram(5, 64, 32, 1, {{1, c.pyramid}}, [&] {
            // Uniform 816 takes the dirt value of the case; 811 is held at 0.1 throughout.
            test::setUniform(816, c.dirt);
            test::setUniform(811, 0.1f);
        });
        float brightest = 0;
        for (int32_t y = 0; y < 32; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                const test::Rgba p = result.at(x, y);
                ASSERT_TRUE(test::isFinite(p)) << x << ", " << y;
                // Zero and negative dirt both require opaque black.
                if (c.dirt <= 0) {
                    ASSERT_TRUE(p.r == 0 && p.g == 0 && p.b == 0 && p.a == 1) << x << ", " << y;
                } else if (c.pyramid == infinite.texture()) {
                    // An infinite glow must yield transparent black, not NaN.
                    ASSERT_TRUE(p.r == 0 && p.g == 0 && p.b == 0 && p.a == 0) << x << ", " << y;
                } else {
                    // With a finite pyramid, colours must not go below 0; green's maximum is kept
                    // for the check after the loop.
                    ASSERT_GE(std::min({p.r, p.g, p.b}), 0.0f);
                    brightest = std::max(brightest, p.g);
                }
            }
        }
        // Only the lit, finite case must have at least one pixel with green above 0.
        if (c.dirt > 0 && c.pyramid == pyramid.texture()) {
            EXPECT_GT(brightest, 0.0f) << "some discs light up";
        }
    }
}

}  // namespace
}  // namespace vantrel
