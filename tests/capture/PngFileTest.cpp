/*
 * Round-trips synthetic pictures through encodePng and the test decoder, at 64×28, 1×1, 3×17 and
 * 480×202. Each run checks the size, every byte of the pixels, and that encoding the same picture
 * twice gives identical bytes. testPicture mixes ramps, flat runs and pseudo-random values so that
 * the rows vary in content.
 */
#include <gtest/gtest.h>

#include "tests/capture/PngReader.h"
#include "tools/capture/PngFile.h"

namespace vantrel::capture {
namespace {

RgbImage testPicture(int32_t width, int32_t height) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * height * 3);
    // The fixed seed and the multiply-and-add step make the noise the same on every run, which the
    // repeat-encoding check relies on.
    uint32_t noise = 12345;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            uint8_t* p = image.at(x, y);
            // Smooth ramps (where up, average and Paeth win), flat runs and noise.
            p[0] = uint8_t(x * 255 / std::max(width - 1, 1));
            // For y above 36, y × 7 wraps modulo 256 when cast to a byte.
            p[1] = y < height / 2 ? uint8_t(y * 7) : 200;
            p[2] = x % 5 == 0 ? uint8_t(noise >> 24) : uint8_t(x + y);
        }
    }
    return image;
}

TEST(PngFile, DecodesToTheSamePixelsAtOddAndEvenSizes) {
    for (auto [width, height] : {std::pair{64, 28}, std::pair{1, 1}, std::pair{3, 17}, std::pair{480, 202}}) {
        const RgbImage picture = testPicture(width, height);
        const std::vector<uint8_t> file = encodePng(picture);
        RgbImage decoded;
        std::string error;
        ASSERT_TRUE(test::decodePng(file, decoded, error)) << width << "x" << height << ": " << error;
        EXPECT_EQ(decoded.width, width);
        EXPECT_EQ(decoded.height, height);
        EXPECT_TRUE(decoded.pixels == picture.pixels) << width << "x" << height;
        EXPECT_TRUE(encodePng(picture) == file) << "the same picture gives the same bytes";
    }
}

}  // namespace
}  // namespace vantrel::capture
