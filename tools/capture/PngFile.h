#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantrel::capture {

// An 8-bit RGB picture, rows top-down, 3 bytes per pixel.
struct RgbImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;

    uint8_t* at(int32_t x, int32_t y) { return pixels.data() + (std::size_t(y) * width + x) * 3; }
    const uint8_t* at(int32_t x, int32_t y) const { return pixels.data() + (std::size_t(y) * width + x) * 3; }
};

// The PNG file of `image`: 8-bit RGB, no interlacing, no metadata (no time stamp), each
// row filtered by the usual minimum-sum-of-differences choice. The same image always
// gives the same bytes. Empty when zlib could not get the memory it needs.
std::vector<uint8_t> encodePng(const RgbImage& image);

}  // namespace vantrel::capture
