// Program 8, camera motion blur.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/render/PostPassSupport.h"

namespace vantrel {
namespace {

struct Camera {
    float pos[3], dir[3], up[3];
};

constexpr Camera Still = {{0, 0, 0}, {0, 0, -1}, {0, 1, 0}};

test::PassResult blur(const test::FloatPicture& picture, const Camera& now, const Camera& before, float fov,
                      float shutter = 1.0f, float debug = 0.0f) {
    return test::runPostProgram(8, picture.width(), picture.height(), 1, {{0, picture.texture()}}, [&] {
        gl.glUniform3fv(1, 1, now.pos);
        gl.glUniform3fv(2, 1, now.dir);
        gl.glUniform3fv(3, 1, now.up);
        test::setUniform(4, fov);
        test::setUniform(991, debug);
        test::setUniform(20, shutter);
        gl.glUniform3fv(11, 1, before.pos);
        gl.glUniform3fv(12, 1, before.dir);
        gl.glUniform3fv(13, 1, before.up);
    });
}

// Varied colours over distances 4..12.
std::vector<float> variedPicture(int32_t width, int32_t height) {
    std::vector<float> rgba;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            rgba.insert(rgba.end(), {static_cast<float>((x * 7 + y * 3) % 11) / 10.0f, static_cast<float>(y) / height,
                                     static_cast<float>(x % 4), 4.0f + static_cast<float>((x + 2 * y) % 9)});
        }
    }
    return rgba;
}

void expectSame(const test::PassResult& result, const std::vector<float>& input, float tolerance) {
    ASSERT_EQ(result.outputs[0].size(), input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        ASSERT_TRUE(std::isfinite(result.outputs[0][i])) << "component " << i;
        ASSERT_NEAR(result.outputs[0][i], input[i], tolerance * (1.0f + std::fabs(input[i]))) << "component " << i;
    }
}

TEST(MotionBlurTest, MotionBlurPassesThroughWithoutCameraMotion) {
    test::programGraph();
    const std::vector<float> input = variedPicture(16, 12);
    const test::FloatPicture picture(16, 12, input);
    const Camera turned = {{1, 2, 3}, {0.6f, 0, -0.8f}, {0, 1, 0}};
    const Camera moved = {{1, 2.5f, 3}, {0.6f, 0, -0.8f}, {0, 1, 0}};
    const Camera ahead = {{0, 0, -30}, {0, 0, -1}, {0, 1, 0}};  // past every point, which lies behind it
    struct Case {
        Camera now, before;
        float fov, shutter, debug;
        float tolerance;  // relative: a texel read at its centre may come back a few rounding steps off
        const char* why;
    };
    const Case cases[] = {
        {turned, turned, 60, 1, 0, 1e-4f, "identical cameras: zero motion, ten samples of the pixel"},
        {turned, moved, 60, 1, 1, 1e-6f, "debug mode 1 passes through"},
        {turned, moved, 60, 0, 0, 1e-6f, "shutter 0 passes through"},
        {Still, ahead, 60, 1, 0, 1e-5f, "points behind the previous camera do not move"},
        {Still, moved, 0, 1, 0, 1e-5f, "a zero field of view gives no finite motion"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        expectSame(blur(picture, c.now, c.before, c.fov, c.shutter, c.debug), input, c.tolerance);
    }
}

TEST(MotionBlurTest, MotionBlurCutsALongMotionAtOneHundredPixels) {
    test::programGraph();
    // 8 x 256 at distance 10, red = (row - 128)^2 / 100, green = column, blue = row. The
    // previous camera stood 20 units higher: at 90 degrees the rows move by about 256
    // pixels, more than the cap, so the ten samples lie 5, 15, .. 45 pixels either side
    // of the pixel: red averages (25 + 225 + 625 + 1225 + 2025) / 5 / 100 = 8.25 above
    // the pixel's own, green and blue keep their values (a vertical, centred motion).
    constexpr int32_t Width = 8, Height = 256;
    std::vector<float> input;
    for (int32_t y = 0; y < Height; ++y) {
        for (int32_t x = 0; x < Width; ++x) {
            input.insert(input.end(), {static_cast<float>((y - 128) * (y - 128)) / 100.0f, static_cast<float>(x),
                                       static_cast<float>(y), 10.0f});
        }
    }
    const test::FloatPicture picture(Width, Height, input);
    const Camera before = {{0, 20, 0}, {0, 0, -1}, {0, 1, 0}};
    const test::PassResult result = blur(picture, Still, before, 90);
    for (int32_t y : {120, 128, 136}) {
        for (int32_t x : {2, 5}) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            const test::Rgba p = result.at(x, y);
            EXPECT_NEAR(p.r, static_cast<float>((y - 128) * (y - 128)) / 100.0f + 8.25f, 0.02f);
            EXPECT_NEAR(p.g, static_cast<float>(x), 1e-3f);
            EXPECT_NEAR(p.b, static_cast<float>(y), 1e-2f);
            EXPECT_NEAR(p.a, 10.0f, 1e-4f) << "distances are averaged too";
        }
    }
}

}  // namespace
}  // namespace vantrel
